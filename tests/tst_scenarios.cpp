// Whole scenarios as a person performs them with a stick or a pad, each a
// recording made for the case and reported as `--replay FILE --report 0
// --json` reports it: circling, holding the stick at its edge, starting
// with it pushed, letting go, a stick that drifts or is noisy, a pad that
// reports irregularly or sparsely, a clock that steps back. Each row names
// the figures and verdicts a user must get.
#include "eventscript.h"
#include "fixturedevice.h"
#include "recordedjoysticks.h"
#include "recording.h"
#include "reportcommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <linux/input.h>

#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>

namespace {

constexpr double Pi = 3.14159265358979323846;

// A stick on two axes of a device: positions on the [-1, 1] scale of each
// axis's declared range, written as the device's units.
// As evdev passes them on: only the axes that changed, and no report when
// none did.
struct Stick {
    unsigned x = ABS_X, y = ABS_Y;
    int min = 0, max = 1023;
    int lastX = INT_MIN, lastY = INT_MIN;

    int units(double position) const
    {
        const double v = min + (position + 1) / 2 * (max - min);
        return int(std::lround(std::clamp(v, double(min), double(max))));
    }
    void at(EventScript &s, std::int64_t us, double px, double py)
    {
        const int vx = units(px), vy = units(py);
        if (vx == lastX && vy == lastY)
            return;
        s.atUs(us);
        if (vx != lastX)
            s.abs(x, vx);
        if (vy != lastY)
            s.abs(y, vy);
        s.syn();
        lastX = vx;
        lastY = vy;
    }
};

// Round and round at full reach, one turn a second, a report every 10 ms
// (100 reports a second, as a flight stick sends).
std::int64_t circle(EventScript &s, Stick &stick, std::int64_t fromUs, int turns, std::int64_t stepUs = 10000)
{
    const int steps = int(1000000 / stepUs);
    std::int64_t t = fromUs;
    for (int k = 0; k < turns * steps; ++k, t += stepUs) {
        const double a = 2 * Pi * k / steps;
        stick.at(s, t, std::cos(a), std::sin(a));
    }
    return t;
}

// Held at (px, py) with the small wobble a hand or a worn pot gives: a
// value within +-wobble (of the half range) every stepUs.
std::int64_t hold(EventScript &s, Stick &stick, std::int64_t fromUs, std::int64_t forUs, double px, double py,
                  double wobble, std::int64_t stepUs, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> around(-wobble, wobble);
    std::int64_t t = fromUs;
    for (; t < fromUs + forUs; t += stepUs)
        stick.at(s, t, px + around(random), py + around(random));
    return t;
}

Recording recordingOf(const std::string &device, const EventScript &script,
                      const std::vector<std::pair<unsigned, int>> &starts = {})
{
    const FixtureDevice fixture = FixtureDevice::named(device);
    Recording r;
    r.description = fixture.description();
    for (const FixtureDevice::Axis &a : fixture.axes()) {
        int value = a.value;
        for (const auto &[code, v] : starts)
            if (code == a.code)
                value = v;
        r.axisStarts.push_back({a.code, value, Recording::StartFrom::Header});
    }
    for (const EventScript::TimedEvent &e : script.timed())
        r.events.push_back({e.us, std::uint16_t(e.type), std::uint16_t(e.code), std::int32_t(e.value)});
    return r;
}

// The value at a path of names and indices ("checks.sticks.0.centre.verdict").
QJsonValue at(const QJsonObject &report, const QString &path)
{
    QJsonValue v = report;
    for (const QString &part : path.split('.')) {
        bool index = false;
        const int i = part.toInt(&index);
        v = index ? v.toArray().at(i) : v.toObject().value(part);
    }
    return v;
}

// One expectation: "path=text", "path!=text", "path>=number", "path<=number",
// "path~number/tolerance", or "path@degrees/tolerance" for a direction, which
// wraps round (359.99° is 0.01° from 0°). Returns what is wrong, or "" when
// it holds.
QString unmet(const QJsonObject &report, const QString &expectation)
{
    static const QRegularExpression form(R"(^([\w.]+)(=|!=|>=|<=|~|@)(.*)$)");
    const QRegularExpressionMatch m = form.match(expectation);
    if (!m.hasMatch())
        return "cannot read the expectation " + expectation;
    const QString path = m.captured(1), op = m.captured(2), want = m.captured(3);
    const QJsonValue v = at(report, path);
    if (v.isUndefined())
        return path + " is missing";
    const QString text = v.isString() ? v.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    const double number = v.toDouble();
    bool holds = false;
    if (op == "=")
        holds = text == want;
    else if (op == "!=")
        holds = text != want;
    else if (op == ">=")
        holds = v.isDouble() && number >= want.toDouble();
    else if (op == "<=")
        holds = v.isDouble() && number <= want.toDouble();
    else {
        const QStringList parts = want.split('/');
        double off = std::abs(number - parts.value(0).toDouble());
        if (op == "@") {
            off = std::fmod(off, 360.0);
            off = std::min(off, 360.0 - off);
        }
        holds = v.isDouble() && off <= parts.value(1).toDouble();
    }
    return holds ? QString() : expectation + ", but it is " + text;
}

using Build = std::function<Recording()>;

Stick flightStick() { return {ABS_X, ABS_Y, 0, 1023}; }
Stick padLeftStick() { return {ABS_X, ABS_Y, -32768, 32767}; }

} // namespace

Q_DECLARE_METATYPE(Build)

class TestScenarios : public QObject
{
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
};

void TestScenarios::scenario_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("circle, hold at the edge for 3 s, circle, let go") << Build([] {
        EventScript s;
        Stick stick = flightStick();
        std::int64_t t = circle(s, stick, 0, 3);
        t = hold(s, stick, t, 3000000, 1, 0, 0.002, 10000, 1);
        t = circle(s, stick, t, 3);
        hold(s, stick, t, 3000000, 0, 0, 0.002, 10000, 2);
        return recordingOf("flightstick", s);
    }) << QStringList{"checks.axes.0.kind=stick_x",
                      "checks.axes.1.kind=stick_y",
                      "checks.axes.0.rule=stick_x_y",
                      "checks.sticks.0.sectors_reached=72",
                      "checks.sticks.0.circularity.verdict=sound",
                      "checks.sticks.0.centre.verdict=sound",
                      "checks.sticks.0.rests>=1",
                      "checks.polling.intervals>=590"};

    QTest::newRow("start pushed to the edge, then circle, let go") << Build([] {
        EventScript s;
        Stick stick = flightStick();
        std::int64_t t = hold(s, stick, 0, 1500000, 1, 0, 0.002, 10000, 3);
        t = circle(s, stick, t, 3);
        hold(s, stick, t, 3000000, 0, 0, 0.002, 10000, 4);
        return recordingOf("flightstick", s, {{ABS_X, 1023}, {ABS_Y, 512}});
    }) << QStringList{"checks.axes.0.kind=stick_x",
                      "checks.axes.1.kind=stick_y",
                      "checks.sticks.0.sectors_reached=72",
                      "checks.sticks.0.circularity.verdict=sound",
                      "checks.sticks.0.centre.verdict=sound"};

    QTest::newRow("a stick resting 30 % off centre") << Build([] {
        EventScript s;
        Stick stick = flightStick();
        std::int64_t t = circle(s, stick, 0, 3);
        hold(s, stick, t, 4000000, 0.30, 0, 0.002, 10000, 5);
        return recordingOf("flightstick", s);
    }) << QStringList{"checks.axes.0.kind=stick_x",
                      "checks.sticks.0.centre.verdict=drifting",
                      "checks.sticks.0.centre.next_step=",
                      "checks.sticks.0.rest_offset_percent~30/1",
                      "checks.sticks.0.rest_offset_degrees@0/5"};

    QTest::newRow("a stick with noise of +-1 % of its range") << Build([] {
        EventScript s;
        Stick stick = flightStick();
        std::int64_t t = circle(s, stick, 0, 3);
        // +-1 % of the range is +-2 % of the half range.
        hold(s, stick, t, 4000000, 0, 0, 0.02, 2000, 6);
        return recordingOf("flightstick", s);
    }) << QStringList{"checks.sticks.0.centre.verdict!=not_yet",
                      "checks.sticks.0.rests>=1",
                      "checks.sticks.0.rest_offset_percent<=3",
                      "checks.sticks.0.noise_sd_percent>=0.5"};

    QTest::newRow("a pad reporting every 25 and 45 ms in turn") << Build([] {
        EventScript s;
        Stick stick = padLeftStick();
        std::int64_t t = 0;
        for (int k = 0; k < 2400; ++k) {
            const double a = 2 * Pi * k / 40;
            stick.at(s, t, std::cos(a), std::sin(a));
            t += k % 2 ? 45000 : 25000;
        }
        return recordingOf("gamepad", s);
    }) << QStringList{"checks.polling.intervals>=2000",
                      "checks.polling.check.verdict!=sound",
                      "checks.polling.stability_percent<=99",
                      "checks.polling.jitter_us>=1000"};

    QTest::newRow("a 1000 Hz stick whose changes land 1 to 16 ms apart") << Build([] {
        EventScript s;
        Stick stick = padLeftStick();
        std::mt19937 random(7);
        std::uniform_int_distribution<int> gap(1, 16);
        std::int64_t t = 0;
        for (int k = 0; k < 3000; ++k) {
            const double a = 2 * Pi * k / 300;
            stick.at(s, t, 0.9 * std::cos(a), 0.9 * std::sin(a));
            t += 1000 * gap(random);
        }
        return recordingOf("gamepad", s);
    }) << QStringList{"checks.polling.rate_class_hz=1000",
                      "checks.polling.reporting_interval_us~1000/20",
                      "checks.polling.check.verdict!=faulty"};

    QTest::newRow("a recording whose clock steps back 60 s") << Build([] {
        // 3 s, then the clock 60 s back, then 3 s more: a stick wiggling
        // +-5 % around its centre every millisecond all along.
        EventScript s;
        Stick stick = flightStick();
        std::int64_t t = hold(s, stick, 100000000, 3000000, 0, 0, 0.05, 1000, 8);
        hold(s, stick, t - 60000000, 3000000, 0, 0, 0.05, 1000, 9);
        return recordingOf("flightstick", s);
    }) << QStringList{"seconds~6/0.1",
                      "reports.clock_steps=1",
                      "reports.per_second~1000/50",
                      "axes.0.events_per_second~1000/50",
                      "axes.0.noise_stddev>=10",
                      "checks.sticks.0.centre.verdict!=worn",
                      "checks.sticks.0.rest_offset_percent<=2"};
}

void TestScenarios::scenario()
{
    QFETCH(Build, build);
    QFETCH(QStringList, expected);

    RecordedJoysticks replay(build(), "scenario.evemu");
    std::ostringstream out, err;
    QCOMPARE(runRecordedReport(replay, 0, std::nullopt, true, out, err), 0);
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &parseError);
    QVERIFY2(json.isObject(), qPrintable(parseError.errorString()));

    QStringList wrong;
    for (const QString &e : expected)
        if (const QString why = unmet(json.object(), e); !why.isEmpty())
            wrong << why;
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
}

QTEST_GUILESS_MAIN(TestScenarios)
#include "tst_scenarios.moc"
