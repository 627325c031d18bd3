#include "stripchart.h"

#include "checked.h"
#include "colours.h"
#include "monitortext.h"

#include <algorithm>

namespace {

struct Axis {
    std::uint32_t minimum, maximum, reading;
    std::int32_t &memory;
    QColor colour;
};

} // namespace

StripChart::StripChart(QWidget *parent) : ImageView(parent) {}

StripChart::~StripChart() = default;

void StripChart::prepare()
{
    // The picture on screen is made now, white and of the control's size.
    picture();
    m_chart.setHeight(height());
    m_chart.setWidth(width());
    // The start prompt is written in the window's text colour.
    Canvas::Font font = m_chart.canvas().font();
    font.color = window()->palette().color(QPalette::WindowText);
    m_chart.canvas().setFont(font);
}

std::int32_t StripChart::rowOf(std::int64_t v, std::uint32_t min, std::uint32_t max, int h)
{
    const std::uint32_t span = Checked::span(min, max);
    // Divide first, then scale: this order decides the rounding at the edges.
    const std::int32_t row = Checked::round(h * Checked::divide(v, span));
    // The top of the range rounds to row h, one past the last: it goes on
    // the last row, so that a control held at full deflection leaves a trace.
    return std::min(row, h - 1);
}

void StripChart::drawPromptIfDue()
{
    if (!m_trace.allUnset() || m_trace.promptShown)
        return;
    Canvas &canvas = m_chart.canvas();
    Canvas::Font font = canvas.font();
    font.height = 25;
    font.bold = true;
    canvas.setFont(font);
    canvas.drawText(250, 20, MonitorText::StartPrompt);
    m_trace.promptShown = true;
}

void StripChart::drawSegment(const JoystickCapabilities &caps, const JoystickPosition &position)
{
    const int w = m_chart.width();
    const int h = m_chart.height();
    Canvas &canvas = m_chart.canvas();
    canvas.fillRect({w - ScrollStep, 0, w, h});

    const Axis axes[] = {
        {caps.xMin, caps.xMax, position.x, m_trace.lastX, Colours::Green},
        {caps.yMin, caps.yMax, position.y, m_trace.lastY, Colours::Blue},
        {caps.zMin, caps.zMax, position.z, m_trace.lastZ, Colours::Maroon},
        {caps.rMin, caps.rMax, position.r, m_trace.lastR, Colours::Olive},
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

void StripChart::scrollAndPresent()
{
    const int w = m_chart.width();
    const int h = m_chart.height();
    Canvas &canvas = m_chart.canvas();
    canvas.copyRect({0, 0, w - ScrollStep, h}, canvas, {ScrollStep, 0, w, h});

    canvas.setPen({Colours::Black, 3});
    canvas.moveTo(0, h / 2);
    canvas.lineTo(w, h / 2);
    canvas.setPen({Colours::Black, 1});

    present();
}

void StripChart::clearAndPresent()
{
    m_chart.canvas().fillRect({0, 0, m_chart.width(), m_chart.height()});
    present();
}

void StripChart::present()
{
    const Rect whole{0, 0, m_chart.width(), m_chart.height()};
    canvas().copyRect(whole, m_chart.canvas(), whole);
}
