/*
 * Draws a histogram of the intervals between reports into an image, which paintEvent() merely
 * copies to the screen. setPolling() first works out the bar heights in pixels, and redraws only
 * if these, the overflow count or the reporting interval differ from what is shown. draw() starts
 * from a background made once, on first use, and adds the bars, the marker and the overflow line.
 */
#include "intervalhistogramview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

const QColor IntervalHistogramView::BarColour(0x48, 0x78, 0xb0);
const QColor IntervalHistogramView::IntervalColour(0xe0, 0x20, 0x20);

IntervalHistogramView::IntervalHistogramView(QWidget *parent)
    : QWidget(parent), m_picture(Width, Height, QImage::Format_RGB32)
{
    setFixedSize(Width, Height);
    // The picture covers the whole fixed size, so Qt need not clear the widget before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A new QImage holds undefined pixels, and a paint may come before the first setPolling().
    m_picture.fill(Qt::white);
}

void IntervalHistogramView::setPolling(const PollingResult &polling)
{
    std::vector<int> bars = barHeights(polling);
    // Heights are compared rather than counts, as new counts often round to the same pixels.
    if (m_drawn && bars == m_barsDrawn && polling.histogramOverflow == m_polling.histogramOverflow
        && polling.reportingIntervalUs == m_polling.reportingIntervalUs)
        return;
    m_polling = polling;
    m_barsDrawn = std::move(bars);
    draw();
    m_drawn = true;
    update();
}

void IntervalHistogramView::drawBackground()
{
    m_background = QImage(Width, Height, QImage::Format_RGB32);
    m_background.fill(Qt::white);
    QPainter p(&m_background);
    const int bottom = Top + PlotHeight;
    const int right = Left + PollingResult::HistogramBins * BarWidth;
    p.setPen(Qt::black);
    p.drawText(QRect(4, 2, Width - 8, 16), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Intervals between reports while moving, ms"));
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawLine(Left, bottom, right, bottom);
    p.setPen(Qt::black);
    // A tick and a label every 5 ms.
    const int binsPerMs = int(1000 / PollingResult::HistogramBinWidth);
    // The 20 here and in draw()'s text is fixed, so both hold only while the bins span 20 ms.
    for (int ms = 0; ms <= 20; ms += 5) {
        const int x = Left + ms * binsPerMs * BarWidth;
        p.drawLine(x, bottom, x, bottom + 3);
        p.drawText(QRect(x - 20, bottom + 4, 40, 14), Qt::AlignHCenter | Qt::AlignTop, QString::number(ms));
    }
}

void IntervalHistogramView::draw()
{
    ++m_draws;
    if (m_background.isNull())
        drawBackground();
    // Bars go on a copy, so the next draw starts from a background without them.
    m_picture = m_background.copy();
    QPainter p(&m_picture);
    const int bottom = Top + PlotHeight;
    const int right = Left + PollingResult::HistogramBins * BarWidth;

    for (int i = 0; i < PollingResult::HistogramBins; ++i) {
        const int h = m_barsDrawn[std::size_t(i)];
        if (h > 0)
            p.fillRect(Left + i * BarWidth, bottom - h, BarWidth, h, BarColour);
    }
    // The reporting interval, over the bars: on a steady device its own bar
    // is the tallest. Dashed, in the pixel column that ends at the interval:
    // the usual intervals start a bin, and their marker stands beside their
    // bar rather than on it.
    if (m_polling.reportingIntervalUs) {
        const double x = Left + *m_polling.reportingIntervalUs / PollingResult::HistogramBinWidth * BarWidth;
        // An interval beyond the last bin gets no marker.
        if (x <= right) {
            // The column ends at x: 80.0 gives 79, and 80.3 gives 80. At the right edge it is
            // still inside the plot.
            const int column = int(std::ceil(x)) - 1;
            p.setPen(QPen(IntervalColour, 1, Qt::DashLine));
            p.drawLine(column, Top, column, bottom - 1);
        }
    }
    p.setPen(Qt::black);
    p.drawText(QRect(Left, bottom + 20, right - Left, 16), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Longer than 20 ms: %1").arg(m_polling.histogramOverflow));
}

std::vector<int> IntervalHistogramView::barHeights(const PollingResult &polling) const
{
    std::vector<int> heights(std::size_t(PollingResult::HistogramBins), 0);
    // Needs at least one bin, as the result is dereferenced at once.
    const std::uint32_t most = *std::max_element(polling.histogram.begin(), polling.histogram.end());
    // With every bin at zero, log1p(0) is 0 and the scale would divide by it.
    if (most == 0)
        return heights;
    // log(1 + n): one interval still shows as a bar.
    const double scale = PlotHeight / std::log1p(double(most));
    // With most at 999, a bin of 9 gets ln 10 / ln 1000, a third of PlotHeight; a linear scale
    // would give it less than a hundredth. The minimum of 1 keeps a bin that has any count
    // visible.
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const std::uint32_t n = polling.histogram[i];
        if (n > 0)
            heights[i] = std::max(1, int(std::lround(std::log1p(double(n)) * scale)));
    }
    return heights;
}

void IntervalHistogramView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}
