#include "povindicator.h"

#include "checked.h"
#include "colours.h"
#include "imageview.h"
#include "joystickservice.h"

#include <cmath>
#include <numbers>

namespace PovIndicator {
namespace {
constexpr int DiscRadius = 5;
constexpr int NeedleLength = 30;
constexpr int NeedleWidth = 3;
constexpr long double FullCircle = 36000; // hundredths of a degree
} // namespace

void draw(ImageView &image2, std::uint32_t pov)
{
    Canvas &canvas = image2.canvas();
    const int cw = image2.width();
    const int ch = image2.height();
    const long double midX = cw / 2.0L;
    const long double midY = ch / 2.0L;

    canvas.Brush.Color = Colours::White;
    canvas.FillRect({0, 0, cw, ch});
    canvas.Brush.Color = Colours::Black;
    canvas.Pen.Color = Colours::Black;
    canvas.Pen.Width = 1;
    canvas.Ellipse(Checked::round(midX - DiscRadius), Checked::round(midY - DiscRadius),
                   Checked::round(midX + DiscRadius), Checked::round(midY + DiscRadius));

    canvas.Pen.Width = NeedleWidth;
    canvas.MoveTo(Checked::round(midX), ch / 2);
    // In extended precision from the first product: pov * 2 alone would wrap
    // in 32 bits for the largest readings.
    const long double theta = (static_cast<long double>(pov) * 2 * std::numbers::pi_v<long double>) / FullCircle;
    const int x = Checked::round(midX + NeedleLength * std::sin(theta));
    const int y = Checked::round(midY - NeedleLength * std::cos(theta));
    if (pov != JOY_POVCENTERED) {
        canvas.LineTo(x, y);
        canvas.Pen.Width = 1;
        canvas.Ellipse(x - DiscRadius, y - DiscRadius, x + DiscRadius, y + DiscRadius);
    }
}

void drawIfMoved(ImageView &image2, std::uint32_t pov, std::optional<std::uint32_t> &shown)
{
    if (shown == pov)
        return;
    draw(image2, pov);
    shown = pov;
}

} // namespace PovIndicator
