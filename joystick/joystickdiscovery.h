#pragma once

#include <memory>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

// Finds joystick event nodes and notices them come and go.
//
// udev decides what is a joystick (ID_INPUT_JOYSTICK=1). When udev has no
// answer (no udev at all, or no classified input node, as in containers
// without a udev daemon), every /dev/input/event* node becomes a candidate
// that the caller must check by its capabilities before reading from it.
class JoystickDiscovery
{
public:
    struct Candidate {
        std::string devnode;
        // udev classified it as a joystick; otherwise check its capabilities.
        bool confirmed = false;
    };
    struct Change {
        enum Kind { Added, Removed } kind;
        Candidate node;
    };

    enum class Udev { Use, Ignore };

    // devDir is where the fallback scan looks for event nodes. Udev::Ignore
    // behaves as on a system without udev.
    explicit JoystickDiscovery(Udev udev = Udev::Use, std::string devDir = "/dev/input");
    ~JoystickDiscovery();

    // Candidates present now, in the order of their event numbers. Decides
    // afresh whether udev answers.
    std::vector<Candidate> scan();

    // True when hot-plug events arrive through udev, so no rescans are due.
    bool hotplugFromUdev() const { return m_udevAnswers && m_monitor; }

    // Hot-plug changes since the last call, without blocking. With nothing
    // pending this is a single poll() on the monitor's socket.
    std::vector<Change> poll();

    // The number at the end of an event node's name, or -1.
    static int eventNumber(const std::string &devnode);

    // What udev says about a node, readable also when the node is not:
    // the device's name, the kinds udev classified it as ("joystick" for
    // ID_INPUT_JOYSTICK=1, ...) and the driver of the device it belongs
    // to. Empty when udev does not know the node.
    struct NodeFacts {
        std::string name;
        std::vector<std::string> kinds;
        std::string driver;
    };
    NodeFacts facts(const std::string &devnode) const;

private:
    struct UdevUnref { void operator()(udev *u) const; };
    struct MonitorUnref { void operator()(udev_monitor *m) const; };

    std::vector<Candidate> scanUdev(bool *answered);
    std::vector<Candidate> scanDirectory() const;

    std::string m_devDir;
    std::unique_ptr<udev, UdevUnref> m_udev;
    std::unique_ptr<udev_monitor, MonitorUnref> m_monitor;
    bool m_udevAnswers = false;
};
