#pragma once

#include "devicedescription.h"
#include "nodereport.h"

#include <cstdint>
#include <string>
#include <vector>

class EventObserver;
class InputValues;

// What the device details read beyond the joystick records: the device
// behind an ID with everything it says about itself, every event it sends,
// and the joystick nodes that cannot be read. IDs are those of the
// joystick service the main window polls, and reading here feeds the same
// device state its queries see.
class DeviceTap
{
public:
    struct Info {
        std::string devnode;
        DeviceDescription description;
        std::vector<std::string> udevKinds; // "joystick", "key", ...; empty when udev says nothing
        std::string driver;                 // may be empty
    };

    virtual ~DeviceTap() = default;

    // Tells which device holds id, after taking in the hot-plug news: 0
    // for none, and a number that changes whenever another device (or the
    // same one plugged in again) takes the ID.
    virtual std::uint64_t serial(std::uint32_t id) = 0;
    // Describes the device at id; false when there is none.
    virtual bool describe(std::uint32_t id, Info *info) = 0;
    // The state of the device's controls (nullptr when there is none),
    // valid until the next call.
    virtual const InputValues *state(std::uint32_t id) = 0;

    // From now on every event read from the device at id, by whoever reads
    // it, goes to observer, until the device leaves or unwatch().
    virtual void watch(std::uint32_t id, EventObserver *observer) = 0;
    virtual void unwatch(EventObserver *observer) = 0;

    // Reads the device's pending events now. Returns 0 or a negative
    // errno (-ENODEV when there is no device at id any more).
    virtual int readNow(std::uint32_t id) = 0;
    // A descriptor that turns readable when the device at id has events to
    // read, or -1.
    virtual int readableFd(std::uint32_t id) = 0;

    // Every event node considered, with the ID it holds or why it holds
    // none (the same facts as --list).
    virtual std::vector<NodeReport> nodes() const = 0;
};
