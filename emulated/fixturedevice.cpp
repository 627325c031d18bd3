/*
 * Parses a device file into code lists, axes and identity strings, and renders them in the forms
 * its consumers take. load() comes first, since the other methods read the members it fills.
 * bits() is the shared source of capability masks: umockdevText() prints them as sysfs words and
 * ioctlText() as raw bytes, so both describe the same device. inputPath() likewise gives the
 * description and syspath() the same location. description() skips the text forms and hands over
 * the parsed values directly.
 */
#include "fixturedevice.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string hex(const std::vector<unsigned char> &bytes)
{
    std::string out;
    char buf[3];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

// Least significant byte first: 0x1234 in 2 bytes becomes 34 12. Bits above the requested bytes
// are dropped.
void putLe(std::vector<unsigned char> &out, unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The kernel's textual bit masks in sysfs/udev: 64-bit words in hex, most
// significant first, separated by spaces.
std::string sysfsMask(const std::vector<unsigned char> &bytes)
{
    // Rounded up, so a mask whose size is not a multiple of 8 still gets a word for its last
    // bytes.
    std::vector<unsigned long long> words((bytes.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        words[i / 8] |= static_cast<unsigned long long>(bytes[i]) << (8 * (i % 8));
    // Leading zero words are dropped, but one is kept so that a mask with no bits set reads "0".
    while (words.size() > 1 && words.back() == 0)
        words.pop_back();
    std::string out;
    char buf[20];
    // Only the first word printed goes without padding; the later ones need all 16 digits to keep
    // their bits in place. Bit 288 alone is bit 32 of word 4: "100000000" followed by four words
    // of zeros.
    for (std::size_t i = words.size(); i-- > 0;) {
        std::snprintf(buf, sizeof buf, i + 1 == words.size() ? "%llx" : "%016llx", words[i]);
        out += buf;
        if (i)
            out += ' ';
    }
    return out;
}

} // namespace

// Works on the members directly: lists are appended to, so a second load on the same object adds
// to the first, and a failed load leaves what was read before the bad line.
bool FixtureDevice::load(const std::string &path, std::string *error)
{
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int lineNo = 0;
    // Returns false so that callers can report and leave in one statement. lineNo is captured by
    // reference and names the line being read at the time of the call.
    auto fail = [&](const std::string &why) {
        *error = path + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Cuts at the first '#' wherever it stands, so no value, not even a name, can contain one.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string item;
        if (!(words >> item))
            continue;
        std::string rest;
        // The text items take rest whole, with its inner spaces; the others split it again through
        // args.
        std::getline(words >> std::ws, rest);
        while (!rest.empty() && rest.back() == ' ')
            rest.pop_back();
        std::istringstream args(rest);
        // Appends the codes named in the rest of the line, trying libevdev's name first and a
        // number second. An empty list is accepted.
        auto codes = [&](unsigned type, std::vector<unsigned> &into) {
            std::string name;
            while (args >> name) {
                int code = libevdev_event_code_from_name(type, name.c_str());
                if (code < 0 && name[0] >= '0' && name[0] <= '9') {
                    char *end = nullptr;
                    const long number = std::strtol(name.c_str(), &end, 0);
                    // The whole word must be a number that fits the 16-bit code of an input_event:
                    // "0x12c" gives 300, while "12abc" stops at 'a' and is refused.
                    code = *end == '\0' && number <= 0xffff ? static_cast<int>(number) : -1;
                }
                if (code < 0)
                    return fail("unknown code " + name);
                into.push_back(static_cast<unsigned>(code));
            }
            return true;
        };
        if (item == "name") {
            m_name = rest;
        } else if (item == "phys") {
            m_phys = rest;
        } else if (item == "uniq") {
            m_uniq = rest;
        } else if (item == "driver") {
            m_driver = rest;
        } else if (item == "id") {
            // The hex setting stays on the stream, so it holds for all four values, with or
            // without a 0x prefix.
            for (unsigned &v : m_id)
                if (!(args >> std::hex >> v))
                    return fail("id needs bus, vendor, product and version in hex");
        } else if (item == "udev") {
            // Split at white space, so a property's value cannot contain a space.
            std::string property;
            while (args >> property)
                m_udev.push_back(property);
        } else if (item == "abs") {
            std::string name;
            Axis axis{};
            if (!(args >> name >> axis.minimum >> axis.maximum))
                return fail("abs needs a code, a minimum and a maximum");
            // The optional fields build on each other: without a value the axis rests at its
            // minimum, without fuzz the last three stay 0, and once fuzz is given flat and
            // resolution must follow.
            if (!(args >> axis.value))
                axis.value = axis.minimum;
            else if (args >> axis.fuzz && !(args >> axis.flat >> axis.resolution))
                return fail("abs needs flat and resolution after fuzz");
            // Axes are looked up by name only; the numeric form that codes() accepts is not taken
            // here.
            const int code = libevdev_event_code_from_name(EV_ABS, name.c_str());
            if (code < 0)
                return fail("unknown axis " + name);
            axis.code = static_cast<unsigned>(code);
            m_axes.push_back(axis);
        } else if (item == "key") {
            if (!codes(EV_KEY, m_keys))
                return false;
        } else if (item == "led") {
            if (!codes(EV_LED, m_leds))
                return false;
        } else if (item == "msc") {
            if (!codes(EV_MSC, m_msc))
                return false;
        } else if (item == "ff") {
            if (!codes(EV_FF, m_ff))
                return false;
        } else if (item == "ff-effects") {
            // FF_MAX_EFFECTS equals FF_GAIN. Effect ids and the gain share the code field of EV_FF
            // events, so ids have to stay below it.
            if (!(args >> m_ffEffects) || m_ffEffects < 0 || m_ffEffects > FF_MAX_EFFECTS)
                return fail("ff-effects needs a count from 0 to " + std::to_string(FF_MAX_EFFECTS));
        } else if (item == "prop") {
            std::string name;
            while (args >> name) {
                const int prop = libevdev_property_from_name(name.c_str());
                if (prop < 0)
                    return fail("unknown property " + name);
                m_props.push_back(static_cast<unsigned>(prop));
            }
        } else {
            return fail("unknown item " + item);
        }
    }
    // Can only be checked after the whole file is read, so the message carries the number of the
    // last line.
    if (m_name.empty())
        return fail("the device has no name");
    // The kernel's force-feedback core plays rumble as a sine wave on any
    // device that has periodic effects, and says so.
    if (std::count(m_ff.begin(), m_ff.end(), FF_PERIODIC) && !std::count(m_ff.begin(), m_ff.end(), FF_RUMBLE))
        m_ff.push_back(FF_RUMBLE);
    // Has to follow the addition of FF_RUMBLE, which lands at the end. unique() drops only
    // neighbouring duplicates and therefore needs the sorted order too.
    std::sort(m_ff.begin(), m_ff.end());
    m_ff.erase(std::unique(m_ff.begin(), m_ff.end()), m_ff.end());
    return true;
}

FixtureDevice FixtureDevice::named(const std::string &name)
{
    FixtureDevice device;
    std::string error;
    if (!device.load(std::string(QUIVERMARK_FIXTURES) + "/" + name + ".device", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return device;
}

DeviceDescription FixtureDevice::description() const
{
    DeviceDescription d;
    d.name = m_name;
    d.id = {static_cast<std::uint16_t>(m_id[0]), static_cast<std::uint16_t>(m_id[1]),
            static_cast<std::uint16_t>(m_id[2]), static_cast<std::uint16_t>(m_id[3])};
    d.phys = m_phys;
    d.uniq = m_uniq;
    for (const Axis &a : m_axes)
        d.axes.push_back({a.code, a.minimum, a.maximum, a.fuzz, a.flat, a.resolution});
    d.keys = m_keys;
    d.properties = m_props;
    d.forceFeedback = m_ff;
    // An effect count without any force feedback code is reported as 0. m_ff needs no sorting
    // below, as load() has done it.
    d.forceFeedbackEffects = m_ff.empty() ? 0 : m_ffEffects;
    // In code order, as the node's bit masks give them.
    std::sort(d.axes.begin(), d.axes.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
    std::sort(d.keys.begin(), d.keys.end());
    std::sort(d.properties.begin(), d.properties.end());
    return d;
}

std::vector<std::string> FixtureDevice::udevKinds() const
{
    static const std::string prefix = "ID_INPUT_";
    std::vector<std::string> kinds;
    for (const std::string &property : m_udev) {
        const auto equals = property.find('=');
        // The value must be exactly "1". Plain ID_INPUT=1 is passed over as well, because the
        // prefix ends in an underscore.
        if (property.compare(0, prefix.size(), prefix) != 0 || equals == std::string::npos
            || property.substr(equals + 1) != "1")
            continue;
        // The prefix holds no '=', so equals lies at or after its end and the length cannot go
        // negative. ID_INPUT_POINTING_STICK=1 becomes "pointing stick".
        std::string kind = property.substr(prefix.size(), equals - prefix.size());
        for (char &c : kind)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c == '_' ? ' ' : c;
        kinds.push_back(kind);
    }
    return kinds;
}

std::vector<unsigned char> FixtureDevice::bits(unsigned type, std::size_t bytes) const
{
    // Bit n is bit n % 8 of byte n / 8: code 288 sets the lowest bit of byte 36. Codes beyond the
    // requested size are left out rather than written past the end, and a type without a case
    // below gives all zeros.
    std::vector<unsigned char> out(bytes, 0);
    auto set = [&](unsigned bit) {
        if (bit / 8 < bytes)
            out[bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
    };
    switch (type) {
    case 0: // the event types
        set(EV_SYN);
        if (!m_keys.empty())
            set(EV_KEY);
        if (!m_axes.empty())
            set(EV_ABS);
        if (!m_msc.empty())
            set(EV_MSC);
        if (!m_leds.empty())
            set(EV_LED);
        if (!m_ff.empty())
            set(EV_FF);
        break;
    case EV_KEY:
        for (unsigned c : m_keys)
            set(c);
        break;
    case EV_ABS:
        for (const Axis &a : m_axes)
            set(a.code);
        break;
    case EV_MSC:
        for (unsigned c : m_msc)
            set(c);
        break;
    case EV_LED:
        for (unsigned c : m_leds)
            set(c);
        break;
    case EV_FF:
        for (unsigned c : m_ff)
            set(c);
        break;
    // One above INPUT_PROP_MAX is 32, which is also above EV_MAX, so it cannot be mistaken for an
    // event type.
    case INPUT_PROP_MAX + 1: // properties, asked through their own ioctl
        for (unsigned c : m_props)
            set(c);
        break;
    }
    return out;
}

namespace {

// The number appears as USB port, input device and, in the callers, event node, so devices with
// different numbers never share a path.
std::string inputPath(int number)
{
    const std::string n = std::to_string(number);
    return "/devices/pci0000:00/0000:00:14.0/usb1/1-" + n + "/1-" + n + ":1.0/input/input" + n;
}

} // namespace

std::string FixtureDevice::syspath(int number)
{
    return "/sys" + inputPath(number) + "/event" + std::to_string(number);
}

std::string FixtureDevice::umockdevText(int number, bool withUdev) const
{
    const std::string n = std::to_string(number);
    const std::string input = inputPath(number);
    const std::vector<std::string> noProperties;
    // Binds to one of two lists that outlive it, without a copy. The choice applies to both the
    // event node and its parent below.
    const std::vector<std::string> &udev = withUdev ? m_udev : noProperties;
    std::ostringstream out;
    // Event nodes have major 13 and minors from 64, so event5 is 13:69. MAJOR, MINOR and the dev
    // attribute have to agree. The empty line at the end of each block separates the devices.
    out << "P: " << input << "/event" << n << "\n"
        << "N: input/event" << n << "\n"
        << "E: DEVNAME=" << devnode(number) << "\n"
        << "E: MAJOR=13\nE: MINOR=" << 64 + number << "\n"
        << "E: SUBSYSTEM=input\n";
    for (const std::string &property : udev)
        out << "E: " << property << "\n";
    out << "A: dev=13:" << 64 + number << "\n\n";

    char product[64];
    // Hex without padding, as the kernel writes PRODUCT: 0003 1234 00ab 0100 becomes
    // 3/1234/ab/100.
    std::snprintf(product, sizeof product, "%x/%x/%x/%x", m_id[0], m_id[1], m_id[2], m_id[3]);
    out << "P: " << input << "\n"
        << "E: SUBSYSTEM=input\n"
        << "E: PRODUCT=" << product << "\n"
        << "E: NAME=\"" << m_name << "\"\n"
        << "E: PHYS=\"" << m_phys << "\"\n"
        << "E: UNIQ=\"" << m_uniq << "\"\n"
        << "E: PROP=" << sysfsMask(bits(INPUT_PROP_MAX + 1, 8)) << "\n"
        << "E: EV=" << sysfsMask(bits(0, 8)) << "\n";
    // A mask is written only for a capability the device has. 96 bytes cover the 768 key codes and
    // 16 bytes the 128 force feedback codes.
    if (!m_keys.empty())
        out << "E: KEY=" << sysfsMask(bits(EV_KEY, 96)) << "\n";
    if (!m_axes.empty())
        out << "E: ABS=" << sysfsMask(bits(EV_ABS, 8)) << "\n";
    if (!m_ff.empty())
        out << "E: FF=" << sysfsMask(bits(EV_FF, 16)) << "\n";
    for (const std::string &property : udev)
        out << "E: " << property << "\n";
    out << "A: name=" << m_name << "\n"
        << "A: phys=" << m_phys << "\n"
        << "A: uniq=" << m_uniq << "\n\n";
    // Cutting at the last "/input/" leaves the path ending in ":1.0". That directory lies six
    // levels below /sys, which is why the driver link climbs six times; a change of depth in
    // inputPath() has to change the link too.
    if (!m_driver.empty()) {
        // The USB interface the input device hangs from, bound to the driver.
        const std::string interface = input.substr(0, input.rfind("/input/"));
        out << "P: " << interface << "\n"
            << "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nE: DRIVER=" << m_driver << "\n"
            << "L: driver=../../../../../../bus/usb/drivers/" << m_driver << "\n\n";
    }
    return out.str();
}

std::string FixtureDevice::ioctlText(int number) const
{
    std::ostringstream out;
    auto answer = [&](const std::string &request, long result, const std::vector<unsigned char> &bytes) {
        out << request << " " << result << " " << hex(bytes) << "\n";
    };
    auto text = [](const std::string &s, std::size_t size) {
        std::vector<unsigned char> bytes(size, 0);
        // Stops one byte short of size, so even text that is too long keeps its closing zero.
        for (std::size_t i = 0; i < s.size() && i + 1 < size; ++i)
            bytes[i] = static_cast<unsigned char>(s[i]);
        return bytes;
    };

    out << "@DEV " << devnode(number) << "\n";
    answer("EVIOCGVERSION", 0, {0x01, 0x00, 0x01, 0x00});
    std::vector<unsigned char> id;
    // Four 16-bit fields in the order of the kernel's input_id, 8 bytes in all.
    for (unsigned v : m_id)
        putLe(id, v, 2);
    answer("EVIOCGID", 0, id);
    // libevdev asks with a 255-byte buffer; the answer must have that size.
    answer("EVIOCGNAME(0)", static_cast<long>(m_name.size() + 1), text(m_name, 255));
    // An empty phys or uniq gets no answer line at all, rather than an empty string.
    if (!m_phys.empty())
        answer("EVIOCGPHYS(0)", static_cast<long>(m_phys.size() + 1), text(m_phys, 255));
    if (!m_uniq.empty())
        answer("EVIOCGUNIQ(0)", static_cast<long>(m_uniq.size() + 1), text(m_uniq, 255));
    answer("EVIOCGPROP(0)", 8, bits(INPUT_PROP_MAX + 1, 8));
    // The numbers are the event types themselves, with 0 asking for the set of types. REL, SW and
    // SND (2, 5 and 18) have no case in bits() and are answered with zeros.
    for (unsigned type : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 18u, 21u}) {
        const std::size_t size = type == EV_KEY ? 96 : type == EV_FF ? 16 : 8;
        answer("EVIOCGBIT(" + std::to_string(type) + ")", static_cast<long>(size), bits(type, size));
    }
    // The state at the start: no key down, no LED lit, no switch on.
    answer("EVIOCGKEY(0)", 96, std::vector<unsigned char>(96, 0));
    answer("EVIOCGLED(0)", 8, std::vector<unsigned char>(8, 0));
    answer("EVIOCGSW(0)", 8, std::vector<unsigned char>(8, 0));
    if (!m_ff.empty()) {
        std::vector<unsigned char> effects;
        putLe(effects, static_cast<unsigned long>(m_ffEffects), 4);
        answer("EVIOCGEFFECTS", 0, effects);
    }
    for (const Axis &axis : m_axes) {
        std::vector<unsigned char> info;
        // The order is that of the kernel's input_absinfo, value first, and not that of Axis.
        // Negative limits keep their two's complement form: -32768 is written as 00 80 FF FF.
        for (int v : {axis.value, axis.minimum, axis.maximum, axis.fuzz, axis.flat, axis.resolution})
            putLe(info, static_cast<unsigned long>(static_cast<unsigned>(v)), 4);
        // Axis 0, ABS_X, is written without a number; ABS_Y becomes EVIOCGABS(1).
        answer(axis.code == 0 ? std::string("EVIOCGABS") : "EVIOCGABS(" + std::to_string(axis.code) + ")", 0,
               info);
    }
    return out.str();
}
