#pragma once

#include "checkresults.h"

#include <QColor>
#include <QImage>
#include <QWidget>

// One stick as the checks see it, drawn into an off-screen picture that
// the widget only copies: the unit circle, the declared dead zone (and the
// suggested one, once there is a rest), the outline the stick has reached
// so far (the furthest point of each 5° sector), the trail of the last
// second, the rest points and where the stick is now. x runs right and y
// down, as the device reports them. The picture is drawn again only when
// the plot differs from the one it shows.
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

    QImage m_picture;
    StickPlot m_plot;
    bool m_drawn = false;
    int m_draws = 0;
};
