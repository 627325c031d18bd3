#pragma once

#include "axisstats.h"
#include "buttonstats.h"
#include "checkresults.h"
#include "joystickdevices.h"
#include "nodestatus.h"
#include "reportstats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the details tell about the device at one ID at one moment:
// what the window shows, what Copy puts on the clipboard and what
// --report prints.
struct DetailsSnapshot {
    struct Axis {
        unsigned code;
        std::string name; // as the kernel names it: ABS_X, ABS_HAT0X
        int minimum, maximum, fuzz, flat, resolution;
        AxisStats::Figures figures;
    };
    struct Button {
        unsigned code;
        std::string name; // BTN_TRIGGER, BTN_TRIGGER_HAPPY1; the code in hex when it has no name
        ButtonStats::Figures figures;
    };

    std::uint32_t id = 0;
    bool present = false; // the ID holds a readable device
    double seconds = 0;   // how long the figures "since the last reset" cover
    JoystickDevices::Info info;
    std::vector<Axis> axes;     // every absolute axis, in code order
    std::vector<Button> buttons; // every key and button, in code order
    ReportStats::Figures reports;
    // The checks' verdicts, while they are wanted (the Checks part is
    // open, or --report runs); absent otherwise.
    std::optional<CheckResults> checks;
    std::vector<NodeStatus> unreadable; // joystick nodes that cannot be opened
    // When the device left while --report read it: how many seconds after
    // the start. The figures are those from before.
    std::optional<double> leftAfterSeconds;
};
