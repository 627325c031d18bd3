#include "evdevjoystickservice.h"

#include "evdevdevice.h"

#include <algorithm>
#include <cerrno>

bool EvdevJoystickService::Identity::sameDevice(const Identity &other) const
{
    if (name != other.name)
        return false;
    return (!phys.empty() && phys == other.phys) || (!uniq.empty() && uniq == other.uniq);
}

EvdevJoystickService::EvdevJoystickService(std::unique_ptr<JoystickDiscovery> discovery)
    : m_discovery(std::move(discovery))
{
    rescan();
}

EvdevJoystickService::~EvdevJoystickService() = default;

std::uint32_t EvdevJoystickService::joyGetNumDevs()
{
    return MaxDevices;
}

std::uint32_t EvdevJoystickService::joyGetDevCapsA(std::uint32_t uJoyID, JOYCAPSA *caps, std::uint32_t cbjc)
{
    if (!caps || cbjc != sizeof(JOYCAPSA) || uJoyID >= MaxDevices)
        return JOYERR_PARMS;
    refresh(uJoyID);
    Slot *slot = live(uJoyID);
    if (!slot)
        return JOYERR_UNPLUGGED;
    *caps = slot->mapping->caps();
    return JOYERR_NOERROR;
}

std::uint32_t EvdevJoystickService::joyGetPosEx(std::uint32_t uJoyID, JOYINFOEX *info)
{
    if (!info || info->dwSize != sizeof(JOYINFOEX) || uJoyID >= MaxDevices)
        return JOYERR_PARMS;
    refresh(uJoyID);
    Slot *slot = live(uJoyID);
    if (!slot)
        return JOYERR_UNPLUGGED;
    if (slot->readError != 0) {
        slot->readError = 0;
        return JOYERR_READ;
    }
    slot->mapping->fillPosition(*slot->device, *info);
    return JOYERR_NOERROR;
}

std::string EvdevJoystickService::devnode(std::uint32_t id) const
{
    if (id >= MaxDevices || !m_slots[id].device)
        return {};
    return m_slots[id].device->path();
}

const EvdevDevice *EvdevJoystickService::device(std::uint32_t id) const
{
    return id < MaxDevices ? m_slots[id].device.get() : nullptr;
}

const JoystickMapping *EvdevJoystickService::mapping(std::uint32_t id) const
{
    return id < MaxDevices && m_slots[id].mapping ? &*m_slots[id].mapping : nullptr;
}

void EvdevJoystickService::refresh(std::uint32_t id)
{
    for (const JoystickDiscovery::Change &change : m_discovery->poll()) {
        if (change.kind == JoystickDiscovery::Change::Removed)
            remove(change.node.devnode);
        else
            add(change.node);
    }
    if (m_slots[id].device || m_discovery->hotplugFromUdev())
        return;
    if (!m_lastScan || Clock::now() - *m_lastScan >= std::chrono::seconds(1))
        rescan();
}

void EvdevJoystickService::rescan()
{
    m_lastScan = Clock::now();
    const std::vector<JoystickDiscovery::Candidate> nodes = m_discovery->scan();
    // Nodes that are no longer there have left, whether or not anyone
    // noticed.
    for (Slot &slot : m_slots) {
        if (!slot.device)
            continue;
        const bool present = std::any_of(nodes.begin(), nodes.end(), [&](const auto &node) {
            return node.devnode == slot.device->path();
        });
        if (!present)
            release(slot);
    }
    for (const JoystickDiscovery::Candidate &node : nodes)
        add(node);
}

void EvdevJoystickService::add(const JoystickDiscovery::Candidate &node)
{
    if (slotOf(node.devnode))
        return;
    Slot *free = nullptr;
    for (Slot &slot : m_slots) {
        if (!slot.device && !free)
            free = &slot;
    }
    // All 16 IDs taken: the device stays unlisted.
    if (!free)
        return;
    std::unique_ptr<EvdevDevice> device;
    // A node the user may not read counts as absent.
    if (EvdevDevice::open(node.devnode, &device) < 0)
        return;
    const DeviceDescription &description = device->description();
    if (!node.confirmed && !description.looksLikeJoystick())
        return;
    const Identity identity{description.name, description.phys, description.uniq};
    for (Slot &slot : m_slots) {
        if (!slot.device && slot.last && slot.last->sameDevice(identity)) {
            free = &slot;
            break;
        }
    }
    free->mapping.emplace(description);
    free->device = std::move(device);
    free->last = identity;
    free->readError = 0;
}

void EvdevJoystickService::remove(const std::string &devnode)
{
    if (Slot *slot = slotOf(devnode))
        release(*slot);
}

void EvdevJoystickService::release(Slot &slot)
{
    slot.device.reset();
    slot.mapping.reset();
    slot.readError = 0;
}

EvdevJoystickService::Slot *EvdevJoystickService::slotOf(const std::string &devnode)
{
    for (Slot &slot : m_slots)
        if (slot.device && slot.device->path() == devnode)
            return &slot;
    return nullptr;
}

EvdevJoystickService::Slot *EvdevJoystickService::live(std::uint32_t id)
{
    Slot &slot = m_slots[id];
    if (!slot.device)
        return nullptr;
    const int rc = slot.device->drain();
    if (rc == -ENODEV) {
        release(slot);
        return nullptr;
    }
    if (rc < 0)
        slot.readError = rc;
    return &slot;
}
