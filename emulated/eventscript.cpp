/*
 * Builds an evdev sequence in one open report and moves it to a list of finished ones when it is
 * closed. Calls chain: atUs() sets a clock that stays until changed, event() stamps what it adds
 * with it, and syn() or lose() closes the report. The finished list can then be read event by
 * event through timed() and inputEvents(), or as evemu text, which fromEvemu() replays through the
 * same builder calls. Two generators use the builder or its report type to make flight stick
 * movement.
 */
#include "eventscript.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

EventScript &EventScript::atUs(std::int64_t us)
{
    m_us = us;
    if (m_open.events.empty())
        m_open.us = us;
    return *this;
}

EventScript &EventScript::event(unsigned type, unsigned code, int value)
{
    // A report's time is that of its first event. syn() leaves a fresh report at time 0, so
    // without this a second report at an unchanged clock would fall back to 0.
    if (m_open.events.empty())
        m_open.us = m_us;
    m_open.events.push_back({type, code, value, false, m_us});
    return *this;
}

EventScript &EventScript::synthetic(unsigned type, unsigned code, int value)
{
    event(type, code, value);
    m_open.events.back().synthetic = true;
    return *this;
}

EventScript &EventScript::syn()
{
    if (m_open.events.empty())
        m_open.us = m_us;
    // The fresh Report also clears the lost flag, which a move leaves set; otherwise every report
    // after a lose() would count as lost.
    m_reports.push_back(std::move(m_open));
    m_open = Report{};
    return *this;
}

std::vector<EventScript::TimedEvent> EventScript::timed() const
{
    std::vector<TimedEvent> out;
    for (const Report &report : m_reports) {
        // The events of a lost report stay in reports() but are left out here: one SYN_DROPPED at
        // the report's time stands for them, with no SYN_REPORT after it.
        if (report.lost) {
            out.push_back({report.us, EV_SYN, SYN_DROPPED, 0, false});
            continue;
        }
        // SYN_REPORT takes the time of the last event: events at 300 and 310 ms close at 310 ms.
        // An empty report closes at its own time.
        std::int64_t last = report.us;
        for (const Event &e : report.events) {
            out.push_back({e.us, e.type, e.code, e.value, e.synthetic});
            last = e.us;
        }
        out.push_back({last, EV_SYN, SYN_REPORT, 0, false});
    }
    for (const Event &e : m_open.events)
        out.push_back({e.us, e.type, e.code, e.value, e.synthetic});
    return out;
}

input_event EventScript::TimedEvent::inputEvent() const
{
    input_event e{};
    e.input_event_sec = us / 1000000;
    e.input_event_usec = us % 1000000;
    e.type = static_cast<std::uint16_t>(type);
    e.code = static_cast<std::uint16_t>(code);
    e.value = value;
    return e;
}

std::vector<input_event> EventScript::inputEvents() const
{
    std::vector<input_event> out;
    for (const TimedEvent &t : timed())
        out.push_back(t.inputEvent());
    return out;
}

EventScript &EventScript::lose()
{
    m_open.lost = true;
    return syn();
}

std::string EventScript::evemu() const
{
    std::string out;
    char line[96];
    auto put = [&](std::int64_t us, unsigned type, unsigned code, int value) {
        // umockdev reads the microseconds as a number: no leading zeros,
        // or it takes them for octal.
        std::snprintf(line, sizeof line, "E: %lld.%lld %04x %04x %d\n", static_cast<long long>(us / 1000000),
                      static_cast<long long>(us % 1000000), type, code, value);
        out += line;
    };
    // Unlike in timed(), all events of a report are written at the report's time, and a report
    // still open is not written.
    for (const Report &report : m_reports) {
        if (report.lost) {
            put(report.us, EV_SYN, SYN_DROPPED, 0);
            continue;
        }
        // A device sends what it reports, never what a reader makes up.
        for (const Event &e : report.events)
            if (!e.synthetic)
                put(report.us, e.type, e.code, e.value);
        put(report.us, EV_SYN, SYN_REPORT, 0);
    }
    return out;
}

bool EventScript::fromEvemu(const std::string &text, EventScript *script, std::string *error)
{
    // Filled apart from *script, which therefore keeps its old content when a line fails.
    EventScript out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    long long first = -1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.rfind("E:", 0) != 0)
            continue;
        long long seconds = 0, micros = 0;
        unsigned type = 0, code = 0;
        int value = 0;
        if (std::sscanf(line.c_str(), "E: %lld.%lld %x %x %d", &seconds, &micros, &type, &code, &value) != 5) {
            *error = "line " + std::to_string(lineNo) + ": not an event: " + line;
            return false;
        }
        // The part after the point is a count of microseconds, not a decimal fraction: "1.5" is
        // 1000005 us, which matches what evemu() writes.
        const long long us = seconds * 1000000 + micros;
        if (first < 0)
            first = us;
        out.atUs(us - first);
        if (type == EV_SYN && code == SYN_REPORT)
            out.syn();
        else if (type == EV_SYN && code == SYN_DROPPED)
            out.lose();
        else
            out.event(type, code, value);
    }
    *script = std::move(out);
    return true;
}

EventScript flightStickMotion(int seconds, const std::vector<int> &heldButtons)
{
    constexpr double pi = std::numbers::pi;
    static const int hatX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int hatY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    EventScript script;
    if (!heldButtons.empty()) {
        script.at(300);
        for (int b : heldButtons)
            script.key(BTN_TRIGGER + b - 1, 1);
        script.syn();
    }
    int last = -1;
    for (int k = 1; k <= seconds * 100; ++k) {
        const int ms = k * 10;
        const double t = ms / 1000.0;
        script.at(ms)
            .abs(ABS_X, static_cast<int>(511.5 + 511.5 * std::sin(2 * pi * t / 4)))
            .abs(ABS_Y, static_cast<int>(511.5 + 511.5 * std::sin(2 * pi * t / 3 + 1)))
            .abs(ABS_RZ, static_cast<int>(127.5 + 127.5 * std::sin(2 * pi * t / 5 + 2)));
        // A triangle wave of 6 s: phase runs from 0 to 2, giving 127 at 1.5 s, 255 at 3 s and 127
        // again at 4.5 s.
        const double phase = std::fmod(t, 6.0) / 3;
        script.abs(ABS_THROTTLE, static_cast<int>(255 * (phase < 1 ? phase : 2 - phase)));
        const int h = (ms / 1000) % 8;
        script.abs(ABS_HAT0X, hatX[h]).abs(ABS_HAT0Y, hatY[h]);
        if (heldButtons.empty()) {
            // At 500 ms b goes from 0 to 1, so one report releases the first button and presses
            // the second. The initial -1 means there is nothing to release yet.
            const int b = (ms / 500) % 12;
            if (b != last) {
                if (last >= 0)
                    script.key(BTN_TRIGGER + last, 0);
                script.key(BTN_TRIGGER + b, 1);
                last = b;
            }
        }
        script.syn();
    }
    return script;
}

EventScript::Report flightStickStreamed(long n)
{
    EventScript::Report r;
    // Report 300 gives 300, 723, 44 and 211; at 1024 the stick axes jump back to 0 and 1023.
    r.events = {{EV_ABS, ABS_X, int(n % 1024)},
                {EV_ABS, ABS_Y, int(1023 - n % 1024)},
                {EV_ABS, ABS_RZ, int(n % 256)},
                {EV_ABS, ABS_THROTTLE, int(255 - n % 256)}};
    return r;
}
