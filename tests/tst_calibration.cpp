// Setting axis values on devices emulated like the kernel's evdev: what
// the node keeps of each EVIOCSABS, apply and revert through the writer,
// its refusals in words, and that reading alone never sends one. Runs
// under umockdev-wrapper.
// glib names a struct member "signals", which Qt defines as a keyword:
// umockdev (and with it glib) comes before any Qt header.
#include <umockdev.h>

#include "calibrationpanel.h"
#include "umockdevguard.h"
#include "calibrationwriter.h"
#include "combinedjoysticks.h"
#include "detailswindow.h"
#include "emulatedevdevnode.h"
#include "evdevjoysticks.h"
#include "inputvalues.h"
#include "eventcodename.h"
#include "mainwindow.h"
#include "staterecords.h"
#include "withoutdacoverride.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr int PatienceMs = 10000;

using Axis = DeviceDescription::Axis;
using Result = CalibrationOutcome::Result;

// A descriptor of the test's own on the node, closed at the end.
class Descriptor
{
public:
    explicit Descriptor(const std::string &devnode)
        : m_fd(::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

    // What EVIOCGABS answers, or nothing when it fails.
    std::optional<input_absinfo> abs(unsigned code) const
    {
        input_absinfo info{};
        if (::ioctl(m_fd, EVIOCGABS(code), &info) < 0)
            return std::nullopt;
        return info;
    }
    // EVIOCSABS with a request of size bytes: 0 or the errno.
    int setAbs(unsigned code, const input_absinfo &info, unsigned size) const
    {
        return ::ioctl(m_fd, _IOC(_IOC_WRITE, 'E', _IOC_NR(EVIOCSABS(0)) + code, size), &info) < 0 ? errno : 0;
    }

private:
    int m_fd;
};

std::string text(const input_absinfo &a)
{
    return "value " + std::to_string(a.value) + " " + std::to_string(a.minimum) + ".." + std::to_string(a.maximum)
           + " fuzz " + std::to_string(a.fuzz) + " flat " + std::to_string(a.flat) + " res "
           + std::to_string(a.resolution);
}

bool same(const input_absinfo &a, const input_absinfo &b)
{
    return a.value == b.value && a.minimum == b.minimum && a.maximum == b.maximum && a.fuzz == b.fuzz
           && a.flat == b.flat && a.resolution == b.resolution;
}

bool holds(const input_absinfo &info, const Axis &axis)
{
    return info.minimum == axis.minimum && info.maximum == axis.maximum && info.fuzz == axis.fuzz
           && info.flat == axis.flat && info.resolution == axis.resolution;
}

// Every axis of the device as EVIOCGABS answers on a descriptor of its own.
std::map<unsigned, input_absinfo> absOf(const std::string &devnode, const DeviceDescription &device)
{
    const Descriptor node(devnode);
    std::map<unsigned, input_absinfo> all;
    for (const Axis &axis : device.axes)
        if (const auto info = node.abs(axis.code))
            all[axis.code] = *info;
    return all;
}

QString requestsText(const EmulatedEvdevNode &node)
{
    return QString::fromStdString(node.absRequestsText());
}

EventScript::Report report(std::initializer_list<EventScript::Event> events)
{
    EventScript::Report r;
    r.events = events;
    return r;
}

} // namespace

class TestCalibration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nodeTakesRequest_data();
    void nodeTakesRequest();
    void nodeRefusesOnceUnplugged();
    void applyThenRevert();
    void refusalChangesNothing();
    void deviceLeft();
    void anotherDeviceAtTheNode();
    void permissions_data();
    void permissions();
    void readerTakesNewValues();
    void fuzzFiltersFromThenOn_data();
    void fuzzFiltersFromThenOn();
    void recordsTakeNewRanges_data();
    void recordsTakeNewRanges();
    void readingNeverSetsValues();

private:
    std::unique_ptr<EmulatedEvdevNode> plug(const FixtureDevice &device, int number = 3);
    std::string terminalOf(const EmulatedEvdevNode &node) const;

    UMockdevTestbed *m_testbed = nullptr;
};

void TestCalibration::initTestCase()
{
    skipUnlessUnderUmockdev();
}

void TestCalibration::init()
{
    m_testbed = umockdev_testbed_new();
}

void TestCalibration::cleanup()
{
    g_object_unref(m_testbed);
    m_testbed = nullptr;
}

std::unique_ptr<EmulatedEvdevNode> TestCalibration::plug(const FixtureDevice &device, int number)
{
    auto node = std::make_unique<EmulatedEvdevNode>(m_testbed, device, number);
    if (!node->ok())
        qFatal("%s", node->error().c_str());
    return node;
}

std::string TestCalibration::terminalOf(const EmulatedEvdevNode &node) const
{
    char *root = umockdev_testbed_get_root_dir(m_testbed);
    const std::string path = std::string(root) + node.devnode();
    g_free(root);
    return path;
}

// One EVIOCSABS straight to the node: what it answers, what every reader
// finds afterwards, and what it records.
void TestCalibration::nodeTakesRequest_data()
{
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("resolution"); // what is kept of the 7 sent

    const unsigned whole = sizeof(input_absinfo);
    // The struct before its resolution was added to it.
    const unsigned old = offsetof(input_absinfo, resolution);
    QTest::newRow("whole request") << unsigned(ABS_Y) << whole << 0 << true << 7;
    QTest::newRow("short request: resolution zeroed") << unsigned(ABS_Y) << old << 0 << true << 0;
    QTest::newRow("longer than the struct") << unsigned(ABS_Z) << whole + 8 << 0 << true << 7;
    QTest::newRow("ABS_MT_SLOT refused") << unsigned(ABS_MT_SLOT) << whole << EINVAL << false << 7;
    QTest::newRow("an axis the device lacks: taken, unseen") << unsigned(ABS_RX) << whole << 0 << false << 7;
}

void TestCalibration::nodeTakesRequest()
{
    QFETCH(unsigned, code);
    QFETCH(unsigned, size);
    QFETCH(int, error);
    QFETCH(bool, stored);
    QFETCH(int, resolution);

    const FixtureDevice wheel = FixtureDevice::named("wheel");
    auto node = plug(wheel);
    const Descriptor reader(node->devnode()), writer(node->devnode());
    QVERIFY(reader.fd() >= 0 && writer.fd() >= 0);
    const std::optional<input_absinfo> before = reader.abs(code);

    // In a buffer as long as the request, whatever its size.
    std::vector<unsigned char> buffer(std::max<std::size_t>(size, sizeof(input_absinfo)));
    const input_absinfo wanted{.value = 100, .minimum = 3, .maximum = 240, .fuzz = 2, .flat = 5, .resolution = 7};
    std::memcpy(buffer.data(), &wanted, sizeof wanted);
    const int rc = ::ioctl(writer.fd(), _IOC(_IOC_WRITE, 'E', _IOC_NR(EVIOCSABS(0)) + code, size), buffer.data());
    QCOMPARE(rc < 0 ? errno : 0, error);

    const std::optional<input_absinfo> after = reader.abs(code);
    if (stored) {
        QVERIFY(after);
        input_absinfo expected = wanted;
        expected.resolution = resolution;
        QVERIFY2(same(*after, expected), text(*after).c_str());
    } else {
        QCOMPARE(after.has_value(), before.has_value());
        if (before)
            QVERIFY2(same(*after, *before), text(*after).c_str());
    }
    // Nothing else moved.
    for (const FixtureDevice::Axis &axis : wheel.axes()) {
        if (axis.code == code)
            continue;
        const auto other = reader.abs(axis.code);
        QVERIFY(other);
        QCOMPARE(other->minimum, axis.minimum);
        QCOMPARE(other->maximum, axis.maximum);
    }

    const std::vector<EmulatedEvdevNode::AbsRequest> requests = node->absRequests();
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests[0].code, code);
    QCOMPARE(requests[0].size, std::size_t(size));
    QCOMPARE(requests[0].error, error);
    QCOMPARE(requests[0].values.minimum, wanted.minimum);
    QCOMPARE(requests[0].values.resolution, resolution);
}

void TestCalibration::nodeRefusesOnceUnplugged()
{
    auto node = plug(FixtureDevice::named("wheel"));
    const Descriptor writer(node->devnode());
    QVERIFY(writer.fd() >= 0);
    node->unplug();
    QCOMPARE(writer.setAbs(ABS_X, input_absinfo{.value = 0, .minimum = 1, .maximum = 2, .fuzz = 0, .flat = 0, .resolution = 0}, sizeof(input_absinfo)), ENODEV);
    QCOMPARE(node->absRequests().size(), std::size_t(1));
    QCOMPARE(node->absRequests()[0].error, ENODEV);
}

// Values applied twice, the device moving in between, then reverted: every
// axis has exactly what it had, at the position the device is at now.
void TestCalibration::applyThenRevert()
{
    auto node = plug(FixtureDevice::named("wheel"));
    EvdevJoysticks joysticks;
    joysticks.takeHotplugNews(0);
    JoystickDevices::Info info;
    QVERIFY(joysticks.describe(0, &info));
    QCOMPARE(info.devnode, node->devnode());
    const std::map<unsigned, input_absinfo> before = absOf(info.devnode, info.description);
    QCOMPARE(before.size(), info.description.axes.size());

    const CalibrationWriter writer(info.devnode, info.description);
    const std::vector<Axis> first{{ABS_X, 120, 65400, 16, 0, 0}, {ABS_Y, 8, 247, 0, 4, 0}, {ABS_RZ, 3, 235, 1, 2, 5}};
    CalibrationOutcome outcome = writer.apply(first);
    QVERIFY2(outcome.ok(), outcome.text().c_str());
    QCOMPARE(outcome.changed, (std::vector<unsigned>{ABS_X, ABS_Y, ABS_RZ}));
    QCOMPARE(outcome.text(), std::string("ABS_X, ABS_Y and ABS_RZ set"));
    std::map<unsigned, input_absinfo> now = absOf(info.devnode, info.description);
    for (const Axis &axis : first)
        QVERIFY2(holds(now[axis.code], axis), text(now[axis.code]).c_str());
    // The position stays the device's.
    for (const Axis &axis : first)
        QCOMPARE(now[axis.code].value, before.at(axis.code).value);
    QVERIFY(same(now[ABS_Z], before.at(ABS_Z)));
    QVERIFY(same(now[ABS_HAT0X], before.at(ABS_HAT0X)));

    // The device moves; the reader takes it in.
    node->send(report({{EV_ABS, ABS_X, 40000}}));
    QTRY_COMPARE_WITH_TIMEOUT((joysticks.readNow(0), joysticks.state(0)->absValue(ABS_X)), 40000, PatienceMs);

    // ABS_X again, ABS_Y as it already is, ABS_Z for the first time.
    const std::vector<Axis> second{{ABS_X, 0, 60000, 0, 100, 0}, first[1], {ABS_Z, 10, 250, 0, 0, 0}};
    outcome = writer.apply(second);
    QVERIFY2(outcome.ok(), outcome.text().c_str());
    QCOMPARE(outcome.changed, (std::vector<unsigned>{ABS_X, ABS_Z}));

    const std::size_t sent = node->absRequests().size();
    outcome = writer.revert();
    QVERIFY2(outcome.ok(), outcome.text().c_str());
    QCOMPARE(outcome.changed, (std::vector<unsigned>{ABS_X, ABS_Y, ABS_Z, ABS_RZ}));
    QCOMPARE(node->absRequests().size(), sent + 4);
    now = absOf(info.devnode, info.description);
    for (const auto &[code, was] : before) {
        input_absinfo expected = was;
        if (code == ABS_X)
            expected.value = 40000;
        QVERIFY2(same(now[code], expected),
                 (eventCodeName(EV_ABS, code) + ": " + text(now[code]) + ", want " + text(expected)).c_str());
    }

    // Nothing left to put back: nothing is sent.
    outcome = writer.revert();
    QVERIFY(outcome.ok());
    QVERIFY(outcome.changed.empty());
    QCOMPARE(node->absRequests().size(), sent + 4);
    std::vector<Axis> present;
    QVERIFY(writer.present(&present).ok());
    QCOMPARE(present, info.description.axes);
}

// The node refuses one axis of several: the ones set before it get their
// values back, the ones after it are never sent, and the refusal is worded.
void TestCalibration::refusalChangesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("slotted.device")).toStdString();
    std::ofstream(path) << "name Slotted Stick\n"
                           "id 0003 1234 5678 0001\n"
                           "abs ABS_X 0 1023 512 0 0 0\n"
                           "abs ABS_Y 0 1023 512 0 0 0\n"
                           "abs ABS_MT_SLOT 0 4\n"
                           "key BTN_TRIGGER BTN_THUMB\n";
    FixtureDevice device;
    std::string error;
    QVERIFY2(device.load(path, &error), error.c_str());
    auto node = plug(device);
    const DeviceDescription description = device.description();
    const std::map<unsigned, input_absinfo> before = absOf(node->devnode(), description);

    const CalibrationWriter writer(node->devnode(), description);
    const CalibrationOutcome outcome =
        writer.apply({{ABS_X, 10, 1000, 0, 0, 0}, {ABS_MT_SLOT, 0, 9, 0, 0, 0}, {ABS_Y, 10, 1000, 0, 0, 0}});
    QCOMPARE(outcome.result, Result::Refused);
    QVERIFY(outcome.onAxis);
    QCOMPARE(outcome.code, unsigned(ABS_MT_SLOT));
    QCOMPARE(outcome.error, EINVAL);
    QCOMPARE(outcome.text(), std::string("/dev/input/event3 refused ABS_MT_SLOT's values: Invalid argument"));

    const std::map<unsigned, input_absinfo> after = absOf(node->devnode(), description);
    for (const auto &[code, was] : before)
        QVERIFY2(same(after.at(code), was), (eventCodeName(EV_ABS, code) + ": " + text(after.at(code))).c_str());
    const std::vector<EmulatedEvdevNode::AbsRequest> requests = node->absRequests();
    QCOMPARE(requests.size(), std::size_t(3));
    QCOMPARE(requests[0].code, unsigned(ABS_X));
    QCOMPARE(requests[1].code, unsigned(ABS_MT_SLOT));
    QCOMPARE(requests[1].error, EINVAL);
    QCOMPARE(requests[2].code, unsigned(ABS_X));
    QCOMPARE(requests[2].values.maximum, 1023);
}

void TestCalibration::deviceLeft()
{
    const FixtureDevice wheel = FixtureDevice::named("wheel");
    auto node = plug(wheel);
    const CalibrationWriter writer(node->devnode(), wheel.description());
    node->unplug();
    const CalibrationOutcome outcome = writer.apply({{ABS_X, 1, 2, 0, 0, 0}});
    QCOMPARE(outcome.result, Result::Left);
    QCOMPARE(outcome.text(), std::string("the device at /dev/input/event3 left"));
    QCOMPARE(writer.revert().result, Result::Left);
}

// The wheel has gone and a gamepad took its node: nothing is sent to it.
void TestCalibration::anotherDeviceAtTheNode()
{
    auto node = plug(FixtureDevice::named("gamepad"));
    const CalibrationWriter writer(node->devnode(), FixtureDevice::named("wheel").description());
    QCOMPARE(writer.apply({{ABS_X, 1, 2, 0, 0, 0}}).result, Result::Left);
    QCOMPARE(writer.revert().result, Result::Left);
    QVERIFY2(node->absRequests().empty(), qPrintable(requestsText(*node)));
}

// As the kernel needs no write permission for new values, a node the user
// may only read takes them; one the user may not open at all is refused
// with the system's reason.
void TestCalibration::permissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("applied");
    QTest::newRow("read-only") << 0444 << true;
    QTest::newRow("no access") << 0 << false;
}

void TestCalibration::permissions()
{
    QFETCH(int, mode);
    QFETCH(bool, applied);
    const FixtureDevice wheel = FixtureDevice::named("wheel");
    auto node = plug(wheel);
    const std::string path = terminalOf(*node);
    QVERIFY2(chmod(path.c_str(), static_cast<mode_t>(mode)) == 0, path.c_str());
    const CalibrationOutcome outcome = [&] {
        WithoutDacOverride asUser;
        const CalibrationWriter writer(node->devnode(), wheel.description());
        return asUser.ok() ? writer.apply({{ABS_Y, 8, 247, 0, 4, 0}}) : CalibrationOutcome{};
    }();
    if (applied) {
        QVERIFY2(outcome.ok(), outcome.text().c_str());
        QCOMPARE(outcome.changed, std::vector<unsigned>{ABS_Y});
        QCOMPARE(node->absRequests().size(), std::size_t(1));
    } else {
        QCOMPARE(outcome.result, Result::Refused);
        QVERIFY(!outcome.onAxis);
        QCOMPARE(outcome.error, EACCES);
        QCOMPARE(outcome.text(), std::string("cannot open /dev/input/event3: Permission denied"));
        QVERIFY(node->absRequests().empty());
    }
}

// The reading side's description keeps what the node held on opening
// until asked to take the new values in; then it has them, and the
// positions stay what the events said.
void TestCalibration::readerTakesNewValues()
{
    auto node = plug(FixtureDevice::named("wheel"));
    EvdevJoysticks joysticks;
    joysticks.takeHotplugNews(0);
    JoystickDevices::Info info;
    QVERIFY(joysticks.describe(0, &info));
    const DeviceDescription first = info.description;
    node->send(report({{EV_ABS, ABS_Z, 30}}));
    QTRY_COMPARE_WITH_TIMEOUT((joysticks.readNow(0), joysticks.state(0)->absValue(ABS_Z)), 30, PatienceMs);

    const CalibrationWriter writer(info.devnode, first);
    const std::vector<Axis> values{{ABS_X, 120, 65400, 16, 0, 0}, {ABS_Z, 8, 235, 1, 2, 5}};
    QVERIFY(writer.apply(values).ok());
    QVERIFY(joysticks.describe(0, &info));
    QCOMPARE(info.description, first);

    QCOMPARE(joysticks.refreshAxes(0), 0);
    QVERIFY(joysticks.describe(0, &info));
    for (const Axis &axis : first.axes) {
        const auto set = std::find_if(values.begin(), values.end(), [&](const Axis &v) { return v.code == axis.code; });
        const Axis *now = info.description.axis(axis.code);
        QVERIFY(now);
        QCOMPARE(*now, set == values.end() ? axis : *set);
    }
    QCOMPARE(info.description.axes.size(), first.axes.size());
    QCOMPARE(joysticks.state(0)->absValue(ABS_Z), 30);
    node->send(report({{EV_ABS, ABS_Z, 40}}));
    QTRY_COMPARE_WITH_TIMEOUT((joysticks.readNow(0), joysticks.state(0)->absValue(ABS_Z)), 40, PatienceMs);

    // Only what was applied reached the node: taking values in sends none.
    QCOMPARE(node->absRequests().size(), std::size_t(2));
    node->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(joysticks.refreshAxes(0), -ENODEV, PatienceMs);
}

void TestCalibration::fuzzFiltersFromThenOn_data()
{
    QTest::addColumn<int>("fuzz");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("read"); // from 100

    QTest::newRow("no fuzz, every step") << 0 << 101 << 101;
    QTest::newRow("within half the fuzz: held") << 8 << 103 << 100;
    QTest::newRow("within half the fuzz, below: held") << 8 << 97 << 100;
    QTest::newRow("within the fuzz: a quarter of the way") << 8 << 106 << 101;
    QTest::newRow("within twice the fuzz: half way") << 8 << 110 << 105;
    QTest::newRow("twice the fuzz: as sent") << 8 << 116 << 116;
}

// A fuzz set by calibration filters what every program reads from then on,
// as the kernel filters it: the noise a user calibrates away is gone
// before Quivermark (or a game) sees it, and a real move comes through.
void TestCalibration::fuzzFiltersFromThenOn()
{
    QFETCH(int, fuzz);
    QFETCH(int, sent);
    QFETCH(int, read);

    auto node = plug(FixtureDevice::named("wheel"));
    EvdevJoysticks joysticks;
    joysticks.takeHotplugNews(0);
    JoystickDevices::Info info;
    QVERIFY(joysticks.describe(0, &info));
    const CalibrationWriter writer(info.devnode, info.description);
    QVERIFY(writer.apply({{ABS_Z, 0, 255, fuzz, 0, 0}}).ok());
    node->send(report({{EV_ABS, ABS_Z, 100}}));
    QTRY_COMPARE_WITH_TIMEOUT((joysticks.readNow(0), joysticks.state(0)->absValue(ABS_Z)), 100, PatienceMs);

    // The other pedal moves after it, so that once it is read the report
    // before has been too, or filtered away.
    node->send(report({{EV_ABS, ABS_Z, sent}}));
    node->send(report({{EV_ABS, ABS_RZ, 77}}));
    QTRY_COMPARE_WITH_TIMEOUT((joysticks.readNow(0), joysticks.state(0)->absValue(ABS_RZ)), 77, PatienceMs);
    QCOMPARE(joysticks.state(0)->absValue(ABS_Z), read);
    input_absinfo held{};
    const int fd = ::open(info.devnode.c_str(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QCOMPARE(::ioctl(fd, EVIOCGABS(ABS_Z), &held), 0);
    ::close(fd);
    QCOMPARE(held.value, read);
}

void TestCalibration::recordsTakeNewRanges_data()
{
    QTest::addColumn<bool>("besideRecordings");
    QTest::newRow("the evdev driver") << false;
    QTest::newRow("beside recordings, as the program runs") << true;
}

// The main window's records scale each axis by the range the device holds
// now: after new values are taken in, a pedal pressed to its new end reads
// as the end of the records' range, and one at its new start as the start.
void TestCalibration::recordsTakeNewRanges()
{
    QFETCH(bool, besideRecordings);
    auto node = plug(FixtureDevice::named("wheel"));
    EvdevJoysticks evdev;
    CombinedJoysticks combined(&evdev);
    JoystickDevices &joysticks = besideRecordings ? static_cast<JoystickDevices &>(combined) : evdev;
    StateRecords records(joysticks);
    node->send(report({{EV_ABS, ABS_Z, 235}, {EV_ABS, ABS_RZ, 100}}));
    QTRY_COMPARE_WITH_TIMEOUT((records.read(0), joysticks.state(0) ? joysticks.state(0)->absValue(ABS_RZ) : -1), 100,
                              PatienceMs);
    JoystickPosition position{};
    QCOMPARE(records.position(0, &position), JoystickStatus::Ok);
    // On 0..255: round(235 * 65535 / 255) and round(100 * 65535 / 255).
    QCOMPARE(position.z, 60395u);
    QCOMPARE(position.r, 25700u);

    JoystickDevices::Info info;
    QVERIFY(joysticks.describe(0, &info));
    const CalibrationWriter writer(info.devnode, info.description);
    QVERIFY(writer.apply({{ABS_Z, 8, 235, 0, 0, 0}, {ABS_RZ, 100, 200, 0, 0, 0}}).ok());
    // Applied but not taken in: the records keep the ranges they had.
    QCOMPARE(records.position(0, &position), JoystickStatus::Ok);
    QCOMPARE(position.z, 60395u);

    QCOMPARE(joysticks.refreshAxes(0), 0);
    QCOMPARE(records.position(0, &position), JoystickStatus::Ok);
    QCOMPARE(position.z, JoystickMapping::FullScale);
    QCOMPARE(position.r, 0u);
    JoystickCapabilities caps{};
    QCOMPARE(records.capabilities(0, &caps), JoystickStatus::Ok);
    QCOMPARE(caps.zMax, JoystickMapping::FullScale);

    // Read on: the new ranges stay.
    node->send(report({{EV_ABS, ABS_RZ, 150}}));
    QTRY_COMPARE_WITH_TIMEOUT((records.read(0), joysticks.state(0)->absValue(ABS_RZ)), 150, PatienceMs);
    QCOMPARE(records.position(0, &position), JoystickStatus::Ok);
    QCOMPARE(position.r, 32768u); // round(50 * 65535 / 100), halves up
    node->unplug();
}

// The window, its details, checks and calibration part, shown and
// refreshed while the device moves and values are proposed, send no new
// values to the device.
void TestCalibration::readingNeverSetsValues()
{
    auto node = plug(FixtureDevice::named("wheel"));
    EvdevJoysticks joysticks;
    {
        MainWindow window(joysticks);
        window.tickTimer().stop(); // every tick is ours
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.tick();
        QVERIFY2(window.statusLabel()->text().startsWith(QStringLiteral("Status : OK")),
                 qPrintable(window.statusLabel()->text()));
        window.showChecks();
        DetailsWindow *details = window.detailsWindow();
        QVERIFY(details);
        for (int value = 0; value < 256; value += 16) {
            node->send(report({{EV_ABS, ABS_Y, value}, {EV_ABS, ABS_X, value * 256}}));
            window.tick();
            details->refresh();
        }
        // The clutch let go: once a report tells that it has rested at its
        // end again it is a pedal, not the wheel's partner in a stick.
        node->send(report({{EV_ABS, ABS_Y, 255}}));
        QTRY_COMPARE_WITH_TIMEOUT((window.tick(), joysticks.state(0) ? joysticks.state(0)->absValue(ABS_Y) : -1), 255,
                                  PatienceMs);
        // Values proposed, and the part closed again, write nothing.
        details->openCalibration();
        int scan = 0;
        QTRY_VERIFY_WITH_TIMEOUT((node->send(report({{EV_MSC, MSC_SCAN, ++scan}})), window.tick(), details->refresh(),
                                  QTest::mouseClick(details->calibrationPanel->proposeButton, Qt::LeftButton),
                                  details->calibrationPanel->valueBox(ABS_Y, CalibrationPanel::MinimumColumn)->isEnabled()),
                                 PatienceMs);
        details->calibrationButton->click();
        details->refresh();
        details->hide();
    }
    QVERIFY2(node->absRequests().empty(), qPrintable(requestsText(*node)));
}

QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
