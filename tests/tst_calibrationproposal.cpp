// The values proposed for a device from what the checks measured: which
// axes get values and which are told what to do first, the range reached,
// the flat from the suggested dead zone, the fuzz from the noise or none,
// and the figures before and after in words.
#include "calibrationproposal.h"
#include "checkmessages.h"

#include <QTest>

#include <linux/input.h>

#include <optional>

using Axis = DeviceDescription::Axis;
using Reached = CalibrationProposal::Reached;
using Fuzz = CalibrationProposal::Fuzz;

// Feeds hand-made check results and reached ranges to CalibrationProposal and compares the values,
// first steps and figures it returns with expected ones. The builders below make one device
// description and the stick and pedal results that name its axes, so a row states just the numbers
// that matter to it. Each data table fills columns that the test function of the same name
// fetches, which is why the column types are declared as metatypes here, before use. Nothing is
// opened or sent to a device: a proposal is computed from its arguments, so rows are independent
// of each other.
Q_DECLARE_METATYPE(std::optional<Axis>)
Q_DECLARE_METATYPE(std::vector<Reached>)
Q_DECLARE_METATYPE(CheckResults)
Q_DECLARE_METATYPE(Fuzz)

namespace {

// A stick on ABS_X/ABS_Y (0..1023, half range 511.5) and a pedal on
// ABS_Z (0..255) that rests at its maximum.
DeviceDescription device()
{
    DeviceDescription d;
    d.name = "Pedal Stick";
    // The pedal alone has a resolution, 3, so a proposal that dropped the present resolution
    // instead of carrying it over would fail on the ABS_Z rows.
    d.axes = {{ABS_X, 0, 1023, 0, 0, 0}, {ABS_Y, 0, 1023, 0, 0, 0}, {ABS_Z, 0, 255, 0, 0, 3}};
    return d;
}

// Percentages are of the half range, the way the expected values use them: 11 % of 511.5 steps.
// The axis names must match codes in device(), or the proposal leaves the stick's axes out.
StickResult stick(Verdict circularity, Verdict centre, double offsetPercent, int deadZonePercent, double noisePercent)
{
    StickResult s;
    s.name = "stick";
    s.label = "stick";
    s.xAxis = "ABS_X";
    s.yAxis = "ABS_Y";
    // A check that is not yet done carries the message for its next step, and a finished one an
    // empty string. The proposal's firstStep is expected to repeat that message.
    s.circularity = {circularity, "circularity_error_mean_percent", 4.2,
                     circularity == Verdict::NotYet ? CheckMessages::circleStick("stick") : std::string()};
    s.circularityErrorMeanPercent = circularity == Verdict::NotYet ? 0 : 4.2;
    s.centre = {centre, "rest_offset_percent", offsetPercent,
                centre == Verdict::NotYet ? std::string(CheckMessages::LetGo) : std::string()};
    s.restOffsetPercent = offsetPercent;
    s.deadZonePercent = deadZonePercent;
    s.noiseSdPercent = noisePercent;
    return s;
}

// The two ends are percentages of the axis range, but noiseSd is in axis steps: the noisy pedal's
// 1.2 gives fuzz 3 (twice 1.2 is 2.4, rounded up), where 1.2 % of 255 would give more.
TravelResult pedal(double lowestPercent, double highestPercent, double noiseSd)
{
    TravelResult t;
    t.axis = "ABS_Z";
    // Both ends count as reached within one percent. A pedal at 3.1 to 92.2 is therefore NotYet
    // and carries the PushPedals message, although its range may be wide enough for a proposal.
    const bool ends = lowestPercent <= 1 && highestPercent >= 99;
    t.check = {ends ? Verdict::Sound : Verdict::NotYet, "ends_reached", ends ? 2.0 : 0.0,
               ends ? std::string() : std::string(CheckMessages::PushPedals)};
    t.lowestPercent = lowestPercent;
    t.highestPercent = highestPercent;
    t.noiseSd = noiseSd;
    return t;
}

} // namespace

class TestCalibrationProposal : public QObject
{
    Q_OBJECT

private slots:
    void proposal_data();
    void proposal();
    void everyMeasuredAxisIsListed();
    void beforeAfter_data();
    void beforeAfter();
};

void TestCalibrationProposal::proposal_data()
{
    QTest::addColumn<CheckResults>("checks");
    QTest::addColumn<std::vector<Reached>>("reached");
    QTest::addColumn<Fuzz>("fuzz");
    // QTest checks a streamed value's type against its column, so the rows cast the int ABS_
    // constants to unsigned and wrap axes in std::optional.
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<std::optional<Axis>>("proposed");
    QTest::addColumn<QString>("firstStep");
    QTest::addColumn<QString>("figures");

    // A typed empty optional, because std::nullopt has a type of its own and would not match the
    // column.
    const std::optional<Axis> none;
    const std::vector<Reached> fullStick{{ABS_X, 0, 1023}, {ABS_Y, 2, 1020}};
    CheckResults worn;
    // The travel check is NotYet here, yet values are expected: what decides is the reached span,
    // 8 to 235, which is 227 of 255 steps. The first step must then be empty.
    worn.travel = {pedal(3.1, 92.2, 0)};
    QTest::newRow("a pedal reaching 3-92 %: narrowed to what it reaches, its resolution kept")
        << worn << std::vector<Reached>{{ABS_Z, 8, 235}} << Fuzz::FromNoise << unsigned(ABS_Z)
        << std::optional(Axis{ABS_Z, 8, 235, 0, 0, 3}) << QString() << QStringLiteral("reaches 3\u201392 %");

    CheckResults noisyPedal;
    noisyPedal.travel = {pedal(0, 100, 1.2)};
    QTest::newRow("a noisy pedal that reaches both ends: its fuzz from the noise")
        << noisyPedal << std::vector<Reached>{{ABS_Z, 0, 255}} << Fuzz::FromNoise << unsigned(ABS_Z)
        << std::optional(Axis{ABS_Z, 0, 255, 3, 0, 3}) << QString() << QStringLiteral("reaches 0\u2013100 %");

    // The flat is rounded to the nearest step (56.3 to 56) while the fuzz is rounded up (5.1 to
    // 6). Both axes of the stick share these results and differ in the range they reached.
    CheckResults drifting;
    drifting.sticks = {stick(Verdict::Sound, Verdict::Drifting, 8.0, 11, 0.5)};
    // Flat: 11 % of 511.5 is 56.3; fuzz: twice 0.5 % of 511.5 is 5.1, up to 6.
    QTest::newRow("a stick drifting 8 %: the flat covers the suggested dead zone")
        << drifting << fullStick << Fuzz::FromNoise << unsigned(ABS_X) << std::optional(Axis{ABS_X, 0, 1023, 6, 56, 0})
        << QString() << QStringLiteral("circularity 4.2 %, centre off 8.0 %");
    QTest::newRow("the drifting stick's other axis, with the range it reached")
        << drifting << fullStick << Fuzz::FromNoise << unsigned(ABS_Y) << std::optional(Axis{ABS_Y, 2, 1020, 6, 56, 0})
        << QString() << QStringLiteral("circularity 4.2 %, centre off 8.0 %");

    CheckResults noisy;
    // The dead zone of 6 % is 30.7 steps, giving flat 31. The choice of fuzz leaves it alone, so
    // the KeepEveryStep row differs from this one in the fuzz only.
    noisy.sticks = {stick(Verdict::Sound, Verdict::Sound, 1.0, 6, 2.0)};
    // Twice 2 % of 511.5 is 20.5: 21.
    QTest::newRow("a noisy stick: fuzz hides its noise")
        << noisy << fullStick << Fuzz::FromNoise << unsigned(ABS_X) << std::optional(Axis{ABS_X, 0, 1023, 21, 31, 0})
        << QString() << QStringLiteral("circularity 4.2 %, centre off 1.0 %");
    QTest::newRow("a noisy stick with every step kept: no fuzz")
        << noisy << fullStick << Fuzz::KeepEveryStep << unsigned(ABS_X) << std::optional(Axis{ABS_X, 0, 1023, 0, 31, 0})
        << QString() << QStringLiteral("circularity 4.2 %, centre off 1.0 %");

    // One unfinished check is enough to withhold values from the stick, even with its full range
    // reached and its centre sound. The finished check still shows its figure.
    CheckResults notCircled;
    notCircled.sticks = {stick(Verdict::NotYet, Verdict::Sound, 1.0, 6, 0.5)};
    QTest::newRow("a stick not yet circled: circle it first")
        << notCircled << fullStick << Fuzz::FromNoise << unsigned(ABS_Y) << none
        << QStringLiteral("Circle the stick slowly along its edge, twice")
        << QStringLiteral("circularity not yet, centre off 1.0 %");
    CheckResults neverRested;
    // The zero offset passed here must not be printed as a measurement: the NotYet verdict turns
    // the figure into "not yet".
    neverRested.sticks = {stick(Verdict::Sound, Verdict::NotYet, 0, 0, 0)};
    QTest::newRow("a stick never let go: let go first")
        << neverRested << fullStick << Fuzz::FromNoise << unsigned(ABS_X) << none << QString(CheckMessages::LetGo)
        << QStringLiteral("circularity 4.2 %, centre off not yet");

    CheckResults still;
    still.travel = {pedal(100, 100, 0)};
    QTest::newRow("an axis not yet moved: the check's next step")
        << still << std::vector<Reached>{{ABS_Z, 255, 255}} << Fuzz::FromNoise << unsigned(ABS_Z) << none
        << QString(CheckMessages::PushPedals) << QStringLiteral("reaches 100\u2013100 %");
    CheckResults half;
    // This and the next row share their checks and differ by one step reached: 128 to 255 spans
    // 127, under half of 255 (127.5), and 127 to 255 spans 128, over it. The figures come from the
    // checks' percentages, so both read 50 to 100 %.
    half.travel = {pedal(50.2, 100, 0)};
    QTest::newRow("a pedal pushed not quite half way: not yet")
        << half << std::vector<Reached>{{ABS_Z, 128, 255}} << Fuzz::FromNoise << unsigned(ABS_Z) << none
        << QString(CheckMessages::PushPedals) << QStringLiteral("reaches 50\u2013100 %");
    QTest::newRow("a pedal pushed half way: enough to calibrate")
        << half << std::vector<Reached>{{ABS_Z, 127, 255}} << Fuzz::FromNoise << unsigned(ABS_Z)
        << std::optional(Axis{ABS_Z, 127, 255, 0, 0, 3}) << QString() << QStringLiteral("reaches 50\u2013100 %");
}

void TestCalibrationProposal::proposal()
{
    QFETCH(CheckResults, checks);
    QFETCH(std::vector<Reached>, reached);
    QFETCH(Fuzz, fuzz);
    QFETCH(unsigned, code);
    QFETCH(std::optional<Axis>, proposed);
    QFETCH(QString, firstStep);
    QFETCH(QString, figures);

    const CalibrationProposal proposal(device(), reached, checks, fuzz);
    const auto &axes = proposal.axes();
    const auto it = std::find_if(axes.begin(), axes.end(),
                                 [code](const CalibrationProposal::Axis &a) { return a.present.code == code; });
    // Stops the test before the iterator is dereferenced, should the axis be missing from the
    // proposal.
    QVERIFY(it != axes.end());
    // The description is a temporary that lives until this comparison is done, so the pointer
    // axis() returns must not be kept beyond it.
    QCOMPARE(it->present, *device().axis(code));
    // Comparing presence first makes a missing proposal fail here, and the dereference below is
    // reached only when both sides hold a value.
    QCOMPARE(it->proposed.has_value(), proposed.has_value());
    if (proposed)
        QCOMPARE(*it->proposed, *proposed);
    QCOMPARE(QString::fromStdString(it->firstStep), firstStep);
    QCOMPARE(QString::fromStdString(CalibrationProposal::text(it->figures)), figures);
}

// Sticks' axes first, then travel axes; an axis the checks name but the
// device lacks, and hats, are left out.
void TestCalibrationProposal::everyMeasuredAxisIsListed()
{
    CheckResults checks;
    checks.sticks = {stick(Verdict::Sound, Verdict::Sound, 1, 5, 0)};
    // A sound result for an axis that device() has no entry for, so it can only be dropped for
    // that reason and not for its verdict.
    TravelResult missing = pedal(0, 100, 0);
    missing.axis = "ABS_THROTTLE";
    checks.travel = {pedal(0, 100, 0), missing};
    checks.hats = {HatResult{"ABS_HAT0X", "ABS_HAT0Y", {}, 0, {}}};
    // No reached ranges are given: an axis is listed because it was measured, whether or not
    // values can be proposed for it.
    const CalibrationProposal proposal(device(), {}, checks, Fuzz::FromNoise);
    QStringList names;
    for (const CalibrationProposal::Axis &axis : proposal.axes())
        names << QString::fromStdString(axis.name) + QLatin1Char('/') + QString::fromStdString(axis.stick);
    // The part after the slash is the stick's name, empty for the pedal, which belongs to none.
    QCOMPARE(names, (QStringList{"ABS_X/stick", "ABS_Y/stick", "ABS_Z/"}));
}

void TestCalibrationProposal::beforeAfter_data()
{
    QTest::addColumn<CheckResults>("before");
    QTest::addColumn<CheckResults>("after");
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<QString>("text");

    CheckResults wornStick, mendedStick, freshStick;
    wornStick.sticks = {stick(Verdict::Worn, Verdict::Drifting, 8.0, 11, 0)};
    // Overrides the builder's 4.2, which stays in the check's own value. The expected text says
    // 12.3, so the figure must be taken from this field.
    wornStick.sticks[0].circularityErrorMeanPercent = 12.3;
    mendedStick.sticks = {stick(Verdict::Sound, Verdict::Sound, 0.4, 3, 0)};
    mendedStick.sticks[0].circularityErrorMeanPercent = 3.1;
    freshStick.sticks = {stick(Verdict::NotYet, Verdict::NotYet, 0, 0, 0)};
    QTest::newRow("a stick measured again")
        << wornStick << mendedStick << unsigned(ABS_X)
        << QStringLiteral("circularity 12.3 % \u2192 3.1 %, centre off 8.0 % \u2192 0.4 %");
    QTest::newRow("a stick not yet measured again")
        << wornStick << freshStick << unsigned(ABS_Y)
        << QStringLiteral("circularity 12.3 % \u2192 not yet, centre off 8.0 % \u2192 not yet");
    CheckResults wornPedal, mendedPedal;
    wornPedal.travel = {pedal(3.1, 92.2, 0)};
    mendedPedal.travel = {pedal(0, 100, 0)};
    QTest::newRow("a pedal pressed again")
        << wornPedal << mendedPedal << unsigned(ABS_Z) << QStringLiteral("reaches 3\u201392 % \u2192 0\u2013100 %");
    // With empty results the axis is not listed at all, so the figures afterwards are an empty
    // list, and each earlier figure must still be paired with "not yet".
    QTest::newRow("a pedal the checks no longer see") << wornPedal << CheckResults{} << unsigned(ABS_Z)
                                                      << QStringLiteral("reaches 3\u201392 % \u2192 not yet");
}

void TestCalibrationProposal::beforeAfter()
{
    QFETCH(CheckResults, before);
    QFETCH(CheckResults, after);
    QFETCH(unsigned, code);
    QFETCH(QString, text);

    // Returns a copy, as the proposal ends with the call, and an empty list when the axis is not
    // found. The reached ranges are left empty since the figures don't depend on them.
    const auto figuresOf = [code](const CheckResults &checks) {
        const CalibrationProposal proposal(device(), {}, checks, Fuzz::FromNoise);
        for (const CalibrationProposal::Axis &axis : proposal.axes())
            if (axis.present.code == code)
                return axis.figures;
        return std::vector<CalibrationProposal::Figure>{};
    };
    QCOMPARE(QString::fromStdString(CalibrationProposal::beforeAfter(figuresOf(before), figuresOf(after))), text);
}

// Runs without an application object, which these tests can do because they create no widgets and
// need no event loop.
QTEST_APPLESS_MAIN(TestCalibrationProposal)
#include "tst_calibrationproposal.moc"
