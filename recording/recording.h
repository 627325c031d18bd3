#pragma once

#include "controlvalues.h"
#include "devicedescription.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A device and the events it sent, as an evemu file holds them: what
// EvemuReader reads, EvemuWriter writes and RecordedJoysticks replays.
struct Recording {
    struct Event {
        std::int64_t us = 0; // the event's timestamp in microseconds, as recorded
        std::uint16_t type = 0;
        std::uint16_t code = 0;
        std::int32_t value = 0;
        bool operator==(const Event &) const = default;
    };
    // An event code of a type other than EV_KEY and EV_ABS that the device
    // declares, such as EV_MSC's MSC_SCAN, which many joysticks send with
    // each button. Kept so that such events can be replayed and written
    // again. EV_FF's codes are here too, and in description.forceFeedback
    // as the device's force feedback.
    struct Code {
        std::uint16_t type = 0;
        std::uint16_t code = 0;
        bool operator==(const Code &) const = default;
        auto operator<=>(const Code &) const = default;
    };
    // Where an axis's value at the start of the recording comes from.
    enum class StartFrom {
        Header,     // the capability list in the file's header comments
        FirstEvent, // not in the header: the value of the axis's first event
        Middle,     // neither: the middle of its range
    };
    struct AxisStart {
        unsigned code = 0;
        int value = 0;
        StartFrom from = StartFrom::Middle;
        bool operator==(const AxisStart &) const = default;
    };

    // Axes, keys and properties in code order; no phys or uniq (the format
    // has none).
    DeviceDescription description;
    std::vector<Code> otherCodes;      // sorted
    std::vector<AxisStart> axisStarts; // one per axis, in description.axes' order
    // Keys held when recording began: those whose first event lets them go
    // (0) or repeats them (2) rather than pressing them.
    std::vector<unsigned> keysDown;
    std::vector<Event> events; // in the file's order

    // The device's controls when recording began.
    ControlValues startState() const;

    // The last code of each event type in a file, or -1 for a type without
    // codes. B: 00 holds EV_SYN's codes as evemu writes it, or the event
    // types as other writers do: room for either.
    static int lastCode(unsigned type);
    // Whether the device sends events of type and code: EV_SYN's always;
    // EV_FF's of any code up to FF_MAX when it declares force feedback,
    // since the kernel echoes each effect played (its code the effect's
    // id) and each gain or autocentre set to every reader; the other
    // types' codes as declared.
    bool declares(unsigned type, unsigned code) const;

    bool operator==(const Recording &) const = default;
};
