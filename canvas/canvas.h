#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <utility>

// A rectangle that holds its left and top edges and leaves out its right and
// bottom edges: (0, 0, 3, 2) is 3 pixels wide and 2 high.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// A raster drawing surface over one 32-bit QImage, with the pen, fill and
// font that the monitor's drawing code sets before each primitive.
//
// Every pixel rule lives here. Coordinates name pixels; a point is the centre
// of its pixel.
// - lineTo, 1-pixel pen: one pixel per step along the longer axis, from the
//   current point up to but not including the end point; on the shorter axis
//   the pixel nearest the true line, a tie going away from the start. Lines
//   of any length are clipped to the image before stepping, so points far
//   outside cost no more than points inside and paint the same pixels inside.
// - lineTo, wider pen: the pixels whose centres lie in the stroke rectangle,
//   as wide as the pen and centred on the line, with flat ends: from the
//   start (included) to the end (left out), across from -width/2 (included)
//   to +width/2 (left out) measured to the left of the direction of travel.
// - fillRect, drawEllipse: boxes include left/top, exclude right/bottom. An
//   ellipse covers the pixels whose centres lie inside the ellipse inscribed
//   in its box; the outline is the covered pixels within pen().width steps
//   (4-neighbour) of an uncovered one.
// - drawText: two-coloured glyphs (no antialiasing) on an opaque box as wide
//   as the text's advance and as high as the font's cell.
class Canvas
{
public:
    struct Pen {
        QColor color = Qt::black;
        int width = 1;
    };
    struct Font {
        QString family;     // a new canvas has the default face
        int height = 0;     // cell height in pixels (ascent + descent)
        bool bold = false;
        QColor color;       // a new canvas has the window-text colour
    };

    explicit Canvas(QImage *image);

    const Pen &pen() const { return m_pen; }
    void setPen(const Pen &pen) { m_pen = pen; }
    // The fill of boxes, ellipses and text backgrounds: always solid.
    QColor brush() const { return m_brush; }
    void setBrush(const QColor &color) { m_brush = color; }
    const Font &font() const { return m_font; }
    void setFont(const Font &font) { m_font = font; }

    QPoint penPosition() const { return m_penPosition; }

    void moveTo(int x, int y);
    // From the current point to (x, y), which becomes the current point.
    void lineTo(int x, int y);
    void fillRect(const Rect &rect);
    // Copies source's sourceRect onto destRect here (equal sizes). Works on
    // the same canvas with overlapping rectangles, as if the whole source
    // were read first.
    void copyRect(const Rect &destRect, const Canvas &source, const Rect &sourceRect);
    // Outline with the pen, inside with the fill; the corners may be given
    // in either order.
    void drawEllipse(const Rect &box);
    // Top-left corner at (x, y), font colour on an opaque fill-coloured box.
    void drawText(int x, int y, const QString &text);

    // The QFont that font() describes: its pixel size is the largest whose
    // cell (QFontMetrics::height()) is no taller than font().height.
    QFont qfont() const;

    QImage *image() const { return m_image; }
    // Called after every primitive that changed pixels (an image widget
    // repaints itself from it).
    const std::function<void()> &changeHandler() const { return m_changeHandler; }
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

private:
    void changed();
    void thinLine(QPoint from, QPoint to);
    void wideLine(QPoint from, QPoint to, int width);

    QImage *m_image;
    QPoint m_penPosition;
    Pen m_pen;
    QColor m_brush = Qt::white;
    Font m_font;
    std::function<void()> m_changeHandler;

    // The last font asked for, so that a steady font is looked up once.
    mutable Font m_resolvedFor;
    mutable QFont m_resolved;
    mutable bool m_resolvedValid = false;
};

// The default face and cell height of a new canvas.
QString defaultFontName();
int defaultFontHeight();
