/*
 * Records one device from the command line: it starts a DeviceRecorder, runs a local event loop
 * until the recorder says it has finished, then prints the totals and turns the way it ended into
 * an exit status. The time limit, a signal and the recorder's own end all arrive at the same
 * place, the finished signal that quits the loop. A signal handler merely puts a byte into a pipe;
 * the stop itself happens in the loop, where the file can be completed.
 */
#include "recordcommand.h"

#include "devicerecorder.h"
#include "devicetext.h"
#include "recordingfile.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

namespace {

// At file scope because a signal handler is given no pointer to its context.
int signalPipe[2] = {-1, -1};

// Runs in signal context, so it keeps to write(), which is async-signal-safe. The pipe does not
// block: when it is full the byte is lost, but those already in it wake the loop.
void signalled(int signal)
{
    // write() may change errno under code that was interrupted just before looking at it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    (void)!::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// SIGINT and SIGTERM end the recording through the event loop rather than
// the process, so that the file is finished; and a file grown to the
// size limit (ulimit -f) fails its write, as a full disk does, rather than
// ending the process with SIGXFSZ. The old handlers come back with the end
// of the recording.
class RecordingSignals
{
public:
    RecordingSignals()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        // Set before the pipe is made, so it holds even when the pipe fails.
        sigaction(SIGXFSZ, &ignore, &m_oldFileSize);
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction action {};
        action.sa_handler = signalled;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
        m_installed = true;
    }
    ~RecordingSignals()
    {
        sigaction(SIGXFSZ, &m_oldFileSize, nullptr);
        if (!m_installed)
            return;
        // The handlers go before the pipe closes: a late signal would otherwise write to a closed
        // or reused descriptor.
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    RecordingSignals(const RecordingSignals &) = delete;
    RecordingSignals &operator=(const RecordingSignals &) = delete;

    int fd() const { return m_installed ? signalPipe[0] : -1; }

private:
    struct sigaction m_oldInt {}, m_oldTerm {}, m_oldFileSize {};
    bool m_installed = false;
};

std::string secondsText(qint64 ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(ms) / 1000.0);
    return text;
}

} // namespace

int runRecord(JoystickDevices &devices, std::uint32_t id, const std::string &path, std::optional<double> seconds,
              bool overwrite, std::ostream &out, std::ostream &err)
{
    // Declared before the recorder and so destroyed after it: the recorder's last flush still runs
    // with SIGXFSZ ignored.
    RecordingSignals recordingSignals;
    DeviceRecorder recorder(devices);
    const int rc = recorder.start(id, path, overwrite);
    if (rc == -ENODEV) {
        err << "quivermark: ID " << id << " holds no readable joystick.\n";
        return 1;
    }
    if (rc < 0) {
        err << "quivermark: " << RecordingFile::errorText(path, rc) << "\n";
        return 2;
    }
    const std::string name = DeviceText::printable(recorder.info().description.name);
    out << "Recording joystick ID " << id << " \"" << name << "\" into " << path;
    if (seconds)
        out << " for " << *seconds << " s";
    out << "; Ctrl+C ends it." << std::endl;

    QEventLoop loop;
    QObject::connect(&recorder, &DeviceRecorder::finished, &loop, &QEventLoop::quit);
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &recorder, &DeviceRecorder::stop);
    if (seconds)
        end.start(static_cast<int>(*seconds * 1000));
    std::unique_ptr<QSocketNotifier> stopper;
    if (recordingSignals.fd() >= 0) {
        stopper = std::make_unique<QSocketNotifier>(recordingSignals.fd(), QSocketNotifier::Read);
        // The pipe must be emptied, or the notifier would fire again at once.
        QObject::connect(stopper.get(), &QSocketNotifier::activated, &recorder, [&] {
            unsigned char bytes[16];
            (void)!::read(recordingSignals.fd(), bytes, sizeof bytes);
            recorder.stop();
        });
    }
    loop.exec();

    // The recorder is already closed here; these are the totals that finish() kept.
    const EventRecorder::Counts counts = recorder.counts();
    out << "Recorded " << secondsText(recorder.elapsedMs()) << ": " << counts.reports << " reports, " << counts.events
        << " events, " << counts.dropped << " lost (SYN_DROPPED), into " << path << std::endl;
    switch (recorder.ended()) {
    case DeviceRecorder::Ended::DeviceLeft:
        err << "quivermark: the joystick at ID " << id << " left while it was recorded; " << path
            << " holds what it sent until then.\n";
        return 1;
    case DeviceRecorder::Ended::WriteFailed:
        err << "quivermark: " << RecordingFile::errorText(path, recorder.error()) << "\n";
        return 2;
    // Stopped, by the time limit or a signal, counts as success.
    default:
        return 0;
    }
}
