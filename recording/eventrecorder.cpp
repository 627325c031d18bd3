/*
 * Gathers a device's events as evemu text in memory and passes it to a file in batches. begin()
 * starts the file and writes the description; after that deviceEvent() only adds to m_pending, and
 * flush() has to be called to move the text on.
 */
#include "eventrecorder.h"

#include "devicedescription.h"

#include <linux/input.h>

#include <algorithm>

EventRecorder::EventRecorder(RecordingFile &file, const std::string &kernel) : m_file(file), m_writer(m_pending)
{
    m_writer.setKernel(kernel);
}

int EventRecorder::begin(const DeviceDescription &description, const InputValues &now)
{
    if (const int error = m_file.begin(); error < 0)
        return m_error = error;
    m_writer.writeDescription(description, now);
    return flush();
}

int EventRecorder::flush()
{
    // The first error sticks: later calls return it without touching the file.
    if (m_error < 0)
        return m_error;
    const std::string text = m_pending.str();
    m_pending.str(std::string());
    if (!text.empty())
        m_error = m_file.write(text);
    // m_written advances only after success, so it does not count events whose write failed.
    if (m_error == 0)
        m_written = m_gathered;
    return m_error;
}

void EventRecorder::deviceEvent(const input_event &event, bool synthetic)
{
    // libevdev's made-up events after a drop are written too: they bring
    // a replay to the state the device was in, as they do here.
    if (!m_writer.writeEvent(event))
        return;
    const InputEvent e = inputEvent(event, synthetic);
    if (!m_first)
        m_first = e.time;
    // Keeps the largest distance from the first event, so a clock set back cannot shrink it.
    m_gathered.spanUs = std::max(m_gathered.spanUs, e.time - *m_first);
    ++m_gathered.events;
    if (const Frame *frame = m_frames.feed(e))
        ++(frame->kind == Frame::Kind::Loss ? m_gathered.dropped : m_gathered.reports);
}

void EventRecorder::deviceClosing()
{
    m_closed = true;
    if (m_onClosing)
        m_onClosing();
}
