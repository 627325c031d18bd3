#include "restwindow.h"

#include <algorithm>
#include <cmath>

void RestWindow::start(Micros t, double x, double y)
{
    m_started = true;
    m_since = m_last = t;
    m_anchorX = m_x = x;
    m_anchorY = m_y = y;
    m_weight = m_sumX = m_sumY = m_sumXX = m_sumYY = 0;
}

std::optional<RestWindow::Rest> RestWindow::reading(Micros t, double x, double y, Micros minimum)
{
    if (!m_started || t < m_last) {
        start(t, x, y);
        return std::nullopt;
    }
    if (std::abs(x - m_anchorX) > m_band || std::abs(y - m_anchorY) > m_band) {
        std::optional<Rest> ended;
        if (t - m_since >= minimum)
            ended = summary(t);
        start(t, x, y);
        return ended;
    }
    const double held = double(t - m_last);
    const double dx = m_x - m_anchorX, dy = m_y - m_anchorY;
    m_weight += held;
    m_sumX += held * dx;
    m_sumY += held * dy;
    m_sumXX += held * dx * dx;
    m_sumYY += held * dy * dy;
    m_last = t;
    m_x = x;
    m_y = y;
    return std::nullopt;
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
