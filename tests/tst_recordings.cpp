// Recordings in the running program: CombinedJoysticks putting recordings
// beside live devices (which IDs they take, what each ID answers, several
// observers of one device), the recording file's rules, the recorder
// writing what is read, and the main window's File menu and the details
// window around them. No devices: the live driver is the scripted one.
#include "combinedjoysticks.h"
#include "detailswindow.h"
#include "devicerecorder.h"
#include "eventobserver.h"
#include "evemureader.h"
#include "fixturedevice.h"
#include "forcefeedbackpanel.h"
#include "mainwindow.h"
#include "recordingfile.h"
#include "recordedjoysticks.h"
#include "reportcommand.h"
#include "scriptedjoysticks.h"
#include "staterecords.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/input.h>

#include <cerrno>
#include <memory>
#include <sstream>

namespace {

// A two-axis, one-button stick; X moves every 10 ms for 50 ms, button 1
// goes down at 20 ms.
const char *const StickText = "N: Recorded Stick\n"
                              "I: 0003 046d c215 0110\n"
                              "B: 00 0b\n"
                              "B: 01 00 00 00 00 00 00 00 00\n"
                              "B: 01 00 00 00 00 00 00 00 00\n"
                              "B: 01 00 00 00 00 00 00 00 00\n"
                              "B: 01 00 00 00 00 00 00 00 00\n"
                              "B: 01 00 00 00 00 01 00 00 00\n"
                              "B: 03 03 00 00 00 00 00 00 00\n"
                              "A: 00 0 1023 0 0 0\n"
                              "A: 01 0 1023 0 0 0\n"
                              "E: 0.000000 0003 0000 0100\n"
                              "E: 0.000000 0000 0000 0000\n"
                              "E: 0.010000 0003 0000 0200\n"
                              "E: 0.010000 0000 0000 0000\n"
                              "E: 0.020000 0001 0120 0001\n"
                              "E: 0.020000 0003 0000 0300\n"
                              "E: 0.020000 0000 0000 0000\n"
                              "E: 0.030000 0003 0000 0400\n"
                              "E: 0.030000 0000 0000 0000\n"
                              "E: 0.040000 0003 0000 0500\n"
                              "E: 0.040000 0000 0000 0000\n";
constexpr int StickEvents = 11;

Recording stickRecording()
{
    Recording r;
    EvemuReader::Error error;
    if (!EvemuReader::readText(StickText, "stick.evemu", &r, &error))
        qFatal("%s", error.text().c_str());
    return r;
}

// StickText's stick in two stretches of 3 s, a report a millisecond, X
// wiggling 5 % of its range either side of the centre in every report: the
// first from first, the second from second on.
Recording wigglingInTwo(std::int64_t first, std::int64_t second)
{
    std::string text(StickText, std::string_view(StickText).find("E:"));
    char line[64];
    for (std::int64_t start : {first, second})
        for (int k = 0; k < 3000; ++k) {
            const std::int64_t us = start + k * 1000;
            const int x = k % 2 ? 563 : 461;
            std::snprintf(line, sizeof line, "E: %lld.%06lld 0003 0000 %04d\n", static_cast<long long>(us / 1000000),
                          static_cast<long long>(us % 1000000), x);
            text += line;
            std::snprintf(line, sizeof line, "E: %lld.%06lld 0000 0000 0000\n", static_cast<long long>(us / 1000000),
                          static_cast<long long>(us % 1000000));
            text += line;
        }
    Recording r;
    EvemuReader::Error error;
    if (!EvemuReader::readText(text, "wiggle.evemu", &r, &error))
        qFatal("%s", error.text().c_str());
    return r;
}

// A replay whose clock the test moves: nothing is due until it does.
struct Replay {
    std::int64_t now = 0;
    std::unique_ptr<RecordedJoysticks> make(const std::string &path = "stick.evemu")
    {
        return std::make_unique<RecordedJoysticks>(stickRecording(), path, false, [this] { return now; });
    }
};

struct Observer final : EventObserver {
    std::vector<input_event> events;
    int closing = 0;
    void deviceEvent(const input_event &event, bool) override { events.push_back(event); }
    void deviceClosing() override { ++closing; }
};

ScriptedJoysticks::Device flightStick()
{
    return ScriptedJoysticks::device(FixtureDevice::named("flightstick"), 3);
}

} // namespace

Q_DECLARE_METATYPE(std::optional<double>)

class TestRecordings : public QObject
{
    Q_OBJECT

private slots:
    void ids_data();
    void ids();
    void answersForEachId();
    void severalObservers();
    void file_data();
    void file();
    void reportOverClockSteps_data();
    void reportOverClockSteps();
    void recorderWritesWhatIsRead();
    void recorderEndsWhenTheDeviceLeaves();
    void recorderRefuses_data();
    void recorderRefuses();
    void windowOpensRecording();
    void windowRecords();
    void replayedForceFeedback();
};

void TestRecordings::ids_data()
{
    QTest::addColumn<QList<int>>("live");       // IDs live devices hold
    QTest::addColumn<int>("recordings");        // how many are opened
    QTest::addColumn<QList<int>>("taken");      // the IDs they take (-1: none free)
    QTest::addColumn<QStringList>("reserved");  // what the live driver is told

    QTest::newRow("no live device") << QList<int>{} << 2 << QList<int>{0, 1} << QStringList{"+0", "+1"};
    QTest::newRow("a live device at 0") << QList<int>{0} << 2 << QList<int>{1, 2} << QStringList{"+1", "+2"};
    QTest::newRow("the first free ID, gaps first")
        << QList<int>{0, 2} << 2 << QList<int>{1, 3} << QStringList{"+1", "+3"};
    QList<int> all;
    for (int id = 0; id < 15; ++id)
        all << id;
    QTest::newRow("one ID left") << all << 2 << QList<int>{15, -1} << QStringList{"+15"};
}

void TestRecordings::ids()
{
    QFETCH(QList<int>, live);
    QFETCH(int, recordings);
    QFETCH(QList<int>, taken);
    QFETCH(QStringList, reserved);

    ScriptedJoysticks scripted;
    for (int id : live)
        scripted.plug(std::uint32_t(id), flightStick());
    QStringList told;
    CombinedJoysticks combined(&scripted, [&](std::uint32_t id, bool on) {
        told << QStringLiteral("%1%2").arg(on ? '+' : '-').arg(id);
    });
    Replay replay;
    QList<int> got;
    for (int i = 0; i < recordings; ++i) {
        const std::optional<std::uint32_t> id = combined.open(replay.make());
        got << (id ? int(*id) : -1);
    }
    QCOMPARE(got, taken);
    QCOMPARE(told, reserved);
    // Closed, the ID is the live driver's again.
    if (taken.first() >= 0) {
        combined.close(std::uint32_t(taken.first()));
        QCOMPARE(told.last(), QStringLiteral("-%1").arg(taken.first()));
        QCOMPARE(combined.recordingAt(std::uint32_t(taken.first())), nullptr);
    }
}

void TestRecordings::answersForEachId()
{
    ScriptedJoysticks scripted;
    scripted.plug(0, flightStick());
    CombinedJoysticks combined(&scripted);
    Replay replay;
    QCOMPARE(combined.open(replay.make("/tmp/stick.evemu")), std::optional<std::uint32_t>(1));

    JoystickDevices::Info info;
    QVERIFY(combined.describe(0, &info));
    QCOMPARE(info.description.name, std::string("Logitech Logitech Extreme 3D"));
    QVERIFY(combined.describe(1, &info));
    QCOMPARE(info.description.name, std::string("Recorded Stick"));
    QCOMPARE(info.devnode, std::string("/tmp/stick.evemu"));
    QCOMPARE(info.driver, std::string(RecordedJoysticks::DriverName));
    QVERIFY(!combined.describe(2, &info));

    // The recording's records come from its own description.
    StateRecords records(combined);
    JoystickCapabilities caps{};
    QCOMPARE(records.capabilities(1, &caps), JoystickStatus::Ok);
    QCOMPARE(caps.buttonCount, 1u);
    QCOMPARE(records.capabilities(16, &caps), JoystickStatus::BadArgument);

    // Serials tell devices apart: a recording opened again is another.
    const std::uint64_t first = combined.serial(1);
    QVERIFY(first != 0 && first != combined.serial(0));
    combined.close(1);
    QCOMPARE(combined.serial(1), std::uint64_t(0));
    QCOMPARE(combined.open(replay.make()), std::optional<std::uint32_t>(1));
    QVERIFY(combined.serial(1) != first && combined.serial(1) != 0);

    // The nodes: the live driver's, then the recording at its ID.
    scripted.nodeReports.resize(1);
    const std::vector<NodeStatus> nodes = combined.nodes();
    QCOMPARE(nodes.size(), std::size_t(2));
    QCOMPARE(nodes[1].devnode, std::string("stick.evemu"));
    QCOMPARE(nodes[1].id, 1);

    // Without a live driver (--replay), the other IDs are empty.
    CombinedJoysticks alone(nullptr);
    QCOMPARE(alone.open(replay.make()), std::optional<std::uint32_t>(0));
    StateRecords aloneRecords(alone);
    QCOMPARE(aloneRecords.capabilities(0, &caps), JoystickStatus::Ok);
    QCOMPARE(aloneRecords.capabilities(1, &caps), JoystickStatus::Unplugged);
    QCOMPARE(alone.serial(1), std::uint64_t(0));
    QCOMPARE(alone.state(1), nullptr);
    QCOMPARE(alone.readNow(1), -ENODEV);
    QVERIFY(!alone.describe(1, &info));
    QCOMPARE(alone.nodes().size(), std::size_t(1));
}

void TestRecordings::severalObservers()
{
    ScriptedJoysticks scripted;
    scripted.plug(0, flightStick());
    CombinedJoysticks combined(&scripted);
    Replay replay;
    QCOMPARE(combined.open(replay.make()), std::optional<std::uint32_t>(1));

    // A recording's device, watched twice.
    Observer a, b;
    combined.watch(1, &a);
    combined.watch(1, &b);
    replay.now = 1000000;
    QCOMPARE(combined.readNow(1), 0);
    QCOMPARE(a.events.size(), std::size_t(StickEvents));
    QCOMPARE(b.events.size(), std::size_t(StickEvents));
    QCOMPARE(a.events[4].code, std::uint16_t(BTN_TRIGGER));
    QCOMPARE(b.events[4].code, std::uint16_t(BTN_TRIGGER));

    // A live device, watched twice; one stops watching.
    Observer c, d;
    combined.watch(0, &c);
    combined.watch(0, &d);
    scripted.send(0, EventScript().at(10).abs(ABS_X, 7).syn());
    QCOMPARE(combined.readNow(0), 0);
    QCOMPARE(c.events.size(), std::size_t(2));
    QCOMPARE(d.events.size(), std::size_t(2));
    combined.unwatch(&c);
    scripted.send(0, EventScript().at(20).abs(ABS_X, 8).syn());
    combined.readNow(0);
    QCOMPARE(c.events.size(), std::size_t(2));
    QCOMPARE(d.events.size(), std::size_t(4));
    // Watching another ID stops watching the first.
    combined.watch(1, &d);
    scripted.send(0, EventScript().at(30).abs(ABS_X, 9).syn());
    combined.readNow(0);
    QCOMPARE(d.events.size(), std::size_t(4));

    // Each hears that its device closes, once.
    combined.close(1);
    QCOMPARE(a.closing, 1);
    QCOMPARE(b.closing, 1);
    QCOMPARE(d.closing, 1);
    scripted.unplug(0);
    QCOMPARE(c.closing, 0);
}

void TestRecordings::file_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("begin");   // begin() is called
    QTest::addColumn<bool>("discard"); // close(true)
    QTest::addColumn<int>("opened");
    QTest::addColumn<QByteArray>("after"); // the file's bytes at the end; "-" for no file

    QTest::newRow("new") << false << false << true << false << 0 << QByteArray("new\n");
    QTest::newRow("new, discarded") << false << false << false << true << 0 << QByteArray("-");
    QTest::newRow("exists") << true << false << false << false << -EEXIST << QByteArray("old\n");
    QTest::newRow("exists, written over") << true << true << true << false << 0 << QByteArray("new\n");
    QTest::newRow("exists, written over but never begun")
        << true << true << false << true << 0 << QByteArray("old\n");
}

void TestRecordings::file()
{
    QFETCH(bool, exists);
    QFETCH(bool, overwrite);
    QFETCH(bool, begin);
    QFETCH(bool, discard);
    QFETCH(int, opened);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stick.evemu"));
    if (exists) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    RecordingFile file;
    QCOMPARE(file.open(path.toStdString(), overwrite), opened);
    if (opened == 0) {
        if (begin) {
            QCOMPARE(file.begin(), 0);
            QCOMPARE(file.write("new\n"), 0);
        }
        file.close(discard);
    }
    QFile result(path);
    if (after == "-") {
        QVERIFY(!result.exists());
    } else {
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), after);
    }
}

void TestRecordings::reportOverClockSteps_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<std::optional<double>>("span"); // --seconds
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("perSecond");
    // Twice 2.999 s between the first and the last report of a stretch.
    QTest::newRow("set back 60 s") << qint64(60000000) << qint64(0) << std::optional<double>() << 5.998 << 6000 << 1
                                   << 1000;
    QTest::newRow("set back into its own past")
        << qint64(60000000) << qint64(62500000) << std::optional<double>() << 5.998 << 6000 << 1 << 1000;
    // The step takes no time on the replay's schedule: 6 s end 2 ms after
    // the last report.
    QTest::newRow("set back 60 s, its first 6 s")
        << qint64(60000000) << qint64(0) << std::optional<double>(6) << 6.0 << 6000 << 1 << 998;
    QTest::newRow("set back 60 s, its first 1.5 s")
        << qint64(60000000) << qint64(0) << std::optional<double>(1.5) << 1.5 << 1501 << 0 << 1000;
}

// The report of a recording whose clock was set back covers the time of
// both stretches, and its last second is the last second of the present
// one.
void TestRecordings::reportOverClockSteps()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(std::optional<double>, span);
    QFETCH(double, seconds);
    QFETCH(int, reports);
    QFETCH(int, steps);
    QFETCH(int, perSecond);
    RecordedJoysticks replay(wigglingInTwo(first, second), "wiggle.evemu");
    std::ostringstream out, err;
    QCOMPARE(runRecordedReport(replay, 0, span, true, out, err), 0);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    const QString printed = QString::fromStdString(out.str());
    QVERIFY2(std::abs(o["seconds"].toDouble() - seconds) < 0.0015, qPrintable(printed));
    const QJsonObject r = o["reports"].toObject();
    QCOMPARE(r["clock_steps"].toInt(), steps);
    QCOMPARE(r["count"].toInt(), reports);
    QCOMPARE(r["per_second"].toInt(), perSecond);
    QJsonObject x;
    for (const QJsonValue &axis : o["axes"].toArray())
        if (axis.toObject()["name"] == QStringLiteral("ABS_X"))
            x = axis.toObject();
    QCOMPARE(x["events_per_second"].toInt(), perSecond);
    QVERIFY2(std::abs(x["noise_stddev"].toDouble() - 51) < 0.1, qPrintable(printed));
    QCOMPARE(x["noise_peak_to_peak"].toInt(), 102);
    // Never still: no rest, so no verdict on the centre.
    const QJsonObject stick = o["checks"].toObject()["sticks"].toArray()[0].toObject();
    QCOMPARE(stick["centre"].toObject()["verdict"].toString(), QStringLiteral("not_yet"));
    QCOMPARE(stick["rests"].toInt(), 0);
}

void TestRecordings::recorderWritesWhatIsRead()
{
    ScriptedJoysticks scripted;
    scripted.plug(0, flightStick());
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("stick.evemu")).toStdString();
    DeviceRecorder recorder(scripted);
    QCOMPARE(recorder.start(0, path, false), 0);
    QVERIFY(recorder.recording());

    // Whoever reads, the recorder gets the events: here its own reading.
    scripted.send(0, EventScript().at(1000).abs(ABS_X, 100).key(BTN_TRIGGER, 1).syn().at(1004).abs(ABS_X, 101).syn());
    QTRY_COMPARE(recorder.counts().events, std::uint64_t(5));
    scripted.send(0, EventScript().at(1010).key(BTN_TRIGGER, 0).syn());
    recorder.stop();
    QVERIFY(!recorder.recording());
    QCOMPARE(recorder.ended(), DeviceRecorder::Ended::Stopped);
    QCOMPARE(recorder.counts().events, std::uint64_t(7));
    QCOMPARE(recorder.counts().reports, std::uint64_t(3));
    QCOMPARE(recorder.counts().spanUs, std::int64_t(10000));

    Recording back;
    EvemuReader::Error error;
    QVERIFY2(EvemuReader::readFile(path, &back, &error), error.text().c_str());
    QCOMPARE(back.description.name, std::string("Logitech Logitech Extreme 3D"));
    const std::vector<Recording::Event> want{{0, EV_ABS, ABS_X, 100},   {0, EV_KEY, BTN_TRIGGER, 1},
                                             {0, EV_SYN, SYN_REPORT, 0}, {4000, EV_ABS, ABS_X, 101},
                                             {4000, EV_SYN, SYN_REPORT, 0}, {10000, EV_KEY, BTN_TRIGGER, 0},
                                             {10000, EV_SYN, SYN_REPORT, 0}};
    QCOMPARE(back.events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        QCOMPARE(back.events[i], want[i]);
}

void TestRecordings::recorderEndsWhenTheDeviceLeaves()
{
    ScriptedJoysticks scripted;
    scripted.plug(0, flightStick());
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("stick.evemu")).toStdString();
    DeviceRecorder recorder(scripted);
    QSignalSpy finished(&recorder, &DeviceRecorder::finished);
    QCOMPARE(recorder.start(0, path, false), 0);
    scripted.send(0, EventScript().at(1000).abs(ABS_X, 100).syn());
    QTRY_COMPARE(recorder.counts().events, std::uint64_t(2));
    scripted.unplug(0);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(recorder.ended(), DeviceRecorder::Ended::DeviceLeft);
    // What it sent until then stays, and reads.
    Recording back;
    EvemuReader::Error error;
    QVERIFY2(EvemuReader::readFile(path, &back, &error), error.text().c_str());
    QCOMPARE(back.events.size(), std::size_t(2));
}

void TestRecordings::recorderRefuses_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("left"); // a file is there afterwards

    QTest::newRow("no device") << 1 << false << false << -ENODEV << false;
    QTest::newRow("no device, an old file kept") << 1 << true << true << -ENODEV << true;
    QTest::newRow("a file that exists") << 0 << true << false << -EEXIST << true;
}

void TestRecordings::recorderRefuses()
{
    QFETCH(int, id);
    QFETCH(bool, exists);
    QFETCH(bool, overwrite);
    QFETCH(int, result);
    QFETCH(bool, left);
    ScriptedJoysticks scripted;
    scripted.plug(0, flightStick());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stick.evemu"));
    if (exists) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    DeviceRecorder recorder(scripted);
    QCOMPARE(recorder.start(std::uint32_t(id), path.toStdString(), overwrite), result);
    QVERIFY(!recorder.recording());
    QCOMPARE(QFile::exists(path), left);
    if (exists) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old\n"));
    }
}

void TestRecordings::windowOpensRecording()
{
    ScriptedJoysticks scripted;
    scripted.plug(0, flightStick());
    CombinedJoysticks combined(&scripted);
    MainWindow window(combined);
    QAction *open = window.findChild<QAction *>("openRecordingAction");
    QVERIFY(!open->isEnabled());
    window.allowRecordings(combined);
    QVERIFY(open->isEnabled());
    QCOMPARE(open->text(), QStringLiteral("Open Recording..."));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stick.evemu"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(StickText);
    file.close();
    QString error;
    QVERIFY2(window.openRecordingFile(path, &error), qPrintable(error));
    // Under the first free ID, chosen at once.
    QCOMPARE(window.idCombo()->currentText(), QStringLiteral("1"));
    window.tick();
    QCOMPARE(window.statusLabel()->text(), QStringLiteral("Status : OK, Name : [Recorded Stick]"));

    // The details name the file.
    window.showDetails();
    DetailsWindow *details = window.detailsWindow();
    details->refresh();
    QCOMPARE(details->recordingValue->text(), path);
    QVERIFY(details->recordingValue->isVisibleTo(details));
    QCOMPARE(details->driverValue->text(), QStringLiteral("recording"));
    // A live device has no such line.
    window.idCombo()->setCurrentIndex(0);
    details->refresh();
    QVERIFY(!details->recordingValue->isVisibleTo(details));
    QVERIFY(!details->recordingValueCaption->isVisibleTo(details));

    // A file that does not read says where and why.
    QFile bad(dir.filePath(QStringLiteral("bad.evemu")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("N: x\nI: 0003 0001 0002 0003\nB: 00 0b\nE: 0.1 0003 0005 4\n");
    bad.close();
    QVERIFY(!window.openRecordingFile(bad.fileName(), &error));
    QVERIFY2(error.startsWith(bad.fileName() + QStringLiteral(":4: ")), qPrintable(error));
    QCOMPARE(window.idCombo()->currentText(), QStringLiteral("0"));
}

void TestRecordings::replayedForceFeedback()
{
    // What evemu-record wrote of a force-feedback wheel: the device has the
    // effects its B: 15 lines declare, and a file plays none of them.
    ScriptedJoysticks scripted;
    CombinedJoysticks combined(&scripted);
    MainWindow window(combined);
    window.allowRecordings(combined);
    const QString path = QStringLiteral(EVEMU_DATA_DIR "/ffwheel.rec");
    QString error;
    QVERIFY2(window.openRecordingFile(path, &error), qPrintable(error));
    window.showDetails();
    DetailsWindow *details = window.detailsWindow();
    details->refresh();
    QCOMPARE(details->recordingValue->text(), path);
    QCOMPARE(details->forceFeedbackValue->text(),
             QStringLiteral("FF_RUMBLE, FF_PERIODIC (FF_SQUARE, FF_TRIANGLE, FF_SINE, FF_SAW_UP, FF_SAW_DOWN), "
                            "FF_CONSTANT, FF_SPRING, FF_FRICTION, FF_DAMPER, FF_INERTIA, FF_RAMP, FF_GAIN, "
                            "FF_AUTOCENTER; as recorded, a replay plays none"));
    QVERIFY(!details->forceFeedbackPanel->isVisibleTo(details));
    QVERIFY(!details->forceFeedbackPanel->player());
}

void TestRecordings::windowRecords()
{
    ScriptedJoysticks scripted;
    scripted.plug(0, flightStick());
    CombinedJoysticks combined(&scripted);
    MainWindow window(combined);
    window.allowRecordings(combined);
    // The details watch the same device as the recorder.
    window.showDetails();
    DetailsWindow *details = window.detailsWindow();
    QAction *record = window.findChild<QAction *>("recordAction");
    QCOMPARE(record->text(), QStringLiteral("Record..."));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stick.evemu"));
    QString error;
    QVERIFY2(window.startRecording(path, &error), qPrintable(error));
    QCOMPARE(record->text(), QStringLiteral("Stop Recording"));
    scripted.send(0, EventScript().at(1000).abs(ABS_X, 100).syn().at(1010).abs(ABS_X, 200).syn());
    QTRY_COMPARE(window.recorder().counts().events, std::uint64_t(4));
    details->refresh();
    QVERIFY(details->recordingLabel->isVisibleTo(details));
    QVERIFY2(details->recordingLabel->text().startsWith(QStringLiteral("Recording into %1: ").arg(path)),
             qPrintable(details->recordingLabel->text()));
    QVERIFY2(details->recordingLabel->text().endsWith(QStringLiteral(" s, 4 events")),
             qPrintable(details->recordingLabel->text()));
    // Both saw every event.
    QTRY_COMPARE(details->reportCountValue->text(), QStringLiteral("2"));

    window.recordClicked();
    QCOMPARE(record->text(), QStringLiteral("Record..."));
    details->refresh();
    QVERIFY(!details->recordingLabel->isVisibleTo(details));
    Recording back;
    EvemuReader::Error readError;
    QVERIFY2(EvemuReader::readFile(path.toStdString(), &back, &readError), readError.text().c_str());
    QCOMPARE(back.events.size(), std::size_t(4));
    QCOMPARE(back.events[2].value, 200);

    // An ID without a device: nothing to record.
    window.idCombo()->setCurrentIndex(5);
    QVERIFY(!window.startRecording(dir.filePath(QStringLiteral("none.evemu")), &error));
    QCOMPARE(error, QStringLiteral("Joystick ID 5 holds no device to record."));
    QCOMPARE(record->text(), QStringLiteral("Record..."));
}

QTEST_MAIN(TestRecordings)
#include "tst_recordings.moc"
