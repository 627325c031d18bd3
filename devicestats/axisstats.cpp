/*
 * Treats an axis as a value held between changes and derives its figures from that. Changes and
 * event times wait in two queues; prune drops what has left the last second but saves the last
 * dropped value in m_before, so figures still knows what was held at the window's start. Times
 * must not decrease between restarts, since prune looks only at the front.
 */
#include "axisstats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

AxisStats::AxisStats(int value) : m_value(value), m_lowest(value), m_highest(value), m_before(value) {}

void AxisStats::counted(Micros t)
{
    m_events.push_back(t);
}

void AxisStats::commit(Micros t, int value, bool jumped)
{
    // Compared before m_value is overwritten, and in 64 bits because two ints can lie further
    // apart than an int holds.
    if (jumped)
        m_largestJump = std::max(m_largestJump, std::abs(std::int64_t(value) - m_value));
    if (value == m_value)
        return;
    m_value = value;
    m_lowest = std::min(m_lowest, value);
    m_highest = std::max(m_highest, value);
    m_changes.emplace_back(t, value);
}

void AxisStats::prune(Micros t)
{
    const Micros start = t - MicrosPerSecond;
    while (!m_changes.empty() && m_changes.front().first <= start) {
        m_before = m_changes.front().second;
        m_changes.pop_front();
    }
    while (!m_events.empty() && m_events.front() <= start)
        m_events.pop_front();
}

void AxisStats::reset()
{
    m_lowest = m_highest = m_value;
    m_largestJump = 0;
}

void AxisStats::restart()
{
    m_changes.clear();
    m_before = m_value;
    m_events.clear();
}

AxisStats::Figures AxisStats::figures(Micros now, std::optional<Micros> from) const
{
    Figures f;
    f.value = m_value;
    f.lowest = m_lowest;
    f.highest = m_highest;
    f.largestJump = m_largestJump;
    if (!from || *from >= now)
        return f;

    const Micros start = std::max(now - MicrosPerSecond, *from);
    f.eventsPerSecond = perSecond(
        std::count_if(m_events.begin(), m_events.end(), [&](Micros t) { return t > start && t <= now; }),
        now - start);

    // The second as pieces of constant value: (value, duration).
    std::vector<std::pair<int, Micros>> pieces;
    int held = m_before;
    Micros since = start;
    for (const auto &[t, value] : m_changes) {
        // A change at or before start only sets the value held as the window opens; this happens
        // when from cuts the second short.
        if (t <= start) {
            held = value;
            continue;
        }
        if (t > now)
            break;
        // Of several changes at one time only the last gets a duration, so passing values affect
        // neither the deviation nor the range.
        if (t > since)
            pieces.emplace_back(held, t - since);
        held = value;
        since = t;
    }
    if (now > since)
        pieces.emplace_back(held, now - since);
    if (pieces.empty())
        return f;

    // Weights are durations: 0 for 999000 and 10 for 1000 microseconds give a mean of 0.01 and a
    // deviation of about 0.316.
    double total = 0, sum = 0;
    int low = pieces.front().first, high = low;
    for (const auto &[value, d] : pieces) {
        total += double(d);
        sum += double(value) * double(d);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    const double mean = sum / total;
    double squares = 0;
    for (const auto &[value, d] : pieces)
        squares += (value - mean) * (value - mean) * double(d);
    f.stddev = std::sqrt(squares / total);
    f.peakToPeak = std::int64_t(high) - low;
    return f;
}
