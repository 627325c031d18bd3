#pragma once

#include <string>
#include <vector>

// A timed sequence of evdev reports, the way a device sends them: each
// report is a group of events closed by SYN_REPORT. The one place that
// writes and reads event files (evemu's "E: SECONDS.MICROS TYPE CODE VALUE"
// lines), for the tests, the benchmarks and the demo alike.
class EventScript
{
public:
    struct Event {
        unsigned type;
        unsigned code;
        int value;
    };
    struct Report {
        int ms = 0;                // from when the node is first opened
        std::vector<Event> events; // without the closing SYN_REPORT
        bool lost = false;         // the reader's queue overflows here
    };

    // Events added from now on belong to the report at ms.
    EventScript &at(int ms);
    EventScript &key(unsigned code, int value) { return event(1, code, value); }
    EventScript &abs(unsigned code, int value) { return event(3, code, value); }
    EventScript &event(unsigned type, unsigned code, int value);
    // Closes the report.
    EventScript &syn();
    // Closes the report as one that never reaches the reader: the device's
    // state changes, and the reader gets SYN_DROPPED instead, as when the
    // kernel's queue overflows.
    EventScript &lose();

    const std::vector<Report> &reports() const { return m_reports; }
    bool empty() const { return m_reports.empty(); }

    // evemu text. Lost reports are written as SYN_DROPPED.
    std::string evemu() const;
    // Reads evemu text (times made relative to the first event). Returns
    // false and says why in *error.
    static bool fromEvemu(const std::string &text, EventScript *script, std::string *error);

private:
    int m_ms = 0;
    Report m_open;
    std::vector<Report> m_reports;
};

// A flight stick moving by itself (emulated/devices/flightstick.device): the
// stick, the twist and the throttle in slow waves and the hat turning round,
// 100 reports a second, faster than the 25 polls a second as a real stick
// reports. With no held buttons, buttons 1 to 12 are pressed in turn every
// half second; otherwise the given buttons go down at 0.3 s and stay down.
EventScript flightStickMotion(int seconds, const std::vector<int> &heldButtons = {});

// Report n of a flight stick streaming as fast as a benchmark asks
// (EmulatedEvdevNode::stream): every report moves the stick, the twist and
// the throttle, in saw-tooth waves over their ranges, so that no event
// repeats its axis's value and none is filtered out on the way.
EventScript::Report flightStickStreamed(long n);
