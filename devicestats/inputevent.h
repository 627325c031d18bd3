#pragma once

#include <cstdint>

// Times are the kernel's event timestamps in microseconds.
using Micros = std::int64_t;

inline constexpr Micros MicrosPerSecond = 1000000;

// One evdev event as the statistics take it.
struct InputEvent {
    Micros time = 0;
    std::uint16_t type = 0;  // EV_*
    std::uint16_t code = 0;
    std::int32_t value = 0;
    // Made up by libevdev to bring its state up to date after the kernel
    // dropped events: a real change, but not one the device reported then.
    bool synthetic = false;
};
