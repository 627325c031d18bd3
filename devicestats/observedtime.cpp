/*
 * Adds up watched time by segment: a step moves the finished segment into m_before and opens
 * another at t. Within a segment the end only moves forward.
 */
#include "observedtime.h"

#include <algorithm>

void ObservedTime::frame(Micros t, bool stepped)
{
    if (m_from && stepped) {
        m_before += *m_to - *m_from;
        m_from = m_to = t;
        return;
    }
    if (!m_from)
        m_from = t;
    advanceTo(t);
}

void ObservedTime::advanceTo(Micros t)
{
    if (m_from)
        m_to = std::max(m_to.value_or(t), t);
}

void ObservedTime::reset()
{
    m_before = 0;
    m_from = m_to;
}

Micros ObservedTime::covered() const
{
    return m_before + (m_from && m_to ? *m_to - *m_from : 0);
}
