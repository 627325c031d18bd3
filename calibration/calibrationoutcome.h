#pragma once

#include <string>
#include <vector>

// What became of writing a device's axis values, for the user: which axes
// changed, or why nothing did, in words.
struct CalibrationOutcome {
    enum class Result {
        Done,    // changed holds the axes whose values changed (maybe none)
        Refused, // the node refused: to open (code unused) or the values of axis code, for error
        Left,    // the device left, or another device holds its node now
    };

    Result result = Result::Done;
    std::string devnode;
    std::vector<unsigned> changed; // Done
    bool onAxis = false;           // Refused: the refusal was of code's values, not of the node
    unsigned code = 0;
    int error = 0; // Refused: the system's errno

    bool ok() const { return result == Result::Done; }
    // One sentence without its full stop: "ABS_X and ABS_Z set",
    // "/dev/input/event3 refused ABS_MT_SLOT's values: Invalid argument",
    // "the device at /dev/input/event3 left".
    std::string text() const;
};
