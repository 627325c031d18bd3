#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

class JoystickDevices;

// quivermark --record ID FILE [--seconds N] [--force]: records the
// joystick at id into path, without a window, for the given seconds or
// until SIGINT (Ctrl+C) or SIGTERM, and says what it recorded on out.
// Needs a running Qt core application, no display. The file is complete
// however it ends: every event read is in it, in whole lines.
//
// Returns the exit status: 0 when it recorded until the end; 1 when the ID
// holds no readable device, or the device left (the recording holds what
// it sent until then); 2 when the file cannot be written, or exists and
// overwrite is false. Each with one line on err.
int runRecord(JoystickDevices &devices, std::uint32_t id, const std::string &path, std::optional<double> seconds,
              bool overwrite, std::ostream &out, std::ostream &err);
