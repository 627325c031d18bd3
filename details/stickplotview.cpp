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
    const bool sameStick = m_drawn && plot.label == m_plot.label && plot.declaredDeadZone == m_plot.declaredDeadZone;
    // Reaches further by less than a quarter of a pixel do not show.
    std::array<int, 72> outline{};
    for (std::size_t k = 0; k < outline.size(); ++k)
        outline[k] = int(std::lround(plot.sectorRadius[k] * Radius * 4));
    const bool sameOutline =
        sameStick && outline == m_outlineDrawn && plot.suggestedDeadZone == m_plot.suggestedDeadZone;
    m_outlineDrawn = outline;
    m_plot = plot;
    if (!sameStick)
        drawBackground();
    if (!sameOutline)
        drawOutline();
    draw();
    m_drawn = true;
    update();
}

void StickPlotView::drawBackground()
{
    m_background = QImage(Side, Side, QImage::Format_RGB32);
    m_background.fill(Qt::white);
    QPainter p(&m_background);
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

    p.setPen(Qt::black);
    p.drawText(QRect(4, 2, Side - 8, 16), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(m_plot.label));
}

void StickPlotView::drawOutline()
{
    m_outline = QImage(Side, Side, QImage::Format_ARGB32_Premultiplied);
    m_outline.fill(Qt::transparent);
    QPainter p(&m_outline);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_plot.suggestedDeadZone) {
        p.setPen(QPen(SuggestedDeadZoneColour, 1.5, Qt::DashLine));
        circle(p, *m_plot.suggestedDeadZone);
    }

    // A line through each sector's furthest point, one per run of reached
    // sectors, gaps where none is.
    const int sectors = int(m_plot.sectorRadius.size());
    const auto reached = [&](int k) { return m_plot.sectorRadius[std::size_t((k + sectors) % sectors)] > 0; };
    const auto sectorPoint = [&](int k) {
        const double a = (k + 0.5) * 2 * std::numbers::pi / sectors;
        const double r = m_plot.sectorRadius[std::size_t(k % sectors)];
        return onPicture(r * std::cos(a), -r * std::sin(a));
    };
    p.setPen(QPen(OutlineColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (std::all_of(m_plot.sectorRadius.begin(), m_plot.sectorRadius.end(), [](double r) { return r > 0; })) {
        // Reached all round: one closed line.
        m_points.clear();
        for (int k = 0; k < sectors; ++k)
            m_points.push_back(sectorPoint(k));
        p.drawPolygon(m_points.data(), int(m_points.size()));
    } else {
        for (int k = 0; k < sectors; ++k) {
            if (!reached(k) || reached(k - 1))
                continue;
            m_points.clear();
            for (int j = k; j < k + sectors && reached(j); ++j)
                m_points.push_back(sectorPoint(j));
            if (m_points.size() == 1)
                p.drawPoint(m_points.front());
            else
                p.drawPolyline(m_points.data(), int(m_points.size()));
        }
    }
}

void StickPlotView::draw()
{
    ++m_draws;
    m_picture = m_background.copy();
    QPainter p(&m_picture);

    // The suggested dead zone and the outline reached so far, which change
    // only as the stick rests or reaches further.
    p.drawImage(0, 0, m_outline);

    // Over the outline: the last second, where the stick went lately, which
    // runs along the outline while the stick is circled at its edge. A
    // thousand points a second, so drawn plainly rather than smoothed.
    if (m_plot.trail.size() > 1) {
        m_points.resize(m_plot.trail.size());
        for (std::size_t i = 0; i < m_plot.trail.size(); ++i)
            m_points[i] = onPicture(m_plot.trail[i]);
        // A cosmetic pen takes the rasteriser's line path, not the stroker.
        QPen trail(TrailColour, 0);
        p.setPen(trail);
        p.drawPolyline(m_points.data(), int(m_points.size()));
    }
    p.setRenderHint(QPainter::Antialiasing);

    p.setPen(QPen(RestColour, 1.5));
    for (const StickPlot::Point &rest : m_plot.restPoints) {
        const QPointF c = onPicture(rest);
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
    }

    p.setPen(Qt::NoPen);
    p.setBrush(CurrentColour);
    p.drawEllipse(onPicture(m_plot.current), 3.5, 3.5);
}

void StickPlotView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}
