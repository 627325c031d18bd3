#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What an input device says about itself: enough to decide whether it is a
// joystick and how its controls map onto the joystick records. Filled from
// the evdev node by EvdevDevice, or written out by hand in the tests.
struct DeviceDescription {
    // An absolute axis as the device declares it (struct input_absinfo).
    struct Axis {
        unsigned code; // ABS_*
        int minimum;
        int maximum;
        int fuzz = 0;       // noise the kernel filters out
        int flat = 0;       // dead zone around the centre
        int resolution = 0; // units per millimetre (per radian for rotations), 0 if unknown
        bool operator==(const Axis &) const = default;
    };
    // struct input_id: the bus (BUS_*) and the device's vendor, product and
    // version numbers.
    struct Id {
        std::uint16_t bustype = 0, vendor = 0, product = 0, version = 0;
        bool operator==(const Id &) const = default;
    };
    // A bus by the kernel's name for it ("usb", "bluetooth", ...), or
    // "bus 0x1f" for one without a name.
    static std::string busName(unsigned bustype);

    std::string name;
    Id id;
    std::string phys; // physical path ("usb-0000:00:14.0-2/input0"), may be empty
    std::string uniq; // serial or MAC, may be empty
    std::vector<Axis> axes;         // every absolute axis the node has
    std::vector<unsigned> keys;     // every key code the node has
    std::vector<unsigned> properties; // INPUT_PROP_*
    // Force feedback as the device declares it: its EV_FF codes (effect
    // types, the waveforms of FF_PERIODIC, FF_GAIN, FF_AUTOCENTER), and how
    // many effects it holds at once, 0 when it does not say.
    std::vector<unsigned> forceFeedback;
    int forceFeedbackEffects = 0;

    const Axis *axis(unsigned code) const;
    bool hasKey(unsigned code) const;
    bool hasProperty(unsigned property) const;
    bool hasForceFeedback(unsigned code) const;
    bool operator==(const DeviceDescription &) const = default;

    // The capability test used when udev cannot classify the node: absolute
    // X and Y plus joystick or gamepad buttons, and nothing that marks an
    // accelerometer, a tablet or a touch surface.
    bool looksLikeJoystick() const;
};
