#pragma once

#include "checkresults.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <array>
#include <vector>

// One stick as the checks see it, drawn into an off-screen picture that
// the widget only copies: the unit circle, the declared dead zone (and the
// suggested one, once there is a rest), the outline the stick has reached
// so far (the furthest point of each 5° sector), over it the trail of
// the last second, the rest points and where the stick is now. x runs right and y
// down, as the device reports them. The picture is drawn again only when
// the plot differs from the one it shows, onto a copy of what stays the
// same for a stick (the circle, the axes, the declared dead zone, the
// label), which is drawn once; the outline and the suggested dead zone are
// drawn again only when they change.
class StickPlotView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Side = 220;
    // On the picture: the unit circle's radius and centre.
    static constexpr int Radius = Side / 2 - 14;
    static constexpr int Centre = Side / 2;

    static const QColor OutlineColour;
    static const QColor CircleColour;
    static const QColor TrailColour;
    static const QColor CurrentColour;
    static const QColor RestColour;
    static const QColor DeclaredDeadZoneColour;
    static const QColor SuggestedDeadZoneColour;

    explicit StickPlotView(QWidget *parent = nullptr);

    void setPlot(const StickPlot &plot);
    const QImage &picture() const { return m_picture; }
    // How many times the picture was drawn.
    int draws() const { return m_draws; }

    QSize sizeHint() const override { return {Side, Side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw();
    void drawBackground();
    void drawOutline();

    QImage m_background;
    QImage m_outline; // transparent but for the outline and the suggested dead zone
    std::array<int, 72> m_outlineDrawn{}; // its sectors' radii, in quarter pixels
    QImage m_picture;
    StickPlot m_plot;
    std::vector<QPointF> m_points; // kept, so that drawing allocates nothing
    bool m_drawn = false;
    int m_draws = 0;
};
