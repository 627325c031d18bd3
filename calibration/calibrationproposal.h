#pragma once

#include "checkresults.h"
#include "devicedescription.h"

#include <optional>
#include <string>
#include <vector>

// New values for a device's sticks and travel axes from what was measured
// since the last reset: the range each axis actually reached (a pedal that
// reaches only 3–92 % of its travel gets that as its range, so that its
// end reads as the end), a stick's flat from the dead zone the checks
// suggest, and a fuzz from the axis's noise or none at all. Only axes whose
// figures are solid get values: a stick once its circularity and centre
// are measured, a travel axis once it has moved across most of its range.
// The others say what to do first, in the checks' words.
//
// This is the one place that reads the checks' results for calibrating.
class CalibrationProposal
{
public:
    // What the kernel's fuzz is to make of the noise.
    enum class Fuzz {
        FromNoise,    // hide the noise at rest: twice its standard deviation
        KeepEveryStep // 0: every change reaches the programs
    };
    // A travel axis must have moved across this share of its range to be
    // calibrated: less is a control not yet pressed home, not a worn one.
    static constexpr double TravelSpanFloor = 0.5;

    // How far an axis went since the last reset, in device units.
    struct Reached {
        unsigned code = 0;
        int lowest = 0, highest = 0;
    };
    // One figure a check measured of an axis: "circularity", "12.3 %".
    struct Figure {
        std::string what, value;
        bool operator==(const Figure &) const = default;
    };
    struct Axis {
        DeviceDescription::Axis present;
        std::string name;  // ABS_X
        std::string stick; // the stick's label ("left stick"); empty for a travel axis
        std::vector<Figure> figures;
        std::optional<DeviceDescription::Axis> proposed; // when its figures are solid
        std::string firstStep;                           // otherwise, what to do first
    };

    CalibrationProposal() = default;
    // present: the device's axes as it holds them now; reached and checks:
    // measured since the last reset with those values.
    CalibrationProposal(const DeviceDescription &present, const std::vector<Reached> &reached,
                        const CheckResults &checks, Fuzz fuzz);

    // The sticks' axes, then the travel axes, each in the checks' order.
    const std::vector<Axis> &axes() const { return m_axes; }

    // The figures of the same axis before and after, side by side:
    // "circularity 12.3 % → 3.1 %, centre off 8.0 % → 0.4 %".
    static std::string beforeAfter(const std::vector<Figure> &before, const std::vector<Figure> &after);
    // "circularity 12.3 %, centre off 8.0 %"
    static std::string text(const std::vector<Figure> &figures);

private:
    std::vector<Axis> m_axes;
};
