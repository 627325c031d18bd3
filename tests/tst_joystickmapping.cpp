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

Q_DECLARE_METATYPE(DeviceDescription)

namespace {

// A description written the way the tests read best.
struct Dev {
    DeviceDescription d;
    Dev &abs(unsigned code, int min, int max)
    {
        d.axes.push_back({code, min, max});
        return *this;
    }
    Dev &keys(std::initializer_list<unsigned> codes)
    {
        d.keys.insert(d.keys.end(), codes);
        return *this;
    }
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
    operator DeviceDescription() const { return d; }
};

Dev stick(int min, int max)
{
    return Dev().abs(ABS_X, min, max).abs(ABS_Y, min, max).keys({BTN_TRIGGER});
}

class State final : public InputValues
{
public:
    std::map<unsigned, int> abs;
    std::set<unsigned> down;
    int absValue(unsigned code) const override
    {
        const auto it = abs.find(code);
        return it == abs.end() ? 0 : it->second;
    }
    bool keyDown(unsigned code) const override { return down.count(code) != 0; }
};

JOYINFOEX positionOf(const DeviceDescription &device, const State &state)
{
    JOYINFOEX info{};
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
    void buttons_data();
    void buttons();
    void pov_data();
    void pov();
    void name_data();
    void name();
    void looksLikeJoystick_data();
    void looksLikeJoystick();
};

void TestJoystickMapping::axisRanges_data()
{
    QTest::addColumn<DeviceDescription>("device");
    QTest::addColumn<quint32>("xmax");
    QTest::addColumn<quint32>("ymax");
    QTest::addColumn<quint32>("zmax");
    QTest::addColumn<quint32>("rmax");
    QTest::addColumn<quint32>("numAxes");

    QTest::newRow("signed 16-bit sticks, 8-bit triggers")
        << DeviceDescription(stick(-32768, 32767).abs(ABS_Z, 0, 255).abs(ABS_RZ, 0, 255))
        << 65535u << 65535u << 255u << 255u << 4u;
    QTest::newRow("8-bit stick, no Z or R") << DeviceDescription(stick(0, 255)) << 255u << 255u << 65535u
                                            << 65535u << 2u;
    QTest::newRow("10-bit stick, throttle as Z, twist as R")
        << DeviceDescription(stick(0, 1023).abs(ABS_THROTTLE, 0, 255).abs(ABS_RZ, 0, 255))
        << 1023u << 1023u << 255u << 255u << 4u;
    QTest::newRow("ABS_Z wins over ABS_THROTTLE")
        << DeviceDescription(stick(0, 255).abs(ABS_THROTTLE, 0, 1023).abs(ABS_Z, 0, 127))
        << 255u << 255u << 127u << 65535u << 3u;
    QTest::newRow("rudder as R") << DeviceDescription(stick(0, 255).abs(ABS_RUDDER, -512, 511)) << 255u << 255u
                                 << 65535u << 1023u << 4u;
    QTest::newRow("ABS_RZ wins over ABS_RUDDER")
        << DeviceDescription(stick(0, 255).abs(ABS_RUDDER, 0, 1023).abs(ABS_RZ, 0, 63))
        << 255u << 255u << 65535u << 63u << 4u;
    QTest::newRow("R without Z still counts 4 axes")
        << DeviceDescription(stick(0, 255).abs(ABS_RZ, 0, 255)) << 255u << 255u << 65535u << 255u << 4u;
    QTest::newRow("min == max: absent, next candidate taken")
        << DeviceDescription(stick(0, 255).abs(ABS_Z, 7, 7).abs(ABS_THROTTLE, 0, 31).abs(ABS_RZ, 3, 3))
        << 255u << 255u << 31u << 65535u << 3u;
    QTest::newRow("max below min: absent")
        << DeviceDescription(Dev().abs(ABS_X, 100, -100).abs(ABS_Y, 0, 255).keys({BTN_TRIGGER}))
        << 65535u << 255u << 65535u << 65535u << 2u;
    QTest::newRow("full signed 32-bit range") << DeviceDescription(stick(INT_MIN, INT_MAX)) << 4294967295u
                                              << 4294967295u << 65535u << 65535u << 2u;
}

void TestJoystickMapping::axisRanges()
{
    QFETCH(DeviceDescription, device);
    QFETCH(quint32, xmax);
    QFETCH(quint32, ymax);
    QFETCH(quint32, zmax);
    QFETCH(quint32, rmax);
    QFETCH(quint32, numAxes);

    const JOYCAPSA caps = JoystickMapping(device).caps();
    QCOMPARE(caps.wXmin, 0u);
    QCOMPARE(caps.wYmin, 0u);
    QCOMPARE(caps.wZmin, 0u);
    QCOMPARE(caps.wRmin, 0u);
    QCOMPARE(caps.wXmax, xmax);
    QCOMPARE(caps.wYmax, ymax);
    QCOMPARE(caps.wZmax, zmax);
    QCOMPARE(caps.wRmax, rmax);
    QCOMPARE(caps.wNumAxes, numAxes);
}

void TestJoystickMapping::readings_data()
{
    QTest::addColumn<DeviceDescription>("device");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("z");
    QTest::addColumn<quint32>("xpos");
    QTest::addColumn<quint32>("zpos");

    const DeviceDescription pad = stick(-32768, 32767).abs(ABS_Z, 0, 255);
    const DeviceDescription flight = stick(0, 1023).abs(ABS_THROTTLE, 0, 255);
    QTest::newRow("signed minimum") << pad << -32768 << 0 << 0u << 0u;
    QTest::newRow("signed centre") << pad << 0 << 128 << 32768u << 128u;
    QTest::newRow("signed maximum") << pad << 32767 << 255 << 65535u << 255u;
    QTest::newRow("below the declared range") << pad << -40000 << -3 << 0u << 0u;
    QTest::newRow("above the declared range") << flight << 1100 << 300 << 1023u << 255u;
    QTest::newRow("10-bit centre") << flight << 512 << 0 << 512u << 0u;
    QTest::newRow("absent Z rests in the middle") << DeviceDescription(stick(0, 255)) << 255 << 99 << 255u
                                                  << 32767u;
    QTest::newRow("full 32-bit range, both ends")
        << DeviceDescription(stick(INT_MIN, INT_MAX).abs(ABS_Z, INT_MIN, INT_MAX)) << INT_MIN << INT_MAX
        << 0u << 4294967295u;
}

void TestJoystickMapping::readings()
{
    QFETCH(DeviceDescription, device);
    QFETCH(int, x);
    QFETCH(int, z);
    QFETCH(quint32, xpos);
    QFETCH(quint32, zpos);

    State state;
    state.abs[ABS_X] = x;
    state.abs[ABS_Z] = z;
    state.abs[ABS_THROTTLE] = z;
    const JOYINFOEX info = positionOf(device, state);
    QCOMPARE(info.dwXpos, xpos);
    QCOMPARE(info.dwZpos, zpos);
    // R is absent in every row.
    QCOMPARE(info.dwRpos, 32767u);
}

void TestJoystickMapping::buttons_data()
{
    QTest::addColumn<DeviceDescription>("device");
    QTest::addColumn<QList<unsigned>>("pressed");
    QTest::addColumn<quint32>("numButtons");
    QTest::addColumn<quint32>("mask");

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
    QCOMPARE(JoystickMapping(device).caps().wNumButtons, numButtons);
    QCOMPARE(positionOf(device, state).dwButtons, mask);
}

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
    QTest::newRow("wide hat goes by sign") << wideHat << 90 << -3 << none << 4500u;
    QTest::newRow("hat axes win over d-pad buttons")
        << DeviceDescription(Dev(hat).keys({BTN_DPAD_LEFT})) << 0 << 0 << QList<unsigned>{BTN_DPAD_LEFT}
        << 65535u;

    const DeviceDescription dpad = stick(0, 255).keys({BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT});
    QTest::newRow("d-pad released") << dpad << 0 << 0 << none << 65535u;
    QTest::newRow("d-pad up") << dpad << 0 << 0 << QList<unsigned>{BTN_DPAD_UP} << 0u;
    QTest::newRow("d-pad down-left") << dpad << 0 << 0 << QList<unsigned>{BTN_DPAD_DOWN, BTN_DPAD_LEFT} << 22500u;
    QTest::newRow("d-pad up-right") << dpad << 0 << 0 << QList<unsigned>{BTN_DPAD_UP, BTN_DPAD_RIGHT} << 4500u;
    QTest::newRow("d-pad left and right cancel")
        << dpad << 0 << 0 << QList<unsigned>{BTN_DPAD_LEFT, BTN_DPAD_RIGHT, BTN_DPAD_DOWN} << 18000u;
    QTest::newRow("no hat at all ignores hat values") << DeviceDescription(stick(0, 255)) << 1 << 1 << none
                                                      << 65535u;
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
    state.abs[ABS_HAT0X] = hatX;
    state.abs[ABS_HAT0Y] = hatY;
    state.down.insert(pressed.begin(), pressed.end());
    QCOMPARE(positionOf(device, state).dwPOV, pov);
}

void TestJoystickMapping::name_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("field"); // the 32 bytes expected

    auto padded = [](QByteArray bytes) { return bytes.leftJustified(32, '\0', true); };
    const QByteArray a31(31, 'a');
    QTest::newRow("short name, NUL padded") << QByteArray("Pad") << padded("Pad");
    QTest::newRow("empty name") << QByteArray() << padded({});
    QTest::newRow("exactly 32 bytes, no NUL") << QByteArray(32, 'b') << QByteArray(32, 'b');
    QTest::newRow("longer name cut at 32") << QByteArray(40, 'c') << QByteArray(32, 'c');
    QTest::newRow("2-byte sequence across the cut")
        << a31 + "\xc3\xa9" << padded(a31);
    QTest::newRow("3-byte sequence across the cut")
        << a31.left(30) + "\xe2\x82\xac!" << padded(a31.left(30));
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
    const JOYCAPSA caps = JoystickMapping(device).caps();
    QCOMPARE(QByteArray(caps.szPname, 32), field);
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
    QTest::newRow("pad motion sensor")
        << DeviceDescription(stick(-32768, 32767).abs(ABS_Z, -32768, 32767).prop(INPUT_PROP_ACCELEROMETER))
        << false;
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

QTEST_APPLESS_MAIN(TestJoystickMapping)
#include "tst_joystickmapping.moc"
