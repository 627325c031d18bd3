// --report over the scripted driver: a device that stays, one that leaves
// while it is read (the report ends, prints what it measured until then and
// says it left), and one that comes back at once, which is another device
// whose figures never join the report. Against emulated nodes, in both
// orders of leaving, in e2e_report_unplug.sh.
#include "fixturedevice.h"
#include "reportcommand.h"
#include "scriptedjoysticks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <linux/input.h>

#include <sstream>

namespace {

enum class Plug { Stays, Leaves, ComesBack };

QJsonObject byName(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &item : list)
        if (item.toObject()["name"].toString() == name)
            return item.toObject();
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Plug)

class TestReportCommand : public QObject
{
    Q_OBJECT

private slots:
    void leaving_data();
    void leaving();
    void lastSecondEndsWithTheDevice();
};

void TestReportCommand::leaving_data()
{
    QTest::addColumn<Plug>("plug");
    QTest::addColumn<bool>("json");
    QTest::newRow("stays") << Plug::Stays << true;
    QTest::newRow("stays, as text") << Plug::Stays << false;
    QTest::newRow("leaves") << Plug::Leaves << true;
    QTest::newRow("leaves, as text") << Plug::Leaves << false;
    QTest::newRow("comes back at once") << Plug::ComesBack << true;
    QTest::newRow("comes back at once, as text") << Plug::ComesBack << false;
}

void TestReportCommand::leaving()
{
    QFETCH(Plug, plug);
    QFETCH(bool, json);

    ScriptedJoysticks joysticks;
    const ScriptedJoysticks::Device stick = ScriptedJoysticks::device(FixtureDevice::named("flightstick"), 3);
    joysticks.plug(0, stick);
    // Three reports: X to 100 and 900, button 1 pressed once.
    EventScript before;
    before.at(0).abs(ABS_X, 100).key(BTN_TRIGGER, 1).syn();
    before.at(10).abs(ABS_X, 900).syn();
    before.at(50).key(BTN_TRIGGER, 0).syn();
    joysticks.send(0, before);

    // Once the report has read them, the stick leaves; plugged in again, it
    // goes to 20 and presses button 2.
    QTimer stage;
    stage.setInterval(5);
    QObject::connect(&stage, &QTimer::timeout, &stage, [&] {
        if (plug == Plug::Stays || joysticks.readCount == 0)
            return;
        stage.stop();
        joysticks.unplug(0);
        if (plug == Plug::ComesBack) {
            joysticks.plug(0, stick);
            EventScript after;
            after.at(0).abs(ABS_X, 20).key(BTN_THUMB, 1).syn();
            joysticks.send(0, after);
        }
    });
    stage.start();

    // A report that stays ends on its own time; the others must end when
    // the stick leaves, long before theirs.
    const double seconds = plug == Plug::Stays ? 0.3 : 60;
    std::ostringstream out, err;
    const int status = runReport(joysticks, 0, seconds, json, out, err);
    const QString printed = QString::fromStdString(out.str());
    const bool left = plug != Plug::Stays;
    QCOMPARE(status, left ? 1 : 0);
    QCOMPARE(QString::fromStdString(err.str()),
             left ? QStringLiteral("quivermark: the joystick at ID 0 left while it was read.\n") : QString());

    if (json) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(printed.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(o["device"].toObject()["name"].toString(), QStringLiteral("Logitech Logitech Extreme 3D"));
        QCOMPARE(o.contains("left"), left);
        QCOMPARE(o.contains("left_after_seconds"), left);
        if (!left)
            return;
        QCOMPARE(o["left"], QJsonValue(true));
        const double after = o["left_after_seconds"].toDouble(-1);
        QVERIFY2(after >= 0 && after < seconds, qPrintable(QString::number(after)));
        QVERIFY2(o["seconds"].toDouble() <= after, qPrintable(printed));
        // The stick's figures from before it left, nothing of the one
        // that came back.
        QCOMPARE(o["reports"].toObject()["count"].toInt(), 3);
        const QJsonObject x = byName(o["axes"].toArray(), "ABS_X");
        QCOMPARE(x["lowest"].toInt(), 100);
        QCOMPARE(x["highest"].toInt(), 900);
        QCOMPARE(x["value"].toInt(), 900);
        QCOMPARE(byName(o["buttons"].toArray(), "BTN_TRIGGER")["presses"].toInt(), 1);
        const QJsonObject thumb = byName(o["buttons"].toArray(), "BTN_THUMB");
        QCOMPARE(thumb["presses"].toInt(), 0);
        QCOMPARE(thumb["down"].toBool(), false);
    } else {
        QVERIFY2(printed.startsWith("Quivermark details of joystick ID 0, over "), qPrintable(printed));
        const QRegularExpression leaving(
            "^The joystick left after \\d+\\.\\d\\d s, while it was read: these are its figures until then\\.$",
            QRegularExpression::MultilineOption);
        QCOMPARE(leaving.match(printed).hasMatch(), left);
        if (!left)
            return;
        for (const char *line : {"^Reports: .*; 3 since reset, 0 lost \\(SYN_DROPPED\\)$",
                                 "^ABS_X +900 +0 +1023 +0 +0 +0 +100 +900 ", "^BTN_TRIGGER +no +1 +\\d+$",
                                 "^BTN_THUMB +no +0 +0$"})
            QVERIFY2(QRegularExpression(line, QRegularExpression::MultilineOption).match(printed).hasMatch(),
                     qPrintable(QStringLiteral("no line %1 in:\n%2").arg(line, printed)));
    }
}

// The stick leaves 0.3 s after its last report was read (udev's word can
// come that long before the node fails): its last second is the one that
// ends with its last report, not one padded with the time it took to
// notice.
void TestReportCommand::lastSecondEndsWithTheDevice()
{
    ScriptedJoysticks joysticks;
    joysticks.plug(0, ScriptedJoysticks::device(FixtureDevice::named("flightstick"), 3));
    joysticks.send(0, EventScript().absReports(ABS_X, 0, 1000, 1000, [](int k) { return 100 + k % 800; }));
    QElapsedTimer sinceRead;
    QTimer stage;
    stage.setInterval(5);
    QObject::connect(&stage, &QTimer::timeout, &stage, [&] {
        if (joysticks.readCount == 0)
            return;
        if (!sinceRead.isValid())
            sinceRead.start();
        if (sinceRead.elapsed() < 300)
            return;
        stage.stop();
        joysticks.unplug(0);
    });
    stage.start();

    std::ostringstream out, err;
    QCOMPARE(runReport(joysticks, 0, 60, true, out, err), 1);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    QCOMPARE(o["reports"].toObject()["count"].toInt(), 1000);
    QCOMPARE(o["reports"].toObject()["per_second"].toInt(), 1000);
    QCOMPARE(byName(o["axes"].toArray(), "ABS_X")["events_per_second"].toInt(), 1000);
}

QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
