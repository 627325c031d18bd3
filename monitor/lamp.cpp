#include "lamp.h"

#include "canvas.h"
#include "colours.h"

#include <QEvent>
#include <QPainter>

Lamp::Lamp(QWidget *parent) : QWidget(parent), m_pen(Colours::buttonFace(*this)), m_brush(m_pen)
{
    // The lamp paints its corners with what its parent shows there itself,
    // so a lamp that changes colour repaints alone and not the group box's
    // frame and caption under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Lamp::setBrushColor(const QColor &color)
{
    m_brush = color;
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    // Drawn with the canvas ellipse so that a lamp and the POV discs follow
    // the same pixel rules.
    QImage image = behind();
    Canvas canvas(&image);
    canvas.setPen({m_pen, 1});
    canvas.setBrush(m_brush);
    canvas.drawEllipse({0, 0, width(), height()});
    QPainter(this).drawImage(0, 0, image);
}

const QImage &Lamp::behind()
{
    if (m_behind.size() != size()) {
        m_behind = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_behind.fill(Qt::transparent);
        // The parent alone, without its children, as the window paints it.
        if (QWidget *parent = parentWidget())
            parent->render(&m_behind, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    return m_behind;
}

void Lamp::changeEvent(QEvent *event)
{
    // Whatever may change how the parent looks is taken again.
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        m_behind = QImage();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void Lamp::moveEvent(QMoveEvent *event)
{
    m_behind = QImage();
    QWidget::moveEvent(event);
}

void Lamp::resizeEvent(QResizeEvent *event)
{
    m_behind = QImage();
    QWidget::resizeEvent(event);
}
