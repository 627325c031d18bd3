#pragma once

#include "imageview.h"

#include <QPoint>

#include <cstdint>
#include <optional>

// The POV hat indicator: a centre disc and, unless the hat is centred, a
// needle 30 pixels long towards the hat's direction with a disc at its tip.
// It keeps the direction its picture shows.
class PovIndicator : public ImageView
{
    Q_OBJECT

public:
    explicit PovIndicator(QWidget *parent = nullptr);
    ~PovIndicator() override;

    // Where the needle ends in a cw x ch picture: round(cw / 2 + 30 sin θ),
    // round(ch / 2 - 30 cos θ) with θ = pov × 2π / 36000, in extended
    // precision. Also computed for a centred hat, where it is not drawn.
    static QPoint needleTip(int cw, int ch, std::uint32_t pov);

    // Shows the hat direction pov (hundredths of a degree clockwise from
    // straight ahead, 65535 centred), the picture redrawn from scratch;
    // unless it shows pov already: an unmoved hat would redraw and repaint
    // the very same picture.
    void setDirection(std::uint32_t pov);

    // The direction the picture shows; none until the first is set.
    std::optional<std::uint32_t> direction() const { return m_shown; }

private:
    void draw(std::uint32_t pov);

    std::optional<std::uint32_t> m_shown;
};
