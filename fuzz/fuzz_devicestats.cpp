// Any stream of events, as a device and libevdev can hand them to the
// details' statistics through the frame assembler: any codes, values and
// order, reports cut short by SYN_DROPPED, made-up resync events, time
// standing still, stepping back (the wall clock set back) or jumping ahead
// of the host's, resets and snapshots in between.
//
// Every frame must hold what its report sent: the last value and the
// number of events of each axis set up, each once; the presses and
// releases of the buttons set up, in order, no key repeat; its own time
// and whether it was made up; whether a loss came before it; and a clock
// step exactly where the time went back or ran ahead of the host's by
// more than the limit. Every snapshot must keep the figures' promises: a
// value within its lowest and highest, a standard deviation no larger than
// half the peak to peak, short presses no more than presses, the reports
// and losses since the last reset as fed, no negative interval, p50 no more
// than p99, and a longest pause exactly when there were pauses, longer
// than the pause floor. The time the frames cover (ObservedTime) must be
// the stretches between the clock's steps added up, and its present time
// the latest of the last stretch. AddressSanitizer and
// UndefinedBehaviorSanitizer guard the rest.
//
// Input, little-endian; reading past the end gives zeros:
//   u8 axes (at most 8), then per axis: u16 code, i32 value
//   u8 buttons (at most 8), then per button: u16 code, u8 down
//   then steps of 9 bytes to the end (at most 4096):
//     u8 what: bits 0-1 the kind (0 EV_SYN, 1 EV_ABS, 2 EV_KEY, 3 an
//       action: reset when the value is odd, else a snapshot), bit 2
//       made up by libevdev, bit 3 the host's clock stands still while
//       the event's moves (the event clock jumped ahead)
//     u16 code, i32 value
//     u16 time step: the low 15 bits times 16 us, back instead of forward
//       when the top bit is set
#include "devicestats.h"
#include "frameassembler.h"
#include "observedtime.h"
#include "fuzzsupport.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr int MaxSteps = 4096;

void check(const DeviceStats::Snapshot &s, std::int64_t reports, std::int64_t lost)
{
    for (const AxisStats::Figures &a : s.axes) {
        FUZZ_CHECK(a.lowest <= a.value && a.value <= a.highest);
        FUZZ_CHECK(a.peakToPeak >= 0 && a.largestJump >= 0 && a.eventsPerSecond >= 0);
        FUZZ_CHECK(std::isfinite(a.stddev) && a.stddev >= 0);
        FUZZ_CHECK(a.stddev <= double(a.peakToPeak) / 2 * (1 + 1e-9) + 1e-9);
    }
    for (const ButtonStats::Figures &b : s.buttons)
        FUZZ_CHECK(0 <= b.shortPresses && b.shortPresses <= b.presses);
    FUZZ_CHECK(s.reports.reports == reports);
    FUZZ_CHECK(s.reports.lost == lost);
    FUZZ_CHECK(s.reports.reportsPerSecond >= 0);
    FUZZ_CHECK(s.reports.intervalP50.has_value() == s.reports.intervalP99.has_value());
    if (s.reports.intervalP50)
        FUZZ_CHECK(0 <= *s.reports.intervalP50 && *s.reports.intervalP50 <= *s.reports.intervalP99);
    FUZZ_CHECK(s.reports.pauses >= 0 && s.reports.clockSteps >= 0);
    FUZZ_CHECK(s.reports.longestPause.has_value() == (s.reports.pauses > 0));
    if (s.reports.longestPause)
        FUZZ_CHECK(*s.reports.longestPause > ReportStats::PauseFloor);
}

// The frames a stream must give, worked out from the stream alone.
class FrameModel
{
public:
    FrameModel(const std::vector<DeviceStart::Axis> &axes, const std::vector<DeviceStart::Button> &buttons)
    {
        for (const DeviceStart::Axis &axis : axes)
            if (axis.code < ABS_CNT && std::find(m_axes.begin(), m_axes.end(), axis.code) == m_axes.end())
                m_axes.push_back(axis.code);
        for (const DeviceStart::Button &button : buttons)
            if (button.code < KEY_CNT && std::find(m_buttons.begin(), m_buttons.end(), button.code) == m_buttons.end())
                m_buttons.push_back(button.code);
    }

    // event was fed and the assembler handed on frame (or nothing).
    void check(const InputEvent &event, const Frame *frame)
    {
        const bool report = event.type == EV_SYN && event.code == SYN_REPORT;
        const bool loss = event.type == EV_SYN && event.code == SYN_DROPPED;
        FUZZ_CHECK((frame != nullptr) == (report || loss));
        if (!frame) {
            if (event.type == EV_ABS || event.type == EV_KEY)
                m_open.push_back(event);
            return;
        }
        FUZZ_CHECK(frame->time == event.time);
        if (loss) {
            FUZZ_CHECK(frame->kind == Frame::Kind::Loss && frame->axes.empty() && frame->buttons.empty());
            m_open.clear();
            m_afterLoss = true;
            return;
        }
        FUZZ_CHECK(frame->kind == Frame::Kind::Report);
        FUZZ_CHECK(frame->synthetic == event.synthetic && frame->afterLoss == m_afterLoss);
        checkAxes(*frame);
        checkButtons(*frame);
        checkClock(*frame, *event.readAt);
        m_open.clear();
        m_afterLoss = false;
        m_last = event.time;
        m_lastReadAt = *event.readAt;
    }

private:
    void checkAxes(const Frame &frame) const
    {
        std::size_t sent = 0;
        for (std::size_t i = 0; i < m_axes.size(); ++i) {
            std::int64_t events = 0;
            int value = 0;
            for (const InputEvent &e : m_open)
                if (e.type == EV_ABS && e.code == m_axes[i]) {
                    ++events;
                    value = e.value;
                }
            const auto at = std::find_if(frame.axes.begin(), frame.axes.end(),
                                         [&](const Frame::Axis &a) { return a.index == i; });
            FUZZ_CHECK((at != frame.axes.end()) == (events > 0));
            if (events == 0)
                continue;
            ++sent;
            FUZZ_CHECK(at->value == value && at->events == events);
        }
        FUZZ_CHECK(frame.axes.size() == sent);
    }

    void checkButtons(const Frame &frame) const
    {
        std::size_t k = 0;
        for (const InputEvent &e : m_open) {
            const auto at = std::find(m_buttons.begin(), m_buttons.end(), e.code);
            if (e.type != EV_KEY || at == m_buttons.end() || e.value == 2)
                continue;
            FUZZ_CHECK(k < frame.buttons.size());
            FUZZ_CHECK(frame.buttons[k].index == std::size_t(at - m_buttons.begin()));
            FUZZ_CHECK(frame.buttons[k].down == (e.value != 0));
            ++k;
        }
        FUZZ_CHECK(k == frame.buttons.size());
    }

    void checkClock(const Frame &frame, Micros readAt) const
    {
        if (!m_last) {
            FUZZ_CHECK(!frame.clockStepped);
            return;
        }
        const Micros ahead = (frame.time - *m_last) - (readAt - m_lastReadAt);
        FUZZ_CHECK(frame.clockStepped == (frame.time < *m_last || ahead > FrameAssembler::ClockStepLimit));
    }

    std::vector<unsigned> m_axes, m_buttons; // the codes set up, each once
    std::vector<InputEvent> m_open;          // the report's events so far
    bool m_afterLoss = false;
    std::optional<Micros> m_last;
    Micros m_lastReadAt = 0;
};

// The time frames cover, from the frames alone: the stretches between
// clock steps, each from its first report to its latest time.
class CoveredModel
{
public:
    void frame(const Frame &f)
    {
        if (m_latest && f.clockStepped) {
            m_ended += *m_latest - m_from;
            m_from = f.time;
            m_latest = f.time;
        } else if (!m_latest) {
            m_from = f.time;
            m_latest = f.time;
        } else {
            m_latest = std::max(*m_latest, f.time);
        }
    }
    void advanceTo(Micros t)
    {
        if (m_latest)
            m_latest = std::max(*m_latest, t);
    }
    void reset()
    {
        m_ended = 0;
        m_from = m_latest.value_or(0);
    }
    void check(const ObservedTime &observed) const
    {
        FUZZ_CHECK(observed.now() == m_latest);
        FUZZ_CHECK(observed.covered() == m_ended + (m_latest ? *m_latest - m_from : 0));
        FUZZ_CHECK(observed.covered() >= 0);
    }

private:
    Micros m_from = 0, m_ended = 0;
    std::optional<Micros> m_latest;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ByteReader in(data, size);
    std::vector<DeviceStart::Axis> axes(in.read<std::uint8_t>() % 9);
    for (DeviceStart::Axis &axis : axes) {
        axis.code = in.read<std::uint16_t>();
        axis.value = in.read<std::int32_t>();
    }
    std::vector<DeviceStart::Button> buttons(in.read<std::uint8_t>() % 9);
    for (DeviceStart::Button &button : buttons) {
        button.code = in.read<std::uint16_t>();
        button.down = in.read<std::uint8_t>() & 1;
    }
    const DeviceStart start(axes, buttons);
    FrameAssembler frames(start);
    FrameModel model(axes, buttons);
    DeviceStats stats(start);
    ObservedTime observed;
    CoveredModel covered;

    // The kernel's clock: a time of day in microseconds, as it stamps
    // events.
    Micros time = Micros(1765800000) * MicrosPerSecond;
    // The host's steady clock, which never goes back.
    Micros host = 0;
    std::int64_t reports = 0, lost = 0;
    for (int step = 0; step < MaxSteps && !in.atEnd(); ++step) {
        const std::uint8_t what = in.read<std::uint8_t>();
        const std::uint16_t code = in.read<std::uint16_t>();
        const std::int32_t value = in.read<std::int32_t>();
        const std::uint16_t dt = in.read<std::uint16_t>();
        const Micros delta = Micros(dt & 0x7fff) * 16;
        time += (dt & 0x8000) ? -delta : delta;
        if (!(dt & 0x8000) && !(what & 8))
            host += delta;

        InputEvent event;
        event.time = time;
        event.code = code;
        event.value = value;
        event.synthetic = what & 4;
        event.readAt = host;
        switch (what & 3) {
        case 0:
            event.type = EV_SYN;
            if (code == SYN_REPORT && !event.synthetic)
                ++reports;
            else if (code == SYN_DROPPED)
                ++lost;
            break;
        case 1:
            event.type = EV_ABS;
            break;
        case 2:
            event.type = EV_KEY;
            break;
        default:
            if (value & 1) {
                stats.reset();
                observed.reset();
                covered.reset();
                reports = lost = 0;
            } else {
                observed.advanceTo(time + (value & 0xfffff));
                covered.advanceTo(time + (value & 0xfffff));
                // A snapshot asked for now, as the window does, and one as
                // of the last report, as a copy of the report does.
                check(stats.snapshot(stats.lastReport().value_or(time) + (value & 0xfffff)), reports, lost);
                check(stats.snapshot(), reports, lost);
            }
            continue;
        }
        const Frame *frame = frames.feed(event);
        model.check(event, frame);
        if (frame) {
            stats.take(*frame);
            observed.frame(frame->time, frame->clockStepped);
            covered.frame(*frame);
        }
        covered.check(observed);
    }
    check(stats.snapshot(), reports, lost);
    return 0;
}
