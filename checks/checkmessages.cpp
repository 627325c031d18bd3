/*
 * Builds the phrases a user reads from the names and numbers handed in, and keeps no state. Flags
 * and counts pick the wording; whether a reason fits the axis is up to the caller.
 */
#include "checkmessages.h"

#include "compass.h"

namespace CheckMessages {

std::string circleStick(const std::string &stick)
{
    return "Circle the " + stick + " slowly along its edge, twice";
}

// Runs 345 to 15 and 90 to 180 with octant 3 give "345–15°, 90–180° (NW)". With no octants the
// brackets are left out, and with no runs either the text is empty.
std::string missingDirections(const std::vector<DegreeRange> &runs, const std::vector<int> &octants)
{
    std::string text;
    for (const DegreeRange &run : runs) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(run.from) + "\u2013" + std::to_string(run.to) + "\u00b0";
    }
    if (!octants.empty()) {
        text += " (";
        // The std::string is what lets + join the two parts, as plain character pointers can't be
        // added.
        for (std::size_t i = 0; i < octants.size(); ++i)
            text += (i ? ", " : "") + std::string(Compass::octantName(octants[i]));
        text += ")";
    }
    return text;
}

const char *stickLabel(int index, int count)
{
    // A lone stick has no side; of several, each after the first is called right.
    if (count < 2)
        return "stick";
    return index == 0 ? "left stick" : "right stick";
}

std::string stickReason(const std::string &x, const std::string &y, bool zRz)
{
    if (zRz)
        return x + " with " + y + ": both rest centred and ABS_RX/ABS_RY are no stick, so they are one";
    return x + " with " + y + ": a stick pair, neither resting at an end";
}

std::string hatReason(const std::string &x, const std::string &y)
{
    return x + " with " + y + ": a hat, both ranging -1..1";
}

std::string restsAtEndReason(bool atMaximum)
{
    return atMaximum ? "rests at its maximum: a pedal, trigger or throttle"
                     : "rests at its minimum: a trigger, pedal or throttle";
}

std::string hatRangeReason(int minimum, int maximum)
{
    // A range of 0 to 255 reads "a hat axis ranging 0..255, not -1..1".
    return "a hat axis ranging " + std::to_string(minimum) + ".." + std::to_string(maximum)
        + ", not -1..1: a pressure or other travel";
}

std::string noPartnerReason(const std::string &partner)
{
    return "its partner " + partner + " is missing or is no stick axis";
}

std::string besideRightStickReason()
{
    return "ABS_RX and ABS_RY are the right stick: a trigger or lever";
}

std::string notCentredReason()
{
    return "rests away from its centre: a lever, not a stick";
}

std::string otherAxisReason()
{
    return "no stick or hat axis: a lever, wheel or throttle";
}

std::string noRangeReason(int minimum, int maximum)
{
    return "declares no range (" + std::to_string(minimum) + ".." + std::to_string(maximum) + "): not checked";
}

} // namespace CheckMessages
