/*
 * Checks the drawing surface pixel by pixel, without comparing against stored pictures. Most tests
 * draw on a small image through a Canvas, turn the result into rows of characters with art(), and
 * compare those with rows written by hand, with an independently computed image, or with a cut-out
 * from a larger drawing. The data slots supply named rows that the test slot of the same name
 * fetches. Expected positions rest on half-open geometry: a line's end point and a rectangle's
 * right and bottom edges stay unpainted. Several rows use coordinates near the limits of int to
 * exercise clipping.
 */
#include "bitmap.h"
#include "canvas.h"
#include "imageview.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

#include <climits>
#include <cstdint>

namespace {

const QRgb Background = qRgb(200, 200, 200);
const QRgb PenColour = qRgb(255, 0, 0);
const QRgb FillColour = qRgb(0, 0, 255);

// A new QImage has undefined contents, so the fill must come before anything is drawn or compared.
QImage blank(int width, int height, QRgb colour = Background)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The image as rows of text: '#' pen, 'o' fill, '.' background, '?' other.
QStringList art(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            // Full alpha is forced on both sides, so only red, green and blue decide the
            // character. The parentheses around the colours below matter, since == binds tighter
            // than |.
            const QRgb p = image.pixel(x, y) | 0xff000000;
            row += p == (PenColour | 0xff000000)    ? QLatin1Char('#')
                   : p == (FillColour | 0xff000000) ? QLatin1Char('o')
                   : p == (Background | 0xff000000) ? QLatin1Char('.')
                                                    : QLatin1Char('?');
        }
        rows << row;
    }
    return rows;
}

// The canvas paints straight into the local image through the pointer. It is declared after the
// image, so it is destroyed first and does not outlive what it points at.
QImage drawLine(int width, int height, QPoint from, QPoint to, int penWidth = 1)
{
    QImage image = blank(width, height);
    Canvas canvas(&image);
    canvas.setPen({QColor::fromRgb(PenColour), penWidth});
    canvas.moveTo(from.x(), from.y());
    canvas.lineTo(to.x(), to.y());
    return image;
}

// The 1-pixel rule written out plainly: for each major coordinate inside
// the image, the step it belongs to and the nearest minor coordinate, ties
// away from the start.
QImage referenceLine(int width, int height, QPoint from, QPoint to)
{
    QImage image = blank(width, height);
    // The differences are taken in 64 bits because INT_MAX - INT_MIN does not fit an int.
    const std::int64_t dx = std::int64_t(to.x()) - from.x(), dy = std::int64_t(to.y()) - from.y();
    const std::int64_t steps = std::max(std::abs(dx), std::abs(dy));
    // An exact diagonal counts as x-major; both choices give the same pixels there, as the minor
    // offset equals the step.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t aLimit = xMajor ? width : height;
    // The loop walks the image's own columns or rows, not the line's steps, so a line four
    // thousand million steps long costs at most 16 rounds on a 16 x 12 image. A zero-length line
    // has no steps and skips the loop, which also keeps the division below from dividing by zero.
    for (std::int64_t a = 0; a < aLimit && steps > 0; ++a) {
        const std::int64_t a0 = xMajor ? from.x() : from.y(), da = xMajor ? dx : dy;
        const std::int64_t b0 = xMajor ? from.y() : from.x(), db = xMajor ? dy : dx;
        // The step number counts from the start in the direction of travel, so it is negative
        // before the start. Step number steps is the end point, which the next test leaves out.
        const std::int64_t i = da > 0 ? a - a0 : a0 - a;
        if (i < 0 || i >= steps)
            continue;
        // Rounds i * |db| / steps to the nearest integer, halves upwards, by adding half a divisor
        // first. For (0, 0) to (4, 1), step 1 gives (2 + 4) / 8 = 0 and step 2 gives (4 + 4) / 8 =
        // 1. The sign is put back afterwards, so that a half goes away from the start in both
        // directions. With differences near 2^32 the doubled product reaches about 2^65, hence the
        // 128-bit type.
        const __int128 offset = (__int128(2) * i * std::abs(db) + steps) / (__int128(2) * steps);
        const __int128 b = b0 + (db < 0 ? -offset : offset);
        const __int128 bLimit = xMajor ? height : width;
        if (b >= 0 && b < bLimit)
            image.setPixel(int(xMajor ? a : b), int(xMajor ? b : a), PenColour);
    }
    return image;
}

} // namespace

// Lets a Rect be stored in a test data column and fetched again by type.
Q_DECLARE_METATYPE(Rect)

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds tests through the private slots. A slot ending in _data runs first and fills
    // the table, then the slot without the ending runs once per row; slots with no such partner
    // run once. Renaming one of a pair without the other breaks the link.
    void newBitmapIsWhite_data();
    void newBitmapIsWhite();
    void imageViewOpaque_data();
    void imageViewOpaque();
    void newCanvasDefaults();
    void fontCellHeight_data();
    void fontCellHeight();
    void thinLine_data();
    void thinLine();
    void wideLine_data();
    void wideLine();
    void farLine_data();
    void farLine();
    void clippedLineMatchesUnclipped_data();
    void clippedLineMatchesUnclipped();
    void wideLineFarAway();
    void fillRect_data();
    void fillRect();
    void copyRect_data();
    void copyRect();
    void drawEllipse_data();
    void drawEllipse();
    void clippedEllipseMatchesUnclipped();
    void drawText_data();
    void drawText();
};

void TestCanvas::newBitmapIsWhite_data()
{
    // This text selects the branch in the test, so it must match the strings compared there; a
    // value matching neither falls through to the sized constructor.
    QTest::addColumn<QString>("made");
    QTest::addColumn<QSize>("size");
    QTest::newRow("constructed") << "constructed" << QSize(593, 239);
    QTest::newRow("height, then width") << "height, then width" << QSize(593, 239);
    QTest::newRow("image view picture") << "image view" << QSize(105, 95);
}

void TestCanvas::newBitmapIsWhite()
{
    QFETCH(QString, made);
    QFETCH(QSize, size);
    QImage image;
    if (made == QLatin1String("image view")) {
        ImageView view;
        view.resize(size);
        // There is no picture until canvas() is first asked for; that call makes one of the view's
        // current size, which is why the resize comes earlier.
        QVERIFY(!view.hasPicture());
        image = view.canvas().image()->copy();
        QVERIFY(view.hasPicture());
    } else if (made == QLatin1String("height, then width")) {
        Bitmap bitmap;
        // The height is given while the width is still unset, and it has to survive until the
        // width arrives; the comparison below checks both.
        bitmap.setHeight(size.height());
        bitmap.setWidth(size.width());
        QCOMPARE(QSize(bitmap.width(), bitmap.height()), size);
        image = bitmap.image();
    } else {
        Bitmap bitmap(size.width(), size.height());
        image = bitmap.image();
    }
    QCOMPARE(image.size(), size);
    QImage white(size, QImage::Format_RGB32);
    white.fill(Qt::white);
    // Both images are brought to one format, so the test does not depend on the format the bitmap
    // uses internally.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), white);
}

void TestCanvas::imageViewOpaque_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QSize>("resizedTo");
    QTest::addColumn<bool>("opaque");
    // Opaque only while its picture covers it: elsewhere the parent shows.
    QTest::newRow("no picture") << false << QSize(105, 95) << false;
    QTest::newRow("picture of its size") << true << QSize(105, 95) << true;
    QTest::newRow("shrunk") << true << QSize(50, 40) << true;
    // One extra column is enough to lose opacity, and the next row tries one extra row, so each
    // axis is checked at its boundary separately.
    QTest::newRow("grown wider") << true << QSize(106, 95) << false;
    QTest::newRow("grown taller") << true << QSize(105, 96) << false;
}

void TestCanvas::imageViewOpaque()
{
    QFETCH(bool, withPicture);
    QFETCH(QSize, resizedTo);
    QFETCH(bool, opaque);
    ImageView view;
    view.resize(105, 95);
    // A visible widget gets its resize event at once, a hidden one only when it is shown. Showing
    // first means the later resize has taken effect by the time the attribute is compared.
    view.show();
    QVERIFY(!view.testAttribute(Qt::WA_OpaquePaintEvent));
    if (withPicture)
        view.canvas();
    view.resize(resizedTo);
    QCOMPARE(view.testAttribute(Qt::WA_OpaquePaintEvent), opaque);
}

void TestCanvas::newCanvasDefaults()
{
    Bitmap bitmap(4, 4);
    const Canvas &canvas = bitmap.canvas();
    QCOMPARE(canvas.pen().color, QColor(0, 0, 0));
    QCOMPARE(canvas.pen().width, 1);
    QCOMPARE(canvas.brush(), QColor(255, 255, 255));
    QCOMPARE(canvas.font().family, QStringLiteral("Liberation Sans"));
    QCOMPARE(canvas.font().height, 13);
    QCOMPARE(canvas.font().bold, false);
    // The default text colour follows the application's palette, unlike the fixed black pen and
    // white brush.
    QCOMPARE(canvas.font().color, QGuiApplication::palette().color(QPalette::WindowText));
    QCOMPARE(canvas.penPosition(), QPoint(0, 0));
    // The face is really there, not a fallback.
    QCOMPARE(QFontInfo(canvas.qfont()).family(), QStringLiteral("Liberation Sans"));
}

void TestCanvas::fontCellHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("cell");
    QTest::newRow("prompt 25 bold") << 25 << true << 25;
    QTest::newRow("25 regular") << 25 << false << 25;
    QTest::newRow("16 bold") << 16 << true << 16;
    // No size of the face has a 13-pixel cell (11 px gives 12, 12 px 14):
    // the largest cell not taller is taken.
    QTest::newRow("default 13") << 13 << false << 12;
}

void TestCanvas::fontCellHeight()
{
    QFETCH(int, height);
    QFETCH(bool, bold);
    QFETCH(int, cell);
    QImage image = blank(4, 4);
    Canvas canvas(&image);
    // Starts from the current font and changes two fields, so the family stays the default one
    // that the last check expects.
    Canvas::Font font = canvas.font();
    font.height = height;
    font.bold = bold;
    canvas.setFont(font);
    const QFont resolved = canvas.qfont();
    QCOMPARE(QFontMetrics(resolved).height(), cell);
    QCOMPARE(resolved.bold(), bold);
    QCOMPARE(QFontInfo(resolved).family(), QStringLiteral("Liberation Sans"));
}

void TestCanvas::thinLine_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QStringList>("expected");
    // 8 x 5 images; the end point is never painted.
    QTest::newRow("right") << QPoint(1, 2) << QPoint(5, 2)
                           << QStringList{"........", "........", ".####...", "........", "........"};
    QTest::newRow("left") << QPoint(5, 2) << QPoint(1, 2)
                          << QStringList{"........", "........", "..####..", "........", "........"};
    QTest::newRow("down") << QPoint(3, 0) << QPoint(3, 4)
                          << QStringList{"...#....", "...#....", "...#....", "...#....", "........"};
    QTest::newRow("up") << QPoint(3, 4) << QPoint(3, 0)
                        << QStringList{"........", "...#....", "...#....", "...#....", "...#...."};
    QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(3, 3)
                              << QStringList{"#.......", ".#......", "..#.....", "........", "........"};
    // A tie goes away from the start: the two directions differ at x = 2.
    QTest::newRow("shallow, tie") << QPoint(0, 0) << QPoint(4, 1)
                                  << QStringList{"##......", "..##....", "........", "........", "........"};
    QTest::newRow("shallow reversed") << QPoint(4, 1) << QPoint(0, 0)
                                      << QStringList{".##.....", "...##...", "........", "........", "........"};
    // Here y is the major axis: step 1 gives x = (2 + 3) / 6 = 0 and step 2 gives (4 + 3) / 6 = 1,
    // so the column changes at row 2. Row 3 is the end point and stays blank.
    QTest::newRow("steep") << QPoint(0, 0) << QPoint(1, 3)
                           << QStringList{"#.......", "#.......", ".#......", "........", "........"};
    // The chart's segment shape: from (W - 3, y0) to (W - 1, y1).
    QTest::newRow("chart segment") << QPoint(5, 0) << QPoint(7, 5)
                                   << QStringList{".....#..", ".....#..", "......#.", "......#.", ".......#"};
    QTest::newRow("zero length") << QPoint(3, 3) << QPoint(3, 3)
                                 << QStringList{"........", "........", "........", "........", "........"};
    // The part left of the image is cut off without moving the rest: columns 0 to 2 are painted,
    // and column 3 is the end point.
    QTest::newRow("starts outside") << QPoint(-3, 1) << QPoint(3, 1)
                                    << QStringList{"........", "###.....", "........", "........", "........"};
    QTest::newRow("ends outside") << QPoint(5, 3) << QPoint(12, 3)
                                  << QStringList{"........", "........", "........", ".....###", "........"};
}

void TestCanvas::thinLine()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QStringList, expected);
    QImage image = blank(8, 5);
    Canvas canvas(&image);
    canvas.setPen({QColor::fromRgb(PenColour), 1});
    canvas.moveTo(from.x(), from.y());
    canvas.lineTo(to.x(), to.y());
    QCOMPARE(art(image), expected);
    // The pen moves to the end point although that pixel is not painted, even when it lies outside
    // the image. A chain of lineTo calls therefore paints each joint as the start of the next
    // segment.
    QCOMPARE(canvas.penPosition(), to);
}

void TestCanvas::wideLine_data()
{
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QStringList>("expected");
    // 7 x 7 images.
    QTest::newRow("3 wide across the image") << 3 << QPoint(0, 3) << QPoint(7, 3)
        << QStringList{".......", ".......", "#######", "#######", "#######", ".......", "......."};
    // The ends are cut square and follow the same rule as thin lines: columns 2 to 4 are painted
    // and column 5 is not. The width of 3 covers the line's own row and one on either side.
    QTest::newRow("3 wide, flat ends") << 3 << QPoint(2, 3) << QPoint(5, 3)
        << QStringList{".......", ".......", "..###..", "..###..", "..###..", ".......", "......."};
    QTest::newRow("3 wide up") << 3 << QPoint(3, 5) << QPoint(3, 1)
        << QStringList{".......", ".......", "..###..", "..###..", "..###..", "..###..", "......."};
    // Across, the left side of travel (here above) is the excluded edge.
    QTest::newRow("2 wide right") << 2 << QPoint(0, 3) << QPoint(7, 3)
        << QStringList{".......", ".......", ".......", "#######", "#######", ".......", "......."};
    // Travelling left, the excluded side is below, so rows 2 and 3 are painted where the rightward
    // stroke took rows 3 and 4. Column 0 is blank because it holds the end point.
    QTest::newRow("2 wide left") << 2 << QPoint(7, 3) << QPoint(0, 3)
        << QStringList{".......", ".......", ".######", ".######", ".......", ".......", "......."};
    // A pixel lies |x - y| / √2 from the line, and half the width is 1: one column off is 0.71 and
    // painted, two columns off is 1.41 and not. The end cut removes (5, 5) but keeps (4, 5) and
    // (5, 4), which project just short of it.
    QTest::newRow("2 wide diagonal") << 2 << QPoint(1, 1) << QPoint(5, 5)
        << QStringList{".......", ".##....", ".###...", "..###..", "...###.", "....#..", "......."};
    // A 3-4-5 line puts pixel centres exactly on both stroke edges: the
    // right-hand one at (2, 4) is painted, the left-hand one at (3, 2) not.
    QTest::newRow("2 wide 3-4-5") << 2 << QPoint(1, 1) << QPoint(4, 5)
        << QStringList{".......", ".##....", ".##....", "..##...", "..###..", "...#...", "......."};
    QTest::newRow("zero length") << 3 << QPoint(3, 3) << QPoint(3, 3)
        << QStringList{".......", ".......", ".......", ".......", ".......", ".......", "......."};
}

void TestCanvas::wideLine()
{
    QFETCH(int, penWidth);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QStringList, expected);
    QCOMPARE(art(drawLine(7, 7, from, to, penWidth)), expected);
}

void TestCanvas::farLine_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("visible");
    // Only the first few steps are inside the image, and the drift of 4 columns over the whole
    // length rounds to 0 there, so column 5 is painted from row 3 down.
    QTest::newRow("to the last row of int") << QPoint(5, 3) << QPoint(9, INT_MAX) << true;
    QTest::newRow("from the first row of int") << QPoint(9, INT_MIN) << QPoint(2, 7) << true;
    QTest::newRow("corner to corner") << QPoint(INT_MIN, INT_MIN) << QPoint(INT_MAX, INT_MAX) << true;
    QTest::newRow("anti-diagonal") << QPoint(INT_MAX, INT_MIN + 10) << QPoint(INT_MIN + 20, INT_MAX) << true;
    QTest::newRow("steep through") << QPoint(-1000000000, -2000000000) << QPoint(1000000010, 2000000020) << true;
    QTest::newRow("shallow through") << QPoint(INT_MIN, 3) << QPoint(INT_MAX, 9) << true;
    QTest::newRow("passes below") << QPoint(INT_MIN, INT_MAX) << QPoint(INT_MAX, INT_MAX - 5) << false;
    // The column runs from -7 to -1 and so stays left of the image, though the rows cross all of
    // it.
    QTest::newRow("passes beside") << QPoint(-7, INT_MIN) << QPoint(-1, INT_MAX) << false;
}

void TestCanvas::farLine()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, visible);
    const QImage expected = referenceLine(16, 12, from, to);
    // Checks the reference itself first: a row meant to be visible must not pass merely because
    // both images are blank.
    QCOMPARE(expected != blank(16, 12), visible);
    QCOMPARE(art(drawLine(16, 12, from, to)), art(expected));
}

void TestCanvas::clippedLineMatchesUnclipped_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // Each through (8, 6), the middle of the window.
    QTest::newRow("shallow") << QPoint(-300, -150) << QPoint(316, 162);
    QTest::newRow("steep") << QPoint(-115, -244) << QPoint(131, 256);
    QTest::newRow("shallow, leftwards") << QPoint(450, 150) << QPoint(-434, -138);
    QTest::newRow("steep, rising") << QPoint(-29, 196) << QPoint(45, -184);
}

void TestCanvas::clippedLineMatchesUnclipped()
{
    // The same line on a large image, where nothing is clipped, and on a
    // 16 x 12 window into it.
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    // Large enough to bring both ends of each row inside the 1000 x 540 image: x from -434 to 450
    // becomes 66 to 950, and y from -244 to 256 becomes 16 to 516. The cut-out starts at the
    // shift, so its pixel (0, 0) matches (0, 0) of the small image.
    const QPoint shift(500, 260);
    const QImage whole = drawLine(1000, 540, from + shift, to + shift);
    const QImage window = whole.copy(QRect(shift, QSize(16, 12)));
    QVERIFY(window != blank(16, 12));
    QCOMPARE(art(drawLine(16, 12, from, to)), art(window));
}

void TestCanvas::wideLineFarAway()
{
    // A 3-pixel stroke of slope 1 covers |x - y| <= 2; one at row 5 covers
    // rows 4 to 6.
    QImage expected = blank(16, 12);
    // On the slope, two columns off is 2 / √2 = 1.41, within half the width of 1.5, while three
    // columns off is 2.12 and outside. The ends are so far away that their square cuts do not
    // show.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            if (std::abs(x - y) <= 2 || (y >= 4 && y <= 6))
                expected.setPixel(x, y, PenColour);
    QImage image = blank(16, 12);
    Canvas canvas(&image);
    canvas.setPen({QColor::fromRgb(PenColour), 3});
    canvas.moveTo(INT_MIN, INT_MIN);
    canvas.lineTo(INT_MAX, INT_MAX);
    // Moving the pen starts a separate stroke; without it the second line would begin at the far
    // end of the first.
    canvas.moveTo(INT_MIN, 5);
    canvas.lineTo(INT_MAX, 5);
    QCOMPARE(art(image), art(expected));
}

void TestCanvas::fillRect_data()
{
    QTest::addColumn<Rect>("rect");
    QTest::addColumn<QStringList>("expected");
    // The rectangle reads left, top, right, bottom, with right and bottom excluded: columns 1 to 3
    // and rows 2 to 3.
    QTest::newRow("inside") << Rect{1, 2, 4, 4} << QStringList{"......", "......", ".ooo..", ".ooo..", "......"};
    QTest::newRow("one pixel") << Rect{5, 4, 6, 5} << QStringList{"......", "......", "......", "......", ".....o"};
    QTest::newRow("empty") << Rect{3, 1, 3, 4} << QStringList{"......", "......", "......", "......", "......"};
    // Swapped corners are not put in order here and paint nothing, whereas drawEllipse accepts
    // them.
    QTest::newRow("reversed") << Rect{4, 4, 1, 1} << QStringList{"......", "......", "......", "......", "......"};
    QTest::newRow("over the corner") << Rect{-9, -9, 2, 1} << QStringList{"oo....", "......", "......", "......", "......"};
    // The width of this rectangle does not fit an int, so the edges have to be clipped to the
    // image before any subtraction.
    QTest::newRow("beyond every edge") << Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}
                                       << QStringList{"oooooo", "oooooo", "oooooo", "oooooo", "oooooo"};
}

void TestCanvas::fillRect()
{
    QFETCH(Rect, rect);
    QFETCH(QStringList, expected);
    QImage image = blank(6, 5);
    Canvas canvas(&image);
    canvas.setBrush(QColor::fromRgb(FillColour));
    canvas.setPen({QColor::fromRgb(PenColour), 1}); // not used by a fill
    canvas.fillRect(rect);
    QCOMPARE(art(image), expected);
}

void TestCanvas::copyRect_data()
{
    QTest::addColumn<bool>("sameCanvas");
    QTest::addColumn<Rect>("dest");
    QTest::addColumn<Rect>("source");
    QTest::newRow("scroll left by 3, bottom row kept") << true << Rect{0, 0, 17, 10} << Rect{3, 0, 20, 10};
    // Source and destination overlap, with the destination further right. Copying in place from
    // left to right would read pixels already overwritten, so this row and the leftward one need
    // opposite orders.
    QTest::newRow("right by 2") << true << Rect{2, 0, 20, 11} << Rect{0, 0, 18, 11};
    QTest::newRow("down by 1") << true << Rect{0, 1, 20, 11} << Rect{0, 0, 20, 10};
    QTest::newRow("up by 1") << true << Rect{0, 0, 20, 10} << Rect{0, 1, 20, 11};
    QTest::newRow("diagonal down-right") << true << Rect{4, 3, 15, 10} << Rect{2, 1, 13, 8};
    QTest::newRow("onto itself") << true << Rect{5, 5, 9, 9} << Rect{5, 5, 9, 9};
    QTest::newRow("other canvas") << false << Rect{0, 0, 20, 11} << Rect{0, 0, 20, 11};
    // Each destination pixel reads from 12 columns right and 8 rows up. The target limits it to
    // columns 0 to 9 and rows 6 to 10; the source, 20 wide and starting at row 0, narrows that to
    // columns 0 to 7 and rows 8 to 10.
    QTest::newRow("other canvas, clipped both sides") << false << Rect{-4, 6, 10, 20} << Rect{8, -2, 22, 12};
}

void TestCanvas::copyRect()
{
    QFETCH(bool, sameCanvas);
    QFETCH(Rect, dest);
    QFETCH(Rect, source);
    // Every pixel different, so that any misplaced one shows.
    QImage pattern(20, 11, QImage::Format_RGB32);
    // Red alone gives the column and green the row. The largest values are 228, 200 and 163, so no
    // channel wraps past 255 and repeats a colour.
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x * 12, y * 20, 7 * x + 3 * y));
    QImage target = sameCanvas ? pattern.copy() : blank(20, 11);
    // The expected values need the target as it was before the copy, which overwrites it in place.
    const QImage before = target.copy();
    QImage sourceImage = pattern.copy();
    Canvas targetCanvas(&target);
    Canvas sourceCanvas(&sourceImage);
    targetCanvas.copyRect(dest, sameCanvas ? targetCanvas : sourceCanvas, source);

    // Added to a destination pixel, this gives the pixel it should come from. Only the source's
    // left and top are used, so each data row must give both rectangles the same size.
    const QPoint shift(source.left - dest.left, source.top - dest.top);
    const QRect sourceBounds = pattern.rect();
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const bool inDest = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
            const QPoint from = QPoint(x, y) + shift;
            // A destination pixel whose source falls outside the source image keeps its old
            // colour; it is not cleared.
            const QRgb want = inDest && sourceBounds.contains(from) ? pattern.pixel(from) : before.pixel(x, y);
            if (target.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y)));
        }
    }
}

void TestCanvas::drawEllipse_data()
{
    QTest::addColumn<Rect>("box");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<QStringList>("expected");
    const QStringList six{"..........", "...####...", "..#oooo#..", "..#oooo#..", "..#oooo#..",
                          "..#oooo#..", "...####...", "..........", "..........", ".........."};
    // The outline stays inside the box, whose right and bottom edges are excluded: it touches
    // columns 2 and 7 and rows 1 and 6.
    QTest::newRow("6x6") << Rect{2, 1, 8, 7} << 1 << six;
    QTest::newRow("6x6 given bottom-right first") << Rect{8, 7, 2, 1} << 1 << six;
    // The POV discs: a 10 x 10 box.
    QTest::newRow("10x10") << Rect{0, 0, 10, 10} << 1
        << QStringList{"...####...", ".##oooo##.", ".#oooooo#.", "#oooooooo#", "#oooooooo#",
                       "#oooooooo#", "#oooooooo#", ".#oooooo#.", ".##oooo##.", "...####..."};
    // A wider pen grows inwards: the outer edge is the same as with width 1 and the fill shrinks.
    QTest::newRow("10x10, pen 2") << Rect{0, 0, 10, 10} << 2
        << QStringList{"...####...", ".########.", ".##oooo##.", "##oooooo##", "##oooooo##",
                       "##oooooo##", "##oooooo##", ".##oooo##.", ".########.", "...####..."};
    QTest::newRow("no width") << Rect{3, 2, 3, 8} << 1
        << QStringList{"..........", "..........", "..........", "..........", "..........",
                       "..........", "..........", "..........", "..........", ".........."};
}

void TestCanvas::drawEllipse()
{
    QFETCH(Rect, box);
    QFETCH(int, penWidth);
    QFETCH(QStringList, expected);
    QImage image = blank(10, 10);
    Canvas canvas(&image);
    canvas.setPen({QColor::fromRgb(PenColour), penWidth});
    canvas.setBrush(QColor::fromRgb(FillColour));
    canvas.drawEllipse(box);
    QCOMPARE(art(image), expected);
}

void TestCanvas::clippedEllipseMatchesUnclipped()
{
    QImage whole = blank(40, 30);
    Canvas wholeCanvas(&whole);
    QImage corner = blank(12, 9);
    Canvas cornerCanvas(&corner);
    for (Canvas *canvas : {&wholeCanvas, &cornerCanvas}) {
        canvas->setPen({QColor::fromRgb(PenColour), 1});
        canvas->setBrush(QColor::fromRgb(FillColour));
    }
    wholeCanvas.drawEllipse({4, 3, 36, 27});
    cornerCanvas.drawEllipse({-16, -12, 16, 12}); // the same box, 20 and 15 further up-left
    // The cut-out begins at the ellipse's centre, (4 + 36) / 2 = 20 and (3 + 27) / 2 = 15, so it
    // holds part of the lower right quarter, with the outline crossing it.
    QCOMPARE(art(corner), art(whole.copy(20, 15, 12, 9)));
}

void TestCanvas::drawText_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("default font") << 13 << false << QPoint(3, 2);
    QTest::newRow("prompt font") << 25 << true << QPoint(5, 4);
    QTest::newRow("over the top-left corner") << 25 << true << QPoint(-6, -5);
}

void TestCanvas::drawText()
{
    QFETCH(int, height);
    QFETCH(bool, bold);
    QFETCH(QPoint, at);
    const QString text = QStringLiteral("Move Joystick!");
    QImage image = blank(220, 40);
    Canvas canvas(&image);
    canvas.setPen({QColor::fromRgb(PenColour), 1}); // the pen plays no part
    canvas.setBrush(QColor::fromRgb(FillColour));
    Canvas::Font font = canvas.font();
    font.height = height;
    font.bold = bold;
    font.color = QColor(10, 20, 30);
    canvas.setFont(font);
    canvas.drawText(at.x(), at.y(), text);

    const QFontMetrics metrics(canvas.qfont());
    // The given point is the top-left corner of the text's cell, not its baseline. Measuring with
    // the canvas's own resolved font keeps the box in step with the size really used.
    const QRect box(at, QSize(metrics.horizontalAdvance(text), metrics.height()));
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xffffff;
            // Outside the cell the background must be untouched. The comparisons in this loop end
            // the test at the first wrong pixel.
            if (!box.contains(x, y)) {
                QCOMPARE(p, Background & 0xffffff);
                continue;
            }
            // Two colours only: fill or font.
            if (p == (qRgb(10, 20, 30) & 0xffffff))
                ++ink;
            else
                QCOMPARE(p, FillColour & 0xffffff);
        }
    }
    // Without this, a plain filled box with no letters would pass the loop above.
    QVERIFY2(ink > 40, "the text leaves its mark");
}

// Supplies main() with the application object that the fonts, palette and widgets need. The
// generated file is included after the class because it needs the full definition.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
