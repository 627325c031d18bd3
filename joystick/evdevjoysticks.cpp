#include "evdevjoysticks.h"

#include "evdevdevice.h"

#include <algorithm>
#include <cerrno>

bool EvdevJoysticks::Identity::sameDevice(const Identity &other) const
{
    if (name != other.name)
        return false;
    return (!phys.empty() && phys == other.phys) || (!uniq.empty() && uniq == other.uniq);
}

EvdevJoysticks::EvdevJoysticks(std::unique_ptr<JoystickDiscovery> discovery)
    : m_discovery(std::move(discovery))
{
    rescan();
}

EvdevJoysticks::~EvdevJoysticks() = default;

std::uint32_t EvdevJoysticks::idCount()
{
    return IdCount;
}

std::string EvdevJoysticks::devnode(std::uint32_t id) const
{
    if (id >= IdCount || !m_slots[id].device)
        return {};
    return m_slots[id].device->path();
}

const EvdevDevice *EvdevJoysticks::device(std::uint32_t id) const
{
    return id < IdCount ? m_slots[id].device.get() : nullptr;
}

std::uint64_t EvdevJoysticks::serial(std::uint32_t id)
{
    if (id >= IdCount)
        return 0;
    return m_slots[id].device ? m_slots[id].serial : 0;
}

bool EvdevJoysticks::describe(std::uint32_t id, Info *info)
{
    if (serial(id) == 0)
        return false;
    const EvdevDevice &device = *m_slots[id].device;
    info->devnode = device.path();
    info->description = device.description();
    JoystickDiscovery::NodeFacts facts = m_discovery->facts(device.path());
    info->udevKinds = std::move(facts.kinds);
    info->driver = std::move(facts.driver);
    return true;
}

const InputValues *EvdevJoysticks::state(std::uint32_t id)
{
    if (id >= IdCount)
        return nullptr;
    return m_slots[id].device.get();
}

void EvdevJoysticks::watch(std::uint32_t id, EventObserver *observer)
{
    if (id < IdCount && m_slots[id].device)
        m_slots[id].device->setObserver(observer);
}

void EvdevJoysticks::unwatch(EventObserver *observer)
{
    for (Slot &slot : m_slots)
        if (slot.device && slot.device->observer() == observer)
            slot.device->setObserver(nullptr);
}

int EvdevJoysticks::readNow(std::uint32_t id)
{
    if (id >= IdCount)
        return -ENODEV;
    takeHotplugNews(id);
    Slot &slot = m_slots[id];
    if (!slot.device)
        return -ENODEV;
    const int rc = slot.device->drain();
    if (rc == -ENODEV) {
        forget(slot.device->path());
        release(slot);
    }
    return rc;
}

int EvdevJoysticks::readableFd(std::uint32_t id)
{
    if (id >= IdCount || !m_slots[id].device)
        return -1;
    return m_slots[id].device->readyFd();
}

int EvdevJoysticks::refreshAxes(std::uint32_t id)
{
    if (id >= IdCount || !m_slots[id].device)
        return -ENODEV;
    // Some axes may have been taken in even when another failed.
    ++m_slots[id].axesTaken;
    return m_slots[id].device->refreshAxes();
}

std::uint64_t EvdevJoysticks::axesTaken(std::uint32_t id)
{
    return serial(id) == 0 ? 0 : m_slots[id].axesTaken;
}

void EvdevJoysticks::takeHotplugNews(std::uint32_t id)
{
    for (const JoystickDiscovery::Change &change : m_discovery->poll()) {
        if (change.kind == JoystickDiscovery::Change::Removed)
            remove(change.node.devnode);
        else
            add(change.node);
    }
    if ((id < IdCount && m_slots[id].device) || m_discovery->hotplugFromUdev())
        return;
    if (!m_lastScan || Clock::now() - *m_lastScan >= std::chrono::seconds(1))
        rescan();
}

void EvdevJoysticks::rescan()
{
    m_lastScan = Clock::now();
    const std::vector<JoystickDiscovery::Candidate> nodes = m_discovery->scan();
    // Nodes that are no longer there have left, whether or not anyone
    // noticed.
    auto present = [&](const std::string &devnode) {
        return std::any_of(nodes.begin(), nodes.end(), [&](const auto &node) { return node.devnode == devnode; });
    };
    for (Slot &slot : m_slots) {
        if (slot.device && !present(slot.device->path()))
            release(slot);
    }
    std::vector<std::string> gone;
    for (const NodeStatus &status : m_nodes)
        if (!present(status.devnode))
            gone.push_back(status.devnode);
    for (const std::string &devnode : gone)
        forget(devnode);
    for (const JoystickDiscovery::Candidate &node : nodes)
        add(node);
}

void EvdevJoysticks::add(const JoystickDiscovery::Candidate &node)
{
    using Kind = JoystickDiscovery::Candidate::Kind;
    using Verdict = NodeStatus::Verdict;
    NodeStatus &status = statusOf(node);
    if (slotOf(node.devnode)) {
        status.verdict = Verdict::Joystick;
        return;
    }
    // Keyboards, mice and the like are never opened.
    if (node.kind == Kind::NotJoystick) {
        status.verdict = Verdict::NotJoystick;
        return;
    }
    Slot *free = nullptr;
    for (Slot &slot : m_slots) {
        if (!slot.device && !free && !reserved(slot))
            free = &slot;
    }
    // Every ID taken: the device stays unlisted.
    if (!free && node.kind == Kind::Joystick) {
        status.verdict = Verdict::NoFreeId;
        return;
    }
    std::unique_ptr<EvdevDevice> device;
    if (const int rc = EvdevDevice::open(node.devnode, &device); rc < 0) {
        // Gone between being listed and being opened: nothing to tell.
        if (rc == -ENOENT || rc == -ENODEV) {
            forget(node.devnode);
            return;
        }
        // A node the user may not read counts as absent, and the user is
        // told why.
        status.verdict = Verdict::Unreadable;
        status.error = -rc;
        tellUnreadable();
        return;
    }
    const DeviceDescription &description = device->description();
    if (status.name.empty())
        status.name = description.name;
    if (!status.idKnown) {
        status.idKnown = true;
        status.bustype = description.id.bustype;
        status.vendor = description.id.vendor;
        status.product = description.id.product;
    }
    if (node.kind == Kind::Unknown && !description.looksLikeJoystick()) {
        status.verdict = Verdict::NotJoystick;
        return;
    }
    if (!free) {
        status.verdict = Verdict::NoFreeId;
        return;
    }
    const Identity identity{description.name, description.phys, description.uniq};
    for (Slot &slot : m_slots) {
        if (!slot.device && !reserved(slot) && slot.last && slot.last->sameDevice(identity)) {
            free = &slot;
            break;
        }
    }
    free->device = std::move(device);
    free->last = identity;
    free->serial = ++m_lastSerial;
    free->axesTaken = 0;
    status.verdict = Verdict::Joystick;
}

void EvdevJoysticks::reserve(std::uint32_t id, bool reserved)
{
    if (id < IdCount)
        m_reserved[id] = reserved;
}

bool EvdevJoysticks::reserved(const Slot &slot) const
{
    return m_reserved[static_cast<std::size_t>(&slot - m_slots.data())];
}

void EvdevJoysticks::remove(const std::string &devnode)
{
    if (Slot *slot = slotOf(devnode))
        release(*slot);
    forget(devnode);
}

void EvdevJoysticks::release(Slot &slot)
{
    // What was read of a device that leaves still reaches its observer and
    // its last state, however the news came.
    if (slot.device)
        slot.device->drainLast();
    slot.device.reset();
}

NodeStatus &EvdevJoysticks::statusOf(const JoystickDiscovery::Candidate &node)
{
    auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                           [&](const NodeStatus &status) { return status.devnode == node.devnode; });
    if (it == m_nodes.end()) {
        const int number = JoystickDiscovery::eventNumber(node.devnode);
        it = std::find_if(m_nodes.begin(), m_nodes.end(), [&](const NodeStatus &status) {
            return JoystickDiscovery::eventNumber(status.devnode) > number;
        });
        it = m_nodes.insert(it, NodeStatus{});
        it->devnode = node.devnode;
    }
    NodeStatus &status = *it;
    status.udevJoystick = node.kind == JoystickDiscovery::Candidate::Kind::Joystick;
    if (!node.name.empty())
        status.name = node.name;
    if (node.idKnown) {
        status.idKnown = true;
        status.bustype = node.bustype;
        status.vendor = node.vendor;
        status.product = node.product;
    }
    status.error = 0;
    return status;
}

void EvdevJoysticks::forget(const std::string &devnode)
{
    std::erase_if(m_nodes, [&](const NodeStatus &status) { return status.devnode == devnode; });
    m_told.erase(devnode);
}

void EvdevJoysticks::tellUnreadable()
{
    if (!m_onUnreadable)
        return;
    for (const NodeStatus &status : m_nodes) {
        if (status.verdict == NodeStatus::Verdict::Unreadable && m_told.insert(status.devnode).second)
            m_onUnreadable(status);
    }
}

std::vector<NodeStatus> EvdevJoysticks::nodes() const
{
    std::vector<NodeStatus> statuses = m_nodes;
    for (NodeStatus &status : statuses) {
        for (std::uint32_t id = 0; id < IdCount; ++id)
            if (m_slots[id].device && m_slots[id].device->path() == status.devnode)
                status.id = static_cast<int>(id);
    }
    return statuses;
}

void EvdevJoysticks::setUnreadableHandler(UnreadableHandler handler)
{
    m_onUnreadable = std::move(handler);
    tellUnreadable();
}

EvdevJoysticks::Slot *EvdevJoysticks::slotOf(const std::string &devnode)
{
    for (Slot &slot : m_slots)
        if (slot.device && slot.device->path() == devnode)
            return &slot;
    return nullptr;
}
