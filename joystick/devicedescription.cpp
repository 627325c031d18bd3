#include "devicedescription.h"

#include <linux/input.h>

#include <algorithm>

const DeviceDescription::Axis *DeviceDescription::axis(unsigned code) const
{
    const auto it = std::find_if(axes.begin(), axes.end(), [code](const Axis &a) { return a.code == code; });
    return it == axes.end() ? nullptr : &*it;
}

bool DeviceDescription::hasKey(unsigned code) const
{
    return std::find(keys.begin(), keys.end(), code) != keys.end();
}

bool DeviceDescription::hasProperty(unsigned property) const
{
    return std::find(properties.begin(), properties.end(), property) != properties.end();
}

bool DeviceDescription::looksLikeJoystick() const
{
    if (!axis(ABS_X) || !axis(ABS_Y))
        return false;
    if (hasProperty(INPUT_PROP_ACCELEROMETER) || hasProperty(INPUT_PROP_DIRECT)
        || hasProperty(INPUT_PROP_POINTER))
        return false;
    // Pens, fingers and touch contacts make it a tablet or a touch device.
    if (hasKey(BTN_TOUCH) || hasKey(BTN_TOOL_PEN) || hasKey(BTN_TOOL_FINGER) || hasKey(BTN_STYLUS)
        || axis(ABS_MT_POSITION_X))
        return false;
    // BTN_JOYSTICK (0x120) up to the last gamepad button, BTN_THUMBR (0x13e).
    return std::any_of(keys.begin(), keys.end(),
                       [](unsigned code) { return code >= BTN_JOYSTICK && code <= BTN_THUMBR; });
}
