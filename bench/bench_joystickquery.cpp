// What one sampling tick's joystick queries cost (the read, capabilities,
// then position) while the device streams 1000 reports a second: the emulated
// flight stick moves four axes in every report, so a tick every 40 ms finds
// about 40 reports (200 events) to drain. Also the same pair back to back
// (next to nothing pending) and against a device that sends nothing.
//
// The device is emulated (EmulatedEvdevNode), so every read and ioctl passes
// through umockdev's preload library to the emulation; a tick that finds
// the queue overflowed resynchronises, as against the kernel. Run under
// umockdev-wrapper:
//   umockdev-wrapper build/bench/bench_joystickquery
#include <umockdev.h>

#include "evdevjoysticks.h"
#include "emulatedevdevnode.h"
#include "inputvalues.h"
#include "joystickmapping.h"
#include "staterecords.h"

#include <benchmark/benchmark.h>

#include <linux/input.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

EvdevJoysticks *g_joysticks = nullptr;
StateRecords *g_records = nullptr;
constexpr std::uint32_t Streaming = 0, Quiet = 1;

bool queryPair(std::uint32_t id)
{
    JoystickCapabilities caps{};
    JoystickPosition info{};
    g_records->read(id);
    const bool ok = g_records->capabilities(id, &caps) == JoystickStatus::Ok
                    && g_records->position(id, &info) == JoystickStatus::Ok;
    benchmark::DoNotOptimize(info);
    return ok;
}

// One tick every 40 ms, as the monitor does; only the queries are timed.
void BM_TickWhileStreaming(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    int failed = 0;
    for (auto _ : state) {
        next += std::chrono::milliseconds(40);
        std::this_thread::sleep_until(next);
        const auto start = Clock::now();
        failed += !queryPair(Streaming);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["failed"] = failed;
}
BENCHMARK(BM_TickWhileStreaming)->UseManualTime()->Iterations(250)->Unit(benchmark::kMicrosecond);

void BM_BackToBackWhileStreaming(benchmark::State &state)
{
    int failed = 0;
    for (auto _ : state)
        failed += !queryPair(Streaming);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_BackToBackWhileStreaming)->Unit(benchmark::kMicrosecond);

void BM_QuietDevice(benchmark::State &state)
{
    for (auto _ : state)
        if (!queryPair(Quiet))
            state.SkipWithError("query failed");
}
BENCHMARK(BM_QuietDevice)->Unit(benchmark::kMicrosecond);

// The part of a position query that is not I/O: the flight stick's
// records filled from a state already in memory.
void BM_MappingOnly(benchmark::State &state)
{
    class Still final : public InputValues
    {
    public:
        int absValue(unsigned code) const override { return int(code) * 7; }
        bool keyDown(unsigned code) const override { return code % 3 == 0; }
    } still;
    DeviceDescription description;
    description.name = "Logitech Logitech Extreme 3D";
    description.axes = {{ABS_X, 0, 1023}, {ABS_Y, 0, 1023}, {ABS_RZ, 0, 255}, {ABS_THROTTLE, 0, 255},
                        {ABS_HAT0X, -1, 1}, {ABS_HAT0Y, -1, 1}};
    for (unsigned code = BTN_TRIGGER; code <= BTN_BASE6; ++code)
        description.keys.push_back(code);
    const JoystickMapping mapping(description);
    JoystickPosition info{};
    for (auto _ : state) {
        mapping.fillPosition(still, info);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_MappingOnly)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    const char *preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "umockdev-preload")) {
        std::fprintf(stderr, "Run this under umockdev-wrapper: umockdev-wrapper %s\n", argv[0]);
        return 77;
    }
    benchmark::Initialize(&argc, argv);

    FixtureDevice stick;
    std::string error;
    if (!stick.load(QUIVERMARK_FIXTURES "/flightstick.device", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    UMockdevTestbed *testbed = umockdev_testbed_new();
    // Streaming device first (event3, ID 0), then the quiet one (ID 1).
    auto streaming = std::make_unique<EmulatedEvdevNode>(testbed, stick, 3);
    auto quiet = std::make_unique<EmulatedEvdevNode>(testbed, stick, 4);
    if (!streaming->ok() || !quiet->ok()) {
        std::fprintf(stderr, "%s\n", (streaming->ok() ? quiet : streaming)->error().c_str());
        return 1;
    }
    streaming->stream(1000, flightStickStreamed);
    auto joysticks = std::make_unique<EvdevJoysticks>();
    g_joysticks = joysticks.get();
    StateRecords records(*joysticks);
    g_records = &records;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    joysticks.reset();
    streaming.reset();
    quiet.reset();
    g_object_unref(testbed);
    return 0;
}
