#pragma once

#include "controlvalues.h"
#include "joystickdevices.h"
#include "recording.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The device layer's driver for a recording: the recorded device is at
// ID 0 and sends the recorded events at their recorded pace from the
// moment the driver is made, described and read like a live device.
// The other IDs are empty.
//
// Pace: each event comes as long after the one before it as it was
// recorded (one stamped before its predecessor, a clock set back, comes at
// once); events carry their recorded timestamps, so the figures see the
// recording's own clock, steps included.
//
// Looping starts the recording again after its last event, one usual
// report interval later (the median interval between its reports, 10 ms
// with fewer than two; a pass lasts at least 10 ms), with timestamps
// moving on past the pass before. Between passes a report made up the
// way libevdev resynchronises (synthetic events and SYN_REPORT) brings
// the axes and keys back to where the recording starts, so that observers
// see the same state as state() does.
//
// readableFd() is a timerfd armed for the next due event: it turns
// readable by itself when events are due and stays readable until they
// are read, as an evdev node does, with no event loop of its own and
// without Qt. readNow() hands over every due event to the watching
// observer, as the evdev driver drains its node; the getters tell the state
// as of the last read.
class RecordedJoysticks final : public JoystickDevices
{
public:
    // Microseconds on a clock that never goes back: the steady clock by
    // default, the tests' own otherwise. The descriptor is armed as if it
    // ran at the steady clock's rate.
    using Clock = std::function<std::int64_t()>;
    static std::int64_t steadyMicros();

    static constexpr const char *DriverName = "recording";
    // The most events one read hands over; the rest stay due, so that a
    // recording crammed into an instant cannot stall its reader.
    static constexpr std::size_t MaxEventsPerRead = 100000;

    // path is the recording's file, shown as the device's node.
    RecordedJoysticks(Recording recording, std::string path, bool loop = false, Clock clock = steadyMicros);
    ~RecordedJoysticks() override;
    RecordedJoysticks(const RecordedJoysticks &) = delete;
    RecordedJoysticks &operator=(const RecordedJoysticks &) = delete;

    std::uint32_t idCount() override;
    std::uint64_t serial(std::uint32_t id) override;
    // Info: devnode is the file's path, udevKinds {"joystick"}, driver
    // "recording".
    bool describe(std::uint32_t id, Info *info) override;
    const InputValues *state(std::uint32_t id) override;
    void watch(std::uint32_t id, EventObserver *observer) override;
    void unwatch(EventObserver *observer) override;
    void takeHotplugNews(std::uint32_t id) override;
    int readNow(std::uint32_t id) override;
    int readableFd(std::uint32_t id) override;
    std::vector<NodeStatus> nodes() const override;

    // For reports: moves the replay on to span microseconds after its start
    // (the end of the recording's first pass when not given) and hands over
    // at once every event due by then, with their recorded timestamps.
    // Events then keep their pace from there. Returns how many were handed
    // over.
    std::size_t fastForward(std::optional<std::int64_t> span = std::nullopt);
    // The recording's own time span microseconds into its first pass: the
    // last event due by then, stamped as recorded, and the time since it
    // on the schedule (on which a clock set back took no time). Nothing
    // before the first event is due.
    std::optional<std::int64_t> stampAt(std::int64_t span) const;
    // Every event has been handed over; never while looping a recording
    // that has events.
    bool finished() const;
    const Recording &recording() const { return m_recording; }

private:
    // Hands over the events due by the replay's time at, at most limit.
    std::size_t advance(std::int64_t at, std::size_t limit);
    // Reads the descriptor empty, hands over what is due, arms it again.
    void pump();
    void rearm();
    // When the next event is due, in the replay's time.
    std::optional<std::int64_t> nextDue() const;
    void deliver(std::int64_t stamp, unsigned type, unsigned code, int value, bool synthetic);
    // The made-up report that brings the state back to the start.
    void backToStart(std::int64_t stamp);

    Recording m_recording;
    std::string m_path;
    bool m_loop;
    Clock m_clock;
    ControlValues m_start;
    ControlValues m_state;
    EventObserver *m_observer = nullptr;
    int m_timer = -1;

    std::vector<std::int64_t> m_due; // each event's time in a pass
    std::int64_t m_passLength = 0;   // from a pass's first event to the next pass's
    std::int64_t m_stampStep = 0;    // how far each pass's timestamps move on
    std::int64_t m_started = 0;      // on the clock: the replay's time 0
    std::size_t m_next = 0;          // the next event to hand over
    std::int64_t m_passStart = 0;    // the replay's time of this pass's start
    std::int64_t m_stampOffset = 0;  // added to this pass's timestamps
    bool m_passBegins = false;       // a new pass begins with m_next
};
