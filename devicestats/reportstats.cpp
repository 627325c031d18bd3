#include "reportstats.h"

#include <algorithm>

void ReportStats::report(Micros t)
{
    ++m_reports;
    if (m_last) {
        ++m_intervals[t - *m_last];
        ++m_intervalCount;
    }
    m_last = t;
    m_times.push_back(t);
}

void ReportStats::dropped()
{
    ++m_lost;
    m_last.reset();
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
    m_intervals.clear();
    m_intervalCount = 0;
}

std::optional<Micros> ReportStats::percentile(int percent) const
{
    if (m_intervalCount == 0)
        return std::nullopt;
    // The rank in whole numbers: ceil(percent * count / 100), at least 1.
    const std::int64_t rank = std::max<std::int64_t>(1, (percent * m_intervalCount + 99) / 100);
    std::int64_t seen = 0;
    for (const auto &[interval, count] : m_intervals) {
        seen += count;
        if (seen >= rank)
            return interval;
    }
    return m_intervals.rbegin()->first;
}

ReportStats::Figures ReportStats::figures(Micros now) const
{
    Figures f;
    f.reports = m_reports;
    f.lost = m_lost;
    f.reportsPerSecond = static_cast<int>(std::count_if(
        m_times.begin(), m_times.end(), [&](Micros t) { return t > now - MicrosPerSecond && t <= now; }));
    f.intervalP50 = percentile(50);
    f.intervalP99 = percentile(99);
    return f;
}
