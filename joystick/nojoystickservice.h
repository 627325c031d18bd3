#pragma once

#include "joystickservice.h"

// A service with no devices: the count is 0 and every query fails.
class NoJoystickService final : public JoystickService
{
public:
    std::uint32_t joyGetNumDevs() override { return 0; }
    std::uint32_t joyGetDevCapsA(std::uint32_t, JOYCAPSA *, std::uint32_t) override
    {
        return JOYERR_UNPLUGGED;
    }
    std::uint32_t joyGetPosEx(std::uint32_t, JOYINFOEX *) override { return JOYERR_UNPLUGGED; }
};
