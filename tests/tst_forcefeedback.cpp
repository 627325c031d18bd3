// Force feedback: effects as chosen turned into the kernel's; the player
// against devices emulated like the kernel's evdev, seen through what the
// node recorded (every open with how, every upload, play, stop, removal and
// close) and through the descriptors this process holds; the emulated
// node's own answers; and reading, which never opens a node for writing.
// Runs under umockdev-wrapper.
// glib names a struct member "signals", which Qt defines as a keyword:
// umockdev (and with it glib) comes before any Qt header.
#include <umockdev.h>

#include "emulatedevdevnode.h"
#include "umockdevguard.h"
#include "evdevjoysticks.h"
#include "eventcodename.h"
#include "forceeffect.h"
#include "forcefeedbackplayer.h"
#include "nodestatus.h"
#include "processusage.h"
#include "staterecords.h"
#include "withoutdacoverride.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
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
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Long enough for a busy machine to get round to anything.
constexpr int Patience = 15000;

using Request = EmulatedForceFeedback::Request;
using Access = OpenDescriptors::Access;
using std::chrono::milliseconds;

EventScript::Report report(std::initializer_list<EventScript::Event> events)
{
    EventScript::Report r;
    r.events = events;
    return r;
}

// A request as the log tells it, without its time and file:
// "upload FF_RUMBLE strong ... -> effect 0".
QString entry(const Request &r)
{
    const QString line = QString::fromStdString(r.text({}));
    return line.section(' ', 3);
}

// What one open file asked, in order.
QStringList entriesOf(const EmulatedEvdevNode &node, int file)
{
    QStringList out;
    for (const Request &r : node.forceFeedback().log())
        if (r.file == file)
            out << entry(r);
    return out;
}

// The whole log, for failure messages.
QByteArray logText(const EmulatedEvdevNode &node)
{
    return QByteArray::fromStdString(node.forceFeedback().logText());
}

// The files opened for writing (or both), by number.
QList<int> writers(const EmulatedEvdevNode &node)
{
    QList<int> files;
    for (const Request &r : node.forceFeedback().log())
        if (r.kind == Request::Kind::Open && (r.access == Access::ReadWrite || r.access == Access::Write))
            files << r.file;
    return files;
}

int countOf(const EmulatedEvdevNode &node, Request::Kind kind)
{
    int n = 0;
    for (const Request &r : node.forceFeedback().log())
        n += r.kind == kind;
    return n;
}

bool closed(const EmulatedEvdevNode &node, int file)
{
    for (const Request &r : node.forceFeedback().log())
        if (r.kind == Request::Kind::Close && r.file == file)
            return true;
    return false;
}

const Request *find(const EmulatedEvdevNode &node, std::vector<Request> &log, Request::Kind kind, int file)
{
    log = node.forceFeedback().log();
    for (const Request &r : log)
        if (r.kind == kind && r.file == file)
            return &r;
    return nullptr;
}

// What the device plays now, each effect as the log tells it.
QStringList effectsPlaying(const EmulatedEvdevNode &node)
{
    QStringList out;
    for (const ff_effect &e : node.forceFeedback().effectsPlaying())
        out << QString::fromStdString(EmulatedForceFeedback::effectText(e));
    return out;
}

ff_effect rumbleEffect()
{
    ff_effect e{};
    e.type = FF_RUMBLE;
    e.id = -1;
    e.replay.length = 500;
    e.u.rumble.strong_magnitude = 0x8000;
    return e;
}

} // namespace

Q_DECLARE_METATYPE(ForceEffect)

class TestForceFeedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // No device.
    void kernelEffects_data();
    void kernelEffects();
    void outcomeTexts_data();
    void outcomeTexts();

    // The emulated node, asked directly.
    void describedAsDeclared_data();
    void describedAsDeclared();
    void nodeRefusesAsTheKernel_data();
    void nodeRefusesAsTheKernel();
    void closingRemovesTheFilesEffects();
    void updateReplacesTheEffect();

    // The player.
    void playsUntilItsEnd_data();
    void playsUntilItsEnd();
    void feelLastsUntilReleased_data();
    void feelLastsUntilReleased();
    void stopAllEndsALongEffectAtOnce();
    void playAgainReplaces_data();
    void playAgainReplaces();
    void replacedThenRefused();
    void settings_data();
    void settings();
    void notWritable_data();
    void notWritable();
    void noRoomForASecond();
    void deviceRefuses();
    void notDeclaredOpensNothing();
    void writesReachEveryReader();

    // Reading alone.
    void readingNeverOpensForWriting();

private:
    std::unique_ptr<EmulatedEvdevNode> plug(const char *name, int number);
    // The node in the testbed, as the file it is (a link to a terminal).
    std::string terminalOf(const EmulatedEvdevNode &node);
    // Reads the device at ID 0 and makes a player for it, as if it also
    // declared claimed (an FF_* code) when one is given.
    std::unique_ptr<ForceFeedbackPlayer> playerForId0(std::optional<unsigned> claimed = std::nullopt);
    // The reading goes on: a press reaches the position record.
    bool stillReads(EmulatedEvdevNode &node, unsigned button);

    UMockdevTestbed *m_testbed = nullptr;
    std::unique_ptr<EvdevJoysticks> m_joysticks;
};

void TestForceFeedback::initTestCase()
{
    skipUnlessUnderUmockdev();
}

void TestForceFeedback::init()
{
    m_testbed = umockdev_testbed_new();
}

void TestForceFeedback::cleanup()
{
    m_joysticks.reset();
    g_object_unref(m_testbed);
    m_testbed = nullptr;
}

std::unique_ptr<EmulatedEvdevNode> TestForceFeedback::plug(const char *name, int number)
{
    auto node = std::make_unique<EmulatedEvdevNode>(m_testbed, FixtureDevice::named(name), number);
    if (!node->ok())
        qFatal("%s", node->error().c_str());
    return node;
}

std::string TestForceFeedback::terminalOf(const EmulatedEvdevNode &node)
{
    char *root = umockdev_testbed_get_root_dir(m_testbed);
    const std::string path = std::string(root) + node.devnode();
    g_free(root);
    return path;
}

std::unique_ptr<ForceFeedbackPlayer> TestForceFeedback::playerForId0(std::optional<unsigned> claimed)
{
    if (!m_joysticks)
        m_joysticks = std::make_unique<EvdevJoysticks>();
    JoystickDevices::Info info;
    if (!m_joysticks->describe(0, &info))
        return nullptr;
    if (claimed)
        info.description.forceFeedback.push_back(*claimed);
    return std::make_unique<ForceFeedbackPlayer>(info.devnode, info.description);
}

bool TestForceFeedback::stillReads(EmulatedEvdevNode &node, unsigned button)
{
    // The records number the buttons in code order.
    JoystickDevices::Info device;
    if (!m_joysticks->describe(0, &device) || device.description.keys.size() <= button)
        return false;
    const unsigned code = device.description.keys[button];
    node.send(report({{EV_KEY, code, 1}}));
    JoystickPosition info{};
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < Patience) {
        info = JoystickPosition{};
        StateRecords records(*m_joysticks);
        records.read(0);
        if (records.position(0, &info) == JoystickStatus::Ok && (info.buttons & (1u << button)))
            break;
        QTest::qWait(10);
    }
    node.send(report({{EV_KEY, code, 0}}));
    return info.buttons & (1u << button);
}

// The effect as chosen, as the kernel gets it: strengths in percent of the
// kernel's ranges and clamped, directions, and durations within the limits.
void TestForceFeedback::kernelEffects_data()
{
    QTest::addColumn<ForceEffect>("effect");
    // type, direction, length, then the effect's own fields in
    // struct order.
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<bool>("held");

    QTest::newRow("rumble, the safe default") << ForceEffect::rumble() << QList<int>{FF_RUMBLE, 0, 500, 32767, 32767}
                                              << false;
    QTest::newRow("rumble clamped to 0..100 %") << ForceEffect::rumble(150, -20, milliseconds(250))
                                                << QList<int>{FF_RUMBLE, 0, 250, 65535, 0} << false;
    QTest::newRow("at most 5 s") << ForceEffect::rumble(50, 50, milliseconds(60000))
                                 << QList<int>{FF_RUMBLE, 0, 5000, 32767, 32767} << false;
    // 0 would be "until stopped" to the kernel.
    QTest::newRow("never 0 ms") << ForceEffect::rumble(50, 50, milliseconds(0))
                                << QList<int>{FF_RUMBLE, 0, 1, 32767, 32767} << false;
    QTest::newRow("sine wave, a wheel's default force")
        << ForceEffect::periodic(FF_SINE) << QList<int>{FF_PERIODIC, 0x4000, 500, FF_SINE, 100, 8191} << false;
    QTest::newRow("square wave, period clamped")
        << ForceEffect::periodic(FF_SQUARE, 100, 100000, milliseconds(1000))
        << QList<int>{FF_PERIODIC, 0x4000, 1000, FF_SQUARE, 0x7fff, 32767} << false;
    QTest::newRow("custom waveform plays as a sine")
        << ForceEffect::periodic(FF_CUSTOM, 10, 20) << QList<int>{FF_PERIODIC, 0x4000, 500, FF_SINE, 20, 3276}
        << false;
    QTest::newRow("constant to the left") << ForceEffect::constant(ForceEffect::Side::Left)
                                          << QList<int>{FF_CONSTANT, 0x4000, 500, 8191} << false;
    QTest::newRow("constant to the right, clamped")
        << ForceEffect::constant(ForceEffect::Side::Right, 300, milliseconds(2000))
        << QList<int>{FF_CONSTANT, 0xc000, 2000, 32767} << false;
    QTest::newRow("ramp from right to left") << ForceEffect::ramp(-100, 100, milliseconds(1500))
                                             << QList<int>{FF_RAMP, 0x4000, 1500, -32767, 32767} << false;
    QTest::newRow("ramp clamped") << ForceEffect::ramp(-400, 400) << QList<int>{FF_RAMP, 0x4000, 500, -32767, 32767}
                                  << false;
    // Conditions: right and left saturation, right and left coefficient,
    // dead band and centre, of the first axis.
    QTest::newRow("spring until stopped") << ForceEffect::feel(ForceEffect::Kind::Spring)
                                          << QList<int>{FF_SPRING, 0, 0, 16383, 16383, 8191, 8191, 0, 0} << true;
    QTest::newRow("damper") << ForceEffect::feel(ForceEffect::Kind::Damper, 100)
                            << QList<int>{FF_DAMPER, 0, 0, 65535, 65535, 32767, 32767, 0, 0} << true;
    QTest::newRow("friction") << ForceEffect::feel(ForceEffect::Kind::Friction, 10)
                              << QList<int>{FF_FRICTION, 0, 0, 6553, 6553, 3276, 3276, 0, 0} << true;
    QTest::newRow("inertia clamped") << ForceEffect::feel(ForceEffect::Kind::Inertia, -5)
                                     << QList<int>{FF_INERTIA, 0, 0, 0, 0, 0, 0, 0, 0} << true;
}

void TestForceFeedback::kernelEffects()
{
    QFETCH(ForceEffect, effect);
    QFETCH(QList<int>, fields);
    QFETCH(bool, held);

    const ff_effect e = effect.toKernel();
    QList<int> got{e.type, e.direction, e.replay.length};
    switch (e.type) {
    case FF_RUMBLE: got << e.u.rumble.strong_magnitude << e.u.rumble.weak_magnitude; break;
    case FF_PERIODIC: got << e.u.periodic.waveform << e.u.periodic.period << e.u.periodic.magnitude; break;
    case FF_CONSTANT: got << e.u.constant.level; break;
    case FF_RAMP: got << e.u.ramp.start_level << e.u.ramp.end_level; break;
    default: {
        const ff_condition_effect &c = e.u.condition[0];
        got << c.right_saturation << c.left_saturation << c.right_coeff << c.left_coeff << c.deadband << c.center;
        // A stick feels the same on its second axis.
        QCOMPARE(std::memcmp(&e.u.condition[0], &e.u.condition[1], sizeof c), 0);
    }
    }
    QCOMPARE(got, fields);
    QCOMPARE(e.id, -1); // a new effect
    QCOMPARE(e.replay.delay, 0);
    QCOMPARE(e.trigger.button, 0);
    QCOMPARE(effect.held(), held);
    QCOMPARE(effect.length().count(), e.replay.length);
}

void TestForceFeedback::outcomeTexts_data()
{
    using Result = ForceFeedbackOutcome::Result;
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("replaced"); // by this effect, or on the way to a failure

    QTest::newRow("played") << int(Result::Played) << 0 << "playing rumble (effect 3) for 0.25 s" << true << QString();
    QTest::newRow("played in place of another")
        << int(Result::Played) << 0 << "playing rumble (effect 3) for 0.25 s, replacing sine wave (effect 1)" << true
        << "sine wave";
    QTest::newRow("refused after the other stopped")
        << int(Result::Refused) << EINVAL << "the device refused the rumble: Invalid argument; stopped sine wave (effect 1)"
        << false << "sine wave";
    QTest::newRow("held") << int(Result::Stopped) << 0 << "stopped rumble (effect 3)" << true << QString();
    QTest::newRow("set") << int(Result::Set) << 0 << "rumble set to 40 %" << true << QString();
    QTest::newRow("not declared") << int(Result::NotDeclared) << 0 << "the device has no rumble (FF_RUMBLE)"
                                  << false << QString();
    QTest::newRow("not writable, permission")
        << int(Result::NotWritable) << EACCES
        << QString("cannot open /dev/input/event5 for force feedback: Permission denied; to fix, ") + InputAccessFix
        << false << QString();
    QTest::newRow("not writable, gone") << int(Result::NotWritable) << ENOENT
                                        << "cannot open /dev/input/event5 for force feedback: No such file or directory"
                                        << false << QString();
    QTest::newRow("refused") << int(Result::Refused) << EINVAL << "the device refused the rumble: Invalid argument"
                             << false << QString();
    QTest::newRow("no room") << int(Result::NoRoom) << ENOSPC
                             << "no room for the rumble: the device holds 2 effects at once, and they are in use; "
                                "stop one or wait for it to end"
                             << false << QString();
    QTest::newRow("not playing") << int(Result::NotPlaying) << 0 << "effect 3 is not playing" << false << QString();
}

void TestForceFeedback::outcomeTexts()
{
    QFETCH(int, result);
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, replaced);

    ForceFeedbackOutcome o;
    if (!replaced.isEmpty()) {
        o.replaced = replaced.toStdString();
        o.replacedId = 1;
    }
    o.result = ForceFeedbackOutcome::Result(result);
    o.what = "rumble";
    o.devnode = "/dev/input/event5";
    o.effectId = 3;
    o.duration = milliseconds(250);
    o.percent = 40;
    o.code = FF_RUMBLE;
    o.error = error;
    o.capacity = 2;
    QCOMPARE(QString::fromStdString(o.text()), text);
    QCOMPARE(o.ok(), ok);
}

void TestForceFeedback::describedAsDeclared_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("effects");

    QTest::newRow("rumble pad") << "rumblepad" << QStringList{"FF_RUMBLE", "FF_PERIODIC", "FF_SINE", "FF_GAIN"} << 16;
    // FF_RUMBLE too: the kernel plays it as a sine wave.
    QTest::newRow("wheel") << "ffwheel"
                           << QStringList{"FF_RUMBLE", "FF_PERIODIC", "FF_CONSTANT", "FF_SPRING", "FF_FRICTION",
                                          "FF_DAMPER", "FF_INERTIA", "FF_RAMP", "FF_SQUARE", "FF_TRIANGLE",
                                          "FF_SINE", "FF_SAW_UP", "FF_SAW_DOWN", "FF_GAIN", "FF_AUTOCENTER"}
                           << 4;
    QTest::newRow("room for one") << "onerumble" << QStringList{"FF_RUMBLE"} << 1;
    QTest::newRow("no force feedback") << "gamepad" << QStringList{} << 0;
}

void TestForceFeedback::describedAsDeclared()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, codes);
    QFETCH(int, effects);

    auto node = plug(fixture.toUtf8().constData(), 3);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    JoystickDevices::Info info;
    QVERIFY(m_joysticks->describe(0, &info));
    QStringList names;
    for (unsigned code : info.description.forceFeedback)
        names << QString::fromStdString(eventCodeName(EV_FF, code));
    QCOMPARE(names, codes);
    QCOMPARE(info.description.forceFeedbackEffects, effects);
    // Asked on the reading descriptor, and only of a device with force
    // feedback.
    QList<int> counted;
    for (const Request &r : node->forceFeedback().log())
        if (r.kind == Request::Kind::Count)
            counted << r.file;
    QCOMPARE(counted, codes.isEmpty() ? QList<int>{} : QList<int>{1});
    QCOMPARE(writers(*node), QList<int>{});
}

// What the kernel refuses, the emulated node refuses with the same errno.
void TestForceFeedback::nodeRefusesAsTheKernel_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("change"); // what is wrong with a good rumble
    QTest::addColumn<int>("error");

    enum { Good, Undeclared, Waveform, Length, Delay, Envelope, OtherFile, UnknownId, OtherType };
    QTest::newRow("a good rumble") << "rumblepad" << int(Good) << 0;
    QTest::newRow("a type not declared") << "rumblepad" << int(Undeclared) << EINVAL;
    QTest::newRow("a waveform not declared") << "rumblepad" << int(Waveform) << EINVAL;
    QTest::newRow("a length over 32767 ms") << "rumblepad" << int(Length) << EINVAL;
    QTest::newRow("a delay over 32767 ms") << "rumblepad" << int(Delay) << EINVAL;
    QTest::newRow("an envelope level over 0x7fff") << "ffwheel" << int(Envelope) << EINVAL;
    QTest::newRow("an update of another file's effect") << "rumblepad" << int(OtherFile) << EACCES;
    QTest::newRow("an update of no effect") << "rumblepad" << int(UnknownId) << EINVAL;
    QTest::newRow("an update to another type") << "ffwheel" << int(OtherType) << EINVAL;
    QTest::newRow("any effect, without force feedback") << "gamepad" << int(Good) << ENOSYS;
}

void TestForceFeedback::nodeRefusesAsTheKernel()
{
    QFETCH(QString, fixture);
    QFETCH(int, change);
    QFETCH(int, error);
    enum { Good, Undeclared, Waveform, Length, Delay, Envelope, OtherFile, UnknownId, OtherType };

    auto node = plug(fixture.toUtf8().constData(), 3);
    const int first = ::open(node->devnode().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int second = ::open(node->devnode().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(first >= 0 && second >= 0);
    ff_effect e = rumbleEffect();
    int fd = first;
    switch (change) {
    case Undeclared: e.type = FF_CONSTANT; break;
    case Waveform:
        e.type = FF_PERIODIC;
        e.u.periodic.waveform = FF_SQUARE;
        e.u.periodic.period = 100;
        break;
    case Length: e.replay.length = 0x8000; break;
    case Delay: e.replay.delay = 0x8000; break;
    case Envelope:
        e.type = FF_CONSTANT;
        e.u.constant.level = 1000;
        e.u.constant.envelope.attack_level = 0x8000;
        break;
    case OtherFile: {
        ff_effect theirs = rumbleEffect();
        QCOMPARE(::ioctl(first, EVIOCSFF, &theirs), 0);
        e.id = theirs.id;
        fd = second;
        break;
    }
    case UnknownId: e.id = 5; break;
    case OtherType: {
        QCOMPARE(::ioctl(first, EVIOCSFF, &e), 0);
        e.type = FF_CONSTANT;
        break;
    }
    }
    const int rc = ::ioctl(fd, EVIOCSFF, &e);
    const int got = rc < 0 ? errno : 0;
    ::close(first);
    ::close(second);
    QCOMPARE(got, error);
    if (!error) {
        // The id is written back into the caller's effect.
        QCOMPARE(e.id, 0);
    }
}

// Effects go with the file that uploaded them, as in the kernel: however a
// program ends, the device does not go on pulling.
void TestForceFeedback::closingRemovesTheFilesEffects()
{
    auto node = plug("onerumble", 3);
    // One after the other, each asking something first, as programs do: the
    // node tells opens apart by the descriptors that are new.
    const int reader = ::open(node->devnode().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    int effects = -1;
    QCOMPARE(::ioctl(reader, EVIOCGEFFECTS, &effects), 0);
    QCOMPARE(effects, 1);
    const int writer = ::open(node->devnode().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(writer >= 0);
    ff_effect e = rumbleEffect();
    e.replay.length = 0; // until stopped
    QCOMPARE(::ioctl(writer, EVIOCSFF, &e), 0);
    QCOMPARE(e.id, 0);
    input_event play{};
    play.type = EV_FF;
    play.code = 0;
    play.value = 1;
    // Not through the file opened for reading only.
    QCOMPARE(::write(reader, &play, sizeof play), ssize_t(-1));
    QCOMPARE(errno, EBADF);
    QCOMPARE(::write(writer, &play, sizeof play), ssize_t(sizeof play));
    QVERIFY(node->forceFeedback().playing(0));
    // Full: no room for a second, nor may another file remove it.
    ff_effect second = rumbleEffect();
    QCOMPARE(::ioctl(reader, EVIOCSFF, &second), -1);
    QCOMPARE(errno, ENOSPC);
    QCOMPARE(::ioctl(reader, EVIOCRMFF, 0L), -1);
    QCOMPARE(errno, EACCES);

    ::close(writer);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 2), Patience);
    QVERIFY(!node->forceFeedback().playing(0));
    QCOMPARE(node->forceFeedback().uploaded(), 0);
    QCOMPARE(entriesOf(*node, 1), QStringList({"open read", "count -> 1", "write EV_FF 0 1 -> Bad file descriptor",
                                               "upload FF_RUMBLE strong 32768 weak 0 direction 0x0000 length 500 "
                                               "delay 0 -> No space left on device",
                                               "remove effect 0 -> Permission denied"}));
    QCOMPARE(entriesOf(*node, 2),
             QStringList({"open read-write",
                          "upload FF_RUMBLE strong 32768 weak 0 direction 0x0000 length 0 delay 0 -> effect 0",
                          "play effect 0 count 1", "remove effect 0 on close", "close"}));
    // The room is free again.
    QCOMPARE(::ioctl(reader, EVIOCSFF, &second), 0);
    ::close(reader);
}

// An update with the id of an effect that plays replaces it on the device
// at once: one effect, the new one. An effect that has ended stays ended.
void TestForceFeedback::updateReplacesTheEffect()
{
    auto node = plug("ffwheel", 3);
    const int fd = ::open(node->devnode().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    ff_effect pull{};
    pull.type = FF_CONSTANT;
    pull.id = -1;
    pull.u.constant.level = 8191;
    QCOMPARE(::ioctl(fd, EVIOCSFF, &pull), 0);
    input_event play{};
    play.type = EV_FF;
    play.code = static_cast<__u16>(pull.id);
    play.value = 1;
    QCOMPARE(::write(fd, &play, sizeof play), ssize_t(sizeof play));

    pull.u.constant.level = 3276;
    pull.direction = 0xc000;
    QCOMPARE(::ioctl(fd, EVIOCSFF, &pull), 0);
    QCOMPARE(node->forceFeedback().uploaded(), 1);
    QCOMPARE(effectsPlaying(*node), QStringList{"FF_CONSTANT level 3276 direction 0xc000 length 0 delay 0"});

    // A short one that has run its course, updated, does not start again.
    ff_effect buzz = rumbleEffect();
    buzz.replay.length = 20;
    QCOMPARE(::ioctl(fd, EVIOCSFF, &buzz), 0);
    play.code = static_cast<__u16>(buzz.id);
    QCOMPARE(::write(fd, &play, sizeof play), ssize_t(sizeof play));
    QTRY_VERIFY_WITH_TIMEOUT(!node->forceFeedback().playing(buzz.id), Patience);
    buzz.u.rumble.weak_magnitude = 0x4000;
    QCOMPARE(::ioctl(fd, EVIOCSFF, &buzz), 0);
    QVERIFY(!node->forceFeedback().playing(buzz.id));
    QCOMPARE(effectsPlaying(*node), QStringList{"FF_CONSTANT level 3276 direction 0xc000 length 0 delay 0"});
    ::close(fd);
}

void TestForceFeedback::playsUntilItsEnd_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<ForceEffect>("effect");
    QTest::addColumn<QString>("uploaded");

    QTest::newRow("rumble on a pad") << "rumblepad" << ForceEffect::rumble(80, 30, milliseconds(300))
                                     << "FF_RUMBLE strong 52428 weak 19660 direction 0x0000 length 300 delay 0";
    QTest::newRow("sine wave on a pad")
        << "rumblepad" << ForceEffect::periodic(FF_SINE, 40, 50, milliseconds(200))
        << "FF_PERIODIC FF_SINE magnitude 13106 period 50 offset 0 phase 0 direction 0x4000 length 200 delay 0";
    QTest::newRow("rumble on a wheel, played as a wave by the kernel")
        << "ffwheel" << ForceEffect::rumble(10, 0, milliseconds(100))
        << "FF_RUMBLE strong 6553 weak 0 direction 0x0000 length 100 delay 0";
    QTest::newRow("square wave on a wheel")
        << "ffwheel" << ForceEffect::periodic(FF_SQUARE, 25, 200, milliseconds(400))
        << "FF_PERIODIC FF_SQUARE magnitude 8191 period 200 offset 0 phase 0 direction 0x4000 length 400 delay 0";
    QTest::newRow("constant force to the right")
        << "ffwheel" << ForceEffect::constant(ForceEffect::Side::Right, 25, milliseconds(350))
        << "FF_CONSTANT level 8191 direction 0xc000 length 350 delay 0";
    QTest::newRow("ramp across") << "ffwheel" << ForceEffect::ramp(-25, 25, milliseconds(250))
                                 << "FF_RAMP start -8191 end 8191 direction 0x4000 length 250 delay 0";
}

// Opened for writing on a descriptor of its own, uploaded as chosen,
// played, stopped at its end, removed, and closed: nothing left open.
void TestForceFeedback::playsUntilItsEnd()
{
    QFETCH(QString, fixture);
    QFETCH(ForceEffect, effect);
    QFETCH(QString, uploaded);

    auto node = plug(fixture.toUtf8().constData(), 3);
    auto player = playerForId0();
    QVERIFY(player);
    QVERIFY(player->declares(effect));
    QSignalSpy ended(player.get(), &ForceFeedbackPlayer::effectEnded);
    QSignalSpy closedSpy(player.get(), &ForceFeedbackPlayer::closed);
    const int fdsBefore = openFds(UmockdevFds::LeftOut);
    const std::string terminal = terminalOf(*node);
    const int onNodeBefore = openFdsOn(terminal.c_str());
    QCOMPARE(writers(*node), QList<int>{});

    const ForceFeedbackOutcome outcome = player->play(effect);
    QVERIFY2(outcome.ok(), outcome.text().c_str());
    QCOMPARE(outcome.result, ForceFeedbackOutcome::Result::Played);
    QCOMPARE(outcome.duration, effect.length());
    QVERIFY(player->isOpen());
    QVERIFY(openFds(UmockdevFds::LeftOut) > fdsBefore);
    QCOMPARE(openFdsOn(terminal.c_str()), onNodeBefore + 1);
    QCOMPARE(player->playing(), std::vector<int>{outcome.effectId});

    // A file of its own, opened for reading and writing; the reader's file
    // is the first.
    QCOMPARE(writers(*node), QList<int>{2});
    const QString id = "effect " + QString::number(outcome.effectId);
    QTRY_VERIFY2_WITH_TIMEOUT(closed(*node, 2), logText(*node), Patience + int(effect.length().count()));
    QCOMPARE(entriesOf(*node, 2), QStringList({"open read-write", "upload " + uploaded + " -> " + id,
                                               "play " + id + " count 1", "stop " + id, "remove " + id, "close"}));
    // Not stopped before its time.
    std::vector<Request> log, log2;
    const Request *play = find(*node, log, Request::Kind::Play, 2);
    const Request *stop = find(*node, log2, Request::Kind::Stop, 2);
    QVERIFY(play && stop);
    QVERIFY2(stop->time - play->time >= effect.length(), logText(*node));

    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), outcome.effectId);
    QCOMPARE(closedSpy.count(), 1);
    QVERIFY(!player->isOpen());
    QVERIFY(player->playing().empty());
    QCOMPARE(node->forceFeedback().uploaded(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(openFds(UmockdevFds::LeftOut), fdsBefore, Patience);
    QCOMPARE(openFdsOn(terminal.c_str()), onNodeBefore);
    // Nothing went through the reader's file but the question how many
    // effects fit.
    QCOMPARE(entriesOf(*node, 1),
             QStringList({"open read", "count -> " + QString::number(player->description().forceFeedbackEffects)}));
}

void TestForceFeedback::feelLastsUntilReleased_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("ending"); // how it is let go
    QTest::addColumn<QString>("uploaded");

    const QString conditions = " x saturation 16383/16383 coeff 8191/8191 deadband 0 center 0"
                               " y saturation 16383/16383 coeff 8191/8191 deadband 0 center 0"
                               " direction 0x0000 length 0 delay 0";
    QTest::newRow("spring, released") << int(ForceEffect::Kind::Spring) << "stop" << "FF_SPRING" + conditions;
    QTest::newRow("damper, released") << int(ForceEffect::Kind::Damper) << "stop" << "FF_DAMPER" + conditions;
    QTest::newRow("friction, everything stopped")
        << int(ForceEffect::Kind::Friction) << "stopAll" << "FF_FRICTION" + conditions;
    QTest::newRow("inertia, the player closed")
        << int(ForceEffect::Kind::Inertia) << "destroy" << "FF_INERTIA" + conditions;
}

// A feel plays with no end of its own (the kernel's length 0) for as long
// as it is held, and stops when let go or when the player goes.
void TestForceFeedback::feelLastsUntilReleased()
{
    QFETCH(int, kind);
    QFETCH(QString, ending);
    QFETCH(QString, uploaded);

    auto node = plug("ffwheel", 3);
    auto player = playerForId0();
    QVERIFY(player);
    const int fdsBefore = openFds(UmockdevFds::LeftOut);
    const ForceFeedbackOutcome outcome = player->play(ForceEffect::feel(ForceEffect::Kind(kind)));
    QVERIFY2(outcome.ok(), outcome.text().c_str());
    QCOMPARE(outcome.duration, milliseconds(0));
    QVERIFY(outcome.text().ends_with(" until stopped"));
    const QString id = "effect " + QString::number(outcome.effectId);
    QCOMPARE(entriesOf(*node, 2), QStringList({"open read-write", "upload " + uploaded + " -> " + id,
                                               "play " + id + " count 1"}));
    QVERIFY(node->forceFeedback().playing(outcome.effectId));
    QCOMPARE(player->playing(), std::vector<int>{outcome.effectId});

    if (ending == "stop") {
        const ForceFeedbackOutcome stopped = player->stop(outcome.effectId);
        QVERIFY2(stopped.ok(), stopped.text().c_str());
        QCOMPARE(stopped.result, ForceFeedbackOutcome::Result::Stopped);
        QCOMPARE(player->stop(outcome.effectId).result, ForceFeedbackOutcome::Result::NotPlaying);
    } else if (ending == "stopAll") {
        QCOMPARE(player->stopAll().result, ForceFeedbackOutcome::Result::Stopped);
    } else {
        player.reset();
    }
    // Stopped and removed at once; the close follows.
    QVERIFY(!node->forceFeedback().playing(outcome.effectId));
    QTRY_VERIFY2_WITH_TIMEOUT(closed(*node, 2), logText(*node), Patience);
    QCOMPARE(entriesOf(*node, 2).mid(3), QStringList({"stop " + id, "remove " + id, "close"}));
    QTRY_COMPARE_WITH_TIMEOUT(openFds(UmockdevFds::LeftOut), fdsBefore, Patience);
}

void TestForceFeedback::stopAllEndsALongEffectAtOnce()
{
    auto node = plug("ffwheel", 3);
    auto player = playerForId0();
    QVERIFY(player);
    QSignalSpy ended(player.get(), &ForceFeedbackPlayer::effectEnded);
    const ForceFeedbackOutcome pull = player->play(ForceEffect::constant(ForceEffect::Side::Left, 25, milliseconds(5000)));
    const ForceFeedbackOutcome spring = player->play(ForceEffect::feel(ForceEffect::Kind::Spring));
    QVERIFY2(pull.ok() && spring.ok(), logText(*node));
    QCOMPARE(pull.duration, milliseconds(5000));
    QVERIFY(node->forceFeedback().playing(pull.effectId) && node->forceFeedback().playing(spring.effectId));

    const ForceFeedbackOutcome all = player->stopAll();
    QCOMPARE(all.result, ForceFeedbackOutcome::Result::Stopped);
    QCOMPARE(all.text(), "stopped all force feedback");
    // Done by the time stopAll returns, not at the effects' end.
    QVERIFY(!node->forceFeedback().playing(pull.effectId));
    QVERIFY(!node->forceFeedback().playing(spring.effectId));
    QCOMPARE(node->forceFeedback().uploaded(), 0);
    QVERIFY(!player->isOpen());
    const QStringList asked = entriesOf(*node, 2);
    for (int id : {pull.effectId, spring.effectId}) {
        const QString effect = "effect " + QString::number(id);
        QVERIFY2(asked.indexOf("stop " + effect) >= 0 && asked.indexOf("remove " + effect) > asked.indexOf("stop " + effect),
                 logText(*node));
    }
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 2), Patience);
    // Stopped by hand: no end to tell of.
    QCOMPARE(ended.count(), 0);
}

void TestForceFeedback::playAgainReplaces_data()
{
    using Kind = ForceEffect::Kind;
    using Side = ForceEffect::Side;
    const milliseconds longest = ForceEffect::LongestDuration;
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<ForceEffect>>("plays"); // one after the other, the last as chosen
    QTest::addColumn<QString>("felt");             // what the device plays at the end
    QTest::addColumn<QString>("said");             // of the last play

    const auto four = [](const ForceEffect &effect) { return QList<ForceEffect>{effect, effect, effect, effect}; };
    QTest::newRow("rumble, stronger and weaker")
        << "rumblepad"
        << QList<ForceEffect>{ForceEffect::rumble(30, 30, longest), ForceEffect::rumble(60, 60, longest),
                              ForceEffect::rumble(90, 90, longest), ForceEffect::rumble(50, 20, longest)}
        << "FF_RUMBLE strong 32767 weak 13107 direction 0x0000 length 5000 delay 0"
        << "playing rumble (effect 0) for 5 s, replacing rumble (effect 0)";
    // All it holds is one: the next takes its place rather than finding no room.
    QTest::newRow("rumble, with room for one")
        << "onerumble" << four(ForceEffect::rumble(50, 50, longest))
        << "FF_RUMBLE strong 32767 weak 32767 direction 0x0000 length 5000 delay 0"
        << "playing rumble (effect 0) for 5 s, replacing rumble (effect 0)";
    QTest::newRow("sine wave") << "ffwheel" << four(ForceEffect::periodic(FF_SINE, 25, 100, longest))
                               << "FF_PERIODIC FF_SINE magnitude 8191 period 100 offset 0 phase 0 direction 0x4000 "
                                  "length 5000 delay 0"
                               << "playing sine wave (effect 0) for 5 s, replacing sine wave (effect 0)";
    // The kernel updates no effect to another waveform: the old one goes first.
    QTest::newRow("waves of each kind")
        << "ffwheel"
        << QList<ForceEffect>{ForceEffect::periodic(FF_SINE, 25, 100, longest),
                              ForceEffect::periodic(FF_SINE, 25, 100, longest),
                              ForceEffect::periodic(FF_TRIANGLE, 25, 100, longest),
                              ForceEffect::periodic(FF_SQUARE, 40, 50, longest)}
        << "FF_PERIODIC FF_SQUARE magnitude 13106 period 50 offset 0 phase 0 direction 0x4000 length 5000 delay 0"
        << "playing square wave (effect 0) for 5 s, replacing triangle wave (effect 0)";
    QTest::newRow("constant force, a quarter each time")
        << "ffwheel" << four(ForceEffect::constant(Side::Left, 25, longest))
        << "FF_CONSTANT level 8191 direction 0x4000 length 5000 delay 0"
        << "playing constant force to the left (effect 0) for 5 s, replacing constant force to the left (effect 0)";
    QTest::newRow("constant force, either way")
        << "ffwheel"
        << QList<ForceEffect>{ForceEffect::constant(Side::Left, 25, longest),
                              ForceEffect::constant(Side::Right, 25, longest),
                              ForceEffect::constant(Side::Left, 25, longest),
                              ForceEffect::constant(Side::Right, 10, longest)}
        << "FF_CONSTANT level 3276 direction 0xc000 length 5000 delay 0"
        << "playing constant force to the right (effect 0) for 5 s, replacing constant force to the left (effect 0)";
    QTest::newRow("ramp")
        << "ffwheel"
        << QList<ForceEffect>{ForceEffect::ramp(-25, 25, longest), ForceEffect::ramp(-25, 25, longest),
                              ForceEffect::ramp(-25, 25, longest), ForceEffect::ramp(40, -10, longest)}
        << "FF_RAMP start 13106 end -3276 direction 0x4000 length 5000 delay 0"
        << "playing ramp (effect 0) for 5 s, replacing ramp (effect 0)";
    const QString conditions = " x saturation 26214/26214 coeff 13106/13106 deadband 0 center 0"
                               " y saturation 26214/26214 coeff 13106/13106 deadband 0 center 0"
                               " direction 0x0000 length 0 delay 0";
    for (const auto &[kind, type, name] : {std::tuple(Kind::Spring, "FF_SPRING", "spring"),
                                           std::tuple(Kind::Damper, "FF_DAMPER", "damper"),
                                           std::tuple(Kind::Friction, "FF_FRICTION", "friction"),
                                           std::tuple(Kind::Inertia, "FF_INERTIA", "inertia")}) {
        QTest::newRow(name) << "ffwheel"
                            << QList<ForceEffect>{ForceEffect::feel(kind, 25), ForceEffect::feel(kind, 25),
                                                  ForceEffect::feel(kind, 80), ForceEffect::feel(kind, 40)}
                            << type + conditions
                            << QString("playing %1 (effect 0) until stopped, replacing %1 (effect 0)").arg(name);
    }
}

// Plays of one type in a row never add up on the device: each takes the
// place of the one before, so one effect plays, as the last was chosen,
// and each says what it replaced. Stop all takes that one away.
void TestForceFeedback::playAgainReplaces()
{
    QFETCH(QString, fixture);
    QFETCH(QList<ForceEffect>, plays);
    QFETCH(QString, felt);
    QFETCH(QString, said);

    auto node = plug(fixture.toUtf8().constData(), 3);
    auto player = playerForId0();
    QVERIFY(player);
    ForceFeedbackOutcome outcome;
    for (qsizetype i = 0; i < plays.size(); ++i) {
        const ForceFeedbackOutcome before = outcome;
        outcome = player->play(plays[i]);
        QVERIFY2(outcome.ok(), outcome.text().c_str());
        if (i == 0) {
            QCOMPARE(outcome.replaced, std::string());
        } else {
            QCOMPARE(outcome.replaced, plays[i - 1].name());
            QCOMPARE(outcome.replacedId, before.effectId);
        }
        QCOMPARE(node->forceFeedback().uploaded(), 1);
    }
    QCOMPARE(QString::fromStdString(outcome.text()), said);
    QCOMPARE(effectsPlaying(*node), QStringList{felt});
    QCOMPARE(player->playing(), std::vector<int>{outcome.effectId});
    // Through one descriptor of its own.
    QCOMPARE(writers(*node), QList<int>{2});

    player->stopAll();
    QCOMPARE(effectsPlaying(*node), QStringList());
    QCOMPARE(node->forceFeedback().uploaded(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 2), Patience);
}

// A wave of another waveform, which the device turns out not to take: the
// one it was to replace is stopped already, and the line says so.
void TestForceFeedback::replacedThenRefused()
{
    auto node = plug("rumblepad", 3);
    const auto claiming = playerForId0(FF_SQUARE);
    QVERIFY(claiming);
    ForceFeedbackPlayer &player = *claiming;
    const ForceFeedbackOutcome sine = player.play(ForceEffect::periodic(FF_SINE, 25, 100, ForceEffect::LongestDuration));
    QVERIFY2(sine.ok(), sine.text().c_str());

    const ForceFeedbackOutcome square = player.play(ForceEffect::periodic(FF_SQUARE));
    QCOMPARE(square.result, ForceFeedbackOutcome::Result::Refused);
    QCOMPARE(square.text(), "the device refused the square wave: Invalid argument; stopped sine wave (effect 0)");
    QCOMPARE(effectsPlaying(*node), QStringList());
    QCOMPARE(node->forceFeedback().uploaded(), 0);
    QVERIFY(player.playing().empty());
    QVERIFY(!player.isOpen());
}

void TestForceFeedback::settings_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("gain"); // or autocentre
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("written"); // what the node got, or nothing
    QTest::addColumn<QString>("text");

    QTest::newRow("gain on a wheel") << "ffwheel" << true << 75 << "gain 49151" << "gain set to 75 %";
    QTest::newRow("gain clamped") << "rumblepad" << true << 120 << "gain 65535" << "gain set to 100 %";
    QTest::newRow("autocentre off") << "ffwheel" << false << 0 << "autocenter 0" << "autocentre set to 0 %";
    QTest::newRow("no autocentre on a pad") << "rumblepad" << false << 50 << ""
                                            << "the device has no autocentre (FF_AUTOCENTER)";
    QTest::newRow("no gain") << "onerumble" << true << 50 << "" << "the device has no gain (FF_GAIN)";
}

void TestForceFeedback::settings()
{
    QFETCH(QString, fixture);
    QFETCH(bool, gain);
    QFETCH(int, percent);
    QFETCH(QString, written);
    QFETCH(QString, text);

    auto node = plug(fixture.toUtf8().constData(), 3);
    auto player = playerForId0();
    QVERIFY(player);
    const ForceFeedbackOutcome outcome = gain ? player->setGain(percent) : player->setAutocenter(percent);
    QCOMPARE(QString::fromStdString(outcome.text()), text);
    QCOMPARE(outcome.ok(), !written.isEmpty());
    // Nothing plays, so the node is closed again at once.
    QVERIFY(!player->isOpen());
    if (written.isEmpty()) {
        QCOMPARE(writers(*node), QList<int>{});
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 2), Patience);
    QCOMPARE(entriesOf(*node, 2), QStringList({"open read-write", written, "close"}));
}

void TestForceFeedback::notWritable_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("an effect") << "play";
    QTest::newRow("the gain") << "gain";
}

// A node the user may read but not write: the reason and the fix, the node
// never opened for writing, and the reading goes on.
void TestForceFeedback::notWritable()
{
    QFETCH(QString, request);

    auto node = plug("rumblepad", 3);
    auto player = playerForId0();
    QVERIFY(player);
    QVERIFY(stillReads(*node, 0));
    const std::string path = terminalOf(*node);
    QVERIFY2(chmod(path.c_str(), 0444) == 0, path.c_str());
    WithoutDacOverride asUser;
    QVERIFY(asUser.ok());

    // umockdev answers a refused open with a connection of its own that it
    // never closes, so count what is open on the node itself.
    const int onNodeBefore = openFdsOn(path.c_str());
    QVERIFY(onNodeBefore > 0); // the reader's among them
    const ForceFeedbackOutcome outcome =
        request == "play" ? player->play(ForceEffect::rumble()) : player->setGain(50);
    QCOMPARE(outcome.result, ForceFeedbackOutcome::Result::NotWritable);
    QCOMPARE(outcome.error, EACCES);
    QCOMPARE(outcome.reason(), std::string(std::strerror(EACCES)));
    QCOMPARE(outcome.fix(), std::string(InputAccessFix));
    QCOMPARE(QString::fromStdString(outcome.text()),
             QString("cannot open /dev/input/event3 for force feedback: Permission denied; to fix, ") + InputAccessFix);
    QVERIFY(!player->isOpen());
    QCOMPARE(openFdsOn(path.c_str()), onNodeBefore);
    QCOMPARE(writers(*node), QList<int>{});
    QCOMPARE(countOf(*node, Request::Kind::Write) + countOf(*node, Request::Kind::Upload)
                 + countOf(*node, Request::Kind::Gain),
             0);
    QVERIFY(stillReads(*node, 1));
}

// A device with room for one effect, which another program holds: the
// player says so, the other's effect plays on, and the player's fits once
// that program has let go.
void TestForceFeedback::noRoomForASecond()
{
    auto node = plug("onerumble", 3);
    auto player = playerForId0();
    QVERIFY(player);
    const int other = ::open(node->devnode().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(other >= 0);
    ff_effect theirs = rumbleEffect();
    theirs.replay.length = 0; // until stopped
    QCOMPARE(::ioctl(other, EVIOCSFF, &theirs), 0);
    input_event play{};
    play.type = EV_FF;
    play.code = static_cast<__u16>(theirs.id);
    play.value = 1;
    QCOMPARE(::write(other, &play, sizeof play), ssize_t(sizeof play));

    const ForceFeedbackOutcome second = player->play(ForceEffect::rumble(20, 80));
    QCOMPARE(second.result, ForceFeedbackOutcome::Result::NoRoom);
    QCOMPARE(second.error, ENOSPC);
    QCOMPARE(second.text(), "no room for the rumble: the device holds 1 effect at once, and they are in use; stop "
                            "one or wait for it to end");
    // The other's plays on, the player holds nothing open, and reading goes on.
    QVERIFY(!player->isOpen());
    QVERIFY(player->playing().empty());
    QVERIFY(node->forceFeedback().playing(theirs.id));
    QCOMPARE(writers(*node), QList<int>({2, 3}));
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 3), Patience);
    QVERIFY(stillReads(*node, 2));

    ::close(other);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 2), Patience);
    const ForceFeedbackOutcome again = player->play(ForceEffect::rumble(20, 80, milliseconds(100)));
    QVERIFY2(again.ok(), again.text().c_str());
    QCOMPARE(again.effectId, theirs.id);
    QCOMPARE(writers(*node), QList<int>({2, 3, 4}));
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 4), Patience);
    QCOMPARE(entriesOf(*node, 3).mid(1),
             QStringList({"upload FF_RUMBLE strong 13107 weak 52428 direction 0x0000 length 500 delay 0 -> No space "
                          "left on device",
                          "close"}));
}

// A description the node does not live up to: the device's own answer,
// and nothing left open.
void TestForceFeedback::deviceRefuses()
{
    auto node = plug("rumblepad", 3);
    const auto claiming = playerForId0(FF_CONSTANT);
    QVERIFY(claiming);
    ForceFeedbackPlayer &player = *claiming;
    QSignalSpy closedSpy(&player, &ForceFeedbackPlayer::closed);

    const ForceFeedbackOutcome outcome = player.play(ForceEffect::constant(ForceEffect::Side::Left));
    QCOMPARE(outcome.result, ForceFeedbackOutcome::Result::Refused);
    QCOMPARE(outcome.error, EINVAL);
    QCOMPARE(outcome.text(), "the device refused the constant force to the left: Invalid argument");
    QVERIFY(!player.isOpen());
    QCOMPARE(closedSpy.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 2), Patience);
    // And it plays what it has.
    const ForceFeedbackOutcome rumble = player.play(ForceEffect::rumble(50, 50, milliseconds(50)));
    QVERIFY2(rumble.ok(), rumble.text().c_str());
    QTRY_VERIFY_WITH_TIMEOUT(closed(*node, 3), Patience);
}

void TestForceFeedback::notDeclaredOpensNothing()
{
    auto node = plug("rumblepad", 3);
    auto player = playerForId0();
    QVERIFY(player);
    const ForceEffect wheelOnly[] = {ForceEffect::constant(ForceEffect::Side::Right), ForceEffect::ramp(0, 50),
                                     ForceEffect::feel(ForceEffect::Kind::Spring),
                                     ForceEffect::periodic(FF_TRIANGLE)};
    for (const ForceEffect &effect : wheelOnly) {
        QVERIFY(!player->declares(effect));
        const ForceFeedbackOutcome outcome = player->play(effect);
        QCOMPARE(outcome.result, ForceFeedbackOutcome::Result::NotDeclared);
        QVERIFY2(outcome.text().starts_with("the device has no " + effect.name()), outcome.text().c_str());
    }
    QCOMPARE(player->play(ForceEffect::periodic(FF_TRIANGLE)).text(),
             "the device has no triangle wave (FF_TRIANGLE)");
    QVERIFY(!player->isOpen());
    QCOMPARE(writers(*node), QList<int>{});
}

// The ordinary run: finding, describing and reading force-feedback devices,
// with events streaming, never opens a node for writing nor writes to one.
void TestForceFeedback::readingNeverOpensForWriting()
{
    auto pad = plug("rumblepad", 3);
    auto wheel = plug("ffwheel", 4);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    StateRecords records(*m_joysticks);
    JoystickCapabilities caps{};
    QCOMPARE(records.capabilities(0, &caps), JoystickStatus::Ok);
    QCOMPARE(records.capabilities(1, &caps), JoystickStatus::Ok);
    JoystickDevices::Info info;
    QVERIFY(m_joysticks->describe(0, &info) && m_joysticks->describe(1, &info));
    QVERIFY(stillReads(*pad, 3));
    wheel->send(report({{EV_ABS, ABS_X, 1000}}));
    JoystickPosition position{};
    QTRY_VERIFY_WITH_TIMEOUT(records.read(1) == 0 && records.position(1, &position) == JoystickStatus::Ok
                                 && position.x != 32768,
                             Patience);
    QCOMPARE(m_joysticks->readNow(1), 0);
    m_joysticks.reset();

    for (EmulatedEvdevNode *node : {pad.get(), wheel.get()}) {
        // Every file closed again, so the log is complete.
        const int opens = countOf(*node, Request::Kind::Open);
        QVERIFY(opens > 0);
        QTRY_COMPARE_WITH_TIMEOUT(countOf(*node, Request::Kind::Close), opens, Patience);
        for (const Request &r : node->forceFeedback().log()) {
            if (r.kind == Request::Kind::Open)
                QVERIFY2(r.access == Access::Read, logText(*node));
            else
                QVERIFY2(r.kind == Request::Kind::Close || r.kind == Request::Kind::Count, logText(*node));
        }
    }
}

void TestForceFeedback::writesReachEveryReader()
{
    // The kernel passes each play, stop and gain written to a node on to
    // every reader, in the device's next report: a recording made while a
    // game rumbles holds them, with the effect's id as the code.
    auto node = plug("rumblepad", 3);
    const int reader = ::open("/dev/input/event3", O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const auto closeReader = qScopeGuard([&] { ::close(reader); });
    auto player = playerForId0();
    QVERIFY(player);
    const auto readAll = [&] {
        QStringList events;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < Patience && (events.isEmpty() || !events.last().startsWith("0 0 "))) {
            input_event e[16];
            const ssize_t got = ::read(reader, e, sizeof e);
            for (ssize_t i = 0; i < got / ssize_t(sizeof *e); ++i)
                events << QStringLiteral("%1 %2 %3").arg(e[i].type).arg(e[i].code).arg(e[i].value);
            if (got <= 0)
                QTest::qWait(5);
        }
        return events;
    };

    const ForceFeedbackOutcome played = player->play(ForceEffect::rumble(50, 50, milliseconds(1000)));
    QVERIFY2(played.ok(), played.text().c_str());
    QVERIFY(player->setGain(75).ok());
    input_event early;
    QCOMPARE(::read(reader, &early, sizeof early), ssize_t(-1)); // it waits for the device
    node->send(report({{EV_KEY, BTN_SOUTH, 1}}));
    QCOMPARE(readAll(), QStringList({QStringLiteral("21 %1 1").arg(played.effectId), "21 96 49151",
                                     "1 304 1", "0 0 0"}));

    QVERIFY(player->stopAll().ok());
    node->send(report({{EV_KEY, BTN_SOUTH, 0}}));
    QCOMPARE(readAll(), QStringList({QStringLiteral("21 %1 0").arg(played.effectId), "1 304 0", "0 0 0"}));
}

QTEST_GUILESS_MAIN(TestForceFeedback)

#include "tst_forcefeedback.moc"
