/*
 * Acts as the device layer from memory, with devices and events supplied by the caller. plug()
 * fills a slot, send() queues events in it, and readNow() applies them to the slot's device and
 * passes them to its observer. Each slot's pipe plays the part of the device node: send() makes
 * its read end readable and readNow() drains it. Serials rise with each plug(), so a device
 * plugged in again at the same ID can be told from the one before.
 */
#include "scripteddevicetap.h"

#include "eventobserver.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int ScriptedDeviceTap::Device::absValue(unsigned code) const
{
    const auto it = abs.find(code);
    return it == abs.end() ? 0 : it->second;
}

bool ScriptedDeviceTap::Device::keyDown(unsigned code) const
{
    return down.count(code) != 0;
}

ScriptedDeviceTap::ScriptedDeviceTap() = default;

ScriptedDeviceTap::~ScriptedDeviceTap()
{
    for (auto &[id, slot] : m_slots)
        close(slot);
}

void ScriptedDeviceTap::close(Slot &slot)
{
    // The observer hears of the closing while the pipe is still open.
    if (slot.observer)
        slot.observer->deviceClosing();
    for (int &fd : slot.pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void ScriptedDeviceTap::plug(std::uint32_t id, const Device &device)
{
    // A device already at this ID is closed first, so its observer is told and its pipe ends are
    // released.
    unplug(id);
    Slot &slot = m_slots[id];
    slot.device = device;
    slot.serial = ++m_lastSerial;
    if (pipe2(slot.pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        slot.pipe[0] = slot.pipe[1] = -1;
}

void ScriptedDeviceTap::unplug(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    if (it == m_slots.end())
        return;
    close(it->second);
    m_slots.erase(it);
}

input_event ScriptedDeviceTap::event(std::int64_t us, unsigned type, unsigned code, int value)
{
    input_event e{};
    e.input_event_sec = us / 1000000;
    e.input_event_usec = us % 1000000;
    e.type = static_cast<std::uint16_t>(type);
    e.code = static_cast<std::uint16_t>(code);
    e.value = value;
    return e;
}

void ScriptedDeviceTap::send(std::uint32_t id, const std::vector<input_event> &events)
{
    // An ID with nothing plugged in throws std::out_of_range here. One byte is written per call,
    // however many events it queues.
    Slot &slot = m_slots.at(id);
    slot.queued.insert(slot.queued.end(), events.begin(), events.end());
    const char byte = 1;
    (void)!::write(slot.pipe[1], &byte, 1);
}

std::uint64_t ScriptedDeviceTap::serial(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? 0 : it->second.serial;
}

bool ScriptedDeviceTap::describe(std::uint32_t id, Info *info)
{
    const auto it = m_slots.find(id);
    if (it == m_slots.end())
        return false;
    *info = it->second.device.info;
    return true;
}

const InputValues *ScriptedDeviceTap::state(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? nullptr : &it->second.device;
}

void ScriptedDeviceTap::watch(std::uint32_t id, EventObserver *observer)
{
    if (const auto it = m_slots.find(id); it != m_slots.end())
        it->second.observer = observer;
}

void ScriptedDeviceTap::unwatch(EventObserver *observer)
{
    for (auto &[id, slot] : m_slots)
        if (slot.observer == observer)
            slot.observer = nullptr;
}

int ScriptedDeviceTap::readNow(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    if (it == m_slots.end())
        return -ENODEV;
    ++readCount;
    Slot &slot = it->second;
    char bytes[64];
    // The pipe is non-blocking, so the read fails once it is empty and ends the loop.
    while (::read(slot.pipe[0], bytes, sizeof bytes) > 0) {
    }
    // Taking the queue first lets an observer call send() from its callback: the new events wait
    // for the next read, and their byte, written after the draining, keeps the descriptor
    // readable.
    const std::vector<input_event> events = std::move(slot.queued);
    slot.queued.clear();
    for (const input_event &e : events) {
        // The state changes before the observer is called. A key's repeat (value 2) counts as
        // down, and types other than EV_ABS and EV_KEY leave the state alone.
        if (e.type == EV_ABS)
            slot.device.abs[e.code] = e.value;
        else if (e.type == EV_KEY && e.value)
            slot.device.down.insert(e.code);
        else if (e.type == EV_KEY)
            slot.device.down.erase(e.code);
        if (slot.observer)
            slot.observer->deviceEvent(e, false);
    }
    return 0;
}

int ScriptedDeviceTap::readableFd(std::uint32_t id)
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? -1 : it->second.pipe[0];
}

std::vector<NodeReport> ScriptedDeviceTap::nodes() const
{
    return nodeReports;
}

EventObserver *ScriptedDeviceTap::observer(std::uint32_t id) const
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? nullptr : it->second.observer;
}
