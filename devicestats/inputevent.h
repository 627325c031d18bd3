#pragma once

#include <cstdint>
#include <optional>

struct input_event;

// Times are the kernel's event timestamps in microseconds.
using Micros = std::int64_t;

inline constexpr Micros MicrosPerSecond = 1000000;

// A count over span microseconds as a rate per second, to the nearest whole
// one; 0 over no time at all.
inline int perSecond(std::int64_t count, Micros span)
{
    if (span <= 0)
        return 0;
    return static_cast<int>((count * MicrosPerSecond * 2 + span) / (2 * span));
}

// One evdev event as the statistics take it.
struct InputEvent {
    Micros time = 0;
    std::uint16_t type = 0;  // EV_*
    std::uint16_t code = 0;
    std::int32_t value = 0;
    // Made up by libevdev to bring its state up to date after the kernel
    // dropped events: a real change, but not one the device reported then.
    bool synthetic = false;
    // When it was read, on the host's steady clock, where the reader knows:
    // it tells a clock that jumped ahead from a device that rested.
    std::optional<Micros> readAt;
};

// The event as the kernel (or libevdev, when synthetic) hands it over;
// when it was read is the reader's to say.
InputEvent inputEvent(const input_event &event, bool synthetic);
