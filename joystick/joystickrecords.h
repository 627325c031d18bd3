#pragma once

#include <cstdint>

// The two records the main window's arithmetic and pixels were defined
// over, field for field as a classic desktop joystick interface fills them:
// every axis in an unsigned range, a 32-bit button mask, the hat in
// hundredths of a degree. Their fields, units and ranges are the window's
// contract; a driver fills them from whatever its device reports.

// What a query of the records returns. The main window only tells success
// from failure; the codes say why for everyone else.
enum class JoystickStatus : std::uint32_t {
    Ok = 0,
    BadArgument = 1, // no such ID, or no record to fill
    Unplugged = 2,   // no device behind the ID (never was, or has gone)
    ReadFailed = 3,  // the device is there but could not be read
};

// JoystickPosition::pov when the hat is centred (or the device has none).
inline constexpr std::uint32_t PovCentred = 65535;

// What a device is: its name and the ranges its readings take.
struct JoystickCapabilities {
    // Device name, at most 32 bytes, ending at the first NUL within them;
    // a name of 32 bytes or more fills the field with no NUL at all.
    char name[32];
    // Axis ranges, inclusive: a reading of that axis lies in min..max.
    std::uint32_t xMin, xMax;
    std::uint32_t yMin, yMax;
    std::uint32_t zMin, zMax; // Z: thrust / throttle
    std::uint32_t rMin, rMax; // R: rudder / twist
    // Number of buttons the device has (may exceed 16 and 32).
    std::uint32_t buttonCount;
    // Number of axes in use: Z counts from 3, R from 4.
    std::uint32_t axisCount;
};

// One reading of a device.
struct JoystickPosition {
    std::uint32_t x, y, z, r; // in the ranges of JoystickCapabilities
    std::uint32_t buttons;    // bit n set: button n + 1 is pressed
    // Hat direction in hundredths of a degree clockwise from straight ahead
    // (0 forward, 9000 right), or PovCentred.
    std::uint32_t pov;
};

// Where the main window gets its records: it reads, then asks.
class JoystickRecords
{
public:
    virtual ~JoystickRecords() = default;
    // Reads the device at id: 0 or a negative errno. The records then tell
    // what the read brought, a failed read included.
    virtual int read(std::uint32_t id) = 0;
    // Fills *capabilities for the device at id.
    virtual JoystickStatus capabilities(std::uint32_t id, JoystickCapabilities *capabilities) = 0;
    // Fills *position with the device's state as of the last read.
    virtual JoystickStatus position(std::uint32_t id, JoystickPosition *position) = 0;
};
