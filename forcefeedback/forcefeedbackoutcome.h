#pragma once

#include <chrono>
#include <string>

// What became of one force-feedback request, for the user: what plays and
// for how long, or why nothing does and what to do about it.
struct ForceFeedbackOutcome {
    enum class Result {
        Played,      // effectId plays for duration (0: until stopped)
        Stopped,     // effectId, or everything (effectId -1), stopped
        Set,         // gain or autocentre set to percent
        NotDeclared, // the device does not declare what it takes (code)
        NotWritable, // the node cannot be opened for writing (error)
        Refused,     // the device refused the request (error)
        NoRoom,      // the device holds no more effects at once
        NotPlaying,  // there is no such effect to stop
    };

    Result result = Result::Played;
    std::string what;   // "rumble", "gain", ... (the effect or the setting)
    std::string devnode;
    int effectId = -1;
    std::chrono::milliseconds duration{0};
    int percent = 0;   // Set
    unsigned code = 0; // NotDeclared: the EV_FF code missing
    int error = 0;     // errno for NotWritable and Refused (and NoRoom)
    int capacity = 0;  // NoRoom: the effects the device holds at once, 0 if unknown
    // The effect of the same type that was playing and is no more: taken
    // over by this one (Played), or stopped on the way to a failure.
    std::string replaced;
    int replacedId = -1;

    // Played, Stopped or Set.
    bool ok() const;
    // One sentence, e.g. "playing rumble (effect 0) for 0.5 s", "playing
    // rumble (effect 0) for 0.5 s, replacing rumble (effect 0)", or
    // "cannot open /dev/input/event5 for force feedback: Permission
    // denied; to fix, join the input group (...)".
    std::string text() const;
    // For NotWritable: the system's reason, and what the user can do about
    // it (the same fix as for a node that cannot be read; empty when there
    // is nothing to do but what the reason says).
    std::string reason() const;
    std::string fix() const;

private:
    // text() without what was replaced.
    std::string sentence() const;
};
