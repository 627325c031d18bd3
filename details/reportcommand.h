#pragma once

#include <cstdint>
#include <iosfwd>

class JoystickDevices;

// quivermark --report: reads the joystick at id for the given time,
// without a window, and prints its details to out, as text or as JSON.
// Needs a running Qt core application, no display.
//
// Returns the exit status: 0 when the device was read, 1 when the ID holds
// no readable device or it left while being read (with a message on err).
// A device that leaves ends the report at once, and what was measured until
// then is printed, marked as such.
int runReport(JoystickDevices &devices, std::uint32_t id, double seconds, bool json, std::ostream &out, std::ostream &err);
