/*
 * Keeps the extremes one axis has reported and the noise of its rests, and makes percentages and a
 * verdict of them. move() widens the extremes and rested() adds ended rests, while fill() adds a
 * pending rest to local sums only.
 */
#include "travelcheck.h"

#include <algorithm>
#include <cmath>

TravelCheck::TravelCheck(const CheckedAxis &axis, AxisLayout::Rule rule, const char *nextStep)
    : m_axis(axis), m_rule(rule), m_nextStep(nextStep), m_value(axis.value), m_lowest(axis.value), m_highest(axis.value)
{
}

void TravelCheck::move(int value)
{
    m_value = value;
    m_lowest = std::min(m_lowest, value);
    m_highest = std::max(m_highest, value);
}

void TravelCheck::rested(const RestWindow::Rest &rest)
{
    m_restValue = rest.x;
    const double weight = double(rest.to - rest.from);
    m_weight += weight;
    m_varianceWeight += rest.varianceX * weight;
}

void TravelCheck::reset()
{
    // The current value is the only one known to be reached after a reset.
    m_lowest = m_highest = m_value;
    m_restValue.reset();
    m_varianceWeight = m_weight = 0;
}

void TravelCheck::fill(TravelResult &result, const std::optional<RestWindow::Rest> &pending) const
{
    // Converted before subtracting, so that a range as wide as int does not overflow.
    const double range = double(m_axis.maximum) - m_axis.minimum;
    result.rule = m_rule;
    if (range > 0) {
        result.lowestPercent = (m_lowest - double(m_axis.minimum)) / range * 100;
        result.highestPercent = (m_highest - double(m_axis.minimum)) / range * 100;
        // On 0 to 255 the tolerance is 2.55, so a lowest value of 2 reaches the end and 3 does
        // not.
        result.reachesMinimum = m_lowest <= m_axis.minimum + EndTolerance * range;
        result.reachesMaximum = m_highest >= m_axis.maximum - EndTolerance * range;
    }
    double weight = m_weight, varianceWeight = m_varianceWeight;
    result.restValue = m_restValue;
    if (pending) {
        result.restValue = pending->x;
        const double w = double(pending->to - pending->from);
        weight += w;
        varianceWeight += pending->varianceX * w;
    }
    result.noiseSd = weight > 0 ? std::sqrt(varianceWeight / weight) : 0;

    const int ends = int(result.reachesMinimum) + int(result.reachesMaximum);
    if (ends == 2)
        result.check = {Verdict::Sound, "ends_reached", 2, {}};
    else
        result.check = {Verdict::NotYet, "ends_reached", double(ends), m_nextStep};
}
