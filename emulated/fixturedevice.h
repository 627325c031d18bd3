#pragma once

#include "devicedescription.h"

#include <string>
#include <vector>

// An input device written out by hand (emulated/devices/*.device), turned
// into what umockdev needs to emulate it: the sysfs/udev description and
// what the device answers to the evdev ioctls.
//
// The file format, one item a line, '#' starts a comment:
//   name <text>                         device name
//   id <bus> <vendor> <product> <version>   hex
//   phys <text> / uniq <text>           optional
//   udev <KEY=VALUE>...                 udev properties of the event node
//   abs <ABS_*> <min> <max> [<value> [<fuzz> <flat> <resolution>]]
//                                       an absolute axis
//   key <KEY_* or BTN_* or number>...   keys and buttons (codes without a
//                                       name, such as 0x12c, as numbers)
//   driver <name>                       the driver of the device above the
//                                       input device (usbhid, xpad), optional
//   led <LED_*>... / msc <MSC_*>... / prop <INPUT_PROP_*>...
//   ff <FF_*>...                        force feedback: effect types
//                                       (FF_RUMBLE, FF_CONSTANT, ...), the
//                                       waveforms of FF_PERIODIC (FF_SINE,
//                                       ...), FF_GAIN, FF_AUTOCENTER. As the
//                                       kernel does, FF_PERIODIC brings
//                                       FF_RUMBLE with it (it plays rumble
//                                       as a sine wave).
//   ff-effects <N>                      how many effects the device holds at
//                                       once (EVIOCGEFFECTS), 0 by default
class FixtureDevice
{
public:
    // Reads path; on failure returns false and says why in *error.
    bool load(const std::string &path, std::string *error);
    // The device of emulated/devices/<name>.device. A fixture that does not
    // load is a broken build, not a case to handle: this says why and
    // aborts.
    static FixtureDevice named(const std::string &name);

    struct Axis {
        unsigned code;
        int minimum, maximum, value, fuzz, flat, resolution;
    };

    const std::string &name() const { return m_name; }
    const std::string &phys() const { return m_phys; }
    const std::string &uniq() const { return m_uniq; }
    // Bus, vendor, product and version.
    const unsigned (&id() const)[4] { return m_id; }
    const std::vector<Axis> &axes() const { return m_axes; }
    const std::string &driver() const { return m_driver; }
    // The EV_FF codes, in code order, and the effects held at once.
    const std::vector<unsigned> &forceFeedback() const { return m_ff; }
    int forceFeedbackEffects() const { return m_ffEffects; }
    // What the device layer reads from the node: the bridge to the device
    // layer for those that need a device without emulating its node.
    DeviceDescription description() const;
    // The kinds udev gives the node ("joystick" for ID_INPUT_JOYSTICK=1),
    // as the device layer tells them.
    std::vector<std::string> udevKinds() const;
    // The device's bit mask for an event type (0 for the types themselves,
    // INPUT_PROP_MAX + 1 for the properties), in the kernel's layout.
    std::vector<unsigned char> bits(unsigned type, std::size_t bytes) const;

    // The umockdev description of event node /dev/input/event<number> and
    // its parent input device. Without the udev properties it looks like a
    // node on a system where udev has not classified anything.
    std::string umockdevText(int number, bool withUdev = true) const;
    // The sysfs path of that event node, as umockdev wants it for removal.
    static std::string syspath(int number);
    // The ioctl answers for that node, recorded once (umockdev-run -i).
    std::string ioctlText(int number) const;

    static std::string devnode(int number) { return "/dev/input/event" + std::to_string(number); }

private:
    std::string m_name, m_phys, m_uniq, m_driver;
    unsigned m_id[4] = {0x03, 0, 0, 0};
    std::vector<std::string> m_udev;
    std::vector<Axis> m_axes;
    std::vector<unsigned> m_keys, m_leds, m_msc, m_props, m_ff;
    int m_ffEffects = 0;
};
