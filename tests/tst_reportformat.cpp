// The details as text and as JSON, from a report written out by hand:
// every field and its value, a device that is not there, and device
// strings kept plain; a stick's figures as the checks give them.
#include "checkresults.h"
#include "checksformat.h"
#include "detailssnapshot.h"
#include "reportformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <linux/input.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// Builds a fresh snapshot on each call, so a case can change its own copy without disturbing
// another. Uniq, force feedback, the checks and leftAfterSeconds stay unset, and json() and text()
// count on that: filling one in here changes the keys or lines they expect.
DetailsSnapshot stickReport()
{
    DetailsSnapshot r;
    r.id = 2;
    r.present = true;
    // Deliberately not a round number: the JSON must give 5.0 and the text "5.0 s", so a formatter
    // that passed the raw value through would fail.
    r.seconds = 5.0004;
    r.info.devnode = "/dev/input/event3";
    r.info.udevKinds = {"joystick", "key"};
    r.info.driver = "usbhid";
    DeviceDescription &d = r.info.description;
    // Quotes, a tab and markup in one name. The quotes must survive JSON escaping, the tab must
    // turn into a single U+FFFD and the <b> must stay as it is, in both formats.
    d.name = "Stick \"One\"\t<b>";
    d.phys = "usb-0000:00:14.0-2/input0";
    // Disagrees with the usb- in phys on purpose: the expected bus is "bluetooth", so it has to
    // come from bustype and not from the path.
    d.id.bustype = BUS_BLUETOOTH;
    // The leading zero matters, here and in the version: ids are expected as four lower-case hex
    // digits, "046d" and "0110", not "46d" or "110".
    d.id.vendor = 0x046d;
    d.id.product = 0xc215;
    d.id.version = 0x0110;
    AxisStats::Figures x;
    x.value = 502;
    x.lowest = 100;
    x.highest = 900;
    // More decimals than either format shows: 1.23456 becomes 1.235 in the JSON and 1.23 in the
    // text table.
    x.stddev = 1.23456;
    x.peakToPeak = 2;
    x.largestJump = 300;
    x.eventsPerSecond = 250;
    // Filled by position: code, name, minimum, maximum, fuzz, flat, resolution, then the measured
    // figures. The numbers all differ, so two swapped fields show up in the expected output.
    r.axes.push_back({ABS_X, "ABS_X", 0, 1023, 3, 15, 12, x});
    ButtonStats::Figures trigger;
    trigger.down = true;
    trigger.presses = 2;
    trigger.shortPresses = 1;
    r.buttons.push_back({BTN_TRIGGER, "BTN_TRIGGER", trigger});
    // A button known only by its number, with default figures. It must still get its row, as code
    // 300 in the JSON, not down and with no presses, rather than be dropped for having nothing to
    // tell.
    r.buttons.push_back({0x12c, "0x12c", {}});
    r.reports.reports = 1250;
    r.reports.reportsPerSecond = 250;
    // Intervals and pauses are held in microseconds. The JSON passes them on as they are, under
    // names ending in _us, while the text divides by 1000: 4000 reads "4.000 ms" and the pause of
    // 2500000 reads "2500.000 ms".
    r.reports.intervalP50 = 4000;
    r.reports.intervalP99 = 4021;
    r.reports.lost = 3;
    r.reports.pauses = 2;
    r.reports.longestPause = 2500000;
    r.reports.clockSteps = 1;
    NodeStatus pad;
    pad.devnode = "/dev/input/event9";
    pad.name = "Pad";
    pad.verdict = NodeStatus::Verdict::Unreadable;
    // An errno value. The formatter turns it into the reason, and for EACCES it also adds the fix;
    // notReadableLines() shows that EIO gets none.
    pad.error = EACCES;
    r.unreadable = {pad};
    return r;
}

// A stick that has been all round and rested, its figures written out.
StickResult roundStick()
{
    StickResult s;
    s.name = "stick";
    s.label = "stick";
    s.xAxis = "ABS_X";
    s.yAxis = "ABS_Y";
    s.circularity = {Verdict::Sound, "circularity_error_mean_percent", 2.1, {}};
    s.sectorsReached = 72;
    s.reachMeanPercent = 97.9;
    s.circularityErrorMeanPercent = 2.1;
    s.circularityErrorMaxPercent = 4.0;
    // Rounds to 360, which has to be shown as 0° because directions run from 0 to 359.
    // restOffsetDegrees below, at 359.99, tests the same wrap for the centre figure.
    s.worstDirectionDegrees = 359.7;
    // Shown as 2.6 in the text and as 2.638 in the JSON, so the two roundings can be told apart.
    s.circularityRmsPercent = 2.6384;
    s.rmsSectorsReached = 48;
    s.centre = {Verdict::Sound, "rest_offset_percent", 3.2, {}};
    s.rests = 2;
    s.restOffsetPercent = 3.2;
    s.restOffsetDegrees = 359.99;
    s.deadZonePercent = 5;
    s.deadZoneUnits = 26;
    s.declaredFlatPercent = 0.4;
    return s;
}

} // namespace

// Lets QTest carry a StickResult through a data column and QFETCH. It stands outside the unnamed
// namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(StickResult)

class TestReportFormat : public QObject
{
    Q_OBJECT

private slots:
    // Compares whole objects and arrays rather than single fields, so a field that is added, lost
    // or renamed fails here too. The order in which the fields are written does not matter to such
    // a comparison.
    void json()
    {
        const QByteArray bytes = ReportFormat::json(stickReport());
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(bytes, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // keys() returns the names sorted, hence the alphabetical list. It also proves that
        // "checks", "left" and "left_after_seconds" are absent when the snapshot does not set
        // them.
        QCOMPARE(o.keys(), QStringList({"axes", "buttons", "device", "force_feedback", "id", "not_readable", "reports",
                                        "seconds"}));
        // isNull() is false for a key that does not exist, so this asks for the field to be
        // present with the value null: a device without force feedback says so instead of leaving
        // the field out.
        QVERIFY(o["force_feedback"].isNull());
        QCOMPARE(o["id"].toInt(), 2);
        QCOMPARE(o["seconds"].toDouble(), 5.0);

        const QJsonObject device = o["device"].toObject();
        QCOMPARE(device, (QJsonObject{{"name", "Stick \"One\"\uFFFD<b>"},
                                      {"node", "/dev/input/event3"},
                                      {"bus", "bluetooth"},
                                      {"vendor", "046d"},
                                      {"product", "c215"},
                                      {"version", "0110"},
                                      {"phys", "usb-0000:00:14.0-2/input0"},
                                      {"uniq", ""},
                                      {"driver", "usbhid"},
                                      {"udev", QJsonArray{"joystick", "key"}}}));
        QCOMPARE(o["reports"].toObject(), (QJsonObject{{"per_second", 250},
                                                       {"interval_p50_us", 4000},
                                                       {"interval_p99_us", 4021},
                                                       {"count", 1250},
                                                       {"lost", 3},
                                                       {"pauses", 2},
                                                       {"longest_pause_us", 2500000},
                                                       {"clock_steps", 1}}));
        // Min, max, fuzz, flat and resolution are the declared values, while lowest and highest
        // are what was measured: 100 to 900 within a declared 0 to 1023.
        QCOMPARE(o["axes"].toArray(), (QJsonArray{QJsonObject{{"code", 0},
                                                              {"name", "ABS_X"},
                                                              {"value", 502},
                                                              {"min", 0},
                                                              {"max", 1023},
                                                              {"fuzz", 3},
                                                              {"flat", 15},
                                                              {"resolution", 12},
                                                              {"lowest", 100},
                                                              {"highest", 900},
                                                              {"noise_stddev", 1.235},
                                                              {"noise_peak_to_peak", 2},
                                                              {"largest_jump", 300},
                                                              {"events_per_second", 250}}}));
        QCOMPARE(o["buttons"].toArray(),
                 (QJsonArray{QJsonObject{{"code", 288}, {"name", "BTN_TRIGGER"}, {"down", true}, {"presses", 2},
                                         {"short_presses", 1}},
                             QJsonObject{{"code", 300}, {"name", "0x12c"}, {"down", false}, {"presses", 0},
                                         {"short_presses", 0}}}));
        // The reason is built with strerror, as its wording depends on the C library and the
        // locale. A literal text would tie the test to one system.
        QCOMPARE(o["not_readable"].toArray(),
                 (QJsonArray{QJsonObject{{"node", "/dev/input/event9"},
                                         {"name", "Pad"},
                                         {"reason", QString::fromLocal8Bit(std::strerror(EACCES))},
                                         {"fix", QString::fromUtf8(InputAccessFix)}}}));
    }

    // A snapshot with nothing but an ID, so present keeps its default. The figures must vanish
    // altogether, while "device" stays as an explicit null for readers to test, and "not_readable"
    // stays as an empty array.
    void jsonWithoutDevice()
    {
        DetailsSnapshot r;
        r.id = 7;
        const QJsonObject o = QJsonDocument::fromJson(ReportFormat::json(r)).object();
        QCOMPARE(o.keys(), QStringList({"device", "id", "not_readable", "seconds"}));
        QVERIFY(o["device"].isNull());
        QCOMPARE(o["id"].toInt(), 7);
        QVERIFY(o["not_readable"].toArray().isEmpty());
    }

    // One report gives no interval yet. The two fields must then be there as null, not as 0, which
    // would read as a measured interval of no length.
    void jsonIntervalsBeforeTheSecondReport()
    {
        DetailsSnapshot r = stickReport();
        r.reports.intervalP50.reset();
        r.reports.intervalP99.reset();
        const QJsonObject reports = QJsonDocument::fromJson(ReportFormat::json(r)).object()["reports"].toObject();
        QVERIFY(reports["interval_p50_us"].isNull());
        QVERIFY(reports["interval_p99_us"].isNull());
    }

    // --report of a device that left: two more fields, the rest as ever.
    void jsonOfADeviceThatLeft()
    {
        DetailsSnapshot r = stickReport();
        // Has five decimals so that rounding shows: 2.41 is expected in the JSON below and "2.41
        // s" in the text of the next case.
        r.leftAfterSeconds = 2.41049;
        const QJsonObject o = QJsonDocument::fromJson(ReportFormat::json(r)).object();
        const QJsonObject stayed = QJsonDocument::fromJson(ReportFormat::json(stickReport())).object();
        QCOMPARE(o["left"], QJsonValue(true));
        QCOMPARE(o["left_after_seconds"].toDouble(), 2.41);
        // With the two fields taken out again, what is left must equal the output for the same
        // snapshot without leftAfterSeconds, so leaving may not alter any other figure.
        QJsonObject rest = o;
        rest.remove("left");
        rest.remove("left_after_seconds");
        QCOMPARE(rest, stayed);
    }

    // The notice goes between the heading and the device's details, so that a reader meets it
    // before the figures it qualifies.
    void textOfADeviceThatLeft()
    {
        DetailsSnapshot r = stickReport();
        r.leftAfterSeconds = 2.41049;
        const QStringList lines = ReportFormat::text(r).split('\n');
        const QStringList stayed = ReportFormat::text(stickReport()).split('\n');
        QCOMPARE(lines.mid(0, 4), QStringList({
                                      "Quivermark details of joystick ID 2, over 5.0 s",
                                      "",
                                      "The joystick left after 2.41 s, while it was read: these are its figures "
                                      "until then.",
                                      "",
                                  }));
        QCOMPARE(lines.mid(4), stayed.mid(2));
    }

    // Fixes the layout to the character, column widths included. A longer name or number in
    // stickReport() can widen a column and so shift the header and the other rows expected here.
    void text()
    {
        const QString t = ReportFormat::text(stickReport());
        const QStringList lines = t.split('\n');
        QCOMPARE(lines.mid(0, 13), QStringList({
                                       "Quivermark details of joystick ID 2, over 5.0 s",
                                       "",
                                       "Name:           Stick \"One\"\uFFFD<b>",
                                       "Event node:     /dev/input/event3",
                                       "Bus:            bluetooth",
                                       "Vendor:product: 046d:c215",
                                       "Version:        0110",
                                       "Phys:           usb-0000:00:14.0-2/input0",
                                       "Uniq:           (none)",
                                       "Driver:         usbhid",
                                       "udev:           joystick, key",
                                       "Force feedback: none",
                                       "",
                                   }));
        // Runs to the end of the output, so an extra line fails as well. The last empty string
        // comes from splitting after the final line break, which the report must therefore end
        // with.
        QCOMPARE(lines.mid(13), QStringList({
                                    "Reports: 250 per second, interval p50 4.000 ms, p99 4.021 ms; 1250 since reset, "
                                    "3 lost (SYN_DROPPED)",
                                    "Pauses: 2, longest 2500.000 ms; clock steps 1",
                                    "",
                                    "Axis   Value  Min   Max  Fuzz  Flat  Res  Lowest  Highest  Noise SD  P-P  Jump  Events/s",
                                    "ABS_X    502    0  1023     3    15   12     100      900      1.23    2   300       250",
                                    "",
                                    "Button       Down  Presses  Short",
                                    "BTN_TRIGGER   yes        2      1",
                                    "0x12c          no        0      0",
                                    "",
                                    "Not readable:",
                                    "/dev/input/event9 (Pad): " + QString::fromLocal8Bit(std::strerror(EACCES)),
                                    "  Fix: " + QString::fromUtf8(InputAccessFix),
                                    "",
                                }));
    }

    // A stick's figures in the text report and the JSON: directions 0 to
    // 359°, none for a figure shown as 0.0 %, and the root mean square over
    // 48 sectors beside the circularity error.
    void stickFigures_data()
    {
        QTest::addColumn<StickResult>("stick");
        QTest::addColumn<QString>("circularity");
        QTest::addColumn<QString>("centre");

        StickResult round = roundStick();
        QTest::newRow("all round, resting 3.2 % out at 359.99°")
            << round << "error 2.1 % (max 4.0 % at 0°), reach 97.9 %; RMS 2.6 % over 48 sectors"
            << "offset 3.2 % at 0°; dead zone 5 % (flat 0.4 %)";
        // Keeps its directions, 135 and 90 degrees, though the figures round to zero. 0.04 is
        // shown as "0.0 %", and a direction beside it would be noise, so the formatter must decide
        // by the shown figure and not by whether the value is exactly zero.
        StickResult centred = round;
        centred.restOffsetPercent = 0.04;
        centred.restOffsetDegrees = 135;
        centred.circularityErrorMaxPercent = 0.03;
        centred.worstDirectionDegrees = 90;
        QTest::newRow("resting 0.0 % out, largest error 0.0 %: no direction")
            << centred << "error 2.1 % (max 0.0 %), reach 97.9 %; RMS 2.6 % over 48 sectors"
            << "offset 0.0 %; dead zone 5 % (flat 0.4 %)";
        // Copied from the full round, so it still holds an error of 2.1 % and a reach of 97.9 %.
        // The text must leave those out and give the sectors reached and missing instead, while
        // the JSON goes on giving the error, as stickFigures() checks for this row too.
        StickResult half = round;
        half.circularity = {Verdict::NotYet, "sectors_reached", 36, "Circle the stick slowly along its edge, twice"};
        half.sectorsReached = 36;
        half.missingDirections = "180–360° (SW, S, SE)";
        // Two separate sector counts are in play: 36 of 72 for the circularity and 24 of 48 for
        // the root mean square. Once all 48 are reached, the text shortens to "over 48 sectors".
        half.rmsSectorsReached = 24;
        QTest::newRow("half way round: over the sectors reached")
            << half << "36 of 72 sectors; missing 180–360° (SW, S, SE); RMS 2.6 % over 24 of 48 sectors"
            << "offset 3.2 % at 0°; dead zone 5 % (flat 0.4 %)";
    }

    void stickFigures()
    {
        QFETCH(StickResult, stick);
        QFETCH(QString, circularity);
        QFETCH(QString, centre);

        DetailsSnapshot r = stickReport();
        r.checks = CheckResults{};
        r.checks->sticks = {stick};
        // For each stick the circularity line comes first and the centre line second, and with one
        // stick and no other results set they are at 0 and 1. at() throws if a line is missing
        // instead of reading past the end.
        const std::vector<ChecksFormat::Line> lines = ChecksFormat::lines(*r.checks);
        QCOMPARE(lines.at(0).check, QStringLiteral("Stick circularity"));
        QCOMPARE(lines.at(0).figure, circularity);
        QCOMPARE(lines.at(1).check, QStringLiteral("Stick centre"));
        QCOMPARE(lines.at(1).figure, centre);
        // The text report gives the same figures.
        const QString text = ReportFormat::text(r);
        // The two spaces demand a column gap before the figure, so it has to start its column and
        // cannot pass as the tail of a longer text.
        QVERIFY2(text.contains(QStringLiteral("  ") + circularity) && text.contains(QStringLiteral("  ") + centre),
                 qPrintable(text));

        const QJsonObject json = QJsonDocument::fromJson(ReportFormat::json(r)).object();
        const QJsonObject s = json["checks"]["sticks"][0].toObject();
        // The JSON keeps three decimals: 2.6384 times 1000 rounds to 2638, which gives 2.638. The
        // expected value is worked out the same way, so it follows the fixture.
        QCOMPARE(s["circularity_rms_percent"].toDouble(), std::round(stick.circularityRmsPercent * 1000) / 1000);
        QCOMPARE(s["rms_sectors_reached"].toInt(), stick.rmsSectorsReached);
        QCOMPARE(s["circularity_error_mean_percent"].toDouble(), stick.circularityErrorMeanPercent);
        // Guards the upper end of the range: 359.99 may not be rounded up to 360 in the JSON
        // either.
        QVERIFY(s["rest_offset_degrees"].toDouble() < 360);
    }

    // The names run from B0, and the first "pressed" of them count as pressed: 12 buttons with 9
    // pressed leave B9, B10 and B11.
    void buttonsFigure_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("figure");

        QTest::newRow("three left") << 12 << 9 << "9 of 12 pressed; not yet: B9, B10, B11";
        QTest::newRow("twelve left: all named") << 12 << 0
                                                << "0 of 12 pressed; not yet: B0, B1, B2, B3, B4, B5, B6, B7, B8, "
                                                   "B9, B10, B11";
        // Just above the limit of the row before it in kind: twelve names are written out and 79 -
        // 12 = 67 are only counted, which keeps the line readable for devices with many buttons.
        QTest::newRow("a wheel's 79, none pressed: twelve named, the rest counted")
            << 79 << 0
            << "0 of 79 pressed; not yet: B0, B1, B2, B3, B4, B5, B6, B7, B8, B9, B10, B11 and 67 more";
    }
    void buttonsFigure()
    {
        QFETCH(int, buttons);
        QFETCH(int, pressed);
        QFETCH(QString, figure);

        CheckResults results;
        results.buttons.buttons = buttons;
        results.buttons.pressed = pressed;
        // Starts at the first button not pressed, so the list always holds buttons - pressed
        // names, in agreement with the two counts set above. The formatter is handed both and the
        // test keeps them consistent.
        for (int i = pressed; i < buttons; ++i)
            results.buttons.notPressed.push_back("B" + std::to_string(i));
        results.buttons.check = {Verdict::NotYet, "buttons_not_pressed", double(buttons - pressed), "Press every button once"};
        const std::vector<ChecksFormat::Line> lines = ChecksFormat::lines(results);
        const auto line = std::find_if(lines.begin(), lines.end(), [](const ChecksFormat::Line &l) {
            return l.check == QStringLiteral("Buttons");
        });
        // Must come before the line is used: QVERIFY leaves the function on failure, so a missing
        // "Buttons" line is reported and the end iterator is never dereferenced.
        QVERIFY(line != lines.end());
        QCOMPARE(line->figure, figure);
        // The JSON names every one.
        const QJsonArray named = ChecksFormat::json(results)["buttons"].toObject()["not_pressed"].toArray();
        // Shortening belongs to the text alone. For the wheel the array must hold all 79 names
        // where the text stops at twelve.
        QCOMPARE(named.size(), buttons - pressed);
    }

    // Each row gives the codes as the device lists them, the room for effects, the expected text
    // and the two lists expected in the JSON. Waveforms are kinds of FF_PERIODIC, so the text puts
    // them in brackets behind it and the JSON keeps them in a list of their own.
    void forceFeedback_data()
    {
        QTest::addColumn<std::vector<unsigned>>("codes");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("effects");
        QTest::addColumn<QStringList>("waveforms");

        QTest::newRow("rumble pad") << std::vector<unsigned>{FF_RUMBLE, FF_PERIODIC, FF_SINE, FF_GAIN} << 16
                                    << "FF_RUMBLE, FF_PERIODIC (FF_SINE), FF_GAIN; room for 16 effects"
                                    << QStringList{"FF_RUMBLE", "FF_PERIODIC", "FF_GAIN"} << QStringList{"FF_SINE"};
        // The waveforms come after FF_RAMP in the codes, yet the text must gather them directly
        // behind FF_PERIODIC. The other names keep the order of the codes.
        QTest::newRow("wheel")
            << std::vector<unsigned>{FF_PERIODIC, FF_CONSTANT, FF_SPRING, FF_FRICTION, FF_DAMPER, FF_INERTIA,
                                     FF_RAMP, FF_SQUARE, FF_TRIANGLE, FF_SINE, FF_SAW_UP, FF_SAW_DOWN, FF_GAIN,
                                     FF_AUTOCENTER}
            << 4
            << "FF_PERIODIC (FF_SQUARE, FF_TRIANGLE, FF_SINE, FF_SAW_UP, FF_SAW_DOWN), FF_CONSTANT, FF_SPRING, "
               "FF_FRICTION, FF_DAMPER, FF_INERTIA, FF_RAMP, FF_GAIN, FF_AUTOCENTER; room for 4 effects"
            << QStringList{"FF_PERIODIC", "FF_CONSTANT", "FF_SPRING", "FF_FRICTION", "FF_DAMPER", "FF_INERTIA",
                           "FF_RAMP", "FF_GAIN", "FF_AUTOCENTER"}
            << QStringList{"FF_SQUARE", "FF_TRIANGLE", "FF_SINE", "FF_SAW_UP", "FF_SAW_DOWN"};
        // A room of 0 means that the number is not known, so the text drops that part instead of
        // claiming room for none. The JSON still gives "room" as 0.
        QTest::newRow("one effect, room untold") << std::vector<unsigned>{FF_RUMBLE} << 0 << "FF_RUMBLE"
                                                 << QStringList{"FF_RUMBLE"} << QStringList();
        QTest::newRow("room for one") << std::vector<unsigned>{FF_RUMBLE} << 1 << "FF_RUMBLE; room for 1 effect"
                                      << QStringList{"FF_RUMBLE"} << QStringList();
    }
    void forceFeedback()
    {
        QFETCH(std::vector<unsigned>, codes);
        QFETCH(int, room);
        QFETCH(QString, line);
        QFETCH(QStringList, effects);
        QFETCH(QStringList, waveforms);

        DetailsSnapshot r = stickReport();
        r.info.description.forceFeedback = codes;
        r.info.description.forceFeedbackEffects = room;
        // Looks for a whole line among the split ones, so trailing text, such as a room that
        // should not be mentioned, fails the case.
        QVERIFY(ReportFormat::text(r).split('\n').contains("Force feedback: " + line));
        const QJsonObject o = QJsonDocument::fromJson(ReportFormat::json(r)).object();
        QCOMPARE(o["force_feedback"].toObject(), (QJsonObject{{"effects", QJsonArray::fromStringList(effects)},
                                                             {"waveforms", QJsonArray::fromStringList(waveforms)},
                                                             {"room", room}}));
    }

    // Without a device the heading has no "over ... s", and an empty list of nodes is spelled out
    // as "none", so the reader can tell that nothing was refused.
    void textWithoutDevice()
    {
        DetailsSnapshot r;
        r.id = 4;
        QCOMPARE(ReportFormat::text(r), QStringLiteral("Quivermark details of joystick ID 4\n\n"
                                                       "No readable device at ID 4.\n\n"
                                                       "Not readable: none\n"));
    }

    // Two nodes that differ in what they lead to. The first has a name and a permission error, so
    // it gets brackets and a fix line; the second has no name and an I/O error, so it gets
    // neither. The order of the nodes is kept.
    void notReadableLines()
    {
        NodeStatus denied, broken;
        denied.devnode = "/dev/input/event9";
        // The line break must become U+FFFD: left as it is, a device could split its entry in two
        // and make up lines of the report.
        denied.name = "<Pad>\n";
        denied.verdict = NodeStatus::Verdict::Unreadable;
        denied.error = EACCES;
        broken.devnode = "/dev/input/event11";
        broken.verdict = NodeStatus::Verdict::Unreadable;
        broken.error = EIO;
        const std::vector<NodeStatus> nodes{denied, broken};
        const QStringList lines{"/dev/input/event9 (<Pad>\uFFFD): " + QString::fromLocal8Bit(std::strerror(EACCES)),
                                "  Fix: " + QString::fromUtf8(InputAccessFix),
                                "/dev/input/event11: " + QString::fromLocal8Bit(std::strerror(EIO))};
        QCOMPARE(ReportFormat::notReadableLines(nodes), lines);
        QVERIFY(ReportFormat::notReadableLines({}).isEmpty());
    }

    // The rules for device strings: control characters and broken UTF-8 become U+FFFD, one for
    // each, so "\r\t" gives two. Markup passes unescaped, because the result is plain text;
    // whoever puts it into rich text has to escape it there.
    void plain_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup stays") << QByteArray("<b>x</b> &amp;") << "<b>x</b> &amp;";
        QTest::newRow("line breaks and tabs") << QByteArray("a\nb\r\tc") << "a\uFFFDb\uFFFD\uFFFDc";
        QTest::newRow("delete") << QByteArray("a\x7f") << "a\uFFFD";
        QTest::newRow("UTF-8") << QByteArray("Manette \xc3\xa9") << "Manette \u00e9";
        QTest::newRow("broken UTF-8") << QByteArray("x\xff") << "x\uFFFD";
    }
    void plain()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, shown);
        QCOMPARE(ReportFormat::plain(raw.toStdString()), shown);
    }
};

// Runs the cases without an application object, which is enough because they only turn values into
// text and need no event loop.
QTEST_APPLESS_MAIN(TestReportFormat)
#include "tst_reportformat.moc"
