#pragma once

#include <string>
#include <vector>

// An input device written out by hand (tests/fixtures/*.device), turned
// into what umockdev needs to emulate it: the sysfs/udev description and
// the answers to the evdev ioctls libevdev asks for.
//
// The file format, one item a line, '#' starts a comment:
//   name <text>                         device name
//   id <bus> <vendor> <product> <version>   hex
//   phys <text> / uniq <text>           optional
//   udev <KEY=VALUE>...                 udev properties of the event node
//   abs <ABS_*> <min> <max> [<value> [<fuzz> <flat> <resolution>]]
//                                       an absolute axis
//   key <KEY_* or BTN_*>...             keys and buttons
//   led <LED_*>... / msc <MSC_*>... / prop <INPUT_PROP_*>...
class FixtureDevice
{
public:
    // Reads path; on failure returns false and says why in *error.
    bool load(const std::string &path, std::string *error);

    const std::string &name() const { return m_name; }

    // The umockdev description of event node /dev/input/event<number> and
    // its parent input device. Without the udev properties it looks like a
    // node on a system where udev has not classified anything.
    std::string umockdevText(int number, bool withUdev = true) const;
    // The sysfs path of that event node, as umockdev wants it for removal.
    static std::string syspath(int number);
    // The ioctl answers for that node.
    std::string ioctlText(int number) const;

    static std::string devnode(int number) { return "/dev/input/event" + std::to_string(number); }

private:
    struct Axis {
        unsigned code;
        int minimum, maximum, value, fuzz, flat, resolution;
    };

    std::vector<unsigned char> bits(unsigned type, std::size_t bytes) const;

    std::string m_name, m_phys, m_uniq;
    unsigned m_id[4] = {0x03, 0, 0, 0};
    std::vector<std::string> m_udev;
    std::vector<Axis> m_axes;
    std::vector<unsigned> m_keys, m_leds, m_msc, m_props;
};
