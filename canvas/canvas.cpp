#include "canvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

QString defaultFontName()
{
    return QStringLiteral("Liberation Sans");
}

int defaultFontHeight()
{
    return 13;
}

Canvas::Canvas(QImage *image) : m_image(image)
{
    Font.Name = defaultFontName();
    Font.Height = defaultFontHeight();
    Font.Color = QGuiApplication::palette().color(QPalette::WindowText);
}

QFont Canvas::qfont() const
{
    QFont font(Font.Name);
    font.setPixelSize(qMax(1, Font.Height));
    font.setBold(Font.Bold);
    return font;
}

void Canvas::changed()
{
    if (OnChange)
        OnChange();
}

void Canvas::MoveTo(int x, int y)
{
    m_penPos = QPoint(x, y);
}

void Canvas::LineTo(int x, int y)
{
    {
        QPainter painter(m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Pen.Color, Pen.Width <= 1 ? 0 : Pen.Width, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(m_penPos, QPoint(x, y));
    }
    m_penPos = QPoint(x, y);
    changed();
}

void Canvas::FillRect(const Rect &rect)
{
    {
        QPainter painter(m_image);
        painter.fillRect(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)),
                         Brush.Color);
    }
    changed();
}

void Canvas::CopyRect(const Rect &destRect, const Canvas &source, const Rect &sourceRect)
{
    const QRect from(QPoint(sourceRect.Left, sourceRect.Top),
                     QPoint(sourceRect.Right - 1, sourceRect.Bottom - 1));
    const QImage copy = source.m_image->copy(from);
    {
        QPainter painter(m_image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(destRect.Left, destRect.Top), copy);
    }
    changed();
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    {
        QPainter painter(m_image);
        painter.setPen(QPen(Pen.Color, Pen.Width <= 1 ? 0 : Pen.Width));
        painter.setBrush(Brush.Color);
        painter.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 2, y2 - 2)));
    }
    changed();
}

void Canvas::TextOut(int x, int y, const QString &text)
{
    {
        QPainter painter(m_image);
        const QFont font = qfont();
        const QFontMetrics metrics(font);
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), Brush.Color);
        painter.setFont(font);
        painter.setPen(Font.Color);
        painter.drawText(x, y + metrics.ascent(), text);
    }
    changed();
}
