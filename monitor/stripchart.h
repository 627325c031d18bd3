#pragma once

#include "joystickrecords.h"
#include "tracememory.h"

#include <cstdint>
#include <memory>

class Bitmap;
class ImageView;

// The axis strip chart: each tick adds a 3-pixel segment per axis at the
// right edge of the off-screen chart, scrolls it left by 3 and copies the
// whole chart to the screen once.
namespace StripChart {

inline constexpr int ScrollStep = 3;

// Gives chartView a picture of its own size and returns the off-screen chart
// of the same size, which writes in chartView's window-text colour.
std::unique_ptr<Bitmap> prepare(ImageView &chartView);

// Row of value v on an axis with range min..max on a chart h rows high:
// round(h * (v / (max - min))), at most h - 1. Min enters only through the
// span. Throws Failure for max < min, an empty span, or a row outside
// signed 32 bits.
std::int32_t rowOf(std::int64_t v, std::uint32_t min, std::uint32_t max, int h);

// Writes the start prompt when the memory is unset and it is not yet shown.
void drawPromptIfDue(Bitmap &chart, TraceMemory &memory);

// Clears the newest strip and draws X, Y, then Z and R as caps.axisCount allows,
// storing each reading into its memory as soon as its segment is drawn.
void drawSegment(Bitmap &chart, const JoystickCapabilities &caps, const JoystickPosition &position,
                 TraceMemory &memory);

// Scrolls the chart left by one step, draws the centre line, presents.
void scrollAndPresent(Bitmap &chart, ImageView &chartView);

// Whitens the whole chart and presents it.
void clearAndPresent(Bitmap &chart, ImageView &chartView);

} // namespace StripChart
