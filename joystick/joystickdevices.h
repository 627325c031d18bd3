#pragma once

#include "devicedescription.h"
#include "joystickrecords.h"
#include "nodestatus.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

class EventObserver;
class InputValues;

// The device layer: the joysticks at IDs 0, 1, 2 ... as one driver sees
// them: each device's description, state and events, and the nodes that
// hold none (the main window's records are made from the description and
// the state beside the window, by StateRecords). Whoever wants events
// reads (readNow(), which also takes in the hot-plug news): the main
// window's tick, the details' watch, a recorder. Every read feeds the one
// device state all of them see; the getters (serial, describe, state,
// nodes) only tell what the reads so far have brought, and read and
// change nothing.
//
// Errors are 0 or a negative errno, as libevdev's; a getter with nothing
// to tell says so (0, false, nullptr, -1). Only the main window's records
// have a status of their own (JoystickStatus).
//
// Drivers: EvdevJoysticks (the kernel's evdev nodes, found through udev),
// RecordedJoysticks (a recording replayed at its pace), CombinedJoysticks
// (another driver's devices and recordings beside them, the program's) and
// ScriptedJoysticks (scripted answers, for the tests).
class JoystickDevices
{
public:
    // No driver holds more IDs than this: 0 to IdCount - 1.
    static constexpr std::uint32_t IdCount = 16;
    static constexpr std::uint32_t LastId = IdCount - 1;

    // Everything a device says about itself, and what udev says of it.
    struct Info {
        std::string devnode;
        DeviceDescription description;
        std::vector<std::string> udevKinds; // "joystick", "key", ...; empty when udev says nothing
        std::string driver;                 // may be empty
    };

    virtual ~JoystickDevices() = default;

    // How many devices the driver can hold; IDs are 0 to idCount() - 1.
    virtual std::uint32_t idCount() = 0;

    // Tells which device holds id, as of the hot-plug news taken so far: 0
    // for none, and a number that changes whenever another device (or the
    // same one plugged in again) takes the ID.
    virtual std::uint64_t serial(std::uint32_t id) = 0;
    // Describes the device at id; false when there is none.
    virtual bool describe(std::uint32_t id, Info *info) = 0;
    // The state of the device's controls (nullptr when there is none),
    // valid until the next call.
    virtual const InputValues *state(std::uint32_t id) = 0;

    // From now on every event read from the device at id, by whoever reads
    // it, goes to observer, until the device leaves or unwatch(). What
    // waited to be read goes to it at once, so that state() holds it when
    // watch() returns.
    virtual void watch(std::uint32_t id, EventObserver *observer) = 0;
    virtual void unwatch(EventObserver *observer) = 0;

    // Takes in the devices that arrived and left since last asked. id is
    // the ID the caller looks at: a driver that has no news to take may
    // look for devices instead while that ID is empty.
    virtual void takeHotplugNews(std::uint32_t id) = 0;
    // Takes in the hot-plug news, then reads the device's pending events.
    // Returns 0 or a negative errno (-ENODEV when there is no device at id
    // any more).
    virtual int readNow(std::uint32_t id) = 0;
    // A descriptor that turns readable when the device at id has events to
    // read, or -1.
    virtual int readableFd(std::uint32_t id) = 0;

    // Takes in the axis values (range, fuzz, flat, resolution) the device
    // at id holds now, after new ones were set on it: describe() tells them
    // from then on. Returns 0 or a negative errno; -EOPNOTSUPP from a
    // driver whose devices have no node to ask.
    virtual int refreshAxes(std::uint32_t id)
    {
        (void)id;
        return -EOPNOTSUPP;
    }
    // How many times the device at id has taken in new axis values: what
    // was made of its description is out of date once this changes, as it
    // is once serial() does. 0 for none, and from a driver that never does.
    virtual std::uint64_t axesTaken(std::uint32_t id)
    {
        (void)id;
        return 0;
    }

    // Every event node considered, with the ID it holds or why it holds
    // none (the same facts as --list).
    virtual std::vector<NodeStatus> nodes() const = 0;
};
