#pragma once

#include "inputevent.h"

#include <cstdint>
#include <deque>
#include <utility>

// The figures of one absolute axis: where it is, how far it went since the
// last reset, how it moved over the last second, and its largest jump
// between two consecutive reports.
class AxisStats
{
public:
    struct Figures {
        int value = 0;
        int lowest = 0;  // since the last reset
        int highest = 0;
        // The value over the last second as a function of time: its
        // standard deviation and its range, so a value held for 1 ms out of
        // the second weighs 1/1000.
        double stddev = 0;
        std::int64_t peakToPeak = 0;
        std::int64_t largestJump = 0; // since the last reset
        int eventsPerSecond = 0;      // events in the last second
    };

    explicit AxisStats(int value);

    // An event of this axis read from the device at time t.
    void counted(Micros t);
    // The value this axis holds from the report at time t on. jumped says
    // whether the report follows the previous one directly, so that the
    // change counts as a jump.
    void commit(Micros t, int value, bool jumped);
    // Forgets what lies before the second ending at t.
    void prune(Micros t);
    void reset();
    // The event clock jumped: the last second starts afresh, held at the
    // present value.
    void restart();

    // The figures as of now. The "last second" figures cover only the part
    // of it since from, when the device was first seen (or its clock last
    // jumped); before that nothing was observed.
    Figures figures(Micros now, std::optional<Micros> from) const;

private:
    int m_value;
    int m_lowest, m_highest;
    std::int64_t m_largestJump = 0;
    // Value changes of the last second, and the value held before them.
    std::deque<std::pair<Micros, int>> m_changes;
    int m_before;
    std::deque<Micros> m_events;
};
