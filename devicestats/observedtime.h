#pragma once

#include "inputevent.h"

#include <optional>

// How long a device has been watched on its own event clock, for a
// recording taken in at once: the segments between the clock's steps
// added up, since a clock set back (another machine's, an edited file)
// leaves its largest time far from its present one. "Now" is the latest
// time on the present segment.
class ObservedTime
{
public:
    // A report (or a loss) at t; stepped when the clock stepped since the
    // one before (the frame assembler's rule).
    void frame(Micros t, bool stepped);
    // The device is known to have been watched up to t on the present
    // clock, though it sent nothing more.
    void advanceTo(Micros t);
    // Counts afresh from the present time on.
    void reset();

    // The present time, once a frame came.
    std::optional<Micros> now() const { return m_to; }
    // The time covered since the last reset.
    Micros covered() const;

private:
    std::optional<Micros> m_from; // where the present segment (or the reset) began
    std::optional<Micros> m_to;   // the latest time on it
    Micros m_before = 0;          // the segments ended since the last reset
};
