#pragma once

#include "checkedaxis.h"

#include <cstddef>
#include <string>
#include <vector>

// Which axes form sticks, which form hats and which are travel axes
// (triggers, pedals, throttles, wheels), decided from the declared codes
// and ranges and from where each axis rests, with the rule that decided
// each and a one-line reason a user can read.
//
// The rules, the common practice of pad testers rather than a law:
// - An axis that rests at either end (within EndZone of it) is a travel
//   axis, never part of a stick: a trigger, a pedal (a wheel's pedals rest
//   at their maximum), a throttle.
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

    // rests holds where each axis rests, in device units, in the order of
    // axes.
    static AxisLayout decide(const std::vector<CheckedAxis> &axes, const std::vector<double> &rests);

    const std::vector<Role> &roles() const { return m_roles; }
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
    std::vector<Pair> m_sticks;
    std::vector<Pair> m_hats;
    std::vector<std::size_t> m_travel;
};
