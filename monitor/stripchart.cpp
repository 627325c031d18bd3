#include "stripchart.h"

#include "bitmap.h"
#include "checked.h"
#include "colours.h"
#include "imageview.h"
#include "monitortext.h"

#include <algorithm>

namespace StripChart {
namespace {

struct Axis {
    std::uint32_t minimum, maximum, reading;
    std::int32_t &memory;
    QColor colour;
};

void present(Bitmap &chart, ImageView &chartView)
{
    const Rect whole{0, 0, chart.Width(), chart.Height()};
    chartView.canvas().CopyRect(whole, chart.canvas(), whole);
}

} // namespace

std::unique_ptr<Bitmap> prepare(ImageView &chartView)
{
    chartView.picture().canvas().Mode = Canvas::CopyMode::SourceCopy;
    auto chart = std::make_unique<Bitmap>();
    chart->setHeight(chartView.height());
    chart->setWidth(chartView.width());
    // The start prompt is written in the window's text colour.
    chart->canvas().Font.Color = chartView.window()->palette().color(QPalette::WindowText);
    return chart;
}

std::int32_t rowOf(std::int64_t v, std::uint32_t min, std::uint32_t max, int h)
{
    const std::uint32_t span = Checked::span(min, max);
    // Divide first, then scale: this order decides the rounding at the edges.
    const std::int32_t row = Checked::round(h * Checked::divide(v, span));
    // The top of the range rounds to row h, one past the last: it goes on
    // the last row, so that a control held at full deflection leaves a trace.
    return std::min(row, h - 1);
}

void drawPromptIfDue(Bitmap &chart, TraceMemory &memory)
{
    if (!memory.allUnset() || memory.PromptShown)
        return;
    Canvas &canvas = chart.canvas();
    canvas.Font.Height = 25;
    canvas.Font.Bold = true;
    canvas.TextOut(250, 20, MonitorText::StartPrompt);
    memory.PromptShown = true;
}

void drawSegment(Bitmap &chart, const JoystickCapabilities &caps, const JoystickPosition &position, TraceMemory &memory)
{
    const int w = chart.Width();
    const int h = chart.Height();
    Canvas &canvas = chart.canvas();
    canvas.FillRect({w - ScrollStep, 0, w, h});

    const Axis axes[] = {
        {caps.xMin, caps.xMax, position.x, memory.LastX, Colours::Green},
        {caps.yMin, caps.yMax, position.y, memory.LastY, Colours::Blue},
        {caps.zMin, caps.zMax, position.z, memory.LastZ, Colours::Maroon},
        {caps.rMin, caps.rMax, position.r, memory.LastR, Colours::Olive},
    };
    // X and Y always; Z from 3 axes on, R from 4.
    const std::uint32_t plotted = std::max<std::uint32_t>(2, std::min<std::uint32_t>(caps.axisCount, 4));
    for (std::uint32_t i = 0; i < plotted; ++i) {
        const Axis &axis = axes[i];
        canvas.Pen.Color = axis.colour;
        const int y0 = rowOf(axis.memory, axis.minimum, axis.maximum, h);
        const int y1 = rowOf(axis.reading, axis.minimum, axis.maximum, h);
        // Drawn both ways so that each end point, left out by one line, is
        // painted by the other.
        canvas.MoveTo(w - ScrollStep, y0);
        canvas.LineTo(w - 1, y1);
        canvas.MoveTo(w - 1, y1);
        canvas.LineTo(w - ScrollStep, y0);
        axis.memory = Checked::toInt32(axis.reading);
    }
}

void scrollAndPresent(Bitmap &chart, ImageView &chartView)
{
    const int w = chart.Width();
    const int h = chart.Height();
    Canvas &canvas = chart.canvas();
    canvas.CopyRect({0, 0, w - ScrollStep, h}, canvas, {ScrollStep, 0, w, h});

    canvas.Pen.Color = Colours::Black;
    canvas.Pen.Width = 3;
    canvas.MoveTo(0, h / 2);
    canvas.LineTo(w, h / 2);
    canvas.Pen.Width = 1;

    present(chart, chartView);
}

void clearAndPresent(Bitmap &chart, ImageView &chartView)
{
    chart.canvas().FillRect({0, 0, chart.Width(), chart.Height()});
    present(chart, chartView);
}

} // namespace StripChart
