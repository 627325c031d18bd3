#pragma once

#include "axisstats.h"
#include "buttonstats.h"
#include "devicestart.h"
#include "frame.h"
#include "inputevent.h"
#include "reportstats.h"

#include <optional>
#include <vector>

// Everything the details show about one device's input, worked out from
// its frames (FrameAssembler) and their kernel timestamps, as the evdev
// protocol means them: an axis holds its new value from its report's time
// on.
//
// Figures marked "since the last reset" start again at reset(); figures
// "over the last second" cover the second ending at the time asked for, or
// the part of it the device has been watched.
//
// A report that follows a clock step is counted, and the last second
// starts afresh from it, so that no interval is negative and no press
// across it is short.
class DeviceStats
{
public:
    struct Snapshot {
        std::vector<AxisStats::Figures> axes;     // in the start's order
        std::vector<ButtonStats::Figures> buttons; // in the start's order
        ReportStats::Figures reports;
    };

    // Figures for start's axes and buttons, in its order.
    explicit DeviceStats(const DeviceStart &start);

    // Takes a frame of an assembler set up with the same start.
    void take(const Frame &frame);
    void reset();

    // The figures as of now, a time on the events' clock no earlier than
    // the last report; without one, as of the last report.
    Snapshot snapshot(std::optional<Micros> now = std::nullopt) const;

    // The time of the last report, if any came.
    std::optional<Micros> lastReport() const { return m_lastFrame; }

private:
    void report(const Frame &frame);

    std::vector<AxisStats> m_axes;
    std::vector<ButtonStats> m_buttons;
    ReportStats m_reports;

    std::optional<Micros> m_lastFrame;
    // When watching began on the present clock: the first report, or the
    // last clock step.
    std::optional<Micros> m_observedFrom;
};
