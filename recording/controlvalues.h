#pragma once

#include "inputvalues.h"

#include <linux/input.h>

#include <array>
#include <bitset>

// The state of every axis and key a device can have, kept in memory: what
// a replayed device shows where a live one asks libevdev.
class ControlValues final : public InputValues
{
public:
    int absValue(unsigned code) const override;
    bool keyDown(unsigned code) const override;

    // Codes beyond the kernel's last axis or key are ignored.
    void setAbs(unsigned code, int value);
    void setKey(unsigned code, bool down);
    // Takes in one event as the kernel's state would: an axis holds its
    // value, a key is down while its value is not 0 (1 pressed, 2 repeated).
    void apply(unsigned type, unsigned code, int value);

    bool operator==(const ControlValues &other) const;

private:
    std::array<int, ABS_CNT> m_abs{};
    std::bitset<KEY_CNT> m_down;
};
