#pragma once

#include <cstdint>

// The reading that ended each axis's previous chart segment, and whether
// the start prompt has been drawn since the last reset.
struct TraceMemory {
    // "Unset": the value every memory holds after a reset.
    static constexpr std::int32_t Unset = 32767;

    std::int32_t LastX = Unset;
    std::int32_t LastY = Unset;
    std::int32_t LastZ = Unset;
    std::int32_t LastR = Unset;
    bool PromptShown = false;

    void reset() { *this = TraceMemory(); }
    bool allUnset() const
    {
        return LastX == Unset && LastY == Unset && LastZ == Unset && LastR == Unset;
    }
};
