#pragma once

#include "checkresults.h"

// The check of a hat: which of its eight directions have been pressed.
class HatCheck
{
public:
    // A report left the hat at (x, y), each -1, 0 or 1 (anything else
    // counts by its sign); y is -1 up.
    void move(int x, int y);
    void reset() { m_reached = 0; }

    void fill(HatResult &result) const;

private:
    unsigned m_reached = 0; // a bit per compass octant
};
