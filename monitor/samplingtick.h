#pragma once

#include <cstdint>
#include <optional>

class Bitmap;
class ButtonLamps;
class ImageView;
class JoystickRecords;
class QLabel;
class QString;
struct TraceMemory;

// What one sampling tick reads from and draws into.
struct MonitorDisplays {
    QLabel *status;      // the status line: caption and hint
    ButtonLamps *lamps;
    Bitmap *chart;       // the off-screen strip chart
    ImageView *chartView;
    ImageView *povView;
    std::optional<std::uint32_t> *povShown; // the hat direction povView shows
    TraceMemory *trace;
};

// Status texts, set on the caption and the hint together.
void setStatus(QLabel *status, const QString &text);

// One tick: read, capabilities, status, position, prompt, lamps, chart
// segment, POV, then scroll and present. A failed query ends the tick with its status
// text, the lamps hidden or faded and the chart cleared; a Failure thrown by
// the chart's checked arithmetic ends it where it is met.
void runSamplingTick(JoystickRecords &records, std::uint32_t id, const MonitorDisplays &displays);
