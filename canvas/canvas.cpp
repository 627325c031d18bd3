#include "canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using Wide = __int128; // products of two 33-bit differences and their sums

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The image's rows for writing, looked up once per primitive: every call of
// QImage::bits() checks whether the pixels must be detached first.
class Rows
{
public:
    explicit Rows(QImage *image) : m_bits(image->bits()), m_stride(image->bytesPerLine()) {}

    QRgb *operator[](std::int64_t y) const { return reinterpret_cast<QRgb *>(m_bits + y * m_stride); }
    void fill(std::int64_t y, std::int64_t x1, std::int64_t x2, QRgb colour) const
    {
        QRgb *row = (*this)[y];
        std::fill(row + x1, row + x2, colour);
    }

private:
    uchar *m_bits;
    qsizetype m_stride;
};

bool isDrawable(const QImage *image)
{
    // Pixels are written directly as 32-bit words.
    return image && !image->isNull() && image->depth() == 32;
}

// The columns of row y (pixel centre y + 0.5) covered by the ellipse
// inscribed in the box x1..x2, y1..y2 (non-empty, normalised): [left, right).
// Inside means ((2x + 1 - x1 - x2) / w)^2 + ((2y + 1 - y1 - y2) / h)^2 <= 1.
struct Span {
    std::int64_t left = 0, right = 0;
};

Span ellipseRow(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::int64_t y)
{
    if (y < y1 || y >= y2)
        return {};
    const std::int64_t w = x2 - x1, h = y2 - y1;
    const std::int64_t b = 2 * y + 1 - y1 - y2;
    std::int64_t maxA;
    // Exact when the box is small enough for the squares to fit 128 bits;
    // larger boxes cannot be seen whole anyway and are computed approximately.
    if (w <= (std::int64_t(1) << 28) && h <= (std::int64_t(1) << 28)) {
        const Wide ww = Wide(w) * w, hh = Wide(h) * h;
        const Wide rest = ww * hh - Wide(b) * b * ww;
        if (rest < 0)
            return {};
        maxA = std::int64_t(std::sqrt(static_cast<long double>(rest)) / h);
        while (maxA > 0 && Wide(maxA) * maxA * hh > rest)
            --maxA;
        while (Wide(maxA + 1) * (maxA + 1) * hh <= rest)
            ++maxA;
    } else {
        const long double t = 1.0L - (static_cast<long double>(b) / h) * (static_cast<long double>(b) / h);
        if (t < 0)
            return {};
        maxA = std::int64_t(std::floor(w * std::sqrt(t)));
    }
    // |2x + 1 - x1 - x2| <= maxA
    const std::int64_t left = -floorDiv(-(x1 + x2 - 1 - maxA), 2);
    const std::int64_t right = floorDiv(x1 + x2 - 1 + maxA, 2) + 1;
    return left < right ? Span{left, right} : Span{};
}

} // namespace

QString defaultFontName()
{
    return QStringLiteral("Liberation Sans");
}

int defaultFontHeight()
{
    // 8 points at 96 dots per inch: a 13-pixel cell.
    return 13;
}

Canvas::Canvas(QImage *image) : m_image(image)
{
    m_font.family = defaultFontName();
    m_font.height = defaultFontHeight();
    m_font.color = QGuiApplication::palette().color(QPalette::WindowText);
}

QFont Canvas::qfont() const
{
    if (m_resolvedValid && m_resolvedFor.family == m_font.family && m_resolvedFor.height == m_font.height
        && m_resolvedFor.bold == m_font.bold)
        return m_resolved;

    QFont font(m_font.family);
    font.setBold(m_font.bold);
    // Two-coloured glyphs: every text pixel is either font or fill colour.
    font.setStyleStrategy(QFont::NoAntialias);
    const int cell = qMax(1, m_font.height);
    int pixels = cell;
    for (; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= cell)
            break;
    }
    font.setPixelSize(pixels);

    m_resolvedFor = m_font;
    m_resolved = font;
    m_resolvedValid = true;
    return m_resolved;
}

void Canvas::changed()
{
    if (m_changeHandler)
        m_changeHandler();
}

void Canvas::moveTo(int x, int y)
{
    m_penPosition = QPoint(x, y);
}

void Canvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    if (isDrawable(m_image)) {
        if (m_pen.width <= 1)
            thinLine(m_penPosition, to);
        else
            wideLine(m_penPosition, to, m_pen.width);
    }
    m_penPosition = to;
    changed();
}

void Canvas::thinLine(QPoint from, QPoint to)
{
    const std::int64_t dx = std::int64_t(to.x()) - from.x();
    const std::int64_t dy = std::int64_t(to.y()) - from.y();
    const std::int64_t steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0)
        return; // the end point alone, which a line leaves out

    // Step along the major axis a; the minor axis b follows the true line.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t a0 = xMajor ? from.x() : from.y();
    const std::int64_t b0 = xMajor ? from.y() : from.x();
    const std::int64_t da = xMajor ? dx : dy;
    const std::int64_t db = xMajor ? dy : dx;
    const std::int64_t aLimit = xMajor ? m_image->width() : m_image->height();
    const std::int64_t bLimit = xMajor ? m_image->height() : m_image->width();
    const std::int64_t sa = da > 0 ? 1 : -1;
    const std::int64_t sb = db < 0 ? -1 : 1;
    const std::int64_t minor = std::abs(db);

    // Only the steps whose major coordinate lies inside the image.
    std::int64_t first, last;
    if (sa > 0) {
        first = std::max<std::int64_t>(0, -a0);
        last = std::min(steps - 1, aLimit - 1 - a0);
    } else {
        first = std::max<std::int64_t>(0, a0 - (aLimit - 1));
        last = std::min(steps - 1, a0);
    }
    if (first > last)
        return;

    // Minor offset at step i: floor((2 i minor + steps) / (2 steps)), the
    // nearest to i * minor / steps with ties away from the start. Started
    // at the first visible step, then carried on by its remainder.
    const std::int64_t twoSteps = 2 * steps;
    const Wide start = Wide(2) * first * minor + steps;
    std::int64_t offset = std::int64_t(start / twoSteps);
    std::int64_t remainder = std::int64_t(start % twoSteps);
    const QRgb colour = m_pen.color.rgb();
    const Rows rows(m_image);
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t b = b0 + sb * offset;
        if (b >= 0 && b < bLimit) {
            const std::int64_t a = a0 + sa * i;
            if (xMajor)
                rows[b][a] = colour;
            else
                rows[a][b] = colour;
        }
        remainder += 2 * minor;
        if (remainder >= twoSteps) {
            remainder -= twoSteps;
            ++offset;
        }
    }
}

void Canvas::wideLine(QPoint from, QPoint to, int width)
{
    const std::int64_t x0 = from.x(), y0 = from.y();
    const std::int64_t dx = std::int64_t(to.x()) - x0;
    const std::int64_t dy = std::int64_t(to.y()) - y0;
    if (dx == 0 && dy == 0)
        return; // a stroke of no length covers nothing
    const int imageWidth = m_image->width();
    const int imageHeight = m_image->height();
    // Wider strokes than the longest line an image can hold look the same
    // inside it; the cap keeps the squares below within 128 bits.
    const std::int64_t w = std::min(width, 1 << 16);
    const std::int64_t major = std::max(std::abs(dx), std::abs(dy));
    const Wide lengthSquared = Wide(dx) * dx + Wide(dy) * dy;

    // Along the line: 0 <= u < L^2. Across: -w L <= 2 v < w L, with L the
    // length; compared through squares, all in exact integers. Since
    // major <= L < 2 major, |2 v| >= 2 w major is outside either way.
    const auto covers = [&](std::int64_t px, std::int64_t py) {
        const std::int64_t qx = px - x0, qy = py - y0;
        const Wide u = Wide(qx) * dx + Wide(qy) * dy;
        if (u < 0 || u >= lengthSquared)
            return false;
        const Wide twiceV = 2 * (Wide(qx) * dy - Wide(qy) * dx);
        const Wide bound = Wide(2) * w * major;
        if (twiceV >= bound || -twiceV >= bound)
            return false;
        const Wide limit = Wide(w) * w * lengthSquared;
        return twiceV >= 0 ? twiceV * twiceV < limit : twiceV * twiceV <= limit;
    };

    const long double length = std::sqrt(static_cast<long double>(lengthSquared));
    const long double halfWidth = w * length / 2;
    const std::int64_t top = std::max<std::int64_t>(0, std::min(y0, y0 + dy) - w);
    const std::int64_t bottom = std::min<std::int64_t>(imageHeight - 1, std::max(y0, y0 + dy) + w);
    const QRgb colour = m_pen.color.rgb();
    const Rows rows(m_image);
    for (std::int64_t py = top; py <= bottom; ++py) {
        // The row's covered interval, first estimated in floating point...
        long double lo = -1e30L, hi = 1e30L;
        const auto bound = [&](long double slope, long double offset, long double from,
                               long double to) {
            // from <= slope * px + offset < to
            if (slope == 0) {
                if (offset < from - 1 || offset > to + 1)
                    lo = 1, hi = 0;
                return;
            }
            long double a = (from - offset) / slope, b = (to - offset) / slope;
            if (a > b)
                std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        };
        const long double qy = static_cast<long double>(py - y0);
        bound(dx, -x0 * static_cast<long double>(dx) + qy * dy, 0, static_cast<long double>(lengthSquared));
        bound(dy, -x0 * static_cast<long double>(dy) - qy * dx, -halfWidth, halfWidth);
        if (lo > hi + 4)
            continue;
        lo = std::clamp(lo, -2.0L, imageWidth + 2.0L);
        hi = std::clamp(hi, -2.0L, imageWidth + 2.0L);
        // ...then settled exactly at both ends.
        std::int64_t left = std::max<std::int64_t>(0, std::int64_t(std::floor(lo)) - 2);
        std::int64_t right = std::min<std::int64_t>(imageWidth - 1, std::int64_t(std::ceil(hi)) + 2);
        while (left <= right && !covers(left, py))
            ++left;
        while (right >= left && !covers(right, py))
            --right;
        if (left <= right)
            rows.fill(py, left, right + 1, colour);
    }
}

void Canvas::fillRect(const Rect &rect)
{
    if (!isDrawable(m_image))
        return;
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.right, m_image->width());
    const int bottom = std::min(rect.bottom, m_image->height());
    if (left < right) {
        const QRgb colour = m_brush.rgb();
        const Rows rows(m_image);
        for (int y = top; y < bottom; ++y)
            rows.fill(y, left, right, colour);
    }
    changed();
}

void Canvas::copyRect(const Rect &destRect, const Canvas &source, const Rect &sourceRect)
{
    const QImage *from = source.m_image;
    if (!isDrawable(m_image) || !isDrawable(from))
        return;
    // Source pixel = destination pixel + shift; clip to both images.
    const std::int64_t shiftX = std::int64_t(sourceRect.left) - destRect.left;
    const std::int64_t shiftY = std::int64_t(sourceRect.top) - destRect.top;
    const std::int64_t left = std::max<std::int64_t>({destRect.left, 0, -shiftX});
    const std::int64_t top = std::max<std::int64_t>({destRect.top, 0, -shiftY});
    const std::int64_t right = std::min<std::int64_t>({destRect.right, m_image->width(), from->width() - shiftX});
    const std::int64_t bottom = std::min<std::int64_t>({destRect.bottom, m_image->height(), from->height() - shiftY});
    if (left < right && top < bottom) {
        const std::size_t bytes = std::size_t(right - left) * sizeof(QRgb);
        const Rows rows(m_image);
        // Read after writing access to this image: on the same image both
        // must see the one detached buffer.
        const uchar *sourceBits = from->constBits();
        const qsizetype sourceStride = from->bytesPerLine();
        const auto copyRow = [&](std::int64_t y) {
            const QRgb *src = reinterpret_cast<const QRgb *>(sourceBits + (y + shiftY) * sourceStride)
                + (left + shiftX);
            std::memmove(rows[y] + left, src, bytes);
        };
        // Rows in the order that reads each source row before it is
        // overwritten; memmove takes care of overlap within a row.
        if (from == m_image && shiftY < 0) {
            for (std::int64_t y = bottom - 1; y >= top; --y)
                copyRow(y);
        } else {
            for (std::int64_t y = top; y < bottom; ++y)
                copyRow(y);
        }
    }
    changed();
}

void Canvas::drawEllipse(const Rect &box)
{
    if (!isDrawable(m_image))
        return;
    std::int64_t left = std::min(box.left, box.right), right = std::max(box.left, box.right);
    std::int64_t top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
    if (left == right || top == bottom) {
        changed();
        return;
    }
    // Beyond the box's larger side every covered pixel is outline anyway.
    const std::int64_t pen = std::min<std::int64_t>(std::max(m_pen.width, 1), std::max(right - left, bottom - top));
    const QRgb outline = m_pen.color.rgb();
    const QRgb inside = m_brush.rgb();
    const std::int64_t imageWidth = m_image->width();
    const std::int64_t firstRow = std::max<std::int64_t>(top, 0);
    const std::int64_t lastRow = std::min<std::int64_t>(bottom, m_image->height()) - 1;
    const Rows rows(m_image);
    for (std::int64_t y = firstRow; y <= lastRow; ++y) {
        const Span covered = ellipseRow(left, top, right, bottom, y);
        if (covered.left >= covered.right)
            continue;
        // Inside: covered with every pixel within pen steps covered too.
        Span inner{covered.left + pen, covered.right - pen};
        for (std::int64_t k = 1; k <= pen && inner.left < inner.right; ++k) {
            const std::int64_t reach = pen - k;
            for (const std::int64_t row : {y - k, y + k}) {
                const Span s = ellipseRow(left, top, right, bottom, row);
                inner.left = std::max(inner.left, s.left + reach);
                inner.right = std::min(inner.right, s.right - reach);
                if (s.left >= s.right)
                    inner.right = inner.left;
            }
        }
        if (inner.left >= inner.right)
            inner = Span{covered.right, covered.right};
        const auto paint = [&](std::int64_t from, std::int64_t to, QRgb colour) {
            from = std::max<std::int64_t>(from, 0);
            to = std::min(to, imageWidth);
            if (from < to)
                rows.fill(y, from, to, colour);
        };
        paint(covered.left, inner.left, outline);
        paint(inner.left, inner.right, inside);
        paint(inner.right, covered.right, outline);
    }
    changed();
}

void Canvas::drawText(int x, int y, const QString &text)
{
    if (!isDrawable(m_image))
        return;
    {
        const QFont font = qfont();
        const QFontMetrics metrics(font);
        const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
        QPainter painter(m_image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(box, m_brush);
        painter.setClipRect(box);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setFont(font);
        painter.setPen(m_font.color);
        painter.drawText(x, y + metrics.ascent(), text);
    }
    changed();
}
