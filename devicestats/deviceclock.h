#pragma once

#include "inputevent.h"

#include <optional>

// The time on a device's event clock, worked out from the host's steady
// clock. Event timestamps come from whatever clock the kernel (or an
// emulation) stamps them with, so "now" on that clock is the last event's
// time plus the host time that has passed since it was read. A device at
// rest sends nothing, and its last second must still move on.
class DeviceClock
{
public:
    // An event stamped eventTime was read at hostTime.
    void observe(Micros eventTime, Micros hostTime);
    // Now on the event clock, or nothing before the first event.
    std::optional<Micros> now(Micros hostTime) const;
    // The last event's time, if one came.
    std::optional<Micros> lastEvent() const { return m_event; }

private:
    std::optional<Micros> m_event;
    Micros m_host = 0;
};
