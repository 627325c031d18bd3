#pragma once

#include "devicestart.h"
#include "frame.h"
#include "inputevent.h"

#include <optional>
#include <vector>

// Gathers a device's events, as read, into frames: the one place that
// knows what a report is, what a drop means and which time a report has.
// The statistics, the checks and the recorder's counts take its frames,
// never events.
//
// Timestamps are never trusted. A report stamped before the previous one,
// or one whose clock ran ahead of the host's by more than ClockStepLimit
// since the previous report (where the host's time of reading is known),
// follows a clock step.
class FrameAssembler
{
public:
    static constexpr Micros ClockStepLimit = 2 * MicrosPerSecond;

    // Set up with no axes or buttons: its frames hold only their time and
    // what they follow, which is all a count of reports needs.
    FrameAssembler() = default;
    // Set up with start's axes and buttons; events of other codes are left
    // out of its frames.
    explicit FrameAssembler(const DeviceStart &start);

    // Takes one event. Returns the report it finished (at a SYN_REPORT) or
    // the loss it met (at a SYN_DROPPED), valid until the next call;
    // otherwise nullptr.
    const Frame *feed(const InputEvent &event);

private:
    void clear();
    bool clockStepped(Micros t, std::optional<Micros> readAt) const;

    // Code -> index into the start's axes / buttons, or -1.
    std::vector<int> m_axisIndex, m_buttonIndex;
    // Axis index -> its place in m_frame.axes, or -1.
    std::vector<int> m_placeInFrame;

    Frame m_frame;              // the report being read, or the one handed on
    bool m_handedOn = false;    // m_frame was handed on: the next event starts afresh
    bool m_afterLoss = false;
    std::optional<Micros> m_lastReport;
    std::optional<Micros> m_lastReadAt; // when the last report whose time of reading is known was read
};
