#pragma once

#include "devicechecks.h"
#include "detailssnapshot.h"
#include "joystickdevices.h"
#include "deviceclock.h"
#include "devicestats.h"
#include "eventobserver.h"
#include "frameassembler.h"
#include "observedtime.h"
#include "pacedreader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

// Watches the device at one joystick ID for the details while active:
// every event it sends goes into its statistics, whether the main window's
// tick or this watch reads it. follow() notices another device at the ID,
// which starts the figures afresh; those of the device that left are kept
// (departedSnapshot()).
//
// While active the device is read in a PacedReader's rhythm: as soon as it
// has events, and then every ReadPauseMs for as long as events keep coming,
// so the figures follow within a tick. The kernel's short queue is the
// driver's concern (it reads on a thread of its own).
// Inactive, the watch neither reads nor counts anything.
//
// Its events are gathered into frames once (FrameAssembler), and each
// frame goes to the statistics and to the checks (DeviceChecks). The
// checks exist only while they are wanted (the window's Checks part is
// open, or --report runs), made afresh from the device's description and
// state then, so that a closed Checks part costs nothing.
class DeviceWatch : public QObject, private EventObserver
{
    Q_OBJECT

public:
    static constexpr int ReadPauseMs = PacedReader::PauseMs;

    explicit DeviceWatch(JoystickDevices &devices, QObject *parent = nullptr);
    ~DeviceWatch() override;

    std::uint32_t id() const { return m_id; }
    void setId(std::uint32_t id);
    void setActive(bool active);
    bool active() const { return m_active; }

    // A watch starts when it begins: what the device sent before (while
    // the details looked at another) is the past. A report of a device
    // opened for it counts what the device sent since it was opened
    // instead. Set before the watch is active.
    void setCountsWhatWaited(bool counts) { m_countsWhatWaited = counts; }

    // Takes in a device arriving at, leaving or replacing the one at the ID.
    // Returns true when that changed which device is watched.
    bool follow();
    bool present() const { return m_stats != nullptr; }
    // The driver's serial of the device watched (0 for none): the same
    // device keeps it until it is unplugged.
    std::uint64_t serial() const { return m_serial; }

    // The device's axis values were changed (calibrated): takes in the ones
    // it holds now, and starts its figures and checks afresh with them.
    // Returns the driver's 0 or negative errno.
    int takeNewAxes();

    // For a recording taken in at once rather than at its pace: each event
    // counts as read at its own timestamp, so that the recording's pauses
    // stay pauses and never look like a clock that jumped ahead, and
    // snapshot() is as of the recording's time (the last report's on its
    // present clock, or a later one given to advanceTo()), its seconds the
    // time its reports cover, the steps of its clock left out.
    void setRecorded(bool recorded) { m_recorded = recorded; }
    bool recorded() const { return m_recorded; }
    // The recording has been taken in up to eventTime, on its clock.
    void advanceTo(Micros eventTime);

    // Feeds the checks from now on, or drops them.
    void setChecksWanted(bool wanted);
    bool checksWanted() const { return m_checksWanted; }
    // The checks of the watched device, while wanted; nullptr otherwise.
    const DeviceChecks *checks() const { return m_checks.get(); }
    // What to draw of each stick, as of now; empty without checks.
    std::vector<StickPlot> stickPlots() const;

    // Starts the figures "since the last reset" again, and the checks.
    void reset();
    // The figures as of now.
    DetailsSnapshot snapshot();
    // The figures of the device that last left the ID (or made way for
    // another) while watched, as of its last event (the watch may notice
    // the loss half a second later); present is false when none has.
    const DetailsSnapshot &departedSnapshot() const { return m_departed; }

signals:
    // Another device (or none) is watched now.
    void deviceChanged();

private:
    void deviceEvent(const input_event &event, bool synthetic) override;
    void deviceClosing() override;
    void restart();
    // The figures as of now on the event clock.
    DetailsSnapshot snapshot(std::optional<Micros> now);
    void start();
    void startChecks();
    void stop();
    void listen();
    // Reads the device, and follows it when it has gone.
    void read();

    JoystickDevices &m_devices;
    std::uint32_t m_id = 0;
    std::uint64_t m_serial = 0;
    bool m_active = false;
    bool m_countsWhatWaited = false;

    JoystickDevices::Info m_info;
    FrameAssembler m_frames; // set up afresh for each device watched
    std::unique_ptr<DeviceStats> m_stats;
    bool m_checksWanted = false;
    std::unique_ptr<DeviceChecks> m_checks;
    DetailsSnapshot m_departed;
    DeviceClock m_clock;
    QElapsedTimer m_host;      // the host's steady clock
    qint64 m_sinceReset = 0;   // host time of the last reset, in ms

    std::uint64_t m_events = 0; // events taken in so far
    PacedReader m_reader{[this] { read(); }, [this] { return m_events; }};

    bool m_recorded = false;
    ObservedTime m_recordedTime;
};
