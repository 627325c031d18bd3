#pragma once

#include "devicedescription.h"
#include "joystickrecords.h"

#include <cstdint>
#include <vector>

class InputValues;

// How one device's controls become the joystick records. Worked out once
// from the device's description; each position query then only reads the
// chosen controls.
//
// X and Y are ABS_X and ABS_Y, Z the first present of ABS_Z and
// ABS_THROTTLE, R the first present of ABS_RZ and ABS_RUDDER; an axis is
// present only when its maximum lies above its minimum. Every axis, present
// or absent, is reported as 0..65535: a present one scaled from its own
// range, an absent one resting at 32767. Buttons are the key codes from
// BTN_MISC up, numbered the way the kernel's joystick interface does:
// BTN_JOYSTICK and up first, then BTN_MISC up to BTN_JOYSTICK - 1.
class JoystickMapping
{
public:
    // The range every axis is reported in: 0..FullScale.
    static constexpr std::uint32_t FullScale = 65535;
    // What an absent axis reads.
    static constexpr std::uint32_t AbsentReading = 32767;

    enum class RecordAxis { X, Y, Z, R };

    explicit JoystickMapping(const DeviceDescription &device);

    const JoystickCapabilities &capabilities() const { return m_capabilities; }

    // Fills the readings of position from the state.
    void fillPosition(const InputValues &state, JoystickPosition &position) const;

    // The device's own axis behind a record axis, with the range, fuzz,
    // flat and resolution it declares; nullptr when the record axis is
    // absent. Its raw value is state.absValue(code).
    const DeviceDescription::Axis *source(RecordAxis axis) const;

    // A raw value of axis as reported: clamped to the axis's range, then
    // round((value - min) * 65535 / (max - min)) with halves rounded up,
    // exactly, in 64-bit integers. The axis must have max > min.
    static std::uint32_t scale(int value, const DeviceDescription::Axis &axis);

    // Copies name into the capabilities' name field: at most 32 bytes, cut
    // before a UTF-8 sequence that would not fit, NUL-padded when shorter.
    static void copyName(const std::string &name, char (&field)[32]);

private:
    struct AxisSource {
        bool present = false;
        DeviceDescription::Axis axis{};
    };
    enum class HatSource { None, Axes, DpadButtons };

    static AxisSource axisFrom(const DeviceDescription &device, std::initializer_list<unsigned> codes);
    static std::uint32_t reading(const AxisSource &axis, const InputValues &state);
    std::uint32_t pov(const InputValues &state) const;

    JoystickCapabilities m_capabilities{};
    AxisSource m_x, m_y, m_z, m_r;
    std::vector<unsigned> m_buttons;
    HatSource m_hat = HatSource::None;
};
