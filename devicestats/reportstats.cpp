/*
 * Sorts the gaps between reports into pauses and a table of interval counts, from which percentile
 * reads. Gaps are measured from m_last, which a drop or clock step clears so that none spans it.
 * The rate comes separately from m_times, which prune keeps to one second.
 */
#include "reportstats.h"

#include <algorithm>

bool ReportStats::isPause(Micros interval) const
{
    // With a usual interval of 8000 the limit is 80000, so a gap of 60000 is still an interval;
    // with 4000 the floor of 50000 decides, as it does before any median is known.
    return interval > PauseFloor && (!m_usual || interval > PauseFactor * *m_usual);
}

void ReportStats::report(Micros t)
{
    ++m_reports;
    if (m_last) {
        const Micros interval = t - *m_last;
        if (isPause(interval)) {
            ++m_pauses;
            m_longestPause = std::max(interval, m_longestPause.value_or(0));
        } else {
            const auto at = std::lower_bound(m_intervals.begin(), m_intervals.end(), interval,
                                             [](const auto &entry, Micros i) { return entry.first < i; });
            if (at != m_intervals.end() && at->first == interval)
                ++at->second;
            else
                m_intervals.insert(at, {interval, 1});
            ++m_intervalCount;
            // Recomputed at 1, 2, 4 and so on up to 1024 intervals, then at 2048, 3072 and
            // onwards, so the walk through the table stays rare.
            if (m_intervalCount >= 2 * m_usualAt || m_intervalCount >= m_usualAt + UsualEvery) {
                m_usual = percentile(50);
                m_usualAt = m_intervalCount;
            }
        }
    }
    m_last = t;
    m_times.push_back(t);
}

void ReportStats::dropped()
{
    ++m_lost;
    m_last.reset();
}

void ReportStats::restart()
{
    ++m_clockSteps;
    m_last.reset();
    m_times.clear();
}

void ReportStats::prune(Micros t)
{
    while (!m_times.empty() && m_times.front() <= t - MicrosPerSecond)
        m_times.pop_front();
}

void ReportStats::reset()
{
    m_reports = 0;
    m_lost = 0;
    m_clockSteps = 0;
    m_pauses = 0;
    m_longestPause.reset();
    // m_last and m_times are kept, so the first report after a reset still closes an interval and
    // the rate does not dip.
    m_intervals.clear();
    m_intervalCount = 0;
    m_usualAt = 0;
}

std::optional<Micros> ReportStats::percentile(int percent) const
{
    if (m_intervalCount == 0)
        return std::nullopt;
    // The rank in whole numbers: ceil(percent * count / 100), at least 1.
    const std::int64_t rank = std::max<std::int64_t>(1, (percent * m_intervalCount + 99) / 100);
    // With 8000 seen three times and 9000 once, percent 50 has rank 2 and gives 8000, while 99 has
    // rank 4 and gives 9000.
    std::int64_t seen = 0;
    for (const auto &[interval, count] : m_intervals) {
        seen += count;
        if (seen >= rank)
            return interval;
    }
    return m_intervals.back().first;
}

ReportStats::Figures ReportStats::figures(Micros now, std::optional<Micros> from) const
{
    Figures f;
    f.reports = m_reports;
    f.lost = m_lost;
    f.clockSteps = m_clockSteps;
    f.pauses = m_pauses;
    f.longestPause = m_longestPause;
    if (from && *from < now) {
        const Micros start = std::max(now - MicrosPerSecond, *from);
        f.reportsPerSecond = perSecond(
            std::count_if(m_times.begin(), m_times.end(), [&](Micros t) { return t > start && t <= now; }),
            now - start);
    }
    f.intervalP50 = percentile(50);
    f.intervalP99 = percentile(99);
    return f;
}
