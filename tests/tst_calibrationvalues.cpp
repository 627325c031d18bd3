// New axis values without a device: how AXIS=MIN:MAX[:FUZZ[:FLAT]] is
// read and what it refuses, whether settings fit a device, the hwdb lines
// written for a device, and the outcomes in words. The lines are read by
// the real systemd-hwdb in e2e_calibrate.sh.
#include "axissetting.h"
#include "calibrationoutcome.h"
#include "hwdbentry.h"

#include <QTest>

#include <linux/input.h>

#include <cerrno>
#include <climits>
#include <optional>

using Axis = DeviceDescription::Axis;

// QTest columns hold their values in QVariant, so a type used with addColumn and QFETCH has to be
// known to Qt's meta-type system. The macro specialises a Qt template and therefore stands at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(DeviceDescription::Id)
Q_DECLARE_METATYPE(Axis)
Q_DECLARE_METATYPE(CalibrationOutcome)

namespace {

// Returned by value, so a test may reorder the axes or change the name without touching what the
// other tests get. It has no ABS_RZ, which fitDevice relies on for its missing axis.
DeviceDescription wheel()
{
    DeviceDescription device;
    device.name = "Racing Wheel";
    // Bus type, vendor, product, version: the expected match b0003v046DpC24F* takes the first
    // three and leaves 0x0111 out.
    device.id = {0x0003, 0x046d, 0xc24f, 0x0111};
    // After the code come minimum, maximum, fuzz, flat and resolution. This is not the order of a
    // hwdb line, which puts the resolution before the fuzz.
    device.axes = {{ABS_X, 0, 65535, 0, 0, 0}, {ABS_Y, 0, 255, 0, 0, 0}, {ABS_HAT0X, -1, 1, 0, 0, 0}};
    return device;
}

} // namespace

// QTest pairs a slot with its data by name: parse_data() fills the table, then parse() runs once
// per row. Renaming one without the other leaves QFETCH with no data to fetch.
class TestCalibrationValues : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void appliedTo();
    void fitDevice_data();
    void fitDevice();
    void hwdbMatch_data();
    void hwdbMatch();
    void hwdbLine_data();
    void hwdbLine();
    void hwdbFile();
    void hwdbFileKeepsNameToItsComment();
    void installCommands_data();
    void installCommands();
    void outcomeText_data();
    void outcomeText();
};

void TestCalibrationValues::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<std::optional<int>>("fuzz");
    QTest::addColumn<std::optional<int>>("flat");

    // An empty optional means "not given" and is distinct from a given 0: "ABS_Y=-512:511:0:16"
    // must yield a fuzz holding 0, while "ABS_X=120:65400" yields no fuzz at all. appliedTo()
    // depends on that difference.
    const std::optional<int> none;
    // The ABS_ constants are plain ints, and a row's value must have exactly its column's type,
    // hence the casts to unsigned.
    QTest::newRow("range") << "ABS_X=120:65400" << unsigned(ABS_X) << 120 << 65400 << none << none;
    QTest::newRow("with fuzz") << "ABS_RZ=3:235:2" << unsigned(ABS_RZ) << 3 << 235 << std::optional(2) << none;
    QTest::newRow("with fuzz and flat") << "ABS_Y=-512:511:0:16" << unsigned(ABS_Y) << -512 << 511
                                        << std::optional(0) << std::optional(16);
    QTest::newRow("a hat") << "ABS_HAT0X=-1:1" << unsigned(ABS_HAT0X) << -1 << 1 << none << none;
    // The span here is 4294967295, more than an int can hold, so code that works out maximum minus
    // minimum in int would overflow on this row.
    QTest::newRow("the widest range")
        << QString("ABS_THROTTLE=%1:%2").arg(INT_MIN).arg(INT_MAX) << unsigned(ABS_THROTTLE) << INT_MIN << INT_MAX
        << none << none;
    // The limit for fuzz and flat includes the span itself: 255 - 0 = 255 is accepted, and
    // refused() has 256 turned down for the same range.
    QTest::newRow("flat as wide as the range") << "ABS_Z=0:255:0:255" << unsigned(ABS_Z) << 0 << 255
                                               << std::optional(0) << std::optional(255);
}

void TestCalibrationValues::parse()
{
    QFETCH(QString, text);
    QFETCH(unsigned, code);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(std::optional<int>, fuzz);
    QFETCH(std::optional<int>, flat);

    AxisSetting setting;
    std::string error;
    QVERIFY2(AxisSetting::parse(text.toStdString(), &setting, &error), error.c_str());
    QCOMPARE(setting.code, code);
    QCOMPARE(setting.minimum, minimum);
    QCOMPARE(setting.maximum, maximum);
    QCOMPARE(setting.fuzz, fuzz);
    QCOMPARE(setting.flat, flat);
}

void TestCalibrationValues::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // A wrong number of values is reported against the whole text, before any one value is judged.
    // Two to four values make the right shape, so one and five both fail.
    QTest::newRow("no values") << "ABS_X" << "'ABS_X' is not AXIS=MIN:MAX[:FUZZ[:FLAT]]";
    QTest::newRow("one value") << "ABS_X=100" << "'ABS_X=100' is not AXIS=MIN:MAX[:FUZZ[:FLAT]]";
    QTest::newRow("five values") << "ABS_X=0:9:0:0:0" << "'ABS_X=0:9:0:0:0' is not AXIS=MIN:MAX[:FUZZ[:FLAT]]";
    QTest::newRow("no axis name") << "=0:9" << "'' is not the name of an axis (ABS_X, ABS_RZ, ABS_THROTTLE, ...)";
    // Only the start of the message is given, since refused() compares prefixes; the row above
    // covers the examples in brackets that follow it.
    QTest::newRow("not an axis") << "BTN_A=0:9" << "'BTN_A' is not the name of an axis";
    QTest::newRow("lower case") << "abs_x=0:9" << "'abs_x' is not the name of an axis";
    // An empty field still counts as a field: the text has its two values, so the complaint is
    // about the maximum and not about the shape.
    QTest::newRow("an empty maximum") << "ABS_X=0:" << "ABS_X's maximum '' is not a whole number";
    QTest::newRow("a fraction") << "ABS_X=0:9.5" << "ABS_X's maximum '9.5' is not a whole number";
    QTest::newRow("hex") << "ABS_X=0:0x10" << "ABS_X's maximum '0x10' is not a whole number";
    QTest::newRow("a plus sign") << "ABS_X=+1:9" << "ABS_X's minimum '+1' is not a whole number";
    QTest::newRow("a space") << "ABS_X= 1:9" << "ABS_X's minimum ' 1' is not a whole number";
    QTest::newRow("min equal to max") << "ABS_X=100:100" << "ABS_X's minimum 100 is not below its maximum 100";
    QTest::newRow("min above max") << "ABS_Y=900:100" << "ABS_Y's minimum 900 is not below its maximum 100";
    // One past INT_MAX. It is a proper whole number, so the message must give the range and not
    // call it unreadable.
    QTest::newRow("max beyond 32 bits")
        << "ABS_X=0:2147483648" << "ABS_X's maximum 2147483648 is out of range: -2147483648 to 2147483647";
    QTest::newRow("min below 32 bits")
        << "ABS_X=-2147483649:0" << "ABS_X's minimum -2147483649 is out of range: -2147483648 to 2147483647";
    // Too large even for a 64-bit integer, yet still reported as out of range, with the digits
    // repeated as they were typed.
    QTest::newRow("beyond 64 bits") << "ABS_X=0:99999999999999999999"
                                    << "ABS_X's maximum 99999999999999999999 is out of range: -2147483648 to "
                                       "2147483647";
    // The upper bound comes from the setting's own range, 9 - 0 = 9, so the minimum and maximum
    // have to be known before the fuzz can be judged.
    QTest::newRow("a fuzz beyond 64 bits") << "ABS_X=0:9:-99999999999999999999"
                                           << "ABS_X's fuzz -99999999999999999999 is out of range: 0 to 9";
    QTest::newRow("a negative fuzz") << "ABS_X=0:255:-1" << "ABS_X's fuzz -1 is out of range: 0 to 255 (its range's span)";
    QTest::newRow("flat wider than the range")
        << "ABS_Z=0:255:0:256" << "ABS_Z's flat 256 is out of range: 0 to 255 (its range's span)";
}

void TestCalibrationValues::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    AxisSetting setting;
    std::string why;
    QVERIFY(!AxisSetting::parse(text.toStdString(), &setting, &why));
    // A prefix is enough, which lets rows leave out the tail of a long message. On failure the
    // full text received is printed.
    QVERIFY2(QString::fromStdString(why).startsWith(error), why.c_str());
}

// What is not given stays as the device has it; the resolution always.
void TestCalibrationValues::appliedTo()
{
    // Fuzz 4, flat 32 and resolution 12 all differ and are not zero, so a value that is lost or
    // put in the wrong field shows up below.
    const Axis present{ABS_X, 0, 1023, 4, 32, 12};
    AxisSetting setting;
    std::string error;
    QVERIFY(AxisSetting::parse("ABS_X=10:1000", &setting, &error));
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE(setting.appliedTo(present), (Axis{ABS_X, 10, 1000, 4, 32, 12}));
    QVERIFY(AxisSetting::parse("ABS_X=10:1000:0", &setting, &error));
    // A given 0 replaces the fuzz of 4, while the flat, not given, stays 32.
    QCOMPARE(setting.appliedTo(present), (Axis{ABS_X, 10, 1000, 0, 32, 12}));
    QVERIFY(AxisSetting::parse("ABS_X=10:1000:2:0", &setting, &error));
    QCOMPARE(setting.appliedTo(present), (Axis{ABS_X, 10, 1000, 2, 0, 12}));
}

void TestCalibrationValues::fitDevice_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("problem");
    // An empty problem means that the settings fit.
    QTest::newRow("axes it has") << QStringList{"ABS_X=1:2", "ABS_HAT0X=-1:1"} << "";
    QTest::newRow("an axis it lacks") << QStringList{"ABS_X=1:2", "ABS_RZ=1:2"} << "the device has no axis ABS_RZ";
    // The two ABS_Y settings have another axis between them, so comparing neighbours alone would
    // not find the repeat.
    QTest::newRow("an axis twice") << QStringList{"ABS_Y=1:2", "ABS_X=1:2", "ABS_Y=3:4"}
                                   << "ABS_Y is given more than once";
}

void TestCalibrationValues::fitDevice()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, problem);
    std::vector<AxisSetting> read;
    for (const QString &text : settings) {
        AxisSetting setting;
        std::string error;
        QVERIFY2(AxisSetting::parse(text.toStdString(), &setting, &error), error.c_str());
        read.push_back(setting);
    }
    QCOMPARE(QString::fromStdString(problemWith(read, wheel())), problem);
}

void TestCalibrationValues::hwdbMatch_data()
{
    QTest::addColumn<DeviceDescription::Id>("id");
    QTest::addColumn<QString>("match");
    // The hex digits become upper case, as 046d turns into 046D, and the asterisk stands where the
    // version would follow.
    QTest::newRow("usb wheel") << DeviceDescription::Id{0x0003, 0x046d, 0xc24f, 0x0111}
                               << "evdev:input:b0003v046DpC24F*";
    QTest::newRow("bluetooth pad, any version") << DeviceDescription::Id{0x0005, 0x054c, 0x09cc, 0x8100}
                                                << "evdev:input:b0005v054Cp09CC*";
    QTest::newRow("small numbers in four digits") << DeviceDescription::Id{0x0019, 0x0001, 0x0002, 0}
                                                  << "evdev:input:b0019v0001p0002*";
}

void TestCalibrationValues::hwdbMatch()
{
    QFETCH(DeviceDescription::Id, id);
    QFETCH(QString, match);
    QCOMPARE(QString::fromStdString(HwdbEntry::match(id)), match);
}

void TestCalibrationValues::hwdbLine_data()
{
    QTest::addColumn<Axis>("axis");
    QTest::addColumn<QString>("line");
    // Fields in the order udev reads them: resolution before fuzz and flat.
    QTest::newRow("X") << Axis{ABS_X, 120, 65400, 16, 8, 0} << " EVDEV_ABS_00=120:65400:0:16:8";
    // ABS_RZ is code 5, padded to two digits.
    QTest::newRow("a pedal") << Axis{ABS_RZ, 3, 235, 0, 0, 0} << " EVDEV_ABS_05=3:235:0:0:0";
    QTest::newRow("code in two hex digits") << Axis{ABS_HAT0X, -1, 1, 0, 0, 0} << " EVDEV_ABS_10=-1:1:0:0:0";
    // Fuzz 1, flat 2 and resolution 45 come out as 45:1:2; with three different values, a swapped
    // pair cannot pass unnoticed.
    QTest::newRow("upper-case hex") << Axis{ABS_MISC, -32768, 32767, 1, 2, 45} << " EVDEV_ABS_28=-32768:32767:45:1:2";
    QTest::newRow("the last code") << Axis{ABS_MAX, INT_MIN, INT_MAX, 0, 0, 0}
                                   << " EVDEV_ABS_3F=-2147483648:2147483647:0:0:0";
}

void TestCalibrationValues::hwdbLine()
{
    QFETCH(Axis, axis);
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(HwdbEntry::line(axis)), line);
}

// The order of the commands matters: the file must be in place before systemd-hwdb compiles the
// database, and that must be done before the trigger makes udev look the device up again.
void TestCalibrationValues::installCommands_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("devnode");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("a name udev reads")
        << "/home/ann/70-wheel.hwdb" << "/dev/input/event7"
        << QStringList{"cp /home/ann/70-wheel.hwdb /etc/udev/hwdb.d/70-wheel.hwdb", "systemd-hwdb update",
                       "udevadm trigger /dev/input/event7"};
    // udev's database is built only from files ending in .hwdb, so the suffix is added to the
    // target while the source keeps its name.
    QTest::newRow("a name without .hwdb gets it where udev looks")
        << "/tmp/wheel" << "/dev/input/event3"
        << QStringList{"cp /tmp/wheel /etc/udev/hwdb.d/wheel.hwdb", "systemd-hwdb update",
                       "udevadm trigger /dev/input/event3"};
    // Inside single quotes a shell has no escape for a quote, so each one becomes '\'': close the
    // quotes, add an escaped quote, open them again.
    QTest::newRow("spaces and quotes stay one word for the shell")
        << "/home/ann/my wheel's.hwdb" << "/dev/input/event3"
        << QStringList{"cp '/home/ann/my wheel'\\''s.hwdb' '/etc/udev/hwdb.d/my wheel'\\''s.hwdb'",
                       "systemd-hwdb update", "udevadm trigger /dev/input/event3"};
    QTest::newRow("no node: a stand-in for it") << "/tmp/a.hwdb" << ""
        << QStringList{"cp /tmp/a.hwdb /etc/udev/hwdb.d/a.hwdb", "systemd-hwdb update",
                       "udevadm trigger /dev/input/eventN"};
}

void TestCalibrationValues::installCommands()
{
    QFETCH(QString, path);
    QFETCH(QString, devnode);
    QFETCH(QStringList, commands);
    QStringList got;
    for (const std::string &command : HwdbEntry::installCommands(path.toStdString(), devnode.toStdString()))
        got << QString::fromStdString(command);
    QCOMPARE(got, commands);
}

void TestCalibrationValues::hwdbFile()
{
    DeviceDescription device = wheel();
    // The axes now arrive as ABS_HAT0X, ABS_Y, ABS_X, so the sorted result cannot come from merely
    // keeping their order.
    std::swap(device.axes[0], device.axes[2]);
    const QStringList lines = QString::fromStdString(HwdbEntry::file(device, device.axes, "/dev/input/event7"))
                                  .split('\n', Qt::SkipEmptyParts);
    QStringList records;
    for (const QString &line : lines)
        if (!line.startsWith('#'))
            records << line;
    // The axes in code order, whatever order they came in.
    QCOMPARE(records, (QStringList{"evdev:input:b0003v046DpC24F*", " EVDEV_ABS_00=0:65535:0:0:0",
                                   " EVDEV_ABS_01=0:255:0:0:0", " EVDEV_ABS_10=-1:1:0:0:0"}));
    // The comment writes the ids in lower case, unlike the match line below it.
    QVERIFY2(lines.first().startsWith("# Racing Wheel (usb 046d:c24f)"), qPrintable(lines.first()));
    QVERIFY(lines.contains("#   systemd-hwdb update"));
    QVERIFY(lines.contains("#   udevadm trigger /dev/input/event7"));
}

// A name that holds line breaks cannot start lines of its own.
void TestCalibrationValues::hwdbFileKeepsNameToItsComment()
{
    DeviceDescription device = wheel();
    // Were the breaks kept, the name would add a match line and a property line of its own, and
    // both would end up in records.
    device.name = "Pad\nevdev:*\n EVDEV_ABS_00=0:1:0:0:0\r\n";
    // Only ABS_Y is passed, so an EVDEV_ABS_00 line could have come from nowhere but the name.
    const QStringList lines = QString::fromStdString(HwdbEntry::file(device, {device.axes[1]}, "/dev/input/event7"))
                                  .split('\n', Qt::SkipEmptyParts);
    QStringList records;
    for (const QString &line : lines)
        if (!line.startsWith('#'))
            records << line;
    QCOMPARE(records, (QStringList{"evdev:input:b0003v046DpC24F*", " EVDEV_ABS_01=0:255:0:0:0"}));
}

void TestCalibrationValues::outcomeText_data()
{
    QTest::addColumn<CalibrationOutcome>("outcome");
    QTest::addColumn<QString>("text");
    using R = CalibrationOutcome::Result;
    const std::string node = "/dev/input/event3";
    QTest::newRow("one set") << CalibrationOutcome{R::Done, node, {ABS_X}, false, 0, 0} << "ABS_X set";
    QTest::newRow("three set") << CalibrationOutcome{R::Done, node, {ABS_X, ABS_Y, ABS_RZ}, false, 0, 0}
                               << "ABS_X, ABS_Y and ABS_RZ set";
    QTest::newRow("none to set") << CalibrationOutcome{R::Done, node, {}, false, 0, 0}
                                 << "nothing to change: the axes already have those values";
    // The flag says whether the code after it names a refused axis. Code 0 cannot serve as "none",
    // because 0 is ABS_X.
    QTest::newRow("an axis refused") << CalibrationOutcome{R::Refused, node, {}, true, ABS_MT_SLOT, EINVAL}
                                     << "/dev/input/event3 refused ABS_MT_SLOT's values: Invalid argument";
    QTest::newRow("the node refused") << CalibrationOutcome{R::Refused, node, {}, false, 0, EACCES}
                                      << "cannot open /dev/input/event3: Permission denied";
    // The result alone decides the wording here: the text for ENODEV is not appended, unlike in
    // the two refusals.
    QTest::newRow("left") << CalibrationOutcome{R::Left, node, {}, false, 0, ENODEV}
                          << "the device at /dev/input/event3 left";
}

void TestCalibrationValues::outcomeText()
{
    QFETCH(CalibrationOutcome, outcome);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(outcome.text()), text);
}

// Nothing here needs an application object, so none is created. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestCalibrationValues)
#include "tst_calibrationvalues.moc"
