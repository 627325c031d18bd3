#pragma once

#include "joystickservice.h"

#include <cstdint>
#include <string>
#include <vector>

// A joystick service whose answers the test sets, and which records every
// call it receives ("caps 3", "pos 3").
class ScriptedJoystickService final : public JoystickService
{
public:
    ScriptedJoystickService();

    std::uint32_t numDevs = 16;
    std::uint32_t capsResult = JOYERR_NOERROR;
    JOYCAPSA caps{};
    std::uint32_t posResult = JOYERR_NOERROR;
    JOYINFOEX pos{};
    std::vector<std::string> calls;

    void setName(const char *name);

    std::uint32_t joyGetNumDevs() override;
    std::uint32_t joyGetDevCapsA(std::uint32_t id, JOYCAPSA *out, std::uint32_t size) override;
    std::uint32_t joyGetPosEx(std::uint32_t id, JOYINFOEX *out) override;
};
