#pragma once

#include "devicedescription.h"

#include <string>
#include <vector>

// The lines udev's hardware database takes to give a device's axes their
// values at every plug-in: a match on the device's bus, vendor and product
// (any version), then one EVDEV_ABS_<code in hex>=<min>:<max>:<res>:<fuzz>:<flat>
// line for each axis, the format of systemd's 60-evdev.hwdb.
namespace HwdbEntry {

// "evdev:input:b0003v046DpC24F*"
std::string match(const DeviceDescription::Id &id);
// " EVDEV_ABS_00=0:65535:0:0:0"
std::string line(const DeviceDescription::Axis &axis);
// The commands, for root, that install the file at path and apply it to
// the device at devnode at once: copy it to /etc/udev/hwdb.d/ (as a
// name ending in .hwdb, which udev reads), "systemd-hwdb update" and
// "udevadm trigger" for the node. Paths are quoted for a shell.
std::vector<std::string> installCommands(const std::string &path, const std::string &devnode);
// A whole file for the device: comment lines naming it and saying how to
// install the file, the match, and the lines of axes in code order.
// devnode is named in the command that applies it at once.
std::string file(const DeviceDescription &device, std::vector<DeviceDescription::Axis> axes,
                 const std::string &devnode);

} // namespace HwdbEntry
