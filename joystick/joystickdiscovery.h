#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

// Finds input event nodes, says which are joysticks, and notices them come
// and go.
//
// udev decides what is a joystick (ID_INPUT_JOYSTICK=1). When udev has no
// answer (no udev at all, or no classified input node, as in containers
// without a udev daemon), every /dev/input/event* node is a candidate that
// the caller must check by its capabilities before reading from it. Nodes
// udev calls something else are reported too, so that a listing can say
// what was passed over; they are never to be opened.
class JoystickDiscovery
{
public:
    struct Candidate {
        enum class Kind {
            Joystick,    // udev says it is one
            NotJoystick, // udev says it is something else
            Unknown,     // udev does not say: check its capabilities
        };
        std::string devnode{};
        Kind kind = Kind::Unknown;
        // What udev knows of the device without opening it (the input
        // device's name and PRODUCT); empty / false without udev.
        std::string name{};
        bool idKnown = false;
        std::uint16_t bustype = 0, vendor = 0, product = 0;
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

    // Event nodes present now, in the order of their event numbers. Decides
    // afresh whether udev answers.
    std::vector<Candidate> scan();

    // True when hot-plug events arrive through udev, so no rescans are due.
    bool hotplugFromUdev() const { return m_udevAnswers && m_monitor; }

    // Hot-plug changes since the last call, without blocking. With nothing
    // pending this is a single poll() on the monitor's socket.
    std::vector<Change> poll();

    // The number at the end of an event node's name, or -1.
    static int eventNumber(const std::string &devnode);

    // What else udev says about a node: the kinds it classified it as
    // ("joystick" for ID_INPUT_JOYSTICK=1, ...) and the driver of the
    // device it belongs to. Empty when udev does not know the node.
    struct NodeFacts {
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
