// The evdev joystick joysticks against devices emulated by umockdev: which
// nodes get which IDs, events reaching the records, unplugging and plugging
// back, late arrivals, unreadable nodes, read errors, queries that must not
// scan, and the capability check and rescans used when udev has not
// classified anything; and, for the details, what it tells of a device,
// and every event handed over with its timestamp.
// Runs under umockdev-wrapper.
// glib names a struct member "signals", which Qt defines as a keyword:
// umockdev (and with it glib) comes before any Qt header.
#include <umockdev.h>

#include "evdevdevice.h"
#include "umockdevguard.h"
#include "eventobserver.h"
#include "evdevjoysticks.h"
#include "staterecords.h"
#include "eventscript.h"
#include "fixturedevice.h"
#include "inputvalues.h"
#include "processusage.h"
#include "withoutdacoverride.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {


// Events timed in milliseconds from when the node is opened, replayed by
// umockdev from an evemu file.
using Events = EventScript;

// What an observer was handed: "time type code value", with a trailing
// "*" when made up.
class Recorder final : public EventObserver
{
public:
    QStringList seen;
    void deviceEvent(const input_event &e, bool synthetic) override
    {
        const qint64 us = qint64(e.input_event_sec) * 1000000 + e.input_event_usec;
        seen << QStringLiteral("%1 %2 %3 %4%5")
                    .arg(us)
                    .arg(e.type)
                    .arg(e.code)
                    .arg(e.value)
                    .arg(synthetic ? "*" : "");
    }
};

// Writes the script's events into the device's end of an emulated node.
ssize_t writeEvents(int deviceEnd, const Events &events)
{
    const std::vector<input_event> records = events.inputEvents();
    return write(deviceEnd, records.data(), records.size() * sizeof(input_event));
}

ssize_t sizeOf(const Events &events)
{
    return ssize_t(events.inputEvents().size() * sizeof(input_event));
}

} // namespace

Q_DECLARE_METATYPE(Events)

namespace {

// A node status as one line of fields: ID;node;name;vendor:product;bus;status.
QString fieldsOf(const NodeStatus &node)
{
    return QStringList{QString::number(node.id), QString::fromStdString(node.devnode),
                       QString::fromStdString(node.name), QString::fromStdString(node.vendorProduct()),
                       QString::fromStdString(node.bus()), QString::fromStdString(node.verdictText())}
        .join(';');
}

// The driver's descriptor says that events wait, now.
bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

} // namespace

class TestEvdevJoysticks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupOrder_data();
    void startupOrder();
    void eventsReachRecords_data();
    void eventsReachRecords();
    void deviceKeepsItsOwnValues();
    void unplugAndReplug();
    void lateArrival();
    void unreadableNode();
    void nodeReports_data();
    void nodeReports();
    void unreadableToldOnce_data();
    void unreadableToldOnce();
    void readError_data();
    void readError();
    void quietQueriesScanNothing();
    void withoutUdevClassification();
    void withoutUdev();
    void badArguments();

    void describe();
    void serialFollowsTheDevice();
    void everyEventReachesTheObserver_data();
    void everyEventReachesTheObserver();
    void dropsAndResyncReachTheObserver();
    void readsWhileNobodyAsks();
    void gettersReadNothing();
    void readerPace_data();
    void readerPace();

private:
    // What udev says of a device: what its fixture says, nothing at all, or
    // everything but that it is a joystick.
    enum class Udev { AsWritten, Nothing, NotJoystick };
    // Adds "fixture:number" devices; a trailing "!" makes the node
    // unreadable (mode 000).
    void addDevices(const QStringList &devices);
    void addDevice(const char *fixture, int number, const Events &events = {}, Udev udev = Udev::AsWritten);
    void removeDevice(int number);
    bool caps(std::uint32_t id, JoystickCapabilities *out = nullptr);
    JoystickStatus pos(std::uint32_t id, JoystickPosition *out = nullptr);
    QString nameAt(std::uint32_t id);
    // The node behind id, after a query has taken in the hot-plug news.
    std::string nodeAt(std::uint32_t id);

    UMockdevTestbed *m_testbed = nullptr;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<EvdevJoysticks> m_joysticks;
};

void TestEvdevJoysticks::initTestCase()
{
    skipUnlessUnderUmockdev();
}

void TestEvdevJoysticks::init()
{
    m_testbed = umockdev_testbed_new();
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
}

void TestEvdevJoysticks::cleanup()
{
    m_joysticks.reset();
    g_object_unref(m_testbed);
    m_testbed = nullptr;
    m_files.reset();
}

void TestEvdevJoysticks::addDevice(const char *fixture, int number, const Events &events, Udev udev)
{
    FixtureDevice device;
    std::string error;
    QVERIFY2(device.load(std::string(QUIVERMARK_FIXTURES) + "/" + fixture + ".device", &error), error.c_str());

    const std::string devnode = FixtureDevice::devnode(number);
    const std::string base = m_files->filePath(QString::number(number)).toStdString();
    std::ofstream(base + ".ioctl") << device.ioctlText(number);
    std::string text = device.umockdevText(number, udev != Udev::Nothing);
    if (udev == Udev::NotJoystick) {
        const std::string joystick = "E: ID_INPUT_JOYSTICK=1\n";
        for (auto at = text.find(joystick); at != std::string::npos; at = text.find(joystick))
            text.erase(at, joystick.size());
    }
    GError *gerror = nullptr;
    QVERIFY(umockdev_testbed_add_from_string(m_testbed, text.c_str(), &gerror));
    QVERIFY(umockdev_testbed_load_ioctl(m_testbed, devnode.c_str(), (base + ".ioctl").c_str(), &gerror));
    if (!events.evemu().empty()) {
        std::ofstream(base + ".events") << events.evemu();
        QVERIFY(umockdev_testbed_load_evemu_events(m_testbed, devnode.c_str(), (base + ".events").c_str(),
                                                   &gerror));
    }
}

void TestEvdevJoysticks::addDevices(const QStringList &devices)
{
    for (QString device : devices) {
        const bool unreadable = device.endsWith('!');
        device.remove('!');
        const int number = device.section(':', 1).toInt();
        addDevice(device.section(':', 0, 0).toUtf8().constData(), number);
        if (unreadable) {
            const QByteArray node = QByteArray(umockdev_testbed_get_root_dir(m_testbed)) + "/dev/input/event"
                + QByteArray::number(number);
            QVERIFY2(chmod(node.constData(), 0) == 0, node.constData());
        }
    }
}

void TestEvdevJoysticks::removeDevice(int number)
{
    const std::string syspath = FixtureDevice::syspath(number);
    umockdev_testbed_uevent(m_testbed, syspath.c_str(), "remove");
    umockdev_testbed_remove_device(m_testbed, syspath.c_str());
}

// caps() and pos() ask as the main window's tick does: read, then ask.
bool TestEvdevJoysticks::caps(std::uint32_t id, JoystickCapabilities *out)
{
    StateRecords records(*m_joysticks);
    records.read(id);
    JoystickCapabilities c{};
    const bool ok = records.capabilities(id, &c) == JoystickStatus::Ok;
    if (out)
        *out = c;
    return ok;
}

JoystickStatus TestEvdevJoysticks::pos(std::uint32_t id, JoystickPosition *out)
{
    StateRecords records(*m_joysticks);
    records.read(id);
    JoystickPosition info{};
    const JoystickStatus rc = records.position(id, &info);
    if (out)
        *out = info;
    return rc;
}

QString TestEvdevJoysticks::nameAt(std::uint32_t id)
{
    JoystickCapabilities c{};
    if (!caps(id, &c))
        return QStringLiteral("-");
    return QString::fromUtf8(c.name, qstrnlen(c.name, sizeof c.name));
}

std::string TestEvdevJoysticks::nodeAt(std::uint32_t id)
{
    caps(id);
    return m_joysticks->devnode(id);
}

void TestEvdevJoysticks::startupOrder_data()
{
    QTest::addColumn<QStringList>("devices"); // fixture:event-number
    QTest::addColumn<QStringList>("names");   // IDs 0..3

    const QString stick = "Logitech Logitech Extreme 3D", pad = "Microsoft X-Box 360 pad",
                  ps3 = "Sony PLAYSTATION(R)3 Controller";
    QTest::newRow("by event number, not by name or order added")
        << QStringList{"gamepad:7", "keyboard:1", "buttonpad:12", "flightstick:3"}
        << QStringList{stick, pad, ps3, "-"};
    QTest::newRow("event10 after event9") << QStringList{"buttonpad:10", "flightstick:9"}
                                          << QStringList{stick, ps3, "-", "-"};
    QTest::newRow("keyboard only") << QStringList{"keyboard:0"} << QStringList{"-", "-", "-", "-"};
    QTest::newRow("nothing at all") << QStringList{} << QStringList{"-", "-", "-", "-"};
}

void TestEvdevJoysticks::startupOrder()
{
    QFETCH(QStringList, devices);
    QFETCH(QStringList, names);

    for (const QString &device : devices)
        addDevice(device.section(':', 0, 0).toUtf8().constData(), device.section(':', 1).toInt());
    m_joysticks = std::make_unique<EvdevJoysticks>();

    QCOMPARE(m_joysticks->idCount(), 16u);
    QStringList listed;
    for (std::uint32_t id = 0; id < 4; ++id)
        listed << nameAt(id);
    QCOMPARE(listed, names);
    for (std::uint32_t id = 4; id <= 16; ++id)
        QVERIFY(!caps(id));
}

void TestEvdevJoysticks::eventsReachRecords_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Events>("events");
    QTest::addColumn<QList<quint32>>("expected"); // x, y, z, r, buttons, pov

    QTest::newRow("flight stick: stick, twist, throttle, trigger, base 6, hat")
        << "flightstick"
        << Events()
               .at(50)
               .abs(ABS_X, 1023)
               .abs(ABS_Y, 100)
               .abs(ABS_RZ, 200)
               .abs(ABS_THROTTLE, 0)
               .key(BTN_TRIGGER, 1)
               .key(BTN_BASE6, 1)
               .abs(ABS_HAT0X, 1)
               .abs(ABS_HAT0Y, -1)
               .syn()
        << QList<quint32>{65535, 6406, 0, 51400, 0x801, 4500};
    QTest::newRow("pad: signed sticks, triggers, hat, A and Start")
        << "gamepad"
        << Events()
               .at(50)
               .abs(ABS_X, -32768)
               .abs(ABS_Y, 32767)
               .abs(ABS_Z, 255)
               .abs(ABS_RZ, 17)
               .key(BTN_SOUTH, 1)
               .key(BTN_START, 1)
               .abs(ABS_HAT0Y, 1)
               .syn()
        << QList<quint32>{0, 65535, 65535, 4369, 0x81, 18000};
    QTest::newRow("PS3: d-pad buttons make the hat, button 17 is bit 16")
        << "buttonpad"
        << Events()
               .at(50)
               .abs(ABS_X, 0)
               .key(BTN_DPAD_DOWN, 1)
               .key(BTN_DPAD_RIGHT, 1)
               .syn()
               .at(80)
               .key(BTN_DPAD_DOWN, 0)
               .syn()
        << QList<quint32>{0, 32896, 0, 0, 0x10000, 9000};
    QTest::newRow("wheel: turned fully right, accelerator floored, buttons 13 and 25, hat left")
        << "wheel"
        << Events()
               .at(50)
               .abs(ABS_X, 65535)
               .abs(ABS_Z, 0)
               .key(BTN_DEAD, 1)
               .key(BTN_TRIGGER_HAPPY12, 1)
               .abs(ABS_HAT0X, -1)
               .syn()
        << QList<quint32>{65535, 65535, 0, 65535, 0x1001000, 27000};
    QTest::newRow("pressed and released again")
        << "flightstick"
        << Events().at(30).key(BTN_THUMB, 1).syn().at(60).key(BTN_THUMB, 0).key(BTN_TOP, 1).syn()
        << QList<quint32>{32800, 32800, 65535, 32896, 0x08, 65535};
}

void TestEvdevJoysticks::eventsReachRecords()
{
    QFETCH(QString, fixture);
    QFETCH(Events, events);
    QFETCH(QList<quint32>, expected);

    addDevice(fixture.toUtf8().constData(), 3, events);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    QVERIFY(caps(0));

    QList<quint32> got;
    auto read = [&] {
        JoystickPosition info{};
        if (pos(0, &info) != JoystickStatus::Ok)
            return false;
        got = {info.x, info.y, info.z, info.r, info.buttons, info.pov};
        return got == expected;
    };
    QTRY_VERIFY_WITH_TIMEOUT(read(), 3000);
}

void TestEvdevJoysticks::deviceKeepsItsOwnValues()
{
    addDevice("gamepad", 3, Events().at(30).abs(ABS_X, -32768).abs(ABS_RZ, 17).syn());
    m_joysticks = std::make_unique<EvdevJoysticks>();
    JoystickPosition info{};
    QTRY_VERIFY_WITH_TIMEOUT(pos(0, &info) == JoystickStatus::Ok && info.r == 4369, 3000);

    // The records hold 0..65535; the device its own ranges and raw values.
    const EvdevDevice *device = m_joysticks->device(0);
    QVERIFY(device);
    const JoystickMapping mappingOfDevice(device->description());
    const JoystickMapping *mapping = &mappingOfDevice;
    const DeviceDescription &description = device->description();
    QCOMPARE(description.id.bustype, std::uint16_t(BUS_USB));
    QCOMPARE(description.id.vendor, std::uint16_t(0x045e));
    QCOMPARE(description.id.product, std::uint16_t(0x028e));
    const DeviceDescription::Axis *x = mapping->source(JoystickMapping::RecordAxis::X);
    QVERIFY(x);
    QCOMPARE(x->code, unsigned(ABS_X));
    QCOMPARE(x->minimum, -32768);
    QCOMPARE(x->maximum, 32767);
    QCOMPARE(x->fuzz, 16);
    QCOMPARE(x->flat, 128);
    QCOMPARE(device->absValue(ABS_X), -32768);
    QCOMPARE(info.x, 0u);
    const DeviceDescription::Axis *r = mapping->source(JoystickMapping::RecordAxis::R);
    QVERIFY(r);
    QCOMPARE(r->code, unsigned(ABS_RZ));
    QCOMPARE(r->maximum, 255);
    QCOMPARE(device->absValue(ABS_RZ), 17);
    QVERIFY(!m_joysticks->device(1));
    QVERIFY(!m_joysticks->device(1));
}

void TestEvdevJoysticks::unplugAndReplug()
{
    addDevice("flightstick", 3);
    addDevice("buttonpad", 4);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    QCOMPARE(m_joysticks->devnode(0), "/dev/input/event3");
    QCOMPARE(m_joysticks->devnode(1), "/dev/input/event4");

    // Both leave; the IDs go empty and the nodes are closed.
    removeDevice(4);
    QTRY_VERIFY(!caps(1));
    QCOMPARE(m_joysticks->devnode(1), "");
    QVERIFY(caps(0));
    removeDevice(3);
    QTRY_VERIFY(!caps(0));

    // The pad comes back on another node: its old ID 1 is free, so it gets 1
    // again although 0 is lower (same name and unique id).
    addDevice("buttonpad", 9);
    QTRY_COMPARE(nodeAt(1), "/dev/input/event9");
    QCOMPARE(nameAt(1), "Sony PLAYSTATION(R)3 Controller");
    QVERIFY(!caps(0));
    // The stick comes back (same name and physical path): ID 0 again.
    addDevice("flightstick", 10);
    QTRY_COMPARE(nodeAt(0), "/dev/input/event10");
    QCOMPARE(nameAt(0), "Logitech Logitech Extreme 3D");
}

void TestEvdevJoysticks::lateArrival()
{
    addDevice("flightstick", 3);
    addDevice("gamepad", 5);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    removeDevice(3);
    QTRY_VERIFY(!caps(0));

    // A new device takes the lowest free ID; a keyboard arriving is ignored.
    addDevice("keyboard", 2);
    addDevice("buttonpad", 8);
    QTRY_COMPARE(nameAt(0), "Sony PLAYSTATION(R)3 Controller");
    QCOMPARE(nameAt(1), "Microsoft X-Box 360 pad");
    QVERIFY(!caps(2));
    // The stick, back while its ID is taken, gets the next free one.
    addDevice("flightstick", 11);
    QTRY_COMPARE(nameAt(2), "Logitech Logitech Extreme 3D");
}

void TestEvdevJoysticks::unreadableNode()
{
    addDevice("flightstick", 3);
    addDevice("gamepad", 5);
    const QByteArray node = QByteArray(umockdev_testbed_get_root_dir(m_testbed)) + "/dev/input/event3";
    QVERIFY2(chmod(node.constData(), 0) == 0, node.constData());
    // As root, opening would still succeed: give up the override meanwhile.
    const bool root = geteuid() == 0;
    if (root)
        QVERIFY(setDacOverride(false));
    m_joysticks = std::make_unique<EvdevJoysticks>();
    if (root)
        QVERIFY(setDacOverride(true));

    QCOMPARE(nameAt(0), "Microsoft X-Box 360 pad");
    QVERIFY(!caps(1));
    QCOMPARE(nodeAt(0), "/dev/input/event5");
}

void TestEvdevJoysticks::nodeReports_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("udev");
    QTest::addColumn<QStringList>("reports");

    const QString denied = QStringLiteral("permission denied: ") + InputAccessFix;
    QTest::newRow("a stick, a keyboard, an unreadable pad, a PS3 pad")
        << QStringList{"keyboard:1", "flightstick:3", "gamepad:5!", "buttonpad:7"} << true
        << QStringList{"-1;/dev/input/event1;Dell KB216 Wired Keyboard;413c:2113;usb;not a joystick",
                       "0;/dev/input/event3;Logitech Logitech Extreme 3D;046d:c215;usb;ok",
                       "-1;/dev/input/event5;Microsoft X-Box 360 pad;045e:028e;usb;" + denied,
                       "1;/dev/input/event7;Sony PLAYSTATION(R)3 Controller;054c:0268;bluetooth;ok"};
    // Without udev nothing tells the unreadable pad's name or ids; the
    // keyboard is opened to see what it is.
    QTest::newRow("no udev") << QStringList{"gamepad:2!", "keyboard:4", "wheel:6"} << false
                             << QStringList{"-1;/dev/input/event2;;-;-;" + denied,
                                            "-1;/dev/input/event4;Dell KB216 Wired Keyboard;413c:2113;usb;not a joystick",
                                            "0;/dev/input/event6;Logitech G29 Driving Force Racing Wheel;046d:c24f;usb;ok"};
    QStringList seventeen, reports;
    for (int n = 0; n < 17; ++n) {
        seventeen << QStringLiteral("wheel:%1").arg(n);
        reports << QStringLiteral("%1;/dev/input/event%2;Logitech G29 Driving Force Racing Wheel;046d:c24f;usb;%3")
                       .arg(n < 16 ? n : -1)
                       .arg(n)
                       .arg(n < 16 ? "ok" : "all 16 IDs taken");
    }
    QTest::newRow("seventeen wheels") << seventeen << true << reports;
    QTest::newRow("nothing") << QStringList{} << true << QStringList{};
}

void TestEvdevJoysticks::nodeReports()
{
    QFETCH(QStringList, devices);
    QFETCH(bool, udev);
    QFETCH(QStringList, reports);

    addDevices(devices);
    WithoutDacOverride user;
    QVERIFY(user.ok());
    m_joysticks = std::make_unique<EvdevJoysticks>(std::make_unique<JoystickDiscovery>(
        udev ? JoystickDiscovery::Udev::Use : JoystickDiscovery::Udev::Ignore));
    QStringList got;
    for (const NodeStatus &node : m_joysticks->nodes())
        got << fieldsOf(node);
    QCOMPARE(got, reports);
}

void TestEvdevJoysticks::unreadableToldOnce_data()
{
    QTest::addColumn<bool>("udev");
    QTest::addColumn<QString>("line");
    QTest::newRow("udev names the joystick")
        << true
        << "cannot read joystick /dev/input/event5 \"Microsoft X-Box 360 pad\": Permission denied; to fix, "
               + QString(InputAccessFix);
    // Rescans, once a second while ID 1 is empty, meet it again and again.
    QTest::newRow("no udev, rescans") << false
                                      << "cannot read /dev/input/event5 -: Permission denied; to fix, "
                                             + QString(InputAccessFix);
}

void TestEvdevJoysticks::unreadableToldOnce()
{
    QFETCH(bool, udev);
    QFETCH(QString, line);

    addDevices({"flightstick:3", "gamepad:5!"});
    WithoutDacOverride user;
    QVERIFY(user.ok());
    QElapsedTimer sinceScan;
    sinceScan.start();
    m_joysticks = std::make_unique<EvdevJoysticks>(std::make_unique<JoystickDiscovery>(
        udev ? JoystickDiscovery::Udev::Use : JoystickDiscovery::Udev::Ignore));
    QStringList told;
    m_joysticks->setUnreadableHandler(
        [&](const NodeStatus &node) { told << QString::fromStdString(node.unreadableLine()); });
    QCOMPARE(told, QStringList{line});

    // Ticks go on, for the selected stick and for the empty ID 1, over more
    // than two rescans' time.
    while (sinceScan.elapsed() < 2500) {
        QVERIFY(caps(0));
        QVERIFY(!caps(1));
        QTest::qSleep(20);
    }
    QCOMPARE(told, QStringList{line});
    QCOMPARE(nameAt(0), "Logitech Logitech Extreme 3D");
}

void TestEvdevJoysticks::readError_data()
{
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("told by the position query after the read") << false;
    QTest::newRow("told by every query until the next read") << true;
}

void TestEvdevJoysticks::readError()
{
    QFETCH(bool, askedAgain);

    addDevice("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    QCOMPARE(pos(0), JoystickStatus::Ok);

    // The emulated node is a pty whose other end the test holds. Half an
    // event makes the read come back short, which libevdev reports as
    // -EINVAL: a read error, not the -ENODEV of an unplugged device.
    const int deviceEnd = umockdev_testbed_get_dev_fd(m_testbed, "/dev/input/event3");
    QVERIFY(deviceEnd >= 0);
    const input_event half{};
    QCOMPARE(write(deviceEnd, &half, sizeof half / 2), ssize_t(sizeof half / 2));
    StateRecords records(*m_joysticks);
    // The reader's thread meets it; the first read after that tells it.
    int rc = 0;
    QVERIFY(QTest::qWaitFor([&] { return (rc = records.read(0)) != 0; }));
    QCOMPARE(rc, -EINVAL);
    JoystickCapabilities c{};
    QCOMPARE(records.capabilities(0, &c), JoystickStatus::Ok);
    JoystickPosition failed{};
    QCOMPARE(records.position(0, &failed), JoystickStatus::ReadFailed);
    if (askedAgain) {
        QCOMPARE(records.capabilities(0, &c), JoystickStatus::Ok);
        QCOMPARE(records.position(0, &failed), JoystickStatus::ReadFailed);
    }

    // The device is still there, and the failure is not repeated.
    QVERIFY(caps(0));
    QCOMPARE(m_joysticks->devnode(0), "/dev/input/event3");
    QCOMPARE(pos(0), JoystickStatus::Ok);

    // Whole events are read again.
    const Events whole = Events().abs(ABS_X, 1023).syn();
    QCOMPARE(writeEvents(deviceEnd, whole), sizeOf(whole));
    JoystickPosition info{};
    QTRY_VERIFY_WITH_TIMEOUT(pos(0, &info) == JoystickStatus::Ok && info.x == 65535, 1000);
}

void TestEvdevJoysticks::quietQueriesScanNothing()
{
    addDevice("flightstick", 3);
    QElapsedTimer sinceScan;
    sinceScan.start();
    m_joysticks = std::make_unique<EvdevJoysticks>();

    // A pad udev lists as a joystick, though no event ever said so: its
    // "add" told of something else, and the flag came later in silence.
    // Only a scan could find it.
    addDevice("gamepad", 6, {}, Udev::NotJoystick);
    QVERIFY(!caps(1));
    const std::string pad = FixtureDevice::syspath(6);
    umockdev_testbed_set_property(m_testbed, pad.c_str(), "ID_INPUT_JOYSTICK", "1");

    // Queries of an occupied and of empty IDs, for longer than the once a
    // second that rescans are allowed without udev: none finds the pad, and
    // none leaves a descriptor behind.
    const int fds = openFds();
    while (sinceScan.elapsed() < 1200) {
        QVERIFY(caps(0));
        QCOMPARE(pos(0), JoystickStatus::Ok);
        QVERIFY(!caps(1));
        QCOMPARE(pos(1), JoystickStatus::Unplugged);
        QVERIFY(!caps(15));
        QCOMPARE(m_joysticks->devnode(1), "");
        QCOMPARE(openFds(), fds);
        QTest::qSleep(5);
    }

    // Once an event tells of it, the next query takes it in and opens it
    // (which the count of descriptors sees).
    umockdev_testbed_uevent(m_testbed, pad.c_str(), "change");
    QCOMPARE(nodeAt(1), "/dev/input/event6");
    QVERIFY(openFds() > fds);
}

void TestEvdevJoysticks::withoutUdevClassification()
{
    // No ID_INPUT anywhere: every node is judged by its capabilities.
    addDevice("keyboard", 1, {}, Udev::Nothing);
    addDevice("gamepad", 6, {}, Udev::Nothing);
    addDevice("flightstick", 4, {}, Udev::Nothing);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    QCOMPARE(nameAt(0), "Logitech Logitech Extreme 3D");
    QCOMPARE(nameAt(1), "Microsoft X-Box 360 pad");
    QVERIFY(!caps(2));

    // New nodes are found by a rescan, which a query for an empty ID starts
    // at most once a second.
    addDevice("buttonpad", 9, {}, Udev::Nothing);
    QTRY_COMPARE_WITH_TIMEOUT(nameAt(2), "Sony PLAYSTATION(R)3 Controller", 3000);
}

void TestEvdevJoysticks::withoutUdev()
{
    addDevice("keyboard", 1);
    addDevice("gamepad", 6);
    m_joysticks = std::make_unique<EvdevJoysticks>(
        std::make_unique<JoystickDiscovery>(JoystickDiscovery::Udev::Ignore));
    QElapsedTimer afterScan;
    afterScan.start();
    QCOMPARE(nameAt(0), "Microsoft X-Box 360 pad");

    // Nothing tells of a new node. Queries of the occupied ID never rescan,
    // however long they go on.
    addDevice("flightstick", 2);
    const int fds = openFds();
    while (afterScan.elapsed() < 1100) {
        QVERIFY(caps(0));
        QCOMPARE(pos(0), JoystickStatus::Ok);
        QCOMPARE(m_joysticks->devnode(1), "");
        QCOMPARE(openFds(), fds);
        QTest::qSleep(5);
    }

    // A query for an empty ID rescans, more than a second after the last scan.
    QElapsedTimer beforeScan;
    beforeScan.start();
    QCOMPARE(nameAt(1), "Logitech Logitech Extreme 3D");

    // The next rescan is not due within a second, whoever asks.
    addDevice("buttonpad", 9);
    while (beforeScan.elapsed() < 900) {
        const bool found = caps(2);
        // Judged only when the query surely ended within the second.
        if (beforeScan.elapsed() < 1000)
            QVERIFY(!found);
        QTest::qSleep(5);
    }
    QTRY_COMPARE_WITH_TIMEOUT(nameAt(2), "Sony PLAYSTATION(R)3 Controller", 2000);
    QVERIFY(beforeScan.elapsed() >= 1000);
    QVERIFY(!caps(3));
}

void TestEvdevJoysticks::badArguments()
{
    addDevice("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    StateRecords records(*m_joysticks);
    JoystickCapabilities c{};
    QCOMPARE(records.capabilities(0, nullptr), JoystickStatus::BadArgument);
    QCOMPARE(records.capabilities(16, &c), JoystickStatus::BadArgument);
    JoystickPosition info{};
    QCOMPARE(records.position(0, nullptr), JoystickStatus::BadArgument);
    QCOMPARE(records.position(16, &info), JoystickStatus::BadArgument);
    QCOMPARE(records.position(1, &info), JoystickStatus::Unplugged);
    QCOMPARE(records.position(0, &info), JoystickStatus::Ok);
}

void TestEvdevJoysticks::describe()
{
    addDevice("hotas", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    JoystickDevices::Info info;
    QVERIFY(!m_joysticks->describe(1, &info));
    QVERIFY(!m_joysticks->describe(16, &info));
    QVERIFY(m_joysticks->describe(0, &info));

    QCOMPARE(info.devnode, "/dev/input/event3");
    const DeviceDescription &d = info.description;
    QCOMPARE(d.name, "Quivermark Test HOTAS Throttle");
    QCOMPARE(d.phys, "usb-0000:00:14.0-4/input0");
    QCOMPARE(d.id.bustype, BUS_USB);
    QCOMPARE(d.id.vendor, 0x16c0);
    QCOMPARE(d.id.product, 0x05e1);
    QCOMPARE(d.id.version, 0x0111);
    QCOMPARE(d.keys.size(), std::size_t(25));
    QVERIFY(d.hasKey(0x12c));
    QVERIFY(d.hasKey(BTN_TRIGGER_HAPPY9));
    const DeviceDescription::Axis *x = d.axis(ABS_X);
    QVERIFY(x);
    QCOMPARE(QList<int>({x->minimum, x->maximum, x->fuzz, x->flat, x->resolution}), QList<int>({0, 1023, 3, 15, 0}));
    QCOMPARE(d.axis(ABS_THROTTLE)->fuzz, 255);
    QCOMPARE(info.udevKinds, std::vector<std::string>{"joystick"});
    QCOMPARE(info.driver, "usbhid");

    const InputValues *state = m_joysticks->state(0);
    QVERIFY(state);
    QCOMPARE(state->absValue(ABS_X), 512);
    QCOMPARE(state->absValue(ABS_RUDDER), 128);
    QVERIFY(!m_joysticks->state(1));
}

void TestEvdevJoysticks::serialFollowsTheDevice()
{
    addDevice("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    const std::uint64_t first = m_joysticks->serial(0);
    QVERIFY(first != 0);
    QCOMPARE(m_joysticks->serial(0), first);
    QCOMPARE(m_joysticks->serial(1), std::uint64_t(0));
    QCOMPARE(m_joysticks->serial(16), std::uint64_t(0));

    removeDevice(3);
    auto serialAfterNews = [&] {
        m_joysticks->takeHotplugNews(0);
        return m_joysticks->serial(0);
    };
    QTRY_COMPARE(serialAfterNews(), std::uint64_t(0));
    // The same stick back on the same ID is still another device to watch.
    addDevice("flightstick", 4);
    QTRY_VERIFY(serialAfterNews() != 0);
    QVERIFY(m_joysticks->serial(0) != first);
}

void TestEvdevJoysticks::everyEventReachesTheObserver_data()
{
    QTest::addColumn<bool>("byPositionQueries");
    QTest::newRow("read, the records asked after each read") << true;
    QTest::newRow("read alone") << false;
}

void TestEvdevJoysticks::everyEventReachesTheObserver()
{
    QFETCH(bool, byPositionQueries);

    addDevice("flightstick", 3,
              Events().at(30).abs(ABS_X, 100).key(BTN_TRIGGER, 1).syn()
                  .at(60).abs(ABS_X, 200).syn()
                  .at(90).key(BTN_TRIGGER, 0).abs(ABS_Y, 7).syn());
    m_joysticks = std::make_unique<EvdevJoysticks>();
    Recorder recorder;
    m_joysticks->watch(0, &recorder);
    QVERIFY(m_joysticks->readableFd(0) >= 0);
    QCOMPARE(m_joysticks->readableFd(1), -1);

    const QStringList expected{
        "30000 3 0 100", "30000 1 288 1", "30000 0 0 0",
        "60000 3 0 200", "60000 0 0 0",
        "90000 1 288 0", "90000 3 1 7", "90000 0 0 0",
    };
    auto read = [&] {
        if (byPositionQueries)
            return caps(0) && pos(0) == JoystickStatus::Ok;
        return m_joysticks->readNow(0) == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(read() && recorder.seen.size() >= expected.size(), 30000);
    QCOMPARE(recorder.seen, expected);
    // Watching changes nothing the records show.
    const DeviceDescription &stick = m_joysticks->device(0)->description();
    auto scaled = [&](unsigned code, int value) { return JoystickMapping::scale(value, *stick.axis(code)); };
    JoystickPosition info{};
    QCOMPARE(pos(0, &info), JoystickStatus::Ok);
    QCOMPARE(info.x, scaled(ABS_X, 200));
    QCOMPARE(info.y, scaled(ABS_Y, 7));
    QCOMPARE(info.buttons, 0u);

    // Nothing more once it stops watching.
    m_joysticks->unwatch(&recorder);
    const int deviceEnd = umockdev_testbed_get_dev_fd(m_testbed, "/dev/input/event3");
    const Events more = Events().at(100).abs(ABS_X, 300).syn();
    QCOMPARE(writeEvents(deviceEnd, more), sizeOf(more));
    QTRY_VERIFY(pos(0, &info) == JoystickStatus::Ok && info.x == scaled(ABS_X, 300));
    QCOMPARE(recorder.seen.size(), expected.size());
    QCOMPARE(m_joysticks->readNow(1), -ENODEV);
}

void TestEvdevJoysticks::dropsAndResyncReachTheObserver()
{
    addDevice("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    Recorder recorder;
    m_joysticks->watch(0, &recorder);
    const auto unwatch = qScopeGuard([&] { m_joysticks->unwatch(&recorder); });
    const int deviceEnd = umockdev_testbed_get_dev_fd(m_testbed, "/dev/input/event3");

    // The kernel's queue overflowed after the first report: libevdev asks
    // the device's state again (the fixture's, X at 512) and makes up the
    // difference.
    const Events before = Events().at(30).abs(ABS_X, 100).syn().at(40).dropped();
    QCOMPARE(writeEvents(deviceEnd, before), sizeOf(before));
    QTRY_VERIFY(m_joysticks->readNow(0) == 0 && recorder.seen.size() >= 5);
    QCOMPARE(recorder.seen.mid(0, 3), QStringList({"30000 3 0 100", "30000 0 0 0", "40000 0 3 0"}));
    QCOMPARE(recorder.seen.at(3).section(' ', 1), "3 0 512*");
    QCOMPARE(recorder.seen.at(4).section(' ', 1), "0 0 0*");

    const Events after = Events().at(50).abs(ABS_X, 600).syn();
    QCOMPARE(writeEvents(deviceEnd, after), sizeOf(after));
    QTRY_VERIFY(m_joysticks->readNow(0) == 0 && recorder.seen.size() >= 7);
    QCOMPARE(recorder.seen.mid(5), QStringList({"50000 3 0 600", "50000 0 0 0"}));
}

void TestEvdevJoysticks::readsWhileNobodyAsks()
{
    // The node is read on a thread of its own while the window's thread is
    // busy elsewhere, so the kernel's short queue does not overflow; what
    // was read waits, in order, until it is taken.
    addDevice("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    Recorder recorder;
    m_joysticks->watch(0, &recorder);
    const auto unwatch = qScopeGuard([&] { m_joysticks->unwatch(&recorder); });
    JoystickPosition before{};
    QCOMPARE(pos(0, &before), JoystickStatus::Ok);
    const int ready = m_joysticks->readableFd(0);
    QVERIFY(ready >= 0);
    QVERIFY(!readable(ready));

    // Each burst is less than the emulated node's buffer, so it arrives
    // whole; a second one fits only once the first has been read.
    const int deviceEnd = umockdev_testbed_get_dev_fd(m_testbed, "/dev/input/event3");
    QVERIFY(::fcntl(deviceEnd, F_SETFL, ::fcntl(deviceEnd, F_GETFL) | O_NONBLOCK) == 0);
    auto burst = [](int from) {
        Events events;
        for (int i = from; i < from + 50; ++i)
            events.at(i).abs(ABS_X, i).syn();
        return events;
    };
    QCOMPARE(writeEvents(deviceEnd, burst(1)), sizeOf(burst(1)));
    QTRY_VERIFY(readable(ready));
    QCOMPARE(writeEvents(deviceEnd, burst(51)), sizeOf(burst(51)));
    QVERIFY(recorder.seen.isEmpty());

    QTRY_VERIFY(m_joysticks->readNow(0) == 0 && recorder.seen.size() >= 200);
    QCOMPARE(recorder.seen.size(), 200);
    for (int i = 1; i <= 100; ++i)
        QCOMPARE(recorder.seen.at(2 * (i - 1)), QStringLiteral("%1 3 0 %2").arg(i * 1000).arg(i));
    QVERIFY(!readable(ready));
    JoystickPosition after{};
    QCOMPARE(pos(0, &after), JoystickStatus::Ok);
    const DeviceDescription &stick = m_joysticks->device(0)->description();
    QCOMPARE(after.x, JoystickMapping::scale(100, *stick.axis(ABS_X)));
}

void TestEvdevJoysticks::gettersReadNothing()
{
    // Events wait, read by the driver's thread, and a pad has been plugged
    // in: until readNow() neither reaches what the getters tell.
    addDevice("flightstick", 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    Recorder recorder;
    m_joysticks->watch(0, &recorder);
    const auto unwatch = qScopeGuard([&] { m_joysticks->unwatch(&recorder); });
    const int ready = m_joysticks->readableFd(0);
    QVERIFY(ready >= 0);
    StateRecords records(*m_joysticks);
    JoystickPosition before{};
    QCOMPARE(records.position(0, &before), JoystickStatus::Ok);
    const std::uint64_t serial = m_joysticks->serial(0);

    const int deviceEnd = umockdev_testbed_get_dev_fd(m_testbed, "/dev/input/event3");
    const Events moved = Events().at(10).abs(ABS_X, 1023).key(BTN_TRIGGER, 1).syn();
    QCOMPARE(writeEvents(deviceEnd, moved), sizeOf(moved));
    QTRY_VERIFY(readable(ready));
    addDevice("gamepad", 6);

    for (int i = 0; i < 3; ++i) {
        JoystickCapabilities caps{};
        QCOMPARE(records.capabilities(0, &caps), JoystickStatus::Ok);
        JoystickPosition now{};
        QCOMPARE(records.position(0, &now), JoystickStatus::Ok);
        QCOMPARE(now.x, before.x);
        QCOMPARE(now.buttons, before.buttons);
        JoystickDevices::Info info;
        QVERIFY(m_joysticks->describe(0, &info));
        QVERIFY(!m_joysticks->describe(1, &info));
        QCOMPARE(m_joysticks->state(0)->absValue(ABS_X), 512);
        QVERIFY(!m_joysticks->state(0)->keyDown(BTN_TRIGGER));
        QCOMPARE(m_joysticks->serial(0), serial);
        QCOMPARE(m_joysticks->serial(1), std::uint64_t(0));
        QCOMPARE(m_joysticks->nodes().size(), std::size_t(1));
    }
    QVERIFY(recorder.seen.isEmpty());
    QVERIFY(readable(ready));

    QTRY_VERIFY(records.read(0) == 0 && m_joysticks->serial(1) != 0);
    QCOMPARE(recorder.seen, QStringList({"10000 3 0 1023", "10000 1 288 1", "10000 0 0 0"}));
    QCOMPARE(m_joysticks->state(0)->absValue(ABS_X), 1023);
    JoystickPosition after{};
    QCOMPARE(records.position(0, &after), JoystickStatus::Ok);
    QCOMPARE(after.x, 65535u);
    QCOMPARE(after.buttons, 1u);
    QVERIFY(!readable(ready));
}

void TestEvdevJoysticks::readerPace_data()
{
    QTest::addColumn<int>("eventsPerSecond");
    QTest::newRow("pad, 125 reports a second") << 375;
    QTest::newRow("stick, 1000 reports a second") << 2800;
    QTest::newRow("wheel and pedals, 1000 reports a second") << 8000;
    QTest::newRow("burst of reports held up on the way") << 100000;
    QTest::newRow("button now and then") << 5;
}

void TestEvdevJoysticks::readerPace()
{
    // Whatever the rate a read found, the next read comes before a batch
    // (a quarter of the smallest queue the kernel gives a joystick) has gathered, but
    // not much sooner, and never sooner than 1 ms or later than the longest
    // pause.
    QFETCH(int, eventsPerSecond);
    using namespace std::chrono;
    using Duration = EvdevReader::Clock::duration;
    const Duration shortest = milliseconds(1);
    const Duration longest = milliseconds(EvdevReader::PauseMs);
    const double batch = EvdevReader::BatchEvents;
    for (const Duration since : {milliseconds(1), milliseconds(6), milliseconds(20), milliseconds(40)}) {
        const auto events = static_cast<std::size_t>(eventsPerSecond * duration<double>(since).count() + 0.5);
        if (events == 0)
            continue;
        const Duration pause = EvdevReader::pauseAfter(longest, since, events);
        QVERIFY(pause >= shortest && pause <= longest);
        const double next = eventsPerSecond * duration<double>(pause).count();
        if (pause > shortest)
            QVERIFY2(next <= batch * 1.1, qPrintable(QString::number(next)));
        if (pause < longest)
            QVERIFY2(next >= batch * 0.9 || pause == shortest, qPrintable(QString::number(next)));
    }

    // From a device at rest waking the thread, the pauses grow step by step
    // to the one that rate calls for: what woke it may be the start of a
    // burst. So does a read that finds little after a short pause (a device
    // held up on the way): the node is read again soon.
    Duration pause = Duration::zero();
    Duration previous = pause;
    const Duration settled = EvdevReader::pauseAfter(longest, longest, std::size_t(eventsPerSecond / 50 + 1));
    for (int read = 0; read < 8; ++read) {
        const Duration since = read == 0 ? microseconds(50) : pause;
        const auto events = std::max<std::size_t>(1, eventsPerSecond * duration<double>(since).count());
        pause = EvdevReader::pauseAfter(previous, since, events);
        QVERIFY(pause >= shortest);
        QVERIFY(pause <= std::max(shortest, 2 * previous));
        previous = pause;
    }
    QVERIFY(pause * 10 >= settled * 9);
    QVERIFY(EvdevReader::pauseAfter(milliseconds(6), milliseconds(6), 1) <= milliseconds(12));
}

QTEST_GUILESS_MAIN(TestEvdevJoysticks)
#include "tst_evdevjoysticks.moc"
