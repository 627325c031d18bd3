#include "devicerecorder.h"

#include "inputvalues.h"

#include <cerrno>

DeviceRecorder::DeviceRecorder(JoystickDevices &devices, QObject *parent) : QObject(parent), m_devices(devices)
{
    m_follow.setInterval(500);
    connect(&m_follow, &QTimer::timeout, this, [this] {
        if (!m_recorder)
            return;
        m_devices.takeHotplugNews(m_id);
        if (m_devices.serial(m_id) != m_serial)
            read();
    });
}

DeviceRecorder::~DeviceRecorder()
{
    if (m_recorder) {
        m_devices.unwatch(m_recorder.get());
        m_recorder->flush();
    }
}

int DeviceRecorder::start(std::uint32_t id, const std::string &path, bool overwrite)
{
    stop();
    m_id = id;
    m_ended = Ended::No;
    m_error = 0;
    m_counts = {};
    m_endedAfter = -1;
    if (const int rc = m_file.open(path, overwrite); rc < 0)
        return rc;
    const InputValues *state = m_devices.state(id);
    m_info = {};
    if (!state || !m_devices.describe(id, &m_info)) {
        m_file.close(true);
        return -ENODEV;
    }
    m_serial = m_devices.serial(id);
    m_recorder = std::make_unique<EventRecorder>(m_file);
    // Whoever reads when the device leaves (the main window's tick, say),
    // its descriptor closes next: stop listening to it now, and end once
    // that read is over.
    m_recorder->setClosingHandler([this] {
        stopListening();
        QMetaObject::invokeMethod(this, [this] { read(); }, Qt::QueuedConnection);
    });
    // The state as of the last read, and then every event read from now
    // on, those already waiting included: the recording starts where the
    // device was when last looked at.
    if (const int rc = m_recorder->begin(m_info.description, *state); rc < 0) {
        m_recorder.reset();
        m_file.close(true);
        return rc;
    }
    m_devices.watch(id, m_recorder.get());
    m_clock.start();
    m_follow.start();
    m_reader.start(m_devices.readableFd(id));
    return 0;
}

void DeviceRecorder::stop()
{
    if (!m_recorder)
        return;
    read();
    if (m_recorder)
        finish(Ended::Stopped);
}

qint64 DeviceRecorder::elapsedMs() const
{
    if (m_endedAfter >= 0)
        return m_endedAfter;
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

void DeviceRecorder::read()
{
    if (!m_recorder)
        return;
    const int rc = m_devices.readNow(m_id);
    if (m_recorder->flush() < 0) {
        finish(Ended::WriteFailed);
        return;
    }
    m_counts = m_recorder->counts();
    if (rc == -ENODEV || m_recorder->closed())
        finish(Ended::DeviceLeft);
}

void DeviceRecorder::finish(Ended how)
{
    m_endedAfter = m_clock.isValid() ? m_clock.elapsed() : 0;
    stopListening();
    if (!m_recorder->closed())
        m_devices.unwatch(m_recorder.get());
    m_recorder->flush();
    m_counts = m_recorder->counts();
    m_error = m_recorder->error();
    m_recorder.reset();
    m_file.close();
    m_ended = how;
    emit finished();
}

void DeviceRecorder::stopListening()
{
    m_reader.stop();
    m_follow.stop();
}
