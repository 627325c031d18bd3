/*
 * Turns the reports of one stick into figures of reach, roundness, rest offset and dead zone.
 * move() puts each report on the [-1, 1] scale, raises the sector maxima, feeds the rest window
 * and extends the trail; a rest the window reports as ended goes through rested() into running
 * sums and a ring of rest points. fill() and plot() are const: they add a rest still going on to
 * copies, so asking for figures records nothing. begin() or resume() opens the rest window at the
 * stored position.
 */
#include "stickcheck.h"

#include "checkmessages.h"
#include "compass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The rest band on the [-1, 1] scale: the wider of the two axes'.
double restBand(const CheckedAxis &x, const CheckedAxis &y)
{
    // Dividing by half the range takes the band from device units to the common scale. An axis
    // without a range adds 0 instead of being divided.
    const auto band = [](const CheckedAxis &a) { return a.hasRange() ? RestWindow::bandOf(a) / a.halfRange() : 0; };
    return std::max(band(x), band(y));
}

// How far the value nearest an axis's centre lies from it, in its units:
// half a unit when the range has an even number of values, so no value is
// at the centre.
double centreGap(const CheckedAxis &axis)
{
    // A range of 0 to 255 has its centre at 127.5, and the nearest value, 127 or 128, lies 0.5
    // away. From -127 to 127 the centre is 0 and so is the gap.
    const double c = axis.centre();
    return std::abs(c - std::round(c));
}

} // namespace

// The trail gets its full size here and move() only overwrites slots, so m_trailCount, not the
// vector's size, tells how many are filled. The position starts from the axes' own values, which
// gives begin() a place to open the window at.
StickCheck::StickCheck(const CheckedAxis &x, const CheckedAxis &y, std::string label)
    : m_xAxis(x), m_yAxis(y), m_label(std::move(label)), m_x(x.normalised(x.value)), m_y(y.normalised(y.value)),
      m_window(restBand(x, y)), m_trail(TrailCapacity)
{
}

void StickCheck::resume(Micros t, int x, int y)
{
    // The position has to be set before begin(), which opens the rest window at m_x and m_y. Reach
    // and recorded rests are kept.
    m_x = m_xAxis.normalised(x);
    m_y = m_yAxis.normalised(y);
    begin(t);
}

void StickCheck::begin(Micros t)
{
    // Set to t even when t is earlier, so that at() follows a clock that stepped back instead of
    // holding on to the old time.
    m_last = t;
    m_window.start(t, m_x, m_y);
    // A rest after this must not be credited with a direction the stick was pushed in before.
    m_excursion = 0;
    m_trailCount = m_trailNext = 0;
}

void StickCheck::move(Micros t, int x, int y)
{
    m_last = t;
    m_x = m_xAxis.normalised(x);
    m_y = m_yAxis.normalised(y);
    const double r = std::hypot(m_x, m_y);
    const double degrees = Compass::degrees(m_x, m_y);

    // 47.3° / 5 is 9.46, so sector 9. A bearing of 360 would give 72, one past the array, hence
    // the clamp.
    const int sector = std::clamp(static_cast<int>(degrees / SectorDegrees), 0, Sectors - 1);
    if (r > m_radius[sector]) {
        m_radius[sector] = r;
        m_radiusDegrees[sector] = degrees;
    }
    const int rmsSector = std::clamp(static_cast<int>(degrees / RmsSectorDegrees), 0, RmsSectors - 1);
    m_rmsRadius[rmsSector] = std::max(m_rmsRadius[rmsSector], r);

    // The rest this reading ends is told before the reading counts as the
    // start of the next excursion.
    if (const std::optional<RestWindow::Rest> rest = m_window.reading(t, m_x, m_y, RestTime))
        rested(*rest);
    // After a rest ended just above, rested() has set the excursion to 0, so this reading opens
    // the next one. A stick held at the rim and then let go thus keeps its direction, although the
    // hold itself was a rest.
    if (r > m_excursion) {
        m_excursion = r;
        m_excursionDegrees = degrees;
    }

    // The slot before the next one to write; adding the capacity first keeps it from going
    // negative, so with next at 0 it is 1023.
    const int newest = (m_trailNext + TrailCapacity - 1) % TrailCapacity;
    // Reports at 0, 400, 900 and 1000 µs leave points at 0 and 1000. A time before the newest
    // point's is taken too, or the trail would stand still until a clock that stepped back caught
    // up.
    if (m_trailCount == 0 || t - m_trail[newest].t >= TrailStep || t < m_trail[newest].t) {
        m_trail[m_trailNext] = {t, m_x, m_y};
        m_trailNext = (m_trailNext + 1) % TrailCapacity;
        m_trailCount = std::min(m_trailCount + 1, TrailCapacity);
    }
}

void StickCheck::reset(Micros t)
{
    // The position and the trail stay, since they show where the stick is and not what it
    // achieved. m_excursionDegrees may stay as well: it is read only once m_excursion has reached
    // ReleaseFloor again.
    m_radius.fill(0);
    m_radiusDegrees.fill(0);
    m_rmsRadius.fill(0);
    m_rests = {};
    m_restPointCount = m_restPointNext = 0;
    m_excursion = 0;
    if (m_window.started())
        m_window.restart(std::max(t, m_window.since()));
}

bool StickCheck::counts(const RestWindow::Rest &rest)
{
    // At 0.2 from the centre any rest handed in counts; at 0.3 one of 1 s does not but one of 2 s
    // does; at 0.6 none does.
    const double r = std::hypot(rest.x, rest.y);
    return r <= RestZone || (r <= DriftZone && rest.to - rest.from >= DriftTime);
}

void StickCheck::rested(const RestWindow::Rest &rest)
{
    // A rest that does not count still ends the excursion below, so the next release is judged
    // only by what came after it.
    if (counts(rest)) {
        addRest(m_rests, rest);
        RestPoint &p = m_restPoints[m_restPointNext];
        // After a push of less than ReleaseFloor the direction is -1, and fill() leaves such a
        // point out of the return spread.
        p = {rest.x, rest.y, m_excursion >= ReleaseFloor ? Compass::octant(m_excursionDegrees) : -1};
        // The ring overwrites its oldest point after 64, while m_rests goes on summing over all
        // counted rests.
        m_restPointNext = (m_restPointNext + 1) % RestPointsKept;
        m_restPointCount = std::min(m_restPointCount + 1, RestPointsKept);
    }
    m_excursion = 0;
}

void StickCheck::addRest(Rests &rests, const RestWindow::Rest &rest)
{
    // Counted before the comparison, so that the first rest sets the direction even when its
    // offset is exactly 0.
    ++rests.count;
    const double offset = std::hypot(rest.x, rest.y);
    if (offset > rests.offset || rests.count == 1) {
        rests.offset = offset;
        rests.offsetDegrees = Compass::degrees(rest.x, rest.y);
    }
    // Weighted by duration, so a long rest says more about the noise than a short one.
    const double weight = double(rest.to - rest.from);
    rests.weight += weight;
    rests.varianceWeightX += rest.varianceX * weight;
    rests.varianceWeightY += rest.varianceY * weight;
}

std::optional<RestWindow::Rest> StickCheck::pendingRest(Micros now) const
{
    // Uses the same RestTime as move(), so a rest shown as pending meets the same condition as one
    // recorded later.
    const std::optional<RestWindow::Rest> rest = m_window.current(now, RestTime);
    if (rest && counts(*rest))
        return rest;
    return std::nullopt;
}

Micros StickCheck::at(std::optional<Micros> now) const
{
    return std::max(now.value_or(m_last), m_last);
}

void StickCheck::fill(StickResult &result, std::optional<Micros> now) const
{
    // One time for the whole call, no earlier than the last report.
    const Micros t = at(now);
    result.label = m_label;

    // Reach and circularity.
    std::array<bool, Sectors> reached{};
    int count = 0;
    for (int i = 0; i < Sectors; ++i) {
        reached[i] = m_radius[i] >= ReachFloor;
        count += reached[i];
    }
    result.sectorsReached = count;

    double squares = 0;
    result.rmsSectorsReached = 0;
    for (double r : m_rmsRadius)
        if (r > RmsFloor) {
            // Squaring keeps short and long sectors from cancelling out: radii of 0.9 and 1.1 give
            // sqrt((0.01 + 0.01) / 2), or 10 %.
            squares += (r - 1) * (r - 1);
            ++result.rmsSectorsReached;
        }
    result.circularityRmsPercent =
        result.rmsSectorsReached > 0 ? std::sqrt(squares / result.rmsSectorsReached) * 100 : 0;
    result.missing.clear();
    result.missingDirections.clear();
    Check &circle = result.circularity;
    if (count < Sectors) {
        // Runs of missing sectors, walked from a reached one so that a run
        // across 0° comes out whole.
        if (count == 0) {
            // Handled apart because the walk below needs a reached sector to start from.
            result.missing = {{0, 360}};
        } else {
            const int start = static_cast<int>(std::find(reached.begin(), reached.end(), true) - reached.begin());
            // With sectors 70, 71 and 0 missing the walk starts at 1, opens a run at 350, then
            // moves its end to 355, 360 and 5. A run across 0° therefore ends at a smaller angle
            // than it starts. As the sector before the first missing one is reached, a run has
            // been pushed before back() is used.
            for (int k = 1; k <= Sectors; ++k) {
                const int i = (start + k) % Sectors;
                if (reached[i])
                    continue;
                const int to = static_cast<int>((i + 1) * SectorDegrees);
                if (!reached[(i + Sectors - 1) % Sectors])
                    result.missing.back().to = to;
                else
                    result.missing.push_back({static_cast<int>(i * SectorDegrees), to});
            }
        }
        std::vector<int> octants;
        // An octant is missing only when none of the sectors whose middle lies in it was reached.
        for (int o = 0; o < 8; ++o) {
            bool whole = true;
            for (int i = 0; i < Sectors; ++i)
                if (Compass::octant((i + 0.5) * SectorDegrees) == o && reached[i])
                    whole = false;
            if (whole)
                octants.push_back(o);
        }
        result.missingDirections = CheckMessages::missingDirections(result.missing, octants);
        circle = {Verdict::NotYet, "sectors_reached", double(count), CheckMessages::circleStick(m_label)};
        result.reachMeanPercent = result.circularityErrorMeanPercent = result.circularityErrorMaxPercent = 0;
        result.worstDirectionDegrees = 0;
    } else {
        // Starting worst at -1 lets the first sector set the direction even on a perfect circle,
        // where each error is 0.
        double reach = 0, error = 0, worst = -1;
        for (int i = 0; i < Sectors; ++i) {
            reach += m_radius[i];
            const double e = std::abs(m_radius[i] - 1);
            error += e;
            if (e > worst) {
                worst = e;
                result.worstDirectionDegrees = m_radiusDegrees[i];
            }
        }
        result.reachMeanPercent = reach / Sectors * 100;
        result.circularityErrorMeanPercent = error / Sectors * 100;
        result.circularityErrorMaxPercent = worst * 100;
        // The verdict goes by the rounded figure: a mean of 4.96 shows as 5.0 and is Fair, not
        // Sound. The check itself carries the unrounded value.
        const double shown = shownPercent(result.circularityErrorMeanPercent);
        const Verdict verdict = shown < CircularSoundBelow ? Verdict::Sound
            : shown < CircularFairBelow                    ? Verdict::Fair
            : shown <= CircularWornUpTo                    ? Verdict::Worn
                                                           : Verdict::Faulty;
        circle = {verdict, "circularity_error_mean_percent", result.circularityErrorMeanPercent, {}};
    }

    // Centre and drift.
    Rests rests = m_rests;
    // Oldest first, with room for the pending rest. That one goes into these copies only, so it is
    // not counted twice when move() records it.
    std::vector<RestPoint> points;
    points.reserve(static_cast<std::size_t>(m_restPointCount) + 1);
    for (int k = 0; k < m_restPointCount; ++k)
        points.push_back(m_restPoints[(m_restPointNext - m_restPointCount + k + RestPointsKept) % RestPointsKept]);
    if (const std::optional<RestWindow::Rest> pending = pendingRest(t)) {
        addRest(rests, *pending);
        points.push_back({pending->x, pending->y, m_excursion >= ReleaseFloor ? Compass::octant(m_excursionDegrees) : -1});
    }
    result.rests = rests.count;
    const double flatX = m_xAxis.hasRange() ? std::max(0, m_xAxis.flat) / m_xAxis.halfRange() : 0;
    const double flatY = m_yAxis.hasRange() ? std::max(0, m_yAxis.flat) / m_yAxis.halfRange() : 0;
    result.declaredFlatPercent = std::max(flatX, flatY) * 100;
    result.declaredFlatUnits = std::max({0, m_xAxis.flat, m_yAxis.flat});
    // Without a rest the figures below have nothing to stand on, so they are zeroed and the check
    // asks for a release.
    if (rests.count == 0) {
        result.centre = {Verdict::NotYet, "rests", 0, CheckMessages::LetGo};
        result.restOffsetPercent = result.restOffsetDegrees = result.returnSpreadPercent = result.noiseSdPercent = 0;
        result.deadZonePercent = result.deadZoneUnits = 0;
        return;
    }
    result.restOffsetPercent = rests.offset * 100;
    result.restOffsetDegrees = rests.offsetDegrees;
    // The noisier axis decides. A rest of 1 s with variance 0.0001 and one of 3 s with 0.0002 give
    // 0.000175.
    const double variance =
        rests.weight > 0 ? std::max(rests.varianceWeightX, rests.varianceWeightY) / rests.weight : 0;
    result.noiseSdPercent = std::sqrt(variance) * 100;
    // The largest distance between two rests released from different octants. Rests after pushes
    // in one direction only give 0.
    double spread = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
            if (points[i].releasedFrom >= 0 && points[j].releasedFrom >= 0
                && points[i].releasedFrom != points[j].releasedFrom)
                spread = std::max(spread, std::hypot(points[i].x - points[j].x, points[i].y - points[j].y));
    result.returnSpreadPercent = spread * 100;
    // Rounded up from the exact figure, less the gap no value can close on
    // each axis; the millionth keeps a whole per cent from rounding up for
    // the last bit of a double.
    const auto closest = [&](const CheckedAxis &axis, double n) {
        // On a 0 to 255 axis resting at 128, half a unit less the gap of half a unit leaves 0.
        // Resting at 131 leaves 3 of 127.5 units, about 2.35 %.
        const double half = axis.halfRange();
        return half > 0 ? std::max(0.0, std::abs(n) * half - centreGap(axis)) / half : 0;
    };
    // Splits the furthest offset back into its x and y parts, as the gap differs by axis.
    // closest() takes the absolute value, so their signs do not matter.
    const double towards = rests.offsetDegrees * std::numbers::pi / 180;
    const double offset = std::hypot(closest(m_xAxis, rests.offset * std::cos(towards)),
                                     closest(m_yAxis, rests.offset * std::sin(towards)));
    const double half = std::max(m_xAxis.halfRange(), m_yAxis.halfRange());
    // An offset of 2.35 % with noise of 0.3 % makes 3.25, so 4 %; on a half range of 127.5 that is
    // 5.1 units, rounded up to 6.
    result.deadZonePercent =
        static_cast<int>(std::ceil(offset * 100 + DeadZoneNoise * result.noiseSdPercent - 1e-6));
    result.deadZoneUnits = static_cast<int>(std::ceil(result.deadZonePercent / 100.0 * half));
    const double shown = shownPercent(result.restOffsetPercent);
    const Verdict verdict = shown < OffsetSoundBelow ? Verdict::Sound
        : shown <= OffsetWornUpTo                    ? Verdict::Worn
                                                     : Verdict::Drifting;
    result.centre = {verdict, "rest_offset_percent", result.restOffsetPercent, {}};
}

StickPlot StickCheck::plot(std::optional<Micros> now) const
{
    const Micros t = at(now);
    StickPlot p;
    p.label = m_label;
    p.sectorRadius = m_radius;
    for (int k = 0; k < m_trailCount; ++k) {
        const TrailPoint &q = m_trail[(m_trailNext - m_trailCount + k + TrailCapacity) % TrailCapacity];
        // A point exactly one TrailSpan old is left out, and so are points stamped later than t,
        // which remain after the clock stepped back.
        if (q.t > t - TrailSpan && q.t <= t)
            p.trail.push_back({q.x, q.y});
    }
    p.current = {m_x, m_y};
    for (int k = 0; k < m_restPointCount; ++k) {
        const RestPoint &q = m_restPoints[(m_restPointNext - m_restPointCount + k + RestPointsKept) % RestPointsKept];
        p.restPoints.push_back({q.x, q.y});
    }
    if (const std::optional<RestWindow::Rest> pending = pendingRest(t))
        p.restPoints.push_back({pending->x, pending->y});
    // The dead zones come from fill() at the same t, so the plot agrees with the figures. Without
    // a rest no dead zone is suggested.
    StickResult figures;
    fill(figures, t);
    p.declaredDeadZone = figures.declaredFlatPercent / 100;
    if (figures.rests > 0)
        p.suggestedDeadZone = figures.deadZonePercent / 100.0;
    return p;
}
