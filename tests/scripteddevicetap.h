#pragma once

#include "devicetap.h"
#include "inputvalues.h"

#include <linux/input.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

// A device tap whose devices the test sets. Events the test sends queue up
// and make a pipe readable, as a device node does; readNow() hands them to
// the watching observer.
class ScriptedDeviceTap final : public DeviceTap
{
public:
    struct Device final : InputValues {
        Info info;
        std::map<unsigned, int> abs;
        std::set<unsigned> down;
        int absValue(unsigned code) const override;
        bool keyDown(unsigned code) const override;
    };

    ScriptedDeviceTap();
    ~ScriptedDeviceTap() override;

    // Puts device at id (another device, as far as serial() tells).
    void plug(std::uint32_t id, const Device &device);
    void unplug(std::uint32_t id);
    // Queues events for the device at id; time in microseconds.
    void send(std::uint32_t id, const std::vector<input_event> &events);
    static input_event event(std::int64_t us, unsigned type, unsigned code, int value);

    std::vector<NodeReport> nodeReports; // what nodes() tells
    int readCount = 0;

    std::uint64_t serial(std::uint32_t id) override;
    bool describe(std::uint32_t id, Info *info) override;
    const InputValues *state(std::uint32_t id) override;
    void watch(std::uint32_t id, EventObserver *observer) override;
    void unwatch(EventObserver *observer) override;
    int readNow(std::uint32_t id) override;
    int readableFd(std::uint32_t id) override;
    std::vector<NodeReport> nodes() const override;

    // Who watches the device at id, or nullptr.
    EventObserver *observer(std::uint32_t id) const;

private:
    struct Slot {
        Device device;
        std::uint64_t serial = 0;
        EventObserver *observer = nullptr;
        std::vector<input_event> queued;
        int pipe[2] = {-1, -1};
    };
    void close(Slot &slot);

    std::map<std::uint32_t, Slot> m_slots;
    std::uint64_t m_lastSerial = 0;
};
