#pragma once

#include "checkedaxis.h"

#include <cstddef>
#include <string>
#include <vector>

// Which axes form sticks, which form hats and which are travel axes
// (triggers, pedals, throttles, wheels), decided from the declared codes
// and ranges and from where each axis has rested over all that was seen,
// with the rule that decided each and a one-line reason a user can read.
//
// Where an axis rests: where it came to rest (for Seen's rests) more often,
// at an end (within EndZone of it) or near its centre (within CentreZone).
// Its value at the start counts as one rest there (as well as a rest that
// follows from it), unless it and its stick partner both moved away before
// resting there and it has not come back to it after a sweep: a stick
// being moved as the checks start is caught wherever it is, while a pedal
// or trigger at rest stays put, or comes back there when let go. It rests at an end only when it came to rest there more often
// than near its centre, and, once it has moved through its centre both
// ways (a stick circled, a trigger pulled and let go), only from its
// second rest there on: one hold at the edge makes no pedal of a stick.
// Rests elsewhere (a pedal held half down) tell nothing.
//
// The rules, the common practice of pad testers rather than a law:
// - An axis that rests at either end is a travel axis, never part of a
//   stick: a trigger, a pedal (a wheel's pedals rest at their maximum), a
//   throttle.
// - ABS_X with ABS_Y, and ABS_RX with ABS_RY, form sticks.
// - ABS_Z with ABS_RZ form one only when RX/RY do not and both rest near
//   their centre (within CentreZone): some pads put the right stick there
//   and the triggers on RX/RY.
// - A hat is an ABS_HATnX/ABS_HATnY pair ranging -1..1; hat axes with other
//   ranges (a pad reporting button pressures on them, 0..255 resting at 0)
//   are travel axes.
// - Every other axis with a range is a travel axis; one without (minimum
//   not below maximum) is not checked.
class AxisLayout
{
public:
    // On the [-1, 1] scale across the declared range: at least this far
    // out rests at an end (within 10 % of the range of it) ...
    static constexpr double EndZone = 0.8;
    // ... and at most this far out rests near the centre.
    static constexpr double CentreZone = 0.25;

    enum class Kind { StickX, StickY, HatX, HatY, Travel, Unchecked };
    enum class Place { Centred, Between, AtMinimum, AtMaximum, NoRange };
    enum class Rule {
        StickXY,          // ABS_X with ABS_Y
        StickRxRy,        // ABS_RX with ABS_RY
        StickZRz,         // ABS_Z with ABS_RZ: both centred, RX/RY no stick
        Hat,              // ABS_HATnX with ABS_HATnY, both -1..1
        RestsAtEnd,       // a travel axis: rests at its minimum or maximum
        HatRange,         // a travel axis: a hat code with another range
        NoPartner,        // a travel axis: its partner is missing or rests at an end
        BesideRightStick, // a travel axis: Z or RZ while RX/RY are a stick
        NotCentred,       // a travel axis: Z or RZ resting off centre
        OtherAxis,        // a travel axis: no stick or hat code
        NoRange,          // not checked: it declares no range
    };
    struct Role {
        unsigned code = 0;
        Kind kind = Kind::Travel;
        Rule rule = Rule::OtherAxis;
        int group = -1; // its stick or hat, in sticks() or hats()
        std::string reason;

        bool operator==(const Role &) const = default;
    };
    // Two axes, by their index in the axes decided on.
    struct Pair {
        std::size_t x = 0, y = 0;
        Rule rule = Rule::StickXY;

        bool operator==(const Pair &) const = default;
    };

    // What was seen of an axis since the checks began.
    struct Seen {
        // Rests by where they were (placeOf).
        int centred = 0, atMinimum = 0, atMaximum = 0;
        // It moved through its centre both ways: from beyond CentreZone on
        // one side to beyond it on the other, and back.
        bool swept = false;
        // It left its value at the start before it had rested there ...
        bool leftStart = false;
        // ... and came back to it once it had swept.
        bool backAtStart = false;

        bool operator==(const Seen &) const = default;
    };

    static Place placeOf(const CheckedAxis &axis, double value);

    // axes hold their declared ranges and their values at the start; seen
    // what was seen of each since, in the same order (none: only the
    // start).
    static AxisLayout decide(const std::vector<CheckedAxis> &axes, const std::vector<Seen> &seen = {});

    const std::vector<Role> &roles() const { return m_roles; }
    // Where each axis rests, as the rules above tell it.
    const std::vector<Place> &places() const { return m_places; }
    const std::vector<Pair> &sticks() const { return m_sticks; }
    const std::vector<Pair> &hats() const { return m_hats; }
    // Travel axes, by index, in the order of the axes.
    const std::vector<std::size_t> &travel() const { return m_travel; }

    bool operator==(const AxisLayout &) const = default;

    // Stable names: "stick_x", "stick_y", "hat_x", "hat_y", "travel",
    // "unchecked"; and "stick_x_y", "stick_rx_ry", "stick_z_rz", "hat",
    // "rests_at_end", "hat_range", "no_partner", "beside_right_stick",
    // "not_centred", "other_axis", "no_range".
    static const char *kindName(Kind kind);
    static const char *ruleName(Rule rule);

private:
    std::vector<Role> m_roles;
    std::vector<Place> m_places;
    std::vector<Pair> m_sticks;
    std::vector<Pair> m_hats;
    std::vector<std::size_t> m_travel;
};
