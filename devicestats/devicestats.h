#pragma once

#include "axisstats.h"
#include "buttonstats.h"
#include "inputevent.h"
#include "reportstats.h"

#include <optional>
#include <vector>

// Everything the details show about one device's input, worked out from
// the events it sends and their kernel timestamps. Events are taken a
// report (SYN_REPORT frame) at a time, as the evdev protocol means them:
// an axis holds its new value from its report's time on.
//
// Figures marked "since the last reset" start again at reset(); figures
// "over the last second" cover the second ending at the time asked for, or
// the part of it the device has been watched.
//
// Timestamps are never trusted. A report stamped before the previous one,
// or one whose clock ran ahead of the host's by more than ClockStepLimit
// since the previous report (where the host's time of reading is known),
// is a clock step: counted, and the last second starts afresh from it, so
// that no interval is negative and no press across it is short.
class DeviceStats
{
public:
    static constexpr Micros ClockStepLimit = 2 * MicrosPerSecond;

    struct Axis {
        unsigned code; // ABS_*
        int value;     // where it is when counting starts
    };
    struct Button {
        unsigned code; // KEY_* / BTN_*
        bool down;
    };
    struct Snapshot {
        std::vector<AxisStats::Figures> axes;     // in the order given
        std::vector<ButtonStats::Figures> buttons; // in the order given
        ReportStats::Figures reports;
    };

    DeviceStats(const std::vector<Axis> &axes, const std::vector<Button> &buttons);

    // Takes one event. Codes the device was not described with are
    // ignored.
    void feed(const InputEvent &event);
    void reset();

    // The figures as of now, a time on the events' clock no earlier than
    // the last report; without one, as of the last report.
    Snapshot snapshot(std::optional<Micros> now = std::nullopt) const;

    // The time of the last report, if any came.
    std::optional<Micros> lastReport() const { return m_lastFrame; }

private:
    struct Pending {
        enum Kind { Abs, Key } kind;
        int index;
        int value;
    };

    void endFrame(Micros t, bool synthetic, std::optional<Micros> readAt);
    bool clockStepped(Micros t, std::optional<Micros> readAt) const;

    std::vector<unsigned> m_axisCodes, m_buttonCodes;
    std::vector<AxisStats> m_axes;
    std::vector<ButtonStats> m_buttons;
    ReportStats m_reports;
    // Code -> index into m_axes / m_buttons, or -1.
    std::vector<int> m_axisIndex, m_buttonIndex;

    std::vector<Pending> m_frame; // events of the report being read
    std::optional<Micros> m_lastFrame;
    std::optional<Micros> m_lastReadAt; // when the last report was read
    // When watching began on the present clock: the first report, or the
    // last clock step.
    std::optional<Micros> m_observedFrom;
    // The next report follows a drop, so its changes are no jumps.
    bool m_afterDrop = false;
};
