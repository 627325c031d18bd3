// The main window's records made from a device layer's state: the device
// at the ID as it is now, its position as of the last read only.
#include "fixturedevice.h"
#include "joystickmapping.h"
#include "scriptedjoysticks.h"
#include "staterecords.h"

#include <QTest>

#include <linux/input.h>

#include <cerrno>
#include <cstring>

// Runs StateRecords against a scripted device layer, so that plugging, unplugging and incoming
// events happen exactly when a test says. Each test builds its own ScriptedJoysticks first and
// hands it to the records, which must see later changes to it. Capabilities and position answer
// with a JoystickStatus and fill the caller's struct, while read answers with 0 or a negative
// errno.
class TestStateRecords : public QObject
{
    Q_OBJECT

private slots:
    void followsTheDeviceAtTheId()
    {
        ScriptedJoysticks joysticks;
        StateRecords records(joysticks);
        JoystickCapabilities caps{};
        JoystickPosition position{};
        QCOMPARE(records.capabilities(0, &caps), JoystickStatus::Unplugged);

        // Plugged after the records were built, so a device list taken at construction would fail
        // here.
        joysticks.plug(0, ScriptedJoysticks::device(FixtureDevice::named("hotas"), 3));
        QCOMPARE(records.capabilities(0, &caps), JoystickStatus::Ok);
        QCOMPARE(nameOf(caps), QByteArray("Quivermark Test HOTAS Throttle"));
        QCOMPARE(caps.buttonCount, 25u);

        // Another device at the same ID: its own records, not the first's.
        joysticks.plug(0, ScriptedJoysticks::device(FixtureDevice::named("flightstick"), 4));
        QCOMPARE(records.capabilities(0, &caps), JoystickStatus::Ok);
        QCOMPARE(nameOf(caps), QByteArray("Logitech Logitech Extreme 3D"));
        QCOMPARE(caps.buttonCount, 12u);
        QCOMPARE(records.capabilities(1, &caps), JoystickStatus::Unplugged);

        joysticks.unplug(0);
        QCOMPARE(records.capabilities(0, &caps), JoystickStatus::Unplugged);
        QCOMPARE(records.position(0, &position), JoystickStatus::Unplugged);
        // With nothing plugged, read reports the errno form of what the other two calls report as
        // Unplugged.
        QCOMPARE(records.read(0), -ENODEV);
    }

    void positionAsOfTheLastRead()
    {
        ScriptedJoysticks joysticks;
        const FixtureDevice stick = FixtureDevice::named("flightstick");
        joysticks.plug(0, ScriptedJoysticks::device(stick, 3));
        StateRecords records(joysticks);
        const JoystickMapping mapping(stick.description());
        JoystickPosition start{};
        QCOMPARE(records.position(0, &start), JoystickStatus::Ok);
        JoystickPosition expected{};
        // The expected rest position comes from the same device state through the mapping, so no
        // rest value is written into the test.
        mapping.fillPosition(*joysticks.state(0), expected);
        QCOMPARE(start.x, expected.x);
        QCOMPARE(start.buttons, 0u);

        // Events wait: asking again reads none of them.
        joysticks.send(0, EventScript().at(10).abs(ABS_X, 1023).key(BTN_TRIGGER, 1).syn());
        JoystickPosition asked{};
        QCOMPARE(records.position(0, &asked), JoystickStatus::Ok);
        QCOMPARE(asked.x, start.x);
        QCOMPARE(asked.buttons, 0u);
        QCOMPARE(joysticks.readCount, 0);

        QCOMPARE(records.read(0), 0);
        JoystickPosition read{};
        QCOMPARE(records.position(0, &read), JoystickStatus::Ok);
        // The 1023 sent for ABS_X arrives scaled to 65535, and the trigger sets the lowest button
        // bit, giving 1.
        QCOMPARE(read.x, 65535u);
        QCOMPARE(read.buttons, 1u);
    }

    void badArguments()
    {
        ScriptedJoysticks joysticks;
        joysticks.plug(0, ScriptedJoysticks::device(FixtureDevice::named("flightstick"), 3));
        StateRecords records(joysticks);
        JoystickCapabilities caps{};
        JoystickPosition position{};
        // ID 0 has a device here, so the null pointer alone causes the refusal.
        QCOMPARE(records.capabilities(0, nullptr), JoystickStatus::BadArgument);
        QCOMPARE(records.capabilities(JoystickDevices::IdCount, &caps), JoystickStatus::BadArgument);
        QCOMPARE(records.position(0, nullptr), JoystickStatus::BadArgument);
        QCOMPARE(records.position(JoystickDevices::IdCount, &position), JoystickStatus::BadArgument);
        // An ID out of range gets the same -ENODEV from read as an empty one.
        QCOMPARE(records.read(JoystickDevices::IdCount), -ENODEV);
    }

private:
    static QByteArray nameOf(const JoystickCapabilities &caps)
    {
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end.
        return QByteArray(caps.name, int(strnlen(caps.name, sizeof caps.name)));
    }
};

// Needs no display, since no widget is created.
QTEST_GUILESS_MAIN(TestStateRecords)
#include "tst_staterecords.moc"
