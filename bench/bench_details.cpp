// What the details window costs a tenth of a second of a device sending
// 1000 reports a second: taking in the 100 reports (events into the
// statistics), working out the figures, and the refresh with its painting;
// each on its own. Drawn off screen, over a scripted 25-button HOTAS.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_details
#include "application.h"
#include "detailswindow.h"
#include "fixturedevice.h"
#include "scriptedjoysticks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {

// 100 ms of a stick sweeping X and Y, a button going down or up now and
// then: 100 reports.
class Stream
{
public:
    EventScript next()
    {
        EventScript script;
        for (int i = 0; i < 100; ++i, ++m_ms) {
            script.at(m_ms)
                .abs(ABS_X, int(511 + 511 * std::sin(m_ms / 600.0)))
                .abs(ABS_Y, int(511 + 511 * std::cos(m_ms / 470.0)));
            if (m_ms % 250 == 0)
                script.key(BTN_TRIGGER + (m_ms / 250) % 25, (m_ms / 500) % 2);
            script.syn();
        }
        return script;
    }

private:
    int m_ms = 1000;
};

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Fixture {
    ScriptedJoysticks joysticks;
    DetailsWindow window{joysticks};
    Stream stream;
    Fixture()
    {
        joysticks.plug(0, ScriptedJoysticks::device(FixtureDevice::named("hotas"), 3));
        window.show();
        QCoreApplication::processEvents();
    }
    void feed()
    {
        joysticks.send(0, stream.next());
        joysticks.readNow(0);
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
        benchmark::DoNotOptimize(f.window.watch().snapshot());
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
