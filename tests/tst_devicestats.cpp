// The frames events are gathered into, and the device statistics from
// known event sequences: noise over the last second, largest jumps, lowest
// and highest, presses and short presses, report rates and intervals,
// drops, reset, and the event clock.
#include "deviceclock.h"
#include "devicestats.h"
#include "eventscript.h"
#include "frameassembler.h"

#include <QTest>

#include <linux/input-event-codes.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Micros counts microseconds, so a fraction of a millisecond survives down to that unit and
// anything finer is cut off towards zero: ms(1.5) gives 1500.
constexpr Micros ms(double milliseconds)
{
    return static_cast<Micros>(milliseconds * 1000);
}

// Event sequences as the statistics take them: at(t) sets the time of
// the events that follow.
using Events = EventScript;

// The host's steady clock as the reader saw it: in step with the events'
// clock until from, then behind it by lag (the event clock jumped ahead
// by lag at from while the host's time went on).
struct HostClock {
    // By default no event time reaches this limit, so a HostClock left as {} keeps the host's time
    // equal to the event's time throughout.
    Micros from = std::numeric_limits<Micros>::max();
    Micros lag = 0;
};

// An event of a script as the reader hands it over.
InputEvent asRead(const EventScript::TimedEvent &t, HostClock host)
{
    InputEvent e = inputEvent(t.inputEvent(), t.synthetic);
    // The event at from itself already gets the lag. With HostClock{ms(3001), ms(2001)}, an event
    // stamped 3001 ms counts as read at 1000 ms, while one stamped 3000 ms keeps its own time.
    e.readAt = t.us >= host.from ? t.us - host.lag : t.us;
    return e;
}

// The statistics as the details' watch feeds them: each event into a
// frame assembler set up like them, each frame it hands on into the
// statistics.
struct FedStats : DeviceStats {
    // Base and assembler must be built from the same start, because frames name axes and buttons
    // by index only. With different starts an index would point at another control in the
    // statistics.
    explicit FedStats(const DeviceStart &start) : DeviceStats(start), frames(start) {}
    FrameAssembler frames;
};

// May be called several times on the same stats: the assembler lives in it, so time, held buttons
// and a pending loss carry over from one call to the next.
void feed(FedStats &stats, const Events &events, HostClock host = {})
{
    // The assembler returns null until an event completes a frame, so events of a report that is
    // never closed do not reach the statistics. Each frame is taken at once, before the next feed
    // call.
    for (const EventScript::TimedEvent &t : events.timed())
        if (const Frame *frame = stats.frames.feed(asRead(t, host)))
            stats.take(*frame);
}

// (event time, host time) pairs for the clock.
using Observations = QList<QPair<qint64, qint64>>;

// A stick with X and Y resting at 512 and two buttons up.
const DeviceStart &stickStart()
{
    // The order here fixes the indices used throughout the tests: axis 0 is X and 1 is Y, button 0
    // is the trigger and 1 the thumb button. The object is built on first use and then shared, so
    // it must stay constant.
    static const DeviceStart start({{.code = ABS_X, .value = 512}, {.code = ABS_Y, .value = 512}},
                                   {{BTN_TRIGGER, false}, {BTN_THUMB, false}});
    return start;
}

FedStats stick()
{
    return FedStats(stickStart());
}

// What an assembler set up for the stick hands on, a frame a line: its
// time, the axes and buttons it holds, and what it is or follows.
QString framesOf(const Events &events, HostClock host)
{
    // Both name lists are looked up by frame index and must keep the order and length of
    // stickStart(); a control added there needs a name here too.
    static const char *const axes[] = {"X", "Y"};
    static const char *const buttons[] = {"TRIGGER", "THUMB"};
    FrameAssembler frames(stickStart());
    QStringList lines;
    for (const EventScript::TimedEvent &t : events.timed()) {
        const Frame *frame = frames.feed(asRead(t, host));
        if (!frame)
            continue;
        // Times are kept in microseconds and printed in milliseconds as a double, so 3001000 reads
        // "3001 ms". The order in which parts are appended from here on is the order the expected
        // strings must use.
        QStringList parts{QStringLiteral("%1 ms").arg(double(frame->time) / 1000)};
        if (frame->kind == Frame::Kind::Loss)
            parts << QStringLiteral("lost");
        for (const Frame::Axis &a : frame->axes)
            parts << QStringLiteral("%1=%2%3")
                         .arg(axes[a.index])
                         .arg(a.value)
                         .arg(a.events > 1 ? QStringLiteral(" (%1 events)").arg(a.events) : QString());
        // Every change in the frame is listed, in the order it came, so a button that goes down
        // and up within one report appears twice.
        for (const Frame::Button &b : frame->buttons)
            parts << QStringLiteral("%1 %2").arg(buttons[b.index], b.down ? "down" : "up");
        if (frame->synthetic)
            parts << QStringLiteral("made up");
        if (frame->afterLoss)
            parts << QStringLiteral("after a loss");
        if (frame->clockStepped)
            parts << QStringLiteral("clock stepped");
        // A frame without changes or flags still makes a line, holding its time alone.
        lines << parts.join(", ");
    }
    return lines.join('\n');
}

} // namespace

// Qt Test stores table columns as QVariant, which needs these types declared as metatypes. The
// macro has to stand at global scope, hence after the unnamed namespace, and before the first use
// in addColumn or QFETCH.
Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(HostClock)
Q_DECLARE_METATYPE(std::optional<Micros>)

class TestDeviceStats : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in order of declaration. A slot ending in _data is not a test
    // itself: it fills the table for the slot of the same name, which then runs once for each row.
    void frames_data();
    void frames();
    void startLeavesOutCodes();
    void noise_data();
    void noise();
    void jumpsAndExtremes_data();
    void jumpsAndExtremes();
    void presses_data();
    void presses();
    void reports_data();
    void reports();
    void pausesAndClockSteps_data();
    void pausesAndClockSteps();
    void resetClearsWhatWasSeen();
    void unknownCodesAreIgnored();
    void clock_data();
    void clock();
};

void TestDeviceStats::frames_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<HostClock>("host");
    QTest::addColumn<QString>("frames");

    QTest::newRow("nothing sent") << Events() << HostClock() << "";
    QTest::newRow("an axis sent three times in a report: its last value, three events")
        << Events().atUs(ms(1)).abs(ABS_X, 900).abs(ABS_Y, 300).abs(ABS_X, 700).abs(ABS_X, 520).syn() << HostClock()
        << "1 ms, X=520 (3 events), Y=300";
    // Only the report marker closes a frame: the X and trigger events at 2 ms have no marker after
    // them, so nothing of them may show.
    QTest::newRow("a report still open is not handed on")
        << Events().atUs(ms(1)).abs(ABS_X, 1).syn().atUs(ms(2)).abs(ABS_X, 9).key(BTN_TRIGGER, 1) << HostClock()
        << "1 ms, X=1";
    // X=100 and the trigger press at 2 ms were gathered before the drop and are thrown away with
    // it. The loss is a frame of its own, and only the first report after it carries the mark; the
    // one at 4 ms is plain again.
    QTest::newRow("a drop in mid-report loses its first part; the next report follows a loss")
        << Events().atUs(ms(1)).abs(ABS_X, 515).syn().atUs(ms(2)).abs(ABS_X, 100).key(BTN_TRIGGER, 1).dropped()
               .atUs(ms(3)).abs(ABS_Y, 400).syn().atUs(ms(4)).abs(ABS_X, 101).syn()
        << HostClock() << "1 ms, X=515\n2 ms, lost\n3 ms, Y=400, after a loss\n4 ms, X=101";
    // The made-up report is the one that follows the loss and uses up the mark, so the real report
    // at 5 ms counts as directly following it.
    QTest::newRow("libevdev's resynchronisation is made up; the report after it follows directly")
        << Events().atUs(ms(1)).abs(ABS_X, 515).syn().atUs(ms(2)).dropped().synthetic(EV_ABS, ABS_X, 900)
               .synthetic(EV_KEY, BTN_TRIGGER, 1).synthetic(EV_SYN, SYN_REPORT, 0)
               .atUs(ms(5)).abs(ABS_X, 905).syn()
        << HostClock()
        << "1 ms, X=515\n2 ms, lost\n2 ms, X=900, TRIGGER down, made up, after a loss\n5 ms, X=905";
    // Only the report that goes back from 10 to 4 ms is marked. The next one is compared with 4
    // ms, not with the highest time seen, so 5 ms is ordinary progress.
    QTest::newRow("a report stamped before the previous one: a clock step")
        << Events().atUs(ms(10)).abs(ABS_X, 1).syn().atUs(ms(4)).abs(ABS_X, 2).syn().atUs(ms(5)).abs(ABS_X, 3).syn()
        << HostClock() << "10 ms, X=1\n4 ms, X=2, clock stepped\n5 ms, X=3";
    // No new atUs before the second report, so both are stamped 10 ms. The comparison for a step
    // back must be strict.
    QTest::newRow("the same time again is no step")
        << Events().atUs(ms(10)).abs(ABS_X, 1).syn().abs(ABS_X, 2).syn() << HostClock()
        << "10 ms, X=1\n10 ms, X=2";
    // The events are 3001 ms apart but were read 3001 - 2001 = 1000 ms apart, so the clocks differ
    // by 2001 ms. Together with the next row this pins the limit: a difference above 2 s is a
    // step, exactly 2 s is not.
    QTest::newRow("the clock ran 2.001 s ahead of the host's: a step")
        << Events().atUs(0).abs(ABS_X, 1).syn().atUs(ms(3001)).abs(ABS_X, 2).syn()
        << HostClock{ms(3001), ms(2001)} << "0 ms, X=1\n3001 ms, X=2, clock stepped";
    QTest::newRow("the clock ran 2 s ahead of the host's: no step")
        << Events().atUs(0).abs(ABS_X, 1).syn().atUs(ms(3000)).abs(ABS_X, 2).syn()
        << HostClock{ms(3000), ms(2000)} << "0 ms, X=1\n3000 ms, X=2";
    // It is the difference between the two clocks that counts, not the length of the gap: both
    // advance by 10 s here, which leaves a difference of zero.
    QTest::newRow("ten seconds of rest on both clocks: no step")
        << Events().atUs(0).abs(ABS_X, 1).syn().atUs(ms(10000)).abs(ABS_X, 2).syn() << HostClock()
        << "0 ms, X=1\n10000 ms, X=2";
    // Value 2 is the kernel's key repeat. Its report is still handed on, as an empty frame at 2
    // ms, because a report took place even though no button changed.
    QTest::newRow("key repeat is no change; down and up in one report are both kept")
        << Events().atUs(ms(1)).key(BTN_TRIGGER, 1).syn().atUs(ms(2)).key(BTN_TRIGGER, 2).syn()
               .atUs(ms(3)).key(BTN_TRIGGER, 0).key(BTN_THUMB, 1).key(BTN_THUMB, 0).syn()
        << HostClock() << "1 ms, TRIGGER down\n2 ms\n3 ms, TRIGGER up, THUMB down, THUMB up";
    // ABS_MAX + 1 and KEY_MAX + 5 lie beyond the valid codes and must not be used as an index into
    // a table. SYN_CONFIG is a sync event but does not end the report, so Y still lands in the one
    // frame at 1 ms.
    QTest::newRow("codes not set up are left out")
        << Events().atUs(ms(1)).abs(ABS_Z, 7).abs(ABS_MAX + 1, 3).key(BTN_BASE, 1).key(KEY_MAX + 5, 1)
               .event(EV_REL, REL_X, 4).event(EV_SYN, SYN_CONFIG, 0).abs(ABS_Y, 513).syn()
        << HostClock() << "1 ms, Y=513";
}

void TestDeviceStats::frames()
{
    QFETCH(Events, events);
    QFETCH(HostClock, host);
    QFETCH(QString, frames);

    QCOMPARE(framesOf(events, host), frames);
}

void TestDeviceStats::startLeavesOutCodes()
{
    // ABS_CNT and KEY_CNT are one past the last valid code and are left out. Of a code given twice
    // the first entry wins: ABS_RX keeps 1, not 2, and BTN_THUMB stays down. What remains keeps
    // the order given, not the order of the codes.
    const DeviceStart start({{.code = ABS_RX, .value = 1}, {.code = ABS_CNT}, {.code = ABS_RX, .value = 2},
                             {.code = ABS_X, .value = 3}},
                            {{KEY_CNT, true}, {BTN_THUMB, true}, {BTN_TRIGGER, false}, {BTN_THUMB, false}});
    QCOMPARE(start.axes().size(), std::size_t(2));
    QCOMPARE(start.axes()[0].code, unsigned(ABS_RX));
    QCOMPARE(start.axes()[0].value, 1);
    QCOMPARE(start.axes()[1].code, unsigned(ABS_X));
    QCOMPARE(start.buttons().size(), std::size_t(2));
    QCOMPARE(start.buttons()[0].code, unsigned(BTN_THUMB));
    QVERIFY(start.buttons()[0].down);
    QCOMPARE(start.buttons()[1].code, unsigned(BTN_TRIGGER));
}

void TestDeviceStats::noise_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<Micros>("now");
    QTest::addColumn<double>("stddev");
    QTest::addColumn<qint64>("peakToPeak");
    QTest::addColumn<int>("eventsPerSecond");

    QTest::newRow("at rest, nothing sent") << Events() << ms(5000) << 0.0 << qint64(0) << 0;
    // Each value is held for 1 ms, so 0 and 10 share the second equally: mean 5, deviation 5.
    // There are 1001 events, but the one at time 0 lies on the edge of the window and is not
    // counted, which leaves 1000.
    QTest::newRow("0 and 10 in turn every millisecond")
        << Events().absReports(ABS_X, 0, ms(1), 1001, [](int k) { return k % 2 ? 0 : 10; }) << ms(1000) << 5.0
        << qint64(10) << 1000;
    // Values weigh by how long they were held, not by how often they were sent: 500 ms at 100 and
    // 500 ms at 300 give a mean of 200 and a deviation of 100.
    QTest::newRow("half the second at 100, half at 300")
        << Events().atUs(0).abs(ABS_X, 100).syn().atUs(ms(500)).abs(ABS_X, 300).syn() << ms(1000) << 100.0
        << qint64(200) << 1;
    // 612 for 1 ms of the 500 watched: p(1 - p) * 100^2 with p = 1/500,
    // not padded with the start value before the device was first seen.
    QTest::newRow("a 1 ms spike of 100 in half a second watched weighs a five-hundredth")
        << Events().atUs(ms(500)).abs(ABS_X, 612).syn().atUs(ms(501)).abs(ABS_X, 512).syn() << ms(1000)
        << std::sqrt(0.002 * 0.998) * 100 << qint64(100) << 2;
    // Only the stretch after the step counts, a constant 600, so the earlier 0 and 10 must leave
    // no trace. Its first report opens the window, and the 499 after it in 499 ms make a rate of
    // 1000 a second.
    QTest::newRow("a clock set back a minute starts the second afresh")
        << Events()
               .absReports(ABS_X, ms(60000), ms(1), 1000, [](int k) { return k % 2 ? 0 : 10; })
               .absReports(ABS_X, ms(1000), ms(1), 500, [](int) { return 600; })
        << ms(1499) << 0.0 << qint64(0) << 1000;
    // The window runs from 500 to 1500 ms. The value in force when it opens is the 512 set at 101
    // ms, so the spike to 900 adds nothing.
    QTest::newRow("what lies before the last second is forgotten")
        << Events().atUs(ms(100)).abs(ABS_X, 900).syn().atUs(ms(101)).abs(ABS_X, 512).syn() << ms(1500) << 0.0
        << qint64(0) << 0;
    // The window opens at 200 ms with X at 0, held for 800 ms, then 40 for 200 ms: a deviation of
    // sqrt(0.8 * 0.2) * 40 = 16. The event at 200 ms is on the edge, so only the one at 1000 ms is
    // counted.
    QTest::newRow("held from before the second, changed within it")
        << Events().atUs(ms(200)).abs(ABS_X, 0).syn().atUs(ms(1000)).abs(ABS_X, 40).syn() << ms(1200)
        << std::sqrt(0.8 * 0.2) * 40 << qint64(40) << 1;
    QTest::newRow("reports of the other axis do not count")
        << Events().absReports(ABS_Y, ms(1), ms(1), 500, [](int k) { return k; }) << ms(1000) << 0.0 << qint64(0)
        << 0;
    // The first report at 10 ms opens the window; 99 more over 990 ms make 100 a second, although
    // the value never leaves 512.
    QTest::newRow("the same value sent again is an event but no change")
        << Events().absReports(ABS_X, ms(10), ms(10), 100, [](int) { return 512; }) << ms(1000) << 0.0
        << qint64(0) << 100;
}

void TestDeviceStats::noise()
{
    QFETCH(Events, events);
    QFETCH(Micros, now);
    QFETCH(double, stddev);
    QFETCH(qint64, peakToPeak);
    QFETCH(int, eventsPerSecond);

    // A fresh stick for each row, so no history leaks from one row into the next.
    FedStats stats = stick();
    feed(stats, events);
    const AxisStats::Figures x = stats.snapshot(now).axes.at(0);
    // The deviation comes out of floating-point sums and a square root, so it is compared within a
    // tolerance; the counts and the peak to peak are integers and must match exactly. A failure
    // prints the value with 12 digits.
    QVERIFY2(std::abs(x.stddev - stddev) < 1e-9, qPrintable(QString::number(x.stddev, 'g', 12)));
    QCOMPARE(x.peakToPeak, peakToPeak);
    QCOMPARE(x.eventsPerSecond, eventsPerSecond);
}

void TestDeviceStats::jumpsAndExtremes_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::addColumn<qint64>("largestJump");

    // The start value is already the lowest and highest, so the extremes are defined before the
    // first event.
    QTest::newRow("nothing sent: the resting value") << Events() << 512 << 512 << 512 << qint64(0);
    // 512 to 520, 600 and 590: the jumps are taken by size, whichever way they go, and the largest
    // is 80.
    QTest::newRow("steps of 8, 80 and 10")
        << Events().atUs(ms(1)).abs(ABS_X, 520).syn().atUs(ms(2)).abs(ABS_X, 600).syn().atUs(ms(3)).abs(ABS_X, 590).syn()
        << 590 << 512 << 600 << qint64(80);
    QTest::newRow("a spike and back: two jumps of 300")
        << Events().atUs(ms(1)).abs(ABS_X, 812).syn().atUs(ms(2)).abs(ABS_X, 512).syn() << 512 << 512 << 812
        << qint64(300);
    // The jump from -32768 to 32767 is 65535, more than a 16-bit value holds with its sign, and
    // larger than the first one, from 512 to -32768, which is 33280.
    QTest::newRow("full range, signed")
        << Events().atUs(ms(1)).abs(ABS_X, -32768).syn().atUs(ms(2)).abs(ABS_X, 32767).syn() << 32767 << -32768
        << 32767 << qint64(65535);
    // The 900 is overwritten before the report closes, so it counts neither as the highest value
    // nor as a jump: from 512 to 520 is 8.
    QTest::newRow("twice in one report: from the previous report to the last value")
        << Events().atUs(ms(1)).abs(ABS_X, 900).abs(ABS_X, 520).syn() << 520 << 512 << 520 << qint64(8);
    QTest::newRow("no report yet: nothing taken")
        << Events().atUs(ms(1)).abs(ABS_X, 900) << 512 << 512 << 512 << qint64(0);
    // The 100 is lost with the open report, and the way from 515 to the made-up 900 is not
    // measured. The 900 is still the base for what follows: 900 to 905 is 5, which beats the first
    // jump of 512 to 515.
    QTest::newRow("a drop in between is no jump")
        << Events().atUs(ms(1)).abs(ABS_X, 515).syn().atUs(ms(2)).abs(ABS_X, 100).dropped()
               .synthetic(EV_ABS, ABS_X, 900).synthetic(EV_SYN, SYN_REPORT, 0)
               .atUs(ms(40)).abs(ABS_X, 905).syn()
        << 905 << 512 << 905 << qint64(5);
}

void TestDeviceStats::jumpsAndExtremes()
{
    QFETCH(Events, events);
    QFETCH(int, value);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(qint64, largestJump);

    FedStats stats = stick();
    feed(stats, events);
    const AxisStats::Figures x = stats.snapshot().axes.at(0);
    QCOMPARE(x.value, value);
    QCOMPARE(x.lowest, lowest);
    QCOMPARE(x.highest, highest);
    QCOMPARE(x.largestJump, largestJump);
    QCOMPARE(stats.snapshot().axes.at(1).largestJump, qint64(0)); // Y never moved
}

void TestDeviceStats::presses_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("shortPresses");

    // Presses the trigger at 100 ms and lets it go length microseconds later, each in a report of
    // its own. The rows below close in on the limit: 24999 microseconds is short, 25000 is not.
    auto press = [](Micros length) {
        return Events().atUs(ms(100)).key(BTN_TRIGGER, 1).syn().atUs(ms(100) + length).key(BTN_TRIGGER, 0).syn();
    };
    QTest::newRow("24 ms is short") << press(ms(24)) << false << 1 << 1;
    QTest::newRow("25 ms is not") << press(ms(25)) << false << 1 << 0;
    QTest::newRow("24.999 ms is short") << press(ms(24) + 999) << false << 1 << 1;
    QTest::newRow("5 ms is short") << press(ms(5)) << false << 1 << 1;
    QTest::newRow("200 ms is not") << press(ms(200)) << false << 1 << 0;
    // A length of zero is a valid length and counts as short; it is not the same as an unknown
    // one.
    QTest::newRow("down and up in one report")
        << Events().atUs(ms(100)).key(BTN_TRIGGER, 1).key(BTN_TRIGGER, 0).syn() << false << 1 << 1;
    // A press counts as soon as the button goes down, while its length is judged only on release.
    QTest::newRow("still held") << Events().atUs(ms(100)).key(BTN_TRIGGER, 1).syn() << true << 1 << 0;
    QTest::newRow("key repeat is no press")
        << Events().atUs(ms(100)).key(BTN_TRIGGER, 1).syn().atUs(ms(110)).key(BTN_TRIGGER, 2).syn()
               .atUs(ms(300)).key(BTN_TRIGGER, 0).syn()
        << false << 1 << 0;
    // The lengths are 3, 2, 19 and 200 ms. The 3 ms pauses between the bounces do not join them
    // into one press.
    QTest::newRow("chattering: three short, one long")
        << Events().atUs(ms(0)).key(BTN_TRIGGER, 1).syn().atUs(ms(3)).key(BTN_TRIGGER, 0).syn()
               .atUs(ms(6)).key(BTN_TRIGGER, 1).syn().atUs(ms(8)).key(BTN_TRIGGER, 0).syn()
               .atUs(ms(11)).key(BTN_TRIGGER, 1).syn().atUs(ms(30)).key(BTN_TRIGGER, 0).syn()
               .atUs(ms(500)).key(BTN_TRIGGER, 1).syn().atUs(ms(700)).key(BTN_TRIGGER, 0).syn()
        << false << 4 << 3;
    // When the button really went down is unknown, so the 5 ms from the made-up press to the
    // release must not make it a short one. The press itself is counted.
    QTest::newRow("a press made up after a drop has no length")
        << Events().atUs(ms(100)).dropped().synthetic(EV_KEY, BTN_TRIGGER, 1).synthetic(EV_SYN, SYN_REPORT, 0)
               .atUs(ms(105)).key(BTN_TRIGGER, 0).syn()
        << false << 1 << 0;
    // The stamps give 1100 - 2000 = -900 ms. Compared with the limit as it stands, a negative
    // length would pass for a short press.
    QTest::newRow("held 100 ms across a clock set back a second: not short")
        << Events().atUs(ms(2000)).key(BTN_TRIGGER, 1).syn().atUs(ms(1100)).key(BTN_TRIGGER, 0).syn() << false << 1
        << 0;
    QTest::newRow("the other button's events do not count")
        << Events().atUs(ms(100)).key(BTN_THUMB, 1).syn().atUs(ms(101)).key(BTN_THUMB, 0).syn() << false << 0 << 0;
}

void TestDeviceStats::presses()
{
    QFETCH(Events, events);
    QFETCH(bool, down);
    QFETCH(int, presses);
    QFETCH(int, shortPresses);

    FedStats stats = stick();
    feed(stats, events);
    const ButtonStats::Figures trigger = stats.snapshot().buttons.at(0);
    QCOMPARE(trigger.down, down);
    QCOMPARE(trigger.presses, presses);
    QCOMPARE(trigger.shortPresses, shortPresses);
}

void TestDeviceStats::reports_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<Micros>("now");
    QTest::addColumn<qint64>("reports");
    QTest::addColumn<int>("perSecond");
    QTest::addColumn<std::optional<Micros>>("p50");
    QTest::addColumn<std::optional<Micros>>("p99");
    QTest::addColumn<qint64>("lost");

    // The first report comes at period, not at 0, so the last one is at count * period:
    // every(ms(10), 100) ends at 1000 ms.
    auto every = [](Micros period, int count) {
        return Events().absReports(ABS_X, period, period, count, [](int k) { return k; });
    };
    QTest::newRow("none") << Events() << ms(1000) << qint64(0) << 0 << std::optional<Micros>()
                          << std::optional<Micros>() << qint64(0);
    // A single report has nothing to be measured against, so the percentiles are empty rather than
    // zero, and the rate is 0.
    QTest::newRow("one: no interval, no rate yet") << every(ms(1), 1) << ms(1) << qint64(1) << 0
                                                   << std::optional<Micros>() << std::optional<Micros>() << qint64(0);
    // The rate is scaled to the time watched while that is under a second: 30 reports after the
    // first in 300 ms make 100 a second.
    QTest::newRow("100 a second watched for 0.3 s")
        << Events().absReports(ABS_X, 0, ms(10), 31, [](int k) { return k; }) << ms(300) << qint64(31) << 100
        << std::optional<Micros>(ms(10)) << std::optional<Micros>(ms(10)) << qint64(0);
    QTest::newRow("1000 a second") << every(ms(1), 1000) << ms(1000) << qint64(1000) << 1000
                                   << std::optional<Micros>(ms(1)) << std::optional<Micros>(ms(1)) << qint64(0);
    // The total keeps all 3000 reports, the rate just the 1000 after 2000 ms.
    QTest::newRow("1000 a second, counted over the last second only")
        << every(ms(1), 3000) << ms(3000) << qint64(3000) << 1000 << std::optional<Micros>(ms(1))
        << std::optional<Micros>(ms(1)) << qint64(0);
    // The window follows the time asked for, not the last report: from 500 to 1500 ms it holds the
    // reports at 510 to 1000 ms, which are 50.
    QTest::newRow("a device that fell silent half a second ago")
        << every(ms(10), 100) << ms(1500) << qint64(100) << 50 << std::optional<Micros>(ms(10))
        << std::optional<Micros>(ms(10)) << qint64(0);

    // 100 intervals: 99 of 10 ms and one of 30 ms, then two of 30 ms.
    Events oneLate = every(ms(10), 100);
    oneLate.atUs(ms(1030)).abs(ABS_X, 0).syn();
    // Of 100 sorted intervals the 99th is still 10 ms. The window from 30 to 1030 ms holds 97
    // reports of the series and the late one, 98 together.
    QTest::newRow("one late report in a hundred: p99 keeps the period")
        << oneLate << ms(1030) << qint64(101) << 98 << std::optional<Micros>(ms(10))
        << std::optional<Micros>(ms(10)) << qint64(0);
    // 99 reports end at 990 ms and give 98 intervals of 10 ms; 1020 and 1050 ms add two of 30 ms,
    // so the 99th of the hundred is a late one.
    Events twoLate = every(ms(10), 99);
    twoLate.atUs(ms(1020)).abs(ABS_X, 0).syn().atUs(ms(1050)).abs(ABS_X, 1).syn();
    QTest::newRow("two late reports in a hundred: p99 is late")
        << twoLate << ms(1050) << qint64(101) << 96 << std::optional<Micros>(ms(10))
        << std::optional<Micros>(ms(30)) << qint64(0);

    // The made-up report is not counted, which leaves four. The intervals are 1 ms and 2 ms, the
    // 48 ms across the drop is left out, and p50 of two is the lower one. The rate is 3 reports
    // after the first in 51 ms, 58.8 rounded to 59.
    QTest::newRow("a drop counts a loss, and its gap is no interval")
        << Events().atUs(ms(1)).abs(ABS_X, 1).syn().atUs(ms(2)).abs(ABS_X, 2).syn().atUs(ms(3)).dropped()
               .synthetic(EV_ABS, ABS_X, 9).synthetic(EV_SYN, SYN_REPORT, 0)
               .atUs(ms(50)).abs(ABS_X, 10).syn().atUs(ms(52)).abs(ABS_X, 11).syn()
        << ms(52) << qint64(4) << 59 << std::optional<Micros>(ms(1)) << std::optional<Micros>(ms(2)) << qint64(1);
    QTest::newRow("two drops, two losses")
        << Events().atUs(ms(1)).dropped().atUs(ms(2)).dropped() << ms(2) << qint64(0) << 0 << std::optional<Micros>()
        << std::optional<Micros>() << qint64(2);
    QTest::newRow("a report stamped before the previous one is no interval")
        << Events().atUs(ms(10)).abs(ABS_X, 1).syn().atUs(ms(4)).abs(ABS_X, 2).syn() << ms(10) << qint64(2) << 0
        << std::optional<Micros>() << std::optional<Micros>() << qint64(0);
}

void TestDeviceStats::pausesAndClockSteps_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<HostClock>("host");
    QTest::addColumn<int>("perSecond");
    QTest::addColumn<std::optional<Micros>>("p50");
    QTest::addColumn<std::optional<Micros>>("p99");
    QTest::addColumn<qint64>("pauses");
    QTest::addColumn<std::optional<Micros>>("longestPause");
    QTest::addColumn<qint64>("clockSteps");

    const auto x = [](int k) { return k % 1000; };
    // Each part lasts 999 ms from its first to its last report and the next starts 2999 ms after
    // it started, so the gap is exactly 2000 ms. Four parts have three gaps between them.
    Events paused;
    for (int part = 0; part < 4; ++part)
        paused.absReports(ABS_X, part * ms(2999), ms(1), 1000, x);
    QTest::newRow("1000 a second with three 2 s pauses")
        << paused << HostClock() << 1000 << std::optional<Micros>(ms(1)) << std::optional<Micros>(ms(1))
        << qint64(3) << std::optional<Micros>(ms(2000)) << qint64(0);
    // Moved in twenty short strokes: 200 ms rests between them are pauses,
    // a 60 ms gap within a stroke an interval of such a device.
    Events strokes;
    // Ten reports 8 ms apart span 72 ms, and a stroke starts every 272 ms, which leaves 200 ms of
    // rest, 19 times.
    for (int stroke = 0; stroke < 20; ++stroke)
        strokes.absReports(ABS_X, stroke * ms(272), ms(8), 10, x);
    // One more report 60 ms after the last stroke ends, at 5300 ms. The last second then holds
    // strokes 16 to 19 and this report: 41. With 180 intervals of 8 ms and one of 60 ms, p99 stays
    // at 8 ms.
    strokes.absReports(ABS_X, ms(19 * 272 + 72 + 60), ms(8), 1, x);
    QTest::newRow("125 a second, moved in strokes with rests")
        << strokes << HostClock() << 41 << std::optional<Micros>(ms(8)) << std::optional<Micros>(ms(8))
        << qint64(19) << std::optional<Micros>(ms(200)) << qint64(0);
    // The last second starts afresh after the step, so the rate comes from the second run alone:
    // 999 reports after its first in 999 ms.
    QTest::newRow("the clock set back a minute: one step, no interval across it")
        << Events().absReports(ABS_X, ms(60000), ms(1), 1000, x).absReports(ABS_X, ms(1000), ms(1), 1000, x)
        << HostClock() << 1000 << std::optional<Micros>(ms(1)) << std::optional<Micros>(ms(1)) << qint64(0)
        << std::optional<Micros>() << qint64(1);
    // The event clock goes from 999 to 3601000 ms, while the reader saw 999 and then 1001 ms. That
    // gap must be counted as a step and not also as a pause.
    QTest::newRow("the clock set ahead an hour while the host's time went on: a step, no pause")
        << Events().absReports(ABS_X, 0, ms(1), 1000, x).absReports(ABS_X, ms(3601000), ms(1), 1000, x)
        << HostClock{ms(3601000), ms(3600000) - ms(1)} << 1000 << std::optional<Micros>(ms(1))
        << std::optional<Micros>(ms(1)) << qint64(0) << std::optional<Micros>() << qint64(1);
    // From 999 to 11000 ms is 10001 ms on both clocks, so it is a real pause and is reported in
    // full.
    QTest::newRow("ten seconds of rest on both clocks: a pause, no step")
        << Events().absReports(ABS_X, 0, ms(1), 1000, x).absReports(ABS_X, ms(11000), ms(1), 1000, x)
        << HostClock() << 1000 << std::optional<Micros>(ms(1)) << std::optional<Micros>(ms(1)) << qint64(1)
        << std::optional<Micros>(ms(10001)) << qint64(0);
}

void TestDeviceStats::pausesAndClockSteps()
{
    QFETCH(Events, events);
    QFETCH(HostClock, host);
    QFETCH(int, perSecond);
    QFETCH(std::optional<Micros>, p50);
    QFETCH(std::optional<Micros>, p99);
    QFETCH(qint64, pauses);
    QFETCH(std::optional<Micros>, longestPause);
    QFETCH(qint64, clockSteps);

    FedStats stats = stick();
    feed(stats, events, host);
    // No time is passed here, unlike in noise() and reports(), so the expected rates rely on the
    // snapshot choosing a time that fits the events' clock after a step.
    const DeviceStats::Snapshot s = stats.snapshot();
    QCOMPARE(s.reports.reportsPerSecond, perSecond);
    QCOMPARE(s.reports.intervalP50, p50);
    QCOMPARE(s.reports.intervalP99, p99);
    QCOMPARE(s.reports.pauses, pauses);
    QCOMPARE(s.reports.longestPause, longestPause);
    QCOMPARE(s.reports.clockSteps, clockSteps);
    // However the clock went, the last second holds no more than a second.
    QVERIFY(s.axes.at(0).eventsPerSecond <= 1000);
}

void TestDeviceStats::reports()
{
    QFETCH(Events, events);
    QFETCH(Micros, now);
    QFETCH(qint64, reports);
    QFETCH(int, perSecond);
    QFETCH(std::optional<Micros>, p50);
    QFETCH(std::optional<Micros>, p99);
    QFETCH(qint64, lost);

    FedStats stats = stick();
    feed(stats, events);
    const ReportStats::Figures r = stats.snapshot(now).reports;
    QCOMPARE(r.reports, reports);
    QCOMPARE(r.reportsPerSecond, perSecond);
    // Comparing the optionals themselves keeps "no interval yet" apart from an interval of 0.
    QCOMPARE(r.intervalP50, p50);
    QCOMPARE(r.intervalP99, p99);
    QCOMPARE(r.lost, lost);
}

void TestDeviceStats::resetClearsWhatWasSeen()
{
    FedStats stats = stick();
    // Leaves something behind for the reset to clear: jumps of 412, 800 and 300, a trigger press
    // of 10 ms, a thumb button still held and one loss.
    feed(stats, Events()
                    .atUs(ms(0)).abs(ABS_X, 100).key(BTN_TRIGGER, 1).syn()
                    .atUs(ms(10)).abs(ABS_X, 900).key(BTN_TRIGGER, 0).syn()
                    .atUs(ms(20)).abs(ABS_X, 600).key(BTN_THUMB, 1).syn()
                    .atUs(ms(30)).dropped());
    // The current state survives a reset: X stays at 600 and becomes the new lowest and highest,
    // and the held button stays down.
    stats.reset();
    DeviceStats::Snapshot s = stats.snapshot(ms(30));
    QCOMPARE(s.axes[0].value, 600);
    QCOMPARE(s.axes[0].lowest, 600);
    QCOMPARE(s.axes[0].highest, 600);
    QCOMPARE(s.axes[0].largestJump, qint64(0));
    QCOMPARE(s.buttons[0].presses, 0);
    QCOMPARE(s.buttons[0].shortPresses, 0);
    QVERIFY(s.buttons[1].down); // held through the reset
    QCOMPARE(s.reports.reports, qint64(0));
    QCOMPARE(s.reports.lost, qint64(0));
    QCOMPARE(s.reports.intervalP50, std::optional<Micros>());
    // The last second is no "since": it still holds the moves, two
    // reports after the first over the 30 ms watched.
    QCOMPARE(s.axes[0].peakToPeak, qint64(900 - 100));
    // 2 reports in 30 ms are 66.7 a second, rounded to the nearest rather than cut off.
    QCOMPARE(s.reports.reportsPerSecond, 67);

    // A press that began before the reset is not counted, nor its length.
    feed(stats, Events().atUs(ms(35)).key(BTN_THUMB, 0).syn().atUs(ms(40)).abs(ABS_X, 650).syn());
    // The thumb button was held from 20 to 35 ms, short enough to count had the press begun after
    // the reset. The report at 35 ms is the one that follows the loss and has no X in it, so X at
    // 40 ms is measured from 600 as a jump of 50.
    s = stats.snapshot();
    QCOMPARE(s.buttons[1].presses, 0);
    QCOMPARE(s.buttons[1].shortPresses, 0);
    QCOMPARE(s.axes[0].highest, 650);
    QCOMPARE(s.axes[0].largestJump, qint64(50));
    QCOMPARE(s.reports.intervalP50, std::optional<Micros>(ms(5)));
}

void TestDeviceStats::unknownCodesAreIgnored()
{
    FedStats stats = stick();
    // Foreign codes share a report with one known axis, to show that they neither spoil the report
    // nor land on another control's index: X moves, Y and both buttons stay as they were, and one
    // report is counted.
    feed(stats, Events().atUs(ms(1)).abs(ABS_Z, 7).abs(ABS_MAX + 1, 3).key(BTN_BASE, 1).key(KEY_MAX + 5, 1)
                    .abs(ABS_X, 513).syn());
    const DeviceStats::Snapshot s = stats.snapshot();
    QCOMPARE(s.axes.size(), std::size_t(2));
    QCOMPARE(s.axes[0].value, 513);
    QCOMPARE(s.axes[1].value, 512);
    QCOMPARE(s.buttons.size(), std::size_t(2));
    QCOMPARE(s.buttons[0].presses + s.buttons[1].presses, 0);
    QCOMPARE(s.reports.reports, qint64(1));
}

void TestDeviceStats::clock_data()
{
    QTest::addColumn<Observations>("observed");
    QTest::addColumn<qint64>("host");
    QTest::addColumn<std::optional<Micros>>("now");

    using Seen = Observations;
    // Without an observation there is no base to count from, so the answer is empty instead of the
    // host's time.
    QTest::newRow("nothing seen") << Seen() << qint64(5000) << std::optional<Micros>();
    // The host time passed since the event was seen is added to the event's time: 1000000 + (2070
    // - 70) = 1002000.
    QTest::newRow("time goes on after the last event")
        << Seen{{1000000, 70}} << qint64(2070) << std::optional<Micros>(1002000);
    // 1000500 + (1600 - 600) = 1001500. Counting from the first pair would give 1001530 instead,
    // so the row tells the two apart.
    QTest::newRow("the latest event counts")
        << Seen{{1000000, 70}, {1000500, 600}} << qint64(1600) << std::optional<Micros>(1001500);
    // The host's time lies 100 before the reading; the difference is taken as zero, so the clock
    // does not run back behind the event.
    QTest::newRow("asked before it was read: the event's own time")
        << Seen{{1000000, 500}} << qint64(400) << std::optional<Micros>(1000000);
}

void TestDeviceStats::clock()
{
    QFETCH(Observations, observed);
    QFETCH(qint64, host);
    QFETCH(std::optional<Micros>, now);

    DeviceClock c;
    // Pairs are observed in list order, and the last one given is the one that counts.
    for (const auto &[event, seenAt] : observed)
        c.observe(event, seenAt);
    QCOMPARE(c.now(host), now);
}

// The tests need neither an application object nor an event loop, so this main creates none. The
// moc output is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_APPLESS_MAIN(TestDeviceStats)
#include "tst_devicestats.moc"
