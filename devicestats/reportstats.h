#pragma once

#include "inputevent.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

// The device's reports (SYN_REPORT frames): how many arrive per second, how
// regular the intervals between them are, and how often the kernel dropped
// events because nobody read them in time (SYN_DROPPED).
class ReportStats
{
public:
    struct Figures {
        std::int64_t reports = 0;  // since the last reset
        int reportsPerSecond = 0;  // in the last second
        // Interval between consecutive reports since the last reset, by
        // nearest rank; empty before the second report.
        std::optional<Micros> intervalP50, intervalP99;
        std::int64_t lost = 0; // SYN_DROPPED since the last reset
    };

    void report(Micros t);
    void dropped();
    void prune(Micros t);
    void reset();

    Figures figures(Micros now) const;

    // The smallest interval that at least percent % of the intervals do not
    // exceed.
    std::optional<Micros> percentile(int percent) const;

private:
    std::int64_t m_reports = 0;
    std::int64_t m_lost = 0;
    std::optional<Micros> m_last; // unset after a drop: the next gap is no interval
    std::deque<Micros> m_times;
    // Interval -> how often it was seen. Intervals cluster on a few values,
    // so this stays small.
    std::map<Micros, std::int64_t> m_intervals;
    std::int64_t m_intervalCount = 0;
};
