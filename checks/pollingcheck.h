#pragma once

#include "checkresults.h"
#include "inputevent.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the device reports while a control keeps moving: the intervals
// between consecutive reports, pauses left out by the statistics' rule
// (ReportStats::PauseFloor and PauseFactor against the median so far).
//
// From them: the interval the device reports on, its rate class, the rate
// while moving, the jitter (the standard deviation of each interval's
// distance from the nearest whole multiple of the reporting interval) and
// the stability (the share of intervals within Tolerance of a whole
// multiple). Thresholds are rules of thumb, not laws.
//
// The reporting interval is the base of sparse reports where there is one:
// a device that sends only changes skips the polls in which nothing
// changed, so its intervals are whole multiples of its poll. Every
// interval that holds at least GridShare of them, give or take Tolerance,
// is a grid to try, and the largest that at least GridFit of the intervals
// sit on (within Tolerance of a whole multiple) is the one, from
// ShortestInterval on. A device on a 4 ms grid reports on 4 ms whether 4,
// 8 or 12 ms is the most common; one polled every 1 ms whose changes land
// 1 to 16 ms apart, on 1 ms. With no such grid, it is where the intervals
// crowd: around the densest Tolerance window (the most intervals per
// microsecond of its width, so that a wider window for a longer interval
// wins nothing by its width), the median of the intervals under the
// windows that hold at least half as dense, joined to it.
//
// Intervals are counted in FineBin steps with their sums, so the figures
// are exact to the microsecond on average: in place up to FineBins of them
// (each interval costs a few additions), and the rare longer ones in a
// list of the same bins, each kept for what it was.
class PollingCheck
{
public:
    static constexpr std::int64_t IntervalsNeeded = 2000;
    static constexpr Micros FineBin = 5;
    static constexpr int FineBins = 4000; // up to 20 ms
    static constexpr double Tolerance = 0.10;
    static constexpr double GridShare = 0.05;
    static constexpr double GridFit = 0.90;
    static constexpr Micros ShortestInterval = 100; // no class reports faster
    // Stability in %: sound from 95, fair from 80, faulty below.
    static constexpr double StableSoundFrom = 95;
    static constexpr double StableFairFrom = 80;
    static constexpr std::array<int, 7> RateClasses = {125, 250, 500, 1000, 2000, 4000, 8000};

    PollingCheck();

    // The gap between a report that moved a checked control and the report
    // before it, with no drop or clock step between them. Returns false
    // when the gap is a pause and left out.
    bool interval(Micros gap);
    void reset();

    std::int64_t intervals() const { return m_intervals; }
    // nextStep is what to do while there are too few intervals.
    void fill(PollingResult &result, const std::string &nextStep) const;

    // The intervals of one FineBin: bin is the interval / FineBin.
    struct Bin {
        std::int64_t bin = 0;
        std::int64_t count = 0;
        std::int64_t sum = 0;
    };

private:
    bool isPause(Micros gap) const;
    double median() const;
    // Every bin that holds intervals, in order.
    std::vector<Bin> bins() const;

    std::vector<std::uint32_t> m_count; // per FineBin
    std::vector<std::int64_t> m_sum;
    std::vector<Bin> m_long; // FineBins and beyond, by bin
    std::int64_t m_intervals = 0;
    double m_total = 0;
    // The median interval, worked out again as the intervals double in
    // number and then every UsualEvery intervals; kept through a reset, since
    // it describes the device.
    std::optional<double> m_usual;
    std::int64_t m_usualAt = 0;
    static constexpr std::int64_t UsualEvery = 1024;
};
