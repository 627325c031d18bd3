#include "devicestats.h"

#include <linux/input-event-codes.h>

#include <algorithm>

DeviceStats::DeviceStats(const std::vector<Axis> &axes, const std::vector<Button> &buttons)
    : m_axisIndex(ABS_CNT, -1), m_buttonIndex(KEY_CNT, -1)
{
    for (const Axis &axis : axes) {
        if (axis.code >= ABS_CNT || m_axisIndex[axis.code] >= 0)
            continue;
        m_axisIndex[axis.code] = static_cast<int>(m_axes.size());
        m_axisCodes.push_back(axis.code);
        m_axes.emplace_back(axis.value);
    }
    for (const Button &button : buttons) {
        if (button.code >= KEY_CNT || m_buttonIndex[button.code] >= 0)
            continue;
        m_buttonIndex[button.code] = static_cast<int>(m_buttons.size());
        m_buttonCodes.push_back(button.code);
        m_buttons.emplace_back(button.down);
    }
}

void DeviceStats::feed(const InputEvent &event)
{
    switch (event.type) {
    case EV_SYN:
        if (event.code == SYN_REPORT) {
            endFrame(event.time, event.synthetic, event.readAt);
        } else if (event.code == SYN_DROPPED) {
            // The kernel threw away events, this report's first part among
            // them.
            m_frame.clear();
            m_reports.dropped();
            m_afterDrop = true;
        }
        break;
    case EV_ABS:
        if (event.code < ABS_CNT && m_axisIndex[event.code] >= 0)
            m_frame.push_back({Pending::Abs, m_axisIndex[event.code], event.value});
        break;
    case EV_KEY:
        if (event.code < KEY_CNT && m_buttonIndex[event.code] >= 0)
            m_frame.push_back({Pending::Key, m_buttonIndex[event.code], event.value});
        break;
    default:
        break;
    }
}

bool DeviceStats::clockStepped(Micros t, std::optional<Micros> readAt) const
{
    if (!m_lastFrame)
        return false;
    if (t < *m_lastFrame)
        return true;
    return readAt && m_lastReadAt && (t - *m_lastFrame) - (*readAt - *m_lastReadAt) > ClockStepLimit;
}

void DeviceStats::endFrame(Micros t, bool synthetic, std::optional<Micros> readAt)
{
    if (clockStepped(t, readAt)) {
        for (AxisStats &axis : m_axes)
            axis.restart();
        for (ButtonStats &button : m_buttons)
            button.restart();
        m_reports.clockStepped();
        m_observedFrom = t;
    }
    if (!m_observedFrom)
        m_observedFrom = t;
    if (readAt)
        m_lastReadAt = readAt;

    // An axis may appear more than once in a report; its last value
    // counts, and jumps are measured from the previous report.
    std::vector<int> last(m_axes.size(), -1);
    for (std::size_t i = 0; i < m_frame.size(); ++i)
        if (m_frame[i].kind == Pending::Abs)
            last[static_cast<std::size_t>(m_frame[i].index)] = static_cast<int>(i);
    for (std::size_t i = 0; i < m_frame.size(); ++i) {
        const Pending &p = m_frame[i];
        if (p.kind == Pending::Key) {
            // 2 is the key repeat of a held key: no change.
            if (p.value != 2)
                m_buttons[static_cast<std::size_t>(p.index)].change(t, p.value != 0, synthetic);
            continue;
        }
        AxisStats &axis = m_axes[static_cast<std::size_t>(p.index)];
        if (!synthetic)
            axis.counted(t);
        if (last[static_cast<std::size_t>(p.index)] == static_cast<int>(i))
            axis.commit(t, p.value, !synthetic && !m_afterDrop);
    }
    m_frame.clear();
    if (!synthetic)
        m_reports.report(t);
    // The made-up report that follows a drop holds the device's state, so
    // the next report's changes are jumps from it again.
    m_afterDrop = false;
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
