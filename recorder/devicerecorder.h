#pragma once

#include "eventrecorder.h"
#include "joystickdevices.h"
#include "pacedreader.h"
#include "recordingfile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

// Records the device at one joystick ID into a file: its description,
// then every event it sends, with the kernel's timestamps, until stop()
// or until the device leaves.
//
// It reads as the details' watch does, in a PacedReader's rhythm: as soon
// as the device has events, then every ReadPauseMs for as long as they keep
// coming (the driver's own thread keeps the kernel's short queue from
// overflowing meanwhile). Each read's events go to the file at once, in
// whole lines.
class DeviceRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReadPauseMs = PacedReader::PauseMs;

    enum class Ended { No, Stopped, DeviceLeft, WriteFailed };

    explicit DeviceRecorder(JoystickDevices &devices, QObject *parent = nullptr);
    ~DeviceRecorder() override;

    // Opens path (an existing file only with overwrite) and starts
    // recording the device at id. Returns 0; -ENODEV when the ID holds no
    // device (no file is left behind, an existing one is left as it was);
    // or the negative errno of the file (-EEXIST without overwrite).
    int start(std::uint32_t id, const std::string &path, bool overwrite);
    // Reads what is left, writes it and closes the file.
    void stop();

    bool recording() const { return m_recorder != nullptr; }
    Ended ended() const { return m_ended; }
    // The error that ended it: WriteFailed's negative errno.
    int error() const { return m_error; }
    std::uint32_t id() const { return m_id; }
    const std::string &path() const { return m_file.path(); }
    const JoystickDevices::Info &info() const { return m_info; }
    // What has been written so far (or in all, once it has ended).
    EventRecorder::Counts counts() const { return m_recorder ? m_recorder->counts() : m_counts; }
    // Milliseconds since it started, until it ended.
    qint64 elapsedMs() const;

signals:
    // It has ended by itself (the device left, or the file could not be
    // written) or was stopped; see ended().
    void finished();

private:
    // Reads the device, and ends when it has gone or the file fails.
    void read();
    void finish(Ended how);
    void stopListening();

    JoystickDevices &m_devices;
    std::uint32_t m_id = 0;
    JoystickDevices::Info m_info;
    RecordingFile m_file;
    std::unique_ptr<EventRecorder> m_recorder;
    EventRecorder::Counts m_counts;
    PacedReader m_reader{[this] { read(); }, [this] { return counts().events; }};
    // Hot-plug news, taken now and then so that a device that leaves while
    // at rest is noticed.
    QTimer m_follow;
    std::uint64_t m_serial = 0;
    QElapsedTimer m_clock;
    qint64 m_endedAfter = -1;
    Ended m_ended = Ended::No;
    int m_error = 0;
};
