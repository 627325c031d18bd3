#pragma once

#include <linux/input.h>

#include <cstdint>
#include <string>
#include <vector>

// A timed sequence of evdev reports, the way a device sends them: each
// report is a group of events closed by SYN_REPORT. The one builder of
// event sequences and the one place that writes and reads event files
// (evemu's "E: SECONDS.MICROS TYPE CODE VALUE" lines), for the tests, the
// benchmarks and the demo alike; adapters hand the sequence over in the
// form each consumer takes.
class EventScript
{
public:
    struct Event {
        unsigned type;
        unsigned code;
        int value;
        // Made up by libevdev after a drop, as a reader gets it; never sent.
        bool synthetic = false;
        std::int64_t us = 0; // when it was added
    };
    struct Report {
        std::int64_t us = 0;       // from when the node is first opened
        std::vector<Event> events; // without the closing SYN_REPORT
        bool lost = false;         // the reader's queue overflows here
    };
    // One event as a reader takes it, with its time in microseconds.
    struct TimedEvent {
        std::int64_t us;
        unsigned type;
        unsigned code;
        int value;
        bool synthetic;
        // The kernel's record of it.
        input_event inputEvent() const;
    };

    // Events added from now on happen at ms (at atUs() microseconds); those
    // added to a report still open stay in it.
    EventScript &at(int ms) { return atUs(std::int64_t(ms) * 1000); }
    EventScript &atUs(std::int64_t us);
    EventScript &key(unsigned code, int value) { return event(EV_KEY, code, value); }
    EventScript &abs(unsigned code, int value) { return event(EV_ABS, code, value); }
    EventScript &event(unsigned type, unsigned code, int value);
    // Closes the report.
    EventScript &syn();
    // Closes the report as one that never reaches the reader: the device's
    // state changes, and the reader gets SYN_DROPPED instead, as when the
    // kernel's queue overflows.
    EventScript &lose();
    // What a reader sees rather than what a device sends, for those that
    // take events as read: the SYN_DROPPED itself, in the open report, and
    // an event libevdev makes up to resynchronise.
    EventScript &dropped() { return event(EV_SYN, SYN_DROPPED, 0); }
    EventScript &synthetic(unsigned type, unsigned code, int value);
    // A report per period from first on, count of them, each setting the
    // axis code to value(k) for the k-th.
    template<typename Value>
    EventScript &absReports(unsigned code, std::int64_t firstUs, std::int64_t periodUs, int count, Value value)
    {
        for (int k = 0; k < count; ++k)
            atUs(firstUs + k * periodUs).abs(code, value(k)).syn();
        return *this;
    }

    const std::vector<Report> &reports() const { return m_reports; }
    bool empty() const { return m_reports.empty() && m_open.events.empty(); }

    // Every event in the order a reader gets it: each report's events and
    // its SYN_REPORT (a SYN_DROPPED for a lost one), then the events of a
    // report still open.
    std::vector<TimedEvent> timed() const;
    // The same as the kernel's records, as read from a node.
    std::vector<input_event> inputEvents() const;

    // evemu text. Lost reports are written as SYN_DROPPED.
    std::string evemu() const;
    // Reads evemu text (times made relative to the first event). Returns
    // false and says why in *error.
    static bool fromEvemu(const std::string &text, EventScript *script, std::string *error);

private:
    std::int64_t m_us = 0;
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
