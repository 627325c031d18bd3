#pragma once

#include <cstdint>

class ButtonLamps;
class JoystickRecords;
class PovIndicator;
class QLabel;
class QString;
class StripChart;

// What one sampling tick draws into.
struct MonitorDisplays {
    QLabel *status; // the status line: caption and hint
    ButtonLamps *lamps;
    StripChart *chart;
    PovIndicator *pov;
};

// Status texts, set on the caption and the hint together.
void setStatus(QLabel *status, const QString &text);

// One tick: read, capabilities, status, position, prompt, lamps, chart
// segment, POV, then scroll and present. A failed query ends the tick with its status
// text, the lamps hidden or faded and the chart cleared; a Failure thrown by
// the chart's checked arithmetic ends it where it is met.
void runSamplingTick(JoystickRecords &records, std::uint32_t id, const MonitorDisplays &displays);
