// Recordings in the evemu format: files made by evemu-describe and
// evemu-record (tests/data/evemu), files cut at every byte, the forms
// users' files take, bad files and their messages, the writer
// and the round trip through it, and the replay driver's records, events,
// pace, loop, descriptor and fast mode.
#include "devicestats.h"
#include "evemureader.h"
#include "evemuwriter.h"
#include "eventobserver.h"
#include "eventrecorder.h"
#include "frameassembler.h"
#include "joystickmapping.h"
#include "recordedjoysticks.h"
#include "recordingfile.h"
#include "staterecords.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <linux/input.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

// Reads, writes, records and replays evemu files, and compares each result with a separate
// statement of it: evemu's own header listing, literal lines, or a device built in code. Text goes
// through EvemuReader into a Recording; EvemuWriter and EventRecorder produce text that must read
// back; RecordedJoysticks plays a Recording to a Collector. The tests of bad and accepted forms
// alter a 17-line file, Small, so the line to expect in an error is known. Tests of replay timing
// move a clock variable by hand before each read, while descriptorPace() waits on the real clock.
Q_DECLARE_METATYPE(Recording)
Q_DECLARE_METATYPE(Recording::StartFrom)

namespace {

using Event = Recording::Event;
using StartFrom = Recording::StartFrom;

// A small valid file that the bad files below break one line at a time.
// Line 14 is its first event.
const char *const Small = "# EVEMU 1.3\n"                      // 1
                          "N: Test Stick\n"                    // 2
                          "I: 0003 046d c215 0110\n"           // 3
                          "P: 00 00 00 00 00 00 00 00\n"       // 4
                          "B: 00 0b 00 00 00 00 00 00 00\n"    // 5
                          "B: 01 00 00 00 00 00 00 00 00\n"    // 6
                          "B: 01 00 00 00 00 00 00 00 00\n"    // 7
                          "B: 01 00 00 00 00 00 00 00 00\n"    // 8
                          "B: 01 00 00 00 00 00 00 00 00\n"    // 9
                          "B: 01 00 00 00 00 01 00 00 00\n"    // 10: BTN_TRIGGER
                          "B: 03 03 00 00 00 00 00 00 00\n"    // 11: ABS_X, ABS_Y
                          "A: 00 0 1023 0 0 0\n"               // 12
                          "A: 01 0 1023 0 0 0\n"               // 13
                          "E: 0.000000 0003 0000 0512\n"       // 14
                          "E: 0.000000 0000 0000 0000\n"       // 15
                          "E: 0.010000 0001 0120 0001\n"       // 16
                          "E: 0.010000 0000 0000 0000\n";      // 17

// A file made by evemu-describe or evemu-record (tests/data/evemu/README.md).
QByteArray toolFile(const char *name)
{
    // EVEMU_DATA_DIR is a string literal set by the build, joined to "/" at compile time. A file
    // that cannot be opened ends the whole run through qFatal(), since an empty text would make
    // the later failures misleading.
    QFile file(QStringLiteral(EVEMU_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(file.fileName()));
    return file.readAll();
}

// What a tool's file says, read another way than the reader does: the
// device from evemu's own listing in the header comments (which the reader
// takes only axis values from), the events from the fixed layout evemu
// writes them in.
struct ToolListing {
    // The codes are kept in a map by type, so walking it gives types in ascending order, while the
    // codes within a type stay in the order of the listing. toolFiles() relies on both when it
    // compares whole vectors.
    std::string name;
    std::map<unsigned, std::vector<unsigned>> codes; // by type, as listed
    std::vector<Recording::AxisStart> starts;
    std::vector<Recording::Event> events;
};

// Works as a small state machine: a type line sets the type for the code lines below it, and a
// code line sets the code for the Value line below that. Lines that match none of the patterns are
// skipped, so a listing never fails; it just comes out with less in it.
ToolListing listing(const QByteArray &text)
{
    ToolListing out;
    unsigned type = 0, code = 0;
    // The patterns are strict about blanks because they describe what the tools print. Types and
    // codes are decimal in the header comments but hexadecimal in the E: lines, which is why just
    // the latter are converted with base 16. The event pattern also needs the tab before evemu's
    // trailing annotation.
    const QRegularExpression typeLine("^#   Event type (\\d+) "), codeLine("^#     Event code (\\d+) "),
        valueLine("^#       Value +(-?\\d+)$"), nameLine("^# Input device name: \"(.*)\"$"),
        eventLine("^E: (\\d+)\\.(\\d{6}) ([0-9a-f]{4}) ([0-9a-f]{4}) (-?\\d+)\t");
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        QRegularExpressionMatch m;
        if ((m = nameLine.match(line)).hasMatch()) {
            out.name = m.captured(1).toStdString();
        } else if ((m = typeLine.match(line)).hasMatch()) {
            type = m.captured(1).toUInt();
        } else if ((m = codeLine.match(line)).hasMatch()) {
            code = m.captured(1).toUInt();
            out.codes[type].push_back(code);
        } else if ((m = valueLine.match(line)).hasMatch() && type == EV_ABS) {
            // The check on EV_ABS in this branch's condition keeps values listed under other types
            // out of the axis starts.
            out.starts.push_back({code, m.captured(1).toInt(), StartFrom::Header});
        } else if ((m = eventLine.match(line)).hasMatch()) {
            // Seconds and the six-digit fraction are joined into microseconds: "0.010000" gives 0
            // * 1000000 + 10000 = 10000. The pattern fixes the fraction at six digits, so it can
            // be taken as a plain count of microseconds.
            out.events.push_back({m.captured(1).toLongLong() * 1000000 + m.captured(2).toLongLong(),
                                  std::uint16_t(m.captured(3).toUInt(nullptr, 16)),
                                  std::uint16_t(m.captured(4).toUInt(nullptr, 16)), m.captured(5).toInt()});
        }
    }
    return out;
}

QByteArrayList smallLines()
{
    // Small ends in a newline, so split() yields an empty 18th element. It is dropped to leave 17
    // lines, with line n at index n - 1.
    QByteArrayList lines = QByteArray(Small).split('\n');
    lines.removeLast(); // after the last newline
    return lines;
}

QByteArray joined(const QByteArrayList &lines)
{
    // The closing newline matters: the reader refuses a file whose last line lacks one, and each
    // altered file would then fail for that reason instead of its own.
    return lines.join('\n') + '\n';
}

// Small with line n (from 1) replaced, removed, or a line put before it.
QByteArray replaced(int n, const QByteArray &line)
{
    // n has to be from 1 to 17, and the other lines keep their numbers. The new text may itself
    // hold newlines, which is how one call puts in two B: lines.
    QByteArrayList lines = smallLines();
    lines[n - 1] = line;
    return joined(lines);
}

QByteArray removed(int n)
{
    QByteArrayList lines = smallLines();
    lines.removeAt(n - 1);
    return joined(lines);
}

QByteArray inserted(int n, const QByteArray &line)
{
    // The new line takes number n and the old line n becomes n + 1. Inserting at 14 therefore puts
    // a line between the last A: line and the first event.
    QByteArrayList lines = smallLines();
    lines.insert(n - 1, line);
    return joined(lines);
}

// Gives the recording directly, for rows and tests that need one as a value. A failure is just a
// warning here, so the tests that follow fail on the content they miss; use reads() where success
// itself is to be checked.
Recording read(const QByteArray &text, const char *file = "test.evemu")
{
    Recording recording;
    EvemuReader::Error error;
    if (!EvemuReader::readText(std::string_view(text.constData(), std::size_t(text.size())), file, &recording, &error))
        qWarning("%s", error.text().c_str());
    return recording;
}

// Tells whether the text was accepted and prints the reader's error if not, so a failing QVERIFY
// shows the cause above it. The recording is handed out in either case, and callers that pass null
// want just the answer.
bool reads(const QByteArray &text, Recording *recording = nullptr)
{
    Recording r;
    EvemuReader::Error error;
    const bool ok = EvemuReader::readText(std::string_view(text.constData(), std::size_t(text.size())), "test.evemu",
                                          &r, &error);
    if (!ok)
        qWarning("%s", error.text().c_str());
    if (recording)
        *recording = std::move(r);
    return ok;
}

// A recording made in code: a device in a few lines, then its events.
struct Rec {
    // The recording under construction. Each call below adds to it and returns the builder, so the
    // order of the calls is the order of axes, keys and events in the result.
    Recording r;
    Rec &name(std::string name)
    {
        r.description.name = std::move(name);
        return *this;
    }
    Rec &id(std::uint16_t bus, std::uint16_t vendor, std::uint16_t product, std::uint16_t version)
    {
        r.description.id = {bus, vendor, product, version};
        return *this;
    }
    // Adds the axis and its start value together, which keeps the two vectors parallel: entry i of
    // one belongs to entry i of the other. The start is marked as a header value because that is
    // what a written file gives back.
    Rec &abs(unsigned code, int min, int max, int start, int fuzz = 0, int flat = 0, int resolution = 0)
    {
        r.description.axes.push_back({code, min, max, fuzz, flat, resolution});
        r.axisStarts.push_back({code, start, StartFrom::Header});
        return *this;
    }
    // Adds a run of codes in a row: keys(BTN_TRIGGER, 2) declares 0x120 and 0x121, the trigger and
    // the thumb button.
    Rec &keys(unsigned first, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            r.description.keys.push_back(first + i);
        return *this;
    }
    Rec &property(unsigned p)
    {
        r.description.properties.push_back(p);
        return *this;
    }
    Rec &other(std::uint16_t type, std::uint16_t code)
    {
        // Each code goes into the list of other codes, and an EV_FF code into the description as
        // well. With just one of the two filled, a round trip would not compare equal.
        r.otherCodes.push_back({type, code});
        // As read from a file: EV_FF's codes are the device's force feedback.
        if (type == EV_FF)
            r.description.forceFeedback.push_back(code);
        return *this;
    }
    Rec &at(std::int64_t us)
    {
        // Sets the time for the events added after it, until the next at(). Nothing here demands
        // rising times, so a clock set back is written as a smaller number.
        m_us = us;
        return *this;
    }
    Rec &ev(unsigned type, unsigned code, int value)
    {
        r.events.push_back({m_us, std::uint16_t(type), std::uint16_t(code), value});
        return *this;
    }
    Rec &syn() { return ev(EV_SYN, SYN_REPORT, 0); }
    // Lets a chain of calls end as a Recording without a closing call. It copies, so the builder
    // could be used further.
    operator Recording() const { return r; }

private:
    std::int64_t m_us = 0;
};

// Every event an observer is handed, and whether it was made up.
struct Seen {
    std::int64_t us;
    unsigned type, code;
    int value;
    // True for an event made up for the observer and not read from the file, such as the ones that
    // bring an axis back to its start when a replay loops.
    bool synthetic;
    bool operator==(const Seen &) const = default;
};

// Keeps what a watched device reports, in order. Where the device tells its watcher of its end,
// the Collector has to outlive the replay, so the tests declare it first: locals are destroyed in
// reverse order.
class Collector final : public EventObserver
{
public:
    std::vector<Seen> seen;
    // Optional; called after the event is stored, so a test can note the clock at the moment of
    // delivery. Left empty, it is skipped.
    std::function<void(const Seen &)> onEvent;
    bool closing = false;

    void deviceEvent(const input_event &e, bool synthetic) override
    {
        // Joins the two time fields of the input event into one count of microseconds: 5 s and
        // 10000 us become 5010000.
        const Seen s{std::int64_t(e.input_event_sec) * 1000000 + e.input_event_usec, e.type, e.code, e.value,
                     synthetic};
        seen.push_back(s);
        if (onEvent)
            onEvent(s);
    }
    void deviceClosing() override { closing = true; }
};

// Gives the events as a watcher should see them, none made up. The shift moves all their times: by
// +70000 for a replay's second pass, or by minus the earliest time for a file that was written and
// read again.
std::vector<Seen> seenOf(const std::vector<Event> &events, std::int64_t shift = 0)
{
    std::vector<Seen> out;
    for (const Event &e : events)
        out.push_back({e.us + shift, e.type, e.code, e.value, false});
    return out;
}

// One entry per event, such as "10000:3/0=200", with "*" after a made-up one. The text is copied
// with qstrdup() because Qt Test frees what toString() returns with delete[].
char *describe(const std::vector<Seen> &seen)
{
    std::ostringstream out;
    for (const Seen &s : seen)
        out << s.us << ":" << s.type << "/" << s.code << "=" << s.value << (s.synthetic ? "*" : "") << " ";
    return qstrdup(out.str().c_str());
}

// The recording the replay tests follow: X and the trigger of a stick,
// its clock set back once (the fourth report).
const char *const Steps = "# EVEMU 1.3\n"
                          "# Supported events:\n"
                          "#   Event type 3 (EV_ABS)\n"
                          "#     Event code 0 (ABS_X)\n"
                          "#       Value      512\n"
                          "N: Replayed Stick\n"
                          "I: 0003 046d c215 0110\n"
                          "B: 00 0b\n"
                          "B: 01 00 00 00 00 00 00 00 00\n"
                          "B: 01 00 00 00 00 00 00 00 00\n"
                          "B: 01 00 00 00 00 00 00 00 00\n"
                          "B: 01 00 00 00 00 00 00 00 00\n"
                          "B: 01 00 00 00 00 01\n"
                          "B: 03 03\n"
                          "A: 00 0 1023 0 0 0\n"
                          "A: 01 0 1023 0 0 0\n"
                          "E: 0.000000 0003 0000 0100\n"
                          "E: 0.000000 0000 0000 0000\n"
                          "E: 0.010000 0003 0000 0200\n"
                          "E: 0.010000 0001 0120 0001\n"
                          "E: 0.010000 0000 0000 0000\n"
                          "E: 0.030000 0003 0000 0300\n"
                          "E: 0.030000 0000 0000 0000\n"
                          "E: 0.020000 0003 0000 0400\n"
                          "E: 0.020000 0001 0120 0000\n"
                          "E: 0.020000 0000 0000 0000\n"
                          "E: 0.050000 0003 0000 1023\n"
                          "E: 0.050000 0000 0000 0000\n";

// Starts from the recording's own start state and changes just X and the trigger, so Y and the
// rest stay as the file gives them. It then goes through JoystickMapping, as raw axis values are
// not what a position holds.
JoystickPosition expectedPosition(const Recording &recording, int x, bool trigger)
{
    ControlValues state = recording.startState();
    state.setAbs(ABS_X, x);
    state.setKey(BTN_TRIGGER, trigger);
    JoystickPosition position{};
    JoystickMapping(recording.description).fillPosition(state, position);
    return position;
}

// A timeout of 0 just asks, without waiting. A signal that interrupts the wait starts it again
// with the full timeout, so the limit is per attempt. POLLIN is checked by itself because poll()
// also returns 1 for an error or a hang-up.
bool readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int rc;
    do
        rc = poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    return rc == 1 && (p.revents & POLLIN);
}

// Two seconds of a stick at 100 reports a second: X sweeping, the trigger
// pressed for 10 ms (a bounce) and the thumb button for 300 ms.
Recording sweep()
{
    Rec r;
    r.name("Sweep").id(3, 0x46d, 0xc215, 0x110).abs(ABS_X, 0, 1023, 512).abs(ABS_Y, 0, 1023, 512).keys(BTN_TRIGGER, 2);
    // X climbs by 37 and wraps: report 27 has 999, and report 28 has 1036 - 1024 = 12. The times
    // run from 5000000 to 6990000, so the recording spans 1.99 s, with 200 reports and 404 events
    // in all: 200 of X, 4 of keys and 200 of EV_SYN.
    for (int k = 0; k < 200; ++k) {
        r.at(5000000 + k * 10000).ev(EV_ABS, ABS_X, (k * 37) % 1024);
        if (k == 20)
            r.ev(EV_KEY, BTN_TRIGGER, 1);
        if (k == 21)
            r.ev(EV_KEY, BTN_TRIGGER, 0);
        if (k == 50)
            r.ev(EV_KEY, BTN_THUMB, 1);
        if (k == 80)
            r.ev(EV_KEY, BTN_THUMB, 0);
        r.syn();
    }
    return r;
}

// Runs a list of seen events through a FrameAssembler into DeviceStats, both begun from the
// recording's start state. readAt runs parallel to seen and needs an entry for each event; it is
// the one input that differs between a paced replay and a fast one.
DeviceStats::Snapshot statsOf(const Recording &recording, const std::vector<Seen> &seen,
                              const std::vector<std::int64_t> &readAt)
{
    std::vector<DeviceStart::Axis> axes;
    for (const Recording::AxisStart &a : recording.axisStarts)
        axes.push_back({.code = a.code, .value = a.value});
    std::vector<DeviceStart::Button> buttons;
    const ControlValues start = recording.startState();
    for (unsigned code : recording.description.keys)
        buttons.push_back({code, start.keyDown(code)});
    const DeviceStart begin(axes, buttons);
    FrameAssembler frames(begin);
    DeviceStats stats(begin);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        InputEvent e;
        e.time = seen[i].us;
        e.type = std::uint16_t(seen[i].type);
        e.code = std::uint16_t(seen[i].code);
        e.value = seen[i].value;
        e.synthetic = seen[i].synthetic;
        e.readAt = readAt[i];
        // feed() gives a frame once an event completes one and null until then, so the statistics
        // advance by whole reports. Events left after the last complete frame are not counted.
        if (const Frame *frame = frames.feed(e))
            stats.take(*frame);
    }
    return stats.snapshot();
}

} // namespace

namespace QTest {
// Makes QCOMPARE print both event lists when they differ. It has to stand before the first
// comparison of such vectors, since a specialization declared after its use is an error in C++.
template<>
char *toString(const std::vector<Seen> &seen)
{
    return describe(seen);
}
} // namespace QTest

// Qt Test runs each private slot as a test, and before it the slot of the same name ending in
// _data, which fills the rows. A new test with rows therefore needs both names declared here.
class TestRecording : public QObject
{
    Q_OBJECT

private slots:
    void toolFiles_data();
    void toolFiles();
    void cutAnywhere_data();
    void cutAnywhere();
    void forceFeedbackEchoes();
    void acceptedForms_data();
    void acceptedForms();
    void startValues_data();
    void startValues();
    void badFiles_data();
    void badFiles();
    void files();
    void writerFormat();
    void writerTimes_data();
    void writerTimes();
    void roundTrip_data();
    void roundTrip();
    void longNameWrittenCut();
    void recorderCounts();
    void recorderKeepsForceFeedback_data();
    void recorderFullDisk_data();
    void recorderFullDisk();
    void recorderKeepsForceFeedback();
    void replayFollowsTheFile();
    void replayLoops();
    void replayAtRest();
    void replayIds();
    void descriptorPace();
    void fastForward();
    void fastForwardSpan();
};

// The .desc files hold a device and no events, so they expect 0 reports; the .rec files expect 200
// each.
void TestRecording::toolFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("reports");

    QTest::newRow("flight stick with MSC_SCAN, evemu-describe") << QByteArray("flightstick.desc") << 0;
    QTest::newRow("rumble pad, evemu-describe") << QByteArray("rumblepad.desc") << 0;
    QTest::newRow("force-feedback wheel with MSC_SCAN, evemu-describe") << QByteArray("ffwheel.desc") << 0;
    QTest::newRow("flight stick with MSC_SCAN, evemu-record") << QByteArray("flightstick.rec") << 200;
    QTest::newRow("rumble pad, evemu-record") << QByteArray("rumblepad.rec") << 200;
    QTest::newRow("force-feedback wheel with MSC_SCAN, evemu-record") << QByteArray("ffwheel.rec") << 200;
}

void TestRecording::toolFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, reports);

    // 0x0b has bits 0, 1 and 3 set: EV_SYN, EV_KEY and EV_ABS. It is the same for devices that
    // also have MSC_SCAN or force feedback, so a reader cannot take this mask for the full list of
    // types; those are declared by their own B: lines.
    const QByteArray text = toolFile(file.constData());
    // What every file of these tools holds, whatever the device.
    QVERIFY(text.contains("\nB: 00 0b 00 00 00 00 00 00 00\n"));
    Recording r;
    QVERIFY(reads(text, &r));
    const ToolListing tool = listing(text);

    const DeviceDescription &d = r.description;
    QCOMPARE(d.name, tool.name);
    std::vector<unsigned> axes;
    for (const DeviceDescription::Axis &a : d.axes)
        axes.push_back(a.code);
    QVERIFY(axes == tool.codes.at(EV_ABS));
    QVERIFY(d.keys == tool.codes.at(EV_KEY));
    const auto ff = tool.codes.find(EV_FF);
    // A device without force feedback has no entry for the type in the listing, and its
    // description must then hold an empty list.
    QVERIFY(d.forceFeedback == (ff == tool.codes.end() ? std::vector<unsigned>() : ff->second));
    // The remaining types are gathered in ascending order of type, as the map gives them, and the
    // reader's list has to match in order as well as content.
    std::vector<Recording::Code> others;
    for (const auto &[type, codes] : tool.codes)
        if (type != EV_SYN && type != EV_KEY && type != EV_ABS)
            for (unsigned code : codes)
                others.push_back({std::uint16_t(type), std::uint16_t(code)});
    QVERIFY(r.otherCodes == others);
    QVERIFY(r.axisStarts == tool.starts);

    QCOMPARE(seenOf(r.events), seenOf(tool.events));
    QCOMPARE(int(std::count_if(r.events.begin(), r.events.end(),
                               [](const Event &e) { return e.type == EV_SYN && e.code == SYN_REPORT; })),
             reports);
}

void TestRecording::cutAnywhere_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("a description") << QByteArray("ffwheel.desc");
    QTest::newRow("another description") << QByteArray("flightstick.desc");
    QTest::newRow("a recording") << QByteArray("rumblepad.rec");
}

// Cuts the file before each of its bytes and sorts the cuts into three cases: inside a line,
// between lines of the description, and between lines of events. The uncut file is read once
// beforehand and serves as the measure for what the shorter ones may hold.
void TestRecording::cutAnywhere()
{
    QFETCH(QByteArray, file);

    // Every byte of the file is a cut point.
    const QByteArray text = toolFile(file.constData());
    Recording whole;
    QVERIFY(reads(text, &whole));
    // The offset where the first E: line begins; the + 1 steps over the newline that the search
    // includes. Without events it is the size of the file, so the last case below is never
    // reached.
    const qsizetype described = text.indexOf("\nE: ") < 0 ? text.size() : text.indexOf("\nE: ") + 1;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const bool betweenLines = at == 0 || text[at - 1] == '\n';
        const QByteArray cut = text.left(at);
        // Counts the complete lines before the cut. If the cut falls inside a line, that line is
        // number lines + 1, which the error has to name.
        const int lines = int(cut.count('\n'));
        Recording r;
        EvemuReader::Error error;
        const bool ok = EvemuReader::readText(std::string_view(cut.constData(), std::size_t(cut.size())), "cut.evemu",
                                              &r, &error);
        const QByteArray where = file + " cut at byte " + QByteArray::number(at) + ": "
                                 + QByteArray::fromStdString(ok ? std::string("opened") : error.text());
        if (!betweenLines) {
            // Inside a line: refused, naming that line.
            QVERIFY2(!ok, where.constData());
            QVERIFY2(error.line == lines + 1, where.constData());
            continue;
        }
        if (at < described) {
            // A description without some of its lines may lack what it
            // needs; if it opens, it holds no more than the whole file.
            if (!ok) {
                QVERIFY2(error.line >= 1 && error.line <= std::max(lines, 1), where.constData());
                continue;
            }
            QVERIFY2(r.events.empty(), where.constData());
            // std::includes() needs both lists sorted, so this check also leans on the reader
            // giving keys in ascending order.
            QVERIFY2(std::includes(whole.description.keys.begin(), whole.description.keys.end(),
                                   r.description.keys.begin(), r.description.keys.end()),
                     where.constData());
            QVERIFY2(r.description.axes.size() <= whole.description.axes.size(), where.constData());
            continue;
        }
        // Past the description, the lines before the cut: the device whole
        // and the events up to there.
        QVERIFY2(ok, where.constData());
        QVERIFY2(r.description == whole.description, where.constData());
        // Starts one byte early, at the newline before the first event, so that this event is
        // counted too. When the cut is right at the start of the events, just that newline is left
        // and the count is 0.
        const auto events = std::size_t(cut.mid(described - 1).count("\nE: "));
        QVERIFY2(r.events.size() == events, where.constData());
        // Compares as many events as the cut file has, which must be the first ones of the whole
        // file. The count was checked before, so this does not run past the end.
        QVERIFY2(std::equal(r.events.begin(), r.events.end(), whole.events.begin()), where.constData());
    }
}

void TestRecording::forceFeedbackEchoes()
{
    // The kernel passes every EV_FF event a program writes to the device
    // on to its readers too: a game playing effect 0 and then 1, stopping
    // them, and setting the gain leaves these lines in the recording.
    const QByteArray echoes = "E: 0.005000 0015 0000 0001\n"
                              "E: 0.005000 0015 0001 0001\n"
                              "E: 0.005000 0015 0060 49151\n"
                              "E: 0.008000 0015 0000 0000\n";
    QByteArray text = toolFile("rumblepad.rec");
    // The lines go in right after the first report's closing line, so they stand between two
    // reports and do not split one.
    const qsizetype firstReport = text.indexOf("# ------------ SYN_REPORT");
    const qsizetype insertAt = text.indexOf('\n', firstReport) + 1;
    text.insert(insertAt, echoes);
    Recording r;
    QVERIFY(reads(text, &r));
    // Codes 0 and 1 in the added lines are effect numbers, not declared capabilities. They must be
    // accepted and still not turn up in the description, whose list stays the four codes of the B:
    // 15 lines.
    QVERIFY((r.description.forceFeedback == std::vector<unsigned>{FF_RUMBLE, FF_PERIODIC, FF_SINE, FF_GAIN}));
    std::vector<Event> ff;
    std::copy_if(r.events.begin(), r.events.end(), std::back_inserter(ff), [](const Event &e) { return e.type == EV_FF; });
    QCOMPARE(seenOf(ff), seenOf({{5000, EV_FF, 0, 1}, {5000, EV_FF, 1, 1}, {5000, EV_FF, FF_GAIN, 49151},
                                 {8000, EV_FF, 0, 0}}));
    // The replay hands them over as the device did, and they move nothing.
    Collector seen; // outlives the replay, which tells it of its end
    RecordedJoysticks replay(r, "pad.evemu");
    replay.watch(0, &seen);
    replay.fastForward();
    QCOMPARE(std::count_if(seen.seen.begin(), seen.seen.end(), [](const Seen &e) { return e.type == EV_FF; }), 4);
    QVERIFY(replay.finished());
    Recording without;
    QVERIFY(reads(toolFile("rumblepad.rec"), &without));
    // The same pad without the added lines, run to its end, gives the state to compare with. If
    // the replay took an EV_FF code for a key or an axis, the two states would differ.
    RecordedJoysticks plain(without, "pad.evemu");
    plain.fastForward();
    QVERIFY(*static_cast<const ControlValues *>(replay.state(0)) == *static_cast<const ControlValues *>(plain.state(0)));

    // A device without force feedback sends no EV_FF events.
    Recording stick;
    EvemuReader::Error error;
    QByteArray stickText = toolFile("flightstick.rec");
    stickText.insert(stickText.indexOf('\n', stickText.indexOf("# ------------ SYN_REPORT")) + 1, echoes);
    // The same lines in a stick's recording must be refused: accepting any code of EV_FF depends
    // on the device declaring the type at all.
    QVERIFY(!EvemuReader::readText(std::string_view(stickText.constData(), std::size_t(stickText.size())), "stick.evemu",
                                   &stick, &error));
    QVERIFY2(error.message.find("of type 0x15 (EV_FF), which the B: 15 lines do not declare") != std::string::npos, error.text().c_str());
}

void TestRecording::acceptedForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("events");
    // The time of the last event, which shows that times came through as written. It is -1 where
    // there are no events, and is then not compared.
    QTest::addColumn<qint64>("lastUs");

    QTest::newRow("B: 00 naming EV_SYN alone; each type declared by its own lines")
        << replaced(5, "B: 00 01") << 4 << qint64(10000);
    QTest::newRow("carriage returns before the newlines") << QByteArray(Small).replace("\n", "\r\n") << 4
                                                          << qint64(10000);
    QTest::newRow("no version line") << removed(1) << 4 << qint64(10000);
    QTest::newRow("a byte order mark first") << "\xef\xbb\xbf" + QByteArray(Small) << 4 << qint64(10000);
    QTest::newRow("resolution missing, as before format 1.2") << replaced(12, "A: 00 0 1023 0 0") << 4
                                                              << qint64(10000);
    QTest::newRow("microseconds without leading zeros") << replaced(16, "E: 0.40000 0001 0120 1") << 4
                                                        << qint64(10000);
    // The last event is at 5 us, after one at 10000 us. The reader must keep 5 and neither sort
    // the events nor raise the time to the one before.
    QTest::newRow("time going backwards kept as it is") << replaced(17, "E: 0.000005 0000 0000 0000") << 4
                                                        << qint64(5);
    QTest::newRow("comments, blanks, LED and switch states, annotations")
        << QByteArray(inserted(14, "  # a note\n\nL: 00 1 # LED on\nS: 00 0"))
               .replace("E: 0.010000 0001 0120 0001", "E: 0.010000 0001 0120 0001\t# EV_KEY / BTN_TRIGGER 1")
        << 4 << qint64(10000);
    // The bytes of one type continue from line to line: the first line covers codes 0x00 to 0x07,
    // the second goes on from 0x08. ABS_X and ABS_Y come from the 03, and the zeros after it
    // declare nothing more.
    QTest::newRow("B: bytes over several lines and sizes")
        << replaced(11, "B: 03 03\nB: 03 00 00") << 4 << qint64(10000);
    // The first 13 lines are the device without its events. It is a valid recording, of a device
    // at rest.
    QTest::newRow("described without events (evemu-describe)") << smallLines().mid(0, 13).join('\n') + '\n' << 0
                                                               << qint64(-1);
    QTest::newRow("a name holding # and blanks")
        << replaced(2, "N: Pad #2  ") << 4 << qint64(10000);
}

void TestRecording::acceptedForms()
{
    QFETCH(QByteArray, text);
    QFETCH(int, events);
    QFETCH(qint64, lastUs);

    Recording r;
    QVERIFY(reads(text, &r));
    QCOMPARE(int(r.events.size()), events);
    if (events > 0)
        QCOMPARE(qint64(r.events.back().us), lastUs);
    QCOMPARE(r.description.axes.size(), std::size_t(2));
    // Just this row changes the name, so it is picked by its tag. Blanks at the end belong to the
    // name, and # does not begin a comment in an N: line.
    if (QByteArray(QTest::currentDataTag()).startsWith("a name"))
        QCOMPARE(r.description.name, std::string("Pad #2  "));
}

void TestRecording::startValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<StartFrom>("from");
    QTest::addColumn<bool>("triggerHeld");

    // An axis starts at the value in the header comments if there is one, else at that of its
    // first event, else in the middle of its range. The rows take the sources away one after
    // another; Small's first event sets X to 512, and the header here says 300.
    const QByteArray header = "# EVEMU 1.3\n# Supported events:\n#   Event type 3 (EV_ABS)\n#     Event code 0 (ABS_X)\n"
                              "#       Value      300\n";
    QTest::newRow("header value") << header + Small << 300 << StartFrom::Header << false;
    QTest::newRow("header value, blanks as anyone types them")
        << "#Event type 3 (EV_ABS)\n#Event code 0 (ABS_X)\n#  Value\t-7\n" + QByteArray(Small) << -7
        << StartFrom::Header << false;
    // Code 0 is also ABS_X, so a reader that looked at the code alone would start X at 9. The type
    // line above decides whose value it is.
    QTest::newRow("a key's Value is no axis's")
        << "# Event type 1 (EV_KEY)\n# Event code 0 (KEY_RESERVED)\n# Value 9\n" + QByteArray(Small) << 512
        << StartFrom::FirstEvent << false;
    QTest::newRow("header value after the events is a comment") << QByteArray(Small) + "# Event type 3\n# Event code 0\n# Value 9\n"
                                                                << 512 << StartFrom::FirstEvent << false;
    QTest::newRow("first event") << QByteArray(Small) << 512 << StartFrom::FirstEvent << false;
    QTest::newRow("middle of 0..1023") << removed(14) << 511 << StartFrom::Middle << false;
    QTest::newRow("middle of -32768..32767")
        << QByteArray(removed(14)).replace("A: 00 0 1023", "A: 00 -32768 32767") << 0 << StartFrom::Middle << false;
    // A release can only follow a press, so a key whose first event has value 0 was down when the
    // recording began. The same goes for a repeat, value 2, in the next row; a first event of 1
    // means it was up.
    QTest::newRow("a key first let go was held") << replaced(16, "E: 0.010000 0001 0120 0000") << 512
                                                 << StartFrom::FirstEvent << true;
    QTest::newRow("a key first repeated was held") << replaced(16, "E: 0.010000 0001 0120 0002") << 512
                                                   << StartFrom::FirstEvent << true;
}

void TestRecording::startValues()
{
    QFETCH(QByteArray, text);
    QFETCH(int, x);
    QFETCH(StartFrom, from);
    QFETCH(bool, triggerHeld);

    Recording r;
    QVERIFY(reads(text, &r));
    // Both axes have a start whatever its source, in the order of the axes, so entry 0 is X.
    QCOMPARE(r.axisStarts.size(), std::size_t(2));
    QCOMPARE(r.axisStarts[0].code, unsigned(ABS_X));
    QCOMPARE(r.axisStarts[0].value, x);
    QCOMPARE(r.axisStarts[0].from, from);
    QCOMPARE(r.startState().keyDown(BTN_TRIGGER), triggerHeld);
}

void TestRecording::badFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("says");

    // Cuts the last line in its middle: without its final 9 bytes it has neither its newline nor
    // all its fields.
    QByteArray cut = Small;
    cut.chop(9); // "E: 0.010000 0000 00"

    QTest::newRow("unknown line type") << replaced(4, "X: 00") << 4 << "unknown line \"X: 00\"";
    QTest::newRow("not a recording at all") << QByteArray("Input driver version is 1.0.1\n") << 1 << "unknown line";
    QTest::newRow("empty file") << QByteArray() << 1 << "empty file";
    QTest::newRow("other version") << replaced(1, "# EVEMU 2.0") << 1 << "version \"2.0\"";
    QTest::newRow("I: not hex") << replaced(3, "I: 0003 046d zz15 0110") << 3 << "I: BUS VENDOR PRODUCT VERSION";
    QTest::newRow("I: three numbers") << replaced(3, "I: 0003 046d c215") << 3 << "I: BUS VENDOR PRODUCT VERSION";
    QTest::newRow("I: five digits") << replaced(3, "I: 0003 046d c2150 0110") << 3 << "I: BUS VENDOR PRODUCT VERSION";
    // What is absent can be noticed only when the description ends. That is at the first event,
    // which the removed line moves from 14 to 13; in a file without events it is at the last line,
    // 12 in the row with no N: in a description.
    QTest::newRow("no N:") << removed(2) << 13 << "no N: line (the device's name) before the events";
    QTest::newRow("no I:") << removed(3) << 13 << "no I: line";
    QTest::newRow("no B:") << QByteArray("N: x\nI: 1 2 3 4\nE: 0.000000 0000 0000 0\n") << 3 << "no B: lines";
    QTest::newRow("no N: in a description") << removed(2).left(removed(2).indexOf("E:")) << 12
                                            << "no N: line (the device's name) in the file";
    QTest::newRow("a second N:") << inserted(3, "N: Other") << 3 << "a second N: line";
    // Bytes count up from code 0, the lowest bit first: bit 0 of the fifth byte is 4 * 8 = 32, or
    // 0x20, one past the last property.
    QTest::newRow("property beyond the last") << replaced(4, "P: 00 00 00 00 01") << 4 << "property 0x20";
    QTest::newRow("property byte not hex") << replaced(4, "P: 00 0g") << 4 << "\"0g\"";
    QTest::newRow("B: type beyond the last") << replaced(11, "B: 20 00") << 11 << "event type 0x20";
    // Bit 0 of the ninth byte is code 8 * 8 = 64, or 0x40, one past ABS_MAX. Zero bytes beyond the
    // range are another matter: it is the set bit that the message names.
    QTest::newRow("B: code beyond the type's")
        << replaced(11, "B: 03 00 00 00 00 00 00 00 00 01") << 11 << "sets code 0x40, beyond the last code of 0x03 (EV_ABS)";
    // All the fields are there, yet the line is refused. Without its newline a line cannot be told
    // from one cut short: a value of 10 could have been 1023.
    QTest::newRow("last line complete but for its newline") << QByteArray(Small).chopped(1) << 17
                                                            << "ends in the middle of this line";
    QTest::newRow("cut inside a B: byte") << QByteArray(Small).left(QByteArray(Small).indexOf("B: 00 0b") + 7) << 5
                                          << "ends in the middle of this line";
    QTest::newRow("A: code beyond the last axis") << replaced(13, "A: 40 0 1 0 0 0") << 13 << "axis 0x40";
    QTest::newRow("A: too few numbers") << replaced(13, "A: 01 0 1023") << 13 << "A: CODE MIN MAX FUZZ FLAT";
    QTest::newRow("A: not declared by B:") << inserted(14, "A: 02 0 255 0 0 0") << 14
                                           << "axis 0x02 (ABS_Z), which the B: 03 lines do not declare";
    QTest::newRow("declared axis without A:") << removed(13) << 13 << "axis 0x01 (ABS_Y) is declared";
    QTest::newRow("a second A: for an axis") << replaced(13, "A: 00 0 1 0 0 0") << 13 << "a second A: line";
    QTest::newRow("L: without a value") << inserted(14, "L: 00") << 14 << "L: CODE VALUE";
    QTest::newRow("description after the events") << QByteArray(Small) + "A: 02 0 1 0 0 0\n" << 18
                                                   << "A: line after the events";
    QTest::newRow("event of an undeclared type") << inserted(16, "E: 0.005000 0002 0000 0001") << 16
                                                 << "type 0x02 (EV_REL), which the B: 02 lines do not declare";
    QTest::newRow("event of an undeclared axis") << inserted(16, "E: 0.005000 0003 0002 0001") << 16
                                                 << "0x02 (ABS_Z) of type 0x03 (EV_ABS)";
    QTest::newRow("event of an undeclared key") << inserted(16, "E: 0.005000 0001 0121 0001") << 16
                                                << "0x121 (BTN_THUMB)";
    QTest::newRow("EV_SYN code beyond SYN_MAX") << inserted(16, "E: 0.005000 0000 0010 0000") << 16
                                                << "beyond SYN_MAX";
    QTest::newRow("event type beyond the last") << inserted(16, "E: 0.005000 0020 0000 0000") << 16
                                                 << "event type 0x20";
    QTest::newRow("seven digits of microseconds") << replaced(16, "E: 0.0100000 0001 0120 0001") << 16
                                                  << "1 to 6 digits of microseconds";
    QTest::newRow("time without a dot") << replaced(16, "E: 5 0001 0120 0001") << 16 << "SECONDS.MICROSECONDS";
    QTest::newRow("negative time") << replaced(16, "E: -1.000000 0001 0120 0001") << 16 << "seconds";
    // 4294967296 is 2^32, one more than the largest accepted number of seconds. The value row
    // below does the same with 2147483648, one above the largest signed 32-bit number.
    QTest::newRow("seconds past 32 bits") << replaced(16, "E: 4294967296.000000 0001 0120 0001") << 16
                                          << "seconds from 0 to 4294967295";
    QTest::newRow("value past 32 bits") << replaced(14, "E: 0.000000 0003 0000 2147483648") << 14 << "32-bit";
    QTest::newRow("value with a plus sign") << replaced(14, "E: 0.000000 0003 0000 +5") << 14 << "\"+5\"";
    QTest::newRow("value in hex") << replaced(14, "E: 0.000000 0003 0000 0x10") << 14 << "\"0x10\"";
    QTest::newRow("type of five digits") << replaced(14, "E: 0.000000 00003 0000 1") << 14 << "event type";
    QTest::newRow("an extra field") << replaced(14, "E: 0.000000 0003 0000 1 2") << 14
                                    << "E: SECONDS.MICROSECONDS TYPE CODE VALUE";
    QTest::newRow("cut in the middle of the last line") << cut << 17 << "ends in the middle of this line";
    QTest::newRow("a line too long") << replaced(2, "N: " + QByteArray(5000, 'x')) << 2 << "longer than 4096";
    // With "N: " the line has 4093 bytes, under the limit of 4096, so it passes the check on line
    // length and reaches the one on the name.
    QTest::newRow("a name too long to write back") << replaced(2, "N: " + QByteArray(4090, 'x')) << 2
                                                   << "name longer than 1024";
    // The length is given because a QByteArray made from a literal alone would end at the NUL, and
    // the byte under test would be lost.
    QTest::newRow("a NUL byte") << replaced(2, QByteArray("N: a\0b", 6)) << 2 << "NUL byte";
    QTest::newRow("bytes that are no text, quoted safely") << replaced(4, "\x1b[2J\xff: x") << 4
                                                          << "\"\\x1b[2J\\xff: x\"";
}

void TestRecording::badFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, says);

    Recording r;
    EvemuReader::Error error;
    QVERIFY(!EvemuReader::readText(std::string_view(text.constData(), std::size_t(text.size())), "stick.evemu", &r,
                                   &error));
    // The error carries the file and line as fields and again in its text, as "stick.evemu:4: "
    // before the message. Each row gives just a part of the message, enough to tell which check
    // refused the file.
    QCOMPARE(error.file, std::string("stick.evemu"));
    QCOMPARE(error.line, line);
    const QString text2 = QString::fromStdString(error.text());
    QVERIFY2(text2.startsWith(QStringLiteral("stick.evemu:%1: ").arg(line)), qPrintable(text2));
    QVERIFY2(text2.contains(says), qPrintable(text2));
}

void TestRecording::files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // More than a read's worth of lines, so that lines straddle reads.
    const Recording big = sweep();
    std::string text = EvemuWriter::text(big, "6.1.0");
    // Comment lines add size and change nothing in the recording, so the padded file still has to
    // give the events of the sweep.
    while (text.size() < 200000)
        text += "# padding, as a long comment block would be: " + std::string(60, '-') + "\n";
    const std::string path = dir.filePath("sweep.evemu").toStdString();
    std::ofstream(path, std::ios::binary) << text;
    Recording fromFile, fromText;
    EvemuReader::Error error;
    QVERIFY2(EvemuReader::readFile(path, &fromFile, &error), error.text().c_str());
    QVERIFY(EvemuReader::readText(text, path, &fromText, &error));
    // Reading in pieces and reading one text must agree. A line lost or split where two reads meet
    // would show as a difference here.
    QVERIFY(fromFile == fromText);
    QCOMPARE(fromFile.events.size(), big.events.size());

    // A file cut short names itself and its last line.
    const std::string cutPath = dir.filePath("cut.evemu").toStdString();
    std::ofstream(cutPath, std::ios::binary) << std::string(Small).substr(0, std::strlen(Small) - 9);
    QVERIFY(!EvemuReader::readFile(cutPath, &fromFile, &error));
    QCOMPARE(error.text(), cutPath + ":17: the file ends in the middle of this line, before its newline (cut short?)");

    // A long line is refused before it has all been read.
    const std::string longPath = dir.filePath("long.evemu").toStdString();
    std::ofstream(longPath, std::ios::binary) << "# EVEMU 1.3\nN: " << std::string(300000, 'x') << "\n";
    QVERIFY(!EvemuReader::readFile(longPath, &fromFile, &error));
    QCOMPARE(error.line, 2);

    const std::string missing = dir.filePath("missing.evemu").toStdString();
    QVERIFY(!EvemuReader::readFile(missing, &fromFile, &error));
    // An error of the file itself has no line, so the text goes straight from the path to the
    // message.
    QCOMPARE(error.text(), missing + ": cannot open: No such file or directory");
    // On Linux a directory can be opened for reading and fails at the first read with EISDIR, so
    // this goes through the read error and not the open error.
    QVERIFY(!EvemuReader::readFile(dir.path().toStdString(), &fromFile, &error));
    QCOMPARE(error.text(), dir.path().toStdString() + ": cannot read: Is a directory");
}

void TestRecording::writerFormat()
{
    // The values are chosen to show in the output: a newline in the name, a negative start, a hat
    // axis in the third mask byte, a type besides keys and axes, and times that do not begin at 0.
    const Recording r = Rec()
                            .name("Pad\nTwo")
                            .id(5, 0x54c, 0x268, 0x8111)
                            .abs(ABS_X, -32768, 32767, -5, 16, 128, 3)
                            .abs(ABS_HAT0X, -1, 1, 0)
                            .keys(BTN_SOUTH, 2)
                            .other(EV_MSC, MSC_SCAN)
                            .at(7000000)
                            .ev(EV_MSC, MSC_SCAN, 589825)
                            .ev(EV_KEY, BTN_SOUTH, 1)
                            .syn()
                            .at(7040000)
                            .ev(EV_ABS, ABS_HAT0X, -1)
                            .ev(EV_ABS, ABS_X, 1)
                            .syn()
                            .at(8004001)
                            .ev(EV_ABS, ABS_X, -32768)
                            .syn();
    const QString text = QString::fromStdString(EvemuWriter::text(r, "6.1.0-18-amd64"));
    const QStringList lines = text.split('\n');

    QCOMPARE(lines.value(0), QString("# EVEMU 1.3"));
    QCOMPARE(lines.value(1), QString("# Kernel: 6.1.0-18-amd64"));
    QVERIFY(lines.contains("# Input device name: \"Pad Two\""));
    QVERIFY(lines.contains("# Input device ID: bus 0x05 vendor 0x54c product 0x268 version 0x8111"));
    const qsizetype x = lines.indexOf("#     Event code 0 (ABS_X)");
    QVERIFY(x > 0);
    // The six lines after the code are joined and their blanks squeezed, so order and numbers are
    // checked but not the padding.
    QCOMPARE(lines.mid(x + 1, 6).join('|').simplified(),
             QString("# Value -5|# Min -32768|# Max 32767|# Fuzz 16|# Flat 128|# Resolution 3"));
    QVERIFY(lines.contains("#     Event code 4 (MSC_SCAN)"));
    QVERIFY(lines.contains("N: Pad Two"));
    QVERIFY(lines.contains("I: 0005 054c 0268 8111"));
    QVERIFY(lines.contains("P: 00 00 00 00 00 00 00 00"));
    // Adding EV_MSC, type 4, to the usual 0x0b sets bit 4 and gives 0x1b.
    QVERIFY(lines.contains("B: 00 1b 00 00 00 00 00 00 00"));
    // Masks are written in full, zeros included: keys have 768 codes, which are 96 bytes, or 12
    // lines of 8. EV_FF has 128 codes, so it takes two lines even for a device that has none.
    QCOMPARE(lines.filter(QRegularExpression("^B: 01( [0-9a-f]{2}){8}$")).size(), 12);
    // Code 0x130 is 304, which is 38 * 8, so it is bit 0 of byte 38, the seventh byte of the fifth
    // line. 0x131 is bit 1 beside it, and together they give 03.
    QVERIFY(lines.contains("B: 01 00 00 00 00 00 00 03 00")); // BTN_SOUTH, BTN_EAST: 0x130, 0x131
    QVERIFY(lines.contains("B: 03 01 00 01 00 00 00 00 00"));
    QVERIFY(lines.contains("B: 04 10 00 00 00 00 00 00 00"));
    QCOMPARE(lines.filter(QRegularExpression("^B: 15")).size(), 2);
    QVERIFY(lines.contains("A: 00 -32768 32767 16 128 3"));
    QVERIFY(lines.contains("A: 10 -1 1 0 0 0"));

    const QStringList events = lines.filter(QRegularExpression("^E: "));
    // Times count from the first event: 8004001 - 7000000 gives 1.004001. The value is padded to
    // four characters with the sign among them, so -1 is "-001". The note on a report gives the
    // whole milliseconds since the report before: 8004001 - 7040000 is 964001 us, shown as +964ms.
    const QStringList expected = {
        "E: 0.000000 0004 0004 589825\t# EV_MSC / MSC_SCAN             589825",
        "E: 0.000000 0001 0130 0001\t# EV_KEY / BTN_SOUTH            1",
        "E: 0.000000 0000 0000 0000\t# ------------ SYN_REPORT (0) ---------- +0ms",
        "E: 0.040000 0003 0010 -001\t# EV_ABS / ABS_HAT0X            -1",
        "E: 0.040000 0003 0000 0001\t# EV_ABS / ABS_X                1",
        "E: 0.040000 0000 0000 0000\t# ------------ SYN_REPORT (0) ---------- +40ms",
        "E: 1.004001 0003 0000 -32768\t# EV_ABS / ABS_X                -32768",
        "E: 1.004001 0000 0000 0000\t# ------------ SYN_REPORT (0) ---------- +964ms",
    };
    QCOMPARE(events, expected);

    // Streaming: events the description lacks are left out, so the file
    // always reads back; the first event written is time 0.
    std::ostringstream out;
    EvemuWriter writer(out);
    // Passes the description alone, without the recording's other codes, so EV_MSC is not declared
    // in this file although the recording above has it.
    writer.writeDescription(r.description, r.startState());
    QVERIFY(writer.writeEvent(500, EV_KEY, BTN_SOUTH, 1));
    QVERIFY(!writer.writeEvent(600, EV_MSC, MSC_SCAN, 1)); // not declared this time
    QVERIFY(!writer.writeEvent(600, EV_ABS, ABS_Y, 1));
    QVERIFY(!writer.writeEvent(600, EV_REL, REL_X, 1));
    QVERIFY(writer.writeEvent(600, EV_SYN, SYN_REPORT, 0));
    Recording back;
    QVERIFY(reads(QByteArray::fromStdString(out.str()), &back));
    // The first event, at 500, becomes 0 and the one at 600 becomes 100. The refused events left
    // no trace in the file.
    QCOMPARE(seenOf(back.events), seenOf({{0, EV_KEY, BTN_SOUTH, 1}, {100, EV_SYN, SYN_REPORT, 0}}));
}

void TestRecording::writerTimes_data()
{
    QTest::addColumn<QList<qint64>>("stamps");
    QTest::addColumn<QStringList>("times");

    QTest::newRow("in order") << QList<qint64>{5000000, 5000100, 6250000, 6250000}
                              << QStringList{"0.000000", "0.000100", "1.250000", "1.250000"};
    QTest::newRow("back, not before the first") << QList<qint64>{1000000, 3000000, 2500000, 4000001}
                                                << QStringList{"0.000000", "2.000000", "1.500000", "3.000001"};
    // 1999700 - 2000000 is -300 us, written "-0.000300". The sign stands before the whole number,
    // as a zero of seconds could not carry it otherwise.
    QTest::newRow("back before the first") << QList<qint64>{2000000, 1999700, 500000, 2000001}
                                           << QStringList{"0.000000", "-0.000300", "-1.500000", "0.000001"};
    // Another clock's stamp first (a wall clock), then the device's own.
    QTest::newRow("first on another clock") << QList<qint64>{1766130000123456, 81234567, 81235567}
                                            << QStringList{"0.000000", "-1766129918.888889", "-1766129918.887889"};
}

void TestRecording::writerTimes()
{
    // Times are from the first event written, as they came: never moved
    // to the first one's when they are earlier.
    QFETCH(QList<qint64>, stamps);
    QFETCH(QStringList, times);

    const Recording r = Rec().name("Times").abs(ABS_X, 0, 1023, 512);
    std::ostringstream out;
    EvemuWriter writer(out);
    writer.writeDescription(r.description, r.startState());
    // EV_SYN is accepted although the description lists only an axis, so these stamps can be
    // written without declaring anything more.
    for (qint64 us : stamps)
        QVERIFY(writer.writeEvent(us, EV_SYN, SYN_REPORT, 0));

    QStringList written;
    // The time is the second field of an E: line. It is taken from the text and not through the
    // reader, which refuses negative times.
    for (const QString &line : QString::fromStdString(out.str()).split('\n'))
        if (line.startsWith("E: "))
            written << line.section(' ', 1, 1);
    QCOMPARE(written, times);
}

void TestRecording::roundTrip_data()
{
    QTest::addColumn<Recording>("recording");

    QTest::newRow("flight stick, as evemu-record wrote it") << read(toolFile("flightstick.rec"));
    QTest::newRow("force-feedback wheel, as evemu-record wrote it") << read(toolFile("ffwheel.rec"));
    // Keys, axes and other codes are added in ascending order, because the masks in a file keep no
    // order and the result is compared as a vector. The ranges reach the limits of 32 bits and the
    // codes the last of their types, KEY_MAX and FF_MAX, where a mask one byte short would lose
    // them.
    QTest::newRow("pad: negative ranges, properties, resolution, other types")
        << Recording(Rec()
                         .name("Sony PLAYSTATION(R)3 Controller \xc3\xa9 #1  ")
                         .id(5, 0x54c, 0x268, 0x8111)
                         .abs(ABS_X, -32768, 32767, -129, 16, 128, 12)
                         .abs(ABS_RZ, 0, 255, 0)
                         .abs(ABS_MT_POSITION_X, INT32_MIN, INT32_MAX, INT32_MAX)
                         .keys(BTN_SOUTH, 15)
                         .keys(BTN_DPAD_UP, 4)
                         .keys(KEY_MAX, 1)
                         .property(INPUT_PROP_POINTER)
                         .property(INPUT_PROP_ACCELEROMETER)
                         .other(EV_MSC, MSC_SCAN)
                         .other(EV_REP, REP_PERIOD)
                         .other(EV_FF, FF_RUMBLE)
                         .other(EV_FF, FF_MAX)
                         .at(0)
                         .ev(EV_ABS, ABS_X, INT32_MIN)
                         .ev(EV_KEY, KEY_MAX, 1)
                         .ev(EV_FF, FF_RUMBLE, 3)
                         .syn()
                         .at(123456789)
                         .ev(EV_ABS, ABS_MT_POSITION_X, INT32_MAX)
                         .ev(EV_SYN, SYN_DROPPED, 0)
                         .syn());
    // The second report is the earliest, so its time becomes 0 and the first one's 1000000. No
    // time is negative, and the file can be read back.
    QTest::newRow("clock set back") << Recording(Rec()
                                                     .name("Back")
                                                     .abs(ABS_X, 0, 10, 5)
                                                     .at(2000000)
                                                     .ev(EV_ABS, ABS_X, 1)
                                                     .syn()
                                                     .at(1000000)
                                                     .ev(EV_ABS, ABS_X, 2)
                                                     .syn()
                                                     .at(3500000)
                                                     .syn());
    // The smallest case: an empty name, an axis whose range is the single value 5, and no event to
    // take a time from.
    QTest::newRow("at rest: no events") << Recording(Rec().name("").abs(ABS_X, 5, 5, 5).keys(BTN_TRIGGER, 1));
}

// Writes a recording, reads it back and compares the parts, then writes the result once more. The
// second text must equal the first, so nothing drifts however often a file is converted.
void TestRecording::roundTrip()
{
    QFETCH(Recording, recording);

    const std::string text = EvemuWriter::text(recording, "6.1.0");
    Recording back;
    QVERIFY(reads(QByteArray::fromStdString(text), &back));

    QVERIFY(back.description == recording.description);
    QVERIFY(back.otherCodes == recording.otherCodes);
    QVERIFY(back.keysDown == recording.keysDown);
    QCOMPARE(back.axisStarts.size(), recording.axisStarts.size());
    for (std::size_t i = 0; i < back.axisStarts.size(); ++i) {
        QCOMPARE(back.axisStarts[i].code, recording.axisStarts[i].code);
        QCOMPARE(back.axisStarts[i].value, recording.axisStarts[i].value);
        // The origin is not compared with the original's: a start taken from an event or a range
        // is written as a Value comment, and so is a header value when read.
        QCOMPARE(back.axisStarts[i].from, StartFrom::Header);
    }
    // Times are written from the earliest event.
    std::int64_t earliest = 0;
    // std::min_element() gives the end iterator for an empty range, which must not be
    // dereferenced, so a recording without events keeps 0. A whole recording is written from its
    // earliest event, unlike a stream, which counts from the first one written.
    if (!recording.events.empty())
        earliest = std::min_element(recording.events.begin(), recording.events.end(),
                                    [](const Event &a, const Event &b) { return a.us < b.us; })
                       ->us;
    QCOMPARE(seenOf(back.events), seenOf(recording.events, -earliest));
    // And what was read back writes the same text again.
    QCOMPARE(EvemuWriter::text(back, "6.1.0"), text);
}

void TestRecording::longNameWrittenCut()
{
    // A name from elsewhere than a file (a fixture, a future kernel) can be
    // longer than a file may hold; what is written must still read back.
    const Recording r(Rec().name(std::string(5000, 'n')).abs(ABS_X, 0, 10, 5));
    // The name comes back with exactly the reader's limit of characters. Writer and reader must
    // share that limit, or a file could be written that is then refused.
    Recording back;
    QVERIFY(reads(QByteArray::fromStdString(EvemuWriter::text(r, "6.1.0")), &back));
    QCOMPARE(back.description.name, std::string(EvemuReader::MaxNameLength, 'n'));
}

void TestRecording::recorderCounts()
{
    // What the recorder counts of what it writes: each event written, the
    // reports (libevdev's made-up one among them) and the losses, and the
    // time from the first event to the last.
    const Recording stick = Rec().name("Counted").abs(ABS_X, 0, 1023, 512).keys(BTN_TRIGGER, 1);
    QTemporaryDir dir;
    RecordingFile file;
    QCOMPARE(file.open(dir.filePath(QStringLiteral("counted.evemu")).toStdString(), false), 0);
    EventRecorder recorder(file, "6.1.0");
    QCOMPARE(recorder.begin(stick.description, stick.startState()), 0);
    struct Read {
        std::int64_t us;
        std::uint16_t type, code;
        int value;
        bool synthetic;
    };
    // Ten events, of which the undeclared EV_MSC one is left out, giving 9. The EV_SYN reports at
    // 1000000, 1004000 and 1020000 make 3, the middle one made up; SYN_DROPPED is 1 loss and no
    // report. The span is 1020000 - 1000000 = 20000.
    const Read read[] = {
        {1000000, EV_ABS, ABS_X, 100, false},       {1000000, EV_KEY, BTN_TRIGGER, 1, false},
        {1000000, EV_SYN, SYN_REPORT, 0, false},    {1004000, EV_ABS, ABS_X, 101, false},
        {1004000, EV_MSC, MSC_SCAN, 9, false},      {1004000, EV_SYN, SYN_DROPPED, 0, false},
        {1004000, EV_ABS, ABS_X, 300, true},        {1004000, EV_SYN, SYN_REPORT, 0, true},
        {1020000, EV_KEY, BTN_TRIGGER, 0, false},   {1020000, EV_SYN, SYN_REPORT, 0, false},
    };
    for (const Read &r : read) {
        input_event e{};
        e.input_event_sec = r.us / 1000000;
        e.input_event_usec = r.us % 1000000;
        e.type = r.type;
        e.code = r.code;
        e.value = r.value;
        recorder.deviceEvent(e, r.synthetic);
    }
    QCOMPARE(recorder.flush(), 0);
    QCOMPARE(recorder.counts().events, std::uint64_t(9)); // MSC_SCAN is not declared, so not written
    QCOMPARE(recorder.counts().reports, std::uint64_t(3));
    QCOMPARE(recorder.counts().dropped, std::uint64_t(1));
    QCOMPARE(recorder.counts().spanUs, std::int64_t(20000));
}

namespace {

// All of a file, or nothing when it cannot be read.
std::string contents(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    // A failure gives an empty string, so callers notice it through the comparison that follows.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

// The second line holds bytes 8 to 15 of the mask. FF_RUMBLE is 0x50, or 80, which is bit 0 of
// byte 10, and FF_PERIODIC is bit 1, giving 03; FF_SINE, 90, is bit 2 of byte 11, giving 04;
// FF_GAIN, 96, is bit 0 of byte 12, giving 01.
void TestRecording::recorderKeepsForceFeedback_data()
{
    QTest::addColumn<std::vector<unsigned>>("forceFeedback");
    QTest::addColumn<QStringList>("maskLines");

    // EV_FF's codes are 0x00 to 0x7f: two B: 15 lines of 8 bytes, the
    // effect types from 0x50 in the second.
    QTest::newRow("rumble pad") << std::vector<unsigned>{FF_RUMBLE, FF_PERIODIC, FF_SINE, FF_GAIN}
                                << QStringList{"B: 15 00 00 00 00 00 00 00 00", "B: 15 00 00 03 04 01 00 00 00"};
    QTest::newRow("wheel") << std::vector<unsigned>{FF_CONSTANT, FF_SPRING, FF_FRICTION, FF_DAMPER, FF_INERTIA,
                                                    FF_RAMP, FF_PERIODIC, FF_RUMBLE, FF_SQUARE, FF_TRIANGLE, FF_SINE,
                                                    FF_SAW_UP, FF_SAW_DOWN, FF_GAIN, FF_AUTOCENTER}
                           << QStringList{"B: 15 00 00 00 00 00 00 00 00", "B: 15 00 00 ff 1f 03 00 00 00"};
    QTest::newRow("first and last codes") << std::vector<unsigned>{0, FF_MAX}
                                          << QStringList{"B: 15 01 00 00 00 00 00 00 00",
                                                         "B: 15 00 00 00 00 00 00 00 80"};
    QTest::newRow("none") << std::vector<unsigned>{}
                          << QStringList{"B: 15 00 00 00 00 00 00 00 00", "B: 15 00 00 00 00 00 00 00 00"};
}

void TestRecording::recorderKeepsForceFeedback()
{
    // A device's force feedback, as the node declares it, is in what a
    // recording of it says about the device: its B: 15 lines, and the
    // EV_FF codes read back from the file.
    QFETCH(std::vector<unsigned>, forceFeedback);
    QFETCH(QStringList, maskLines);

    Recording wheel = Rec().name("Wheel").abs(ABS_X, 0, 65535, 32768).keys(BTN_TRIGGER, 2);
    // The codes are put into the description alone, not among the recording's other codes. begin()
    // gets just the description and the start state, so the B: 15 lines can come from nowhere
    // else.
    wheel.description.forceFeedback = forceFeedback;
    wheel.description.forceFeedbackEffects = 16;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("wheel.evemu")).toStdString();
    RecordingFile file;
    QCOMPARE(file.open(path, false), 0);
    EventRecorder recorder(file, "6.1.0");
    QCOMPARE(recorder.begin(wheel.description, wheel.startState()), 0);
    file.close();

    const QString text = QString::fromStdString(contents(path));
    QCOMPARE(text.split('\n').filter(QRegularExpression("^B: 15 ")), maskLines);

    Recording back;
    QVERIFY(reads(text.toUtf8(), &back));
    std::vector<unsigned> declared;
    for (const Recording::Code &c : back.otherCodes)
        if (c.type == EV_FF)
            declared.push_back(c.code);
    // Reading the mask gives codes in ascending order, while the row for the wheel lists them
    // otherwise. Both lists hold the same codes once this one is sorted.
    std::sort(forceFeedback.begin(), forceFeedback.end());
    QCOMPARE(declared, forceFeedback);
}

namespace {

// The size a file of this process may grow to, for as long as it lives: a
// write past it takes what fits and fails with EFBIG next, as on a disk
// that fills. SIGXFSZ, which would end the process, is ignored meanwhile.
class FileSizeLimit
{
public:
    // The limit holds for the whole process and any file it writes, so the object should live just
    // around the writes under test. What was in force before is saved first, to be put back at the
    // end.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Lowers the soft limit alone. The hard limit stays, which is what lets an ordinary
        // process raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The old limit goes back before the old handler, so there is no moment in which a write
        // could raise SIGXFSZ with its default action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    // Has to be checked: if the limit could not be set, the disk would not seem full and the test
    // would show nothing.
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace

void TestRecording::recorderFullDisk_data()
{
    // The file may grow to the end of the read `read` and `past` bytes
    // more (a negative past counts back from the end of the next read).
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("past");

    QTest::newRow("the first event's line cut") << 0 << 1;
    QTest::newRow("full at the end of a read") << 2 << 0;
    QTest::newRow("a line cut inside a read") << 2 << 40;
    // One byte short of the end of the fourth read, the one with the loss. Nearly all its lines
    // fit, and still none of them may stay or be counted.
    QTest::newRow("all of a read but its last newline") << 3 << -1;
}

void TestRecording::recorderFullDisk()
{
    // The disk fills while recording: the file ends on the last whole write
    // of a read, reads back, and the counts are of what it holds.
    QFETCH(int, read);
    QFETCH(int, past);

    const Recording stick = Rec().name("Full").abs(ABS_X, 0, 1023, 512).keys(BTN_TRIGGER, 1);
    // Five reads of ten reports, a loss in the fourth.
    std::vector<std::vector<input_event>> batches(5);
    std::int64_t us = 5000000;
    // Stamps each event with the current value of us, which the loop below raises by 1000 after
    // each report, so the events of one report share a time.
    auto add = [&](std::vector<input_event> &to, std::uint16_t type, std::uint16_t code, int value) {
        input_event e{};
        e.input_event_sec = us / 1000000;
        e.input_event_usec = us % 1000000;
        e.type = type;
        e.code = code;
        e.value = value;
        to.push_back(e);
    };
    // A read has 22 events: 10 of X, 2 of the trigger, pressed at k = 3 and let go at k = 6, and
    // 10 of EV_SYN. In the fourth read the one at k = 5 is SYN_DROPPED.
    for (std::size_t r = 0; r < batches.size(); ++r) {
        for (int k = 0; k < 10; ++k, us += 1000) {
            add(batches[r], EV_ABS, ABS_X, int(r * 10 + k));
            if (k == 3 || k == 6)
                add(batches[r], EV_KEY, BTN_TRIGGER, k == 3);
            add(batches[r], EV_SYN, r == 3 && k == 5 ? SYN_DROPPED : SYN_REPORT, 0);
        }
    }

    // Where each read ends in a file with room for all, and what it holds then.
    QTemporaryDir dir;
    const std::string whole = dir.filePath(QStringLiteral("whole.evemu")).toStdString();
    std::vector<off_t> ends;
    std::vector<EventRecorder::Counts> held;
    {
        RecordingFile file;
        QCOMPARE(file.open(whole, false), 0);
        EventRecorder recorder(file, "6.1.0");
        QCOMPARE(recorder.begin(stick.description, stick.startState()), 0);
        // Notes the size on disk and the counts together. The first call comes after begin(), so
        // ends[0] is the size of the description and ends[n] the size after n reads; held has the
        // same indexes.
        auto note = [&] {
            struct stat st {};
            QCOMPARE(stat(whole.c_str(), &st), 0);
            ends.push_back(st.st_size);
            held.push_back(recorder.counts());
        };
        note();
        for (const auto &events : batches) {
            for (const input_event &e : events)
                recorder.deviceEvent(e, false);
            QCOMPARE(recorder.flush(), 0);
            note();
        }
    }
    // room lies from the end of read number `read` up to, but not including, the end of the next.
    // The check below holds the rows to that, since otherwise a different read would be the one
    // that fails.
    const off_t room = past >= 0 ? ends[read] + past : ends[read + 1] + past;
    QVERIFY(room >= ends[read] && room < ends[read + 1]);

    const std::string path = dir.filePath(QStringLiteral("full.evemu")).toStdString();
    RecordingFile file;
    QCOMPARE(file.open(path, false), 0);
    EventRecorder recorder(file, "6.1.0");
    // The description is written before the limit is set, so it is whole in each row and only the
    // events meet the full disk.
    QCOMPARE(recorder.begin(stick.description, stick.startState()), 0);
    {
        FileSizeLimit limit(static_cast<rlim_t>(room));
        QVERIFY(limit.set());
        for (std::size_t r = 0; r < batches.size() && recorder.error() == 0; ++r) {
            for (const input_event &e : batches[r])
                recorder.deviceEvent(e, false);
            const int rc = recorder.flush();
            // The reads counted from 0 to read - 1 fit and return 0; number `read` fails with
            // -EFBIG, and the loop ends there because error() is then set.
            QCOMPARE(rc, r < std::size_t(read) ? 0 : -EFBIG);
        }
    }
    // The error stays, and nothing more is written.
    recorder.deviceEvent(batches[0][0], false);
    QCOMPARE(recorder.flush(), -EFBIG);
    file.close();

    const std::string text = contents(path);
    const std::string all = contents(whole);
    // The part of the failed read that did fit has to be gone again: the size is that after the
    // last good read, and the next line checks that the bytes are the same as in the full file.
    QCOMPARE(text.size(), std::size_t(ends[read]));
    QVERIFY(text == all.substr(0, text.size()));

    // The counts are the file's, counted from its lines.
    const QStringList lines = QString::fromStdString(text).split('\n');
    const auto eventLines = std::uint64_t(lines.filter(QRegularExpression("^E: ")).size());
    // Type 0000 with code 0000 is a report, with code 0003 a SYN_DROPPED. The loss is in the
    // fourth read, which no row gets into its file, so the count of losses must be 0 here.
    const auto reportLines = std::uint64_t(lines.filter(QRegularExpression("^E: \\S+ 0000 0000 ")).size());
    const auto lossLines = std::uint64_t(lines.filter(QRegularExpression("^E: \\S+ 0000 0003 ")).size());
    const EventRecorder::Counts counts = recorder.counts();
    QCOMPARE(counts.events, eventLines);
    QCOMPARE(counts.reports, reportLines);
    QCOMPARE(counts.dropped, lossLines);
    // The same figures as the recorder gave after this many reads with room for all, so a failed
    // read leaves no mark on the counts.
    QCOMPARE(counts.events, held[read].events);
    QCOMPARE(counts.spanUs, held[read].spanUs);

    Recording back;
    QVERIFY(reads(QByteArray::fromStdString(text), &back));
    QCOMPARE(std::uint64_t(back.events.size()), counts.events);
}

void TestRecording::replayFollowsTheFile()
{
    const Recording r = read(Steps);
    std::int64_t now = 1000000;
    Collector seen;
    // The clock is read through the lambda, and the replay begins at the value it has now,
    // 1000000. The false means that it plays once.
    RecordedJoysticks replay(r, "/tmp/steps.evemu", false, [&] { return now; });
    StateRecords records(replay);
    replay.watch(0, &seen);

    JoystickCapabilities caps{};
    QCOMPARE(records.capabilities(0, &caps), JoystickStatus::Ok);
    QCOMPARE(QByteArray(caps.name), QByteArray("Replayed Stick"));
    QCOMPARE(caps.buttonCount, 1u);
    QCOMPARE(caps.axisCount, 2u);

    // (time since the start, X, trigger, events handed over so far): each
    // report comes as long after the one before as recorded; the one
    // stamped before its predecessor comes with it.
    struct Step {
        std::int64_t at;
        int x;
        bool trigger;
        std::size_t events;
    };
    // The reports are stamped 0, 10, 30, 20 and 50 ms. The gaps are 10, 20, none for the step
    // back, and 30, so they are due at 0, 10, 30, 30 and 60 ms. The rows test the last microsecond
    // before and the moment itself; at 30 ms two reports come at once, and X goes to 400.
    const Step steps[] = {{0, 100, false, 2},      {9999, 100, false, 2},  {10000, 200, true, 5},
                          {29999, 200, true, 5},   {30000, 400, false, 10}, {59999, 400, false, 10},
                          {60000, 1023, false, 12}, {999999999, 1023, false, 12}};
    for (const Step &step : steps) {
        now = 1000000 + step.at;
        // Reading comes first: it hands over what is due at the new time, and position() then
        // tells the state this left.
        QCOMPARE(records.read(0), 0);
        JoystickPosition position{};
        QCOMPARE(records.position(0, &position), JoystickStatus::Ok);
        const JoystickPosition expected = expectedPosition(r, step.x, step.trigger);
        QCOMPARE(position.x, expected.x);
        QCOMPARE(position.y, expected.y);
        QCOMPARE(position.buttons, expected.buttons);
        QCOMPARE(replay.state(0)->absValue(ABS_X), step.x);
        QCOMPARE(seen.seen.size(), step.events);
    }
    QVERIFY(replay.finished());
    // With their recorded timestamps, the step back included.
    QCOMPARE(seen.seen, seenOf(r.events));
}

void TestRecording::replayLoops()
{
    const Recording r = read(Steps);
    std::int64_t now = 0;
    Collector seen;
    RecordedJoysticks replay(r, "steps.evemu", true, [&] { return now; });
    replay.watch(0, &seen);

    // The reports come 10, 20 and 30 ms apart (the step back aside), so the
    // next pass starts the median, 20 ms, after the last event: at 80 ms,
    // stamped 70 ms after the first pass's first (50 ms of timestamps and
    // the 20 ms pause).
    now = 79999;
    QCOMPARE(replay.readNow(0), 0);
    // One microsecond before the second pass, just the first has been seen, and a looping replay
    // is not finished although its file has been played to the end.
    QCOMPARE(seen.seen, seenOf(r.events));
    QVERIFY(!replay.finished());

    // The second pass begins at 80 ms and takes 60 ms, so at 140 ms its last report is due and the
    // third pass has not begun.
    now = 80000 + 60000;
    QCOMPARE(replay.readNow(0), 0);
    std::vector<Seen> second(seen.seen.begin() + std::ptrdiff_t(r.events.size()), seen.seen.end());
    // X went to 1023 and the trigger is up, as at the start; X is brought
    // back to 512 by a made-up report first.
    std::vector<Seen> expected = {{70000, EV_ABS, ABS_X, 512, true}, {70000, EV_SYN, SYN_REPORT, 0, true}};
    const std::vector<Seen> again = seenOf(r.events, 70000);
    expected.insert(expected.end(), again.begin(), again.end());
    QCOMPARE(second, expected);
    QCOMPARE(replay.state(0)->absValue(ABS_X), 1023);

    // Timestamps keep moving on pass after pass, the recorded step back
    // aside, and the state follows.
    now = 80000 * 50 + 60000;
    QCOMPARE(replay.readNow(0), 0);
    // 51 passes of 12 events and 2 made-up events before each pass but the first: 612 + 100 = 712.
    // One read delivers them all, however many passes it has to catch up on.
    QCOMPARE(seen.seen.size(), 51 * r.events.size() + 50 * 2);
    std::int64_t lastReport = -1;
    int stepsBack = 0;
    for (const Seen &s : seen.seen) {
        // Made-up reports are left out, so that just the device's own timestamps are compared. The
        // file steps back once, from 30 to 20 ms, and 51 passes give 51 steps; one more would mean
        // that a pass began before the last one ended.
        if (s.type == EV_SYN && !s.synthetic) {
            stepsBack += s.us < lastReport;
            lastReport = s.us;
        }
    }
    QCOMPARE(stepsBack, 51);
    QCOMPARE(seen.seen.back().us, std::int64_t(50 * 70000 + 50000));
}

void TestRecording::replayAtRest()
{
    // Everything before the first E: line, so the description keeps its header value of 512 for X,
    // while Y has neither a header value nor an event and starts at the middle, 511.
    const QByteArray describeOnly = QByteArray(Steps).left(QByteArray(Steps).indexOf("E:"));
    const Recording r = read(describeOnly);
    QVERIFY(r.events.empty());
    std::int64_t now = 0;
    Collector seen;
    RecordedJoysticks replay(r, "pad.evemu", true, [&] { return now; });
    replay.watch(0, &seen);

    // Finished from the beginning, even though it was asked to loop: a pass without events has no
    // length, and repeating it would never end.
    QVERIFY(replay.finished());
    now = 60 * 1000000;
    StateRecords records(replay);
    QCOMPARE(records.read(0), 0);
    JoystickPosition position{};
    QCOMPARE(records.position(0, &position), JoystickStatus::Ok);
    const JoystickPosition expected = expectedPosition(r, 512, false);
    QCOMPARE(position.x, expected.x);
    QCOMPARE(position.y, JoystickMapping::scale(511, *r.description.axis(ABS_Y)));
    QCOMPARE(replay.fastForward(), std::size_t(0));
    QVERIFY(seen.seen.empty());
    // Nothing will ever be due: the descriptor never turns readable.
    QVERIFY(!readable(replay.readableFd(0), 0));
}

void TestRecording::replayIds()
{
    std::int64_t now = 0;
    auto replay = std::make_unique<RecordedJoysticks>(read(Steps), "/home/me/stick.evemu", false,
                                                      [&] { return now; });
    QCOMPARE(replay->idCount(), 16u);

    JoystickPosition position{};
    JoystickCapabilities caps{};
    StateRecords records(*replay);
    // An ID in range but without a device is unplugged; 16, one past the last, and a null pointer
    // are errors of the caller. The replay has its one device at ID 0.
    QCOMPARE(records.position(1, &position), JoystickStatus::Unplugged);
    QCOMPARE(records.capabilities(15, &caps), JoystickStatus::Unplugged);
    QCOMPARE(records.position(16, &position), JoystickStatus::BadArgument);
    QCOMPARE(records.position(0, nullptr), JoystickStatus::BadArgument);
    // Serial 0 stands for no device, so the device's own must differ from it.
    QCOMPARE(replay->serial(1), std::uint64_t(0));
    QVERIFY(replay->serial(0) != 0);
    QVERIFY(!replay->state(1));
    QCOMPARE(replay->readNow(1), -ENODEV);
    QCOMPARE(replay->readableFd(1), -1);
    QVERIFY(replay->readableFd(0) >= 0);

    JoystickDevices::Info info;
    QVERIFY(!replay->describe(1, &info));
    QVERIFY(replay->describe(0, &info));
    QCOMPARE(info.devnode, std::string("/home/me/stick.evemu"));
    QVERIFY(info.description == replay->recording().description);
    QVERIFY(info.udevKinds == std::vector<std::string>{"joystick"});
    QCOMPARE(info.driver, std::string("recording"));

    const std::vector<NodeStatus> nodes = replay->nodes();
    QCOMPARE(nodes.size(), std::size_t(1));
    QCOMPARE(nodes[0].devnode, std::string("/home/me/stick.evemu"));
    QCOMPARE(nodes[0].id, 0);
    QCOMPARE(nodes[0].vendorProduct(), std::string("046d:c215"));
    QCOMPARE(nodes[0].verdictText(), std::string("ok"));

    // Watching stops at unwatch(), and a watcher hears of the end.
    Collector a, b;
    replay->watch(0, &a);
    // Taking away a watcher that was never added must leave the other in place; the read below
    // still hands its two events to a.
    replay->unwatch(&b);
    QCOMPARE(replay->readNow(0), 0);
    QCOMPARE(a.seen.size(), std::size_t(2));
    replay->unwatch(&a);
    // At 100 ms the whole file is due. The read plays it, but a was taken away and stays at 2
    // events.
    now = 100000;
    QCOMPARE(replay->readNow(0), 0);
    QCOMPARE(a.seen.size(), std::size_t(2));
    replay->watch(0, &b);
    // Ends the replay while b is watching. b hears of it and a, no longer a watcher, does not.
    // Both outlive the replay, which calls them at its end.
    replay.reset();
    QVERIFY(b.closing);
    QVERIFY(!a.closing);
}

void TestRecording::descriptorPace()
{
    // Reports at 0, 150 and 300 ms on the real clock: the descriptor turns
    // readable only once the next is due, and no event ever comes early.
    const Recording r = Rec()
                            .name("Paced")
                            .abs(ABS_X, 0, 1023, 512)
                            .at(9000000)
                            .ev(EV_ABS, ABS_X, 1)
                            .syn()
                            .at(9150000)
                            .ev(EV_ABS, ABS_X, 2)
                            .syn()
                            .at(9300000)
                            .ev(EV_ABS, ABS_X, 3)
                            .syn();
    // Taken before the replay exists, so the time measured from here is never less than the
    // replay's own. A slow start can then not make a punctual event look early.
    const std::int64_t before = RecordedJoysticks::steadyMicros();
    Collector seen;
    RecordedJoysticks replay(r, "paced.evemu");
    const int fd = replay.readableFd(0);
    std::vector<std::int64_t> early;
    // Gathers early events for a check after the loop: a QVERIFY in here would return from the
    // lambda alone and let the test run on.
    seen.onEvent = [&](const Seen &s) {
        const std::int64_t due = s.us - 9000000;
        if (RecordedJoysticks::steadyMicros() - before < due)
            early.push_back(s.us);
    };
    replay.watch(0, &seen);

    for (int report = 1; report <= 3; ++report) {
        QVERIFY2(readable(fd, 10000), "the descriptor did not turn readable");
        const std::int64_t due = (report - 1) * 150000;
        QVERIFY(RecordedJoysticks::steadyMicros() - before >= due);
        QCOMPARE(replay.readNow(0), 0);
        // At least this many and not exactly: on a busy machine two reports may be due by the time
        // of the read.
        QVERIFY(seen.seen.size() >= std::size_t(2 * report));
        // Read: not readable again until the next report is due.
        if (readable(fd, 0))
            QVERIFY(RecordedJoysticks::steadyMicros() - before >= due + 150000);
        // A read with nothing due hands nothing over.
        const std::size_t count = seen.seen.size();
        QCOMPARE(replay.readNow(0), 0);
        if (seen.seen.size() != count)
            QVERIFY(RecordedJoysticks::steadyMicros() - before >= due + 150000);
        // If a late read has already taken all six events, the descriptor will not turn readable
        // again, and another turn of the loop would wait 10 s and fail.
        if (seen.seen.size() == 6)
            break;
    }
    QCOMPARE(seen.seen, seenOf(r.events));
    QVERIFY(early.empty());
    QVERIFY(replay.finished());
    QVERIFY(!readable(fd, 0));
}

void TestRecording::fastForward()
{
    // A report at once, with the recorded timestamps, gives the figures the
    // paced replay gives.
    const Recording r = sweep();

    std::int64_t fastNow = 0;
    Collector fastSeen;
    RecordedJoysticks fast(r, "sweep.evemu", false, [&] { return fastNow; });
    fast.watch(0, &fastSeen);
    QCOMPARE(fast.fastForward(), r.events.size());
    QVERIFY(fast.finished());
    QCOMPARE(fastNow, std::int64_t(0));

    std::int64_t now = 0;
    Collector pacedSeen;
    RecordedJoysticks paced(r, "sweep.evemu", false, [&] { return now; });
    std::vector<std::int64_t> pacedReadAt;
    // Gives the time of reading on the scale of the recorded stamps, which begin at 5000000. All
    // events handed over in one read get the same time.
    pacedSeen.onEvent = [&](const Seen &) { pacedReadAt.push_back(5000000 + now); };
    paced.watch(0, &pacedSeen);
    while (!paced.finished()) {
        // 4 ms does not divide the 10 ms between reports, so reads come late by varying amounts:
        // the report due at 10 ms is read at 12, the one due at 20 ms at 20.
        now += 4000; // a read every 4 ms
        paced.readNow(0);
    }
    QCOMPARE(fastSeen.seen, pacedSeen.seen);
    QCOMPARE(fastSeen.seen, seenOf(r.events));

    // The fast replay has no reading time of its own that means anything, so each event counts as
    // read at the moment it was stamped.
    std::vector<std::int64_t> ownTime;
    for (const Seen &s : fastSeen.seen)
        ownTime.push_back(s.us);
    const DeviceStats::Snapshot a = statsOf(r, fastSeen.seen, ownTime);
    const DeviceStats::Snapshot b = statsOf(r, pacedSeen.seen, pacedReadAt);
    QCOMPARE(a.reports.reports, std::int64_t(200));
    QCOMPARE(a.reports.reports, b.reports.reports);
    // The intervals must agree although the reading times do not, so they have to come from the
    // recorded stamps.
    QCOMPARE(a.reports.intervalP50, b.reports.intervalP50);
    QCOMPARE(a.reports.intervalP99, b.reports.intervalP99);
    QCOMPARE(a.reports.reportsPerSecond, b.reports.reportsPerSecond);
    QCOMPARE(a.reports.clockSteps, std::int64_t(0));
    QCOMPARE(b.reports.clockSteps, std::int64_t(0));
    QCOMPARE(a.axes[0].largestJump, b.axes[0].largestJump);
    QCOMPARE(a.axes[0].stddev, b.axes[0].stddev);
    QCOMPARE(a.buttons[0].presses, 1);
    // The trigger, down for 10 ms, is a short press; the thumb button, down for 300 ms, is a press
    // but not a short one.
    QCOMPARE(a.buttons[0].shortPresses, 1);
    QCOMPARE(b.buttons[0].shortPresses, 1);
    QCOMPARE(a.buttons[1].shortPresses, 0);
    QCOMPARE(b.buttons[1].presses, 1);
}

void TestRecording::fastForwardSpan()
{
    // The first half second of the sweep: the reports due by 500 ms.
    const Recording r = sweep();
    std::int64_t now = 0;
    Collector seen;
    RecordedJoysticks replay(r, "sweep.evemu", false, [&] { return now; });
    replay.watch(0, &seen);
    // The limit is included: the report with k = 50 is stamped 5000000 + 500000 and is the last to
    // come.
    replay.fastForward(500000);
    QVERIFY(!seen.seen.empty());
    QCOMPARE(seen.seen.back().us, std::int64_t(5500000));
    QCOMPARE(seen.seen.back().type, unsigned(EV_SYN));
    QVERIFY(!replay.finished());
    // The rest keeps its pace from there.
    now = 9999;
    replay.readNow(0);
    QCOMPARE(seen.seen.back().us, std::int64_t(5500000));
    now = 10000;
    replay.readNow(0);
    QCOMPARE(seen.seen.back().us, std::int64_t(5510000));

    // Looping, a span runs on through the passes, timestamps moving on.
    std::int64_t loopNow = 0;
    Collector loopSeen;
    RecordedJoysticks looped(r, "sweep.evemu", true, [&] { return loopNow; });
    looped.watch(0, &loopSeen);
    looped.fastForward(5 * 1000000);
    std::size_t reports = 0;
    std::int64_t last = 0;
    for (const Seen &s : loopSeen.seen) {
        QVERIFY(s.us >= last);
        last = s.us;
        // Adds 1 for each report from the file and 0 otherwise. The reports that bring the device
        // back to its start between passes are made up and left out.
        reports += s.type == EV_SYN && !s.synthetic;
    }
    // Passes of 2 s (1.99 s and a 10 ms pause): two whole ones, then the
    // reports due by 5 s into the third, at 4 s + 10 ms * k.
    QCOMPARE(reports, std::size_t(200 + 200 + 101));
    QCOMPARE(last, std::int64_t(5000000 + 4000000 + 1000000));
}

QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
