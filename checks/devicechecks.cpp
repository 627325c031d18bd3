/*
 * Feeds a device's reports to the checks of its sticks, travel axes, hats, buttons and report
 * timing, and gathers their figures into results and plots. The layout tells which axis checks
 * exist: it is decided from the start values at first, and again when an axis's history tells
 * something new. The lists per axis share the order of the device's start, which frames also index
 * by; sticks and hats follow the order of the layout.
 */
#include "devicechecks.h"

#include "checkmessages.h"
#include "eventcodename.h"

#include <linux/input-event-codes.h>

#include <algorithm>

static_assert(ABS_CNT == 64, "axis codes are kept as bits of one 64-bit word");

namespace {

std::uint64_t bit(unsigned code)
{
    return std::uint64_t(1) << code;
}

const char *stickName(int index, int count)
{
    if (count < 2)
        return "stick";
    return index == 0 ? "left_stick" : "right_stick";
}

// What to do with a travel axis that has not reached both ends yet.
const char *travelStep(AxisLayout::Rule rule, AxisLayout::Place place)
{
    if (rule == AxisLayout::Rule::HatRange)
        return CheckMessages::PressFully;
    if (rule == AxisLayout::Rule::RestsAtEnd)
        return place == AxisLayout::Place::AtMaximum ? CheckMessages::PushPedals : CheckMessages::PullTriggers;
    return CheckMessages::MoveLevers;
}

// Takes the check of the same axes out of from, if there is one.
template<typename CheckT, typename Same>
std::optional<CheckT> takeOut(std::vector<CheckT> &from, Same same)
{
    const auto it = std::find_if(from.begin(), from.end(), same);
    if (it == from.end())
        return std::nullopt;
    std::optional<CheckT> taken(std::move(*it));
    from.erase(it);
    return taken;
}

} // namespace

DeviceChecks::DeviceChecks(const DeviceStart &start)
{
    for (const DeviceStart::Axis &a : start.axes()) {
        const CheckedAxis axis{a};
        m_axes.push_back(axis);
        m_values.push_back(axis.value);
        m_axisRests.emplace_back(RestWindow::bandOf(axis));
        m_history.emplace_back(axis);
    }
    for (const DeviceStart::Button &button : start.buttons())
        m_buttons.add(button.code, button.down);
    m_travelOf.assign(m_axes.size(), -1);
    // Every axis is in place before the layout is decided, as a pair needs both partners, and
    // arrange reads m_values. The time 0 goes unused, for no stick is started before the first
    // report.
    arrange(AxisLayout::decide(m_axes), 0);
}

void DeviceChecks::take(const Frame &frame)
{
    // A loss is told again by the report after it.
    if (frame.kind == Frame::Kind::Report)
        report(frame);
}

// Starts every rest window and stick at t from the last known values, on the first report and
// after a clock step, since times from before a step can't be compared with t.
void DeviceChecks::begin(Micros t, bool stepped)
{
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        m_axisRests[i].start(t, m_values[i]);
        m_history[i].restarted(m_axisRests[i]);
    }
    for (StickCheck &stick : m_sticks)
        stick.begin(t);
    if (stepped)
        m_buttons.restart();
    m_lastReport.reset();
}

void DeviceChecks::report(const Frame &frame)
{
    const Micros t = frame.time;
    // A step counts only after a report seen here: the checks may start
    // long after the frames did.
    const bool stepped = frame.clockStepped && m_lastFrame;
    if (!m_lastFrame || stepped)
        begin(t, stepped);
    // No interval spans the gap.
    if (frame.afterLoss)
        m_lastReport.reset();
    // Rests that have lasted long enough to tell where an axis rests, up
    // to this report.
    bool seen = false;
    // The |= calls still for every axis, even once one has told something.
    for (std::size_t i = 0; i < m_axes.size(); ++i)
        seen |= m_history[i].still(t, m_axisRests[i]);

    std::uint64_t codes = 0; // a bit per ABS_* code the report sent
    for (const Frame::Axis &a : frame.axes) {
        const std::size_t i = a.index;
        const int value = a.value;
        codes |= bit(m_axes[i].code);
        m_values[i] = value;
        const std::optional<RestWindow::Rest> rest = m_axisRests[i].reading(t, value, 0, StickCheck::RestTime);
        if (rest && m_travelOf[i] >= 0)
            m_travel[static_cast<std::size_t>(m_travelOf[i])].rested(*rest);
        seen |= m_history[i].reading(value, m_axisRests[i]);
        if (m_travelOf[i] >= 0)
            m_travel[static_cast<std::size_t>(m_travelOf[i])].move(value);
    }
    // The new roles take this report's readings as where their checks
    // start or go on from.
    if (seen)
        decide(t);
    // Sticks and hats move once per report, after all its axes are read, so X and Y sent together
    // make one point and not two. An axis not sent keeps its last value: X at 200, then a report
    // with only Y at 50, gives (200, 50).
    if (codes) {
        const std::vector<AxisLayout::Pair> &sticks = m_layout.sticks();
        for (std::size_t k = 0; k < m_sticks.size(); ++k)
            if (codes & m_stickCodes[k])
                m_sticks[k].move(t, m_values[sticks[k].x], m_values[sticks[k].y]);
        const std::vector<AxisLayout::Pair> &hats = m_layout.hats();
        for (std::size_t k = 0; k < m_hats.size(); ++k)
            if (codes & m_hatCodes[k])
                m_hats[k].move(m_values[hats[k].x], m_values[hats[k].y]);
    }

    for (const Frame::Button &button : frame.buttons)
        m_buttons.change(button.index, t, button.down, frame.synthetic);

    // Synthetic reports neither give an interval nor start one. A real report with only buttons
    // does start one: movement at 10000, a button at 11000 and movement at 12000 give 1000, not
    // 2000.
    if (!frame.synthetic) {
        if (m_lastReport && !stepped && (codes & m_timedCodes))
            m_polling.interval(t - *m_lastReport);
        m_lastReport = t;
    }
    m_lastFrame = t;
}

void DeviceChecks::decide(Micros t)
{
    std::vector<AxisLayout::Seen> seen;
    seen.reserve(m_history.size());
    for (const AxisHistory &history : m_history)
        seen.push_back(history.seen());
    AxisLayout layout = AxisLayout::decide(m_axes, seen);
    // The comparison takes in places and reasons too, so an axis whose rest moves from one end to
    // the other gets its new next step although its kind stays the same.
    if (!(layout == m_layout))
        arrange(layout, t);
}

// Builds the new lists beside the old ones and swaps them in at the end. A stick or travel check
// is looked for among the active ones, then among those set aside, and made new only if neither
// has it, so its figures outlast a change of role and back.
void DeviceChecks::arrange(const AxisLayout &layout, Micros t)
{
    const auto now = [&](std::size_t i) {
        CheckedAxis axis = m_axes[i];
        axis.value = m_values[i];
        return axis;
    };

    std::vector<StickCheck> sticks;
    std::vector<std::uint64_t> stickCodes;
    const int stickCount = static_cast<int>(layout.sticks().size());
    for (int k = 0; k < stickCount; ++k) {
        const AxisLayout::Pair &p = layout.sticks()[static_cast<std::size_t>(k)];
        const unsigned x = m_axes[p.x].code, y = m_axes[p.y].code;
        const std::string label = CheckMessages::stickLabel(k, stickCount);
        const auto same = [&](const StickCheck &s) { return s.xAxis().code == x && s.yAxis().code == y; };
        if (std::optional<StickCheck> kept = takeOut(m_sticks, same)) {
            sticks.push_back(std::move(*kept));
        } else if (std::optional<StickCheck> aside = takeOut(m_sticksAside, same)) {
            sticks.push_back(std::move(*aside));
            // While set aside it got no readings, so it is told the time and place it goes on
            // from.
            sticks.back().resume(t, m_values[p.x], m_values[p.y]);
        } else {
            sticks.emplace_back(now(p.x), now(p.y), label);
            if (m_lastFrame)
                sticks.back().begin(t);
        }
        // A kept stick's label can change with the count: a lone "stick" becomes "left stick" when
        // a second is found after it.
        sticks.back().setLabel(label);
        stickCodes.push_back(bit(x) | bit(y));
    }
    for (StickCheck &left : m_sticks)
        m_sticksAside.push_back(std::move(left));

    std::vector<TravelCheck> travel;
    std::vector<int> travelOf(m_axes.size(), -1);
    for (std::size_t i : layout.travel()) {
        const auto same = [&](const TravelCheck &c) { return c.axis().code == m_axes[i].code; };
        const AxisLayout::Rule rule = layout.roles()[i].rule;
        const char *nextStep = travelStep(rule, layout.places()[i]);
        if (std::optional<TravelCheck> kept = takeOut(m_travel, same)) {
            travel.push_back(std::move(*kept));
        } else if (std::optional<TravelCheck> aside = takeOut(m_travelAside, same)) {
            travel.push_back(std::move(*aside));
            travel.back().move(m_values[i]);
        } else {
            travel.emplace_back(now(i), rule, nextStep);
        }
        travel.back().setRole(rule, nextStep);
        travelOf[i] = static_cast<int>(travel.size() - 1);
    }
    for (TravelCheck &left : m_travel)
        m_travelAside.push_back(std::move(left));

    std::vector<HatCheck> hats;
    std::vector<std::uint64_t> hatCodes;
    for (const AxisLayout::Pair &p : layout.hats()) {
        const std::uint64_t codes = bit(m_axes[p.x].code) | bit(m_axes[p.y].code);
        auto kept = std::find(m_hatCodes.begin(), m_hatCodes.end(), codes);
        hats.push_back(kept != m_hatCodes.end() ? m_hats[static_cast<std::size_t>(kept - m_hatCodes.begin())]
                                                : HatCheck());
        hatCodes.push_back(codes);
    }

    // All are replaced together, as index k has to mean the same stick or hat in the checks, the
    // codes and the layout; report and results rely on it.
    m_sticks = std::move(sticks);
    m_stickCodes = std::move(stickCodes);
    m_travel = std::move(travel);
    m_travelOf = std::move(travelOf);
    m_hats = std::move(hats);
    m_hatCodes = std::move(hatCodes);
    m_layout = layout;

    // Reports are timed by the sticks' movement, or with no stick by the
    // travel axes'.
    m_timedCodes = 0;
    // Sticks on ABS_X and ABS_Y (codes 0 and 1) and ABS_RX and ABS_RY (3 and 4) give 3 | 24 = 27,
    // so a report with only a trigger is not timed.
    for (std::uint64_t codes : m_stickCodes)
        m_timedCodes |= codes;
    if (m_timedCodes == 0)
        for (std::size_t i : m_layout.travel())
            m_timedCodes |= bit(m_axes[i].code);
}

// Clears the figures but leaves the roles. Checks set aside are cleared too, or old figures would
// return with them. m_lastReport stays, so the next interval may span the reset.
void DeviceChecks::reset()
{
    const Micros t = m_lastFrame.value_or(0);
    for (StickCheck &stick : m_sticks)
        stick.reset(t);
    for (StickCheck &stick : m_sticksAside)
        stick.reset(t);
    for (TravelCheck &travel : m_travel)
        travel.reset();
    for (TravelCheck &travel : m_travelAside)
        travel.reset();
    for (HatCheck &hat : m_hats)
        hat.reset();
    // Before the first report no window has started, and begin will start them.
    for (std::size_t i = 0; i < m_axes.size(); ++i)
        if (m_axisRests[i].started()) {
            m_axisRests[i].restart(std::max(t, m_axisRests[i].since()));
            m_history[i].restarted(m_axisRests[i]);
        }
    m_buttons.reset();
    m_polling.reset();
}

// Never earlier than the last report: with that at 5000, now at 4000 gives 5000 and at 7000 gives
// 7000. With no now it is the last report's time, or 0 before any.
Micros DeviceChecks::at(std::optional<Micros> now) const
{
    const Micros last = m_lastFrame.value_or(now.value_or(0));
    return std::max(now.value_or(last), last);
}

CheckResults DeviceChecks::results(std::optional<Micros> now) const
{
    const Micros t = at(now);
    CheckResults r;
    r.axes = m_layout.roles();

    const int stickCount = static_cast<int>(m_sticks.size());
    for (int k = 0; k < stickCount; ++k) {
        const StickCheck &stick = m_sticks[static_cast<std::size_t>(k)];
        StickResult s;
        s.name = stickName(k, stickCount);
        s.xAxis = eventCodeName(EV_ABS, stick.xAxis().code);
        s.yAxis = eventCodeName(EV_ABS, stick.yAxis().code);
        s.rule = m_layout.sticks()[static_cast<std::size_t>(k)].rule;
        stick.fill(s, m_lastFrame ? std::optional<Micros>(t) : std::nullopt);
        r.sticks.push_back(std::move(s));
    }

    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        if (m_travelOf[i] < 0)
            continue;
        TravelResult travel;
        travel.axis = eventCodeName(EV_ABS, m_axes[i].code);
        // A rest reaches the travel check only with a reading of its axis; one still going on at t
        // is handed over here.
        m_travel[static_cast<std::size_t>(m_travelOf[i])].fill(travel, m_axisRests[i].current(t, StickCheck::RestTime));
        r.travel.push_back(std::move(travel));
    }

    for (std::size_t k = 0; k < m_hats.size(); ++k) {
        HatResult hat;
        hat.xAxis = eventCodeName(EV_ABS, m_axes[m_layout.hats()[k].x].code);
        hat.yAxis = eventCodeName(EV_ABS, m_axes[m_layout.hats()[k].y].code);
        m_hats[k].fill(hat);
        r.hats.push_back(std::move(hat));
    }

    m_buttons.fill(r.buttons);

    // The step follows what m_timedCodes is built from: a stick first, else the travel axes. A
    // device with only buttons or hats has nothing to time.
    std::string nextStep = CheckMessages::NothingToTime;
    if (!m_sticks.empty())
        nextStep = CheckMessages::circleStick(m_sticks.front().label());
    else if (m_timedCodes)
        nextStep = CheckMessages::MoveAnyAxis;
    m_polling.fill(r.polling, nextStep);
    return r;
}

std::vector<StickPlot> DeviceChecks::plots(std::optional<Micros> now) const
{
    std::vector<StickPlot> plots;
    for (const StickCheck &stick : m_sticks)
        plots.push_back(stick.plot(m_lastFrame ? std::optional<Micros>(at(now)) : std::nullopt));
    return plots;
}
