/*
 * Turns a hat reading into a picture on the canvas inherited from ImageView. setDirection passes a
 * changed reading to draw, which clears the canvas, paints the centre disc and takes the needle's
 * end from needleTip, which depends on size and reading alone.
 */
#include "povindicator.h"

#include "checked.h"
#include "colours.h"
#include "joystickrecords.h"

#include <numbers>

namespace {
constexpr int DiscRadius = 5;
constexpr int NeedleLength = 30;
constexpr int NeedleWidth = 3;
constexpr int FullCircle = 36000; // hundredths of a degree
} // namespace

PovIndicator::PovIndicator(QWidget *parent) : ImageView(parent) {}

PovIndicator::~PovIndicator() = default;

// Rows grow downwards, hence the minus before the cosine. In a 100 x 100 picture pov 9000 gives
// theta = π/2, so the tip is (80, 50).
QPoint PovIndicator::needleTip(int cw, int ch, std::uint32_t pov)
{
    const Extended midX = Extended(cw) / 2;
    const Extended midY = Extended(ch) / 2;
    // π as the x87 unit holds it, and from the first product on in extended
    // precision: pov * 2 alone would wrap in 32 bits for the largest readings.
    const Extended pi = Extended::fromLongDouble(std::numbers::pi_v<long double>);
    const Extended theta = Extended(pov) * 2 * pi / FullCircle;
    return {Checked::round(midX + NeedleLength * sin(theta)),
            Checked::round(midY - NeedleLength * cos(theta))};
}

void PovIndicator::setDirection(std::uint32_t pov)
{
    if (m_shown == pov)
        return;
    draw(pov);
    // Stored after the drawing, so that if draw throws, the same direction is drawn again at the
    // next call.
    m_shown = pov;
}

void PovIndicator::draw(std::uint32_t pov)
{
    Canvas &canvas = this->canvas();
    const int cw = width();
    const int ch = height();
    const Extended midX = Extended(cw) / 2;
    const Extended midY = Extended(ch) / 2;

    canvas.setBrush(Colours::White);
    canvas.fillRect({0, 0, cw, ch});
    canvas.setBrush(Colours::Black);
    canvas.setPen({Colours::Black, 1});
    canvas.drawEllipse({Checked::round(midX - DiscRadius), Checked::round(midY - DiscRadius),
                        Checked::round(midX + DiscRadius), Checked::round(midY + DiscRadius)});

    canvas.setPen({Colours::Black, NeedleWidth});
    // The row is halved in integers, while needleTip starts from the exact half: with ch = 101, 50
    // against 50.5.
    canvas.moveTo(Checked::round(midX), ch / 2);
    const QPoint tip = needleTip(cw, ch, pov);
    const int x = tip.x();
    const int y = tip.y();
    if (pov != PovCentred) {
        canvas.lineTo(x, y);
        canvas.setPen({Colours::Black, 1});
        canvas.drawEllipse({x - DiscRadius, y - DiscRadius, x + DiscRadius, y + DiscRadius});
    }
}
