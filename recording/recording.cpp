#include "recording.h"

#include <linux/input.h>

#include <algorithm>

ControlValues Recording::startState() const
{
    ControlValues state;
    for (const AxisStart &axis : axisStarts)
        state.setAbs(axis.code, axis.value);
    for (unsigned code : keysDown)
        state.setKey(code, true);
    return state;
}

bool Recording::declares(unsigned type, unsigned code) const
{
    if (type > EV_MAX || code > 0xffff)
        return false;
    switch (type) {
    case EV_SYN:
        return code <= SYN_MAX;
    case EV_KEY:
        return description.hasKey(code);
    case EV_ABS:
        return description.axis(code) != nullptr;
    default:
        return std::binary_search(otherCodes.begin(), otherCodes.end(),
                                  Code{static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(code)});
    }
}
