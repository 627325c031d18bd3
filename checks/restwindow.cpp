#include "restwindow.h"

#include <algorithm>
#include <cmath>

double RestWindow::bandOf(const CheckedAxis &axis)
{
    // Readings are whole units: noise of 1 % either side of a centre
    // between two values reaches half a unit further on one side.
    return std::max(BandShare * (double(axis.maximum) - axis.minimum), double(axis.fuzz)) + 0.5;
}

void RestWindow::start(Micros t, double x, double y)
{
    m_started = true;
    m_since = t;
    m_anchorX = x;
    m_anchorY = y;
    m_now = {t, x, y};
    m_lowX = m_highX = m_lowY = m_highY = 0;
    m_stepX = m_stepY = 0;
    m_settled = false;
    m_runFrom.reset();
}

namespace {

int sign(double v)
{
    return (v > 0) - (v < 0);
}

} // namespace

std::optional<RestWindow::Rest> RestWindow::reading(Micros t, double x, double y, Micros minimum)
{
    if (!m_started || t < m_now.last) {
        start(t, x, y);
        return std::nullopt;
    }
    const double dx = x - m_anchorX, dy = y - m_anchorY;
    const double lowX = std::min(m_lowX, dx), highX = std::max(m_highX, dx);
    const double lowY = std::min(m_lowY, dy), highY = std::max(m_highY, dy);
    if (highX - lowX > 2 * m_band || highY - lowY > 2 * m_band) {
        // The way out is no more noise than the way in: the rest ends where
        // the run that left it began.
        const Moments &rest = m_runFrom ? *m_runFrom : m_now;
        const Micros end = m_runFrom ? m_runFrom->last : t;
        std::optional<Rest> ended;
        if (end - m_since >= minimum) {
            ended = summary(rest, end);
            learn(*ended);
        }
        start(t, x, y);
        return ended;
    }
    // While the readings only go on the way they came (the stick coming to
    // rest), the rest begins at the latest: the way in is no noise.
    const int stepX = sign(x - m_now.x), stepY = sign(y - m_now.y);
    if (!m_settled && t - m_since < minimum && (stepX || stepY)) {
        if ((stepX && m_stepX == -stepX) || (stepY && m_stepY == -stepY)) {
            m_settled = true;
        } else {
            const int wayX = stepX ? stepX : m_stepX, wayY = stepY ? stepY : m_stepY;
            start(t, x, y);
            m_stepX = wayX;
            m_stepY = wayY;
            return std::nullopt;
        }
    }
    // A run goes one way from a reversal, or from a value held a while.
    const bool turned = (stepX && m_stepX == -stepX) || (stepY && m_stepY == -stepY);
    const bool newRun = (stepX || stepY) && (turned || !m_runFrom || t - m_now.last >= minimum);
    if (stepX)
        m_stepX = stepX;
    if (stepY)
        m_stepY = stepY;
    m_lowX = lowX;
    m_highX = highX;
    m_lowY = lowY;
    m_highY = highY;
    Moments &m = m_now;
    const double held = double(t - m.last);
    const double hx = m.x - m_anchorX, hy = m.y - m_anchorY;
    m.weight += held;
    m.sumX += held * hx;
    m.sumY += held * hy;
    m.sumXX += held * hx * hx;
    m.sumYY += held * hy * hy;
    m.last = t;
    if (newRun)
        m_runFrom = m;
    m.x = x;
    m.y = y;
    return std::nullopt;
}

void RestWindow::learn(const Rest &rest)
{
    const double weight = double(rest.to - rest.from);
    if (weight <= 0)
        return;
    m_noiseWeight += weight;
    m_noiseVarianceWeight += std::max(rest.varianceX, rest.varianceY) * weight;
    const double sd = std::sqrt(m_noiseVarianceWeight / m_noiseWeight);
    m_band = std::clamp(NoiseBands * sd, m_narrowest, MaxWidening * m_narrowest);
}

std::optional<RestWindow::Rest> RestWindow::current(Micros now, Micros minimum) const
{
    if (!m_started || now - m_since < minimum)
        return std::nullopt;
    return summary(m_now, now);
}

RestWindow::Rest RestWindow::summary(const Moments &m, Micros end) const
{
    const double held = double(std::max<Micros>(0, end - m.last));
    const double dx = m.x - m_anchorX, dy = m.y - m_anchorY;
    const double weight = m.weight + held;
    Rest rest;
    rest.from = m_since;
    rest.to = std::max(end, m.last);
    if (weight <= 0) {
        rest.x = m.x;
        rest.y = m.y;
        return rest;
    }
    const double meanX = (m.sumX + held * dx) / weight, meanY = (m.sumY + held * dy) / weight;
    rest.x = m_anchorX + meanX;
    rest.y = m_anchorY + meanY;
    rest.varianceX = std::max(0.0, (m.sumXX + held * dx * dx) / weight - meanX * meanX);
    rest.varianceY = std::max(0.0, (m.sumYY + held * dy * dy) / weight - meanY * meanY);
    return rest;
}
