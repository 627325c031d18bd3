// Device descriptions to joystick records, without any device: axis ranges
// and readings, button numbering, the hat, the name field, and which nodes
// count as joysticks when udev cannot say.
#include "devicedescription.h"
#include "inputvalues.h"
#include "joystickmapping.h"

#include <QTest>

#include <linux/input.h>

#include <climits>
#include <map>
#include <set>

// Runs tables of made-up devices through JoystickMapping and
// DeviceDescription::looksLikeJoystick() and compares the results with exact numbers. Dev builds a
// description by chained calls, State supplies the raw input values, and positionOf() feeds both
// to a mapping to get one position record. Each test is a pair: Qt Test calls the _data method
// first to fill the rows, then runs the test once per row, where QFETCH reads the columns by name.
// The test class has no fields, so no test depends on another. Declaring the metatype here,
// outside the unnamed namespace, is what lets a whole description be a column.
Q_DECLARE_METATYPE(DeviceDescription)

namespace {

// A description written the way the tests read best.
struct Dev {
    DeviceDescription d;
    // Each builder returns the object itself, often a temporary, so the chain must be converted or
    // copied within the same expression. A reference kept from it would dangle. Nothing is checked
    // here: empty or reversed ranges go in as given, which the tests for absent axes rely on.
    Dev &abs(unsigned code, int min, int max)
    {
        d.axes.push_back({code, min, max});
        return *this;
    }
    // Appends in the order given, without sorting or dropping duplicates, so a test can list keys
    // out of order and see the mapping put them in order.
    Dev &keys(std::initializer_list<unsigned> codes)
    {
        d.keys.insert(d.keys.end(), codes);
        return *this;
    }
    // Adds count consecutive codes starting at first: BTN_TRIGGER with 12 ends at BTN_BASE6.
    Dev &keyRange(unsigned first, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            d.keys.push_back(first + i);
        return *this;
    }
    Dev &prop(unsigned p)
    {
        d.properties.push_back(p);
        return *this;
    }
    // Lets a Dev initialise a DeviceDescription directly. Table rows still need the explicit
    // DeviceDescription(...), because the row's << takes the type it is handed, and a Dev would
    // not match the column's type.
    operator DeviceDescription() const { return d; }
};

// The least that passes for a joystick here: X and Y with one shared range, and a trigger.
// Returned by value, which copies the description out before the temporary it was built in is
// gone.
Dev stick(int min, int max)
{
    return Dev().abs(ABS_X, min, max).abs(ABS_Y, min, max).keys({BTN_TRIGGER});
}

// Input values held in plain containers, filled by the test before the mapping reads them.
class State final : public InputValues
{
public:
    std::map<unsigned, int> abs;
    std::set<unsigned> down;
    // A code the test did not set reads as 0. It is looked up with find() since operator[] would
    // insert an entry and cannot be used in a const method.
    int absValue(unsigned code) const override
    {
        const auto it = abs.find(code);
        return it == abs.end() ? 0 : it->second;
    }
    bool keyDown(unsigned code) const override { return down.count(code) != 0; }
};

JoystickPosition positionOf(const DeviceDescription &device, const State &state)
{
    // Zeroed first, so that a field fillPosition() left alone would show as 0. The 32767 expected
    // of an absent axis and the 65535 of a centred hat therefore have to be written by the
    // mapping.
    JoystickPosition info{};
    JoystickMapping(device).fillPosition(state, info);
    return info;
}

} // namespace

class TestJoystickMapping : public QObject
{
    Q_OBJECT

private slots:
    void axisRanges_data();
    void axisRanges();
    void readings_data();
    void readings();
    void absentAxes_data();
    void absentAxes();
    void buttons_data();
    void buttons();
    void pov_data();
    void pov();
    void name_data();
    void name();
    void looksLikeJoystick_data();
    void looksLikeJoystick();
};

// The axis count follows the highest record axis in use, not the number present: 2 for X and Y, 3
// once Z has a source, 4 once R has one, even if Z has none.
void TestJoystickMapping::axisRanges_data()
{
    QTest::addColumn<DeviceDescription>("device");
    QTest::addColumn<int>("zCode"); // the device axis behind Z, or -1
    QTest::addColumn<int>("rCode");
    QTest::addColumn<quint32>("numAxes");

    QTest::newRow("signed 16-bit sticks, 8-bit triggers")
        << DeviceDescription(stick(-32768, 32767).abs(ABS_Z, 0, 255).abs(ABS_RZ, 0, 255)) << int(ABS_Z)
        << int(ABS_RZ) << 4u;
    QTest::newRow("8-bit stick, no Z or R") << DeviceDescription(stick(0, 255)) << -1 << -1 << 2u;
    QTest::newRow("10-bit stick, throttle as Z, twist as R")
        << DeviceDescription(stick(0, 1023).abs(ABS_THROTTLE, 0, 255).abs(ABS_RZ, 0, 255)) << int(ABS_THROTTLE)
        << int(ABS_RZ) << 4u;
    // The preferred axis is declared last in this row and the RZ one below, so a mapping that
    // simply took the first match in the list would fail.
    QTest::newRow("ABS_Z wins over ABS_THROTTLE")
        << DeviceDescription(stick(0, 255).abs(ABS_THROTTLE, 0, 1023).abs(ABS_Z, 0, 127)) << int(ABS_Z) << -1
        << 3u;
    QTest::newRow("rudder as R") << DeviceDescription(stick(0, 255).abs(ABS_RUDDER, -512, 511)) << -1
                                 << int(ABS_RUDDER) << 4u;
    QTest::newRow("ABS_RZ wins over ABS_RUDDER")
        << DeviceDescription(stick(0, 255).abs(ABS_RUDDER, 0, 1023).abs(ABS_RZ, 0, 63)) << -1 << int(ABS_RZ)
        << 4u;
    QTest::newRow("R without Z still counts 4 axes")
        << DeviceDescription(stick(0, 255).abs(ABS_RZ, 0, 255)) << -1 << int(ABS_RZ) << 4u;
    // ABS_Z spans 7 to 7 and is passed over for ABS_THROTTLE. ABS_RZ is just as empty but has no
    // ABS_RUDDER to fall back on, so R is absent and the count stays at 3.
    QTest::newRow("min == max: absent, next candidate taken")
        << DeviceDescription(stick(0, 255).abs(ABS_Z, 7, 7).abs(ABS_THROTTLE, 0, 31).abs(ABS_RZ, 3, 3))
        << int(ABS_THROTTLE) << -1 << 3u;
    // X has no usable source here, yet the count is still 2: X and Y are counted whether present
    // or not.
    QTest::newRow("max below min: absent")
        << DeviceDescription(Dev().abs(ABS_X, 100, -100).abs(ABS_Y, 0, 255).keys({BTN_TRIGGER})) << -1 << -1
        << 2u;
    QTest::newRow("full signed 32-bit range") << DeviceDescription(stick(INT_MIN, INT_MAX)) << -1 << -1 << 2u;
}

void TestJoystickMapping::axisRanges()
{
    QFETCH(DeviceDescription, device);
    QFETCH(int, zCode);
    QFETCH(int, rCode);
    QFETCH(quint32, numAxes);

    // Kept in a named variable because the pointers from source() are used further down, so the
    // mapping should outlive them.
    const JoystickMapping mapping(device);
    const JoystickCapabilities caps = mapping.capabilities();
    // Every axis, present or absent, whatever its own range.
    const std::uint32_t ranges[] = {caps.xMin, caps.xMax, caps.yMin, caps.yMax,
                                    caps.zMin, caps.zMax, caps.rMin, caps.rMax};
    // The array alternates minimum and maximum, hence the step of 2.
    for (int i = 0; i < 8; i += 2) {
        QCOMPARE(ranges[i], 0u);
        QCOMPARE(ranges[i + 1], 65535u);
    }
    QCOMPARE(caps.axisCount, numAxes);

    // The device's own axes stay at hand, with their own ranges.
    auto codeOf = [&](JoystickMapping::RecordAxis axis) {
        const DeviceDescription::Axis *source = mapping.source(axis);
        // Absent is -1 and not 0, since 0 is a real code: ABS_X.
        return source ? int(source->code) : -1;
    };
    QCOMPARE(codeOf(JoystickMapping::RecordAxis::Z), zCode);
    QCOMPARE(codeOf(JoystickMapping::RecordAxis::R), rCode);
    // source() gives null for X in the row with the reversed range, so the comparison is skipped
    // there. Elsewhere X comes from ABS_X, which device.axis() then finds as well.
    if (const DeviceDescription::Axis *x = mapping.source(JoystickMapping::RecordAxis::X)) {
        QCOMPARE(x->minimum, device.axis(ABS_X)->minimum);
        QCOMPARE(x->maximum, device.axis(ABS_X)->maximum);
    }
}

// The expected reading is (value - min) * 65535 / (max - min), rounded to the nearest whole number
// with halves going up, and held to 0..65535. For 512 in 0..1023 that is 32799.53, so 32800.
void TestJoystickMapping::readings_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<quint32>("reading");

    QTest::newRow("8-bit: minimum") << 0 << 255 << 0 << 0u;
    QTest::newRow("8-bit: 1") << 0 << 255 << 1 << 257u;
    QTest::newRow("8-bit: 128") << 0 << 255 << 128 << 32896u;
    QTest::newRow("8-bit: maximum") << 0 << 255 << 255 << 65535u;
    QTest::newRow("10-bit: 512") << 0 << 1023 << 512 << 32800u;
    QTest::newRow("10-bit: 1") << 0 << 1023 << 1 << 64u;
    QTest::newRow("10-bit: maximum") << 0 << 1023 << 1023 << 65535u;
    QTest::newRow("16-bit: as it is") << 0 << 65535 << 12345 << 12345u;
    QTest::newRow("signed 16-bit: minimum") << -32768 << 32767 << -32768 << 0u;
    QTest::newRow("signed 16-bit: -1") << -32768 << 32767 << -1 << 32767u;
    QTest::newRow("signed 16-bit: 0") << -32768 << 32767 << 0 << 32768u;
    QTest::newRow("signed 16-bit: maximum") << -32768 << 32767 << 32767 << 65535u;
    QTest::newRow("min above 0: minimum") << 16 << 240 << 16 << 0u;
    // 112 steps of 224 is exactly 32767.5, which goes up to 32768.
    QTest::newRow("min above 0: 128, a half rounded up") << 16 << 240 << 128 << 32768u;
    QTest::newRow("min above 0: maximum") << 16 << 240 << 240 << 65535u;
    // 10922.5: a half goes up even from an even number.
    QTest::newRow("half up, not to even") << 10 << 16 << 11 << 10923u;
    // 65535 / 131071 is about 0.499998, so it must go down. Arithmetic that rounds the quotient
    // too early could turn it into 1.
    QTest::newRow("just under a half") << 0 << 131071 << 1 << 0u;
    // The span of this range is 4294967295, too large for a 32-bit int, and its product with 65535
    // needs 48 bits. These rows catch a scaling done in too narrow a type.
    QTest::newRow("full signed 32-bit: minimum") << INT_MIN << INT_MAX << INT_MIN << 0u;
    // -1 and 0 lie on either side of the exact middle, 32767.5: the first falls just below it and
    // gives 32767, the second just above and gives 32768.
    QTest::newRow("full signed 32-bit: -1") << INT_MIN << INT_MAX << -1 << 32767u;
    QTest::newRow("full signed 32-bit: 0") << INT_MIN << INT_MAX << 0 << 32768u;
    QTest::newRow("full signed 32-bit: maximum") << INT_MIN << INT_MAX << INT_MAX << 65535u;
    QTest::newRow("below the declared range") << -32768 << 32767 << -40000 << 0u;
    QTest::newRow("above the declared range") << 0 << 1023 << 1100 << 65535u;
    // The value minus the minimum does not fit in an int here, so a subtraction in int would
    // overflow before the result could be held to 0.
    QTest::newRow("far below a range above 0") << 16 << 240 << INT_MIN << 0u;
}

void TestJoystickMapping::readings()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(quint32, reading);

    // Through every record axis, from the device axes each can come from.
    const struct {
        unsigned code;
        // A pointer to member, so one loop can check a different field of the record for each
        // route.
        std::uint32_t JoystickPosition::*field;
    } routes[] = {
        {ABS_X, &JoystickPosition::x}, {ABS_Y, &JoystickPosition::y},     {ABS_Z, &JoystickPosition::z},
        {ABS_THROTTLE, &JoystickPosition::z}, {ABS_RZ, &JoystickPosition::r}, {ABS_RUDDER, &JoystickPosition::r},
    };
    for (const auto &route : routes) {
        // A new device for each route: with ABS_Z and ABS_THROTTLE on one device, ABS_Z would win
        // and the throttle would go untested. X and Y are added with a plain range unless one is
        // the axis under test, which must not be declared twice.
        Dev device;
        for (unsigned other : {ABS_X, ABS_Y})
            if (other != route.code)
                device.abs(other, 0, 255);
        device.abs(route.code, min, max).keys({BTN_TRIGGER});
        State state;
        state.abs[route.code] = value;
        const JoystickPosition info = positionOf(device, state);
        QCOMPARE(info.*route.field, reading);
    }
}

// An absent axis reads 32767 whatever value its code holds, while a present one with range 0 to
// 255 reads 65535 at 255. The two cannot be confused.
void TestJoystickMapping::absentAxes_data()
{
    QTest::addColumn<DeviceDescription>("device");
    QTest::addColumn<QList<quint32>>("readings"); // X, Y, Z, R

    QTest::newRow("no Z or R") << DeviceDescription(stick(0, 255)) << QList<quint32>{65535, 65535, 32767, 32767};
    QTest::newRow("empty Z range") << DeviceDescription(stick(0, 255).abs(ABS_Z, 5, 5).abs(ABS_RZ, 0, 255))
                                   << QList<quint32>{65535, 65535, 32767, 65535};
    QTest::newRow("X upside down")
        << DeviceDescription(Dev().abs(ABS_X, 100, -100).abs(ABS_Y, 0, 255).keys({BTN_TRIGGER}))
        << QList<quint32>{32767, 65535, 32767, 32767};
}

void TestJoystickMapping::absentAxes()
{
    QFETCH(DeviceDescription, device);
    QFETCH(QList<quint32>, readings);
    // Every device axis held at 255 (or beyond its range).
    State state;
    for (unsigned code : {ABS_X, ABS_Y, ABS_Z, ABS_RZ})
        state.abs[code] = 255;
    const JoystickPosition info = positionOf(device, state);
    QCOMPARE((QList<quint32>{info.x, info.y, info.z, info.r}), readings);
}

// Bit n of the mask is button n in the mapping's order, counted from 0. The count covers all
// buttons, but the mask has room for the first 32 only.
void TestJoystickMapping::buttons_data()
{
    QTest::addColumn<DeviceDescription>("device");
    QTest::addColumn<QList<unsigned>>("pressed");
    QTest::addColumn<quint32>("numButtons");
    QTest::addColumn<quint32>("mask");

    // The 12 codes take bits 0 to 11, so the first and last together give 0x001 + 0x800 = 0x801.
    const DeviceDescription flight = Dev().abs(ABS_X, 0, 1023).abs(ABS_Y, 0, 1023).keyRange(BTN_TRIGGER, 12);
    QTest::newRow("12 stick buttons, first and last") << flight << QList<unsigned>{BTN_TRIGGER, BTN_BASE6}
                                                      << 12u << 0x801u;
    QTest::newRow("nothing pressed") << flight << QList<unsigned>{} << 12u << 0u;

    // BTN_JOYSTICK and up come first, BTN_MISC..BTN_JOYSTICK-1 last; keyboard
    // keys below BTN_MISC are no buttons.
    const DeviceDescription mixed = Dev()
                                        .abs(ABS_X, 0, 255)
                                        .abs(ABS_Y, 0, 255)
                                        .keys({BTN_0, KEY_A, BTN_TRIGGER_HAPPY1, BTN_SOUTH, BTN_TRIGGER, BTN_9});
    // The order is BTN_TRIGGER, BTN_SOUTH, BTN_TRIGGER_HAPPY1, BTN_0, BTN_9, so BTN_0 is the
    // fourth and has bit 3, 0x08. KEY_A is left out, which makes the count 5 of the 6 keys listed.
    QTest::newRow("kernel joystick order: BTN_0 after the rest")
        << mixed << QList<unsigned>{BTN_0} << 5u << 0x08u;
    QTest::newRow("kernel joystick order: trigger first, happy third")
        << mixed << QList<unsigned>{BTN_TRIGGER, BTN_TRIGGER_HAPPY1} << 5u << 0x05u;
    QTest::newRow("keyboard key is no button") << mixed << QList<unsigned>{KEY_A} << 5u << 0u;

    const DeviceDescription ps3 = Dev()
                                      .abs(ABS_X, 0, 255)
                                      .abs(ABS_Y, 0, 255)
                                      .keys({BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_TL2,
                                             BTN_TR2, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR,
                                             BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT});
    QTest::newRow("17 buttons, the 17th pressed")
        << ps3 << QList<unsigned>{BTN_DPAD_RIGHT} << 17u << 0x10000u;

    const DeviceDescription box = Dev().abs(ABS_X, 0, 255).abs(ABS_Y, 0, 255).keyRange(BTN_TRIGGER_HAPPY1, 40);
    QTest::newRow("40 buttons, the 32nd is the top bit")
        << box << QList<unsigned>{BTN_TRIGGER_HAPPY1 + 31} << 40u << 0x80000000u;
    // Shifting a 32-bit 1 by 32 or more is undefined in C++, and on common processors it wraps
    // round to a low bit. Expecting 0 catches such a wrap for buttons 33 and 40.
    QTest::newRow("40 buttons, the 33rd has no bit")
        << box << QList<unsigned>{BTN_TRIGGER_HAPPY1 + 32, BTN_TRIGGER_HAPPY1 + 39} << 40u << 0u;
}

void TestJoystickMapping::buttons()
{
    QFETCH(DeviceDescription, device);
    QFETCH(QList<unsigned>, pressed);
    QFETCH(quint32, numButtons);
    QFETCH(quint32, mask);

    State state;
    state.down.insert(pressed.begin(), pressed.end());
    QCOMPARE(JoystickMapping(device).capabilities().buttonCount, numButtons);
    QCOMPARE(positionOf(device, state).buttons, mask);
}

// Directions are hundredths of a degree clockwise from up, so right is 9000, and 65535 means
// centred. A negative hat Y is up, as the kernel reports it.
void TestJoystickMapping::pov_data()
{
    QTest::addColumn<DeviceDescription>("device");
    QTest::addColumn<int>("hatX");
    QTest::addColumn<int>("hatY");
    QTest::addColumn<QList<unsigned>>("pressed");
    QTest::addColumn<quint32>("pov");

    const DeviceDescription hat = stick(0, 1023).abs(ABS_HAT0X, -1, 1).abs(ABS_HAT0Y, -1, 1);
    const QList<unsigned> none;
    QTest::newRow("hat centred") << hat << 0 << 0 << none << 65535u;
    QTest::newRow("hat up") << hat << 0 << -1 << none << 0u;
    QTest::newRow("hat up-right") << hat << 1 << -1 << none << 4500u;
    QTest::newRow("hat right") << hat << 1 << 0 << none << 9000u;
    QTest::newRow("hat down-right") << hat << 1 << 1 << none << 13500u;
    QTest::newRow("hat down") << hat << 0 << 1 << none << 18000u;
    QTest::newRow("hat down-left") << hat << -1 << 1 << none << 22500u;
    QTest::newRow("hat left") << hat << -1 << 0 << none << 27000u;
    QTest::newRow("hat up-left") << hat << -1 << -1 << none << 31500u;
    const DeviceDescription wideHat = stick(0, 255).abs(ABS_HAT0X, -127, 127).abs(ABS_HAT0Y, -127, 127);
    // Only the signs count: 90 and -3 are right and up, giving 4500, although the angle itself
    // would be nearly due right.
    QTest::newRow("wide hat goes by sign") << wideHat << 90 << -3 << none << 4500u;
    // The hat is centred while the d-pad's left is held. Reading the buttons too would give 27000
    // in place of 65535.
    QTest::newRow("hat axes win over d-pad buttons")
        << DeviceDescription(Dev(hat).keys({BTN_DPAD_LEFT})) << 0 << 0 << QList<unsigned>{BTN_DPAD_LEFT}
        << 65535u;

    const DeviceDescription dpad = stick(0, 255).keys({BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT});
    QTest::newRow("d-pad released") << dpad << 0 << 0 << none << 65535u;
    QTest::newRow("d-pad up") << dpad << 0 << 0 << QList<unsigned>{BTN_DPAD_UP} << 0u;
    QTest::newRow("d-pad down-left") << dpad << 0 << 0 << QList<unsigned>{BTN_DPAD_DOWN, BTN_DPAD_LEFT} << 22500u;
    QTest::newRow("d-pad up-right") << dpad << 0 << 0 << QList<unsigned>{BTN_DPAD_UP, BTN_DPAD_RIGHT} << 4500u;
    // Left and right add up to nothing, which leaves down alone: 18000.
    QTest::newRow("d-pad left and right cancel")
        << dpad << 0 << 0 << QList<unsigned>{BTN_DPAD_LEFT, BTN_DPAD_RIGHT, BTN_DPAD_DOWN} << 18000u;
    QTest::newRow("no hat at all ignores hat values") << DeviceDescription(stick(0, 255)) << 1 << 1 << none
                                                      << 65535u;
    // The values 1 and 1 would mean down-right, 13500, if these axes were taken for a hat.
    QTest::newRow("hat axes with min == max are no hat")
        << DeviceDescription(stick(0, 255).abs(ABS_HAT0X, 0, 0).abs(ABS_HAT0Y, 0, 0)) << 1 << 1 << none
        << 65535u;
}

void TestJoystickMapping::pov()
{
    QFETCH(DeviceDescription, device);
    QFETCH(int, hatX);
    QFETCH(int, hatY);
    QFETCH(QList<unsigned>, pressed);
    QFETCH(quint32, pov);

    State state;
    // Set for each device, with or without a hat: that is how the rows show that undeclared or
    // empty hat axes are ignored.
    state.abs[ABS_HAT0X] = hatX;
    state.abs[ABS_HAT0Y] = hatY;
    state.down.insert(pressed.begin(), pressed.end());
    QCOMPARE(positionOf(device, state).pov, pov);
}

void TestJoystickMapping::name_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("field"); // the 32 bytes expected

    // The last argument makes leftJustified() cut as well as pad, so the result is 32 bytes
    // whatever goes in.
    auto padded = [](QByteArray bytes) { return bytes.leftJustified(32, '\0', true); };
    const QByteArray a31(31, 'a');
    QTest::newRow("short name, NUL padded") << QByteArray("Pad") << padded("Pad");
    QTest::newRow("empty name") << QByteArray() << padded({});
    QTest::newRow("exactly 32 bytes, no NUL") << QByteArray(32, 'b') << QByteArray(32, 'b');
    QTest::newRow("longer name cut at 32") << QByteArray(40, 'c') << QByteArray(32, 'c');
    // 31 letters and a 2-byte character make 33 bytes. A plain cut would keep half the character,
    // so all of it goes and a NUL takes byte 32.
    QTest::newRow("2-byte sequence across the cut")
        << a31 + "\xc3\xa9" << padded(a31);
    QTest::newRow("3-byte sequence across the cut")
        << a31.left(30) + "\xe2\x82\xac!" << padded(a31.left(30));
    // 29 + 3 bytes fill the field exactly, so the character stays and only the exclamation mark is
    // dropped.
    QTest::newRow("3-byte sequence ending at 32 stays")
        << a31.left(29) + "\xe2\x82\xac!" << a31.left(29) + "\xe2\x82\xac";
    QTest::newRow("4-byte sequence across the cut")
        << a31.left(29) + "\xf0\x9f\x95\xb9" << padded(a31.left(29));
    QTest::newRow("multi-byte name that fits")
        << QByteArray("Manette \xc3\xa0 gyroscope") << padded("Manette \xc3\xa0 gyroscope");
}

void TestJoystickMapping::name()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, field);

    DeviceDescription device = stick(0, 255);
    device.name = name.toStdString();
    const JoystickCapabilities caps = JoystickMapping(device).capabilities();
    // The length is given because a name that fills the field has no NUL: reading it as a C string
    // would run past the end.
    QCOMPARE(QByteArray(caps.name, 32), field);
}

void TestJoystickMapping::looksLikeJoystick_data()
{
    QTest::addColumn<DeviceDescription>("device");
    QTest::addColumn<bool>("joystick");

    QTest::newRow("flight stick") << DeviceDescription(stick(0, 1023)) << true;
    QTest::newRow("gamepad") << DeviceDescription(Dev().abs(ABS_X, -32768, 32767).abs(ABS_Y, -32768, 32767).keys(
                                    {BTN_SOUTH, BTN_EAST}))
                             << true;
    QTest::newRow("keyboard") << DeviceDescription(Dev().keys({KEY_A, KEY_B, KEY_ENTER})) << false;
    QTest::newRow("X and Y but no buttons") << DeviceDescription(Dev().abs(ABS_X, 0, 255).abs(ABS_Y, 0, 255))
                                            << false;
    QTest::newRow("buttons but no Y") << DeviceDescription(Dev().abs(ABS_X, 0, 255).keys({BTN_TRIGGER})) << false;
    // Apart from the property this is a stick with a trigger and a third axis, so the
    // accelerometer flag alone must rule it out.
    QTest::newRow("pad motion sensor")
        << DeviceDescription(stick(-32768, 32767).abs(ABS_Z, -32768, 32767).prop(INPUT_PROP_ACCELEROMETER))
        << false;
    // BTN_0 counts as a button in the mapping's numbering, but with pen and touch keys beside it
    // the device must not pass for a joystick.
    QTest::newRow("drawing tablet") << DeviceDescription(
        Dev().abs(ABS_X, 0, 44704).abs(ABS_Y, 0, 27940).keys({BTN_TOOL_PEN, BTN_TOUCH, BTN_STYLUS, BTN_0}))
                                    << false;
    QTest::newRow("touch screen")
        << DeviceDescription(Dev().abs(ABS_X, 0, 4095).abs(ABS_Y, 0, 4095).abs(ABS_MT_POSITION_X, 0, 4095).keys(
                                 {BTN_TOUCH}).prop(INPUT_PROP_DIRECT))
        << false;
    QTest::newRow("mouse buttons are no joystick buttons")
        << DeviceDescription(Dev().abs(ABS_X, 0, 32767).abs(ABS_Y, 0, 32767).keys({BTN_LEFT, BTN_RIGHT}))
        << false;
}

void TestJoystickMapping::looksLikeJoystick()
{
    QFETCH(DeviceDescription, device);
    QFETCH(bool, joystick);
    QCOMPARE(device.looksLikeJoystick(), joystick);
}

// No application object is made, since nothing here needs an event loop or a display.
QTEST_APPLESS_MAIN(TestJoystickMapping)
#include "tst_joystickmapping.moc"
