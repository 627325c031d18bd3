#pragma once

#include "eventobserver.h"
#include "joystickdevices.h"
#include "recordedjoysticks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The device layer's driver for the program: the live devices of another
// driver (or none), and recordings opened beside them.
//
// An opened recording's device takes the lowest ID that holds neither a
// live device nor another recording, and keeps it until it is closed.
// While it does, the live driver is told (reserve) not to give that ID to
// a device plugged in later, which takes the next free one instead; IDs
// the live driver gave out keep their devices.
//
// Unlike a single driver, any number of observers may watch one ID (the
// details and a recorder at once): each gets every event read from the
// device, in order.
class CombinedJoysticks final : public JoystickDevices
{
public:
    // Told when an ID is taken by a recording (true) and given back (false).
    using Reserve = std::function<void(std::uint32_t id, bool reserved)>;

    explicit CombinedJoysticks(JoystickDevices *live, Reserve reserve = {});
    ~CombinedJoysticks() override;
    CombinedJoysticks(const CombinedJoysticks &) = delete;
    CombinedJoysticks &operator=(const CombinedJoysticks &) = delete;

    // Puts the recording's device (its ID 0) at the lowest free ID, which
    // it returns; nothing when every ID is taken (the recording is dropped).
    std::optional<std::uint32_t> open(std::unique_ptr<RecordedJoysticks> recording);
    // Closes the recording at id, if one is there; the ID is free again.
    void close(std::uint32_t id);
    // The recording at id, or nullptr for a live device or none.
    RecordedJoysticks *recordingAt(std::uint32_t id) const;

    std::uint32_t idCount() override;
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
    // The live driver's nodes, then each recording's file with its ID.
    std::vector<NodeStatus> nodes() const override;

private:
    // Watches one ID's device for all who watch it here.
    struct Fan final : EventObserver {
        std::vector<EventObserver *> observers;
        void deviceEvent(const input_event &event, bool synthetic) override;
        void deviceClosing() override;
    };

    // The driver holding id and its ID there, or nullptr.
    JoystickDevices *driverOf(std::uint32_t id, std::uint32_t *inner) const;

    JoystickDevices *m_live;
    Reserve m_reserve;
    // Before the recordings: closing one tells its fan.
    std::array<Fan, IdCount> m_fans;
    std::array<std::unique_ptr<RecordedJoysticks>, IdCount> m_recordings;
    std::array<std::uint64_t, IdCount> m_serials{};
    std::uint64_t m_lastSerial = 0;
};
