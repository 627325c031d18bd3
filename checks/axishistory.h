#pragma once

#include "axislayout.h"
#include "checkedaxis.h"
#include "inputevent.h"
#include "restwindow.h"

// What the checks see of one axis while they watch it, for AxisLayout to
// decide its role from (AxisLayout::Seen): where it came to rest, whether
// it moved through its centre both ways, and whether it left its value at
// the start before it had rested there. Kept over resets: it is what the
// device is, not what was done with it since.
class AxisHistory
{
public:
    // A stillness this long is a rest that tells where the axis rests: the
    // two seconds the checks ask the user to let go for.
    static constexpr Micros RestTime = 2 * MicrosPerSecond;

    explicit AxisHistory(const CheckedAxis &axis) : m_axis(axis), m_startValue(axis.value) {}

    // The axis's rest window (readings within its rest band) began again
    // without the axis moving: the checks began, the clock stepped or they
    // were reset. A window going on from the start stays the start's.
    void restarted(const RestWindow &window);
    // As of t, before a report's readings are taken: counts the window's
    // rest once it has lasted RestTime. True when what was seen changed.
    bool still(Micros t, const RestWindow &window);
    // A reading, after the window took it. True when what was seen changed.
    bool reading(int value, const RestWindow &window);

    const AxisLayout::Seen &seen() const { return m_seen; }

private:
    CheckedAxis m_axis;
    AxisLayout::Seen m_seen;
    Micros m_startWindow = 0;            // when the window holding the start value began
    double m_startValue = 0;
    bool m_startOpen = true;             // that window is going on
    bool m_startRested = false;          // it lasted RestTime
    bool m_counted = false;              // the window going on has been counted
    Micros m_countedWindow = 0;
    int m_side = 0;                      // -1 or 1: the side of the centre it was last beyond CentreZone on
    bool m_up = false, m_down = false;   // crossed from below to above, from above to below
};
