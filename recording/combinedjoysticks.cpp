/*
 * Joins a live driver and opened recordings under one range of IDs. A call for a device goes to
 * the recording at that ID if there is one, else to the live driver; a recording knows its device
 * as ID 0, so the ID is translated on the way. Observers are gathered in one fan per ID, and the
 * fan alone is registered with the driver below. Serials are the exception: a recording's is given
 * out here, not asked of it.
 */
#include "combinedjoysticks.h"

#include <algorithm>
#include <cerrno>

namespace {

// Serials of recordings never meet the live driver's, which count up from 1.
constexpr std::uint64_t RecordingSerials = std::uint64_t(1) << 63;

} // namespace

CombinedJoysticks::CombinedJoysticks(JoystickDevices *live, Reserve reserve)
    : m_live(live), m_reserve(std::move(reserve))
{
}

CombinedJoysticks::~CombinedJoysticks()
{
    // The live driver outlives this one: it must not call the fans after.
    if (m_live)
        for (Fan &fan : m_fans)
            m_live->unwatch(&fan);
    // Closed here rather than by the members' own destruction, so that each ID is also given back
    // through m_reserve.
    for (std::uint32_t id = 0; id < IdCount; ++id)
        close(id);
}

// A live serial other than 0 marks an ID as taken. With a live device at 0 and a recording at 1,
// the next recording gets 2.
std::optional<std::uint32_t> CombinedJoysticks::open(std::unique_ptr<RecordedJoysticks> recording)
{
    if (!recording)
        return std::nullopt;
    for (std::uint32_t id = 0; id < IdCount; ++id) {
        if (m_recordings[id] || (m_live && m_live->serial(id) != 0))
            continue;
        m_recordings[id] = std::move(recording);
        // The first recording gets 2^63 + 1, the next 2^63 + 2. The counter is not reset on
        // closing, so another recording at the same ID shows a new serial.
        m_serials[id] = RecordingSerials | ++m_lastSerial;
        if (m_reserve)
            m_reserve(id, true);
        return id;
    }
    return std::nullopt;
}

// Does nothing for an empty or out-of-range ID, which lets the destructor call it for the whole
// range. reset() empties the slot before it destroys the recording, so an observer that is told of
// the closing no longer finds it here.
void CombinedJoysticks::close(std::uint32_t id)
{
    if (id >= IdCount || !m_recordings[id])
        return;
    // Its observers hear that it closes as it goes.
    m_recordings[id].reset();
    m_serials[id] = 0;
    if (m_reserve)
        m_reserve(id, false);
}

RecordedJoysticks *CombinedJoysticks::recordingAt(std::uint32_t id) const
{
    return id < IdCount ? m_recordings[id].get() : nullptr;
}

// Does not refuse an ID beyond the range but passes it to the live driver, so callers check the
// range first.
JoystickDevices *CombinedJoysticks::driverOf(std::uint32_t id, std::uint32_t *inner) const
{
    if (id < IdCount && m_recordings[id]) {
        *inner = 0;
        return m_recordings[id].get();
    }
    *inner = id;
    return m_live;
}

std::uint32_t CombinedJoysticks::idCount()
{
    return IdCount;
}

std::uint64_t CombinedJoysticks::serial(std::uint32_t id)
{
    if (id >= IdCount)
        return 0;
    if (m_recordings[id])
        return m_serials[id];
    return m_live ? m_live->serial(id) : 0;
}

bool CombinedJoysticks::describe(std::uint32_t id, Info *info)
{
    std::uint32_t inner = 0;
    JoystickDevices *driver = id < IdCount ? driverOf(id, &inner) : nullptr;
    return driver && driver->describe(inner, info);
}

int CombinedJoysticks::refreshAxes(std::uint32_t id)
{
    std::uint32_t inner = 0;
    JoystickDevices *driver = id < IdCount ? driverOf(id, &inner) : nullptr;
    return driver ? driver->refreshAxes(inner) : -ENODEV;
}

std::uint64_t CombinedJoysticks::axesTaken(std::uint32_t id)
{
    std::uint32_t inner = 0;
    JoystickDevices *driver = id < IdCount ? driverOf(id, &inner) : nullptr;
    return driver ? driver->axesTaken(inner) : 0;
}

const InputValues *CombinedJoysticks::state(std::uint32_t id)
{
    std::uint32_t inner = 0;
    JoystickDevices *driver = id < IdCount ? driverOf(id, &inner) : nullptr;
    return driver ? driver->state(inner) : nullptr;
}

// The old watch ends even when the new one cannot begin: with no device at id, the observer is
// left watching nothing.
void CombinedJoysticks::watch(std::uint32_t id, EventObserver *observer)
{
    if (!observer || id >= IdCount)
        return;
    // An observer watches one device at a time, as with any driver.
    unwatch(observer);
    std::uint32_t inner = 0;
    JoystickDevices *driver = driverOf(id, &inner);
    if (!driver || !driver->state(inner))
        return;
    m_fans[id].observers.push_back(observer);
    driver->watch(inner, &m_fans[id]);
}

// The fan stays with the driver while others still watch; it is withdrawn when its last observer
// goes.
void CombinedJoysticks::unwatch(EventObserver *observer)
{
    for (std::uint32_t id = 0; id < IdCount; ++id) {
        std::vector<EventObserver *> &observers = m_fans[id].observers;
        const auto it = std::find(observers.begin(), observers.end(), observer);
        if (it == observers.end())
            continue;
        observers.erase(it);
        if (observers.empty()) {
            std::uint32_t inner = 0;
            if (JoystickDevices *driver = driverOf(id, &inner))
                driver->unwatch(&m_fans[id]);
        }
    }
}

void CombinedJoysticks::takeHotplugNews(std::uint32_t id)
{
    // Recordings come and go only when told.
    if (m_live)
        m_live->takeHotplugNews(id);
}

int CombinedJoysticks::readNow(std::uint32_t id)
{
    if (id >= IdCount)
        return -ENODEV;
    // Reading a recording does not reach the live driver, so its hot-plug news is taken
    // separately.
    if (m_recordings[id]) {
        takeHotplugNews(id);
        return m_recordings[id]->readNow(0);
    }
    return m_live ? m_live->readNow(id) : -ENODEV;
}

int CombinedJoysticks::readableFd(std::uint32_t id)
{
    std::uint32_t inner = 0;
    JoystickDevices *driver = id < IdCount ? driverOf(id, &inner) : nullptr;
    return driver ? driver->readableFd(inner) : -1;
}

std::vector<NodeStatus> CombinedJoysticks::nodes() const
{
    std::vector<NodeStatus> nodes;
    if (m_live)
        nodes = m_live->nodes();
    for (std::uint32_t id = 0; id < IdCount; ++id) {
        if (!m_recordings[id])
            continue;
        for (NodeStatus node : m_recordings[id]->nodes()) {
            // The recording reports its own ID; the copy gets the one it has here.
            node.id = static_cast<int>(id);
            nodes.push_back(std::move(node));
        }
    }
    return nodes;
}

void CombinedJoysticks::Fan::deviceEvent(const input_event &event, bool synthetic)
{
    // By index: an observer may stop watching as it takes an event.
    for (std::size_t i = 0; i < observers.size(); ++i)
        observers[i]->deviceEvent(event, synthetic);
}

void CombinedJoysticks::Fan::deviceClosing()
{
    // The driver lets go of this fan with its device: each observer
    // watches again when it sees the next device there.
    const std::vector<EventObserver *> closing = std::move(observers);
    // The list is emptied before anyone is told, so an observer that watches or unwatches in its
    // deviceClosing() changes this list and not the one being walked.
    observers.clear();
    for (EventObserver *observer : closing)
        observer->deviceClosing();
}
