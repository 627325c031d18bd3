/*
 * Puts the outcome of a force-feedback request into words for the user. text() is the whole
 * message: it takes the main clause from sentence() and adds what became of an effect that had to
 * give way. sentence() picks its wording by result and draws on reason() and fix() where the
 * system gave an error. Nothing here changes the outcome.
 */
#include "forcefeedbackoutcome.h"

#include "devicedescription.h"
#include "eventcodename.h"
#include "nodestatus.h"

#include <linux/input.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// "0.5 s", "2 s", "1.25 s".
std::string seconds(std::chrono::milliseconds ms)
{
    // Three decimals keep every millisecond, then trailing zeros go: 1250 gives "1.250" and
    // "1.25", 2000 gives "2.000", "2." and "2". The decimal point stops the loop, so the zero of
    // "10.000" before it survives.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms.count()) / 1000.0);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s + " s";
}

} // namespace

bool ForceFeedbackOutcome::ok() const
{
    return result == Result::Played || result == Result::Stopped || result == Result::Set;
}

std::string ForceFeedbackOutcome::reason() const
{
    // An error of 0 means no system error was recorded; strerror(0) would put a misleading
    // "Success" into the message.
    return error ? std::strerror(error) : "";
}

// Advice is given for missing permission alone; for a vanished node, say, more access would not
// help.
std::string ForceFeedbackOutcome::fix() const
{
    // Writing needs the same access as reading: udev's uaccess and the
    // input group both give read and write.
    return result == Result::NotWritable && (error == EACCES || error == EPERM) ? InputAccessFix : "";
}

std::string ForceFeedbackOutcome::text() const
{
    const std::string line = sentence();
    if (replaced.empty())
        return line;
    const std::string old = replaced + " (effect " + std::to_string(replacedId) + ")";
    // Gives for example "playing ramp (effect 2) for 0.5 s, replacing spring (effect 1)". When
    // nothing new plays, the old effect is reported as stopped, not replaced.
    return result == Result::Played ? line + ", replacing " + old : line + "; stopped " + old;
}

std::string ForceFeedbackOutcome::sentence() const
{
    // 0 is a valid effect ID, so a negative one stands for none and is left out.
    const std::string effect = effectId >= 0 ? " (effect " + std::to_string(effectId) + ")" : "";
    switch (result) {
    case Result::Played:
        // A duration of 0 reads as "until stopped", matching what ForceEffect::length() returns
        // for a feel.
        return "playing " + what + effect
               + (duration.count() > 0 ? " for " + seconds(duration) : std::string(" until stopped"));
    case Result::Stopped:
        // Without an ID the stop was for the whole device, and what is not used.
        return effectId >= 0 ? "stopped " + what + effect : "stopped all force feedback";
    case Result::Set:
        return what + " set to " + std::to_string(percent) + " %";
    case Result::NotDeclared:
        return "the device has no " + what + " (" + eventCodeName(EV_FF, code) + ")";
    case Result::NotWritable: {
        std::string line = "cannot open " + devnode + " for force feedback: " + reason();
        // Checked first so that the line never ends in an empty "to fix".
        if (!fix().empty())
            line += "; to fix, " + fix();
        return line;
    }
    case Result::Refused:
        return "the device refused the " + what + ": " + reason();
    case Result::NoRoom:
        // A capacity of 1 gives "1 effect", 16 gives "16 effects"; 0 or less counts as unknown and
        // gives no number.
        return "no room for the " + what + ": the device holds "
               + (capacity > 0 ? std::to_string(capacity) + (capacity == 1 ? " effect" : " effects")
                               : std::string("no more effects"))
               + " at once, and they are in use; stop one or wait for it to end";
    case Result::NotPlaying:
        return "effect " + std::to_string(effectId) + " is not playing";
    }
    return "";
}
