#pragma once

#include "axissetting.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class JoystickDevices;

// --calibrate: sets the axis values of the joystick at id. Returns 0 when
// they were set (each axis's values before and after on out), 1 when the
// ID holds no joystick, the node refused or the device left, 2 when the
// settings do not fit the device (an axis it lacks, one given twice); the
// reason on err.
int runCalibrate(JoystickDevices &devices, std::uint32_t id, const std::vector<AxisSetting> &settings,
                 std::ostream &out, std::ostream &err);

// --hwdb: prints the hwdb lines that give every axis of the joystick at id
// its present values. Returns 0, or 1 when the ID holds no joystick.
int runHwdb(JoystickDevices &devices, std::uint32_t id, std::ostream &out, std::ostream &err);
