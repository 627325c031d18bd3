#pragma once

#include "devicedescription.h"

#include <optional>
#include <string>
#include <vector>

// New values for one axis as a user writes them, AXIS=MIN:MAX[:FUZZ[:FLAT]]
// ("ABS_X=120:65400", "ABS_RZ=8:240:0:4"): the range, and the fuzz and flat
// when given; the resolution and what is not given stay as the device has
// them. Every rule a value must keep without knowing the device is here.
struct AxisSetting {
    unsigned code = 0; // ABS_*
    int minimum = 0, maximum = 0;
    std::optional<int> fuzz, flat;

    // How the form is named in usage lines and messages.
    static const char *const Form;

    // Reads text; on failure returns false and says why in *error
    // ("ABS_X's minimum 900 is not below its maximum 100").
    static bool parse(const std::string &text, AxisSetting *setting, std::string *error);

    // present with these values in place of its own.
    DeviceDescription::Axis appliedTo(const DeviceDescription::Axis &present) const;
};

// What stops settings from being applied to the device described: an axis
// it lacks, or one given twice; empty when nothing does.
std::string problemWith(const std::vector<AxisSetting> &settings, const DeviceDescription &device);
