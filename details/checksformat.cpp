/*
 * Renders one CheckResults in two ways, as short lines for people and as JSON for programs. lines
 * goes through sticks, travel, hats, buttons and polling in that order and pairs each verdict with
 * a figure text made for its kind of check; text then pads those lines into columns. json reads
 * the results directly, keeps figures to thousandths and lists names in full, where the lines
 * round more coarsely and shorten long lists. The functions share no state, so they can be called
 * in any order.
 */
#include "checksformat.h"

#include "checkmessages.h"
#include "compass.h"
#include "detailssnapshot.h"
#include "eventcodename.h"
#include "pollingcheck.h"
#include "stickcheck.h"

#include <QJsonArray>
#include <QStringList>

#include <linux/input.h>

#include <algorithm>
#include <cmath>

namespace ChecksFormat {
namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// A percentage as the verdicts judge it: to a tenth.
QString percent(double value)
{
    // shownPercent rounds here and also decides in direction whether a figure is 0, so a printed
    // 0.0 % and a left-out direction go together.
    return QString::number(shownPercent(value), 'f', 1) + QStringLiteral(" %");
}

// At most NamesShown names, then how many more: a wheel with 79 buttons
// would otherwise fill its figure with seventy names until they are pressed.
// The buttons' grid and the JSON list every one.
constexpr std::size_t NamesShown = 12;

// Fifteen names give the first twelve and " and 3 more"; exactly twelve add nothing, and an empty
// list gives an empty text.
QString names(const std::vector<std::string> &list)
{
    QStringList out;
    for (std::size_t i = 0; i < list.size() && i < NamesShown; ++i)
        out << q(list[i]);
    QString text = out.join(QStringLiteral(", "));
    if (list.size() > NamesShown)
        text += QStringLiteral(" and %1 more").arg(list.size() - NamesShown);
    return text;
}

// A label "left stick" becomes "Left stick", to open a line with; an empty one stays empty.
QString capitalised(const std::string &label)
{
    QString text = q(label);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// " at 45°", or nothing for a figure shown as 0.0 %, which has no
// direction.
QString direction(double percentValue, double degrees)
{
    // The rounded figure is tested, not the raw one: 0.04 shows as 0.0 % and so gets no direction.
    if (shownPercent(percentValue) == 0)
        return {};
    return QStringLiteral(" at %1°").arg(Compass::wholeDegrees(degrees));
}

// The root mean square figure, over how many of its sectors.
QString rmsFigure(const StickResult &s)
{
    // With all sectors reached their number is told once. With fewer, both numbers appear, so that
    // a figure over part of the circle is not taken for one over the whole.
    if (s.rmsSectorsReached == StickCheck::RmsSectors)
        return QStringLiteral("RMS %1 over %2 sectors").arg(percent(s.circularityRmsPercent)).arg(StickCheck::RmsSectors);
    return QStringLiteral("RMS %1 over %2 of %3 sectors")
        .arg(percent(s.circularityRmsPercent))
        .arg(s.rmsSectorsReached)
        .arg(StickCheck::RmsSectors);
}

// While the verdict is NotYet, the text tells which directions are missing instead of an error.
// Otherwise the largest error is followed by its direction, which brings its own leading space, as
// in "max 3.1 % at 45°", or is empty.
QString reachFigure(const StickResult &s)
{
    QString text;
    if (s.circularity.verdict == Verdict::NotYet)
        text = QStringLiteral("%1 of %2 sectors; missing %3")
                   .arg(s.sectorsReached)
                   .arg(StickCheck::Sectors)
                   .arg(q(s.missingDirections));
    else
        text = QStringLiteral("error %1 (max %2%3), reach %4")
                   .arg(percent(s.circularityErrorMeanPercent), percent(s.circularityErrorMaxPercent),
                        direction(s.circularityErrorMaxPercent, s.worstDirectionDegrees),
                        percent(s.reachMeanPercent));
    // Hangs on its own count and not on the verdict, so it can also follow the missing sectors. At
    // zero sectors there is nothing to average and it is left out.
    if (s.rmsSectorsReached > 0)
        text += QStringLiteral("; ") + rmsFigure(s);
    return text;
}

// Without a rest there is no offset to tell. The dead zone goes in unrounded, with its percent
// sign in the template, while the offset and the flat get theirs from percent.
QString centreFigure(const StickResult &s)
{
    if (s.centre.verdict == Verdict::NotYet)
        return QStringLiteral("no rest yet");
    return QStringLiteral("offset %1%2; dead zone %3 % (flat %4)")
        .arg(percent(s.restOffsetPercent), direction(s.restOffsetPercent, s.restOffsetDegrees))
        .arg(s.deadZonePercent)
        .arg(percent(s.declaredFlatPercent));
}

// The two flags count as 0 or 1, so one end reached gives "1 of 2 ends". The range carries a
// single percent sign, as in "0.0–98.5 %", and the rest value has none.
QString travelFigure(const TravelResult &t)
{
    QString text = QStringLiteral("%1 of 2 ends; reaches %2–%3")
                       .arg(int(t.reachesMinimum) + int(t.reachesMaximum))
                       .arg(QString::number(shownPercent(t.lowestPercent), 'f', 1), percent(t.highestPercent));
    if (t.restValue)
        text += QStringLiteral(", rests at %1").arg(QString::number(*t.restValue, 'f', 1));
    return text;
}

// The list of missing directions, not the count, decides whether the second part appears.
QString hatFigure(const HatResult &h)
{
    QString text = QStringLiteral("%1 of 8 directions").arg(h.directionsReached);
    if (!h.directionsMissing.empty())
        text += QStringLiteral("; not yet: ") + names(h.directionsMissing);
    return text;
}

// Bouncing buttons take the place of the pressed count: with two of them the figure starts "2
// bouncing:" and leaves out those not yet pressed.
QString buttonsFigure(const ButtonsResult &b)
{
    if (!b.bouncing.empty())
        return QStringLiteral("%1 bouncing: %2").arg(b.bouncing.size()).arg(names(b.bouncing));
    QString text = QStringLiteral("%1 of %2 pressed").arg(b.pressed).arg(b.buttons);
    if (!b.notPressed.empty())
        text += QStringLiteral("; not yet: ") + names(b.notPressed);
    return text;
}

// Before a verdict it tells how many intervals have come in. After that the interval is turned
// from microseconds to milliseconds, 8000 giving "8.000 ms"; a missing one would print as 0.000.
QString pollingFigure(const PollingResult &p)
{
    if (p.check.verdict == Verdict::NotYet)
        return QStringLiteral("%1 of %2 intervals").arg(p.intervals).arg(PollingCheck::IntervalsNeeded);
    QString text = QStringLiteral("stability %1 at %2 ms")
                       .arg(percent(p.stabilityPercent),
                            QString::number(p.reportingIntervalUs.value_or(0) / 1000.0, 'f', 3));
    // A class of 0 is left out, so that the line does not read "(0 Hz)".
    if (p.rateClassHz > 0)
        text += QStringLiteral(" (%1 Hz)").arg(p.rateClassHz);
    text += QStringLiteral(", jitter %1 µs").arg(QString::number(p.jitterUs, 'f', 0));
    return text;
}

// The verdict and the next step come from the same Check, so a line cannot mix two of them. The
// two texts are taken by value and moved in.
Line line(QString check, const Check &c, QString figure)
{
    return {std::move(check), c.verdict, std::move(figure), q(c.nextStep)};
}

// Figures to a thousandth: enough for any of them, and stable in a diff.
double rounded(double value)
{
    // 1.23456 becomes 1234.56, then 1235, then 1.235.
    return std::round(value * 1000) / 1000;
}

// A direction to a thousandth, in [0, 360) still.
double roundedDegrees(double degrees)
{
    // Rounding can reach the full circle: 359.9996 becomes 360, which is given as 0. Nothing else
    // is wrapped, so the input must already lie in [0, 360).
    const double d = rounded(degrees);
    return d >= 360 ? 0 : d;
}

// One shape for all kinds of check, so a reader can treat them alike. The verdict keeps its
// underscores here, unlike in verdictText, and next_step is there even when it is empty.
QJsonObject checkJson(const Check &c)
{
    return QJsonObject{{"verdict", verdictName(c.verdict)},
                       {"figure", c.figure},
                       {"value", rounded(c.value)},
                       {"next_step", q(c.nextStep)}};
}

// Takes the whole list, without the NamesShown limit; an empty list gives an empty array, not
// null.
QJsonArray strings(const std::vector<std::string> &list)
{
    QJsonArray array;
    for (const std::string &s : list)
        array.append(q(s));
    return array;
}

// The type is needed because codes are numbered anew for each event type: 0 is ABS_X under EV_ABS
// but REL_X under EV_REL.
QString axisName(unsigned code)
{
    return q(eventCodeName(EV_ABS, code));
}

} // namespace

// A stick gives two lines, the other results one each. Two sticks and one travel axis, without
// hats or buttons, give 4 + 1 + 1 = 6 lines, polling being the last.
std::vector<Line> lines(const CheckResults &r)
{
    std::vector<Line> out;
    for (const StickResult &s : r.sticks) {
        out.push_back(line(capitalised(s.label) + QStringLiteral(" circularity"), s.circularity, reachFigure(s)));
        out.push_back(line(capitalised(s.label) + QStringLiteral(" centre"), s.centre, centreFigure(s)));
    }
    for (const TravelResult &t : r.travel)
        out.push_back(line(q(t.axis) + QStringLiteral(" travel"), t.check, travelFigure(t)));
    for (const HatResult &h : r.hats)
        out.push_back(line(QStringLiteral("Hat %1/%2").arg(q(h.xAxis), q(h.yAxis)), h.check, hatFigure(h)));
    // A device without buttons gets no such line. Polling below has no condition, so the list is
    // not empty even when nothing was measured.
    if (r.buttons.buttons > 0)
        out.push_back(line(QStringLiteral("Buttons"), r.buttons.check, buttonsFigure(r.buttons)));
    out.push_back(line(QStringLiteral("Polling"), r.polling.check, pollingFigure(r.polling)));
    return out;
}

// Turns the underscores of the JSON name into spaces, so both outputs use the same words.
QString verdictText(Verdict verdict)
{
    return QString::fromLatin1(verdictName(verdict)).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// There is no default, so a compiler can warn when Verdict gains a value. NotYet leaves the switch
// for the grey at the end. Three verdicts share the red, so the colour alone does not tell them
// apart.
QColor verdictColour(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Sound:
        return QColor(0x2e, 0xa0, 0x43);
    case Verdict::Fair:
        return QColor(0x9a, 0xcd, 0x32);
    case Verdict::Worn:
        return QColor(0xf0, 0x8c, 0x00);
    case Verdict::Faulty:
    case Verdict::Drifting:
    case Verdict::Bouncing:
        return QColor(0xd6, 0x27, 0x28);
    case Verdict::NotYet:
        break;
    }
    return QColor(0x9e, 0x9e, 0x9e);
}

// Goes through the lines twice, first for the widest check and verdict, then to pad to them. Next
// to "Left stick circularity" with 22 characters, "Polling" with 7 gets 15 spaces, then the two
// between columns. The figure comes last and is not padded, as its length varies most freely.
QString text(const CheckResults &r)
{
    const std::vector<Line> all = lines(r);
    qsizetype checkWidth = 0, verdictWidth = 0;
    for (const Line &l : all) {
        checkWidth = std::max(checkWidth, l.check.size());
        verdictWidth = std::max(verdictWidth, verdictText(l.verdict).size());
    }
    QString out = QStringLiteral("Checks\n");
    for (const Line &l : all) {
        QString row = l.check.leftJustified(checkWidth) + QStringLiteral("  ")
                      + verdictText(l.verdict).leftJustified(verdictWidth) + QStringLiteral("  ") + l.figure;
        // The advice goes on the same row, so one check stays one line.
        if (!l.nextStep.isEmpty())
            row += QStringLiteral(". Next: ") + l.nextStep;
        out += row + QLatin1Char('\n');
    }
    return out;
}

// The keys do not depend on the verdicts, so the shape stays the same before anything is measured.
// A reader should look at a verdict before using the numbers beside it, since those are written
// for NotYet as well.
QJsonObject json(const CheckResults &r)
{
    QJsonArray axes;
    for (const AxisLayout::Role &role : r.axes)
        axes.append(QJsonObject{{"axis", axisName(role.code)},
                                {"kind", AxisLayout::kindName(role.kind)},
                                {"rule", AxisLayout::ruleName(role.rule)},
                                {"reason", q(role.reason)}});

    // Directions go through roundedDegrees so that 360 cannot appear. The dead zone and the
    // declared flat are given twice, in percent and in units.
    QJsonArray sticks;
    for (const StickResult &s : r.sticks)
        sticks.append(QJsonObject{
            {"name", q(s.name)},
            {"x_axis", q(s.xAxis)},
            {"y_axis", q(s.yAxis)},
            {"rule", AxisLayout::ruleName(s.rule)},
            {"circularity", checkJson(s.circularity)},
            {"sectors_reached", s.sectorsReached},
            {"missing_directions", q(s.missingDirections)},
            {"reach_mean_percent", rounded(s.reachMeanPercent)},
            {"circularity_error_mean_percent", rounded(s.circularityErrorMeanPercent)},
            {"circularity_error_max_percent", rounded(s.circularityErrorMaxPercent)},
            {"worst_direction_degrees", roundedDegrees(s.worstDirectionDegrees)},
            {"circularity_rms_percent", rounded(s.circularityRmsPercent)},
            {"rms_sectors_reached", s.rmsSectorsReached},
            {"centre", checkJson(s.centre)},
            {"rests", s.rests},
            {"rest_offset_percent", rounded(s.restOffsetPercent)},
            {"rest_offset_degrees", roundedDegrees(s.restOffsetDegrees)},
            {"return_spread_percent", rounded(s.returnSpreadPercent)},
            {"noise_sd_percent", rounded(s.noiseSdPercent)},
            {"dead_zone_percent", s.deadZonePercent},
            {"dead_zone_units", s.deadZoneUnits},
            {"declared_flat_percent", rounded(s.declaredFlatPercent)},
            {"declared_flat_units", s.declaredFlatUnits},
        });

    // A missing rest value is written as null, which keeps it apart from a real rest at 0.
    QJsonArray travel;
    for (const TravelResult &t : r.travel)
        travel.append(QJsonObject{
            {"axis", q(t.axis)},
            {"rule", AxisLayout::ruleName(t.rule)},
            {"check", checkJson(t.check)},
            {"lowest_percent", rounded(t.lowestPercent)},
            {"highest_percent", rounded(t.highestPercent)},
            {"reaches_minimum", t.reachesMinimum},
            {"reaches_maximum", t.reachesMaximum},
            {"rest_value", t.restValue ? QJsonValue(rounded(*t.restValue)) : QJsonValue(QJsonValue::Null)},
            {"noise_sd", rounded(t.noiseSd)},
        });

    QJsonArray hats;
    for (const HatResult &h : r.hats)
        hats.append(QJsonObject{
            {"x_axis", q(h.xAxis)},
            {"y_axis", q(h.yAxis)},
            {"check", checkJson(h.check)},
            {"directions_reached", h.directionsReached},
            {"directions_missing", strings(h.directionsMissing)},
        });

    // Written for a device without buttons too, where lines leaves them out; a reader finds a
    // count of 0 instead of a missing key.
    const ButtonsResult &b = r.buttons;
    const QJsonObject buttons{
        {"check", checkJson(b.check)},
        {"buttons", b.buttons},
        {"buttons_pressed", b.pressed},
        {"not_pressed", strings(b.notPressed)},
        {"bouncing", strings(b.bouncing)},
    };

    const PollingResult &p = r.polling;
    QJsonArray histogram;
    // QJsonValue has no unsigned constructor, so a bare uint32_t would be ambiguous; qint64 holds
    // all its values.
    for (std::uint32_t count : p.histogram)
        histogram.append(qint64(count));
    // The bin width goes out with the counts, so a reader need not know the constant. A missing
    // interval is null here, where pollingFigure would print 0.
    const QJsonObject polling{
        {"check", checkJson(p.check)},
        {"intervals", qint64(p.intervals)},
        {"reporting_interval_us",
         p.reportingIntervalUs ? QJsonValue(rounded(*p.reportingIntervalUs)) : QJsonValue(QJsonValue::Null)},
        {"rate_class_hz", p.rateClassHz},
        {"moving_rate_hz", rounded(p.movingRateHz)},
        {"jitter_us", rounded(p.jitterUs)},
        {"stability_percent", rounded(p.stabilityPercent)},
        {"histogram_bin_us", qint64(PollingResult::HistogramBinWidth)},
        {"histogram", histogram},
        {"histogram_overflow", qint64(p.histogramOverflow)},
    };

    // QJsonObject keeps its keys sorted by name, so the output does not follow the order written
    // here.
    return QJsonObject{{"axes", axes}, {"sticks", sticks}, {"travel", travel},
                       {"hats", hats}, {"buttons", buttons}, {"polling", polling}};
}

} // namespace ChecksFormat
