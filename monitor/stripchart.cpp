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
    const Rect whole{0, 0, chart.width(), chart.height()};
    chartView.canvas().copyRect(whole, chart.canvas(), whole);
}

} // namespace

std::unique_ptr<Bitmap> prepare(ImageView &chartView)
{
    // The view's picture is made now, white and of the view's size.
    chartView.picture();
    auto chart = std::make_unique<Bitmap>();
    chart->setHeight(chartView.height());
    chart->setWidth(chartView.width());
    // The start prompt is written in the window's text colour.
    Canvas::Font font = chart->canvas().font();
    font.color = chartView.window()->palette().color(QPalette::WindowText);
    chart->canvas().setFont(font);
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
    if (!memory.allUnset() || memory.promptShown)
        return;
    Canvas &canvas = chart.canvas();
    Canvas::Font font = canvas.font();
    font.height = 25;
    font.bold = true;
    canvas.setFont(font);
    canvas.drawText(250, 20, MonitorText::StartPrompt);
    memory.promptShown = true;
}

void drawSegment(Bitmap &chart, const JoystickCapabilities &caps, const JoystickPosition &position, TraceMemory &memory)
{
    const int w = chart.width();
    const int h = chart.height();
    Canvas &canvas = chart.canvas();
    canvas.fillRect({w - ScrollStep, 0, w, h});

    const Axis axes[] = {
        {caps.xMin, caps.xMax, position.x, memory.lastX, Colours::Green},
        {caps.yMin, caps.yMax, position.y, memory.lastY, Colours::Blue},
        {caps.zMin, caps.zMax, position.z, memory.lastZ, Colours::Maroon},
        {caps.rMin, caps.rMax, position.r, memory.lastR, Colours::Olive},
    };
    // X and Y always; Z from 3 axes on, R from 4.
    const std::uint32_t plotted = std::max<std::uint32_t>(2, std::min<std::uint32_t>(caps.axisCount, 4));
    for (std::uint32_t i = 0; i < plotted; ++i) {
        const Axis &axis = axes[i];
        canvas.setPen({axis.colour, 1});
        const int y0 = rowOf(axis.memory, axis.minimum, axis.maximum, h);
        const int y1 = rowOf(axis.reading, axis.minimum, axis.maximum, h);
        // Drawn both ways so that each end point, left out by one line, is
        // painted by the other.
        canvas.moveTo(w - ScrollStep, y0);
        canvas.lineTo(w - 1, y1);
        canvas.moveTo(w - 1, y1);
        canvas.lineTo(w - ScrollStep, y0);
        axis.memory = Checked::toInt32(axis.reading);
    }
}

void scrollAndPresent(Bitmap &chart, ImageView &chartView)
{
    const int w = chart.width();
    const int h = chart.height();
    Canvas &canvas = chart.canvas();
    canvas.copyRect({0, 0, w - ScrollStep, h}, canvas, {ScrollStep, 0, w, h});

    canvas.setPen({Colours::Black, 3});
    canvas.moveTo(0, h / 2);
    canvas.lineTo(w, h / 2);
    canvas.setPen({Colours::Black, 1});

    present(chart, chartView);
}

void clearAndPresent(Bitmap &chart, ImageView &chartView)
{
    chart.canvas().fillRect({0, 0, chart.width(), chart.height()});
    present(chart, chartView);
}

} // namespace StripChart
