/*
 * Keeps a name and a press record for each button in two lists that share one index, and turns
 * them into one verdict with the names behind it. Buttons are added first, as a change finds its
 * button by the position it was added at, which must exist.
 */
#include "buttonscheck.h"

#include "checkmessages.h"
#include "eventcodename.h"

#include <linux/input-event-codes.h>

void ButtonsCheck::add(unsigned code, bool down)
{
    m_names.push_back(eventCodeName(EV_KEY, code));
    m_buttons.emplace_back(down);
}

void ButtonsCheck::change(std::size_t index, Micros t, bool down, bool synthetic)
{
    m_buttons[index].change(t, down, synthetic);
}

void ButtonsCheck::restart()
{
    for (ButtonStats &button : m_buttons)
        button.restart();
}

void ButtonsCheck::reset()
{
    for (ButtonStats &button : m_buttons)
        button.reset();
}

void ButtonsCheck::fill(ButtonsResult &result) const
{
    result.buttons = static_cast<int>(m_buttons.size());
    result.pressed = 0;
    result.notPressed.clear();
    result.bouncing.clear();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonStats::Figures f = m_buttons[i].figures();
        if (f.presses > 0)
            ++result.pressed;
        else
            result.notPressed.push_back(m_names[i]);
        if (f.shortPresses > 0)
            result.bouncing.push_back(m_names[i]);
    }
    // A bounce outranks buttons still to press: of 12 with 10 pressed and one of those bouncing,
    // the verdict is Bouncing with 1, while notPressed still names two. With no buttons at all it
    // is Sound.
    if (!result.bouncing.empty())
        result.check = {Verdict::Bouncing, "buttons_bouncing", double(result.bouncing.size()), {}};
    else if (result.notPressed.empty())
        result.check = {Verdict::Sound, "buttons_not_pressed", 0, {}};
    else
        result.check = {Verdict::NotYet, "buttons_not_pressed", double(result.notPressed.size()),
                        CheckMessages::PressButtons};
}
