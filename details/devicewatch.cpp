/*
 * Keeps the figures of one device at a time. start() builds the statistics, and the checks if
 * wanted, from the device's description and present state; deviceEvent() feeds them frame by
 * frame; stop() discards them. A non-null m_stats is the sign that a device is being watched, and
 * the methods that need figures test it first. A change of ID, activity or serial goes through
 * stop(), which zeroes m_serial, so the serial is set after stop() and before start().
 */
#include "devicewatch.h"

#include "eventcodename.h"
#include "inputvalues.h"

#include <linux/input.h>

#include <algorithm>
#include <cerrno>

namespace {

// The device's axes and buttons as described, each where state has it.
DeviceStart startOf(const DeviceDescription &description, const InputValues &state)
{
    // Axes and buttons keep the description's order, because snapshot() later pairs figures with
    // them by index.
    std::vector<DeviceStart::Axis> axes;
    for (const DeviceDescription::Axis &axis : description.axes)
        axes.push_back({axis.code, axis.minimum, axis.maximum, axis.fuzz, axis.flat, state.absValue(axis.code)});
    std::vector<DeviceStart::Button> buttons;
    for (unsigned code : description.keys)
        buttons.push_back({code, state.keyDown(code)});
    return DeviceStart(axes, buttons);
}

} // namespace

DeviceWatch::DeviceWatch(JoystickDevices &devices, QObject *parent) : QObject(parent), m_devices(devices)
{
    m_host.start();
}

DeviceWatch::~DeviceWatch()
{
    // watch() was given a pointer to this object, so it is withdrawn before the object goes.
    m_devices.unwatch(this);
}

void DeviceWatch::setId(std::uint32_t id)
{
    if (id == m_id)
        return;
    m_id = id;
    restart();
}

void DeviceWatch::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    restart();
}

void DeviceWatch::restart()
{
    // stop() leaves m_serial at 0, so follow() takes whatever device is at the ID as new. With
    // m_stats gone it records no departure, since only the watch has moved on. If it returns false
    // it has emitted nothing, so the signal is sent here.
    stop();
    if (!follow())
        emit deviceChanged();
}

bool DeviceWatch::follow()
{
    if (!m_active)
        return false;
    m_devices.takeHotplugNews(m_id);
    const std::uint64_t serial = m_devices.serial(m_id);
    if (serial == m_serial)
        return false;
    // The driver has let go of the device by now, but its figures are all
    // here.
    if (m_stats)
        m_departed = snapshot(m_clock.lastEvent());
    // Comes after the snapshot, which needs m_stats and m_info, and before the new serial is
    // stored, since stop() zeroes it.
    stop();
    m_serial = serial;
    if (serial != 0)
        start();
    emit deviceChanged();
    return true;
}

void DeviceWatch::start()
{
    // Watched first, what waited reaches this watch before its figures
    // exist: the past, held only by the state they start from.
    if (!m_countsWhatWaited)
        m_devices.watch(m_id, this);
    const InputValues *state = m_devices.state(m_id);
    // On failure m_serial goes back to 0, so the next follow() sees the device's serial as a
    // change and tries again.
    if (!state || !m_devices.describe(m_id, &m_info)) {
        m_devices.unwatch(this);
        m_serial = 0;
        return;
    }
    const DeviceStart begin = startOf(m_info.description, *state);
    m_frames = FrameAssembler(begin);
    m_stats = std::make_unique<DeviceStats>(begin);
    if (m_checksWanted)
        m_checks = std::make_unique<DeviceChecks>(begin);
    m_clock = DeviceClock();
    m_sinceReset = m_host.elapsed();
    m_recordedTime = ObservedTime();
    // Here the figures exist first, so events that waited are counted; deviceEvent() drops
    // whatever comes while m_stats is null.
    if (m_countsWhatWaited)
        m_devices.watch(m_id, this);
    listen();
}

int DeviceWatch::takeNewAxes()
{
    if (!m_stats)
        return -ENODEV;
    // The figures start afresh whatever this returns; the result is only passed on.
    const int rc = m_devices.refreshAxes(m_id);
    // The same device, so no news of another; every figure was on the old
    // scale.
    const std::uint64_t serial = m_serial;
    // Without the serial put back, the next follow() would take the same device for a new one and
    // file its fresh figures as a departure.
    stop();
    m_serial = serial;
    start();
    // Gone meanwhile: follow() would find no change to tell.
    if (!m_stats)
        emit deviceChanged();
    return rc;
}

void DeviceWatch::setChecksWanted(bool wanted)
{
    if (wanted == m_checksWanted)
        return;
    m_checksWanted = wanted;
    if (wanted)
        startChecks();
    else
        m_checks.reset();
}

void DeviceWatch::startChecks()
{
    // From where the device is now, which may be long after the watch
    // began.
    const InputValues *state = m_devices.state(m_id);
    // With no device yet the wish stays in m_checksWanted, and start() makes the checks when one
    // arrives.
    if (!m_checksWanted || !m_stats || !state)
        return;
    m_checks = std::make_unique<DeviceChecks>(startOf(m_info.description, *state));
}

std::vector<StickPlot> DeviceWatch::stickPlots() const
{
    if (!m_checks)
        return {};
    return m_checks->plots(m_clock.now(m_host.nsecsElapsed() / 1000));
}

void DeviceWatch::stop()
{
    m_devices.unwatch(this);
    m_reader.stop();
    m_stats.reset();
    m_checks.reset();
    m_info = {};
    m_serial = 0;
}

void DeviceWatch::listen()
{
    m_reader.start(m_devices.readableFd(m_id));
}

void DeviceWatch::read()
{
    if (m_devices.readNow(m_id) == -ENODEV)
        follow();
}

void DeviceWatch::deviceEvent(const input_event &event, bool synthetic)
{
    if (!m_stats)
        return;
    ++m_events;
    InputEvent e = inputEvent(event, synthetic);
    // Host time in microseconds, the unit of event times: 12,345,678 ns becomes 12,345.
    e.readAt = m_host.nsecsElapsed() / 1000;
    if (m_recorded)
        e.readAt = e.time;
    // feed() gives a frame only when this event completes one, and null otherwise.
    if (const Frame *frame = m_frames.feed(e)) {
        if (m_recorded)
            m_recordedTime.frame(frame->time, frame->clockStepped);
        m_stats->take(*frame);
        if (m_checks)
            m_checks->take(*frame);
    }
    if (event.type == EV_SYN)
        m_clock.observe(e.time, *e.readAt);
}

void DeviceWatch::deviceClosing()
{
    // Its descriptor closes next: stop listening to it before the event
    // loop polls it again. The next read or follow() tells that it has gone.
    m_reader.descriptorClosing();
}

void DeviceWatch::advanceTo(Micros eventTime)
{
    m_recordedTime.advanceTo(eventTime);
}

void DeviceWatch::reset()
{
    if (m_stats)
        m_stats->reset();
    if (m_checks)
        m_checks->reset();
    // m_host itself keeps running, since m_clock has paired event times with it. Only the mark
    // that the seconds are counted from moves.
    m_sinceReset = m_host.elapsed();
    m_recordedTime.reset();
}

DetailsSnapshot DeviceWatch::snapshot()
{
    return snapshot(m_recorded ? m_recordedTime.now() : m_clock.now(m_host.nsecsElapsed() / 1000));
}

DetailsSnapshot DeviceWatch::snapshot(std::optional<Micros> now)
{
    DetailsSnapshot r;
    r.id = m_id;
    // Gathered before the early return, so that a snapshot without a device still lists the nodes
    // that could not be read.
    for (const NodeStatus &node : m_devices.nodes())
        if (node.verdict == NodeStatus::Verdict::Unreadable)
            r.unreadable.push_back(node);
    if (!m_stats)
        return r;
    r.present = true;
    // Recorded time is in microseconds and host time in milliseconds: 2,500,000 and 2,500 both
    // give 2.5 seconds.
    r.seconds = m_recorded ? double(m_recordedTime.covered()) / 1e6
                           : double(m_host.elapsed() - m_sinceReset) / 1000.0;
    r.info = m_info;
    const DeviceStats::Snapshot s = m_stats->snapshot(now);
    const std::vector<DeviceDescription::Axis> &axes = m_info.description.axes;
    // Index i means the same axis in both lists because startOf() passed them on in this order;
    // the loop ends with the shorter one.
    for (std::size_t i = 0; i < axes.size() && i < s.axes.size(); ++i) {
        const DeviceDescription::Axis &a = axes[i];
        r.axes.push_back({a.code, eventCodeName(EV_ABS, a.code), a.minimum, a.maximum, a.fuzz, a.flat,
                          a.resolution, s.axes[i]});
    }
    const std::vector<unsigned> &keys = m_info.description.keys;
    for (std::size_t i = 0; i < keys.size() && i < s.buttons.size(); ++i)
        r.buttons.push_back({keys[i], eventCodeName(EV_KEY, keys[i]), s.buttons[i]});
    r.reports = s.reports;
    if (m_checks)
        r.checks = m_checks->results(now);
    return r;
}
