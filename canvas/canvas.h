#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>

// A rectangle that holds its left and top edges and leaves out its right and
// bottom edges: (0, 0, 3, 2) is 3 pixels wide and 2 high.
struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// A raster drawing surface over one 32-bit QImage, with the pen, fill, font
// and copy mode that the monitor's drawing code sets before each primitive.
//
// Every pixel rule lives here. Coordinates name pixels; a point is the centre
// of its pixel.
// - LineTo, 1-pixel pen: one pixel per step along the longer axis, from the
//   current point up to but not including the end point; on the shorter axis
//   the pixel nearest the true line, a tie going away from the start. Lines
//   of any length are clipped to the image before stepping, so points far
//   outside cost no more than points inside and paint the same pixels inside.
// - LineTo, wider pen: the pixels whose centres lie in the stroke rectangle,
//   as wide as the pen and centred on the line, with flat ends: from the
//   start (included) to the end (left out), across from -width/2 (included)
//   to +width/2 (left out) measured to the left of the direction of travel.
// - FillRect, Ellipse: boxes include left/top, exclude right/bottom. An
//   ellipse covers the pixels whose centres lie inside the ellipse inscribed
//   in its box; the outline is the covered pixels within Pen.Width steps
//   (4-neighbour) of an uncovered one.
// - TextOut: two-coloured glyphs (no antialiasing) on an opaque box as wide
//   as the text's advance and as high as the font's cell.
class Canvas
{
public:
    enum class CopyMode { SourceCopy };

    struct PenState {
        QColor Color = Qt::black;
        int Width = 1;
    };
    struct BrushState {
        QColor Color = Qt::white; // always a solid fill
    };
    struct FontState {
        QString Name;       // face; a new canvas has the default face
        int Height = 0;     // cell height in pixels (ascent + descent)
        bool Bold = false;
        QColor Color;       // a new canvas has the window-text colour
    };

    explicit Canvas(QImage *image);

    PenState Pen;
    BrushState Brush;
    FontState Font;
    CopyMode Mode = CopyMode::SourceCopy;

    QPoint PenPos() const { return m_penPos; }

    void MoveTo(int x, int y);
    // From the current point to (x, y), which becomes the current point.
    void LineTo(int x, int y);
    void FillRect(const Rect &rect);
    // Copies source's sourceRect onto destRect here (equal sizes). Works on
    // the same canvas with overlapping rectangles, as if the whole source
    // were read first.
    void CopyRect(const Rect &destRect, const Canvas &source, const Rect &sourceRect);
    // Outline with the pen, inside with the fill, in the box (x1, y1, x2, y2).
    void Ellipse(int x1, int y1, int x2, int y2);
    // Top-left corner at (x, y), font colour on an opaque fill-coloured box.
    void TextOut(int x, int y, const QString &text);

    // The QFont that Font describes: its pixel size is the largest whose
    // cell (QFontMetrics::height()) is no taller than Font.Height.
    QFont qfont() const;

    QImage *image() const { return m_image; }
    // Called after every primitive that changed pixels (an image widget
    // repaints itself from it).
    std::function<void()> OnChange;

private:
    void changed();
    void thinLine(QPoint from, QPoint to);
    void wideLine(QPoint from, QPoint to, int width);

    QImage *m_image;
    QPoint m_penPos;

    // The last font asked for, so that a steady font is looked up once.
    mutable FontState m_fontFor;
    mutable QFont m_font;
    mutable bool m_fontValid = false;
};

// The default face and cell height of a new canvas.
QString defaultFontName();
int defaultFontHeight();
