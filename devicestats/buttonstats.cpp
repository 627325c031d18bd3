#include "buttonstats.h"

ButtonStats::ButtonStats(bool down)
{
    m_figures.down = down;
}

void ButtonStats::change(Micros t, bool down, bool synthetic)
{
    if (down == m_figures.down)
        return;
    m_figures.down = down;
    if (down) {
        ++m_figures.presses;
        m_pressedAt = synthetic ? std::nullopt : std::optional<Micros>(t);
        return;
    }
    if (m_pressedAt && !synthetic && t - *m_pressedAt < ShortPress)
        ++m_figures.shortPresses;
    m_pressedAt.reset();
}

void ButtonStats::reset()
{
    m_figures.presses = m_figures.shortPresses = 0;
    // A press that began before the reset is not counted, so neither is
    // its length.
    m_pressedAt.reset();
}
