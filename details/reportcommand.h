#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

class JoystickDevices;
class RecordedJoysticks;

// quivermark --report: reads the joystick at id for the given time,
// without a window, and prints its details to out, as text or as JSON.
// Needs a running Qt core application, no display.
//
// Returns the exit status: 0 when the device was read, 1 when the ID holds
// no readable device or it left while being read (with a message on err).
// A device that leaves ends the report at once, and what was measured until
// then is printed, marked as such.
int runReport(JoystickDevices &devices, std::uint32_t id, double seconds, bool json, std::ostream &out, std::ostream &err);

// quivermark --replay FILE --report ID: the same report from a recording,
// taken in at once from its recorded timestamps: its first `seconds` from
// its first event, or all of it (one pass) without. The figures are those
// of the recording's own clock, and the report covers that time. Returns
// 0, or 1 when the ID holds no device (the recorded one is at ID 0).
int runRecordedReport(RecordedJoysticks &replay, std::uint32_t id, std::optional<double> seconds, bool json,
                      std::ostream &out, std::ostream &err);
