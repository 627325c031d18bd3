// What one full successful sampling tick costs through the main window's
// timer handler (4 axes, 16 buttons, a hat, all moving), against the floor
// that the chart cannot go below: two whole-image copies of the 593 x 239
// 32-bit chart, the scroll and the present.
//
//   build/bench/bench_tick [--benchmark_min_time=2]
#include "application.h"
#include "mainwindow.h"
#include "scriptedjoysticks.h"
#include "stripchart.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A 4-axis, 16-button stick with a hat, whose readings change every tick
// so that every segment is a real line.
void sweep(JoystickPosition &position, std::uint32_t step)
{
    position.x = (step * 701) % 65536;
    position.y = 65535 - (step * 433) % 65536;
    position.z = (step * 97) % 65536;
    position.r = 32767 + ((step % 40) - 20) * 600;
    position.buttons = (step / 5) & 0xFFFF;
    position.pov = (step % 9) == 8 ? PovCentred : (step * 4500) % 36000;
}

void Tick(benchmark::State &state)
{
    ScriptedJoysticks joystick;
    joystick.count = 1;
    joystick.setName("Bench Stick");
    joystick.caps.buttonCount = 16;
    MainWindow mainWindow(joystick, joystick);
    mainWindow.tickTimer().stop();
    mainWindow.show();
    std::uint32_t step = 0;
    for (auto _ : state) {
        sweep(joystick.pos, ++step);
        // The call log would grow by two lines a tick.
        joystick.calls.clear();
        mainWindow.tick();
    }
    benchmark::DoNotOptimize(mainWindow.stripChart()->offscreen().image().constBits());
}
BENCHMARK(Tick);

void Floor(benchmark::State &state)
{
    const std::size_t bytes = std::size_t(593) * 239 * 4;
    std::vector<unsigned char> chart(bytes, 1), scrolled(bytes), screen(bytes);
    for (auto _ : state) {
        std::memcpy(scrolled.data(), chart.data(), bytes);
        std::memcpy(screen.data(), scrolled.data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Floor);

// The console report, then the tick as a multiple of the floor.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_None) {} // plain text, fit for a log

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime()
                    * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
                    / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void printRatio() const
    {
        const auto tick = m_nanoseconds.find("Tick");
        const auto floor = m_nanoseconds.find("Floor");
        if (tick == m_nanoseconds.end() || floor == m_nanoseconds.end() || floor->second <= 0)
            return;
        std::printf("\ntick %.1f us, floor %.1f us, ratio %.2f (aim: 3 or less)\n", tick->second / 1000,
                    floor->second / 1000, tick->second / floor->second);
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

// The off-screen platform complains on every resize of the status label;
// in a loop of thousands of ticks that would bury the report.
void quietResizeWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietResizeWarnings);
    QApplication app(argc, argv);
    setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
