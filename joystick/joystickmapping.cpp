/*
 * Turns a device's raw axis values and keys into the joystick records. The constructor chooses the
 * controls behind X, Y, Z, R, the buttons and the POV, and fills in the capabilities from that
 * choice. fillPosition() then reads just those controls from the caller's state, through reading()
 * and scale() for the axes and pov() for the hat. Nothing is altered after construction, and the
 * axes are copied, so the device description need not outlive the mapping.
 */
#include "joystickmapping.h"

#include "inputvalues.h"

#include <linux/input.h>

#include <algorithm>
#include <cstring>

namespace {

// The strict comparison also keeps the span that scale() divides by above zero.
bool isPresent(const DeviceDescription::Axis *axis)
{
    return axis && axis->maximum > axis->minimum;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

JoystickMapping::JoystickMapping(const DeviceDescription &device)
{
    m_x = axisFrom(device, {ABS_X});
    m_y = axisFrom(device, {ABS_Y});
    m_z = axisFrom(device, {ABS_Z, ABS_THROTTLE});
    m_r = axisFrom(device, {ABS_RZ, ABS_RUDDER});

    std::vector<unsigned> keys = device.keys;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // A code's place in m_buttons is its button number: keys 0x100, 0x120 and 0x121 become buttons
    // 2, 0 and 1. D-pad keys are buttons here even when they also drive the POV.
    for (unsigned code : keys)
        if (code >= BTN_JOYSTICK && code <= KEY_MAX)
            m_buttons.push_back(code);
    for (unsigned code : keys)
        if (code >= BTN_MISC && code < BTN_JOYSTICK)
            m_buttons.push_back(code);

    if (isPresent(device.axis(ABS_HAT0X)) || isPresent(device.axis(ABS_HAT0Y)))
        m_hat = HatSource::Axes;
    else if (device.hasKey(BTN_DPAD_UP) || device.hasKey(BTN_DPAD_DOWN) || device.hasKey(BTN_DPAD_LEFT)
             || device.hasKey(BTN_DPAD_RIGHT))
        m_hat = HatSource::DpadButtons;

    copyName(device.name, m_capabilities.name);
    m_capabilities.xMin = m_capabilities.yMin = m_capabilities.zMin = m_capabilities.rMin = 0;
    m_capabilities.xMax = m_capabilities.yMax = m_capabilities.zMax = m_capabilities.rMax = FullScale;
    m_capabilities.buttonCount = static_cast<std::uint32_t>(m_buttons.size());
    // Counted up to the last axis present: with R but no Z it is 4, and Z reads AbsentReading. X
    // and Y count even when absent.
    m_capabilities.axisCount = m_r.present ? 4 : m_z.present ? 3 : 2;
}

JoystickMapping::AxisSource JoystickMapping::axisFrom(const DeviceDescription &device,
                                                      std::initializer_list<unsigned> codes)
{
    for (unsigned code : codes) {
        const DeviceDescription::Axis *axis = device.axis(code);
        if (isPresent(axis))
            return {true, *axis};
    }
    return {};
}

const DeviceDescription::Axis *JoystickMapping::source(RecordAxis axis) const
{
    // The order must follow RecordAxis, whose value is the index.
    const AxisSource *sources[] = {&m_x, &m_y, &m_z, &m_r};
    const AxisSource *chosen = sources[static_cast<int>(axis)];
    return chosen->present ? &chosen->axis : nullptr;
}

// Axis -1..1 at 0: offset 1, span 2, so (2 * 65535 + 2) / 4 = 32768, the exact 32767.5 rounded up.
std::uint32_t JoystickMapping::scale(int value, const DeviceDescription::Axis &axis)
{
    // A full signed 32-bit range spans 2^32 - 1; times 2 * 65535 that still
    // fits 49 bits.
    const auto span = static_cast<std::uint64_t>(std::int64_t(axis.maximum) - axis.minimum);
    // Devices do report values outside the range they declare.
    const auto offset = static_cast<std::uint64_t>(
        std::int64_t(std::clamp(value, axis.minimum, axis.maximum)) - axis.minimum);
    // round(offset * FullScale / span), halves up: floor((2 * offset * FullScale + span) / (2 * span)).
    return static_cast<std::uint32_t>((2 * offset * FullScale + span) / (2 * span));
}

std::uint32_t JoystickMapping::reading(const AxisSource &axis, const InputValues &state)
{
    if (!axis.present)
        return AbsentReading;
    return scale(state.absValue(axis.axis.code), axis.axis);
}

std::uint32_t JoystickMapping::pov(const InputValues &state) const
{
    int dx = 0, dy = 0;
    switch (m_hat) {
    case HatSource::None:
        return PovCentred;
    case HatSource::Axes:
        // Only the direction counts; sign() keeps the table index within 0..2 whatever the hat's
        // range.
        dx = sign(state.absValue(ABS_HAT0X));
        dy = sign(state.absValue(ABS_HAT0Y));
        break;
    case HatSource::DpadButtons:
        // Opposite buttons held together cancel out.
        dx = int(state.keyDown(BTN_DPAD_RIGHT)) - int(state.keyDown(BTN_DPAD_LEFT));
        dy = int(state.keyDown(BTN_DPAD_DOWN)) - int(state.keyDown(BTN_DPAD_UP));
        break;
    }
    // Indexed by [dy + 1][dx + 1]; evdev's y grows downwards.
    static constexpr std::uint32_t directions[3][3] = {
        {31500, 0, 4500},
        {27000, PovCentred, 9000},
        {22500, 18000, 13500},
    };
    // Up and right give dx 1 and dy -1, so [0][2], 4500.
    return directions[dy + 1][dx + 1];
}

void JoystickMapping::fillPosition(const InputValues &state, JoystickPosition &position) const
{
    position.x = reading(m_x, state);
    position.y = reading(m_y, state);
    position.z = reading(m_z, state);
    position.r = reading(m_r, state);
    std::uint32_t buttons = 0;
    // The mask has 32 bits, and shifting by 32 or more would be undefined; later buttons still
    // count in buttonCount.
    const std::size_t first32 = std::min<std::size_t>(m_buttons.size(), 32);
    for (std::size_t n = 0; n < first32; ++n)
        if (state.keyDown(m_buttons[n]))
            buttons |= std::uint32_t(1) << n;
    position.buttons = buttons;
    position.pov = pov(state);
}

void JoystickMapping::copyName(const std::string &name, char (&field)[32])
{
    std::size_t length = std::min(name.size(), sizeof field);
    // A byte 10xxxxxx just past the cut continues a sequence that would be
    // split: cut before that sequence's lead byte instead.
    if (length < name.size()) {
        // With 31 ASCII bytes and a two-byte character, the cut at 32 falls before its second byte
        // and moves back to 31, dropping it whole.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    // A name filling all 32 bytes leaves no NUL, so readers must stop at the field's size.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), length);
}
