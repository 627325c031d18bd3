#pragma once

#include "checkedaxis.h"
#include "checkresults.h"
#include "restwindow.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The checks of one stick: how far it reaches all round (and how round
// that is), and where it comes to rest when let go. Positions are on the
// [-1, 1] scale around the centre of each axis's declared range.
//
// Reach: the circle is cut into 72 sectors of 5°, and each keeps the
// furthest distance reached in it. Once every sector has been reached
// (at least ReachFloor out, so resting jitter reaches nothing),
// circularity error is |r - 1| over the sectors: 0 % for a perfect
// circle, 10 % for a stick reaching 0.9 all round, about 41 % at the
// diagonals of a square gate. Beside it, the figure people compare with
// other testers: the root mean square of r - 1 over 48 sectors of 7.5°,
// over those reached beyond RmsFloor, from the first one on.
//
// Centre: the stick rests when its readings stay within the rest band
// (RestWindow: 1 % of the range, the declared fuzz or the noise of its
// earlier rests, whichever is widest) for RestTime. A rest within RestZone
// of the centre records a rest point; so does one out to DriftZone that
// lasts DriftTime, a stick let go that stays off centre: it drifts. One
// further out, or shorter, is a stick held still, not let go.
//
// Thresholds are the common practice of pad testers, not laws.
class StickCheck
{
public:
    static constexpr int Sectors = 72;
    static constexpr double SectorDegrees = 5;
    static constexpr double ReachFloor = 0.25;
    // Circularity error, mean over the sectors, in %: sound below 5, fair
    // below 10, worn up to 15, faulty beyond.
    static constexpr double CircularSoundBelow = 5;
    static constexpr double CircularFairBelow = 10;
    static constexpr double CircularWornUpTo = 15;

    static constexpr int RmsSectors = 48;
    static constexpr double RmsSectorDegrees = 7.5;
    static constexpr double RmsFloor = 0.2;

    static constexpr Micros RestTime = 500000;
    static constexpr double RestZone = 0.25;
    static constexpr double DriftZone = 0.5;
    static constexpr Micros DriftTime = 2 * MicrosPerSecond;
    // A stick pushed at least this far out and let go is released from
    // that direction.
    static constexpr double ReleaseFloor = 0.5;
    // Rest offset in %: sound below 5, worn up to 10, drifting beyond.
    static constexpr double OffsetSoundBelow = 5;
    static constexpr double OffsetWornUpTo = 10;
    // A dead zone covers the furthest rest and this many noise standard
    // deviations beyond it.
    static constexpr double DeadZoneNoise = 3;

    static constexpr int RestPointsKept = 64;
    static constexpr Micros TrailSpan = MicrosPerSecond;
    // At most one trail point per millisecond, so the trail holds a second
    // of a 1000 Hz device or a faster one's last second thinned out.
    static constexpr Micros TrailStep = 1000;
    static constexpr int TrailCapacity = 1024;

    StickCheck(const CheckedAxis &x, const CheckedAxis &y, std::string label);

    // Watching starts at t (or starts again after the clock stepped).
    void begin(Micros t);
    // A report at t left the stick at (x, y), in device units.
    void move(Micros t, int x, int y);
    // Starts reach and rests afresh; the last report was at t.
    void reset(Micros t);
    // Watching goes on at t with the stick at (x, y), in device units,
    // after a while its axes were no stick.
    void resume(Micros t, int x, int y);

    const CheckedAxis &xAxis() const { return m_xAxis; }
    const CheckedAxis &yAxis() const { return m_yAxis; }
    const std::string &label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    // The figures as of now (no earlier than the last report); without
    // it, as of the last report. Fills the figures of reach and centre.
    void fill(StickResult &result, std::optional<Micros> now) const;
    StickPlot plot(std::optional<Micros> now) const;

private:
    struct RestPoint {
        double x = 0, y = 0;
        int releasedFrom = -1; // the octant it was released from, -1 if none
    };
    struct TrailPoint {
        Micros t = 0;
        double x = 0, y = 0;
    };
    struct Rests {
        int count = 0;
        double offset = 0, offsetDegrees = 0;
        double varianceWeightX = 0, varianceWeightY = 0, weight = 0;
    };

    void rested(const RestWindow::Rest &rest);
    // Whether a rest records a rest point: near the centre, or off it for
    // long enough.
    static bool counts(const RestWindow::Rest &rest);
    // The rest going on now, as a rest point, when it counts.
    std::optional<RestWindow::Rest> pendingRest(Micros now) const;
    static void addRest(Rests &rests, const RestWindow::Rest &rest);
    Micros at(std::optional<Micros> now) const;

    CheckedAxis m_xAxis, m_yAxis;
    std::string m_label;
    double m_x, m_y; // where the stick is
    Micros m_last = 0;

    std::array<double, Sectors> m_radius{};
    std::array<double, Sectors> m_radiusDegrees{}; // where in the sector the furthest point lies
    std::array<double, RmsSectors> m_rmsRadius{};

    RestWindow m_window;
    Rests m_rests;
    std::array<RestPoint, RestPointsKept> m_restPoints{};
    int m_restPointCount = 0, m_restPointNext = 0;
    // The furthest the stick went since its last rest.
    double m_excursion = 0, m_excursionDegrees = 0;

    std::vector<TrailPoint> m_trail; // a ring of TrailCapacity
    int m_trailCount = 0, m_trailNext = 0;
};
