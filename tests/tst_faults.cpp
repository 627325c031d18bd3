// Faults the program must live through, against devices emulated like the
// kernel's evdev: a joystick unplugged and plugged back over and over while
// another device comes and goes, reports lost to a full queue, and reads
// that fail without the device going away. Runs under umockdev-wrapper.
// glib names a struct member "signals", which Qt defines as a keyword:
// umockdev (and with it glib) comes before any Qt header.
#include <umockdev.h>

#include "emulatedevdevnode.h"
#include "umockdevguard.h"
#include "eventobserver.h"
#include "evdevjoysticks.h"
#include "mainwindow.h"
#include "processusage.h"
#include "staterecords.h"

#include <QApplication>
#include <QtTest>

#include <linux/input.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr auto Patience = std::chrono::seconds(10);

EventScript::Report report(std::initializer_list<EventScript::Event> events)
{
    EventScript::Report r;
    r.events = events;
    return r;
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void replugCycles();
    void lostReports_data();
    void lostReports();
    void failingRead();
    void eventsOnTheMonotonicClock();
    void settingTheClock_data();
    void settingTheClock();
    void reportsBeforeTheClockIsSet();

private:
    std::unique_ptr<EmulatedEvdevNode> plug(const char *name, int number);
    QString tick();
    JoystickStatus pos(JoystickPosition *info);

    UMockdevTestbed *m_testbed = nullptr;
    std::unique_ptr<EvdevJoysticks> m_joysticks;
    std::unique_ptr<MainWindow> m_mainWindow;
};

void TestFaults::initTestCase()
{
    skipUnlessUnderUmockdev();
}

void TestFaults::init()
{
    m_testbed = umockdev_testbed_new();
}

void TestFaults::cleanup()
{
    m_mainWindow.reset();
    m_joysticks.reset();
    g_object_unref(m_testbed);
    m_testbed = nullptr;
}

std::unique_ptr<EmulatedEvdevNode> TestFaults::plug(const char *name, int number)
{
    auto node = std::make_unique<EmulatedEvdevNode>(m_testbed, FixtureDevice::named(name), number);
    if (!node->ok())
        qFatal("%s", node->error().c_str());
    return node;
}

// One tick of the window on ID 0, by hand: the status it leaves.
QString TestFaults::tick()
{
    m_mainWindow->tick();
    return m_mainWindow->statusLabel()->text();
}

JoystickStatus TestFaults::pos(JoystickPosition *info)
{
    // As the window's tick asks: read, then the record.
    *info = JoystickPosition{};
    StateRecords records(*m_joysticks);
    records.read(0);
    return records.position(0, info);
}

void TestFaults::replugCycles()
{
    const QString stickOk = QStringLiteral("Status : OK, Name : [Logitech Logitech Extreme 3D]");
    const QString bad = QStringLiteral("Status : BAD");
    constexpr int WarmUp = 20, Cycles = 200;
    // umockdev keeps a little of every node it ever emulated. Measure that
    // share first, with the same devices plugged and unplugged as often,
    // and nobody reading them.
    long harnessGrowth = 0;
    for (int cycle = 0; cycle < WarmUp + Cycles; ++cycle) {
        if (cycle == WarmUp)
            harnessGrowth = -rssKb();
        plug("flightstick", 1000 + cycle)->unplug();
        if (cycle % 2)
            plug("gamepad", 2000 + cycle)->unplug();
    }
    harnessGrowth += rssKb();

    auto stick = plug("flightstick", 3);
    auto pad = plug("gamepad", 4);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    m_mainWindow = std::make_unique<MainWindow>(*m_joysticks);
    m_mainWindow->tickTimer().stop(); // every tick is ours
    QCOMPARE(tick(), stickOk);
    QCOMPARE(m_joysticks->devnode(1), "/dev/input/event4");

    int fdsBefore = 0;
    long rssBefore = 0;
    for (int cycle = 0; cycle < WarmUp + Cycles; ++cycle) {
        if (cycle == WarmUp) {
            fdsBefore = openFds(UmockdevFds::LeftOut);
            rssBefore = rssKb();
        }
        // Gone: the very next tick says so, since reads fail with ENODEV.
        stick->unplug();
        QCOMPARE(tick(), bad);
        stick.reset();
        // The second device comes and goes meanwhile, keeping its own ID.
        if (pad) {
            pad->unplug();
            pad.reset();
        } else {
            pad = plug("gamepad", 300 + cycle);
        }
        QCOMPARE(tick(), bad);

        // Back, on a node of another number (umockdev cannot reuse one):
        // until the news arrives the ID stays empty, then it is the stick's
        // again.
        stick = plug("flightstick", 20 + cycle);
        QString status;
        QTRY_VERIFY2_WITH_TIMEOUT((status = tick()) == stickOk, qPrintable(status), 5000);

        // It reads as a live device: a press reaches the position record.
        const int button = cycle % 12;
        stick->send(report({{EV_KEY, unsigned(BTN_TRIGGER + button), 1}}));
        JoystickPosition info{};
        QTRY_VERIFY_WITH_TIMEOUT(pos(&info) == JoystickStatus::Ok && info.buttons == 1u << button, 5000);
        if (pad) {
            const std::string padNode = pad->devnode();
            QTRY_COMPARE_WITH_TIMEOUT(m_joysticks->devnode(1), padNode, 5000);
        }
    }
    // Settle the last news, then compare: nothing left open, no growth.
    QTRY_VERIFY(m_joysticks->devnode(1) == (pad ? pad->devnode() : std::string()));
    const int fdsAfter = openFds(UmockdevFds::LeftOut);
    const long rssAfter = rssKb();
    const long growth = rssAfter - rssBefore;
    qInfo("descriptors %d -> %d; RSS %ld -> %ld kB over %d cycles, of which umockdev's own %ld kB", fdsBefore,
          fdsAfter, rssBefore, rssAfter, Cycles, harnessGrowth);
    QCOMPARE(fdsAfter, fdsBefore);
    // What is left once umockdev's share is taken off must be noise (a few
    // pages of the allocator), not a leak per device.
    QVERIFY2(growth - harnessGrowth < 256, qPrintable(QString::number(growth - harnessGrowth)));
}

void TestFaults::lostReports_data()
{
    QTest::addColumn<bool>("overflow");
    QTest::newRow("a report lost on purpose") << false;
    QTest::newRow("a queue that overflows while nobody reads") << true;
}

void TestFaults::lostReports()
{
    QFETCH(bool, overflow);
    auto stick = plug("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    JoystickCapabilities caps{};
    QCOMPARE(StateRecords(*m_joysticks).capabilities(0, &caps), JoystickStatus::Ok);
    stick->send(report({{EV_ABS, ABS_X, 0}}));
    JoystickPosition info{};
    QTRY_VERIFY(pos(&info) == JoystickStatus::Ok && info.x == caps.xMin);

    // The stick goes to full right with the trigger down, and the reader
    // never sees those events: only SYN_DROPPED tells of them.
    if (overflow) {
        for (int i = 0; i < 200; ++i)
            stick->send(report({{EV_ABS, ABS_X, 1023 - i % 2}, {EV_ABS, ABS_Y, i % 2}}));
        stick->send(report({{EV_ABS, ABS_X, 1023}, {EV_KEY, BTN_TRIGGER, 1}}));
    } else {
        EventScript::Report lost = report({{EV_ABS, ABS_X, 1023}, {EV_KEY, BTN_TRIGGER, 1}});
        lost.lost = true;
        stick->send(lost);
    }
    QVERIFY(stick->overflows() > 0);
    // A later report that is delivered moves only the throttle.
    stick->send(report({{EV_ABS, ABS_THROTTLE, 0}}));

    // The state afterwards is the device's, as libevdev asks it after the
    // drop, not what the reader last saw.
    QTRY_VERIFY(pos(&info) == JoystickStatus::Ok && info.z == caps.zMin);
    QCOMPARE(info.x, caps.xMax);
    QCOMPARE(info.buttons, 1u);
}

void TestFaults::failingRead()
{
    auto stick = plug("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    m_mainWindow = std::make_unique<MainWindow>(*m_joysticks);
    m_mainWindow->tickTimer().stop();
    const QString ok = QStringLiteral("Status : OK, Name : [Logitech Logitech Extreme 3D]");
    QCOMPARE(tick(), ok);

    for (int error : {EIO, EINVAL, EINTR}) {
        stick->failReads(error);
        // The driver's thread reads the node once it has a report (one
        // that changes something, or the node passes on nothing), and
        // meets the failure; the first tick after that tells it.
        stick->send(report({{EV_ABS, ABS_Y, 100 + error}, {EV_KEY, BTN_THUMB, error == EINTR ? 0 : 1}}));
        QString told;
        QVERIFY(QTest::qWaitFor([&] { return (told = tick()) != ok; }));
        QCOMPARE(told, QStringLiteral("UNABLE TO QUERRY DATA!"));
        // The device is still there, and the next tick reads it again.
        QCOMPARE(tick(), ok);
        JoystickPosition info{};
        QTRY_VERIFY(pos(&info) == JoystickStatus::Ok && info.buttons == (error == EINTR ? 0u : 2u));
    }
}

// The wall clock jumps (NTP, a manual change); the monotonic clock the
// driver asks the node for does not.
void TestFaults::eventsOnTheMonotonicClock()
{
    struct FirstStamp final : EventObserver {
        std::optional<timespec> stamp;
        void deviceEvent(const input_event &event, bool) override
        {
            if (!stamp)
                stamp = timespec{event.input_event_sec, long(event.input_event_usec) * 1000};
        }
    } observer;

    auto stick = plug("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    m_joysticks->watch(0, &observer);
    timespec sent{};
    clock_gettime(CLOCK_MONOTONIC, &sent);
    stick->send(report({{EV_ABS, ABS_X, 1000}}));
    QTRY_VERIFY(m_joysticks->readNow(0) == 0 && observer.stamp);
    QVERIFY2(std::abs(observer.stamp->tv_sec - sent.tv_sec) <= 60,
             qPrintable(QStringLiteral("stamped %1 s, monotonic clock at %2 s").arg(observer.stamp->tv_sec).arg(sent.tv_sec)));
    m_joysticks->unwatch(&observer);
}

void TestFaults::settingTheClock_data()
{
    QTest::addColumn<bool>("waiting"); // a report waits when the clock is set
    QTest::addColumn<int>("clock");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("a report waits: it goes") << true << int(CLOCK_MONOTONIC) << true;
    QTest::newRow("nothing waits: nothing goes") << false << int(CLOCK_MONOTONIC) << false;
    QTest::newRow("the same clock again: nothing goes") << true << int(CLOCK_REALTIME) << false;
}

// A reader that sets its clock loses what waited, stamped on the old one,
// and finds SYN_DROPPED on the new one in its place, as from the kernel.
void TestFaults::settingTheClock()
{
    QFETCH(bool, waiting);
    QFETCH(int, clock);
    QFETCH(bool, dropped);
    auto stick = plug("flightstick", 3);
    const int fd = ::open(stick->devnode().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QVERIFY(stick->waitOpened(Patience));
    if (waiting)
        stick->send(report({{EV_ABS, ABS_X, 1000}}));
    QCOMPARE(::ioctl(fd, EVIOCSCLOCKID, &clock), 0);
    timespec set{};
    clock_gettime(clock, &set);
    stick->send(report({{EV_ABS, ABS_X, 10}}));

    std::vector<input_event> read;
    QTRY_VERIFY([&] {
        input_event buffer[64];
        const ssize_t bytes = ::read(fd, buffer, sizeof buffer);
        if (bytes > 0)
            read.insert(read.end(), buffer, buffer + bytes / ssize_t(sizeof(input_event)));
        return !read.empty() && read.back().type == EV_SYN && read.back().code == SYN_REPORT
               && read.size() >= 2 && read[read.size() - 2].value == 10;
    }());
    ::close(fd);

    QStringList got;
    for (const input_event &e : read)
        got << QStringLiteral("%1/%2/%3").arg(e.type).arg(e.code).arg(e.value);
    QStringList want;
    if (dropped)
        want << QStringLiteral("0/%1/0").arg(SYN_DROPPED);
    else if (waiting)
        want << QStringLiteral("3/0/1000") << QStringLiteral("0/0/0");
    want << QStringLiteral("3/0/10") << QStringLiteral("0/0/0");
    QCOMPARE(got, want);
    // Everything after the change is on the new clock: the drop no later
    // than the change, the report no earlier.
    const long long setUs = set.tv_sec * 1000000LL + set.tv_nsec / 1000;
    const auto us = [](const input_event &e) { return e.input_event_sec * 1000000LL + e.input_event_usec; };
    if (dropped)
        QVERIFY2(us(read.front()) <= setUs && us(read.front()) > setUs - 60000000,
                 qPrintable(QStringLiteral("%1 us, set at %2").arg(us(read.front())).arg(setUs)));
    QVERIFY2(us(read.back()) >= setUs && us(read.back()) < setUs + 60000000,
             qPrintable(QStringLiteral("%1 us, set at %2").arg(us(read.back())).arg(setUs)));
}

// A report the stick sent while the driver opened it, before the driver
// set its clock, is the past: neither a clock step nor a loss reaches the
// observer, yet the state holds it.
void TestFaults::reportsBeforeTheClockIsSet()
{
    struct Seen final : EventObserver {
        std::vector<input_event> events;
        void deviceEvent(const input_event &event, bool) override { events.push_back(event); }
    } observer;

    auto stick = plug("flightstick", 3);
    stick->sendAtNextClockSet(report({{EV_ABS, ABS_X, 1000}, {EV_KEY, BTN_TRIGGER, 1}}));
    m_joysticks = std::make_unique<EvdevJoysticks>();
    m_joysticks->watch(0, &observer);
    timespec sent{};
    clock_gettime(CLOCK_MONOTONIC, &sent);
    stick->send(report({{EV_ABS, ABS_X, 10}}));
    QTRY_VERIFY(m_joysticks->readNow(0) == 0
                && std::any_of(observer.events.begin(), observer.events.end(),
                               [](const input_event &e) { return e.type == EV_ABS && e.value == 10; }));
    m_joysticks->unwatch(&observer);
    for (const input_event &e : observer.events) {
        QVERIFY(!(e.type == EV_SYN && e.code == SYN_DROPPED));
        QVERIFY2(std::abs(e.input_event_sec - sent.tv_sec) <= 60,
                 qPrintable(QStringLiteral("stamped %1 s, monotonic clock at %2 s").arg(e.input_event_sec).arg(sent.tv_sec)));
    }
    JoystickPosition info{};
    QCOMPARE(pos(&info), JoystickStatus::Ok);
    QCOMPARE(info.buttons, 1u);
}

int main(int argc, char **argv)
{
    // Ticks draw into off-screen images; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
