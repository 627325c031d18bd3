#pragma once

#include "recordedjoysticks.h"

#include <memory>
#include <string>

// A recording file opened for replay: the one way the window (--replay,
// --demo), File > Open Recording... and --report read one. The file is
// read whole before anything replays, so that a file that does not read
// starts nothing.
namespace RecordingOpener {

// The driver replaying the recording at path (named so in messages and as
// the device's node), looped or not; nullptr when the file does not read,
// with "FILE:LINE: what is wrong there" in *error ("FILE: why" when it
// cannot be read at all).
std::unique_ptr<RecordedJoysticks> open(const std::string &path, bool loop, std::string *error);

} // namespace RecordingOpener
