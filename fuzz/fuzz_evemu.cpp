// Any bytes as an evemu file. The reader either refuses them with one
// message naming the file and a line that exists, in printable ASCII
// whatever the file holds, or reads a recording that keeps its promises:
// whole lines only, axes, keys, properties and other codes in code order
// and within the kernel's ranges, force feedback as the B: 15 lines
// declare it, a start value for every axis, events only of declared types
// and codes. Written out again it reads back the same (times from the
// earliest event, every start value now from the header), and writing
// that gives the same text again. Replayed, every event reaches the
// observer with its recorded timestamp and leaves the state the events
// make; looping, each pass begins from the start state and the records
// stay within their ranges. AddressSanitizer and UndefinedBehaviorSanitizer
// guard the rest.
//
// Input: the file's bytes, as they are.
#include "evemureader.h"
#include "evemuwriter.h"
#include "eventobserver.h"
#include "fuzzsupport.h"
#include "joystickmapping.h"
#include "recordedjoysticks.h"

#include <linux/input.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Seen {
    std::int64_t us;
    unsigned type, code;
    int value;
    bool synthetic;
};

class Collector final : public EventObserver
{
public:
    std::vector<Seen> seen;
    void deviceEvent(const input_event &e, bool synthetic) override
    {
        seen.push_back({std::int64_t(e.input_event_sec) * 1000000 + e.input_event_usec, e.type, e.code, e.value,
                        synthetic});
    }
};

void checkRefusal(std::string_view text, const EvemuReader::Error &error)
{
    const auto lines = std::count(text.begin(), text.end(), '\n');
    FUZZ_CHECK(error.file == "fuzz.evemu");
    FUZZ_CHECK(error.line >= 1 && error.line <= lines + 1);
    FUZZ_CHECK(!error.message.empty());
    for (char c : error.message)
        FUZZ_CHECK(c >= 0x20 && c < 0x7f);
    FUZZ_CHECK(error.text().rfind("fuzz.evemu:" + std::to_string(error.line) + ": ", 0) == 0);
}

template<typename T>
bool ascending(const std::vector<T> &v)
{
    return std::adjacent_find(v.begin(), v.end(), [](const T &a, const T &b) { return !(a < b); }) == v.end();
}

void checkRecording(const Recording &r)
{
    const DeviceDescription &d = r.description;
    std::vector<unsigned> axes;
    for (const DeviceDescription::Axis &a : d.axes)
        axes.push_back(a.code);
    FUZZ_CHECK(ascending(axes) && (axes.empty() || axes.back() <= ABS_MAX));
    FUZZ_CHECK(ascending(d.keys) && (d.keys.empty() || d.keys.back() <= KEY_MAX));
    FUZZ_CHECK(ascending(d.properties) && (d.properties.empty() || d.properties.back() <= INPUT_PROP_MAX));
    FUZZ_CHECK(ascending(r.otherCodes));
    std::vector<unsigned> ff;
    for (const Recording::Code &c : r.otherCodes) {
        FUZZ_CHECK(c.type != EV_SYN && c.type != EV_KEY && c.type != EV_ABS && c.type <= EV_MAX);
        if (c.type == EV_FF)
            ff.push_back(c.code);
    }
    // The force feedback the device is said to have is what its B: 15
    // lines declare.
    FUZZ_CHECK(d.forceFeedback == ff && d.forceFeedbackEffects == 0);
    FUZZ_CHECK(r.axisStarts.size() == d.axes.size());
    for (std::size_t i = 0; i < r.axisStarts.size(); ++i)
        FUZZ_CHECK(r.axisStarts[i].code == d.axes[i].code);
    for (unsigned code : r.keysDown)
        FUZZ_CHECK(d.hasKey(code));
    for (const Recording::Event &e : r.events) {
        FUZZ_CHECK(r.declares(e.type, e.code));
        FUZZ_CHECK(e.us >= 0 && e.us <= std::int64_t(4294967295) * 1000000 + 999999);
    }
}

void checkRoundTrip(const Recording &r)
{
    const std::string text = EvemuWriter::text(r, "6.1.0");
    Recording back;
    EvemuReader::Error error;
    FUZZ_CHECK(EvemuReader::readText(text, "written.evemu", &back, &error));

    // The format cannot hold a line break in a name: it is written as a
    // space.
    DeviceDescription expected = r.description;
    std::replace(expected.name.begin(), expected.name.end(), '\r', ' ');
    FUZZ_CHECK(back.description == expected);
    FUZZ_CHECK(back.otherCodes == r.otherCodes);
    FUZZ_CHECK(back.keysDown == r.keysDown);
    FUZZ_CHECK(back.axisStarts.size() == r.axisStarts.size());
    for (std::size_t i = 0; i < back.axisStarts.size(); ++i) {
        FUZZ_CHECK(back.axisStarts[i].value == r.axisStarts[i].value);
        FUZZ_CHECK(back.axisStarts[i].from == Recording::StartFrom::Header);
    }
    FUZZ_CHECK(back.events.size() == r.events.size());
    std::int64_t earliest = 0;
    if (!r.events.empty())
        earliest = std::min_element(r.events.begin(), r.events.end(),
                                    [](const auto &a, const auto &b) { return a.us < b.us; })
                       ->us;
    for (std::size_t i = 0; i < back.events.size(); ++i) {
        Recording::Event shifted = r.events[i];
        shifted.us -= earliest;
        FUZZ_CHECK(back.events[i] == shifted);
    }
    FUZZ_CHECK(EvemuWriter::text(back, "6.1.0") == text);
}

void checkPosition(RecordedJoysticks &replay)
{
    // As the main window's records are made from the replay's state.
    FUZZ_CHECK(replay.state(0));
    JoystickPosition p{};
    JoystickMapping(replay.recording().description).fillPosition(*replay.state(0), p);
    for (std::uint32_t v : {p.x, p.y, p.z, p.r})
        FUZZ_CHECK(v <= JoystickMapping::FullScale);
    FUZZ_CHECK(p.pov == PovCentred || p.pov < 36000);
}

void checkReplay(const Recording &r)
{
    std::int64_t now = 0;
    {
        Collector seen;
        RecordedJoysticks replay(r, "fuzz.evemu", false, [&] { return now; });
        replay.watch(0, &seen);
        FUZZ_CHECK(replay.fastForward() == r.events.size());
        FUZZ_CHECK(replay.finished());
        FUZZ_CHECK(seen.seen.size() == r.events.size());
        ControlValues state = r.startState();
        for (std::size_t i = 0; i < r.events.size(); ++i) {
            const Recording::Event &e = r.events[i];
            const Seen &s = seen.seen[i];
            FUZZ_CHECK(s.us == e.us && s.type == e.type && s.code == e.code && s.value == e.value && !s.synthetic);
            state.apply(e.type, e.code, e.value);
        }
        FUZZ_CHECK(*static_cast<const ControlValues *>(replay.state(0)) == state);
        checkPosition(replay);
    }

    // Looping for a few passes: each begins from the start state, and time
    // only moves on between passes.
    now = 0;
    Collector seen;
    RecordedJoysticks replay(r, "fuzz.evemu", true, [&] { return now; });
    replay.watch(0, &seen);
    const ControlValues start = r.startState();
    std::size_t handed = 0;
    for (int step = 1; step <= 5; ++step) {
        now = step * 7000;
        handed += replay.fastForward(now);
        checkPosition(replay);
    }
    FUZZ_CHECK(r.events.empty() || !replay.finished());
    ControlValues state = start;
    std::size_t index = 0; // into the recording's events
    std::int64_t passEnd = 0;
    bool firstPass = true;
    for (const Seen &s : seen.seen) {
        if (s.synthetic) {
            FUZZ_CHECK(index == 0 && !firstPass);
            state.apply(s.type, s.code, s.value);
            if (s.type == EV_SYN)
                FUZZ_CHECK(state == start);
            continue;
        }
        if (index == 0 && !firstPass) {
            // A new pass: the state is back at the start, and its times come
            // after all of the pass before.
            FUZZ_CHECK(state == start);
            FUZZ_CHECK(s.us > passEnd);
        }
        const Recording::Event &e = r.events[index];
        FUZZ_CHECK(s.type == e.type && s.code == e.code && s.value == e.value);
        state.apply(s.type, s.code, s.value);
        passEnd = std::max(passEnd, s.us);
        if (++index == r.events.size()) {
            index = 0;
            firstPass = false;
        }
    }
    FUZZ_CHECK(handed <= seen.seen.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Recording r;
    EvemuReader::Error error;
    if (!EvemuReader::readText(text, "fuzz.evemu", &r, &error)) {
        checkRefusal(text, error);
        return 0;
    }
    // A file that reads ends on a whole line: one cut inside its last
    // line is refused, never read as a smaller device or value.
    FUZZ_CHECK(!text.empty() && text.back() == '\n');
    checkRecording(r);
    checkRoundTrip(r);
    checkReplay(r);
    return 0;
}
