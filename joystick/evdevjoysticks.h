#pragma once

#include "joystickdiscovery.h"
#include "joystickdevices.h"
#include "nodestatus.h"

#include <array>
#include <bitset>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class EvdevDevice;

// The Linux driver of the device layer: evdev nodes read through libevdev,
// found and followed through udev.
//
// Each ID (IdCount of them) holds at most one device. Devices present at start take
// IDs in the order of their event numbers; a device that arrives later takes
// the lowest free ID, or its old one when it is the same device coming back
// (same name, and same physical path or unique id) and that ID is still
// free. Hot-plug news are read from the udev monitor without blocking when
// taken (takeHotplugNews, readNow), so taking none neither scans nor opens
// anything. Without udev the directory is rescanned instead, at most once a
// second and only while the ID looked at is empty.
//
// Every event node met is kept with the driver's verdict on it (nodes()),
// so that the user can be told why a joystick has no ID.
class EvdevJoysticks final : public JoystickDevices
{
public:
    using Clock = std::chrono::steady_clock;

    explicit EvdevJoysticks(std::unique_ptr<JoystickDiscovery> discovery = std::make_unique<JoystickDiscovery>());
    ~EvdevJoysticks() override;

    std::uint32_t idCount() override;

    // The event node behind an ID, or an empty string.
    std::string devnode(std::uint32_t id) const;
    // The device behind an ID, with its own description (ranges, fuzz, flat,
    // resolution, bus and ids) and raw values as of the last read; nullptr
    // when the ID is empty. Valid until the next read.
    const EvdevDevice *device(std::uint32_t id) const;

    // Every event node considered that is still there, in the order of
    // their event numbers: the ID each holds, or why it holds none.
    std::vector<NodeStatus> nodes() const override;

    // Called once for each node that cannot be read, as soon as it is met
    // (at once for those met before the handler was set). A node that
    // leaves and comes back is told again.
    using UnreadableHandler = std::function<void(const NodeStatus &)>;
    void setUnreadableHandler(UnreadableHandler handler);

    // A reserved ID is given to no device that arrives (a recording holds
    // it beside this driver); a device already there keeps it.
    void reserve(std::uint32_t id, bool reserved);

    std::uint64_t serial(std::uint32_t id) override;
    bool describe(std::uint32_t id, Info *info) override;
    const InputValues *state(std::uint32_t id) override;
    void watch(std::uint32_t id, EventObserver *observer) override;
    void unwatch(EventObserver *observer) override;
    void takeHotplugNews(std::uint32_t id) override;
    int readNow(std::uint32_t id) override;
    int readableFd(std::uint32_t id) override;
    int refreshAxes(std::uint32_t id) override;
    std::uint64_t axesTaken(std::uint32_t id) override;

private:
    struct Identity {
        std::string name, phys, uniq;
        bool sameDevice(const Identity &other) const;
    };
    struct Slot {
        std::unique_ptr<EvdevDevice> device;
        // The device last seen here, kept after it leaves so that it can
        // have this ID again.
        std::optional<Identity> last;
        std::uint64_t serial = 0;
        std::uint64_t axesTaken = 0; // by the device here now
    };

    void rescan();
    void add(const JoystickDiscovery::Candidate &node);
    void remove(const std::string &devnode);
    void release(Slot &slot);
    Slot *slotOf(const std::string &devnode);
    bool reserved(const Slot &slot) const;
    // The node's status, made when new, its udev facts brought up to date.
    NodeStatus &statusOf(const JoystickDiscovery::Candidate &node);
    void forget(const std::string &devnode);
    void tellUnreadable();

    std::unique_ptr<JoystickDiscovery> m_discovery;
    std::array<Slot, IdCount> m_slots;
    std::bitset<IdCount> m_reserved;
    std::optional<Clock::time_point> m_lastScan;
    std::uint64_t m_lastSerial = 0;
    std::vector<NodeStatus> m_nodes; // in the order of their event numbers
    std::set<std::string> m_told;     // unreadable nodes already told of
    UnreadableHandler m_onUnreadable;
};
