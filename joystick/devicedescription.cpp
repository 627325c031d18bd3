/*
 * Answers questions about what a device declares by scanning its lists from front to back, so they
 * need no particular order and an empty one finds nothing. The joystick test builds on these
 * lookups: required axes first, then whatever rules a device out, and a button last.
 */
#include "devicedescription.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <algorithm>
#include <cstdio>

std::string DeviceDescription::busName(unsigned bustype)
{
    switch (bustype) {
    case BUS_PCI: return "pci";
    case BUS_USB: return "usb";
    case BUS_HIL: return "hil";
    case BUS_BLUETOOTH: return "bluetooth";
    case BUS_VIRTUAL: return "virtual";
    case BUS_ISA: return "isa";
    case BUS_I8042: return "i8042";
    case BUS_RS232: return "rs232";
    case BUS_GAMEPORT: return "gameport";
    case BUS_PARPORT: return "parport";
    case BUS_I2C: return "i2c";
    case BUS_HOST: return "host";
    case BUS_SPI: return "spi";
    }
    // The longest result, "bus 0xffffffff", takes 14 characters and the terminating zero, so 16
    // bytes hold any 32-bit value.
    char text[16];
    std::snprintf(text, sizeof text, "bus 0x%02x", bustype);
    return text;
}

const DeviceDescription::Axis *DeviceDescription::axis(unsigned code) const
{
    const auto it = std::find_if(axes.begin(), axes.end(), [code](const Axis &a) { return a.code == code; });
    // Points into axes itself, so it dangles once that list is refilled, as
    // EvdevDevice::refreshAxes() does.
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

bool DeviceDescription::hasForceFeedback(unsigned code) const
{
    return std::find(forceFeedback.begin(), forceFeedback.end(), code) != forceFeedback.end();
}

bool DeviceDescription::looksLikeJoystick() const
{
    // Only presence counts here: an axis declared with an empty range still passes.
    if (!axis(ABS_X) || !axis(ABS_Y))
        return false;
    // These properties mark tilt sensors, touchscreens and touchpads, which report X and Y too.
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
