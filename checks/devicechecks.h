#pragma once

#include "axishistory.h"
#include "axislayout.h"
#include "buttonscheck.h"
#include "checkedaxis.h"
#include "checkresults.h"
#include "devicestart.h"
#include "frame.h"
#include "hatcheck.h"
#include "inputevent.h"
#include "pollingcheck.h"
#include "restwindow.h"
#include "stickcheck.h"
#include "travelcheck.h"

#include <cstdint>
#include <optional>
#include <vector>

// The checks of one device, fed with the same frames (FrameAssembler) as
// its statistics (DeviceStats).
//
// Which axes are sticks, hats and travel axes is decided from the
// description and where the axes are at the start (AxisLayout), and again
// whenever what was seen of an axis (AxisHistory) changes: a rest of two
// seconds, a sweep through its centre, a move away from where it started.
// A trigger held at the start is seen at its end once let go. No check is
// dropped when its axes change role: it waits aside with what it has seen,
// and goes on from there if they take that role again.
//
// Each axis a report sends costs a few additions and, for a stick, one angle: sector
// maxima, running sums and fixed rings, nothing allocated.
//
// After a clock step (as the frames tell it) rests are timed afresh, no
// interval spans it and no press across it is short.
class DeviceChecks
{
public:
    // Checks of start's axes and buttons, each where it is now.
    explicit DeviceChecks(const DeviceStart &start);

    // Takes a frame of an assembler set up with the same axes and buttons.
    void take(const Frame &frame);
    // Starts every check afresh; which axis is what stays decided.
    void reset();

    // As of now, a time on the events' clock; without it, as of the last
    // report.
    CheckResults results(std::optional<Micros> now = std::nullopt) const;
    // What to draw of each stick, in the order of results().sticks.
    std::vector<StickPlot> plots(std::optional<Micros> now = std::nullopt) const;

    const AxisLayout &layout() const { return m_layout; }

private:
    void report(const Frame &frame);
    void begin(Micros t, bool stepped);
    void decide(Micros t);
    void arrange(const AxisLayout &layout, Micros t);
    Micros at(std::optional<Micros> now) const;

    std::vector<CheckedAxis> m_axes;
    std::vector<int> m_values;
    std::vector<RestWindow> m_axisRests;
    std::vector<AxisHistory> m_history;

    AxisLayout m_layout;
    std::vector<StickCheck> m_sticks;
    std::vector<StickCheck> m_sticksAside; // of pairs that are no stick now
    std::vector<std::uint64_t> m_stickCodes; // a bit per ABS_* code of each stick
    std::vector<TravelCheck> m_travel;
    std::vector<TravelCheck> m_travelAside;
    std::vector<int> m_travelOf; // axis index -> index into m_travel, or -1
    std::vector<HatCheck> m_hats;
    std::vector<std::uint64_t> m_hatCodes;
    ButtonsCheck m_buttons;
    PollingCheck m_polling;
    std::uint64_t m_timedCodes = 0; // the axes whose movement times the reports

    std::optional<Micros> m_lastFrame;
    std::optional<Micros> m_lastReport; // the last one sent, unless a loss followed
};
