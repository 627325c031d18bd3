#pragma once

#include <cstdint>

// The reading that ended each axis's previous chart segment, and whether
// the start prompt has been drawn since the last reset.
struct TraceMemory {
    // "Unset": the value every memory holds after a reset.
    static constexpr std::int32_t Unset = 32767;

    std::int32_t lastX = Unset;
    std::int32_t lastY = Unset;
    std::int32_t lastZ = Unset;
    std::int32_t lastR = Unset;
    bool promptShown = false;

    void reset() { *this = TraceMemory(); }
    bool allUnset() const
    {
        return lastX == Unset && lastY == Unset && lastZ == Unset && lastR == Unset;
    }
};
