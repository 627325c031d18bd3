#pragma once

#include <cstdint>

class ImageView;

// The POV hat indicator: a centre disc and, unless the hat is centred, a
// needle 30 pixels long towards the hat's direction with a disc at its tip.
namespace PovIndicator {

// Redraws image2 from scratch for the hat direction pov (hundredths of a
// degree clockwise from straight ahead, 65535 centred).
void draw(ImageView &image2, std::uint32_t pov);

} // namespace PovIndicator
