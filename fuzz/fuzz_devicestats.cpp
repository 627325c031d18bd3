// Any stream of events, as a device and libevdev can hand them to the
// details' statistics: any codes, values and order, reports cut short by
// SYN_DROPPED, made-up resync events, time standing still, stepping back
// (the wall clock set back) or jumping ahead of the host's, resets and
// snapshots in between. Every snapshot must keep the figures' promises: a
// value within its lowest and highest, a standard deviation no larger than
// half the peak to peak, short presses no more than presses, the reports
// and losses since the last reset as fed, no negative interval, p50 no more
// than p99, and a longest pause exactly when there were pauses, longer
// than the pause floor. AddressSanitizer and UndefinedBehaviorSanitizer
// guard the rest.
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
#include "fuzzsupport.h"

#include <linux/input-event-codes.h>

#include <cmath>
#include <cstdint>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ByteReader in(data, size);
    std::vector<DeviceStats::Axis> axes(in.read<std::uint8_t>() % 9);
    for (DeviceStats::Axis &axis : axes) {
        axis.code = in.read<std::uint16_t>();
        axis.value = in.read<std::int32_t>();
    }
    std::vector<DeviceStats::Button> buttons(in.read<std::uint8_t>() % 9);
    for (DeviceStats::Button &button : buttons) {
        button.code = in.read<std::uint16_t>();
        button.down = in.read<std::uint8_t>() & 1;
    }
    DeviceStats stats(axes, buttons);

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
                reports = lost = 0;
            } else {
                // A snapshot asked for now, as the window does, and one as
                // of the last report, as a copy of the report does.
                check(stats.snapshot(stats.lastReport().value_or(time) + (value & 0xfffff)), reports, lost);
                check(stats.snapshot(), reports, lost);
            }
            continue;
        }
        stats.feed(event);
    }
    check(stats.snapshot(), reports, lost);
    return 0;
}
