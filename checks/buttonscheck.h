#pragma once

#include "buttonstats.h"
#include "checkresults.h"

#include <string>
#include <vector>

// The check of the buttons: which have been pressed since the last reset,
// and which bounce (a press shorter than ButtonStats::ShortPress, which
// nobody makes on purpose).
class ButtonsCheck
{
public:
    void add(unsigned code, bool down);

    // Button index went down or up at t (see ButtonStats::change).
    void change(std::size_t index, Micros t, bool down, bool synthetic);
    // The event clock jumped: no press held across it is short.
    void restart();
    void reset();

    void fill(ButtonsResult &result) const;

private:
    std::vector<std::string> m_names;
    std::vector<ButtonStats> m_buttons;
};
