#pragma once

#include "devicedescription.h"
#include "joystickservice.h"

#include <cstdint>
#include <vector>

class InputValues;

// How one device's controls become the joystick records. Worked out once
// from the device's description; each position query then only reads the
// chosen controls.
//
// X and Y are ABS_X and ABS_Y, Z the first present of ABS_Z and
// ABS_THROTTLE, R the first present of ABS_RZ and ABS_RUDDER; an axis is
// present only when its maximum lies above its minimum. A present axis is
// reported as 0..(max - min) so the chart sees the full raw resolution; an
// absent one as 0..65535, resting at its middle. Buttons are the key codes
// from BTN_MISC up, numbered the way the kernel's joystick interface does:
// BTN_JOYSTICK and up first, then BTN_MISC up to BTN_JOYSTICK - 1.
class JoystickMapping
{
public:
    explicit JoystickMapping(const DeviceDescription &device);

    const JOYCAPSA &caps() const { return m_caps; }

    // Fills the readings of info (not dwSize or dwFlags) from the state.
    void fillPosition(const InputValues &state, JOYINFOEX &info) const;

    // Copies name into a JOYCAPSA name field: at most 32 bytes, cut before a
    // UTF-8 sequence that would not fit, NUL-padded when shorter.
    static void copyName(const std::string &name, char (&field)[32]);

private:
    struct AxisSource {
        bool present = false;
        unsigned code = 0;
        int minimum = 0;
        std::uint32_t span = 65535;
    };
    enum class HatSource { None, Axes, DpadButtons };

    static AxisSource axisFrom(const DeviceDescription &device, std::initializer_list<unsigned> codes);
    static std::uint32_t reading(const AxisSource &axis, const InputValues &state);
    std::uint32_t pov(const InputValues &state) const;

    JOYCAPSA m_caps{};
    AxisSource m_x, m_y, m_z, m_r;
    std::vector<unsigned> m_buttons;
    HatSource m_hat = HatSource::None;
};
