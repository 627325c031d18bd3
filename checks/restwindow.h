#pragma once

#include "checkedaxis.h"
#include "inputevent.h"

#include <optional>

// Tells when a control rests: every reading stays within band, either
// side, of one value for a while (the spread of the readings is at most
// twice the band), wherever in the band the first reading fell. Keeps the
// time-weighted mean and variance of the readings meanwhile (a value held
// for 1 ms weighs a thousandth of one held for a second), so a rest has a
// point and a noise. One or two coordinates; a single axis leaves y at 0.
// While the readings of a young window only go on the way they came, the
// control is still coming to rest: the window begins again at each. In the
// same way a rest ends where the run of readings that left it began.
//
// The band follows the control's own noise: once rests have been seen, it
// is at least NoiseBands standard deviations of their readings (time-
// weighted over all of them), but never narrower than the band it was
// made with nor wider than MaxWidening times it, so that a slow movement
// cannot widen it without end.
class RestWindow
{
public:
    struct Rest {
        Micros from = 0, to = 0;
        double x = 0, y = 0;                 // the mean
        double varianceX = 0, varianceY = 0; // about the mean
    };

    // The narrowest band of an axis, in its units: this share of its
    // range, or its declared fuzz if that is larger, and half a unit.
    static constexpr double BandShare = 0.01;
    static constexpr double NoiseBands = 3;
    static constexpr double MaxWidening = 4;
    static double bandOf(const CheckedAxis &axis);

    explicit RestWindow(double band = 0) : m_narrowest(band), m_band(band) {}

    // Watching starts (or starts again after the clock stepped) at t, with
    // the control at (x, y).
    void start(Micros t, double x, double y = 0);
    // A reading at t. When it leaves the band, the window starts again from
    // it, and the rest it ended is returned if it lasted at least minimum.
    std::optional<Rest> reading(Micros t, double x, double y, Micros minimum);
    // The rest going on as of now, if it has lasted at least minimum.
    std::optional<Rest> current(Micros now, Micros minimum) const;
    // Forgets the readings so far; the window goes on from t at the
    // present reading. The noise learnt stays: it is the control's.
    void restart(Micros t) { start(t, m_now.x, m_now.y); }

    bool started() const { return m_started; }
    // When the present window began.
    Micros since() const { return m_since; }
    // The band now, either side.
    double band() const { return m_band; }

private:
    // The readings so far: the last, held since last, and time-weighted
    // sums of them less the anchor (so that large values lose no
    // precision): weight, first and second moments.
    struct Moments {
        Micros last = 0;
        double x = 0, y = 0;
        double weight = 0, sumX = 0, sumY = 0, sumXX = 0, sumYY = 0;
    };

    Rest summary(const Moments &moments, Micros end) const;
    void learn(const Rest &rest);

    double m_narrowest, m_band;
    double m_noiseWeight = 0, m_noiseVarianceWeight = 0;
    bool m_started = false;
    Micros m_since = 0;
    double m_anchorX = 0, m_anchorY = 0; // the first reading
    Moments m_now;
    std::optional<Moments> m_runFrom; // as the run going on now began
    // The lowest and highest readings, less the anchor.
    double m_lowX = 0, m_highX = 0, m_lowY = 0, m_highY = 0;
    // The way the last change of each coordinate went (-1, 0, 1), and
    // whether the readings have turned back once since the window began.
    int m_stepX = 0, m_stepY = 0;
    bool m_settled = false;
};
