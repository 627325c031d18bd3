/*
 * Turns a device's ids and axis values into hwdb text and the shell commands that install it.
 * file() puts comments first, then the match record, then one property line for each axis, and
 * takes its instructions from installCommands(), whose command order it relies on. Text from the
 * device or the caller goes through DeviceText::printable() and, within a command, then through
 * quoted().
 */
#include "hwdbentry.h"

#include "devicetext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace HwdbEntry {

std::string match(const DeviceDescription::Id &id)
{
    // As the kernel writes the input modalias: four upper-case hex digits each.
    char text[64];
    std::snprintf(text, sizeof text, "evdev:input:b%04Xv%04Xp%04X*", id.bustype, id.vendor, id.product);
    return text;
}

std::string line(const DeviceDescription::Axis &axis)
{
    // Five ints of at most 11 characters each, with the key and the colons, stay below 96.
    char text[96];
    std::snprintf(text, sizeof text, " EVDEV_ABS_%02X=%d:%d:%d:%d:%d", axis.code, axis.minimum, axis.maximum,
                  axis.resolution, axis.fuzz, axis.flat);
    return text;
}

namespace {

std::string quoted(const std::string &text)
{
    // The unsigned char parameter matters: std::isalnum is undefined for negative values. Empty
    // text is not plain, so it becomes '' and stays an argument.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '-' || c == '+' || c == ':';
    });
    if (plain)
        return text;
    std::string q = "'";
    // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped quote and
    // opens them again: a'b becomes 'a'\''b'.
    for (const char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

std::vector<std::string> installCommands(const std::string &path, const std::string &devnode)
{
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".hwdb") != 0)
        name += ".hwdb";
    return {"cp " + quoted(DeviceText::printable(path)) + " " + quoted("/etc/udev/hwdb.d/" + DeviceText::printable(name)),
            "systemd-hwdb update",
            "udevadm trigger " + quoted(DeviceText::printable(devnode.empty() ? std::string("/dev/input/eventN") : devnode))};
}

std::string file(const DeviceDescription &device, std::vector<DeviceDescription::Axis> axes,
                 const std::string &devnode)
{
    char id[32];
    std::snprintf(id, sizeof id, "%04x:%04x", device.id.vendor, device.id.product);
    // The name is the device's own text: made printable, it cannot end the
    // comment line and start a record of its own.
    std::string text = "# " + DeviceText::printable(device.name) + " (" + DeviceDescription::busName(device.id.bustype)
                       + " " + id + "): axis values written by Quivermark.\n"
                       + "# To apply them at every plug-in, copy this file to /etc/udev/hwdb.d/ (the name must end\n"
                         "# in .hwdb), then, as root:\n";
    // The first command, the copy, is skipped because the comment above already describes it;
    // hence the empty path and the loop from 1.
    const std::vector<std::string> commands = installCommands(std::string(), devnode);
    for (std::size_t i = 1; i < commands.size(); ++i)
        text += "#   " + commands[i] + "\n";
    text += match(device.id) + '\n';
    // axes came by value, so sorting leaves the caller's order alone.
    std::sort(axes.begin(), axes.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
    for (const DeviceDescription::Axis &axis : axes)
        text += line(axis) + '\n';
    return text;
}

} // namespace HwdbEntry
