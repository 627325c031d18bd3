/*
 * Pairs each event's time with its host time and extrapolates, never below the last event's time.
 */
#include "deviceclock.h"

#include <algorithm>

void DeviceClock::observe(Micros eventTime, Micros hostTime)
{
    m_event = eventTime;
    m_host = hostTime;
}

std::optional<Micros> DeviceClock::now(Micros hostTime) const
{
    if (!m_event)
        return std::nullopt;
    return *m_event + std::max<Micros>(0, hostTime - m_host);
}
