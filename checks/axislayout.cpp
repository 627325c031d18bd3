/*
 * Decides what each axis is and which rule says so. decide() first settles where every axis rests,
 * using restOf() on its start value and what was seen, then pairs sticks and hats, and last gives
 * each unpaired axis a role by the first rule that fits. The pairing must come before that last
 * pass, which recognises a paired axis by its non-empty reason. Indices in the result refer to the
 * axes vector passed in.
 */
#include "axislayout.h"

#include "checkmessages.h"
#include "eventcodename.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Rest = AxisLayout::Place;

bool isHatCode(unsigned code)
{
    return code >= ABS_HAT0X && code <= ABS_HAT3Y;
}

bool isStickCode(unsigned code)
{
    return code == ABS_X || code == ABS_Y || code == ABS_Z || code == ABS_RX || code == ABS_RY || code == ABS_RZ;
}

// Call only with a code isStickCode() accepts: the default stands for ABS_RZ and would answer
// ABS_Z for anything else.
unsigned stickPartner(unsigned code)
{
    switch (code) {
    case ABS_X: return ABS_Y;
    case ABS_Y: return ABS_X;
    case ABS_RX: return ABS_RY;
    case ABS_RY: return ABS_RX;
    case ABS_Z: return ABS_RZ;
    default: return ABS_Z;
    }
}

bool isHatRange(const CheckedAxis &axis)
{
    return axis.minimum == -1 && axis.maximum == 1;
}

// Where an axis rests, from what was seen of it and of its stick partner.
Rest restOf(const CheckedAxis &axis, const AxisLayout::Seen &seen, const AxisLayout::Seen *partner)
{
    // The start value counts as one observation beside the rests seen later.
    const Rest start = AxisLayout::placeOf(axis, axis.value);
    if (start == Rest::NoRange)
        return Rest::NoRange;
    int centred = seen.centred, atMinimum = seen.atMinimum, atMaximum = seen.atMaximum;
    // If both axes of a stick left their start before resting and this one never came back, the
    // user was probably holding the stick, so its start value says nothing about rest. Without a
    // partner the start still counts.
    const bool caughtMoving = seen.leftStart && !seen.backAtStart && partner && partner->leftStart;
    if (!caughtMoving) {
        centred += start == Rest::Centred;
        atMinimum += start == Rest::AtMinimum;
        atMaximum += start == Rest::AtMaximum;
    }
    const int atEnd = std::max(atMinimum, atMaximum);
    // An end must outnumber the centre, and an axis that swept through its centre both ways needs
    // two observations there. A swept axis that merely started at its minimum has atEnd 1, below
    // 2, and falls through to Between; one further rest at the minimum makes it AtMinimum. With
    // one observation each, the centre wins.
    if (atEnd > centred && atEnd >= (seen.swept ? 2 : 1))
        return atMaximum >= atMinimum ? Rest::AtMaximum : Rest::AtMinimum;
    if (centred > 0)
        return Rest::Centred;
    return Rest::Between;
}

} // namespace

AxisLayout::Place AxisLayout::placeOf(const CheckedAxis &axis, double value)
{
    if (!axis.hasRange())
        return Place::NoRange;
    const double n = axis.normalised(value);
    // Both zone limits are included, and the ends are tested before the centre.
    if (n <= -EndZone)
        return Place::AtMinimum;
    if (n >= EndZone)
        return Place::AtMaximum;
    return std::abs(n) <= CentreZone ? Place::Centred : Place::Between;
}

AxisLayout AxisLayout::decide(const std::vector<CheckedAxis> &axes, const std::vector<Seen> &seen)
{
    AxisLayout layout;
    // Code -> the first axis with it.
    std::vector<std::optional<std::size_t>> byCode(ABS_CNT);
    // The bound keeps the index inside byCode. Of two axes with one code the first is kept; the
    // second can never be paired and gets its role in the last loop.
    for (std::size_t i = 0; i < axes.size(); ++i)
        if (axes[i].code < ABS_CNT && !byCode[axes[i].code])
            byCode[axes[i].code] = i;
    // A reference into the result, so the places filled in here are returned with it.
    std::vector<Rest> &rest = layout.m_places;
    rest.resize(axes.size());
    // Stands in for axes beyond the end of seen, which may be shorter than axes; they are judged
    // by their start value alone.
    const Seen nothing;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const Seen *partner = nullptr;
        if (isStickCode(axes[i].code))
            if (const std::optional<std::size_t> j = byCode[stickPartner(axes[i].code)])
                partner = *j < seen.size() ? &seen[*j] : &nothing;
        rest[i] = restOf(axes[i], i < seen.size() ? seen[i] : nothing, partner);
    }
    const auto name = [](unsigned code) { return eventCodeName(EV_ABS, code); };
    // Between is accepted as well as Centred, so a stick held off centre at the start can still be
    // paired. An absent axis fails.
    const auto stickable = [&](unsigned code) {
        const std::optional<std::size_t> i = byCode[code];
        return i && rest[*i] != Rest::NoRange && rest[*i] != Rest::AtMinimum && rest[*i] != Rest::AtMaximum;
    };
    const auto centred = [&](unsigned code) { return byCode[code] && rest[*byCode[code]] == Rest::Centred; };

    layout.m_roles.resize(axes.size());
    // Both codes must be in byCode, as they are dereferenced unchecked; each caller tests that
    // first. The group is the pair's index in its own vector, so the first stick and the first hat
    // both have group 0. The reason must not be empty, or the last loop would overwrite the role.
    const auto pair = [&](unsigned xCode, unsigned yCode, Rule rule, Kind xKind, Kind yKind,
                          std::vector<Pair> &pairs, const std::string &reason) {
        const Pair p{*byCode[xCode], *byCode[yCode], rule};
        const int group = static_cast<int>(pairs.size());
        pairs.push_back(p);
        layout.m_roles[p.x] = {xCode, xKind, rule, group, reason};
        layout.m_roles[p.y] = {yCode, yKind, rule, group, reason};
    };

    // Kept for the last loop too, where it explains why ABS_Z and ABS_RZ were left out.
    const bool rightOnRx = stickable(ABS_RX) && stickable(ABS_RY);
    if (stickable(ABS_X) && stickable(ABS_Y))
        pair(ABS_X, ABS_Y, Rule::StickXY, Kind::StickX, Kind::StickY, layout.m_sticks,
             CheckMessages::stickReason(name(ABS_X), name(ABS_Y), false));
    // ABS_Z and ABS_RZ are a stick only when the RX pair is not one, and both must rest centred:
    // these codes often carry triggers.
    if (rightOnRx)
        pair(ABS_RX, ABS_RY, Rule::StickRxRy, Kind::StickX, Kind::StickY, layout.m_sticks,
             CheckMessages::stickReason(name(ABS_RX), name(ABS_RY), false));
    else if (centred(ABS_Z) && centred(ABS_RZ))
        pair(ABS_Z, ABS_RZ, Rule::StickZRz, Kind::StickX, Kind::StickY, layout.m_sticks,
             CheckMessages::stickReason(name(ABS_Z), name(ABS_RZ), true));
    // Each hat's Y code directly follows its X code, so steps of 2 visit the X codes. Where a hat
    // rests plays no part, only its range of -1 to 1.
    for (unsigned x = ABS_HAT0X; x <= ABS_HAT3X; x += 2) {
        const std::optional<std::size_t> i = byCode[x], j = byCode[x + 1];
        if (i && j && isHatRange(axes[*i]) && isHatRange(axes[*j]))
            pair(x, x + 1, Rule::Hat, Kind::HatX, Kind::HatY, layout.m_hats, CheckMessages::hatReason(name(x), name(x + 1)));
    }

    for (std::size_t i = 0; i < axes.size(); ++i) {
        Role &role = layout.m_roles[i];
        const CheckedAxis &axis = axes[i];
        if (!role.reason.empty()) // paired above
            continue;
        // The order of the tests below matters, since the first that fits gives the reason. Travel
        // and OtherAxis hold unless a branch changes them; group -1 means no pair.
        role = {axis.code, Kind::Travel, Rule::OtherAxis, -1, {}};
        if (rest[i] == Rest::NoRange) {
            role.kind = Kind::Unchecked;
            role.rule = Rule::NoRange;
            role.reason = CheckMessages::noRangeReason(axis.minimum, axis.maximum);
        } else if (isHatCode(axis.code) && !isHatRange(axis)) {
            role.rule = Rule::HatRange;
            role.reason = CheckMessages::hatRangeReason(axis.minimum, axis.maximum);
        } else if (isHatCode(axis.code)) {
            role.rule = Rule::NoPartner;
            // Flipping the lowest bit turns a hat's X code into its Y code and back. A partner
            // that is present but has another range also leads here.
            role.reason = CheckMessages::noPartnerReason(name(axis.code ^ 1u));
        } else if (isStickCode(axis.code) && (rest[i] == Rest::AtMinimum || rest[i] == Rest::AtMaximum)) {
            // Comes before the right-stick test, so a trigger on ABS_Z is explained by its own
            // rest even when RX and RY form a stick.
            role.rule = Rule::RestsAtEnd;
            role.reason = CheckMessages::restsAtEndReason(rest[i] == Rest::AtMaximum);
        } else if ((axis.code == ABS_Z || axis.code == ABS_RZ) && rightOnRx) {
            role.rule = Rule::BesideRightStick;
            role.reason = CheckMessages::besideRightStickReason();
        } else if ((axis.code == ABS_Z || axis.code == ABS_RZ) && rest[i] != Rest::Centred) {
            role.rule = Rule::NotCentred;
            role.reason = CheckMessages::notCentredReason();
        } else if (isStickCode(axis.code)) {
            // The partner is missing or unsuitable: with ABS_X centred and ABS_Y resting at its
            // minimum, ABS_X ends here and ABS_Y in the branch for resting at an end.
            role.rule = Rule::NoPartner;
            role.reason = CheckMessages::noPartnerReason(name(stickPartner(axis.code)));
        } else if (rest[i] == Rest::AtMinimum || rest[i] == Rest::AtMaximum) {
            // Stick codes were handled above, so this is for the remaining codes, such as a
            // throttle or pedal.
            role.rule = Rule::RestsAtEnd;
            role.reason = CheckMessages::restsAtEndReason(rest[i] == Rest::AtMaximum);
        } else {
            role.reason = CheckMessages::otherAxisReason();
        }
        // Unchecked axes stay out; the rest are listed by index in the order of axes.
        if (role.kind == Kind::Travel)
            layout.m_travel.push_back(i);
    }
    return layout;
}

const char *AxisLayout::kindName(Kind kind)
{
    // With no default case, a compiler can warn when a new kind lacks a name; the return after the
    // switch serves values outside the enum.
    switch (kind) {
    case Kind::StickX: return "stick_x";
    case Kind::StickY: return "stick_y";
    case Kind::HatX: return "hat_x";
    case Kind::HatY: return "hat_y";
    case Kind::Travel: return "travel";
    case Kind::Unchecked: return "unchecked";
    }
    return "unchecked";
}

const char *AxisLayout::ruleName(Rule rule)
{
    switch (rule) {
    case Rule::StickXY: return "stick_x_y";
    case Rule::StickRxRy: return "stick_rx_ry";
    case Rule::StickZRz: return "stick_z_rz";
    case Rule::Hat: return "hat";
    case Rule::RestsAtEnd: return "rests_at_end";
    case Rule::HatRange: return "hat_range";
    case Rule::NoPartner: return "no_partner";
    case Rule::BesideRightStick: return "beside_right_stick";
    case Rule::NotCentred: return "not_centred";
    case Rule::OtherAxis: return "other_axis";
    case Rule::NoRange: return "no_range";
    }
    return "other_axis";
}
