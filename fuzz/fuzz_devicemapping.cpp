// Any device and any events after it, through libevdev's state, the device
// description and the mapping into the two records, checking after every
// event what the records promise.
//
// The device is built in memory (libevdev_new() and
// libevdev_enable_event_code(), no node and no uinput) and each event goes
// through libevdev_set_event_value(), which filters and applies it with the
// same code libevdev_next_event() runs on events read from a node. So the
// values the mapping reads are kept by libevdev's own rules (unknown codes
// dropped, any non-zero key value down), not by a copy of them.
//
// Input, little-endian; whatever is missing reads as 0:
//   u8 name length, the name's bytes
//   u8 axis count; per axis: u8 code (modulo ABS_CNT), then i32 value,
//     minimum, maximum, fuzz, flat, resolution
//   u8 key count; per key: u16 code (modulo KEY_CNT)
//   u8 property count; per property: u8 (modulo INPUT_PROP_CNT)
//   events to the end, 7 bytes each: u8 type (odd EV_ABS, even EV_KEY),
//     u16 code, i32 value. A code with bit 15 set names one of the device's
//     own axes or keys (the rest modulo their number); any other code is
//     taken modulo the type's code count, so codes the device lacks occur.
#include "evdevdevice.h"
#include "fuzzsupport.h"
#include "joystickmapping.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

// What the input asked the device to be, kept apart from libevdev so the
// description can be checked against it.
struct Model {
    std::string name;
    std::map<unsigned, input_absinfo> axes; // a later entry for a code replaces an earlier
    std::set<unsigned> keys;
    std::set<unsigned> properties;

    const input_absinfo *present(unsigned code) const
    {
        const auto it = axes.find(code);
        return it != axes.end() && it->second.maximum > it->second.minimum ? &it->second : nullptr;
    }
};

// The device's state with one axis set to a chosen value.
class Probe final : public InputValues
{
public:
    Probe(const InputValues &base, unsigned code, int value) : m_base(base), m_code(code), m_value(value) {}
    int absValue(unsigned code) const override { return code == m_code ? m_value : m_base.absValue(code); }
    bool keyDown(unsigned code) const override { return m_base.keyDown(code); }

private:
    const InputValues &m_base;
    unsigned m_code;
    int m_value;
};

// One of the four record axes and the device axis that feeds it, if any.
struct RecordAxis {
    RecordAxis(std::uint32_t JoystickCapabilities::*min, std::uint32_t JoystickCapabilities::*max, std::uint32_t JoystickPosition::*pos)
        : minimum(min), maximum(max), reading(pos)
    {
    }

    std::uint32_t JoystickCapabilities::*minimum;
    std::uint32_t JoystickCapabilities::*maximum;
    std::uint32_t JoystickPosition::*reading;
    const input_absinfo *source = nullptr;
    unsigned code = 0;
    // Every raw value seen so far and its reading: readings never fall as
    // the raw value rises. An axis without source is tracked at raw 0,
    // so its reading may never change at all.
    std::map<int, std::uint32_t> seen;

    void choose(const Model &model, std::initializer_list<unsigned> codes)
    {
        for (unsigned c : codes)
            if ((source = model.present(c))) {
                code = c;
                return;
            }
    }

    void observe(const JoystickCapabilities &caps, const JoystickPosition &info, int raw)
    {
        const std::uint32_t value = info.*reading;
        FUZZ_CHECK(value >= caps.*minimum && value <= caps.*maximum);
        if (!source)
            raw = 0;
        else if (raw <= source->minimum)
            FUZZ_CHECK(value == caps.*minimum);
        else if (raw >= source->maximum)
            FUZZ_CHECK(value == caps.*maximum);
        const auto [at, added] = seen.emplace(raw, value);
        FUZZ_CHECK(at->second == value);
        if (at != seen.begin())
            FUZZ_CHECK(std::prev(at)->second <= value);
        if (std::next(at) != seen.end())
            FUZZ_CHECK(value <= std::next(at)->second);
    }
};

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// The hat's direction as the device holds it: dx to the right, dy down.
struct HatDirection {
    int dx = 0, dy = 0;
};

void checkPov(std::uint32_t pov, HatDirection hat)
{
    if (hat.dx == 0 && hat.dy == 0) {
        FUZZ_CHECK(pov == PovCentred);
        return;
    }
    // Eight directions, clockwise from straight ahead.
    FUZZ_CHECK(pov < 36000 && pov % 4500 == 0);
    FUZZ_CHECK((hat.dx > 0) == (pov > 0 && pov < 18000));
    FUZZ_CHECK((hat.dx < 0) == (pov > 18000));
    FUZZ_CHECK((hat.dy < 0) == (pov < 9000 || pov > 27000));
    FUZZ_CHECK((hat.dy > 0) == (pov > 9000 && pov < 27000));
}

void checkName(const char (&field)[32], const std::string &name)
{
    const std::size_t length = strnlen(field, sizeof field);
    for (std::size_t i = length; i < sizeof field; ++i)
        FUZZ_CHECK(field[i] == 0);
    FUZZ_CHECK(name.compare(0, length, field, length) == 0);
    if (name.size() <= sizeof field) {
        FUZZ_CHECK(length == name.size());
        return;
    }
    // Cut before the UTF-8 sequence that would not fit, and no earlier;
    // a name with no lead byte before the cut comes out empty.
    const auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80; };
    FUZZ_CHECK(length == 0 || !continues(length));
    for (std::size_t i = length + 1; i <= sizeof field; ++i)
        FUZZ_CHECK(continues(i));
}

// Builds the device the input describes; returns the model of it.
Model buildDevice(ByteReader &in, libevdev *dev)
{
    Model model;
    model.name = in.readString(in.read<std::uint8_t>());
    libevdev_set_name(dev, model.name.c_str());
    model.name.resize(strlen(model.name.c_str())); // libevdev keeps it up to the first NUL

    const unsigned axisCount = in.read<std::uint8_t>();
    for (unsigned i = 0; i < axisCount; ++i) {
        const unsigned code = in.read<std::uint8_t>() % ABS_CNT;
        input_absinfo info{};
        info.value = in.read<std::int32_t>();
        info.minimum = in.read<std::int32_t>();
        info.maximum = in.read<std::int32_t>();
        info.fuzz = in.read<std::int32_t>();
        info.flat = in.read<std::int32_t>();
        info.resolution = in.read<std::int32_t>();
        // The slot axis sizes libevdev's table of touch slots; libevdev
        // trusts the kernel to keep it small, and no joystick has one.
        if (code == ABS_MT_SLOT)
            continue;
        FUZZ_CHECK(libevdev_enable_event_code(dev, EV_ABS, code, &info) == 0);
        model.axes[code] = info;
    }
    const unsigned keyCount = in.read<std::uint8_t>();
    for (unsigned i = 0; i < keyCount; ++i) {
        const unsigned code = in.read<std::uint16_t>() % KEY_CNT;
        FUZZ_CHECK(libevdev_enable_event_code(dev, EV_KEY, code, nullptr) == 0);
        model.keys.insert(code);
    }
    const unsigned propertyCount = in.read<std::uint8_t>();
    for (unsigned i = 0; i < propertyCount; ++i) {
        const unsigned property = in.read<std::uint8_t>() % INPUT_PROP_CNT;
        FUZZ_CHECK(libevdev_enable_property(dev, property) == 0);
        model.properties.insert(property);
    }
    return model;
}

// The description must say exactly what libevdev was told.
void checkDescription(const DeviceDescription &d, const Model &model)
{
    FUZZ_CHECK(d.name == model.name);
    FUZZ_CHECK(d.axes.size() == model.axes.size());
    auto axis = model.axes.begin();
    for (const DeviceDescription::Axis &a : d.axes) {
        FUZZ_CHECK(a.code == axis->first);
        FUZZ_CHECK(a.minimum == axis->second.minimum && a.maximum == axis->second.maximum);
        ++axis;
    }
    FUZZ_CHECK(std::equal(d.keys.begin(), d.keys.end(), model.keys.begin(), model.keys.end()));
    FUZZ_CHECK(std::equal(d.properties.begin(), d.properties.end(), model.properties.begin(),
                          model.properties.end()));
    d.looksLikeJoystick(); // reads every part of the description
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ByteReader in(data, size);
    libevdev *raw = libevdev_new();
    FUZZ_CHECK(raw);
    const Model model = buildDevice(in, raw);
    const std::unique_ptr<EvdevDevice> device = EvdevDevice::adopt(raw);
    checkDescription(device->description(), model);

    const JoystickMapping mapping(device->description());
    const JoystickCapabilities &caps = mapping.capabilities();
    checkName(caps.name, model.name);

    RecordAxis axes[] = {
        {&JoystickCapabilities::xMin, &JoystickCapabilities::xMax, &JoystickPosition::x},
        {&JoystickCapabilities::yMin, &JoystickCapabilities::yMax, &JoystickPosition::y},
        {&JoystickCapabilities::zMin, &JoystickCapabilities::zMax, &JoystickPosition::z},
        {&JoystickCapabilities::rMin, &JoystickCapabilities::rMax, &JoystickPosition::r},
    };
    axes[0].choose(model, {ABS_X});
    axes[1].choose(model, {ABS_Y});
    axes[2].choose(model, {ABS_Z, ABS_THROTTLE});
    axes[3].choose(model, {ABS_RZ, ABS_RUDDER});
    for (const RecordAxis &axis : axes)
        FUZZ_CHECK(caps.*axis.minimum < caps.*axis.maximum); // the chart divides by the span
    FUZZ_CHECK(caps.axisCount == (axes[3].source ? 4u : axes[2].source ? 3u : 2u));

    // Buttons are the keys from BTN_MISC up.
    std::vector<unsigned> buttons;
    std::copy_if(model.keys.begin(), model.keys.end(), std::back_inserter(buttons),
                 [](unsigned code) { return code >= BTN_MISC; });
    FUZZ_CHECK(caps.buttonCount == buttons.size());

    const bool hatAxes = model.present(ABS_HAT0X) || model.present(ABS_HAT0Y);
    const bool dpad = model.keys.count(BTN_DPAD_UP) || model.keys.count(BTN_DPAD_DOWN)
        || model.keys.count(BTN_DPAD_LEFT) || model.keys.count(BTN_DPAD_RIGHT);

    const auto checkState = [&] {
        JoystickPosition info{};
        mapping.fillPosition(*device, info);
        for (RecordAxis &axis : axes)
            axis.observe(caps, info, axis.source ? device->absValue(axis.code) : 0);

        std::size_t down = 0;
        for (unsigned code : buttons)
            down += device->keyDown(code);
        if (caps.buttonCount <= 32) {
            FUZZ_CHECK(std::popcount(info.buttons) == int(down));
            FUZZ_CHECK(caps.buttonCount == 32 || info.buttons >> caps.buttonCount == 0);
        } else {
            FUZZ_CHECK(std::size_t(std::popcount(info.buttons)) <= down);
        }

        HatDirection hat;
        if (hatAxes) {
            hat = {sign(device->absValue(ABS_HAT0X)), sign(device->absValue(ABS_HAT0Y))};
        } else if (dpad) {
            hat = {int(device->keyDown(BTN_DPAD_RIGHT)) - int(device->keyDown(BTN_DPAD_LEFT)),
                   int(device->keyDown(BTN_DPAD_DOWN)) - int(device->keyDown(BTN_DPAD_UP))};
        }
        checkPov(info.pov, hat);
    };

    // Each fed axis at its edges, just past them, and at the ends of int.
    for (RecordAxis &axis : axes) {
        if (!axis.source)
            continue;
        const long long lo = axis.source->minimum, hi = axis.source->maximum;
        for (const long long v : {LLONG_MIN, lo - 1, lo, lo + 1, lo + (hi - lo) / 2, hi - 1, hi, hi + 1, LLONG_MAX}) {
            const int value = int(std::clamp<long long>(v, INT_MIN, INT_MAX));
            JoystickPosition info{};
            mapping.fillPosition(Probe(*device, axis.code, value), info);
            axis.observe(caps, info, value);
        }
    }

    checkState();
    const std::vector<unsigned> ownAxes = [&] {
        std::vector<unsigned> codes;
        for (const auto &[code, info] : model.axes)
            codes.push_back(code);
        return codes;
    }();
    const std::vector<unsigned> ownKeys(model.keys.begin(), model.keys.end());
    while (!in.atEnd()) {
        const bool abs = in.read<std::uint8_t>() & 1;
        const unsigned code = in.read<std::uint16_t>();
        const int value = in.read<std::int32_t>();
        const std::vector<unsigned> &own = abs ? ownAxes : ownKeys;
        const unsigned picked = (code & 0x8000) && !own.empty() ? own[(code & 0x7fff) % own.size()]
                                                                 : code % (abs ? ABS_CNT : KEY_CNT);
        libevdev_set_event_value(raw, abs ? EV_ABS : EV_KEY, picked, value);
        checkState();
    }
    return 0;
}
