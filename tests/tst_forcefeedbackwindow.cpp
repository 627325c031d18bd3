// The force-feedback part of the details window against devices emulated
// like the kernel's evdev, seen through what their nodes recorded: a play
// reaches the device and says so, a feel lasts while its button is on, the
// gain and auto-centre sliders set the device's settings, and
// Stop, closing the part, hiding the window and its end stop a long effect
// at once, not at its end. The window reading a force-feedback device
// never opens its node for writing. Runs under umockdev-wrapper.
// glib names a struct member "signals", which Qt defines as a keyword:
// umockdev (and with it glib) comes before any Qt header.
#include <umockdev.h>

#include "detailswindow.h"
#include "umockdevguard.h"
#include "emulatedevdevnode.h"
#include "evdevjoysticks.h"
#include "forcefeedbackpanel.h"
#include "forcefeedbackplayer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Long enough for a busy machine to get round to anything.
constexpr int Patience = 15000;

using Request = EmulatedForceFeedback::Request;
using Access = OpenDescriptors::Access;

QByteArray logText(const EmulatedEvdevNode &node)
{
    return QByteArray::fromStdString(node.forceFeedback().logText());
}

// The ids of the effects uploaded so far, in order.
QList<int> uploads(const EmulatedEvdevNode &node)
{
    QList<int> ids;
    for (const Request &r : node.forceFeedback().log())
        if (r.kind == Request::Kind::Upload && r.error == 0)
            ids << r.effectId;
    return ids;
}

// What the device plays now, each effect as the log tells it.
QStringList effectsPlaying(const EmulatedEvdevNode &node)
{
    QStringList out;
    for (const ff_effect &e : node.forceFeedback().effectsPlaying())
        out << QString::fromStdString(EmulatedForceFeedback::effectText(e));
    return out;
}

int countOf(const EmulatedEvdevNode &node, Request::Kind kind)
{
    int n = 0;
    for (const Request &r : node.forceFeedback().log())
        n += r.kind == kind;
    return n;
}

} // namespace

class TestForceFeedbackWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        skipUnlessUnderUmockdev();
    }
    void init() { m_testbed = umockdev_testbed_new(); }
    void cleanup()
    {
        m_window.reset();
        m_joysticks.reset();
        m_other.reset();
        m_node.reset();
        g_object_unref(m_testbed);
        m_testbed = nullptr;
    }

    void playSaysWhatHappened()
    {
        ForceFeedbackPanel *part = openOn("rumblepad");
        QVERIFY(part);
        part->strongSpin->setValue(80);
        part->durationSpin->setValue(0.25);
        QTest::mouseClick(part->rumbleButton, Qt::LeftButton);
        QCOMPARE(part->outcomeLabel->text(), QStringLiteral("playing rumble (effect 0) for 0.25 s"));
        QCOMPARE(uploads(*m_node), QList<int>{0});
        const std::vector<Request> log = m_node->forceFeedback().log();
        const auto upload = std::find_if(log.begin(), log.end(),
                                         [](const Request &r) { return r.kind == Request::Kind::Upload; });
        QCOMPARE(upload->effect.type, FF_RUMBLE);
        QCOMPARE(upload->effect.u.rumble.strong_magnitude, 0xffff * 80 / 100);
        QCOMPARE(upload->effect.replay.length, 250);
        QCOMPARE(countOf(*m_node, Request::Kind::Play), 1);
        // Its end closes the node again.
        QTRY_VERIFY_WITH_TIMEOUT(!part->player()->isOpen(), Patience);
        QCOMPARE(m_node->forceFeedback().uploaded(), 0);
    }

    void feelLastsWhileOn()
    {
        ForceFeedbackPanel *part = openOn("ffwheel");
        QVERIFY(part);
        part->springButton->click();
        QVERIFY(part->springButton->isChecked());
        QCOMPARE(part->outcomeLabel->text(), QStringLiteral("playing spring (effect 0) until stopped"));
        const int id = uploads(*m_node).value(0, -1);
        QVERIFY2(m_node->forceFeedback().playing(id), logText(*m_node));
        // A short pull plays and ends beside it; the spring stays on.
        QSignalSpy ended(part->player(), &ForceFeedbackPlayer::effectEnded);
        part->durationSpin->setValue(0.05);
        QTest::mouseClick(part->constantButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, Patience);
        QVERIFY(m_node->forceFeedback().playing(id));
        QVERIFY(part->player()->isOpen());
        QVERIFY(part->springButton->isChecked());

        part->springButton->click();
        QCOMPARE(part->outcomeLabel->text(), QStringLiteral("stopped spring (effect 0)"));
        QVERIFY(!m_node->forceFeedback().playing(id));
        QCOMPARE(m_node->forceFeedback().uploaded(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!part->player()->isOpen(), Patience);
    }

    // Quick clicks on one Play, as the defaults are: one effect plays, not
    // four adding up on the device, and the line says what it replaced.
    void fourPlaysLeaveOne_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("felt"); // what the device plays after the fourth
        QTest::addColumn<QString>("said");

        QTest::newRow("rumble") << "rumblepad" << "rumbleButton"
                                << "FF_RUMBLE strong 32767 weak 32767 direction 0x0000 length 5000 delay 0"
                                << "playing rumble (effect 0) for 5 s, replacing rumble (effect 0)";
        QTest::newRow("periodic") << "ffwheel" << "periodicButton"
                                  << "FF_PERIODIC FF_SQUARE magnitude 8191 period 100 offset 0 phase 0 direction "
                                     "0x4000 length 5000 delay 0"
                                  << "playing square wave (effect 0) for 5 s, replacing square wave (effect 0)";
        QTest::newRow("constant force") << "ffwheel" << "constantButton"
                                        << "FF_CONSTANT level 8191 direction 0x4000 length 5000 delay 0"
                                        << "playing constant force to the left (effect 0) for 5 s, replacing "
                                           "constant force to the left (effect 0)";
        QTest::newRow("ramp") << "ffwheel" << "rampButton"
                              << "FF_RAMP start -8191 end 8191 direction 0x4000 length 5000 delay 0"
                              << "playing ramp (effect 0) for 5 s, replacing ramp (effect 0)";
    }
    void fourPlaysLeaveOne()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, button);
        QFETCH(QString, felt);
        QFETCH(QString, said);

        ForceFeedbackPanel *part = openOn(fixture.toStdString());
        QVERIFY(part);
        part->durationSpin->setValue(5);
        auto *play = part->findChild<QPushButton *>(button);
        QVERIFY(play && play->isVisibleTo(part));
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(play, Qt::LeftButton);
        // Each click reached the device, as an upload or an update.
        QCOMPARE(countOf(*m_node, Request::Kind::Upload), 4);
        QCOMPARE(effectsPlaying(*m_node), QStringList{felt});
        QCOMPARE(m_node->forceFeedback().uploaded(), 1);
        QCOMPARE(part->outcomeLabel->text(), said);

        QTest::mouseClick(part->stopButton, Qt::LeftButton);
        QCOMPARE(effectsPlaying(*m_node), QStringList());
        QCOMPARE(m_node->forceFeedback().uploaded(), 0);
    }

    // Gain and auto-centre belong to the device: another device shown (or
    // the first one again) starts them where the form does, writes
    // nothing, and says that this start is not read from the device.
    void settingsStartForEachDevice_data()
    {
        QTest::addColumn<QString>("other"); // the device at ID 1
        QTest::addColumn<QString>("note");  // shown for it

        QTest::newRow("another wheel") << "ffwheel"
                                       << "Gain starts at 100 % and auto-centre at 0 % for each device shown, not "
                                          "read from it (a device does not tell its own settings); a slider sets "
                                          "the device when moved.";
        QTest::newRow("a pad with a gain only") << "rumblepad"
                                                << "Gain starts at 100 % for each device shown, not read from it (a "
                                                   "device does not tell its own settings); a slider sets the device "
                                                   "when moved.";
    }
    void settingsStartForEachDevice()
    {
        QFETCH(QString, other);
        QFETCH(QString, note);

        m_other = std::make_unique<EmulatedEvdevNode>(m_testbed, FixtureDevice::named(other.toStdString()), 4);
        QVERIFY2(m_other->ok(), m_other->error().c_str());
        const EmulatedEvdevNode *second = m_other.get();
        ForceFeedbackPanel *part = openOn("ffwheel");
        QVERIFY(part);
        const QString wheelNote = "Gain starts at 100 % and auto-centre at 0 % for each device shown, not read from "
                                  "it (a device does not tell its own settings); a slider sets the device when moved.";
        QVERIFY(part->settingsNote->isVisibleTo(part));
        QCOMPARE(part->settingsNote->text(), wheelNote);
        part->gainSlider->setValue(40);
        part->autocenterSlider->setValue(30);
        QCOMPARE(countOf(*m_node, Request::Kind::Gain) + countOf(*m_node, Request::Kind::Autocenter), 2);

        const auto startsAfresh = [part](bool autocentre) {
            return part->gainSlider->value() == 100 && part->gainValue->text() == "100 %"
                   && part->autocenterSlider->value() == 0 && part->autocenterValue->text() == "0 %"
                   && part->gainRow->isVisibleTo(part) && part->autocenterRow->isVisibleTo(part) == autocentre
                   && part->settingsNote->isVisibleTo(part);
        };
        m_window->setId(1);
        QTRY_VERIFY_WITH_TIMEOUT(part->player() && part->player()->devnode() == second->devnode(), Patience);
        QVERIFY(startsAfresh(other == "ffwheel"));
        QCOMPARE(part->settingsNote->text(), note);
        // Back to the wheel, which keeps what it was set to: the sliders
        // cannot know, and start again.
        m_window->setId(0);
        QTRY_VERIFY_WITH_TIMEOUT(part->player() && part->player()->devnode() == m_node->devnode(), Patience);
        QVERIFY(startsAfresh(true));
        QCOMPARE(part->settingsNote->text(), wheelNote);

        // Showing a device wrote nothing to it.
        QCOMPARE(countOf(*m_node, Request::Kind::Gain) + countOf(*m_node, Request::Kind::Autocenter), 2);
        for (const Request &r : second->forceFeedback().log())
            if (r.kind == Request::Kind::Open)
                QVERIFY2(r.access == Access::Read, logText(*second));
    }

    // A slider moved by a key sets its value at once: one request, and the
    // node closed again, since nothing plays.
    void settings_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("asked"); // the request as the node logs it

        QTest::newRow("pad's gain") << "rumblepad" << "gainSlider" << 75 << "gain set to 75 %" << "gain 49151";
        QTest::newRow("wheel's gain") << "ffwheel" << "gainSlider" << 40 << "gain set to 40 %" << "gain 26214";
        QTest::newRow("wheel's autocentre") << "ffwheel" << "autocenterSlider" << 30 << "autocentre set to 30 %"
                                            << "autocenter 19660";
    }
    void settings()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, slider);
        QFETCH(int, percent);
        QFETCH(QString, said);
        QFETCH(QString, asked);

        ForceFeedbackPanel *part = openOn(fixture.toStdString());
        QVERIFY(part);
        auto *control = part->findChild<QSlider *>(slider);
        QVERIFY(control && control->isVisibleTo(part));
        control->setValue(percent);
        QCOMPARE(part->outcomeLabel->text(), said);
        QStringList requests;
        for (const Request &r : m_node->forceFeedback().log())
            if (r.kind == Request::Kind::Gain || r.kind == Request::Kind::Autocenter)
                requests << QString::fromStdString(r.text({})).section(' ', 3);
        QCOMPARE(requests, QStringList{asked});
        QVERIFY(!part->player()->isOpen());
    }

    // A long pull and a spring, ended by each way of stopping: done by the
    // time the call returns, not at the pull's end 5 s later.
    void stopsALongEffectAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Stop") << "stop";
        QTest::newRow("closing the part") << "part";
        QTest::newRow("closing the window") << "close";
        QTest::newRow("the window's end") << "delete";
    }
    void stopsALongEffectAtOnce()
    {
        QFETCH(QString, how);
        QPointer<ForceFeedbackPanel> part = openOn("ffwheel");
        QVERIFY(part);
        part->durationSpin->setValue(5);
        part->constantStrengthSpin->setValue(10);
        QTest::mouseClick(part->constantButton, Qt::LeftButton);
        part->inertiaButton->click();
        const QList<int> ids = uploads(*m_node);
        QCOMPARE(ids.size(), 2);
        for (int id : ids)
            QVERIFY2(m_node->forceFeedback().playing(id), logText(*m_node));

        if (how == "stop")
            QTest::mouseClick(part->stopButton, Qt::LeftButton);
        else if (how == "part")
            part->setChecked(false);
        else if (how == "close")
            m_window->close();
        else
            m_window.reset();

        for (int id : ids)
            QVERIFY2(!m_node->forceFeedback().playing(id), logText(*m_node));
        QCOMPARE(m_node->forceFeedback().uploaded(), 0);
        QCOMPARE(countOf(*m_node, Request::Kind::Stop), 2);
        if (part) {
            QVERIFY(!part->player() || !part->player()->isOpen());
            QVERIFY(!part->inertiaButton->isChecked());
        }
    }

    // The ordinary run: the details of force-feedback devices shown and
    // refreshed, hidden and shown again, never open a node for writing.
    void readingNeverOpensForWriting_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("rumble pad") << "rumblepad";
        QTest::newRow("wheel") << "ffwheel";
    }
    void readingNeverOpensForWriting()
    {
        QFETCH(QString, fixture);
        ForceFeedbackPanel *part = openOn(fixture.toStdString());
        QVERIFY(part);
        for (int i = 0; i < 5; ++i)
            m_window->refresh();
        m_window->hide();
        m_window->show();
        m_window->refresh();
        QVERIFY(part->isVisibleTo(m_window.get()));
        m_window.reset();
        m_joysticks.reset();

        const int opens = countOf(*m_node, Request::Kind::Open);
        QVERIFY(opens > 0);
        QTRY_COMPARE_WITH_TIMEOUT(countOf(*m_node, Request::Kind::Close), opens, Patience);
        for (const Request &r : m_node->forceFeedback().log()) {
            if (r.kind == Request::Kind::Open)
                QVERIFY2(r.access == Access::Read, logText(*m_node));
            else
                QVERIFY2(r.kind == Request::Kind::Close || r.kind == Request::Kind::Count, logText(*m_node));
        }
    }

private:
    // The details of the device at ID 0, the fixture, shown: its part.
    ForceFeedbackPanel *openOn(const std::string &fixture)
    {
        m_node = std::make_unique<EmulatedEvdevNode>(m_testbed, FixtureDevice::named(fixture), 3);
        if (!m_node->ok())
            qFatal("%s", m_node->error().c_str());
        m_joysticks = std::make_unique<EvdevJoysticks>();
        m_window = std::make_unique<DetailsWindow>(*m_joysticks);
        m_window->setId(0);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        ForceFeedbackPanel *part = m_window->forceFeedbackPanel;
        return part->isVisibleTo(m_window.get()) && part->player() ? part : nullptr;
    }

    UMockdevTestbed *m_testbed = nullptr;
    std::unique_ptr<EmulatedEvdevNode> m_node;
    std::unique_ptr<EmulatedEvdevNode> m_other; // a second device, where a test needs one
    std::unique_ptr<EvdevJoysticks> m_joysticks;
    std::unique_ptr<DetailsWindow> m_window;
};

QTEST_MAIN(TestForceFeedbackWindow)
#include "tst_forcefeedbackwindow.moc"
