// Any device and any stream of events into the checks, through the frame
// assembler as the details' watch feeds them: any codes, ranges (empty,
// reversed, the whole of int), values inside and far outside them,
// reports cut short by SYN_DROPPED, made-up resync events, time standing
// still, stepping back or jumping ahead of the host's, resets, results
// and plots in between. Every result must keep the checks' promises: each
// axis has a role, every percentage and figure is finite and not
// negative, each verdict is the one its figure gives by the published
// thresholds, counts add up (sectors, directions, buttons, the histogram),
// the jitter is within the reporting interval and some intervals sit on it,
// and a plot holds no more than its rings. AddressSanitizer and
// UndefinedBehaviorSanitizer guard the rest.
//
// Input, little-endian; reading past the end gives zeros:
//   u8 axes (at most 8), then per axis: u16 code, i32 minimum, maximum,
//     fuzz, flat and value
//   u8 buttons (at most 8), then per button: u16 code, u8 down
//   then steps of 9 bytes to the end (at most 8192):
//     u8 what: bits 0-1 the kind (0 EV_SYN, 1 EV_ABS, 2 EV_KEY, 3 an
//       action: reset when the value is odd, else results and plots, the
//       first MaxLooks times),
//       bit 2 made up by libevdev, bit 3 the host's clock stands still
//       while the event's moves (the event clock jumped ahead)
//     u16 code, i32 value
//     u16 time step: the low 15 bits times 4 us, back instead of forward
//       when the top bit is set
#include "devicechecks.h"
#include "frameassembler.h"
#include "fuzzsupport.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int MaxSteps = 8192;
// Results cost far more than an event; a few dozen looks find what more
// would, and keep each input fast.
constexpr int MaxLooks = 64;

bool finite(double value)
{
    return std::isfinite(value) && value >= 0;
}

bool named(const Check &check, const char *figure)
{
    return std::strcmp(check.figure, figure) == 0;
}

// gap: in per cent, how far the values nearest a centre may lie from it.
void checkStick(const StickResult &s, double gap)
{
    FUZZ_CHECK(0 <= s.sectorsReached && s.sectorsReached <= StickCheck::Sectors);
    FUZZ_CHECK(s.missing.empty() == (s.sectorsReached == StickCheck::Sectors));
    FUZZ_CHECK(s.missingDirections.empty() == s.missing.empty());
    FUZZ_CHECK(finite(s.reachMeanPercent) && finite(s.circularityErrorMeanPercent)
               && finite(s.circularityErrorMaxPercent));
    FUZZ_CHECK(s.circularityErrorMeanPercent <= s.circularityErrorMaxPercent * (1 + 1e-12) + 1e-12);
    FUZZ_CHECK(0 <= s.worstDirectionDegrees && s.worstDirectionDegrees < 360);
    FUZZ_CHECK(0 <= s.rmsSectorsReached && s.rmsSectorsReached <= StickCheck::RmsSectors);
    FUZZ_CHECK(finite(s.circularityRmsPercent) && (s.rmsSectorsReached > 0 || s.circularityRmsPercent == 0));
    if (s.sectorsReached < StickCheck::Sectors) {
        FUZZ_CHECK(s.circularity.verdict == Verdict::NotYet && named(s.circularity, "sectors_reached"));
        FUZZ_CHECK(s.circularity.value == s.sectorsReached && !s.circularity.nextStep.empty());
    } else {
        FUZZ_CHECK(named(s.circularity, "circularity_error_mean_percent"));
        FUZZ_CHECK(s.circularity.value == s.circularityErrorMeanPercent && s.circularity.nextStep.empty());
        const double e = shownPercent(s.circularityErrorMeanPercent);
        const Verdict expected = e < StickCheck::CircularSoundBelow ? Verdict::Sound
            : e < StickCheck::CircularFairBelow                     ? Verdict::Fair
            : e <= StickCheck::CircularWornUpTo                     ? Verdict::Worn
                                                                    : Verdict::Faulty;
        FUZZ_CHECK(s.circularity.verdict == expected);
    }

    FUZZ_CHECK(s.rests >= 0);
    FUZZ_CHECK(finite(s.restOffsetPercent) && finite(s.returnSpreadPercent) && finite(s.noiseSdPercent)
               && finite(s.declaredFlatPercent));
    FUZZ_CHECK(0 <= s.restOffsetDegrees && s.restOffsetDegrees < 360);
    FUZZ_CHECK(s.deadZonePercent >= 0 && s.deadZoneUnits >= 0 && s.declaredFlatUnits >= 0);
    // Rests are near the centre or drifting, so their offset and spread
    // are bounded.
    FUZZ_CHECK(s.restOffsetPercent <= StickCheck::DriftZone * 100 + 1e-9);
    FUZZ_CHECK(s.returnSpreadPercent <= 2 * StickCheck::DriftZone * 100 + 1e-9);
    if (s.rests == 0) {
        FUZZ_CHECK(s.centre.verdict == Verdict::NotYet && named(s.centre, "rests") && !s.centre.nextStep.empty());
    } else {
        FUZZ_CHECK(named(s.centre, "rest_offset_percent") && s.centre.value == s.restOffsetPercent);
        const double o = shownPercent(s.restOffsetPercent);
        const Verdict expected = o < StickCheck::OffsetSoundBelow ? Verdict::Sound
            : o <= StickCheck::OffsetWornUpTo                     ? Verdict::Worn
                                                                  : Verdict::Drifting;
        FUZZ_CHECK(s.centre.verdict == expected);
        // The suggestion covers the furthest rest but for what no value
        // can close.
        FUZZ_CHECK(s.deadZonePercent >= s.restOffsetPercent - gap - 1e-6);
    }
}

void checkTravel(const TravelResult &t)
{
    FUZZ_CHECK(std::isfinite(t.lowestPercent) && std::isfinite(t.highestPercent));
    FUZZ_CHECK(t.lowestPercent <= t.highestPercent);
    FUZZ_CHECK(finite(t.noiseSd));
    if (t.restValue)
        FUZZ_CHECK(std::isfinite(*t.restValue));
    const int ends = int(t.reachesMinimum) + int(t.reachesMaximum);
    FUZZ_CHECK(named(t.check, "ends_reached") && t.check.value == ends);
    FUZZ_CHECK((t.check.verdict == Verdict::Sound) == (ends == 2));
    FUZZ_CHECK((t.check.verdict == Verdict::NotYet) == (ends < 2));
    FUZZ_CHECK(t.check.nextStep.empty() == (ends == 2));
}

void checkResults(const CheckResults &r, std::size_t axes, std::size_t buttons, double gap)
{
    FUZZ_CHECK(r.axes.size() == axes);
    std::size_t sticks = 0, hats = 0, travel = 0;
    for (const AxisLayout::Role &role : r.axes) {
        FUZZ_CHECK(!role.reason.empty());
        switch (role.kind) {
        case AxisLayout::Kind::StickX: ++sticks; break;
        case AxisLayout::Kind::HatX: ++hats; break;
        case AxisLayout::Kind::Travel: ++travel; break;
        default: break;
        }
    }
    FUZZ_CHECK(r.sticks.size() == sticks && r.hats.size() == hats && r.travel.size() == travel);
    FUZZ_CHECK(r.sticks.size() <= 2);
    for (const StickResult &s : r.sticks)
        checkStick(s, gap);
    for (const TravelResult &t : r.travel)
        checkTravel(t);
    for (const HatResult &h : r.hats) {
        FUZZ_CHECK(0 <= h.directionsReached && h.directionsReached <= 8);
        FUZZ_CHECK(h.directionsMissing.size() == std::size_t(8 - h.directionsReached));
        FUZZ_CHECK((h.check.verdict == Verdict::Sound) == (h.directionsReached == 8));
        FUZZ_CHECK(named(h.check, "directions_reached") && h.check.value == h.directionsReached);
    }

    const ButtonsResult &b = r.buttons;
    FUZZ_CHECK(std::size_t(b.buttons) == buttons);
    FUZZ_CHECK(b.pressed + int(b.notPressed.size()) == b.buttons);
    FUZZ_CHECK(b.bouncing.size() <= std::size_t(b.pressed));
    if (!b.bouncing.empty())
        FUZZ_CHECK(b.check.verdict == Verdict::Bouncing && named(b.check, "buttons_bouncing")
                   && b.check.value == double(b.bouncing.size()));
    else
        FUZZ_CHECK(named(b.check, "buttons_not_pressed") && b.check.value == double(b.notPressed.size())
                   && (b.check.verdict == Verdict::Sound) == b.notPressed.empty()
                   && (b.check.verdict == Verdict::NotYet) == !b.notPressed.empty());

    const PollingResult &p = r.polling;
    FUZZ_CHECK(p.intervals >= 0);
    std::uint64_t binned = p.histogramOverflow;
    for (std::uint32_t count : p.histogram)
        binned += count;
    FUZZ_CHECK(binned == std::uint64_t(p.intervals));
    FUZZ_CHECK(finite(p.movingRateHz) && finite(p.jitterUs) && finite(p.stabilityPercent));
    FUZZ_CHECK(p.stabilityPercent <= 100 + 1e-9);
    FUZZ_CHECK(p.rateClassHz == 0
               || std::find(PollingCheck::RateClasses.begin(), PollingCheck::RateClasses.end(), p.rateClassHz)
                   != PollingCheck::RateClasses.end());
    if (p.reportingIntervalUs) {
        FUZZ_CHECK(std::isfinite(*p.reportingIntervalUs) && *p.reportingIntervalUs > 0);
        // No interval lies further than the reporting interval from a
        // whole multiple of it, and the interval found is among the
        // intervals (or a grid that most of them sit on).
        FUZZ_CHECK(p.jitterUs <= *p.reportingIntervalUs * (1 + 1e-9));
        FUZZ_CHECK(p.stabilityPercent > 0);
    }
    if (p.rateClassHz != 0)
        FUZZ_CHECK(p.reportingIntervalUs.has_value());
    if (p.intervals < PollingCheck::IntervalsNeeded) {
        FUZZ_CHECK(p.check.verdict == Verdict::NotYet && named(p.check, "intervals")
                   && p.check.value == double(p.intervals) && !p.check.nextStep.empty());
    } else {
        FUZZ_CHECK(named(p.check, "stability_percent") && p.check.value == p.stabilityPercent);
        const double s = shownPercent(p.stabilityPercent);
        const Verdict expected = s >= PollingCheck::StableSoundFrom ? Verdict::Sound
            : s >= PollingCheck::StableFairFrom                     ? Verdict::Fair
                                                                    : Verdict::Faulty;
        FUZZ_CHECK(p.check.verdict == expected);
    }
}

void checkPlots(const std::vector<StickPlot> &plots, std::size_t sticks)
{
    FUZZ_CHECK(plots.size() == sticks);
    for (const StickPlot &p : plots) {
        for (double r : p.sectorRadius)
            FUZZ_CHECK(finite(r));
        FUZZ_CHECK(p.trail.size() <= std::size_t(StickCheck::TrailCapacity));
        FUZZ_CHECK(p.restPoints.size() <= std::size_t(StickCheck::RestPointsKept) + 1);
        for (const StickPlot::Point &q : p.restPoints)
            FUZZ_CHECK(std::hypot(q.x, q.y) <= StickCheck::DriftZone + 1e-12);
        FUZZ_CHECK(finite(p.declaredDeadZone));
        if (p.suggestedDeadZone)
            FUZZ_CHECK(finite(*p.suggestedDeadZone));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ByteReader in(data, size);
    std::vector<DeviceStart::Axis> axes(in.read<std::uint8_t>() % 9);
    for (DeviceStart::Axis &axis : axes) {
        axis.code = in.read<std::uint16_t>();
        axis.minimum = in.read<std::int32_t>();
        axis.maximum = in.read<std::int32_t>();
        axis.fuzz = in.read<std::int32_t>();
        axis.flat = in.read<std::int32_t>();
        axis.value = in.read<std::int32_t>();
    }
    std::vector<DeviceStart::Button> buttons(in.read<std::uint8_t>() % 9);
    for (DeviceStart::Button &button : buttons) {
        button.code = in.read<std::uint16_t>();
        button.down = in.read<std::uint8_t>() & 1;
    }
    double gap = 0;
    for (const DeviceStart::Axis &axis : axes)
        if (axis.maximum > axis.minimum)
            gap = std::max(gap, 50 * std::sqrt(2.0) / ((double(axis.maximum) - axis.minimum) / 2));
    const DeviceStart start(axes, buttons);
    FrameAssembler frames(start);
    DeviceChecks checks(start);

    // What the checks keep: each code once, and only codes the kernel has.
    std::vector<unsigned> axisCodes, buttonCodes;
    for (const DeviceStart::Axis &axis : axes)
        if (axis.code < ABS_CNT && std::find(axisCodes.begin(), axisCodes.end(), axis.code) == axisCodes.end())
            axisCodes.push_back(axis.code);
    for (const DeviceStart::Button &button : buttons)
        if (button.code < KEY_CNT
            && std::find(buttonCodes.begin(), buttonCodes.end(), button.code) == buttonCodes.end())
            buttonCodes.push_back(button.code);

    // The kernel's clock, a time of day in microseconds, and the host's
    // steady clock, which never goes back.
    Micros time = Micros(1765800000) * MicrosPerSecond;
    Micros host = 0;
    int looks = 0;
    for (int step = 0; step < MaxSteps && !in.atEnd(); ++step) {
        const std::uint8_t what = in.read<std::uint8_t>();
        const std::uint16_t code = in.read<std::uint16_t>();
        const std::int32_t value = in.read<std::int32_t>();
        const std::uint16_t dt = in.read<std::uint16_t>();
        const Micros delta = Micros(dt & 0x7fff) * 4;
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
            break;
        case 1:
            event.type = EV_ABS;
            break;
        case 2:
            event.type = EV_KEY;
            break;
        default:
            if (value & 1) {
                checks.reset();
            } else if (++looks <= MaxLooks) {
                // As of now, as the window asks, and as of the last report,
                // as a copy of the report does.
                const Micros now = time + (value & 0xfffff);
                checkResults(checks.results(now), axisCodes.size(), buttonCodes.size(), gap);
                checkResults(checks.results(), axisCodes.size(), buttonCodes.size(), gap);
                checkPlots(checks.plots(now), checks.results(now).sticks.size());
            }
            continue;
        }
        if (const Frame *frame = frames.feed(event))
            checks.take(*frame);
    }
    checkResults(checks.results(), axisCodes.size(), buttonCodes.size(), gap);
    checkPlots(checks.plots(), checks.results().sticks.size());
    return 0;
}
