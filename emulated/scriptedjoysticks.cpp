/*
 * Plays the part of joystick devices from memory: record queries answer with the public fields,
 * while plugged devices live in slots keyed by ID. An event goes from send() into a slot's queue,
 * and a byte in the slot's pipe makes its descriptor readable. readNow() empties the pipe and
 * calls deliver(), which updates the device's state and then tells the observer; watch() delivers
 * too. A device must be plugged before send(), and its slot owns the pipe until close().
 */
#include "scriptedjoysticks.h"

#include "fixturedevice.h"

#include "eventobserver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// An axis the device never had or reported reads as 0, the same as one resting at 0.
int ScriptedJoysticks::Device::absValue(unsigned code) const
{
    const auto it = abs.find(code);
    return it == abs.end() ? 0 : it->second;
}

bool ScriptedJoysticks::Device::keyDown(unsigned code) const
{
    return down.count(code) != 0;
}

// The centre is half the range rounded down: 65535 / 2 gives 32767.
ScriptedJoysticks::ScriptedJoysticks()
{
    setName("Test Stick");
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = 65535;
    caps.axisCount = 4;
    caps.buttonCount = 12;
    pos.x = pos.y = pos.z = pos.r = 32767;
    pos.pov = PovCentred;
}

void ScriptedJoysticks::setName(const char *name)
{
    // Zeroing first removes the tail of a longer earlier name; the copy stops at the size of the
    // array.
    std::memset(caps.name, 0, sizeof caps.name);
    std::memcpy(caps.name, name, std::min(std::strlen(name), sizeof caps.name));
}

std::uint32_t ScriptedJoysticks::idCount()
{
    calls.push_back("count");
    return count;
}

int ScriptedJoysticks::read(std::uint32_t id)
{
    // Not logged in calls; it counts in readCount instead, through readNow().
    return readNow(id);
}

JoystickStatus ScriptedJoysticks::capabilities(std::uint32_t id, JoystickCapabilities *capabilities)
{
    calls.push_back("caps " + std::to_string(id));
    if (!capabilities)
        return JoystickStatus::BadArgument;
    // The caller's record is written on Ok alone, so a scripted failure leaves it as it was. The
    // call is logged even when it fails or the pointer is null.
    if (capsStatus == JoystickStatus::Ok)
        *capabilities = caps;
    return capsStatus;
}

JoystickStatus ScriptedJoysticks::position(std::uint32_t id, JoystickPosition *position)
{
    calls.push_back("pos " + std::to_string(id));
    if (!position)
        return JoystickStatus::BadArgument;
    if (posStatus == JoystickStatus::Ok)
        *position = pos;
    return posStatus;
}

// The axes start at the fixture's values and no key is down. The result is a plain value: nothing
// is plugged until it is passed to plug().
ScriptedJoysticks::Device ScriptedJoysticks::device(const FixtureDevice &fixture, int number)
{
    Device device;
    device.info.devnode = FixtureDevice::devnode(number);
    device.info.description = fixture.description();
    device.info.udevKinds = fixture.udevKinds();
    device.info.driver = fixture.driver();
    for (const FixtureDevice::Axis &axis : fixture.axes())
        device.abs[axis.code] = axis.value;
    return device;
}

ScriptedJoysticks::~ScriptedJoysticks()
{
    for (auto &[id, slot] : m_slots)
        close(slot);
}

ScriptedJoysticks::ScriptedJoysticks(ScriptedJoysticks &&other) noexcept
{
    *this = std::move(other);
}

ScriptedJoysticks &ScriptedJoysticks::operator=(ScriptedJoysticks &&other) noexcept
{
    // Moving onto itself would close the very pipes it is meant to keep.
    if (this == &other)
        return *this;
    // A Slot has no destructor that closes its pipe, so overwriting m_slots without this would
    // leak the descriptors and leave observers untold.
    for (auto &[id, slot] : m_slots)
        close(slot);
    count = other.count;
    capsStatus = other.capsStatus;
    caps = other.caps;
    posStatus = other.posStatus;
    pos = other.pos;
    calls = std::move(other.calls);
    nodeReports = std::move(other.nodeReports);
    readCount = other.readCount;
    // The pipes change hands: the old owner must not close them.
    m_slots = std::move(other.m_slots);
    other.m_slots.clear();
    // Numbering goes on from the moved devices' serials, so a later plug() cannot repeat one of
    // theirs.
    m_lastSerial = other.m_lastSerial;
    return *this;
}

// The observer hears of it while the pipe is still open. Setting the descriptors to -1 keeps a
// second call from closing a number that has since been given to something else.
void ScriptedJoysticks::close(Slot &slot)
{
    if (slot.observer)
        slot.observer->deviceClosing();
    for (int &fd : slot.pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void ScriptedJoysticks::plug(std::uint32_t id, const Device &device)
{
    // Ends the old device first, with its observer, queue and pipe; the new one starts with an
    // empty slot and must be watched afresh.
    unplug(id);
    Slot &slot = m_slots[id];
    slot.device = device;
    // Incremented before use, so serials start at 1 and 0 is left to mean that nothing is plugged.
    slot.serial = ++m_lastSerial;
    // Without O_NONBLOCK the draining loop in readNow() would hang once the pipe is empty.
    if (pipe2(slot.pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        slot.pipe[0] = slot.pipe[1] = -1;
}

void ScriptedJoysticks::unplug(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    if (it == m_slots.end())
        return;
    close(it->second);
    m_slots.erase(it);
}

void ScriptedJoysticks::send(std::uint32_t id, const EventScript &script)
{
    // at() throws std::out_of_range when nothing is plugged at the ID.
    Slot &slot = m_slots.at(id);
    const std::vector<EventScript::TimedEvent> events = script.timed();
    slot.queued.insert(slot.queued.end(), events.begin(), events.end());
    // One byte per call, however many events: it just wakes the reader, and the events travel in
    // the queue. A write that fails because the pipe is full loses nothing, as the pipe is
    // readable already.
    const char byte = 1;
    (void)!::write(slot.pipe[1], &byte, 1);
}

std::uint64_t ScriptedJoysticks::serial(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? 0 : it->second.serial;
}

bool ScriptedJoysticks::describe(std::uint32_t id, Info *info)
{
    const auto it = m_slots.find(id);
    if (it == m_slots.end())
        return false;
    *info = it->second.device.info;
    return true;
}

// Points into the slot, so it follows later events but dangles once the device is unplugged or
// replaced.
const InputValues *ScriptedJoysticks::state(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? nullptr : &it->second.device;
}

void ScriptedJoysticks::watch(std::uint32_t id, EventObserver *observer)
{
    if (const auto it = m_slots.find(id); it != m_slots.end()) {
        // Set before delivering, so that the new observer gets the backlog. The pipe is not
        // drained here: it stays readable until the next readNow().
        it->second.observer = observer;
        deliver(it->second);
    }
}

void ScriptedJoysticks::unwatch(EventObserver *observer)
{
    for (auto &[id, slot] : m_slots)
        if (slot.observer == observer)
            slot.observer = nullptr;
}

void ScriptedJoysticks::takeHotplugNews(std::uint32_t)
{
    // Devices come and go when the script says, at once.
}

int ScriptedJoysticks::readNow(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    if (it == m_slots.end())
        return -ENODEV;
    ++readCount;
    Slot &slot = it->second;
    char bytes[64];
    // Reads until the pipe is empty, or fails at once if there is none; the bytes themselves carry
    // nothing.
    while (::read(slot.pipe[0], bytes, sizeof bytes) > 0) {
    }
    deliver(slot);
    return 0;
}

void ScriptedJoysticks::deliver(Slot &slot)
{
    // The queue is moved out first because an observer may call send() from deviceEvent(): its
    // events then join a fresh queue for the next delivery and don't disturb this loop.
    const std::vector<EventScript::TimedEvent> events = std::move(slot.queued);
    slot.queued.clear();
    for (const EventScript::TimedEvent &t : events) {
        // State changes before the observer is told, so state() already shows the event being
        // reported. For keys, 0 releases and any other value means down: a repeat (2) after a
        // press (1) changes nothing in the set.
        if (t.type == EV_ABS)
            slot.device.abs[t.code] = t.value;
        else if (t.type == EV_KEY && t.value)
            slot.device.down.insert(t.code);
        else if (t.type == EV_KEY)
            slot.device.down.erase(t.code);
        // Without an observer the event still changes the state, but a later watcher won't receive
        // it.
        if (slot.observer)
            slot.observer->deviceEvent(t.inputEvent(), t.synthetic);
    }
}

int ScriptedJoysticks::readableFd(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? -1 : it->second.pipe[0];
}

std::vector<NodeStatus> ScriptedJoysticks::nodes() const
{
    return nodeReports;
}

EventObserver *ScriptedJoysticks::observer(std::uint32_t id) const
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? nullptr : it->second.observer;
}
