/*
 * Answers questions about a recorded device: which codes it may send, and how its controls stood
 * at the start. The start state comes from axisStarts and keysDown alone, without looking at the
 * events.
 */
#include "recording.h"

#include <linux/input.h>

#include <algorithm>

int Recording::lastCode(unsigned type)
{
    switch (type) {
    case EV_SYN: return EV_MAX;
    case EV_KEY: return KEY_MAX;
    case EV_REL: return REL_MAX;
    case EV_ABS: return ABS_MAX;
    case EV_MSC: return MSC_MAX;
    case EV_SW: return SW_MAX;
    case EV_LED: return LED_MAX;
    case EV_SND: return SND_MAX;
    case EV_REP: return REP_MAX;
    case EV_FF: return FF_MAX;
    case EV_FF_STATUS: return FF_STATUS_MAX;
    }
    return -1;
}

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
    // Larger codes must go before the casts to 16 bits below, which would turn 0x10004 into 4 and
    // match the wrong code.
    if (type > EV_MAX || code > 0xffff)
        return false;
    switch (type) {
    case EV_SYN:
        return code <= SYN_MAX;
    case EV_KEY:
        return description.hasKey(code);
    case EV_ABS:
        return description.axis(code) != nullptr;
    case EV_FF: {
        // The codes sort by type first, so this finds the first EV_FF code if there is one, and
        // otherwise a later type or the end.
        const auto ff = std::lower_bound(otherCodes.begin(), otherCodes.end(), Code{EV_FF, 0});
        const bool any = !description.forceFeedback.empty() || (ff != otherCodes.end() && ff->type == EV_FF);
        return any && code <= FF_MAX;
    }
    default:
        return std::binary_search(otherCodes.begin(), otherCodes.end(),
                                  Code{static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(code)});
    }
}
