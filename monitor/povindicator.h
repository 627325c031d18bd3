#pragma once

#include <QPoint>

#include <cstdint>
#include <optional>

class ImageView;

// The POV hat indicator: a centre disc and, unless the hat is centred, a
// needle 30 pixels long towards the hat's direction with a disc at its tip.
namespace PovIndicator {

// Redraws povView from scratch for the hat direction pov (hundredths of a
// degree clockwise from straight ahead, 65535 centred).
void draw(ImageView &povView, std::uint32_t pov);

// Where the needle ends in a cw x ch picture: round(cw / 2 + 30 sin θ),
// round(ch / 2 - 30 cos θ) with θ = pov × 2π / 36000, in extended precision.
// Also computed for a centred hat, where it is not drawn.
QPoint needleTip(int cw, int ch, std::uint32_t pov);

// Draws as above unless shown already holds pov, and records pov in shown:
// an unmoved hat would redraw and repaint the very same picture.
void drawIfMoved(ImageView &povView, std::uint32_t pov, std::optional<std::uint32_t> &shown);

} // namespace PovIndicator
