#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

class JoystickDevices;

// --rumble: plays one rumble on the joystick at id and waits for it to end.
// Returns 0 when it played, 1 when the ID holds no device, the device has
// no rumble or its node cannot be opened for writing (the reason, and the
// fix when there is one, on err). Needs a QCoreApplication for the wait.
int runRumble(JoystickDevices &devices, std::uint32_t id, int strongPercent, int weakPercent,
              std::chrono::milliseconds duration, std::ostream &out, std::ostream &err);
