// What the details window costs a tenth of a second of a device sending
// 1000 reports a second: taking in the 100 reports (events into the
// statistics), working out the figures, and the refresh with its painting;
// each on its own. Drawn off screen, over a scripted 25-button HOTAS.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_details
#include "application.h"
#include "detailswindow.h"
#include "scripteddevicetap.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {

ScriptedDeviceTap::Device hotas()
{
    ScriptedDeviceTap::Device d;
    d.info.devnode = "/dev/input/event3";
    DeviceDescription &desc = d.info.description;
    desc.name = "Bench HOTAS";
    desc.axes = {{ABS_X, 0, 1023, 3, 15, 0}, {ABS_Y, 0, 1023, 3, 15, 0}, {ABS_THROTTLE, 0, 65535, 255, 0, 0},
                 {ABS_RUDDER, 0, 255, 0, 0, 0}, {ABS_HAT0X, -1, 1, 0, 0, 0}, {ABS_HAT0Y, -1, 1, 0, 0, 0}};
    for (unsigned code = BTN_TRIGGER; code <= BTN_DEAD; ++code)
        desc.keys.push_back(code);
    for (unsigned code = BTN_TRIGGER_HAPPY1; code <= BTN_TRIGGER_HAPPY9; ++code)
        desc.keys.push_back(code);
    return d;
}

// 100 ms of a stick sweeping X and Y, a button going down or up now and
// then: 100 reports.
class Stream
{
public:
    std::vector<input_event> next()
    {
        std::vector<input_event> events;
        for (int i = 0; i < 100; ++i, ++m_ms) {
            const std::int64_t us = m_ms * 1000;
            events.push_back(ScriptedDeviceTap::event(us, EV_ABS, ABS_X, int(511 + 511 * std::sin(m_ms / 600.0))));
            events.push_back(ScriptedDeviceTap::event(us, EV_ABS, ABS_Y, int(511 + 511 * std::cos(m_ms / 470.0))));
            if (m_ms % 250 == 0)
                events.push_back(ScriptedDeviceTap::event(us, EV_KEY, BTN_TRIGGER + (m_ms / 250) % 25, (m_ms / 500) % 2));
            events.push_back(ScriptedDeviceTap::event(us, EV_SYN, SYN_REPORT, 0));
        }
        return events;
    }

private:
    std::int64_t m_ms = 1000;
};

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Fixture {
    ScriptedDeviceTap tap;
    DetailsWindow window{tap};
    Stream stream;
    Fixture()
    {
        tap.plug(0, hotas());
        window.show();
        QCoreApplication::processEvents();
    }
    void feed()
    {
        tap.send(0, stream.next());
        tap.readNow(0);
    }
};

void TakeIn100Reports(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        f.feed();
}
BENCHMARK(TakeIn100Reports)->Unit(benchmark::kMicrosecond);

void Figures(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.feed();
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.window.watch().report());
    }
}
BENCHMARK(Figures)->Unit(benchmark::kMicrosecond);

void RefreshAndPaint(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.feed();
        state.ResumeTiming();
        f.window.refresh();
        // Painting and flushing wait for the window's update request,
        // which comes a few milliseconds later; the wait costs no CPU.
        settle();
    }
}
BENCHMARK(RefreshAndPaint)->Unit(benchmark::kMicrosecond);

// The same with nothing to refresh: the floor the wait above adds.
void Settle(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        settle();
}
BENCHMARK(Settle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
