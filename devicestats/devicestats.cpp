/*
 * Spreads each frame over the axis, button and report figures and gathers them again in a
 * snapshot. A loss touches only the report figures. Frame indexes go straight into m_axes and
 * m_buttons, so both must keep the start's order.
 */
#include "devicestats.h"

#include <algorithm>

DeviceStats::DeviceStats(const DeviceStart &start)
{
    for (const DeviceStart::Axis &axis : start.axes())
        m_axes.emplace_back(axis.value);
    for (const DeviceStart::Button &button : start.buttons())
        m_buttons.emplace_back(button.down);
}

void DeviceStats::take(const Frame &frame)
{
    if (frame.kind == Frame::Kind::Loss)
        m_reports.dropped();
    else
        report(frame);
}

void DeviceStats::report(const Frame &frame)
{
    const Micros t = frame.time;
    // A step counts only after a report seen here.
    if (frame.clockStepped && m_lastFrame) {
        // Done before this report's changes are applied, so that each axis restarts from the value
        // it held until now and old times cannot mix with new ones.
        for (AxisStats &axis : m_axes)
            axis.restart();
        for (ButtonStats &button : m_buttons)
            button.restart();
        m_reports.restart();
        m_observedFrom = t;
    }
    if (!m_observedFrom)
        m_observedFrom = t;

    for (const Frame::Button &button : frame.buttons)
        m_buttons[button.index].change(t, button.down, frame.synthetic);
    // Every event of an axis counts, but only its last value: jumps are
    // measured from the previous report.
    for (const Frame::Axis &a : frame.axes) {
        AxisStats &axis = m_axes[a.index];
        if (!frame.synthetic)
            for (std::int64_t k = 0; k < a.events; ++k)
                axis.counted(t);
        axis.commit(t, a.value, !frame.synthetic && !frame.afterLoss);
    }
    // A made-up report leaves the report figures alone, so after a loss the next report from the
    // device has no interval either.
    if (!frame.synthetic)
        m_reports.report(t);
    m_lastFrame = t;
    for (AxisStats &axis : m_axes)
        axis.prune(t);
    m_reports.prune(t);
}

void DeviceStats::reset()
{
    for (AxisStats &axis : m_axes)
        axis.reset();
    for (ButtonStats &button : m_buttons)
        button.reset();
    m_reports.reset();
}

DeviceStats::Snapshot DeviceStats::snapshot(std::optional<Micros> now) const
{
    Snapshot s;
    // Never earlier than the last report, because pruning has already dropped the history an
    // earlier second would need. With neither time known it is 0.
    const Micros at = std::max(now.value_or(m_lastFrame.value_or(0)), m_lastFrame.value_or(now.value_or(0)));
    s.axes.reserve(m_axes.size());
    for (const AxisStats &axis : m_axes)
        s.axes.push_back(axis.figures(at, m_observedFrom));
    s.buttons.reserve(m_buttons.size());
    for (const ButtonStats &button : m_buttons)
        s.buttons.push_back(button.figures());
    s.reports = m_reports.figures(at, m_observedFrom);
    return s;
}
