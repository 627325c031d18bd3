#pragma once

#include <cstdint>

// The three joystick operations the monitor polls, and the two records they
// fill. Every operation returns 0 on success and a non-zero code on failure;
// the monitor only tests against 0 and never tells the codes apart.

// Failure codes a service may return (any non-zero value is a failure).
enum JoyResult : std::uint32_t {
    JOYERR_NOERROR = 0,
    JOYERR_PARMS = 1,     // no such ID, or a record of the wrong size
    JOYERR_UNPLUGGED = 2, // no device behind the ID (never was, or has gone)
    JOYERR_READ = 3,      // the device is there but could not be read
};

// Flags for JOYINFOEX::dwFlags: the monitor always asks for everything.
inline constexpr std::uint32_t JOY_RETURNALL = 255;
// JOYINFOEX::dwPOV when the hat is centred (or the device has none).
inline constexpr std::uint32_t JOY_POVCENTERED = 65535;

// What a device is: its name and the ranges its readings take.
struct JOYCAPSA {
    // Device name, at most 32 bytes, ending at the first NUL within them;
    // a name of 32 bytes or more fills the field with no NUL at all.
    char szPname[32];
    // Axis ranges, inclusive: a reading of that axis lies in min..max.
    std::uint32_t wXmin, wXmax;
    std::uint32_t wYmin, wYmax;
    std::uint32_t wZmin, wZmax; // Z: thrust / throttle
    std::uint32_t wRmin, wRmax; // R: rudder / twist
    // Number of buttons the device has (may exceed 16 and 32).
    std::uint32_t wNumButtons;
    // Number of axes in use: Z counts from 3, R from 4.
    std::uint32_t wNumAxes;
};

// One reading of a device. The caller fills dwSize and dwFlags.
struct JOYINFOEX {
    std::uint32_t dwSize;  // sizeof(JOYINFOEX)
    std::uint32_t dwFlags; // JOY_RETURNALL
    std::uint32_t dwXpos, dwYpos, dwZpos, dwRpos; // in the ranges of JOYCAPSA
    std::uint32_t dwButtons; // bit n set: button n + 1 is pressed
    // Hat direction in hundredths of a degree clockwise from straight ahead
    // (0 forward, 9000 right), or JOY_POVCENTERED.
    std::uint32_t dwPOV;
};

// The joystick source the main window polls. One implementation per
// platform source, plus a scripted one in the tests.
class JoystickService
{
public:
    virtual ~JoystickService() = default;

    // Number of joystick IDs the service supports; IDs are 0 up to it.
    virtual std::uint32_t joyGetNumDevs() = 0;
    // Fills *caps for device uJoyID. cbjc must be sizeof(JOYCAPSA).
    virtual std::uint32_t joyGetDevCapsA(std::uint32_t uJoyID, JOYCAPSA *caps,
                                         std::uint32_t cbjc) = 0;
    // Fills *info with the device's current state. info->dwSize must be
    // sizeof(JOYINFOEX).
    virtual std::uint32_t joyGetPosEx(std::uint32_t uJoyID, JOYINFOEX *info) = 0;
};
