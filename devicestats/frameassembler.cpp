/*
 * Builds one frame at a time in m_frame, reusing its storage. Axis events are merged through two
 * lookups, code to index and index to place in the frame, while button changes are appended in
 * order. A SYN event completes the frame and returns a pointer to it; clearing waits for the next
 * feed, which keeps that pointer usable in between.
 */
#include "frameassembler.h"

#include <linux/input-event-codes.h>

FrameAssembler::FrameAssembler(const DeviceStart &start)
    : m_axisIndex(ABS_CNT, -1), m_buttonIndex(KEY_CNT, -1), m_placeInFrame(start.axes().size(), -1)
{
    for (std::size_t i = 0; i < start.axes().size(); ++i)
        m_axisIndex[start.axes()[i].code] = static_cast<int>(i);
    for (std::size_t i = 0; i < start.buttons().size(); ++i)
        m_buttonIndex[start.buttons()[i].code] = static_cast<int>(i);
    m_frame.axes.reserve(start.axes().size());
    m_frame.buttons.reserve(64);
}

void FrameAssembler::clear()
{
    // Resets only the places this frame used, and must do so before the axes that name them are
    // cleared.
    for (const Frame::Axis &axis : m_frame.axes)
        m_placeInFrame[axis.index] = -1;
    m_frame.axes.clear();
    m_frame.buttons.clear();
    m_frame.kind = Frame::Kind::Report;
    m_handedOn = false;
}

bool FrameAssembler::clockStepped(Micros t, std::optional<Micros> readAt) const
{
    if (!m_lastReport)
        return false;
    if (t < *m_lastReport)
        return true;
    // Rest moves both clocks alike, so only the excess counts: 5 s between stamps but 1 s between
    // readings is 4 s ahead, a step, while 10 s on both is none.
    return readAt && m_lastReadAt && (t - *m_lastReport) - (*readAt - *m_lastReadAt) > ClockStepLimit;
}

const Frame *FrameAssembler::feed(const InputEvent &event)
{
    if (m_handedOn)
        clear();
    switch (event.type) {
    case EV_SYN:
        if (event.code == SYN_REPORT) {
            m_frame.time = event.time;
            m_frame.synthetic = event.synthetic;
            m_frame.afterLoss = m_afterLoss;
            // Judged before m_lastReport and m_lastReadAt move on to this report, or it would be
            // compared with itself.
            m_frame.clockStepped = clockStepped(event.time, event.readAt);
            // The made-up report that follows a loss holds the device's
            // state, so the next report follows it directly again.
            m_afterLoss = false;
            m_lastReport = event.time;
            if (event.readAt)
                m_lastReadAt = event.readAt;
            m_handedOn = true;
            return &m_frame;
        }
        if (event.code == SYN_DROPPED) {
            // What was gathered of the open report is discarded. m_lastReport stays, so the next
            // report's clock is still checked against the last finished one.
            clear();
            m_frame.kind = Frame::Kind::Loss;
            m_frame.time = event.time;
            m_frame.synthetic = m_frame.afterLoss = m_frame.clockStepped = false;
            m_afterLoss = true;
            m_handedOn = true;
            return &m_frame;
        }
        break;
    case EV_ABS:
        // The size check also covers an assembler set up without axes, whose table is empty.
        if (event.code < m_axisIndex.size() && m_axisIndex[event.code] >= 0) {
            const std::size_t index = static_cast<std::size_t>(m_axisIndex[event.code]);
            int &place = m_placeInFrame[index];
            if (place < 0) {
                place = static_cast<int>(m_frame.axes.size());
                m_frame.axes.push_back({index, event.value, 1});
            } else {
                Frame::Axis &axis = m_frame.axes[static_cast<std::size_t>(place)];
                axis.value = event.value;
                ++axis.events;
            }
        }
        break;
    case EV_KEY:
        // 2 is the key repeat of a held key: no change.
        if (event.code < m_buttonIndex.size() && m_buttonIndex[event.code] >= 0 && event.value != 2)
            m_frame.buttons.push_back({static_cast<std::size_t>(m_buttonIndex[event.code]), event.value != 0});
        break;
    default:
        break;
    }
    return nullptr;
}
