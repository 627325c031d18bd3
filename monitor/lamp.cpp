#include "lamp.h"

#include "canvas.h"
#include "colours.h"

#include <QImage>
#include <QPainter>

Lamp::Lamp(QWidget *parent) : QWidget(parent), m_pen(Colours::buttonFace(*this)), m_brush(m_pen) {}

void Lamp::setBrushColor(const QColor &color)
{
    m_brush = color;
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    // Drawn with the canvas ellipse so that a lamp and the POV discs follow
    // the same pixel rules.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Canvas canvas(&image);
    canvas.Pen.Color = m_pen;
    canvas.Brush.Color = m_brush;
    canvas.Ellipse(0, 0, width(), height());
    QPainter(this).drawImage(0, 0, image);
}
