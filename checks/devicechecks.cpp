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

double restBand(const CheckedAxis &axis)
{
    return std::max(DeviceChecks::AxisRestBand * (double(axis.maximum) - axis.minimum), double(axis.fuzz));
}

const char *stickName(int index, int count)
{
    if (count < 2)
        return "stick";
    return index == 0 ? "left_stick" : "right_stick";
}

// What to do with a travel axis that has not reached both ends yet.
const char *travelStep(AxisLayout::Rule rule, const CheckedAxis &axis, double rest)
{
    if (rule == AxisLayout::Rule::HatRange)
        return CheckMessages::PressFully;
    if (rule == AxisLayout::Rule::RestsAtEnd)
        return axis.normalised(rest) > 0 ? CheckMessages::PushPedals : CheckMessages::PullTriggers;
    return CheckMessages::MoveLevers;
}

} // namespace

DeviceChecks::DeviceChecks(const DeviceStart &start)
{
    for (const DeviceStart::Axis &a : start.axes()) {
        const CheckedAxis axis{a};
        m_axes.push_back(axis);
        m_values.push_back(axis.value);
        m_restValues.push_back(axis.value);
        m_axisRests.emplace_back(restBand(axis));
    }
    for (const DeviceStart::Button &button : start.buttons()) {
        m_buttonDown.push_back(button.down);
        m_buttons.add(button.code, button.down);
    }
    m_travelOf.assign(m_axes.size(), -1);
    arrange(AxisLayout::decide(m_axes, m_restValues), 0);
}

void DeviceChecks::take(const Frame &frame)
{
    // A loss is told again by the report after it.
    if (frame.kind == Frame::Kind::Report)
        report(frame);
}

void DeviceChecks::begin(Micros t, bool stepped)
{
    for (std::size_t i = 0; i < m_axes.size(); ++i)
        m_axisRests[i].start(t, m_values[i]);
    for (StickCheck &stick : m_sticks)
        stick.begin(t);
    if (stepped)
        m_buttons.restart();
    m_lastReport.reset();
    m_stillSince = t;
    m_restsTaken = false;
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
    // The device has rested long enough to tell where each axis rests.
    if (!m_restsTaken && t - m_stillSince >= DeviceRestTime) {
        takeRests(t);
        m_restsTaken = true;
    }

    std::uint64_t codes = 0; // a bit per ABS_* code the report sent
    for (const Frame::Axis &a : frame.axes) {
        const std::size_t i = a.index;
        const int value = a.value;
        codes |= bit(m_axes[i].code);
        m_values[i] = value;
        const Micros restingSince = m_axisRests[i].since();
        const std::optional<RestWindow::Rest> rest = m_axisRests[i].reading(t, value, 0, StickCheck::RestTime);
        if (rest && m_travelOf[i] >= 0)
            m_travel[static_cast<std::size_t>(m_travelOf[i])].rested(*rest);
        if (m_axisRests[i].since() != restingSince) {
            // It left its rest band: the device is no longer still.
            m_stillSince = t;
            m_restsTaken = false;
        }
        if (m_travelOf[i] >= 0)
            m_travel[static_cast<std::size_t>(m_travelOf[i])].move(value);
    }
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

    for (const Frame::Button &button : frame.buttons) {
        m_buttons.change(button.index, t, button.down, frame.synthetic);
        if (m_buttonDown[button.index] != button.down) {
            m_buttonDown[button.index] = button.down;
            m_stillSince = t;
            m_restsTaken = false;
        }
    }

    if (!frame.synthetic) {
        if (m_lastReport && !stepped && (codes & m_timedCodes))
            m_polling.interval(t - *m_lastReport);
        m_lastReport = t;
    }
    m_lastFrame = t;
}

void DeviceChecks::takeRests(Micros t)
{
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        const std::optional<RestWindow::Rest> rest = m_axisRests[i].current(t, 0);
        m_restValues[i] = rest ? rest->x : m_values[i];
    }
    AxisLayout layout = AxisLayout::decide(m_axes, m_restValues);
    if (!(layout == m_layout))
        arrange(layout, t);
}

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
        auto kept = std::find_if(m_sticks.begin(), m_sticks.end(),
                                 [&](const StickCheck &s) { return s.xAxis().code == x && s.yAxis().code == y; });
        if (kept != m_sticks.end()) {
            sticks.push_back(std::move(*kept));
            sticks.back().setLabel(label);
        } else {
            sticks.emplace_back(now(p.x), now(p.y), label);
            if (m_lastFrame)
                sticks.back().begin(t);
        }
        stickCodes.push_back(bit(x) | bit(y));
    }

    std::vector<TravelCheck> travel;
    std::vector<int> travelOf(m_axes.size(), -1);
    for (std::size_t i : layout.travel()) {
        auto kept = std::find_if(m_travel.begin(), m_travel.end(),
                                 [&](const TravelCheck &c) { return c.axis().code == m_axes[i].code; });
        const AxisLayout::Rule rule = layout.roles()[i].rule;
        const char *nextStep = travelStep(rule, m_axes[i], m_restValues[i]);
        if (kept != m_travel.end()) {
            travel.push_back(std::move(*kept));
            travel.back().setRole(rule, nextStep);
        } else {
            travel.emplace_back(now(i), rule, nextStep);
        }
        travelOf[i] = static_cast<int>(travel.size() - 1);
    }

    std::vector<HatCheck> hats;
    std::vector<std::uint64_t> hatCodes;
    for (const AxisLayout::Pair &p : layout.hats()) {
        const std::uint64_t codes = bit(m_axes[p.x].code) | bit(m_axes[p.y].code);
        auto kept = std::find(m_hatCodes.begin(), m_hatCodes.end(), codes);
        hats.push_back(kept != m_hatCodes.end() ? m_hats[static_cast<std::size_t>(kept - m_hatCodes.begin())]
                                                : HatCheck());
        hatCodes.push_back(codes);
    }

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
    for (std::uint64_t codes : m_stickCodes)
        m_timedCodes |= codes;
    if (m_timedCodes == 0)
        for (std::size_t i : m_layout.travel())
            m_timedCodes |= bit(m_axes[i].code);
}

void DeviceChecks::reset()
{
    const Micros t = m_lastFrame.value_or(0);
    for (StickCheck &stick : m_sticks)
        stick.reset(t);
    for (TravelCheck &travel : m_travel)
        travel.reset();
    for (HatCheck &hat : m_hats)
        hat.reset();
    for (RestWindow &window : m_axisRests)
        if (window.started())
            window.restart(std::max(t, window.since()));
    m_buttons.reset();
    m_polling.reset();
}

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
