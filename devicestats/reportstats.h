#pragma once

#include "inputevent.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

// The device's reports (SYN_REPORT frames): how many arrive per second, how
// regular the intervals between them are while the device reports, its
// pauses, and how often the kernel dropped events because nobody read them
// in time (SYN_DROPPED).
//
// Evdev passes on only changes, so a device at rest says nothing: the gap
// until it moves again is a pause, not an interval. A gap is a pause when
// it is longer than PauseFloor and longer than PauseFactor times the
// device's usual interval (the median of the intervals so far); the
// slowest joysticks report every 8 to 16 ms, so no steady stream has gaps
// that long.
class ReportStats
{
public:
    static constexpr Micros PauseFloor = 50000;
    static constexpr int PauseFactor = 10;

    struct Figures {
        std::int64_t reports = 0; // since the last reset
        // Over the last second, or the part of it since the device was
        // first seen (or its clock last jumped).
        int reportsPerSecond = 0;
        // Interval between consecutive reports since the last reset, pauses
        // left out, by nearest rank; empty before the second report.
        std::optional<Micros> intervalP50, intervalP99;
        std::int64_t pauses = 0; // since the last reset
        std::optional<Micros> longestPause;
        std::int64_t lost = 0;       // SYN_DROPPED since the last reset
        std::int64_t clockSteps = 0; // since the last reset
    };

    void report(Micros t);
    void dropped();
    // The event clock jumped (back, or far ahead): counted; no interval
    // spans the jump, and the last second starts afresh.
    void restart();
    void prune(Micros t);
    void reset();

    Figures figures(Micros now, std::optional<Micros> from) const;

    // The smallest interval that at least percent % of the intervals do not
    // exceed.
    std::optional<Micros> percentile(int percent) const;

private:
    bool isPause(Micros interval) const;

    std::int64_t m_reports = 0;
    std::int64_t m_lost = 0;
    std::int64_t m_clockSteps = 0;
    std::int64_t m_pauses = 0;
    std::optional<Micros> m_longestPause;
    std::optional<Micros> m_last; // unset after a drop: the next gap is no interval
    std::deque<Micros> m_times;
    // (interval, how often it was seen), in order of interval. Intervals
    // cluster around the device's period, so after the first seconds a
    // report finds its interval among the known ones: a search through
    // contiguous memory, not a walk through a tree's nodes.
    std::vector<std::pair<Micros, std::int64_t>> m_intervals;
    std::int64_t m_intervalCount = 0;
    // The median interval, worked out again as the intervals double in
    // number and then every UsualEvery intervals; kept through a reset,
    // since it describes the device.
    std::optional<Micros> m_usual;
    std::int64_t m_usualAt = 0;
    static constexpr std::int64_t UsualEvery = 1024;
};
