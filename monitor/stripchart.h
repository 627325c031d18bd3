#pragma once

#include "bitmap.h"
#include "imageview.h"
#include "joystickrecords.h"
#include "tracememory.h"

#include <cstdint>

// The axis strip chart. It owns the off-screen chart and the memory of each
// axis's last reading: each tick adds a 3-pixel segment per axis at the
// right edge of the off-screen chart, scrolls it left by 3 and copies the
// whole chart to its picture, the one on screen, once.
class StripChart : public ImageView
{
    Q_OBJECT

public:
    static constexpr int ScrollStep = 3;

    explicit StripChart(QWidget *parent = nullptr);
    ~StripChart() override;

    // Row of value v on an axis with range min..max on a chart h rows high:
    // round(h * (v / (max - min))), at most h - 1. Min enters only through the
    // span. Throws Failure for max < min, an empty span, or a row outside
    // signed 32 bits.
    static std::int32_t rowOf(std::int64_t v, std::uint32_t min, std::uint32_t max, int h);

    // Gives the control a picture of its own size and makes the off-screen
    // chart of the same size, which writes in the window's text colour. Once
    // the window has its palette and the control its size.
    void prepare();

    // Every memory unset, and the start prompt due again.
    void restart() { m_trace.reset(); }

    // Writes the start prompt when the memory is unset and it is not yet shown.
    void drawPromptIfDue();

    // Clears the newest strip and draws X, Y, then Z and R as caps.axisCount
    // allows, storing each reading into its memory as soon as its segment is
    // drawn.
    void drawSegment(const JoystickCapabilities &caps, const JoystickPosition &position);

    // Scrolls the chart left by one step, draws the centre line, presents.
    void scrollAndPresent();

    // Whitens the whole chart and presents it.
    void clearAndPresent();

    // The off-screen chart, as drawn so far in this tick.
    const Bitmap &offscreen() const { return m_chart; }
    const TraceMemory &trace() const { return m_trace; }

private:
    void present();

    Bitmap m_chart;
    TraceMemory m_trace;
};
