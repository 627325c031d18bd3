#pragma once

#include "axislayout.h"
#include "inputevent.h"
#include "verdict.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the checks say of a device at one moment. Every figure has a stable
// snake_case name, given beside it; percentages are of the half range for
// sticks (1.0 on the [-1, 1] scale is 100 %) and of the whole range for
// travel axes.

// A run of 5° sectors, in degrees counter-clockwise from right: from is
// where it starts and to where it ends, so a run across 0° (right) has to
// below from (345 to 15).
struct DegreeRange {
    int from = 0;
    int to = 0;

    bool operator==(const DegreeRange &) const = default;
};

struct StickResult {
    std::string name;  // name: "left_stick", "right_stick" or "stick"
    std::string label; // as texts name it: "left stick"
    std::string xAxis, yAxis; // x_axis, y_axis: ABS_X, ABS_Y
    AxisLayout::Rule rule = AxisLayout::Rule::StickXY; // rule

    // Reach and circularity.
    Check circularity;       // circularity: not yet on sectors_reached, then on circularity_error_mean_percent
    int sectorsReached = 0;  // sectors_reached, of 72
    std::vector<DegreeRange> missing; // the sectors not reached yet
    std::string missingDirections;    // missing_directions: "180–360° (SW, S, SE)"; empty once all are
    double reachMeanPercent = 0;      // reach_mean_percent: the sectors' furthest distances, on average
    double circularityErrorMeanPercent = 0; // circularity_error_mean_percent: mean |r - 1|
    double circularityErrorMaxPercent = 0;  // circularity_error_max_percent: largest |r - 1|
    double worstDirectionDegrees = 0;       // worst_direction_degrees: where the largest lies
    // circularity_rms_percent: root mean square of r - 1 over the 7.5° sectors reached beyond 0.2 ...
    double circularityRmsPercent = 0;
    int rmsSectorsReached = 0; // rms_sectors_reached: ... of 48

    // Centre and drift.
    Check centre;               // centre: not yet on rests, then on rest_offset_percent
    int rests = 0;              // rests: near the centre or drifting, since the last reset
    double restOffsetPercent = 0;   // rest_offset_percent: the furthest rest point from the centre
    double restOffsetDegrees = 0;   // rest_offset_degrees: its direction
    double returnSpreadPercent = 0; // return_spread_percent: rests after releases from different directions, how far apart
    double noiseSdPercent = 0;      // noise_sd_percent: at rest, the larger axis's
    int deadZonePercent = 0;        // dead_zone_percent: suggested
    int deadZoneUnits = 0;          // dead_zone_units: the same in device units
    double declaredFlatPercent = 0; // declared_flat_percent: the driver's flat
    int declaredFlatUnits = 0;      // declared_flat_units
};

struct TravelResult {
    std::string axis;                                     // axis: ABS_Z
    AxisLayout::Rule rule = AxisLayout::Rule::OtherAxis; // rule
    Check check;                // check: on ends_reached (0, 1 or 2)
    double lowestPercent = 0;   // lowest_percent: of the range, since the last reset
    double highestPercent = 0;  // highest_percent
    bool reachesMinimum = false; // reaches_minimum: within 1 % of the range
    bool reachesMaximum = false; // reaches_maximum
    std::optional<double> restValue; // rest_value: device units, the last rest; none before one
    double noiseSd = 0;              // noise_sd: device units, at rest
};

struct HatResult {
    std::string xAxis, yAxis;  // x_axis, y_axis
    Check check;               // check: on directions_reached
    int directionsReached = 0; // directions_reached, of 8
    std::vector<std::string> directionsMissing; // directions_missing: "N", "NE", ...
};

struct ButtonsResult {
    Check check;     // check: bouncing on buttons_bouncing, else on buttons_not_pressed
    int buttons = 0; // buttons
    int pressed = 0; // buttons_pressed: since the last reset
    std::vector<std::string> notPressed; // not_pressed: names, in code order
    std::vector<std::string> bouncing;   // bouncing: with short presses
};

struct PollingResult {
    static constexpr int HistogramBins = 160;
    static constexpr Micros HistogramBinWidth = 125; // histogram_bin_us

    Check check;             // check: not yet on intervals, then on stability_percent
    std::int64_t intervals = 0; // intervals: collected while moving, pauses left out
    std::optional<double> reportingIntervalUs; // reporting_interval_us: once there are enough
    int rateClassHz = 0;     // rate_class_hz: 125 ... 8000, 0 for none of them
    double movingRateHz = 0; // moving_rate_hz: reports a second while moving
    double jitterUs = 0;     // jitter_us: SD of the distance to the nearest whole multiple of the interval
    double stabilityPercent = 0; // stability_percent
    // histogram: intervals by 0.125 ms from 0 to 20 ms; histogram_overflow: longer ones.
    std::array<std::uint32_t, HistogramBins> histogram{};
    std::uint64_t histogramOverflow = 0;
};

struct CheckResults {
    std::vector<AxisLayout::Role> axes; // axes: every axis's role (axis, kind, rule, reason)
    std::vector<StickResult> sticks;   // sticks
    std::vector<TravelResult> travel;  // travel
    std::vector<HatResult> hats;       // hats
    ButtonsResult buttons;             // buttons
    PollingResult polling;             // polling
};

// What the window draws of a stick, on the [-1, 1] scale, x to the right
// and y down as the device reports them.
struct StickPlot {
    struct Point {
        double x = 0, y = 0;
    };
    std::string label;
    // The furthest distance reached in each 5° sector, counter-clockwise
    // from right; 0 where nothing was.
    std::array<double, 72> sectorRadius{};
    std::vector<Point> trail; // the last second, oldest first
    Point current;
    std::vector<Point> restPoints; // the kept rests, oldest first
    double declaredDeadZone = 0;   // the driver's flat, as a radius
    std::optional<double> suggestedDeadZone;
};
