#pragma once

#include "checkresults.h"

#include <QImage>
#include <QWidget>

#include <vector>

// The polling check's intervals between reports while a stick moves, as
// a histogram drawn into an off-screen picture that the widget only
// copies: a bar per 0.125 ms from 0 to 20 ms, on a logarithmic scale so
// that the rare late reports show beside the common ones, the reporting
// interval marked, and the count of longer intervals. Drawn again only
// when the figures differ from those shown.
class IntervalHistogramView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BarWidth = 2;
    static constexpr int Left = 10;
    static constexpr int Top = 22;
    static constexpr int PlotHeight = 160;
    static constexpr int Width = Left + PollingResult::HistogramBins * BarWidth + 10;
    static constexpr int Height = 220;

    static const QColor BarColour;
    static const QColor IntervalColour;

    explicit IntervalHistogramView(QWidget *parent = nullptr);

    void setPolling(const PollingResult &polling);
    const QImage &picture() const { return m_picture; }
    int draws() const { return m_draws; }

    QSize sizeHint() const override { return {Width, Height}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw();
    // The title and the scale, drawn once.
    void drawBackground();

    QImage m_background;
    QImage m_picture;
    // The bars' heights in pixels: counts grow at every refresh while the
    // device reports, but the bars, on a log scale, seldom move.
    std::vector<int> barHeights(const PollingResult &polling) const;

    PollingResult m_polling;
    std::vector<int> m_barsDrawn;
    bool m_drawn = false;
    int m_draws = 0;
};
