#include "stickplotview.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

const QColor StickPlotView::OutlineColour(0x1f, 0x5f, 0xd0);
const QColor StickPlotView::CircleColour(0x90, 0x90, 0x90);
const QColor StickPlotView::TrailColour(0xd0, 0x70, 0xd0);
const QColor StickPlotView::CurrentColour(0xe0, 0x20, 0x20);
const QColor StickPlotView::RestColour(0x10, 0x80, 0x30);
const QColor StickPlotView::DeclaredDeadZoneColour(0xe6, 0xe6, 0xe6);
const QColor StickPlotView::SuggestedDeadZoneColour(0xf0, 0x8c, 0x00);

namespace {

bool samePoint(const StickPlot::Point &a, const StickPlot::Point &b)
{
    return a.x == b.x && a.y == b.y;
}

bool samePoints(const std::vector<StickPlot::Point> &a, const std::vector<StickPlot::Point> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), samePoint);
}

bool samePlot(const StickPlot &a, const StickPlot &b)
{
    return a.label == b.label && a.sectorRadius == b.sectorRadius && samePoints(a.trail, b.trail)
           && samePoint(a.current, b.current) && samePoints(a.restPoints, b.restPoints) && a.declaredDeadZone == b.declaredDeadZone
           && a.suggestedDeadZone == b.suggestedDeadZone;
}

QPointF onPicture(double x, double y)
{
    return {StickPlotView::Centre + x * StickPlotView::Radius, StickPlotView::Centre + y * StickPlotView::Radius};
}

QPointF onPicture(const StickPlot::Point &p)
{
    return onPicture(p.x, p.y);
}

void circle(QPainter &painter, double radius)
{
    const double r = radius * StickPlotView::Radius;
    painter.drawEllipse(QPointF(StickPlotView::Centre, StickPlotView::Centre), r, r);
}

} // namespace

StickPlotView::StickPlotView(QWidget *parent) : QWidget(parent), m_picture(Side, Side, QImage::Format_RGB32)
{
    setFixedSize(Side, Side);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_picture.fill(Qt::white);
}

void StickPlotView::setPlot(const StickPlot &plot)
{
    if (m_drawn && samePlot(plot, m_plot))
        return;
    m_plot = plot;
    draw();
    m_drawn = true;
    update();
}

void StickPlotView::draw()
{
    ++m_draws;
    m_picture.fill(Qt::white);
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::Antialiasing);

    // The declared dead zone, filled: inside it the driver reports centre.
    p.setPen(Qt::NoPen);
    p.setBrush(DeclaredDeadZoneColour);
    if (m_plot.declaredDeadZone > 0)
        circle(p, m_plot.declaredDeadZone);

    // The axes and the unit circle crisp, a pixel wide.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1));
    p.drawLine(onPicture(-1.05, 0), onPicture(1.05, 0));
    p.drawLine(onPicture(0, -1.05), onPicture(0, 1.05));
    p.setPen(QPen(CircleColour, 1));
    circle(p, 1);
    p.setRenderHint(QPainter::Antialiasing);

    if (m_plot.suggestedDeadZone) {
        p.setPen(QPen(SuggestedDeadZoneColour, 1.5, Qt::DashLine));
        circle(p, *m_plot.suggestedDeadZone);
    }

    // The last second, under the outline: where the stick went lately.
    if (m_plot.trail.size() > 1) {
        QPainterPath trail(onPicture(m_plot.trail.front()));
        for (std::size_t i = 1; i < m_plot.trail.size(); ++i)
            trail.lineTo(onPicture(m_plot.trail[i]));
        p.setPen(QPen(TrailColour, 1));
        p.drawPath(trail);
    }

    // The outline reached so far, through each sector's furthest point;
    // unreached sectors leave gaps.
    const int sectors = int(m_plot.sectorRadius.size());
    const auto sectorPoint = [&](int k) {
        const double a = (k + 0.5) * 2 * std::numbers::pi / sectors;
        const double r = m_plot.sectorRadius[std::size_t(k)];
        return onPicture(r * std::cos(a), -r * std::sin(a));
    };
    p.setPen(QPen(OutlineColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int k = 0; k < sectors; ++k) {
        const int next = (k + 1) % sectors;
        if (m_plot.sectorRadius[std::size_t(k)] <= 0)
            continue;
        if (m_plot.sectorRadius[std::size_t(next)] > 0)
            p.drawLine(sectorPoint(k), sectorPoint(next));
        else
            p.drawPoint(sectorPoint(k));
    }

    p.setPen(QPen(RestColour, 1.5));
    for (const StickPlot::Point &rest : m_plot.restPoints) {
        const QPointF c = onPicture(rest);
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
    }

    p.setPen(Qt::NoPen);
    p.setBrush(CurrentColour);
    p.drawEllipse(onPicture(m_plot.current), 3.5, 3.5);

    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawText(QRect(4, 2, Side - 8, 16), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(m_plot.label));
}

void StickPlotView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}
