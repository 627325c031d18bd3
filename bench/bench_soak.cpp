// Soak and flood: the real main window, shown on the offscreen platform and
// ticking on its own timer, against an emulated flight stick that streams
// reports (every one moves the stick, the twist and the throttle).
//
//   umockdev-wrapper build/bench/bench_soak [TICKS [REPORTS-PER-SECOND]]
//
// Defaults: 90000 ticks (an hour at 25 a second) at 1000 reports a second.
// Prints RSS and open descriptors after a warm-up of 1000 ticks and at the
// end, the interval between ticks (p50, p99, max), and how many times the
// program's queue overflowed (the kernel's SYN_DROPPED).
#include <umockdev.h>

#include "emulatedevdevnode.h"
#include "evdevjoysticks.h"
#include "mainwindow.h"
#include "processusage.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const char *preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "umockdev-preload")) {
        std::fprintf(stderr, "Run this under umockdev-wrapper: umockdev-wrapper %s\n", argv[0]);
        return 77;
    }
    const long ticks = argc > 1 ? std::atol(argv[1]) : 90000;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 1000;
    constexpr long WarmUp = 1000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    FixtureDevice stick;
    std::string error;
    if (!stick.load(QUIVERMARK_FIXTURES "/flightstick.device", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    UMockdevTestbed *testbed = umockdev_testbed_new();
    auto node = std::make_unique<EmulatedEvdevNode>(testbed, stick, 3);
    if (!node->ok()) {
        std::fprintf(stderr, "%s\n", node->error().c_str());
        return 1;
    }
    node->stream(rate, flightStickStreamed);

    auto joysticks = std::make_unique<EvdevJoysticks>();
    auto mainWindow = std::make_unique<MainWindow>(*joysticks);
    mainWindow->show();

    std::vector<double> intervals;
    intervals.reserve(static_cast<std::size_t>(ticks));
    QElapsedTimer clock;
    long tick = 0, rssWarm = 0;
    int fdsWarm = 0;
    unsigned long overflowsWarm = 0;
    QObject::connect(&mainWindow->tickTimer(), &QTimer::timeout, &app, [&] {
        if (tick > 0)
            intervals.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        if (++tick == WarmUp) {
            rssWarm = rssKb();
            // umockdev's terminal masters and ioctl sockets are all made
            // by now and do not change, so they count.
            fdsWarm = openFds();
            overflowsWarm = node->overflows();
            intervals.clear();
        }
        if (tick == ticks)
            app.quit();
    });
    app.exec();

    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double q) { return intervals.empty() ? 0.0 : intervals[std::size_t(q * (intervals.size() - 1))]; };
    std::printf("%ld ticks at %d reports/s: RSS %ld -> %ld kB (%+ld), descriptors %d -> %d, "
                "tick interval p50 %.2f ms p99 %.2f ms max %.2f ms, queue overflows %lu\n",
                ticks, rate, rssWarm, rssKb(), rssKb() - rssWarm, fdsWarm, openFds(), at(0.5), at(0.99),
                intervals.empty() ? 0.0 : intervals.back(), node->overflows() - overflowsWarm);
    mainWindow.reset();
    joysticks.reset();
    node.reset();
    g_object_unref(testbed);
    return 0;
}
