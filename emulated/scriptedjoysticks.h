#pragma once

#include "eventscript.h"
#include "inputvalues.h"
#include "joystickdevices.h"

#include <linux/input.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class FixtureDevice;

// The scripted driver of the device layer, for tests, benchmarks and fuzz
// targets: its answers are whatever the caller sets.
//
// The records are scripted as records, the same for every ID: one set of
// capabilities and one position, each with the status its query returns
// (the main window asks them of this driver itself, not of its state).
// Every query is logged ("count", "caps 3", "pos 3"); a read of the records
// is readNow().
//
// The devices the details read are plugged at IDs one by one. Events sent
// to a device queue up and make a pipe readable, as a device node does;
// readNow() applies them to the device's state and hands them to the
// watching observer. As with a device node, what is queued when watch()
// is called goes to the new observer at once.
class ScriptedJoysticks final : public JoystickDevices, public JoystickRecords
{
public:
    struct Device final : InputValues {
        Info info;
        std::map<unsigned, int> abs;
        std::set<unsigned> down;
        int absValue(unsigned code) const override;
        bool keyDown(unsigned code) const override;
    };

    ScriptedJoysticks();
    ~ScriptedJoysticks() override;
    // A fresh script replaces the old one, whose devices are unplugged.
    ScriptedJoysticks(ScriptedJoysticks &&other) noexcept;
    ScriptedJoysticks &operator=(ScriptedJoysticks &&other) noexcept;

    // The records' script. By default a 4-axis, 12-button stick with the
    // common 0..65535 ranges, centred, at every ID.
    std::uint32_t count = IdCount;
    JoystickStatus capsStatus = JoystickStatus::Ok;
    JoystickCapabilities caps{};
    JoystickStatus posStatus = JoystickStatus::Ok;
    JoystickPosition pos{};
    std::vector<std::string> calls;
    void setName(const char *name);

    // A device as the evdev driver would describe the emulated one: its
    // node as /dev/input/event<number>, its axes at their start values.
    static Device device(const FixtureDevice &fixture, int number = 0);
    // Puts device at id (another device, as far as serial() tells).
    void plug(std::uint32_t id, const Device &device);
    void unplug(std::uint32_t id);
    // Queues the script's events, as a reader gets them, for the device
    // at id.
    void send(std::uint32_t id, const EventScript &script);
    // Who watches the device at id, or nullptr.
    EventObserver *observer(std::uint32_t id) const;

    std::vector<NodeStatus> nodeReports; // what nodes() tells
    int readCount = 0;

    std::uint32_t idCount() override;
    int read(std::uint32_t id) override;
    JoystickStatus capabilities(std::uint32_t id, JoystickCapabilities *capabilities) override;
    JoystickStatus position(std::uint32_t id, JoystickPosition *position) override;
    std::uint64_t serial(std::uint32_t id) override;
    bool describe(std::uint32_t id, Info *info) override;
    const InputValues *state(std::uint32_t id) override;
    void watch(std::uint32_t id, EventObserver *observer) override;
    void unwatch(EventObserver *observer) override;
    void takeHotplugNews(std::uint32_t id) override;
    int readNow(std::uint32_t id) override;
    int readableFd(std::uint32_t id) override;
    std::vector<NodeStatus> nodes() const override;

private:
    struct Slot {
        Device device;
        std::uint64_t serial = 0;
        EventObserver *observer = nullptr;
        std::vector<EventScript::TimedEvent> queued;
        int pipe[2] = {-1, -1};
    };
    void close(Slot &slot);
    // Applies the queued events to the device's state and hands them to
    // its observer.
    void deliver(Slot &slot);

    std::map<std::uint32_t, Slot> m_slots;
    std::uint64_t m_lastSerial = 0;
};
