// The checks from known devices and event sequences: which axes are
// sticks, hats and travel axes and why; a stick's reach and circularity,
// its rests and drift; travel axes' ends; hats; buttons pressed and
// bouncing; the reporting interval and its rate class; reset; and what a
// stick's plot holds.
#include "devicechecks.h"
#include "eventcodename.h"
#include "eventscript.h"
#include "fixturedevice.h"
#include "frameassembler.h"

#include <QTest>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// The argument is a double so that fractions of a millisecond can be written; the product is cut
// towards zero to whole microseconds, so ms(2.5) gives 2500.
constexpr Micros ms(double milliseconds)
{
    return static_cast<Micros>(milliseconds * 1000);
}

// Event sequences as the checks take them: at(t) sets the time of the
// events that follow.
using Events = EventScript;

// The checks as the details' watch feeds them: each event into a frame
// assembler set up like them, each frame it hands on into the checks.
struct FedChecks : DeviceChecks {
    // The assembler and the checks are built from the same start, so both begin with the same axis
    // positions and button states. The base is initialised first, then frames.
    explicit FedChecks(const DeviceStart &start) : DeviceChecks(start), frames(start) {}
    FrameAssembler frames;
};

// Can be called repeatedly on the same checks: the assembler lives in FedChecks, so a later call
// carries on from the positions and time the earlier one left. Events after the last syn of a
// script stay in the assembler and reach the checks only once a later event completes their frame.
void feed(FedChecks &checks, const Events &events)
{
    for (const EventScript::TimedEvent &t : events.timed()) {
        InputEvent e;
        e.time = t.us;
        // Reading is given the same time as the event itself, so the scripts model no delay
        // between device and reader.
        e.readAt = t.us;
        e.type = static_cast<std::uint16_t>(t.type);
        e.code = static_cast<std::uint16_t>(t.code);
        e.value = t.value;
        e.synthetic = t.synthetic;
        // The assembler hands back a null pointer until an event completes a frame, so a report of
        // two axes and a syn reaches take() once, with both axes changed together.
        if (const Frame *frame = checks.frames.feed(e))
            checks.take(*frame);
    }
}

// A device as the checks take it: its axes (each where it starts) and
// buttons.
struct Device {
    std::vector<CheckedAxis> axes;
    std::vector<DeviceStart::Button> buttons;

    // Builds new checks on each call, with nothing seen yet. Expected values such as
    // pad().checks().results() are therefore the layout by the starting positions alone.
    FedChecks checks() const { return FedChecks(DeviceStart({axes.begin(), axes.end()}, buttons)); }
    // The code must be one of the device's axes, since the search result is dereferenced without a
    // test for the end. The reference points into axes and is good only as long as the device is.
    const CheckedAxis &axis(unsigned code) const
    {
        return *std::find_if(axes.begin(), axes.end(), [&](const CheckedAxis &a) { return a.code == code; });
    }
};

// One of emulated/devices, in code order as the device layer gives it.
Device fixture(const std::string &name)
{
    const FixtureDevice f = FixtureDevice::named(name);
    Device d;
    for (const FixtureDevice::Axis &a : f.axes())
        d.axes.push_back({a.code, a.minimum, a.maximum, a.fuzz, a.flat, a.value});
    // The expected role strings and the indexes into the travel axes are written in code order,
    // and the checks report axes in the order they were given. Without the sort, both would depend
    // on the order in the fixture.
    std::sort(d.axes.begin(), d.axes.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
    // Buttons start released, so a press in a script is a change from the starting state.
    for (unsigned code : f.description().keys)
        d.buttons.push_back({code, false});
    return d;
}

// Axes written out: code, minimum, maximum, where it rests.
Device axes(std::initializer_list<CheckedAxis> list)
{
    // There are no buttons here; the rows using this are about axes alone.
    return Device{list, {}};
}

// The 16-bit sticks of the pad in emulated/devices/gamepad.device.
const Device &pad()
{
    // Loaded once and kept for the whole run, so references to its axes, as along() and
    // centre_data() hold them, stay valid.
    static const Device d = fixture("gamepad");
    return d;
}

// The device with one axis elsewhere at the start, on the [-1, 1] scale.
Device startingAt(Device device, unsigned code, double n);

// A position on the [-1, 1] scale in the axis's units.
int units(const CheckedAxis &axis, double n)
{
    // Rounds to the nearest unit before clamping; the bounds are cast to long because lround
    // returns long and clamp needs one type. On an axis of -32768..32767 the centre lies at -0.5,
    // so 1 gives 32767, -1 gives -32768 and 0 gives -1, half a unit off the true centre. The
    // tolerances in the tests allow for such half units.
    return static_cast<int>(std::clamp(std::lround(axis.centre() + n * axis.halfRange()), long(axis.minimum),
                                       long(axis.maximum)));
}

// Works on its own copy, so startingAt(pad(), ...) leaves the shared pad as it was. Calls can be
// nested to move two axes; a code the device lacks changes nothing.
Device startingAt(Device device, unsigned code, double n)
{
    for (CheckedAxis &axis : device.axes)
        if (axis.code == code)
            axis.value = units(axis, n);
    return device;
}

struct Point {
    double x, y; // x right, y down
};

// Points around a circle from one direction to another (degrees
// counter-clockwise from right), to but not including the last.
std::vector<Point> arc(double radius, double from, double to, double step)
{
    // The angle is summed up step by step, so it may end a hair below the last direction through
    // rounding; the 1e-9 keeps that from adding one more point. arc(1, 0, 720, 0.36) gives 2000
    // points, and tests count on such exact numbers.
    std::vector<Point> points;
    for (double d = from; d < to - 1e-9; d += step) {
        const double a = d * std::numbers::pi / 180;
        // The sine is negated because angles grow counter-clockwise, towards up, while y grows
        // downwards: 90 degrees gives (0, -radius).
        points.push_back({radius * std::cos(a), -radius * std::sin(a)});
    }
    return points;
}

// The same directions, each out to the edge of a square gate, so the
// corners reach sqrt(2).
std::vector<Point> squareGate(double step)
{
    // Two full turns on the unit circle, each point then scaled until its larger coordinate is 1.
    // At 45 degrees (0.707, -0.707) becomes (1, -1), a radius of 1.414; at 0 degrees nothing
    // changes. The divisor is at least 0.707 on a unit circle, so it can't be zero.
    std::vector<Point> points = arc(1, 0, 720, step);
    for (Point &p : points) {
        const double scale = 1 / std::max(std::abs(p.x), std::abs(p.y));
        p = {p.x * scale, p.y * scale};
    }
    return points;
}

// A report per point on the pad's stick (left: X/Y, right: RX/RY), the
// k-th at times[k].
Events &along(Events &events, const std::vector<Point> &points, const std::vector<Micros> &times, bool right = false)
{
    // Each report carries both axes even if one of them keeps its value, so a point is one frame.
    // Units are taken from the pad's axes, which ties the result to that device. Reports are
    // appended, so calls can be chained onto a script already begun.
    const unsigned xCode = right ? ABS_RX : ABS_X, yCode = right ? ABS_RY : ABS_Y;
    const CheckedAxis &x = pad().axis(xCode), &y = pad().axis(yCode);
    // Stops at the shorter of the two lists, so a point too many from rounding in arc() or a spare
    // time is dropped.
    for (std::size_t k = 0; k < points.size() && k < times.size(); ++k)
        events.atUs(times[k]).abs(xCode, units(x, points[k].x)).abs(yCode, units(y, points[k].y)).syn();
    return events;
}

// The last time is first + (count - 1) * period: 720 reports from 0, 1 ms apart, end at 719 ms.
// This is why scripts that let go after two turns continue at 720 ms.
std::vector<Micros> every(Micros first, Micros period, std::size_t count)
{
    std::vector<Micros> times;
    for (std::size_t k = 0; k < count; ++k)
        times.push_back(first + Micros(k) * period);
    return times;
}

// A stick moved along points, one report a millisecond from first on.
Events moved(const std::vector<Point> &points, Micros first = 0, bool right = false)
{
    Events events;
    return along(events, points, every(first, ms(1), points.size()), right);
}

// The pad's left stick circling five times, with reports from first on at
// the given intervals.
Events &circling(Events &events, const std::vector<Micros> &intervals, Micros first = 0)
{
    // n intervals need n + 1 reports, so the starting time is put in first and the number of times
    // decides the angle between points.
    std::vector<Micros> times{first};
    for (Micros gap : intervals)
        times.push_back(times.back() + gap);
    // The five turns are shared out evenly over the reports, whatever the time between them: 2500
    // intervals give 2501 reports about 0.72 degrees apart. That is hundreds of units on a 16-bit
    // axis, so the stick changes position in each report and none is passed over as standing
    // still.
    return along(events, arc(0.95, 0, 360.0 * 5, 360.0 * 5 / double(times.size())), times);
}

Events circling(const std::vector<Micros> &intervals)
{
    Events events;
    return circling(events, intervals);
}

// Numbers spread evenly over [low, high], the same every run.
std::vector<Micros> spread(std::size_t count, Micros low, Micros high)
{
    std::vector<Micros> values;
    // A linear congruential generator with a fixed seed, wrapping at 32 bits as unsigned
    // arithmetic does. Its lowest bits repeat after short periods, so they are shifted out before
    // the remainder is taken. Both ends can occur: for 6000 to 10000 the remainder is by 4001,
    // giving 0 to 4000 on top of 6000.
    std::uint32_t state = 12345;
    for (std::size_t k = 0; k < count; ++k) {
        state = state * 1103515245u + 12345u;
        values.push_back(low + Micros((state >> 8) % std::uint32_t(high - low + 1)));
    }
    return values;
}

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Verdicts are compared by name so that a failed comparison shows both as words rather than as
// bare enum values.
QString name(Verdict verdict)
{
    return QString::fromLatin1(verdictName(verdict));
}

QString joined(const std::vector<std::string> &names)
{
    QStringList list;
    for (const std::string &n : names)
        list << QString::fromStdString(n);
    return list.join(u' ');
}

// Every axis's role as "ABS_X=stick_x/stick_x_y", in the axes' order.
QString roles(const CheckResults &r)
{
    // One string for the whole layout lets a single comparison cover the kind of each axis, the
    // rule that decided it and the order, and shows all of them when it fails.
    QStringList list;
    for (const AxisLayout::Role &role : r.axes)
        list << QStringLiteral("%1=%2/%3")
                    .arg(QString::fromStdString(eventCodeName(EV_ABS, role.code)),
                         QString::fromLatin1(AxisLayout::kindName(role.kind)),
                         QString::fromLatin1(AxisLayout::ruleName(role.rule)));
    return list.join(u' ');
}

} // namespace

// Qt Test stores table cells in QVariant, which needs these declarations for the types that aren't
// Qt's own. They have to stand outside the unnamed namespace, and before the first addColumn or
// QFETCH that uses the type. Events is an alias, so it is EventScript that gets declared.
Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(Device)
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(std::optional<Verdict>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestChecks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a test's table by name: the slot with _data appended fills it, and the test
    // itself then runs once per row. Renaming one of a pair without the other leaves the test
    // without its rows.
    void layout_data();
    void layout();
    void layoutFollowsRests();
    void layoutFromAllThatWasSeen_data();
    void layoutFromAllThatWasSeen();
    void circularity_data();
    void circularity();
    void missingDirections_data();
    void missingDirections();
    void centre_data();
    void centre();
    void rmsCircularity_data();
    void rmsCircularity();
    void travel_data();
    void travel();
    void hats_data();
    void hats();
    void buttons_data();
    void buttons();
    void polling_data();
    void polling();
    void resetStartsAfresh();
    void plot();
};

// No events are involved: a row gives only ranges and starting values, and the expected string
// names kind and rule for each axis. The sticks column also fixes the naming: a lone stick is
// "stick", while two are "left_stick" and "right_stick".
void TestChecks::layout_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("sticks");

    QTest::newRow("pad: two sticks, triggers resting at 0, a hat")
        << pad()
        << "ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_Z=travel/rests_at_end "
           "ABS_RX=stick_x/stick_rx_ry ABS_RY=stick_y/stick_rx_ry ABS_RZ=travel/rests_at_end "
           "ABS_HAT0X=hat_x/hat ABS_HAT0Y=hat_y/hat"
        << "left_stick right_stick";
    QTest::newRow("wheel: pedals resting at their maximum are travel axes")
        << fixture("wheel")
        << "ABS_X=travel/no_partner ABS_Y=travel/rests_at_end ABS_Z=travel/rests_at_end "
           "ABS_RZ=travel/rests_at_end ABS_HAT0X=hat_x/hat ABS_HAT0Y=hat_y/hat"
        << "";
    // Z and RZ can be the right stick here because no stick lies on RX/RY; two rows further on
    // from the flight stick, the same two axes beside such a stick come out as levers.
    QTest::newRow("pressure pad: hat axes of 0..255 resting at 0 are travel, Z/RZ the right stick")
        << fixture("pressurepad")
        << "ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_Z=stick_x/stick_z_rz ABS_RZ=stick_y/stick_z_rz "
           "ABS_HAT0X=travel/hat_range ABS_HAT0Y=travel/hat_range ABS_HAT1X=travel/hat_range "
           "ABS_HAT1Y=travel/hat_range ABS_HAT2X=travel/hat_range ABS_HAT2Y=travel/hat_range "
           "ABS_HAT3X=travel/hat_range ABS_HAT3Y=travel/hat_range"
        << "left_stick right_stick";
    QTest::newRow("flight stick: twist without a partner, throttle at its end")
        << fixture("flightstick")
        << "ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_RZ=travel/no_partner "
           "ABS_THROTTLE=travel/rests_at_end ABS_HAT0X=hat_x/hat ABS_HAT0Y=hat_y/hat"
        << "stick";
    QTest::newRow("HOTAS: throttle at its end, rudder centred")
        << fixture("hotas")
        << "ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_THROTTLE=travel/rests_at_end "
           "ABS_RUDDER=travel/other_axis ABS_HAT0X=hat_x/hat ABS_HAT0Y=hat_y/hat"
        << "stick";
    QTest::newRow("Z and RZ centred beside a stick on RX/RY")
        << axes({{ABS_X, 0, 255, 0, 0, 128}, {ABS_Y, 0, 255, 0, 0, 128}, {ABS_Z, 0, 255, 0, 0, 128},
                 {ABS_RX, 0, 255, 0, 0, 128}, {ABS_RY, 0, 255, 0, 0, 128}, {ABS_RZ, 0, 255, 0, 0, 128}})
        << "ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_Z=travel/beside_right_stick "
           "ABS_RX=stick_x/stick_rx_ry ABS_RY=stick_y/stick_rx_ry ABS_RZ=travel/beside_right_stick"
        << "left_stick right_stick";
    // Z at 130 and RZ at 125 are both within about 2 % of the centre at 127.5, so a small offset
    // doesn't stop them from pairing. RX and RY rest at their minimum, which rules them out as a
    // stick and leaves the place of the right stick free.
    QTest::newRow("triggers on RX/RY, the right stick on Z/RZ")
        << axes({{ABS_X, 0, 255, 0, 0, 128}, {ABS_Y, 0, 255, 0, 0, 128}, {ABS_Z, 0, 255, 0, 0, 130},
                 {ABS_RX, 0, 255, 0, 0, 0}, {ABS_RY, 0, 255, 0, 0, 0}, {ABS_RZ, 0, 255, 0, 0, 125}})
        << "ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_Z=stick_x/stick_z_rz "
           "ABS_RX=travel/rests_at_end ABS_RY=travel/rests_at_end ABS_RZ=stick_y/stick_z_rz"
        << "left_stick right_stick";
    // At 200, RZ is 57 % of the half range away from the centre. That costs Z its partner too: it
    // is centred itself, but a stick needs both axes, so the two get different rules.
    QTest::newRow("RZ resting off centre: no stick on Z/RZ")
        << axes({{ABS_X, 0, 255, 0, 0, 128}, {ABS_Y, 0, 255, 0, 0, 128}, {ABS_Z, 0, 255, 0, 0, 128},
                 {ABS_RZ, 0, 255, 0, 0, 200}})
        << "ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_Z=travel/no_partner ABS_RZ=travel/not_centred"
        << "stick";
    // Minimum equal to maximum would mean dividing by a range of zero. ABS_X is therefore left out
    // of the checks altogether, and ABS_Y beside it becomes a travel axis for want of a partner.
    QTest::newRow("an axis without a range is not checked, nor paired")
        << axes({{ABS_X, 5, 5, 0, 0, 5}, {ABS_Y, 0, 255, 0, 0, 128}})
        << "ABS_X=unchecked/no_range ABS_Y=travel/no_partner" << "";
    QTest::newRow("a hat axis of -1..1 alone is travel")
        << axes({{ABS_HAT0X, -1, 1, 0, 0, 0}}) << "ABS_HAT0X=travel/no_partner" << "";
}

void TestChecks::layout()
{
    QFETCH(Device, device);
    QFETCH(QString, roles);
    QFETCH(QString, sticks);

    const CheckResults r = device.checks().results();
    // The fetched column hides the function of the same name, hence the leading colons.
    QCOMPARE(::roles(r), roles);
    QStringList names;
    for (const StickResult &s : r.sticks)
        names << QString::fromStdString(s.name);
    QCOMPARE(names.join(u' '), sticks);
    // Reasons are texts for people, so only their presence is required and not their wording; the
    // rule's name is printed to show which one lacks it.
    for (const AxisLayout::Role &role : r.axes)
        QVERIFY2(!role.reason.empty(), AxisLayout::ruleName(role.rule));
}

void TestChecks::layoutFollowsRests()
{
    // Triggers on RX/RY held half down at the start look like a stick, and
    // Z/RZ then like levers beside it; once the device has rested with the
    // triggers let go, RX/RY are triggers and Z/RZ the right stick. The
    // left stick keeps what it has seen.
    const Device device = axes({{ABS_X, -32768, 32767, 0, 0, 0}, {ABS_Y, -32768, 32767, 0, 0, 0},
                                {ABS_Z, 0, 255, 0, 0, 128}, {ABS_RX, 0, 255, 0, 0, 120},
                                {ABS_RY, 0, 255, 0, 0, 140}, {ABS_RZ, 0, 255, 0, 0, 128}});
    // At 120 and 140 of 0..255 the triggers lie within 10 % of the centre on the half range, which
    // is close enough to pass for a stick at rest.
    FedChecks checks = device.checks();
    QCOMPARE(roles(checks.results()),
             QStringLiteral("ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_Z=travel/beside_right_stick "
                            "ABS_RX=stick_x/stick_rx_ry ABS_RY=stick_y/stick_rx_ry ABS_RZ=travel/beside_right_stick"));

    feed(checks, moved(arc(1, 0, 720, 1)));
    // The rest begins here, at 800 ms: the left stick is back at its centre and both triggers are
    // at their minimum.
    feed(checks, Events().atUs(ms(800)).abs(ABS_X, 0).abs(ABS_Y, 0).abs(ABS_RX, 0).abs(ABS_RY, 0).syn());
    // Resting for 1.9 s decides nothing yet.
    feed(checks, Events().atUs(ms(2700)).abs(ABS_X, 0).syn());
    // The report at 2700 ms repeats a value and so only moves time on. The layout must still be
    // the one from the start, with the right stick on RX/RY.
    QCOMPARE(checks.results().sticks.size(), std::size_t(2));
    QCOMPARE(q(checks.results().sticks[1].xAxis), QStringLiteral("ABS_RX"));

    // By now the device has rested for 2.1 s, past the two seconds a decision takes. The report
    // that brings the news is itself a movement of ABS_Z, so the layout has to be settled from the
    // rest before it and not be upset by the new value.
    feed(checks, Events().atUs(ms(2900)).abs(ABS_Z, 140).syn());
    const CheckResults r = checks.results();
    QCOMPARE(roles(r), QStringLiteral("ABS_X=stick_x/stick_x_y ABS_Y=stick_y/stick_x_y ABS_Z=stick_x/stick_z_rz "
                                      "ABS_RX=travel/rests_at_end ABS_RY=travel/rests_at_end "
                                      "ABS_RZ=stick_y/stick_z_rz"));
    QCOMPARE(q(r.sticks.at(1).xAxis), QStringLiteral("ABS_Z"));
    // All 72 sectors of 5 degrees are still there for the left stick, whose axes kept their role.
    // The right stick is a new pair of axes and starts at none, so nothing recorded for RX/RY may
    // be passed on to it.
    QCOMPARE(r.sticks.at(0).sectorsReached, 72);
    QCOMPARE(r.sticks.at(1).sectorsReached, 0);
    QCOMPARE(q(r.sticks.at(1).circularity.nextStep),
             QStringLiteral("Circle the right stick slowly along its edge, twice"));
}

void TestChecks::layoutFromAllThatWasSeen_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<Events>("events");
    QTest::addColumn<QString>("roles");
    QTest::addColumn<int>("sectors"); // of the first stick, -1 for no stick
    QTest::addColumn<qint64>("intervals"); // -1: not counted

    // Taken from checks that have seen no events: in the pad's rows, the events must leave the
    // layout as the starting positions gave it.
    const QString padRoles = roles(pad().checks().results());

    // Once round, from the right edge, a report a millisecond.
    Events holdAtEdge = moved(arc(0.95, 0, 360, 1));
    // Held at the right edge for 2.5 s, then half round again.
    along(holdAtEdge, arc(0.95, 0, 180, 1), every(ms(360) + ms(2500), ms(1), 180));
    // A run of n reports holds n - 1 intervals, so 360 and 180 reports give 359 and 179. The gap
    // of 2501 ms between the runs counts for neither. All 72 sectors come from the first turn,
    // since the second covers only the upper half; losing what was seen during the hold would
    // leave 36.
    QTest::newRow("circled, held at the right edge for 2.5 s, circled again: still a stick, and what it saw")
        << pad() << holdAtEdge << padRoles << 72 << qint64(359 + 179);

    Events holdLonger = moved(arc(0.95, 0, 360, 1));
    along(holdLonger, arc(0.95, 0, 360, 1), every(ms(360) + ms(3000), ms(1), 360));
    QTest::newRow("held at the edge for 3 s between two circles") << pad() << holdLonger << padRoles << 72
                                                                  << qint64(359 + 359);

    // Until ABS_Y moves as well, ABS_X may be a pedal pressed at the start:
    // the first few reports are not timed.
    QTest::newRow("pushed to the right edge as the checks start, then circled")
        << startingAt(pad(), ABS_X, 1) << moved(arc(0.95, 0, 720, 1)) << padRoles << 72 << qint64(-1);

    // The flight stick moving by itself as the checks start, both axes
    // near their ends, ABS_Y turning slowly there and coming back: it is a
    // stick at once, which has reached the two sectors it went through.
    const Device flight = fixture("flightstick");
    // Fifty-one reports over half a second. ABS_X climbs from 0.73 to about 1 while ABS_Y goes
    // from 0.87 up to 1 and back to 0.87. The direction thus moves from about 310 to 319 degrees,
    // through the sectors 310-315 and 315-320, which are the two expected.
    Events swaying;
    for (int k = 0; k <= 50; ++k) {
        const double t = k * 0.01;
        swaying.atUs(ms(10 * k))
            .abs(ABS_X, units(flight.axis(ABS_X), std::sin(0.82 + 2 * std::numbers::pi * t / 4)))
            .abs(ABS_Y, units(flight.axis(ABS_Y), std::sin(1.05 + 2 * std::numbers::pi * t / 3)))
            .syn();
    }
    // The starting values are the sines at time zero, so the first report repeats the start and no
    // jump from the centre is seen. Expected roles come from the flight stick in its resting
    // position.
    QTest::newRow("a flight stick caught moving near its edge as the checks start")
        << startingAt(startingAt(flight, ABS_X, std::sin(0.82)), ABS_Y, std::sin(1.05)) << swaying
        << roles(flight.checks().results()) << 2 << qint64(-1);

    // The clutch of the wheel pressed and let go twice, resting at its
    // maximum between and after; the wheel turned both ways.
    const Device wheel = fixture("wheel");
    // Pedal and wheel move in the same reports and both reach their ends, which is how a stick
    // would look; what tells them apart is that ABS_Y comes back to 255 and stays there. The first
    // press ends at 200 ms, leaving 2.8 s of rest before the second at 3000 ms.
    Events pedalling;
    for (int k = 0; k < 2; ++k)
        pedalling.atUs(ms(3000 * k)).abs(ABS_Y, 0).abs(ABS_X, k ? 0 : 65535).syn()
            .atUs(ms(3000 * k + 200)).abs(ABS_Y, 255).abs(ABS_X, 32768).syn();
    // A late report with a slight turn of the wheel, 5.3 s after the last release, lets the checks
    // see how long the pedal had been resting. With no stick on the device, no intervals are
    // expected either.
    pedalling.atUs(ms(8500)).abs(ABS_X, 32800).syn();
    QTest::newRow("a wheel's pedal pressed and let go, resting at its maximum: travel")
        << wheel << pedalling << roles(wheel.checks().results()) << -1 << qint64(0);

    // Both triggers of the pad pulled all the way and let go, then rested.
    Events triggers;
    // Each pull climbs by 10 per report to 250 at k = 25, holds it for k = 26 and is back at 0 for
    // k = 51. It lasts 510 ms, and the second trigger starts at 600 ms, so the two are pulled one
    // after the other.
    for (unsigned code : {ABS_Z, ABS_RZ})
        triggers.absReports(code, code == ABS_Z ? 0 : ms(600), ms(10), 52, [](int k) { return k < 26 ? k * 10 : 510 - k * 10; });
    // The hat's report comes almost 2.9 s after the second trigger was let go. It moves neither
    // trigger, yet it carries the time on past their rest.
    triggers.atUs(ms(4000)).abs(ABS_HAT0X, 1).syn();
    QTest::newRow("a pad's triggers pulled and let go, resting at their minimum: travel")
        << pad() << triggers << padRoles << 0 << qint64(0);
}

void TestChecks::layoutFromAllThatWasSeen()
{
    QFETCH(Device, device);
    QFETCH(Events, events);
    QFETCH(QString, roles);
    QFETCH(int, sectors);
    QFETCH(qint64, intervals);

    FedChecks checks = device.checks();
    feed(checks, events);
    const CheckResults r = checks.results();
    QCOMPARE(::roles(r), roles);
    // A negative number stands for a device without sticks; indexing the first stick would throw
    // there.
    if (sectors < 0) {
        QVERIFY(r.sticks.empty());
    } else {
        QCOMPARE(r.sticks.at(0).sectorsReached, sectors);
        QCOMPARE(q(r.sticks.at(0).xAxis), QStringLiteral("ABS_X"));
    }
    if (intervals >= 0)
        QCOMPARE(qint64(r.polling.intervals), intervals);
    for (const AxisLayout::Role &role : r.axes)
        QVERIFY2(!role.reason.empty(), AxisLayout::ruleName(role.rule));
}

// Rows give the error in percent of the full radius, |r - 1| * 100, so a radius of 0.92 is 8 %.
// The radii are chosen to land in different verdicts: 3 % is sound, 8 % fair, 10 % worn and 20 %
// faulty. An empty verdict or mean is not compared.
void TestChecks::circularity_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<int>("stick");
    QTest::addColumn<std::optional<Verdict>>("verdict");
    QTest::addColumn<std::optional<double>>("mean");
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("within");
    QTest::addColumn<bool>("worstAtDiagonal");

    using V = std::optional<Verdict>;
    using D = std::optional<double>;
    QTest::newRow("a circle of radius 1") << moved(arc(1, 0, 720, 1)) << 0 << V(Verdict::Sound) << D(0) << 0.0
                                          << 1.0 << false;
    QTest::newRow("radius 0.97") << moved(arc(0.97, 0, 720, 1)) << 0 << V(Verdict::Sound) << D(3) << 3.0 << 0.1
                                 << false;
    QTest::newRow("radius 0.92") << moved(arc(0.92, 0, 720, 1)) << 0 << V(Verdict::Fair) << D(8) << 8.0 << 0.1
                                 << false;
    QTest::newRow("radius 0.9") << moved(arc(0.9, 0, 720, 1)) << 0 << V(Verdict::Worn) << D(10) << 10.0 << 0.1
                                << false;
    QTest::newRow("radius 0.8") << moved(arc(0.8, 0, 720, 1)) << 0 << V(Verdict::Faulty) << D(20) << 20.0 << 0.1
                                << false;
    // The corners reach sqrt(2): about 41 % out, at the diagonals.
    QTest::newRow("a square gate") << moved(squareGate(0.5)) << 0 << V() << D() << (std::sqrt(2.0) - 1) * 100 << 0.1
                                   << true;
    // Starts at the top instead of the right and still makes two whole turns. It shows that the
    // result doesn't hang on the starting direction, and that the right stick's axes are followed
    // by themselves.
    QTest::newRow("the right stick, radius 1") << moved(arc(1, 90, 810, 1), 0, true) << 1 << V(Verdict::Sound)
                                               << D(0) << 0.0 << 1.0 << false;
}

void TestChecks::circularity()
{
    QFETCH(Events, events);
    QFETCH(int, stick);
    QFETCH(std::optional<Verdict>, verdict);
    QFETCH(std::optional<double>, mean);
    QFETCH(double, largest);
    QFETCH(double, within);
    QFETCH(bool, worstAtDiagonal);

    FedChecks checks = pad().checks();
    feed(checks, events);
    const CheckResults r = checks.results();
    const StickResult &s = r.sticks.at(static_cast<std::size_t>(stick));
    QCOMPARE(s.sectorsReached, 72);
    QVERIFY(s.missingDirections.empty());
    if (verdict)
        QCOMPARE(name(s.circularity.verdict), name(*verdict));
    // Holds for the rows without a verdict of their own too: with all sectors reached, the square
    // gate must get some judgement.
    QVERIFY(s.circularity.verdict != Verdict::NotYet);
    QCOMPARE(s.circularity.figure, "circularity_error_mean_percent");
    // The figure shown beside the verdict must be the very number in the result, so no tolerance
    // is given.
    QCOMPARE(s.circularity.value, s.circularityErrorMeanPercent);
    if (mean)
        QVERIFY2(std::abs(s.circularityErrorMeanPercent - *mean) <= within,
                 qPrintable(QString::number(s.circularityErrorMeanPercent)));
    QVERIFY2(std::abs(s.circularityErrorMaxPercent - largest) <= within,
             qPrintable(QString::number(s.circularityErrorMaxPercent)));
    if (worstAtDiagonal) {
        // The remainder by 90 folds the four diagonals onto 45: 225 gives 45 and an offset of 0,
        // 316 gives 46 and an offset of 1.
        const double off = std::abs(std::fmod(s.worstDirectionDegrees, 90) - 45);
        QVERIFY2(off <= 1, qPrintable(QString::number(s.worstDirectionDegrees)));
    }
    // The other stick was never moved.
    QCOMPARE(r.sticks.at(static_cast<std::size_t>(1 - stick)).sectorsReached, 0);
}

// With sectors of 5 degrees, a missing range starts and ends on a multiple of 5. The column lists
// the ends in pairs, and a pair whose first number is the larger runs across 0.
void TestChecks::missingDirections_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<QList<int>>("missing"); // from, to, from, to, ...
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing moved") << Events() << 0 << QList<int>{0, 360}
                                   << QStringLiteral("0–360° (E, NE, N, NW, W, SW, S, SE)");
    // Reports at 0 to 179 degrees fill 36 sectors. The text names only compass directions inside
    // the gap: W at 180 and E at 360 lie on its edges and are left out.
    QTest::newRow("the upper half") << moved(arc(1, 0, 180, 1)) << 36 << QList<int>{180, 360}
                                    << QStringLiteral("180–360° (SW, S, SE)");
    // Sectors 25 to 335 make (335 - 25) / 5 = 62. The gap must come out as one range from 335 to
    // 25 and not be split in two at 0.
    QTest::newRow("all but the right: one run across 0°") << moved(arc(1, 25, 335, 1)) << 62 << QList<int>{335, 25}
                                                            << QStringLiteral("335–25° (E)");
    // From 99 to 181 degrees the stick jumps within one report. Only where reports lie counts, so
    // the sectors in between stay missing: 20 from the first arc and 18 from the second make 38.
    std::vector<Point> twoArcs = arc(1, 0, 100, 1);
    for (const Point &p : arc(1, 181, 270, 1))
        twoArcs.push_back(p);
    QTest::newRow("two gaps") << moved(twoArcs) << 38 << QList<int>{100, 180, 270, 360}
                              << QStringLiteral("100–180°, 270–360° (NW, SE)");
    QTest::newRow("circling within a quarter of the way out reaches nothing")
        << moved(arc(0.2, 0, 720, 1)) << 0 << QList<int>{0, 360}
        << QStringLiteral("0–360° (E, NE, N, NW, W, SW, S, SE)");
}

void TestChecks::missingDirections()
{
    QFETCH(Events, events);
    QFETCH(int, sectors);
    QFETCH(QList<int>, missing);
    QFETCH(QString, text);

    FedChecks checks = pad().checks();
    feed(checks, events);
    const StickResult s = checks.results().sticks.at(0);
    QCOMPARE(name(s.circularity.verdict), name(Verdict::NotYet));
    QCOMPARE(s.circularity.figure, "sectors_reached");
    QCOMPARE(s.sectorsReached, sectors);
    QCOMPARE(s.circularity.value, double(sectors));
    // Flattened into from, to, from, to, so that the ranges compare with the column in one go and
    // a failure shows the number of ranges as well.
    QList<int> ranges;
    for (const DegreeRange &range : s.missing)
        ranges << range.from << range.to;
    QCOMPARE(ranges, missing);
    QCOMPARE(QString::fromStdString(s.missingDirections), text);
    QCOMPARE(q(s.circularity.nextStep), QStringLiteral("Circle the left stick slowly along its edge, twice"));
}

// Each row gives the moment at which the results are asked for, because a rest comes about by time
// passing without events. Near the centre half a second is enough; 30 % out it takes two seconds.
// An empty direction or spread is not compared: at the centre, for one, a direction means nothing.
void TestChecks::centre_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<Micros>("now");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<int>("rests");
    QTest::addColumn<double>("offset");
    QTest::addColumn<std::optional<double>>("direction");
    QTest::addColumn<std::optional<double>>("spread");
    QTest::addColumn<int>("deadZone");

    const CheckedAxis &x = pad().axis(ABS_X);
    const CheckedAxis &y = pad().axis(ABS_Y);
    // The stick put at (nx, ny) at t, after the events given.
    const auto at = [&](Events &&events, Micros t, double nx, double ny) -> Events && {
        // Both axes go into one report, so the stick is never seen at the new x with the old y.
        events.atUs(t).abs(ABS_X, units(x, nx)).abs(ABS_Y, units(y, ny)).syn();
        // Gives back a reference to the caller's own script, which lets calls nest in the order of
        // time, the innermost first. The reference is good only until the end of the full
        // expression, so it has to be used within the same statement.
        return std::move(events);
    };
    using D = std::optional<double>;

    QTest::newRow("resting at (+8 %, 0) from the start")
        << at(Events(), 0, 0.08, 0) << ms(1000) << Verdict::Worn << 1 << 8.0 << D(0) << D() << 8;
    // The rest from 720 to 1800 ms is over when the results are asked for, and must still count.
    // The stick being half way out at that moment may not enter into the offset.
    QTest::newRow("let go after circling, to (+8 %, 0), then moved again")
        << at(moved(arc(1, 0, 720, 1)), ms(720), 0.08, 0).atUs(ms(1800)).abs(ABS_X, units(x, 0.5)).syn()
        << ms(1800) << Verdict::Worn << 1 << 8.0 << D(0) << D() << 8;
    QTest::newRow("let go to the centre") << at(moved(arc(1, 0, 720, 1)), ms(720), 0, 0) << ms(1500)
                                          << Verdict::Sound << 1 << 0.0 << D() << D() << 0;
    // The two shares of 0.12 / sqrt(2) make a distance of 12 %. Both are negative, so the
    // direction is left and up, 135 degrees. Asked at 600 ms, it has been still for just over the
    // half second a rest near the centre needs.
    QTest::newRow("12 % up and to the left: drifting")
        << at(Events(), 0, -0.12 / std::sqrt(2.0), -0.12 / std::sqrt(2.0)) << ms(600) << Verdict::Drifting << 1
        << 12.0 << D(135) << D() << 12;
    // Between 7.5 % and 8.5 % every 10 ms: a standard deviation of 0.5 %,
    // so the dead zone covers 8 + 3 * 0.5.
    Events noisy;
    // Even steps lie at 8.5 % and odd ones at 7.5 %, so the stick changes in each report and yet
    // has to pass for resting. The dead zone comes to 9.5 %, rounded up to 10.
    for (int k = 0; k <= 100; ++k)
        noisy.atUs(ms(10 * k)).abs(ABS_X, units(x, k % 2 ? 0.075 : 0.085)).abs(ABS_Y, units(y, 0)).syn();
    QTest::newRow("a noisy rest at +8 %") << noisy << ms(1000) << Verdict::Worn << 1 << 8.0 << D(0) << D() << 10;
    // Rests at +3 % after a release from the right and at -3 % after one from the left lie 6 %
    // apart, which is the spread. The offset is 3 % and not the signed mean, which would be 0 and
    // hide that the stick misses the centre.
    QTest::newRow("released from the right and from the left to either side of the centre")
        << at(at(at(at(Events(), 0, 1, 0), ms(10), 0.03, 0), ms(1000), -1, 0), ms(1010), -0.03, 0) << ms(2000)
        << Verdict::Sound << 2 << 3.0 << D() << D(6) << 3;
    // The resting places are the same as in the row before, but both follow a release from the
    // right. The spread compares sides, so with one side only it stays at 0 although the rests
    // differ.
    QTest::newRow("released twice from the right to either side: no spread")
        << at(at(at(at(Events(), 0, 1, 0), ms(10), 0.03, 0), ms(1000), 1, 0), ms(1010), -0.03, 0) << ms(2000)
        << Verdict::Sound << 2 << 3.0 << D() << D(0) << 3;
    // Noise as a pot's wiper gives it: between two readings, every 10 ms.
    const auto noisyAt = [&](Events &&events, Micros from, Micros to, double nx, double noise) -> Events && {
        // Both ends are included. The sign follows from the absolute time and not from a count, so
        // 0 ms gives the lower reading and 10 ms the upper one wherever the loop begins.
        for (Micros t = from; t <= to; t += ms(10))
            events.atUs(t).abs(ABS_X, units(x, nx + ((t / ms(10)) % 2 ? noise : -noise))).abs(ABS_Y, units(y, 0)).syn();
        return std::move(events);
    };
    // On the [-1, 1] scale, 1 % of the range is 0.02.
    QTest::newRow("noise of ±0.76 % of the range about +2 %")
        << noisyAt(Events(), 0, ms(1000), 0.02, 0.0152) << ms(1000) << Verdict::Sound << 1 << 2.0 << D(0) << D() << 7;
    QTest::newRow("noise of ±1 % of the range about the centre")
        << noisyAt(Events(), 0, ms(1000), 0, 0.02) << ms(1000) << Verdict::Sound << 1 << 0.0 << D() << D() << 7;
    // The first rest shows a noise of 1 % of the range (SD), so the band
    // widens to 3 %: the second, at ±2 %, is a rest as well.
    QTest::newRow("noise of ±1 %, then of ±2 % once it has rested")
        << noisyAt(at(noisyAt(Events(), 0, ms(1000), 0, 0.02), ms(1005), 1, 0), ms(1010), ms(2000), 0, 0.04)
        << ms(2000) << Verdict::Sound << 2 << 0.0 << D() << D() << 10;
    // Exactly at the two seconds that a rest so far out takes; the row asked at 1999 ms is the
    // other side of the same limit.
    QTest::newRow("resting 30 % off centre for two seconds: drifting")
        << at(Events(), 0, 0.3, 0) << ms(2000) << Verdict::Drifting << 1 << 30.0 << D(0) << D() << 30;
    QTest::newRow("let go to 30 % down and to the right after circling: drifting")
        << at(moved(arc(1, 0, 720, 1)), ms(720), 0.3 / std::sqrt(2.0), 0.3 / std::sqrt(2.0)) << ms(2800)
        << Verdict::Drifting << 1 << 30.0 << D(315) << D() << 30;
    QTest::newRow("30 % off centre for less than two seconds: not yet")
        << at(Events(), 0, 0.3, 0) << ms(1999) << Verdict::NotYet << 0 << 0.0 << D() << D() << 0;
    // 2634.5 units out: a dead zone of 8 % (2622 units) would not cover it.
    QTest::newRow("a rest 8.04 % out") << at(Events(), 0, 0.0804, 0) << ms(1000) << Verdict::Worn << 1 << 8.04 << D(0)
                                       << D() << 9;
    QTest::newRow("never let go") << moved(arc(1, 0, 720, 1)) << ms(719) << Verdict::NotYet << 0 << 0.0 << D() << D()
                                  << 0;
    // Let go at 720 ms and asked at 1219 ms makes 499 ms, one short of the half second needed.
    QTest::newRow("let go for less than half a second") << at(moved(arc(1, 0, 720, 1)), ms(720), 0, 0) << ms(1219)
                                                        << Verdict::NotYet << 0 << 0.0 << D() << D() << 0;
    // Even three seconds without a movement don't make a rest at 90 %: a stick held there by a
    // thumb is just as still as one let go.
    QTest::newRow("held still near the edge is no rest")
        << at(Events(), 0, 0.9, 0) << ms(3000) << Verdict::NotYet << 0 << 0.0 << D() << D() << 0;
}

void TestChecks::centre()
{
    QFETCH(Events, events);
    QFETCH(Micros, now);
    QFETCH(Verdict, verdict);
    QFETCH(int, rests);
    QFETCH(double, offset);
    QFETCH(std::optional<double>, direction);
    QFETCH(std::optional<double>, spread);
    QFETCH(int, deadZone);

    FedChecks checks = pad().checks();
    feed(checks, events);
    // The time is passed in because the script may end long before it: in the first row the only
    // report is at 0, and the rest exists only by virtue of being asked for at 1000 ms.
    const StickResult s = checks.results(now).sticks.at(0);
    QCOMPARE(name(s.centre.verdict), name(verdict));
    QCOMPARE(s.rests, rests);
    QVERIFY2(std::abs(s.restOffsetPercent - offset) < 0.05, qPrintable(QString::number(s.restOffsetPercent)));
    if (direction)
        QVERIFY2(std::abs(s.restOffsetDegrees - *direction) < 0.5, qPrintable(QString::number(s.restOffsetDegrees)));
    if (spread)
        QVERIFY2(std::abs(s.returnSpreadPercent - *spread) < 0.05, qPrintable(QString::number(s.returnSpreadPercent)));
    QCOMPARE(s.deadZonePercent, deadZone);
    // Units are worked out from the whole percent and rounded up: 8 % of a half range of 32767.5
    // is 2621.4, which gives 2622. The column is 0 where no rest was found, and so are the units.
    QCOMPARE(s.deadZoneUnits, static_cast<int>(std::ceil(deadZone / 100.0 * pad().axis(ABS_X).halfRange())));
    // Beside it, the driver's flat of 128.
    QCOMPARE(s.declaredFlatUnits, 128);
    QCOMPARE(s.declaredFlatPercent, 128 / pad().axis(ABS_X).halfRange() * 100);
    if (verdict == Verdict::NotYet) {
        // The same advice is expected whether the stick was never let go, let go too briefly or
        // held far out.
        QCOMPARE(q(s.centre.nextStep), QStringLiteral("Let go of every control for two seconds"));
    } else {
        QCOMPARE(s.centre.figure, "rest_offset_percent");
        QCOMPARE(s.centre.value, s.restOffsetPercent);
        // The suggestion covers the rest, to the unit.
        const double half = pad().axis(ABS_X).halfRange();
        // The rest is cut to a whole unit first, since centres of 16-bit axes lie between two
        // units. A rest 2621.5 units out asks for at least 2621, which 8 % with its 2622 units
        // gives. At 2634.5 units that is no longer enough, so 9 % is suggested.
        QVERIFY2(s.deadZoneUnits >= std::floor(s.restOffsetPercent / 100 * half),
                 qPrintable(QStringLiteral("%1 units for a rest %2 units out")
                                .arg(s.deadZoneUnits)
                                .arg(s.restOffsetPercent / 100 * half)));
    }
}

// This measure has sectors of its own, 48 of 7.5 degrees instead of 72 of 5, and takes the root of
// the mean squared error. On a true circle it equals the plain error; on an uneven one the larger
// errors weigh more.
void TestChecks::rmsCircularity_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<double>("rms");
    QTest::addColumn<double>("within");

    QTest::newRow("a circle of radius 1") << moved(arc(1, 0, 720, 1)) << 48 << 0.0 << 0.1;
    QTest::newRow("radius 0.9") << moved(arc(0.9, 0, 720, 1)) << 48 << 10.0 << 0.1;
    QTest::newRow("radius 0.8") << moved(arc(0.8, 0, 720, 1)) << 48 << 20.0 << 0.1;
    // Four sectors of 7.5° at 0.7, the others at 0.9: sqrt((4 * 0.3² + 44 *
    // 0.1²) / 48), where the mean |r - 1| is 11.7 %.
    std::vector<Point> dented = arc(0.9, 0, 90, 1);
    // The parts follow one another in angle, at 0.9, 0.7 and 0.9 again. The dent from 90 to 120
    // degrees fills exactly four sectors, so no sector holds points of both radii, where the
    // further one would hide the dent.
    for (const std::vector<Point> &part : {arc(0.7, 90, 120, 1), arc(0.9, 120, 360, 1)})
        dented.insert(dented.end(), part.begin(), part.end());
    QTest::newRow("radius 0.9, dented to 0.7 over 90–120°") << moved(dented) << 48 << 12.91 << 0.1;
    // Each sector's furthest point is at its edge nearer a diagonal, out
    // 1 / cos(7.5° k), k = 1 ... 6, in each eighth; sampled every 0.5°, half
    // of them fall a little short of it.
    QTest::newRow("a square gate") << moved(squareGate(0.5)) << 48 << 21.27 << 0.5;
    // The mean is over the 24 sectors reached, giving 10 %. Divided by all 48 it would come to
    // 7.07 %, and a half turn would look rounder than it is.
    QTest::newRow("the upper half at 0.9: over the sectors reached") << moved(arc(0.9, 0, 180, 1)) << 24 << 10.0
                                                                      << 0.1;
    // With no sector reached there is nothing to average, so the result has to be 0 and not a
    // division by zero.
    QTest::newRow("within 0.15 of the centre: none") << moved(arc(0.15, 0, 720, 1)) << 0 << 0.0 << 0.0;
}

void TestChecks::rmsCircularity()
{
    QFETCH(Events, events);
    QFETCH(int, sectors);
    QFETCH(double, rms);
    QFETCH(double, within);

    FedChecks checks = pad().checks();
    feed(checks, events);
    const StickResult s = checks.results().sticks.at(0);
    QCOMPARE(s.rmsSectorsReached, sectors);
    QVERIFY2(std::abs(s.circularityRmsPercent - rms) <= within, qPrintable(QString::number(s.circularityRmsPercent)));
}

// Lowest and highest are percent of the range, counted from the minimum, and include the position
// at the start. The rest and the noise are in the axis's own units. The index counts travel axes
// only, in code order, so sticks and hats on the device don't shift it.
void TestChecks::travel_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<Events>("events");
    QTest::addColumn<Micros>("now");
    QTest::addColumn<int>("index"); // among the travel axes
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::addColumn<std::optional<double>>("rest");
    QTest::addColumn<double>("noise");
    QTest::addColumn<QString>("nextStep");

    using D = std::optional<double>;
    const Device wheel = fixture("wheel");
    // One report per value, 100 ms apart from 0. With four values the last is at 300 ms, so asking
    // at 1300 ms leaves a full second of rest.
    const auto pedal = [](std::initializer_list<int> values) {
        Events events;
        int k = 0;
        for (int v : values)
            events.atUs(ms(100 * k++)).abs(ABS_Y, v).syn();
        return events;
    };
    // Travel axes of the wheel: ABS_X (the wheel), then the clutch on ABS_Y.
    QTest::newRow("the clutch pushed to its end and let go")
        << wheel << pedal({128, 0, 128, 255}) << ms(1300) << 1 << Verdict::Sound << 0.0 << 100.0 << D(255) << 0.0
        << "";
    // A value of 2 is 0.78 % of the 0..255 range and passes for the minimum. The lowest position
    // is still given as 0.78 % and not rounded down to 0. In the next row 8 is 3.1 % and no longer
    // reaches the end.
    QTest::newRow("within 1 % of the range is the end")
        << wheel << pedal({2, 255}) << ms(1300) << 1 << Verdict::Sound << 2 / 2.55 << 100.0 << D(255) << 0.0 << "";
    QTest::newRow("the clutch pushed to 3 % only")
        << wheel << pedal({100, 8, 255}) << ms(300) << 1 << Verdict::NotYet << 8 / 2.55 << 100.0 << D() << 0.0
        << "Push each pedal to its end";
    // Held at 254 and at 255 for 10 ms each, 50 times.
    Events noisy = pedal({0});
    // Begins and ends at 254, with the last report at the very moment the results are asked for.
    // That one has lasted no time, so both values were held for 50 times 10 ms: the mean is 254.5
    // and the deviation 0.5.
    for (int k = 1; k <= 101; ++k)
        noisy.atUs(ms(10 * k)).abs(ABS_Y, k % 2 ? 254 : 255).syn();
    QTest::newRow("a noisy rest between 254 and 255")
        << wheel << noisy << ms(1010) << 1 << Verdict::Sound << 0.0 << 100.0 << D(254.5) << 0.5 << "";
    // The lowest position is the start at 32768 of 65535, just above half way, so only the upper
    // end counts as reached. Although it is the same device as above, this axis asks for a lever
    // and not for a pedal.
    QTest::newRow("the wheel turned one way")
        << wheel << Events().atUs(0).abs(ABS_X, 65535).syn() << ms(100) << 0 << Verdict::NotYet << 32768 / 65535.0 * 100 << 100.0
        << D() << 0.0 << "Move each lever from end to end";
    QTest::newRow("a pad's trigger pulled half way")
        << pad() << Events().atUs(0).abs(ABS_Z, 128).syn() << ms(100) << 0 << Verdict::NotYet << 0.0
        << 128 / 2.55 << D() << 0.0 << "Pull each trigger to its end";
    // The pressure axes on the hat codes are the only travel axes of this pad, since Z and RZ make
    // up the right stick. ABS_HAT1Y is the fourth of them, hence index 3.
    QTest::newRow("a pressure on a hat axis, part way")
        << fixture("pressurepad") << Events().atUs(0).abs(ABS_HAT1Y, 200).syn() << ms(100) << 3 << Verdict::NotYet
        << 0.0 << 200 / 2.55 << D() << 0.0 << "Press each pressure-sensitive button all the way";
    QTest::newRow("a throttle from end to end")
        << fixture("hotas") << Events().atUs(0).abs(ABS_THROTTLE, 65535).syn().atUs(ms(100)).abs(ABS_THROTTLE, 0).syn()
        << ms(100) << 0 << Verdict::Sound << 0.0 << 100.0 << D() << 0.0 << "";
}

void TestChecks::travel()
{
    QFETCH(Device, device);
    QFETCH(Events, events);
    QFETCH(Micros, now);
    QFETCH(int, index);
    QFETCH(Verdict, verdict);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(std::optional<double>, rest);
    QFETCH(double, noise);
    QFETCH(QString, nextStep);

    FedChecks checks = device.checks();
    feed(checks, events);
    const TravelResult t = checks.results(now).travel.at(static_cast<std::size_t>(index));
    QCOMPARE(name(t.check.verdict), name(verdict));
    QCOMPARE(t.check.figure, "ends_reached");
    // The figure is the number of ends reached, 0 to 2, so it must agree with the two flags.
    QCOMPARE(t.check.value, double(int(t.reachesMinimum) + int(t.reachesMaximum)));
    QVERIFY2(std::abs(t.lowestPercent - lowest) < 1e-9, qPrintable(QString::number(t.lowestPercent)));
    QVERIFY2(std::abs(t.highestPercent - highest) < 1e-9, qPrintable(QString::number(t.highestPercent)));
    // An empty column is a statement here and not a gap: no rest may be reported where the row
    // expects none.
    QCOMPARE(t.restValue.has_value(), rest.has_value());
    if (rest)
        QVERIFY2(std::abs(*t.restValue - *rest) < 0.01, qPrintable(QString::number(*t.restValue)));
    QVERIFY2(std::abs(t.noiseSd - noise) < 0.01, qPrintable(QString::number(t.noiseSd)));
    QCOMPARE(QString::fromStdString(t.check.nextStep), nextStep);
}

void TestChecks::hats_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<int>("reached");
    QTest::addColumn<QString>("missing");

    // Each direction is held for 100 ms and followed by 100 ms at the centre, one every 200 ms.
    // The second number is negative for up, so {0, -1} is N and {1, -1} is NE.
    const auto hat = [](std::initializer_list<std::pair<int, int>> directions) {
        Events events;
        int k = 0;
        for (const auto &[x, y] : directions) {
            events.atUs(ms(200 * k)).abs(ABS_HAT0X, x).abs(ABS_HAT0Y, y).syn();
            // The counter goes up only in this second report, so the press and its release share
            // the same k.
            events.atUs(ms(200 * k++ + 100)).abs(ABS_HAT0X, 0).abs(ABS_HAT0Y, 0).syn();
        }
        return events;
    };
    QTest::newRow("nothing pressed") << Events() << Verdict::NotYet << 0 << "N NE E SE S SW W NW";
    // The diagonals are missing although both axes have been at both their ends: a direction
    // counts only when the two values come together in one frame.
    QTest::newRow("up, right, down, left") << hat({{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) << Verdict::NotYet << 4
                                           << "NE SE SW NW";
    QTest::newRow("all eight")
        << hat({{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}) << Verdict::Sound << 8 << "";
}

void TestChecks::hats()
{
    QFETCH(Events, events);
    QFETCH(Verdict, verdict);
    QFETCH(int, reached);
    QFETCH(QString, missing);

    FedChecks checks = pad().checks();
    feed(checks, events);
    const HatResult h = checks.results().hats.at(0);
    QCOMPARE(name(h.check.verdict), name(verdict));
    QCOMPARE(h.directionsReached, reached);
    QCOMPARE(h.check.value, double(reached));
    // The missing directions are compared in order, clockwise from N, as the text for the user
    // lists them.
    QCOMPARE(joined(h.directionsMissing), missing);
    QCOMPARE(q(h.check.nextStep), verdict == Verdict::NotYet ? QStringLiteral("Press the hat in all eight directions")
                                                             : QString());
}

void TestChecks::buttons_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<QString>("notPressed");
    QTest::addColumn<QString>("bouncing");

    // The HOTAS's 25 buttons, three of them without a name.
    const std::vector<DeviceStart::Button> all = fixture("hotas").buttons;
    // Presses the buttons one after another, each held for 100 ms, and skips those in the list.
    const auto press = [&](std::initializer_list<unsigned> leftOut) {
        Events events;
        int k = 0;
        for (const DeviceStart::Button &b : all) {
            if (std::find(leftOut.begin(), leftOut.end(), b.code) != leftOut.end())
                continue;
            // The counter moves on only for buttons pressed, so leaving some out makes no gap. All
            // 25 end at 4900 ms, well before the chatter at 10000 ms.
            events.atUs(ms(200 * k)).key(b.code, 1).syn().atUs(ms(200 * k + 100)).key(b.code, 0).syn();
            ++k;
        }
        return events;
    };
    const auto chatter = [](Events &&events, unsigned code) -> Events && {
        // Down for 3 ms, up for 3 ms, then down for 194 ms: the second press follows too soon to
        // be a finger's. Both edges are in frames of their own, or the assembler would hand on a
        // single state.
        return std::move(events.atUs(ms(10000)).key(code, 1).syn().atUs(ms(10003)).key(code, 0).syn()
                             .atUs(ms(10006)).key(code, 1).syn().atUs(ms(10200)).key(code, 0).syn());
    };
    QTest::newRow("none pressed") << Events() << Verdict::NotYet << 0 << "" << "";
    // A button without a name is listed by its code in hex, so that it can be told from the
    // others.
    QTest::newRow("all but two") << press({BTN_BASE5, 0x12e}) << Verdict::NotYet << 23 << "BTN_BASE5 0x12e" << "";
    QTest::newRow("all, firmly") << press({}) << Verdict::Sound << 25 << "" << "";
    QTest::newRow("all, the trigger bouncing") << chatter(press({}), BTN_TRIGGER) << Verdict::Bouncing << 25 << ""
                                               << "BTN_TRIGGER";
    // Bouncing is reported at once and takes precedence over the buttons still to be pressed. Once
    // seen, it needs no complete round.
    QTest::newRow("a bouncing button before the others are pressed")
        << chatter(Events(), BTN_TOP) << Verdict::Bouncing << 1 << "" << "BTN_TOP";
}

void TestChecks::buttons()
{
    QFETCH(Events, events);
    QFETCH(Verdict, verdict);
    QFETCH(int, pressed);
    QFETCH(QString, notPressed);
    QFETCH(QString, bouncing);

    FedChecks checks = fixture("hotas").checks();
    feed(checks, events);
    const ButtonsResult b = checks.results().buttons;
    QCOMPARE(name(b.check.verdict), name(verdict));
    QCOMPARE(b.buttons, 25);
    QCOMPARE(b.pressed, pressed);
    // Rows with an empty column and fewer than 25 presses would have to spell out a long list; for
    // them only its length is compared below.
    if (!notPressed.isEmpty() || pressed == 25)
        QCOMPARE(joined(b.notPressed), notPressed);
    QCOMPARE(int(b.notPressed.size()), 25 - pressed);
    QCOMPARE(joined(b.bouncing), bouncing);
    if (verdict == Verdict::NotYet)
        QCOMPARE(q(b.check.nextStep), QStringLiteral("Press every button once"));
}

// The interval is the step that fits the gaps between reports as multiples, while the moving rate
// is simply how many reports came per second. They differ as soon as the stick skips polls, so
// both have columns. An empty value is not compared.
void TestChecks::polling_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<qint64>("intervals");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<int>("rateClass");
    QTest::addColumn<std::optional<double>>("reporting"); // us, within 1 %
    QTest::addColumn<std::optional<double>>("movingRate"); // Hz, within 1 %
    QTest::addColumn<bool>("steady");                      // all within 10 % of a multiple
    QTest::addColumn<std::optional<double>>("stability");  // %, within 0.1
    QTest::addColumn<std::optional<double>>("jitter");     // us, within 1 %

    using D = std::optional<double>;
    QTest::newRow("exactly 1000 a second") << circling(std::vector<Micros>(2500, ms(1))) << qint64(2500)
                                           << Verdict::Sound << 1000 << D(1000) << D(1000) << true << D() << D();
    // The gaps average 8 ms, which makes 125 reports a second. All three are multiples of 4 ms, so
    // the device is polled at 250 a second and perfectly steady.
    std::vector<Micros> grid;
    for (int k = 0; k < 2400; ++k)
        grid.push_back(ms(4 * (1 + k % 3)));
    QTest::newRow("changes on a 4 ms grid: 4, 8 and 12 ms in turn")
        << circling(grid) << qint64(2400) << Verdict::Sound << 250 << D(4000) << D(125) << true << D() << D();
    // In ten gaps there is one of 4 ms, one of 12 and eight of 8. The commonest gap is twice the
    // true interval, and only the rare 4 and 12 ms show it; taking the commonest would give 125
    // instead of 250.
    std::vector<Micros> mostlyEight;
    for (int k = 0; k < 2400; ++k)
        mostlyEight.push_back(k % 10 == 4 ? ms(4) : k % 10 == 9 ? ms(12) : ms(8));
    QTest::newRow("changes on a 4 ms grid, mostly 8 ms apart")
        << circling(mostlyEight) << qint64(2400) << Verdict::Sound << 250 << D(4000) << D(125) << true << D() << D();
    QTest::newRow("8 ms, give or take 2 ms") << circling(spread(2400, ms(6), ms(10))) << qint64(2400)
                                             << Verdict::Faulty << 125 << D(8000) << D(125) << false << D() << D();
    // The mean of 35 ms gives 28.6 reports a second. Half the gaps fit the 25 ms exactly and half
    // are 5 ms off, so the stability is 50 % and the mean deviation 2500 us. No rate class matches
    // 40 a second, which is reported as 0.
    std::vector<Micros> alternating;
    for (int k = 0; k < 2400; ++k)
        alternating.push_back(ms(k % 2 ? 45 : 25));
    // Each interval counts for itself, however long: 45 ms lies 5 ms off
    // the 50 ms of two 25 ms intervals.
    QTest::newRow("25 and 45 ms in turn") << circling(alternating) << qint64(2400) << Verdict::Faulty << 0 << D(25000)
                                         << D(1000.0 / 35) << false << D(50) << D(2500);
    // Gaps of 1 to 16 ms in turn average 8.5 ms, and only one in sixteen is the polling interval
    // itself.
    std::vector<Micros> sparse;
    for (int k = 0; k < 2400; ++k)
        sparse.push_back(ms(1 + k % 16));
    QTest::newRow("polled every 1 ms, changes 1 to 16 ms apart")
        << circling(sparse) << qint64(2400) << Verdict::Sound << 1000 << D(1000) << D(1000.0 / 8.5) << true << D()
        << D();
    // One interval short of the 2000 needed for a verdict. The rate class and the interval are
    // given all the same; only the judgement waits.
    QTest::newRow("1999 intervals: not yet") << circling(std::vector<Micros>(1999, ms(1))) << qint64(1999)
                                             << Verdict::NotYet << 1000 << D(1000) << D(1000) << true << D() << D();
    // Ten strokes of 300 reports with half a second's rest between them:
    // the rests are pauses, not intervals.
    std::vector<Micros> strokes;
    // 300 reports hold 299 intervals, so ten strokes make 2990. The nine gaps of 500 ms between
    // them are expected to be left out and would otherwise spoil the stability and the moving
    // rate.
    for (int stroke = 0; stroke < 10; ++stroke) {
        if (stroke > 0)
            strokes.push_back(ms(500));
        strokes.insert(strokes.end(), 299, ms(1));
    }
    QTest::newRow("strokes with rests between them") << circling(strokes) << qint64(2990) << Verdict::Sound << 1000
                                                      << D(1000) << D(1000) << true << D() << D();
    // The second run starts 59 s before the first, so the difference between them is negative. The
    // two runs give 1500 intervals each, and the step back must add none.
    Events stepped;
    circling(stepped, std::vector<Micros>(1500, ms(1)), ms(60000));
    circling(stepped, std::vector<Micros>(1500, ms(1)), ms(1000));
    QTest::newRow("the clock set back: no interval across it") << stepped << qint64(3000) << Verdict::Sound << 1000
                                                               << D(1000) << D(1000) << true << D() << D();
    // Trigger and hat report a thousand times a second here, with a change in each report. Only
    // stick movements are timed, so without one there is no interval and no figure to give.
    QTest::newRow("reports that move no stick are not timed")
        << Events().absReports(ABS_Z, 0, ms(1), 3000, [](int k) { return k % 256; }).absReports(
               ABS_HAT0X, ms(3000), ms(1), 3000, [](int k) { return k % 3 - 1; })
        << qint64(0) << Verdict::NotYet << 0 << D() << D() << false << D() << D();
}

void TestChecks::polling()
{
    QFETCH(Events, events);
    QFETCH(qint64, intervals);
    QFETCH(Verdict, verdict);
    QFETCH(int, rateClass);
    QFETCH(std::optional<double>, reporting);
    QFETCH(std::optional<double>, movingRate);
    QFETCH(bool, steady);
    QFETCH(std::optional<double>, stability);
    QFETCH(std::optional<double>, jitter);

    FedChecks checks = pad().checks();
    feed(checks, events);
    const PollingResult p = checks.results().polling;
    QCOMPARE(qint64(p.intervals), intervals);
    QCOMPARE(name(p.check.verdict), name(verdict));
    QCOMPARE(p.rateClassHz, rateClass);
    if (reporting) {
        QVERIFY(p.reportingIntervalUs);
        QVERIFY2(std::abs(*p.reportingIntervalUs / *reporting - 1) < 0.01,
                 qPrintable(QString::number(*p.reportingIntervalUs)));
    }
    if (movingRate)
        QVERIFY2(std::abs(p.movingRateHz / *movingRate - 1) < 0.01, qPrintable(QString::number(p.movingRateHz)));
    // Without intervals there is no stability to speak of, so it is compared only when some were
    // counted. Steady means exactly 100, with not a single interval off.
    if (intervals > 0) {
        QCOMPARE(p.stabilityPercent == 100, steady);
        QVERIFY(p.stabilityPercent > 0);
    }
    if (steady)
        QVERIFY2(p.jitterUs < 1, qPrintable(QString::number(p.jitterUs)));
    if (stability)
        QVERIFY2(std::abs(p.stabilityPercent - *stability) < 0.1, qPrintable(QString::number(p.stabilityPercent)));
    if (jitter)
        QVERIFY2(std::abs(p.jitterUs / *jitter - 1) < 0.01, qPrintable(QString::number(p.jitterUs)));
    // Intervals too long for the histogram go into the overflow, so the two together must account
    // for each one counted.
    std::uint64_t binned = p.histogramOverflow;
    for (std::uint32_t count : p.histogram)
        binned += count;
    QCOMPARE(qulonglong(binned), qulonglong(intervals));
    if (verdict == Verdict::NotYet) {
        QCOMPARE(p.check.figure, "intervals");
        QCOMPARE(q(p.check.nextStep), QStringLiteral("Circle the left stick slowly along its edge, twice"));
    } else {
        QCOMPARE(p.check.figure, "stability_percent");
    }
}

void TestChecks::resetStartsAfresh()
{
    FedChecks checks = pad().checks();
    // Seven turns make 2520 reports and 2519 intervals, enough for the polling verdict as well as
    // for all sectors.
    Events events = moved(arc(1, 0, 2520, 1));
    // The stick goes back to its centre while hat and button are pressed in the same frame, 81 ms
    // after the last report of the circle.
    events.atUs(ms(2600)).abs(ABS_X, 0).abs(ABS_Y, 0).abs(ABS_HAT0Y, -1).key(BTN_SOUTH, 1).syn();
    // One second later hat and button are let go and the trigger goes to its maximum. That leaves
    // the stick a rest long enough to count, and gives each kind of check something for the reset
    // to clear.
    events.atUs(ms(3600)).abs(ABS_HAT0Y, 0).key(BTN_SOUTH, 0).abs(ABS_Z, 255).syn();
    feed(checks, events);
    CheckResults r = checks.results();
    QCOMPARE(r.sticks[0].sectorsReached, 72);
    QCOMPARE(r.sticks[0].rests, 1);
    QCOMPARE(r.hats[0].directionsReached, 1);
    QCOMPARE(r.buttons.pressed, 1);
    QVERIFY(r.travel[0].reachesMaximum);
    // The gap before the rest is a pause, not an interval.
    QCOMPARE(qint64(r.polling.intervals), qint64(2519));

    // Clears the checks only. The frame assembler beside them keeps its positions, as it would
    // with a device that is still connected.
    checks.reset();
    r = checks.results();
    QCOMPARE(name(r.sticks[0].circularity.verdict), name(Verdict::NotYet));
    QCOMPARE(r.sticks[0].sectorsReached, 0);
    QCOMPARE(r.sticks[0].rests, 0);
    QCOMPARE(r.hats[0].directionsReached, 0);
    QCOMPARE(r.buttons.pressed, 0);
    // The trigger is still at 255 and the reset takes the present position as the new start. The
    // minimum it began at before the reset is forgotten.
    QVERIFY(!r.travel[0].reachesMinimum); // from where it is now, at its maximum
    QVERIFY(r.travel[0].reachesMaximum);
    QCOMPARE(qint64(r.polling.intervals), qint64(0));
    QCOMPARE(roles(r), roles(pad().checks().results()));

    // And it counts again from there.
    feed(checks, moved(arc(1, 0, 720, 1), ms(4000)));
    QCOMPARE(checks.results().sticks[0].sectorsReached, 72);
}

void TestChecks::plot()
{
    FedChecks checks = pad().checks();
    // Twice round in two seconds, a report a millisecond, then let go to
    // (+8 %, 0) for a second.
    const std::vector<Point> circle = arc(1, 0, 720, 0.36);
    // The points are 0.36 degrees apart, so circle[k] is the report at k ms and the trail can be
    // compared by index further down.
    Events events = moved(circle);
    events.atUs(ms(2000)).abs(ABS_X, units(pad().axis(ABS_X), 0.08)).abs(ABS_Y, units(pad().axis(ABS_Y), 0)).syn();
    feed(checks, events);

    // Asked at 1999 ms although the release at 2000 ms has been fed: the stick has only just
    // arrived, so there is no rest yet.
    std::vector<StickPlot> plots = checks.plots(ms(1999));
    QCOMPARE(plots.size(), std::size_t(2));
    StickPlot p = plots[0];
    QCOMPARE(q(p.label), QStringLiteral("left stick"));
    // The outline holds the furthest reach in each sector, 1 all round for this circle. The right
    // stick was not touched and has to stay at 0.
    for (double r : p.sectorRadius)
        QVERIFY2(std::abs(r - 1) < 0.001, qPrintable(QString::number(r)));
    for (double r : plots[1].sectorRadius)
        QCOMPARE(r, 0.0);
    // The last second: one point a millisecond.
    QCOMPARE(p.trail.size(), std::size_t(1000));
    // The newest point is the release at 2000 ms and the oldest the report at 1001 ms, which makes
    // the 1000 points and fixes that the trail runs from old to new.
    QVERIFY(std::abs(p.trail.back().x - 0.08) < 1e-3 && std::abs(p.trail.back().y) < 1e-3);
    QVERIFY(std::abs(p.trail.front().x - circle[1001].x) < 1e-3 && std::abs(p.trail.front().y - circle[1001].y) < 1e-3);
    QVERIFY(std::abs(p.current.x - 0.08) < 1e-3);
    QVERIFY(p.restPoints.empty());
    QVERIFY(!p.suggestedDeadZone);
    // The plot takes dead zones as fractions of the half range, on the scale of its points, where
    // the results give percent.
    QCOMPARE(p.declaredDeadZone, 128 / pad().axis(ABS_X).halfRange());

    // No event was fed in between: the rest and the dead zone that follows from it appear only
    // because a second has passed.
    p = checks.plots(ms(3000))[0];
    QVERIFY(p.trail.empty()); // nothing moved in the last second
    QCOMPARE(p.restPoints.size(), std::size_t(1));
    QVERIFY(std::abs(p.restPoints[0].x - 0.08) < 1e-3 && std::abs(p.restPoints[0].y) < 1e-3);
    QVERIFY(p.suggestedDeadZone);
    QCOMPARE(*p.suggestedDeadZone, 0.08);
}

// Supplies a main without a QCoreApplication, as no test here needs an event loop. The class with
// Q_OBJECT is declared in a source file, so the generated moc code has to be included after it.
QTEST_APPLESS_MAIN(TestChecks)
#include "tst_checks.moc"
