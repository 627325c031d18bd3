/*
 * Keeps axis values and key states in memory by event code; a code out of range reads as 0 or as
 * not pressed.
 */
#include "controlvalues.h"

int ControlValues::absValue(unsigned code) const
{
    return code < ABS_CNT ? m_abs[code] : 0;
}

bool ControlValues::keyDown(unsigned code) const
{
    return code < KEY_CNT && m_down[code];
}

void ControlValues::setAbs(unsigned code, int value)
{
    if (code < ABS_CNT)
        m_abs[code] = value;
}

void ControlValues::setKey(unsigned code, bool down)
{
    if (code < KEY_CNT)
        m_down[code] = down;
}

void ControlValues::apply(unsigned type, unsigned code, int value)
{
    // Other types, EV_SYN among them, change nothing.
    if (type == EV_ABS)
        setAbs(code, value);
    else if (type == EV_KEY)
        setKey(code, value != 0);
}

bool ControlValues::operator==(const ControlValues &other) const
{
    return m_abs == other.m_abs && m_down == other.m_down;
}
