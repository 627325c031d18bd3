#pragma once

#include "inputevent.h"

#include <optional>

// The figures of one button: whether it is down, how often it went down
// since the last reset, and how many of those presses were shorter than
// ShortPress. Nobody presses that briefly on purpose: short presses are a
// bouncing or chattering switch.
class ButtonStats
{
public:
    static constexpr Micros ShortPress = 25000;

    struct Figures {
        bool down = false;
        int presses = 0;
        int shortPresses = 0;
    };

    explicit ButtonStats(bool down);

    // The button went down (true) or up at time t. A synthetic change
    // counts as a press, but its duration is unknown, so it is never short.
    void change(Micros t, bool down, bool synthetic);
    void reset();
    // The event clock jumped: a press held across it has no known length.
    void restart() { m_pressedAt.reset(); }

    Figures figures() const { return m_figures; }

private:
    Figures m_figures;
    std::optional<Micros> m_pressedAt;
};
