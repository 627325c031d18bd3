#pragma once

#include "inputevent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What a FrameAssembler hands on: a finished report (everything between two
// SYN_REPORTs), or the news that the kernel dropped events.
struct Frame {
    enum class Kind {
        Report,
        // The kernel threw away events (SYN_DROPPED), the open report's
        // first part among them. Only the time is set; the next report
        // says that it follows a loss.
        Loss,
    };
    // The last value an axis took in the report, and how many of its
    // events the report held.
    struct Axis {
        std::size_t index; // into DeviceStart::axes()
        int value;
        std::int64_t events;
    };
    // A button going down or up; a key repeat is no change.
    struct Button {
        std::size_t index; // into DeviceStart::buttons()
        bool down;
    };

    Kind kind = Kind::Report;
    Micros time = 0; // of its SYN_REPORT (or SYN_DROPPED)
    // Made up by libevdev to bring its state up to date after a loss: the
    // device's state, but no report the device sent then.
    bool synthetic = false;
    // The first report after a loss: its changes are no jumps from the
    // report before.
    bool afterLoss = false;
    // The event clock stepped since the previous report (FrameAssembler's
    // rule): no interval or press spans it.
    bool clockStepped = false;
    // Each axis the report sent once, in the order they first came.
    std::vector<Axis> axes;
    // In the order they came; a button may go down and up in one report.
    std::vector<Button> buttons;
};
