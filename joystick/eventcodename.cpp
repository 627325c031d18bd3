/*
 * Turns event type and code numbers into text by asking libevdev for the name and passing it, null
 * when there is none, to a helper that falls back to bare hex.
 */
#include "eventcodename.h"

#include <libevdev/libevdev.h>

#include <cstdio>

namespace {

std::string hex(unsigned value)
{
    // Sixteen bytes hold the longest result: 0x, eight digits of a 32-bit value and the NUL.
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

std::string named(const char *name, unsigned value)
{
    return name ? std::string(name) : hex(value);
}

std::string quoted(const char *name, unsigned value)
{
    return name ? hex(value) + " (" + name + ")" : hex(value);
}

} // namespace

std::string eventTypeName(unsigned type)
{
    return named(libevdev_event_type_get_name(type), type);
}

std::string eventCodeName(unsigned type, unsigned code)
{
    return named(libevdev_event_code_get_name(type, code), code);
}

std::string eventTypeText(unsigned type)
{
    return quoted(libevdev_event_type_get_name(type), type);
}

std::string eventCodeText(unsigned type, unsigned code)
{
    return quoted(libevdev_event_code_get_name(type, code), code);
}
