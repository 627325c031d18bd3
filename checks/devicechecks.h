#pragma once

#include "axislayout.h"
#include "buttonscheck.h"
#include "checkedaxis.h"
#include "checkresults.h"
#include "hatcheck.h"
#include "inputevent.h"
#include "pollingcheck.h"
#include "restwindow.h"
#include "stickcheck.h"
#include "travelcheck.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The checks of one device, fed with the same events and kernel timestamps
// as its statistics (DeviceStats), a report (SYN_REPORT frame) at a time.
//
// Which axes are sticks, hats and travel axes is decided from the
// description and where the axes are at the start (AxisLayout), and again
// whenever the whole device has rested for DeviceRestTime (nothing moved
// beyond its rest band, no button changed): a trigger held at the start is
// then seen at its end. Checks whose axes keep their role keep what they
// have seen; the others start afresh.
//
// Each event costs a few additions and, for a stick, one angle: sector
// maxima, running sums and fixed rings, nothing allocated.
//
// Timestamps are treated as the statistics treat them: a report stamped
// before the last, or whose clock ran more than DeviceStats::ClockStepLimit
// ahead of the host's, is a clock step, after which rests are timed afresh,
// no interval spans it and no press across it is short.
class DeviceChecks
{
public:
    static constexpr Micros DeviceRestTime = 2 * MicrosPerSecond;
    // An axis rests while its readings stay within this share of its range
    // (or its fuzz, if larger) of where the rest began.
    static constexpr double AxisRestBand = 0.01;

    struct Button {
        unsigned code; // KEY_* / BTN_*
        bool down;
    };

    // Axes and buttons as the device declares them, each where it is now.
    // Codes out of range or given twice are left out.
    DeviceChecks(const std::vector<CheckedAxis> &axes, const std::vector<Button> &buttons);

    void feed(const InputEvent &event);
    // Starts every check afresh; which axis is what stays decided.
    void reset();

    // As of now, a time on the events' clock; without it, as of the last
    // report.
    CheckResults results(std::optional<Micros> now = std::nullopt) const;
    // What to draw of each stick, in the order of results().sticks.
    std::vector<StickPlot> plots(std::optional<Micros> now = std::nullopt) const;

    const AxisLayout &layout() const { return m_layout; }

private:
    void endFrame(Micros t, bool synthetic, std::optional<Micros> readAt);
    bool clockStepped(Micros t, std::optional<Micros> readAt) const;
    void begin(Micros t, bool stepped);
    void takeRests(Micros t);
    void arrange(const AxisLayout &layout, Micros t);
    Micros at(std::optional<Micros> now) const;

    std::vector<CheckedAxis> m_axes;
    std::vector<int> m_values;
    std::vector<RestWindow> m_axisRests;
    std::vector<double> m_restValues; // where each axis rests, as the layout was last decided
    std::array<int, 64> m_axisIndex;  // ABS_* -> index into m_axes, or -1
    std::vector<int> m_buttonIndex;   // KEY_* -> index into the buttons, or -1
    std::vector<bool> m_buttonDown;

    AxisLayout m_layout;
    std::vector<StickCheck> m_sticks;
    std::vector<std::uint64_t> m_stickCodes; // a bit per ABS_* code of each stick
    std::vector<TravelCheck> m_travel;
    std::vector<int> m_travelOf; // axis index -> index into m_travel, or -1
    std::vector<HatCheck> m_hats;
    std::vector<std::uint64_t> m_hatCodes;
    ButtonsCheck m_buttons;
    PollingCheck m_polling;
    std::uint64_t m_timedCodes = 0; // the axes whose movement times the reports

    // The report being read: axis values by code, and button changes.
    std::array<int, 64> m_pendingValue{};
    std::uint64_t m_pendingCodes = 0;
    std::vector<std::pair<int, int>> m_pendingButtons; // index, value

    std::optional<Micros> m_lastFrame;
    std::optional<Micros> m_lastReadAt;
    std::optional<Micros> m_lastReport; // the last one sent, unless a drop followed
    Micros m_stillSince = 0;            // the last change beyond a rest band
    bool m_restsTaken = false;          // for the stillness going on
};
