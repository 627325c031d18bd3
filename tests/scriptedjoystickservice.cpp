/*
 * A capability or position call is logged first, then has its arguments checked, then returns the
 * result the test set; caps or pos is copied out only when that result is JOYERR_NOERROR.
 */
#include "scriptedjoystickservice.h"

#include <cstring>

ScriptedJoystickService::ScriptedJoystickService()
{
    // A 4-axis, 12-button stick with the common 0..65535 ranges, centred.
    setName("Test Stick");
    caps.wXmax = caps.wYmax = caps.wZmax = caps.wRmax = 65535;
    caps.wNumAxes = 4;
    caps.wNumButtons = 12;
    pos.dwXpos = pos.dwYpos = pos.dwZpos = pos.dwRpos = 32767;
    pos.dwPOV = JOY_POVCENTERED;
}

void ScriptedJoystickService::setName(const char *name)
{
    // Clears the whole field, so that a shorter name leaves no tail of the previous one.
    std::memset(caps.szPname, 0, sizeof caps.szPname);
    std::memcpy(caps.szPname, name, std::min(std::strlen(name), sizeof caps.szPname));
}

std::uint32_t ScriptedJoystickService::joyGetNumDevs()
{
    calls.push_back("count");
    return numDevs;
}

std::uint32_t ScriptedJoystickService::joyGetDevCapsA(std::uint32_t id, JOYCAPSA *out, std::uint32_t size)
{
    calls.push_back("caps " + std::to_string(id));
    if (size != sizeof(JOYCAPSA))
        return JOYERR_PARMS;
    if (capsResult == JOYERR_NOERROR)
        *out = caps;
    return capsResult;
}

std::uint32_t ScriptedJoystickService::joyGetPosEx(std::uint32_t id, JOYINFOEX *out)
{
    calls.push_back("pos " + std::to_string(id));
    if (out->dwSize != sizeof(JOYINFOEX) || out->dwFlags != JOY_RETURNALL)
        return JOYERR_PARMS;
    if (posResult == JOYERR_NOERROR) {
        // Copying pos whole overwrites the caller's dwSize and dwFlags, which the constructor does
        // not set in pos, so both are kept and put back.
        const JOYINFOEX asked = *out;
        *out = pos;
        out->dwSize = asked.dwSize;
        out->dwFlags = asked.dwFlags;
    }
    return posResult;
}
