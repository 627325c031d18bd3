#include "eventcodename.h"

#include <libevdev/libevdev.h>

#include <cstdio>

std::string eventCodeName(unsigned type, unsigned code)
{
    if (const char *name = libevdev_event_code_get_name(type, code))
        return name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%03x", code);
    return hex;
}
