#pragma once

// The current state of a device's controls, as the mapping reads it: the
// value of an absolute axis, or 1 / 0 for a key that is down / up.
class InputValues
{
public:
    virtual ~InputValues() = default;
    virtual int absValue(unsigned code) const = 0;
    virtual bool keyDown(unsigned code) const = 0;
};
