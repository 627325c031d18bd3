#pragma once

#include <string>

// Directions as the user sees a stick or a hat: degrees counter-clockwise
// from right (0° is right, 90° up, as on a compass rose with N up and E to
// the right) and the eight compass names. The device's Y grows downward.
namespace Compass {

// The direction of (x, y) in device axes, in [0, 360); 0 for the centre.
double degrees(double x, double y);
// A direction as it is shown, to the whole degree, 0 to 359: 359.6° is 0°.
int wholeDegrees(double degrees);
// The eighth of the circle a direction falls in, counted counter-clockwise
// from E: 0 E, 1 NE, 2 N, 3 NW, 4 W, 5 SW, 6 S, 7 SE.
int octant(double degrees);
// "E", "NE", ..., "SE".
const char *octantName(int octant);

} // namespace Compass
