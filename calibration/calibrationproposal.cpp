/*
 * Works out new axis values from the check results and the reach of each axis. The constructor
 * goes through the sticks and then the travel axes, finding each axis on the device by name and
 * its reach by code. Each entry ends up with either proposed values or the first-step text, beside
 * the figures measured so far. text() and beforeAfter() put such figures into one line.
 */
#include "calibrationproposal.h"

#include "eventcodename.h"

#include <linux/input.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", shownPercent(value));
    return text;
}

const DeviceDescription::Axis *axisNamed(const DeviceDescription &device, const std::string &name)
{
    for (const DeviceDescription::Axis &axis : device.axes)
        if (eventCodeName(EV_ABS, axis.code) == name)
            return &axis;
    return nullptr;
}

// The pointer leads into the caller's vector, so it holds only as long as that vector is
// unchanged; nullptr when the axis has no entry.
const CalibrationProposal::Reached *reachOf(const std::vector<CalibrationProposal::Reached> &reached, unsigned code)
{
    const auto it = std::find_if(reached.begin(), reached.end(),
                                 [code](const CalibrationProposal::Reached &r) { return r.code == code; });
    return it == reached.end() ? nullptr : &*it;
}

// noiseSd is in device units. The test is written as !(noiseSd > 0) so that a NaN gives 0 as well
// and never reaches the cast to int. A deviation of 1.3 gives 2.6, rounded up to 3.
int fuzzOf(double noiseSd, CalibrationProposal::Fuzz fuzz)
{
    // The kernel drops a change within half the fuzz of the last value and
    // damps one within twice the fuzz: twice the noise's deviation keeps
    // a resting axis still and lets a deliberate move through.
    if (fuzz == CalibrationProposal::Fuzz::KeepEveryStep || !(noiseSd > 0))
        return 0;
    return int(std::ceil(2 * noiseSd));
}

std::vector<CalibrationProposal::Figure> stickFigures(const StickResult &stick)
{
    // While the verdict is NotYet the number is left unread.
    const auto measured = [](const Check &check, double value) {
        return check.verdict == Verdict::NotYet ? std::string("not yet") : percent(value);
    };
    return {{"circularity", measured(stick.circularity, stick.circularityErrorMeanPercent)},
            {"centre off", measured(stick.centre, stick.restOffsetPercent)}};
}

std::vector<CalibrationProposal::Figure> travelFigures(const TravelResult &travel)
{
    return {{"reaches", std::to_string(std::lround(travel.lowestPercent)) + "\u2013"
                            + std::to_string(std::lround(travel.highestPercent)) + " %"}};
}

} // namespace

CalibrationProposal::CalibrationProposal(const DeviceDescription &present, const std::vector<Reached> &reached,
                                         const CheckResults &checks, Fuzz fuzz)
{
    for (const StickResult &stick : checks.sticks) {
        // Both checks must be in before either of the stick's axes gets values; until then
        // circularity's next step is shown ahead of the centre's.
        const bool solid = stick.circularity.verdict != Verdict::NotYet && stick.centre.verdict != Verdict::NotYet;
        const std::string &firstStep =
            stick.circularity.verdict == Verdict::NotYet ? stick.circularity.nextStep : stick.centre.nextStep;
        for (const std::string &name : {stick.xAxis, stick.yAxis}) {
            const DeviceDescription::Axis *axis = axisNamed(present, name);
            // A name the device doesn't have gets no entry, so m_axes can be shorter than the
            // checks' lists.
            if (!axis)
                continue;
            Axis entry{*axis, name, stick.label, stickFigures(stick), std::nullopt, std::string()};
            const Reached *reach = reachOf(reached, axis->code);
            // Subtracted as double, since the difference of two ints can overflow. For 0..65535
            // this is 32767.5.
            const double halfRange = (double(axis->maximum) - axis->minimum) / 2;
            if (solid && reach && reach->lowest < reach->highest) {
                DeviceDescription::Axis proposed = *axis;
                proposed.minimum = reach->lowest;
                proposed.maximum = reach->highest;
                // The checks' percentages are of the half range the axis
                // had while they measured.
                proposed.flat = int(std::lround(stick.deadZonePercent / 100.0 * halfRange));
                proposed.fuzz = fuzzOf(stick.noiseSdPercent / 100.0 * halfRange, fuzz);
                entry.proposed = proposed;
            } else {
                entry.firstStep = firstStep;
            }
            m_axes.push_back(std::move(entry));
        }
    }
    for (const TravelResult &travel : checks.travel) {
        const DeviceDescription::Axis *axis = axisNamed(present, travel.axis);
        if (!axis)
            continue;
        Axis entry{*axis, travel.axis, std::string(), travelFigures(travel), std::nullopt, std::string()};
        const Reached *reach = reachOf(reached, axis->code);
        const double range = double(axis->maximum) - axis->minimum;
        // On 0..255 the axis must have covered at least 127.5 units: 8..240 spans 232 and passes,
        // 8..130 spans 122 and doesn't. Without range > 0, an axis of zero range would pass with
        // zero movement.
        if (reach && range > 0 && (double(reach->highest) - reach->lowest) >= TravelSpanFloor * range) {
            DeviceDescription::Axis proposed = *axis;
            proposed.minimum = reach->lowest;
            proposed.maximum = reach->highest;
            // Unlike a stick's noise, this figure goes in unscaled. The flat isn't touched and
            // stays the present one.
            proposed.fuzz = fuzzOf(travel.noiseSd, fuzz);
            entry.proposed = proposed;
        } else {
            entry.firstStep = travel.check.nextStep.empty() ? "Move " + travel.axis + " from end to end"
                                                            : travel.check.nextStep;
        }
        m_axes.push_back(std::move(entry));
    }
}

std::string CalibrationProposal::text(const std::vector<Figure> &figures)
{
    std::string line;
    // An empty line marks the first figure; every piece added holds at least a space, so the test
    // is true only once.
    for (const Figure &figure : figures)
        line += (line.empty() ? "" : ", ") + figure.what + " " + figure.value;
    return line;
}

std::string CalibrationProposal::beforeAfter(const std::vector<Figure> &before, const std::vector<Figure> &after)
{
    std::string line;
    // Figures are paired by what they measure, not by position. One missing from after reads "not
    // yet", and one found only in after is left out.
    for (const Figure &figure : before) {
        const auto now = std::find_if(after.begin(), after.end(),
                                      [&figure](const Figure &f) { return f.what == figure.what; });
        line += (line.empty() ? "" : ", ") + figure.what + " " + figure.value + " \u2192 "
                + (now == after.end() ? std::string("not yet") : now->value);
    }
    return line;
}
