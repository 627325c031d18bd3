/*
 * Gathers evidence about one axis from its readings and rest window. still() counts rests,
 * reading() follows departures and centre crossings, and both compare m_seen with a copy to report
 * a change.
 */
#include "axishistory.h"

#include <cmath>

void AxisHistory::restarted(const RestWindow &window)
{
    // While the start value still holds, the start follows the window's new beginning, so the
    // restart is not taken for a movement.
    if (m_startOpen)
        m_startWindow = window.since();
    m_counted = false;
}

bool AxisHistory::still(Micros t, const RestWindow &window)
{
    // A window is identified by its beginning and counted once, however often this is called.
    if (!window.started() || t - window.since() < RestTime || (m_counted && m_countedWindow == window.since()))
        return false;
    const std::optional<RestWindow::Rest> rest = window.current(t, RestTime);
    if (!rest)
        return false;
    m_counted = true;
    m_countedWindow = window.since();
    const AxisLayout::Seen before = m_seen;
    switch (AxisLayout::placeOf(m_axis, rest->x)) {
    case AxisLayout::Place::Centred: ++m_seen.centred; break;
    case AxisLayout::Place::AtMinimum: ++m_seen.atMinimum; break;
    case AxisLayout::Place::AtMaximum: ++m_seen.atMaximum; break;
    case AxisLayout::Place::Between:
    case AxisLayout::Place::NoRange: break;
    }
    if (m_startOpen && window.since() == m_startWindow)
        m_startRested = true;
    return !(before == m_seen);
}

bool AxisHistory::reading(int value, const RestWindow &window)
{
    const AxisLayout::Seen before = m_seen;
    if (m_startOpen && window.since() != m_startWindow) {
        m_startOpen = false;
        // Only an axis that moved before resting counts as having left its start.
        if (!m_startRested)
            m_seen.leftStart = true;
    } else if (m_seen.leftStart && m_seen.swept && std::abs(value - m_startValue) <= window.band()) {
        m_seen.backAtStart = true;
    }
    const double n = m_axis.normalised(value);
    // Inside the centre zone side is 0 and m_side keeps its last value, so jitter around the
    // centre is no crossing; going from -1 through 0 to 1 sets m_up.
    const int side = n >= AxisLayout::CentreZone ? 1 : n <= -AxisLayout::CentreZone ? -1 : 0;
    if (side != 0) {
        if (m_side != 0 && side != m_side)
            (side > m_side ? m_up : m_down) = true;
        m_side = side;
    }
    m_seen.swept = m_up && m_down;
    return !(before == m_seen);
}
