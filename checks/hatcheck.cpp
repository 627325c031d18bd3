/*
 * Collects the directions a hat is pressed in as bits, kept until a reset, and reports which are
 * still missing.
 */
#include "hatcheck.h"

#include "checkmessages.h"
#include "compass.h"

void HatCheck::move(int x, int y)
{
    const int sx = (x > 0) - (x < 0), sy = (y > 0) - (y < 0);
    // The centre has no direction, so letting go marks nothing.
    if (sx == 0 && sy == 0)
        return;
    m_reached |= 1u << Compass::octant(Compass::degrees(sx, sy));
}

void HatCheck::fill(HatResult &result) const
{
    result.directionsReached = 0;
    result.directionsMissing.clear();
    // Named clockwise from N, as people read a compass.
    for (int k = 0; k < 8; ++k) {
        // Octant numbers fall from 2 as k goes clockwise; adding 8 keeps them from going negative:
        // k = 3 gives 7.
        const int octant = (2 - k + 8) % 8;
        if (m_reached & (1u << octant))
            ++result.directionsReached;
        else
            result.directionsMissing.push_back(Compass::octantName(octant));
    }
    if (result.directionsReached == 8)
        result.check = {Verdict::Sound, "directions_reached", 8, {}};
    else
        result.check = {Verdict::NotYet, "directions_reached", double(result.directionsReached),
                        CheckMessages::PressHat};
}
