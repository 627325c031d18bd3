// The sampling tick's rhythm: the whole main window, on a real X server,
// watching an emulated flight stick that sends 1000 reports a second. Prints
// how far apart the ticks start and how far apart the chart reaches the
// window (its paints), as the median, the 99th percentile and the extremes,
// over SECONDS after a 3-second start.
//
// The stick is emulated by umockdev inside this process; a thread of its own
// writes one report (X and Y, now and then a button or the hat, then
// SYN_REPORT) each millisecond at fixed deadlines, with one write() per report
// as the kernel delivers them. Reads of the node go straight to it, as they
// would to the kernel (see read() below). bench/tickrhythm.sh starts the X
// server and the busy loop and runs this under umockdev-wrapper:
//   bench/tickrhythm.sh [SECONDS]
#include <umockdev.h>

#include "application.h"
#include "evdevjoysticks.h"
#include "fixturedevice.h"
#include "mainwindow.h"
#include "stripchart.h"

#include <QApplication>
#include <QTimer>

#include <linux/input.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// umockdev hands every read of a node whose ioctls it answers to a thread of
// its own and back, which costs the reader far more than the kernel's evdev
// does and makes it wait for that thread. Its nodes are pseudo-terminals:
// those are read directly, everything else as umockdev would. The program's
// own read() comes first in symbol lookup, before the preloaded library.
extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    struct stat st;
    if (syscall(SYS_fstat, fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136
        && major(st.st_rdev) <= 143)
        return syscall(SYS_read, fd, buffer, count);
    static const auto next = reinterpret_cast<ssize_t (*)(int, void *, size_t)>(dlsym(RTLD_NEXT, "read"));
    return next(fd, buffer, count);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int EventNumber = 3;
constexpr auto WarmUp = std::chrono::seconds(3);

// Writes 1000 reports a second into the emulated node until told to stop.
class Stream
{
public:
    explicit Stream(int fd) : m_fd(fd)
    {
        const int flags = fcntl(fd, F_GETFL);
        // A program that stops reading must not stall the writer: what does
        // not fit is dropped whole, as the kernel's queue would.
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }
    ~Stream()
    {
        m_stop = true;
        m_thread.join();
    }

    long written() const { return m_written; }
    long dropped() const { return m_dropped; }

private:
    void run()
    {
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (long n = 0; !m_stop; ++n) {
            next.tv_nsec += 1000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            writeReport(n);
        }
    }

    void writeReport(long n)
    {
        input_event events[6];
        int count = 0;
        timeval now{};
        gettimeofday(&now, nullptr);
        const auto add = [&](unsigned short type, unsigned short code, int value) {
            events[count++] = input_event{now, type, code, value};
        };
        const double t = n / 1000.0;
        add(EV_ABS, ABS_X, int(511.5 + 511.5 * std::sin(2 * M_PI * t)));
        add(EV_ABS, ABS_Y, int(511.5 + 511.5 * std::sin(2 * M_PI * 0.77 * t + 1)));
        // A button pressed every half second for 100 ms, the hat turning
        // every 1.5 s.
        if (n % 500 == 0)
            add(EV_KEY, BTN_TRIGGER + (n / 500) % 12, 1);
        else if (n % 500 == 100)
            add(EV_KEY, BTN_TRIGGER + (n / 500) % 12, 0);
        if (n % 1500 == 0)
            add(EV_ABS, ABS_HAT0X, int((n / 1500) % 3) - 1);
        add(EV_SYN, SYN_REPORT, 0);
        const ssize_t bytes = ssize_t(count * sizeof(input_event));
        // Past umockdev's write(), which takes a lock the reading thread
        // takes too.
        if (syscall(SYS_write, m_fd, events, bytes) == bytes)
            ++m_written;
        else
            ++m_dropped;
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_written{0}, m_dropped{0};
    std::thread m_thread;
};

// Start times of the ticks (the timer's event reaching it) and of the
// chart's paints, once the warm-up is over.
class Recorder : public QObject
{
public:
    Recorder(QObject *timer, QObject *chart, Clock::time_point from)
        : m_timer(timer), m_chart(chart), m_from(from)
    {
        timer->installEventFilter(this);
        chart->installEventFilter(this);
    }

    std::vector<Clock::time_point> ticks, paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto now = Clock::now();
        if (now >= m_from) {
            if (watched == m_timer && event->type() == QEvent::Timer)
                ticks.push_back(now);
            else if (watched == m_chart && event->type() == QEvent::Paint)
                paints.push_back(now);
        }
        return false;
    }

private:
    QObject *m_timer, *m_chart;
    Clock::time_point m_from;
};

void report(const char *what, const std::vector<Clock::time_point> &times)
{
    std::vector<double> ms;
    for (std::size_t i = 1; i < times.size(); ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    if (ms.empty()) {
        std::printf("%-6s none recorded\n", what);
        return;
    }
    const long outside = std::count_if(ms.begin(), ms.end(), [](double v) { return v < 36 || v > 44; });
    std::sort(ms.begin(), ms.end());
    // Nearest rank.
    const auto rank = [&](double p) { return ms[std::size_t(std::ceil(p / 100 * ms.size())) - 1]; };
    std::printf("%-6s %zu intervals: p50 %.2f ms, p99 %.2f ms, min %.2f ms, max %.2f ms, outside 36-44 ms: %ld\n",
                what, ms.size(), rank(50), rank(99), ms.front(), ms.back(), outside);
}

bool addStick(UMockdevTestbed *testbed, const std::string &dir)
{
    FixtureDevice device;
    std::string error;
    if (!device.load(QUIVERMARK_FIXTURES "/flightstick.device", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const std::string ioctl = dir + "/stick.ioctl";
    std::ofstream(ioctl) << device.ioctlText(EventNumber);
    GError *gerror = nullptr;
    const bool ok = umockdev_testbed_add_from_string(testbed, device.umockdevText(EventNumber).c_str(), &gerror)
                    && umockdev_testbed_load_ioctl(testbed, FixtureDevice::devnode(EventNumber).c_str(),
                                                   ioctl.c_str(), &gerror);
    if (!ok)
        std::fprintf(stderr, "umockdev: %s\n", gerror ? gerror->message : "failed");
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    const char *preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "umockdev-preload")) {
        std::fprintf(stderr, "Run this through bench/tickrhythm.sh, or under umockdev-wrapper with a display\n");
        return 77;
    }
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    UMockdevTestbed *testbed = umockdev_testbed_new();
    char dir[] = "/tmp/quivermark-rhythm-XXXXXX";
    if (!mkdtemp(dir) || !addStick(testbed, dir))
        return 1;

    int exitCode = 0;
    long written = 0, dropped = 0;
    {
        QApplication app(argc, argv);
        setUpApplication(app);
        // As the program starts.
        EvdevJoysticks joysticks;
        MainWindow mainWindow(joysticks);
        mainWindow.show();

        Stream stream(umockdev_testbed_get_dev_fd(testbed, FixtureDevice::devnode(EventNumber).c_str()));
        Recorder recorder(&mainWindow.tickTimer(), mainWindow.stripChart(), Clock::now() + WarmUp);
        QTimer::singleShot(WarmUp + std::chrono::seconds(seconds), &app, &QApplication::quit);
        exitCode = app.exec();
        written = stream.written();
        dropped = stream.dropped();

        std::printf("%d s at 1000 reports/s after a %lld s start (%ld reports written, %ld dropped)\n", seconds,
                    static_cast<long long>(WarmUp.count()), written, dropped);
        report("ticks", recorder.ticks);
        report("paints", recorder.paints);
    }

    // umockdev would wait for its threads on unref: remove the files and leave.
    g_autofree gchar *root = umockdev_testbed_get_root_dir(testbed);
    std::filesystem::remove_all(root);
    std::filesystem::remove_all(dir);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
