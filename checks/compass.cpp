/*
 * Turns stick and hat positions into angles, whole degrees and eighths of the circle, by functions
 * that keep no state.
 */
#include "compass.h"

#include <cmath>
#include <numbers>

namespace Compass {

double degrees(double x, double y)
{
    if (x == 0 && y == 0)
        return 0;
    double d = std::atan2(-y, x) * 180 / std::numbers::pi;
    if (d < 0)
        d += 360;
    // atan2 of a tiny negative y gives -0.0 or 360 after the wrap.
    return d >= 360 ? 0 : d;
}

int wholeDegrees(double degrees)
{
    const long d = std::lround(std::fmod(degrees, 360)) % 360;
    return static_cast<int>(d < 0 ? d + 360 : d);
}

int octant(double degrees)
{
    // Half an eighth is added so that E spans both sides of 0: 350 becomes 372.5, wraps to 12.5
    // and gives 0, E.
    const double d = std::fmod(std::fmod(degrees + 22.5, 360) + 360, 360);
    const int o = static_cast<int>(d / 45);
    return o >= 0 && o < 8 ? o : 0;
}

const char *octantName(int octant)
{
    static const char *const names[8] = {"E", "NE", "N", "NW", "W", "SW", "S", "SE"};
    return octant >= 0 && octant < 8 ? names[octant] : "E";
}

} // namespace Compass
