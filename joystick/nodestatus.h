#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the device layer made of one input event node, and why: the
// facts behind `quivermark --list`, behind the line on standard error for a
// joystick the user may not read, and behind any view of the devices.
struct NodeStatus {
    enum class Verdict {
        Joystick,    // read, and holding a joystick ID
        NotJoystick, // udev, or its capabilities, say it is something else
        Unreadable,  // could not be opened; error says why
        NoFreeId,    // a joystick, but all IDs are taken
    };

    std::string devnode;
    // The device's name as udev knows it, or as the device tells it when
    // udev does not; empty when neither could be asked. Device-supplied:
    // show it through DeviceText::printable().
    std::string name;
    bool idKnown = false; // bustype, vendor and product are known
    std::uint16_t bustype = 0, vendor = 0, product = 0;
    // udev marks the node as a joystick. When it does not say either way,
    // an unreadable node may be one.
    bool udevJoystick = false;
    Verdict verdict = Verdict::NotJoystick;
    int error = 0; // errno for Unreadable
    int id = -1;   // the joystick ID it holds, or -1

    // "usb", "bluetooth", ... ("bus 0x1f" for others), or "-" when unknown.
    std::string bus() const;
    // "046d:c215", or "-" when unknown.
    std::string vendorProduct() const;
    // Why the node is listed as it is: "ok", "not a joystick",
    // "all 16 IDs taken" (JoystickDevices::IdCount of them), or the reason
    // it cannot be read with its fix.
    std::string verdictText() const;
    // The one line told once for a node that cannot be read: the node, the
    // name, the system's reason and the fix.
    std::string unreadableLine() const;
    // For Unreadable: the system's reason, and what the user can do about
    // it (empty when there is nothing to do but what the reason says).
    std::string reason() const;
    std::string fix() const;
};

// How a user who may not read joystick nodes gets access.
extern const char *const InputAccessFix;

// One line per node: ID (or -), node, name, vendor:product, bus, status;
// columns aligned, names made printable and quoted.
std::string formatNodeList(const std::vector<NodeStatus> &nodes);
