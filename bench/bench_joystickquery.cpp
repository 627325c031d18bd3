// What one sampling tick's joystick queries cost (capabilities, then
// position) while the device streams 1000 reports a second: the emulated
// flight stick moves four axes in every report, so a tick every 40 ms finds
// about 40 reports (200 events) to drain. Also the same pair back to back
// (next to nothing pending) and against a device that sends nothing.
//
// The device is emulated by umockdev, so every read, poll and ioctl passes
// through its preload library, and its replay now and then hands over a
// torn event, which the service reports as a failed read ("failed" counts
// the ticks that met one). Run under umockdev-wrapper:
//   umockdev-wrapper build/bench/bench_joystickquery
#include <umockdev.h>

#include "evdevjoystickservice.h"
#include "fixturedevice.h"
#include "inputvalues.h"
#include "joystickmapping.h"

#include <benchmark/benchmark.h>

#include <linux/input.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int StreamSeconds = 40;
EvdevJoystickService *g_service = nullptr;
constexpr std::uint32_t Streaming = 0, Quiet = 1;

// 1000 reports a second, each moving X, Y, twist and throttle.
void writeStream(const std::string &path)
{
    std::ofstream out(path);
    char line[64];
    for (int ms = 1; ms <= StreamSeconds * 1000; ++ms) {
        const int s = ms / 1000, us = (ms % 1000) * 1000;
        auto ev = [&](int type, int code, int value) {
            // No leading zeros in the microseconds: umockdev would read octal.
            std::snprintf(line, sizeof line, "E: %d.%d %04x %04x %d\n", s, us, type, code, value);
            out << line;
        };
        ev(EV_ABS, ABS_X, ms % 1024);
        ev(EV_ABS, ABS_Y, 1023 - ms % 1024);
        ev(EV_ABS, ABS_RZ, ms % 256);
        ev(EV_ABS, ABS_THROTTLE, 255 - ms % 256);
        ev(EV_SYN, SYN_REPORT, 0);
    }
}

bool queryPair(std::uint32_t id)
{
    JOYCAPSA caps{};
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    const bool ok = g_service->joyGetDevCapsA(id, &caps, sizeof caps) == JOYERR_NOERROR
                    && g_service->joyGetPosEx(id, &info) == JOYERR_NOERROR;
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
    JOYINFOEX info{};
    for (auto _ : state) {
        mapping.fillPosition(still, info);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_MappingOnly)->Unit(benchmark::kNanosecond);

bool addDevice(UMockdevTestbed *testbed, const std::string &dir, int number, bool stream)
{
    FixtureDevice device;
    std::string error;
    if (!device.load(QUIVERMARK_FIXTURES "/flightstick.device", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const std::string base = dir + "/" + std::to_string(number);
    const std::string node = FixtureDevice::devnode(number);
    std::ofstream(base + ".ioctl") << device.ioctlText(number);
    GError *gerror = nullptr;
    bool ok = umockdev_testbed_add_from_string(testbed, device.umockdevText(number).c_str(), &gerror)
              && umockdev_testbed_load_ioctl(testbed, node.c_str(), (base + ".ioctl").c_str(), &gerror);
    if (ok && stream) {
        writeStream(base + ".events");
        ok = umockdev_testbed_load_evemu_events(testbed, node.c_str(), (base + ".events").c_str(), &gerror);
    }
    if (!ok)
        std::fprintf(stderr, "umockdev: %s\n", gerror ? gerror->message : "failed");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const char *preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "umockdev-preload")) {
        std::fprintf(stderr, "Run this under umockdev-wrapper: umockdev-wrapper %s\n", argv[0]);
        return 77;
    }
    benchmark::Initialize(&argc, argv);

    UMockdevTestbed *testbed = umockdev_testbed_new();
    char dir[] = "/tmp/quivermark-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    // Streaming device first (event3, ID 0), then the quiet one (ID 1).
    if (!addDevice(testbed, dir, 3, true) || !addDevice(testbed, dir, 4, false))
        return 1;
    auto service = std::make_unique<EvdevJoystickService>();
    g_service = service.get();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // umockdev's replay thread blocks writing into a node nobody reads any
    // more, and unref would wait for it: remove the files and leave.
    g_autofree gchar *root = umockdev_testbed_get_root_dir(testbed);
    service.reset();
    std::filesystem::remove_all(root);
    std::filesystem::remove_all(dir);
    std::fflush(nullptr);
    std::_Exit(0);
}
