/*
 * Words the outcome of a calibration write, reading for each result only the fields that belong to
 * it.
 */
#include "calibrationoutcome.h"

#include "eventcodename.h"

#include <linux/input.h>

#include <cstring>

std::string CalibrationOutcome::text() const
{
    switch (result) {
    case Result::Done: {
        if (changed.empty())
            return "nothing to change: the axes already have those values";
        std::string names;
        // The first name takes no separator and the last of several takes "and": three axes read
        // "ABS_X, ABS_Y and ABS_Z set".
        for (std::size_t i = 0; i < changed.size(); ++i)
            names += (i == 0 ? "" : i + 1 == changed.size() ? " and " : ", ") + eventCodeName(EV_ABS, changed[i]);
        return names + " set";
    }
    case Result::Refused:
        if (onAxis)
            return devnode + " refused " + eventCodeName(EV_ABS, code) + "'s values: " + std::strerror(error);
        return "cannot open " + devnode + ": " + std::strerror(error);
    case Result::Left:
        return "the device at " + devnode + " left";
    }
    return std::string();
}
