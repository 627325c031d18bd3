#pragma once

#include <vector>

// Where a device stands as watching begins: its axes as it declares them
// (struct input_absinfo), each where it is, and its buttons, each down or
// up. Made once for a watch and given to all that take its frames, so that
// an axis or a button has the same index in each of them: the position it
// keeps here. Codes the kernel does not have (ABS_CNT, KEY_CNT and up), and
// codes given again, are left out.
class DeviceStart
{
public:
    struct Axis {
        unsigned code = 0; // ABS_*
        int minimum = 0;
        int maximum = 0;
        int fuzz = 0;
        int flat = 0;
        int value = 0;
    };
    struct Button {
        unsigned code = 0; // KEY_* / BTN_*
        bool down = false;
    };

    DeviceStart() = default;
    DeviceStart(const std::vector<Axis> &axes, const std::vector<Button> &buttons);

    const std::vector<Axis> &axes() const { return m_axes; }
    const std::vector<Button> &buttons() const { return m_buttons; }

private:
    std::vector<Axis> m_axes;
    std::vector<Button> m_buttons;
};
