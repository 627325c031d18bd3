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
    m_since = m_last = t;
    m_anchorX = m_x = x;
    m_anchorY = m_y = y;
    m_lowX = m_highX = m_lowY = m_highY = 0;
    m_weight = m_sumX = m_sumY = m_sumXX = m_sumYY = 0;
    m_stepX = m_stepY = 0;
    m_settled = false;
}

namespace {

int sign(double v)
{
    return (v > 0) - (v < 0);
}

} // namespace

std::optional<RestWindow::Rest> RestWindow::reading(Micros t, double x, double y, Micros minimum)
{
    if (!m_started || t < m_last) {
        start(t, x, y);
        return std::nullopt;
    }
    const double dx = x - m_anchorX, dy = y - m_anchorY;
    const double lowX = std::min(m_lowX, dx), highX = std::max(m_highX, dx);
    const double lowY = std::min(m_lowY, dy), highY = std::max(m_highY, dy);
    if (highX - lowX > 2 * m_band || highY - lowY > 2 * m_band) {
        std::optional<Rest> ended;
        if (t - m_since >= minimum) {
            ended = summary(t);
            learn(*ended);
        }
        start(t, x, y);
        return ended;
    }
    // While the readings only go on the way they came (the stick coming to
    // rest), the rest begins at the latest: the way in is no noise.
    const int stepX = sign(x - m_x), stepY = sign(y - m_y);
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
    if (stepX)
        m_stepX = stepX;
    if (stepY)
        m_stepY = stepY;
    m_lowX = lowX;
    m_highX = highX;
    m_lowY = lowY;
    m_highY = highY;
    const double held = double(t - m_last);
    const double hx = m_x - m_anchorX, hy = m_y - m_anchorY;
    m_weight += held;
    m_sumX += held * hx;
    m_sumY += held * hy;
    m_sumXX += held * hx * hx;
    m_sumYY += held * hy * hy;
    m_last = t;
    m_x = x;
    m_y = y;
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
    return summary(now);
}

RestWindow::Rest RestWindow::summary(Micros end) const
{
    const double held = double(std::max<Micros>(0, end - m_last));
    const double dx = m_x - m_anchorX, dy = m_y - m_anchorY;
    const double weight = m_weight + held;
    Rest rest;
    rest.from = m_since;
    rest.to = std::max(end, m_last);
    if (weight <= 0) {
        rest.x = m_x;
        rest.y = m_y;
        return rest;
    }
    const double meanX = (m_sumX + held * dx) / weight, meanY = (m_sumY + held * dy) / weight;
    rest.x = m_anchorX + meanX;
    rest.y = m_anchorY + meanY;
    rest.varianceX = std::max(0.0, (m_sumXX + held * dx * dx) / weight - meanX * meanX);
    rest.varianceY = std::max(0.0, (m_sumYY + held * dy * dy) / weight - meanY * meanY);
    return rest;
}
