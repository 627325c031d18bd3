/*
 * Lists the input event nodes and follows their arrival and departure through libudev. scan() asks
 * udev first and reads the device directory when that yields no node udev has classified; either
 * way the result is sorted by event number. Which way it went is kept in m_udevAnswers, so
 * hotplugFromUdev() means something only after a scan(). poll() drains the monitor the constructor
 * set up and describes added nodes with the same candidateOf() as the scan. facts() makes a query
 * of its own and changes nothing.
 */
#include "joystickdiscovery.h"

#include <libudev.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <poll.h>

namespace {

struct DeviceUnref { void operator()(udev_device *d) const { udev_device_unref(d); } };
struct EnumerateUnref { void operator()(udev_enumerate *e) const { udev_enumerate_unref(e); } };
using Device = std::unique_ptr<udev_device, DeviceUnref>;

bool isEventNode(const char *devnode)
{
    return devnode && JoystickDiscovery::eventNumber(devnode) >= 0;
}

// udev's input classification marks every input node it has looked at
// with ID_INPUT; without it udev has nothing to say about the node.
bool classified(udev_device *device)
{
    return udev_device_get_property_value(device, "ID_INPUT") != nullptr;
}

bool isJoystick(udev_device *device)
{
    const char *value = udev_device_get_property_value(device, "ID_INPUT_JOYSTICK");
    return value && std::strcmp(value, "1") == 0;
}

// An event node as udev sees it, with the name and ids of the input device
// it belongs to (read from sysfs; nothing is opened).
JoystickDiscovery::Candidate candidateOf(udev_device *device, const char *devnode)
{
    using Kind = JoystickDiscovery::Candidate::Kind;
    JoystickDiscovery::Candidate node;
    node.devnode = devnode;
    // classified() has to be asked first: a node udev has not processed lacks ID_INPUT_JOYSTICK
    // too, and would otherwise pass for NotJoystick instead of Unknown.
    node.kind = !classified(device) ? Kind::Unknown : isJoystick(device) ? Kind::Joystick : Kind::NotJoystick;
    // The name and PRODUCT belong to the input device above the event node; without one the
    // candidate keeps only its path and kind.
    udev_device *input = udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
    if (!input)
        return node;
    if (const char *name = udev_device_get_sysattr_value(input, "name"))
        node.name = name;
    // PRODUCT=bustype/vendor/product/version, in hex.
    unsigned bus, vendor, product;
    // All three leading fields must parse, or idKnown stays false and the ids 0. "3/1234/abcd/110"
    // gives bustype 3, vendor 0x1234 and product 0xabcd; the version is not read.
    if (const char *id = udev_device_get_property_value(input, "PRODUCT");
        id && std::sscanf(id, "%x/%x/%x", &bus, &vendor, &product) == 3) {
        node.idKnown = true;
        node.bustype = static_cast<std::uint16_t>(bus);
        node.vendor = static_cast<std::uint16_t>(vendor);
        node.product = static_cast<std::uint16_t>(product);
    }
    return node;
}

void sortByEventNumber(std::vector<JoystickDiscovery::Candidate> &nodes)
{
    // Compared as numbers, event2 comes before event10; compared as strings it would come after.
    std::sort(nodes.begin(), nodes.end(), [](const auto &a, const auto &b) {
        return JoystickDiscovery::eventNumber(a.devnode) < JoystickDiscovery::eventNumber(b.devnode);
    });
}

} // namespace

void JoystickDiscovery::UdevUnref::operator()(udev *u) const
{
    udev_unref(u);
}

void JoystickDiscovery::MonitorUnref::operator()(udev_monitor *m) const
{
    udev_monitor_unref(m);
}

JoystickDiscovery::JoystickDiscovery(Udev use, std::string devDir) : m_devDir(std::move(devDir))
{
    // With m_udev and m_monitor left null, scan() goes to the directory, poll() reports nothing
    // and facts() is empty.
    if (use == Udev::Ignore)
        return;
    m_udev.reset(udev_new());
    if (!m_udev)
        return;
    // The "udev" source delivers an event after the udev daemon has processed it, so the device
    // already carries the ID_INPUT properties candidateOf() reads; the "kernel" source would come
    // too early for them.
    m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    if (!m_monitor)
        return;
    // Without a monitor hot-plug falls back to rescans, so failures here
    // are tolerated.
    if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "input", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor.get()) < 0)
        m_monitor.reset();
}

// Members go in reverse order of declaration, so the monitor is released before the udev context
// it was made from.
JoystickDiscovery::~JoystickDiscovery() = default;

int JoystickDiscovery::eventNumber(const std::string &devnode)
{
    const std::size_t slash = devnode.rfind('/');
    const std::string name = devnode.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() <= 5 || name.compare(0, 5, "event") != 0)
        return -1;
    int number = 0;
    for (std::size_t i = 5; i < name.size(); ++i) {
        // The bound is checked before each digit is added: number is at most 100000 there, so the
        // next value is at most 1000009 and cannot overflow int.
        if (name[i] < '0' || name[i] > '9' || number > 100000)
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::vector<JoystickDiscovery::Candidate> JoystickDiscovery::scan()
{
    bool answered = false;
    std::vector<Candidate> nodes = scanUdev(&answered);
    m_udevAnswers = answered;
    // Any unclassified nodes scanUdev() found are dropped and the directory is listed instead,
    // each node then being Unknown.
    if (!answered)
        nodes = scanDirectory();
    sortByEventNumber(nodes);
    return nodes;
}

std::vector<JoystickDiscovery::Candidate> JoystickDiscovery::scanUdev(bool *answered)
{
    std::vector<Candidate> nodes;
    *answered = false;
    if (!m_udev)
        return nodes;
    std::unique_ptr<udev_enumerate, EnumerateUnref> enumerate(udev_enumerate_new(m_udev.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "input") < 0
        || udev_enumerate_scan_devices(enumerate.get()) < 0)
        return nodes;
    udev_list_entry *entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        Device device(udev_device_new_from_syspath(m_udev.get(), udev_list_entry_get_name(entry)));
        // Gone between listing and asking: nothing to do.
        if (!device)
            continue;
        const char *devnode = udev_device_get_devnode(device.get());
        if (!isEventNode(devnode))
            continue;
        // Nodes not (yet) processed by udev are judged by their capabilities.
        if (classified(device.get()))
            *answered = true;
        nodes.push_back(candidateOf(device.get(), devnode));
    }
    return nodes;
}

std::vector<JoystickDiscovery::Candidate> JoystickDiscovery::scanDirectory() const
{
    std::vector<Candidate> nodes;
    DIR *dir = opendir(m_devDir.c_str());
    // No /dev/input at all: no input devices.
    if (!dir)
        return nodes;
    while (const dirent *entry = readdir(dir)) {
        const std::string path = m_devDir + "/" + entry->d_name;
        // The same test drops ".", ".." and names such as by-id or js0.
        if (eventNumber(path) >= 0)
            nodes.push_back(Candidate{.devnode = path});
    }
    closedir(dir);
    return nodes;
}

JoystickDiscovery::NodeFacts JoystickDiscovery::facts(const std::string &devnode) const
{
    NodeFacts facts;
    if (!m_udev)
        return facts;
    std::unique_ptr<udev_enumerate, EnumerateUnref> enumerate(udev_enumerate_new(m_udev.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "input") < 0
        || udev_enumerate_add_match_property(enumerate.get(), "DEVNAME", devnode.c_str()) < 0
        || udev_enumerate_scan_devices(enumerate.get()) < 0)
        return facts;
    udev_list_entry *entry = udev_enumerate_get_list_entry(enumerate.get());
    if (!entry)
        return facts;
    Device device(udev_device_new_from_syspath(m_udev.get(), udev_list_entry_get_name(entry)));
    if (!device)
        return facts;
    static constexpr char prefix[] = "ID_INPUT_";
    udev_list_entry *property;
    udev_list_entry_foreach(property, udev_device_get_properties_list_entry(device.get()))
    {
        const char *key = udev_list_entry_get_name(property);
        const char *value = udev_list_entry_get_value(property);
        // The prefix ends in an underscore, so plain ID_INPUT is passed over, and so are
        // properties whose value is not "1", such as a size.
        if (std::strncmp(key, prefix, sizeof prefix - 1) != 0 || !value || std::strcmp(value, "1") != 0)
            continue;
        // Skips the nine prefix characters, sizeof counting the NUL as well:
        // ID_INPUT_POINTING_STICK becomes "pointing stick".
        std::string kind = key + sizeof prefix - 1;
        for (char &c : kind)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c == '_' ? ' ' : c;
        facts.kinds.push_back(kind);
    }
    // The event node and its input device have no driver; the first
    // device above them that has one (usbhid, xpad, hid-sony) drives it.
    // Parents belong to their child and are not unreferenced.
    for (udev_device *d = device.get(); d; d = udev_device_get_parent(d)) {
        if (const char *driver = udev_device_get_driver(d)) {
            facts.driver = driver;
            break;
        }
    }
    return facts;
}

std::vector<JoystickDiscovery::Change> JoystickDiscovery::poll()
{
    std::vector<Change> changes;
    if (!m_monitor)
        return changes;
    pollfd pfd{udev_monitor_get_fd(m_monitor.get()), POLLIN, 0};
    // The zero timeout keeps this from blocking, and the loop empties the socket's queue. An error
    // without POLLIN ends it rather than spinning.
    while (::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN)) {
        Device device(udev_monitor_receive_device(m_monitor.get()));
        if (!device)
            break;
        const char *devnode = udev_device_get_devnode(device.get());
        const char *action = udev_device_get_action(device.get());
        if (!isEventNode(devnode) || !action)
            continue;
        // A removed node is reported by path alone, its kind left Unknown. "change" counts as
        // Added, so a node already known can be reported again; other actions are ignored.
        if (std::strcmp(action, "remove") == 0)
            changes.push_back({Change::Removed, Candidate{.devnode = devnode}});
        else if (std::strcmp(action, "add") == 0 || std::strcmp(action, "change") == 0)
            changes.push_back({Change::Added, candidateOf(device.get(), devnode)});
    }
    return changes;
}
