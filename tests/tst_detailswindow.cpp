// The device details window over a scripted device driver: the menu command,
// one instance, following the main window's ID, every axis and button,
// events reaching the figures, Reset, Copy, plain device strings, the
// unreadable nodes, reading only while shown, opening within the screen,
// and button names that tell the buttons apart; the force-feedback part,
// shown with the controls for what a device declares, and a new player
// for every device at the ID.
#include "detailswindow.h"
#include "detailssnapshot.h"
#include "eventcodename.h"
#include "fixturedevice.h"
#include "forcefeedbackplayer.h"
#include "mainwindow.h"
#include "reportformat.h"
#include "scriptedjoysticks.h"
#include "valuebardelegate.h"

#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

#include <linux/input.h>

#include <memory>

namespace {

// The emulated HOTAS throttle: six axes and 25 buttons, 0x12c to 0x12e
// unnamed.
ScriptedJoysticks::Device hotas()
{
    // The 3 becomes the node's number: identity() expects /dev/input/event3.
    return ScriptedJoysticks::device(FixtureDevice::named("hotas"), 3);
}

const QString HotasName = QStringLiteral("Quivermark Test HOTAS Throttle");

// The emulated racing wheel with a button box: 79 buttons, among them
// BTN_TRIGGER_HAPPY1 to 40.
ScriptedJoysticks::Device wheel79()
{
    // Also at event3, so a test that plugs it in place of the throttle changes the device but not
    // the node.
    return ScriptedJoysticks::device(FixtureDevice::named("wheel79"), 3);
}

// The buttons' names as the details show them, in code order.
QStringList buttonNames(const std::string &fixture)
{
    // Unnamed codes come out as hexadecimal numbers such as 0x12c, so every button has some text
    // to be told apart by.
    QStringList names;
    for (unsigned code : FixtureDevice::named(fixture).description().keys)
        names << QString::fromStdString(eventCodeName(EV_KEY, code));
    return names;
}

} // namespace

// The tests drive the real main window and reach the details window through it. init() and
// cleanup() run around every test and every data row, so each starts with a fresh driver, the
// throttle at ID 0 and no details window. Checks with QTRY wait for what arrives by the event loop
// or the next refresh; plain ones expect the result at once.
class TestDetailsWindow : public QObject
{
    Q_OBJECT

private:
    // Declared before the main window, which is given references to it, so that it also outlives
    // the window when the members are destroyed.
    std::unique_ptr<ScriptedJoysticks> joysticks;
    std::unique_ptr<MainWindow> mainWindow;

    // Goes through the menu action as a user would. The window is made on the first call; later
    // calls give back the same one.
    DetailsWindow *open()
    {
        mainWindow->findChild<QAction *>("deviceDetailsAction")->trigger();
        return mainWindow->detailsWindow();
    }
    // Setting the index in code does not send activated(), which Qt keeps for a choice made by the
    // user, so it is sent here by hand.
    void chooseDevice(int index)
    {
        mainWindow->idCombo()->setCurrentIndex(index);
        emit mainWindow->idCombo()->activated(index);
    }
    // Columns are given by number: 0 the name, 1 the value, 2 to 6 min, max, fuzz, flat and
    // resolution, 7 and 8 lowest and highest, 11 the largest jump.
    static QString cell(DetailsWindow *w, int row, int column)
    {
        return w->axesTable->model()->index(row, column).data().toString();
    }
    // Reads the number behind the bar in column 1, as distinct from the text that cell() returns
    // for the same place.
    static int bar(DetailsWindow *w, int row, int role)
    {
        return w->axesTable->model()->index(row, 1).data(role).toInt();
    }

private slots:
    void init()
    {
        joysticks = std::make_unique<ScriptedJoysticks>();
        joysticks->plug(0, hotas());
        // The same scripted object is passed for both arguments, so what a test plugs in or sends
        // reaches both uses of it.
        mainWindow = std::make_unique<MainWindow>(*joysticks, *joysticks);
    }
    void cleanup()
    {
        // The window goes first, while the driver it refers to still exists.
        mainWindow.reset();
        joysticks.reset();
    }

    // Checks the File menu's exact order and length, so a command added there has to be added
    // here.
    void menuCommandOpensOneWindow()
    {
        const QList<QAction *> file = mainWindow->findChild<QMenu *>("fileMenu")->actions();
        QCOMPARE(file.size(), 4);
        QCOMPARE(file[0], mainWindow->findChild<QAction *>("deviceDetailsAction"));
        QCOMPARE(file[1], mainWindow->findChild<QAction *>("openRecordingAction"));
        QCOMPARE(file[2], mainWindow->findChild<QAction *>("recordAction"));
        QCOMPARE(file[3], mainWindow->findChild<QAction *>("quitAction"));
        QCOMPARE(mainWindow->findChild<QAction *>("deviceDetailsAction")->text(), QStringLiteral("Device Details..."));
        QCOMPARE(mainWindow->findChild<QAction *>("deviceDetailsAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QVERIFY(!mainWindow->detailsWindow());

        mainWindow->show();
        // A shortcut only works in the active window, so being exposed is not enough before the
        // key is sent.
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
        QTest::keyClick(mainWindow.get(), Qt::Key_D, Qt::ControlModifier);
        DetailsWindow *w = mainWindow->detailsWindow();
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QVERIFY(w->isWindow());
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QCOMPARE(w->windowTitle(), QStringLiteral("Device Details"));
        QVERIFY(mainWindow->isEnabled());

        // Again: the same window, raised, not a second one.
        w->close();
        // Closing hides the window and does not delete it, so the pointer taken above stays valid
        // and must come back again.
        QCOMPARE(open(), w);
        QVERIFY(w->isVisible());
        QCOMPARE(open(), w);
        QCOMPARE(mainWindow->findChildren<DetailsWindow *>().size(), 1);
    }

    // Choosing an ID takes effect at once, while a device plugged in at the chosen ID is noticed
    // only on a refresh. That is why only the arrival below is waited for.
    void followsTheSelectedId()
    {
        DetailsWindow *w = open();
        QCOMPARE(w->statusLabel->text(), QStringLiteral("ID 0: ") + HotasName);
        QCOMPARE(w->nameValue->text(), HotasName);

        chooseDevice(3);
        QCOMPARE(w->id(), 3u);
        // An ID without a device leaves nothing of the previous one: no name, no axes, no buttons.
        QCOMPARE(w->statusLabel->text(), QStringLiteral("ID 3 holds no readable device."));
        QCOMPARE(w->nameValue->text(), QString());
        QCOMPARE(w->axesTable->model()->rowCount(), 0);
        QVERIFY(w->buttonGrid->cells().empty());

        // A device arriving at the ID shows on the next refresh.
        ScriptedJoysticks::Device pad = hotas();
        pad.info.description.name = "Arrived";
        joysticks->plug(3, pad);
        QTRY_COMPARE(w->statusLabel->text(), QStringLiteral("ID 3: Arrived"));
        chooseDevice(0);
        QCOMPARE(w->statusLabel->text(), QStringLiteral("ID 0: ") + HotasName);
    }

    // The strings come from the throttle's fixture by way of the window's labels. The ID reads
    // vendor, then product.
    void identity()
    {
        DetailsWindow *w = open();
        QCOMPARE(w->nodeValue->text(), QStringLiteral("/dev/input/event3"));
        QCOMPARE(w->busValue->text(), QStringLiteral("usb"));
        QCOMPARE(w->idValue->text(), QStringLiteral("16c0:05e1"));
        QCOMPARE(w->versionValue->text(), QStringLiteral("0111"));
        QCOMPARE(w->physValue->text(), QStringLiteral("usb-0000:00:14.0-4/input0"));
        QCOMPARE(w->uniqValue->text(), QStringLiteral("(none)"));
        QCOMPARE(w->driverValue->text(), QStringLiteral("usbhid"));
        QCOMPARE(w->udevValue->text(), QStringLiteral("joystick"));
    }

    // Takes the throttle's full set, including the buttons without a name, which must not be left
    // out.
    void everyAxisAndButton()
    {
        DetailsWindow *w = open();
        QCOMPARE(w->axesTable->model()->rowCount(), 6);
        const QStringList names{"ABS_X", "ABS_Y", "ABS_THROTTLE", "ABS_RUDDER", "ABS_HAT0X", "ABS_HAT0Y"};
        for (int row = 0; row < 6; ++row)
            QCOMPARE(cell(w, row, 0), names[row]);
        // Min, max, fuzz, flat, resolution of the throttle.
        QCOMPARE(QStringList({cell(w, 2, 2), cell(w, 2, 3), cell(w, 2, 4), cell(w, 2, 5), cell(w, 2, 6)}),
                 QStringList({"0", "65535", "255", "0", "0"}));
        QCOMPARE(bar(w, 0, ValueBarDelegate::MinimumRole), 0);
        QCOMPARE(bar(w, 0, ValueBarDelegate::MaximumRole), 1023);
        QCOMPARE(bar(w, 0, ValueBarDelegate::ValueRole), 512);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("512"));
        // Compared by class name: the value column must have the bar's delegate and not the one
        // the other columns use.
        QCOMPARE(w->axesTable->itemDelegateForColumn(1)->metaObject()->className(), "ValueBarDelegate");

        const std::vector<ButtonGrid::Cell> &cells = w->buttonGrid->cells();
        QCOMPARE(cells.size(), std::size_t(25));
        QCOMPARE(cells.front().name, QStringLiteral("BTN_TRIGGER"));
        // The cells follow the codes: BTN_TRIGGER is 0x120, so cell 12 is 0x12c, the first one
        // unnamed. Cells 12 to 14 have no name, and cell 15 is 0x12f, BTN_DEAD.
        QCOMPARE(cells[12].name, QStringLiteral("0x12c"));
        QCOMPARE(cells[15].name, QStringLiteral("BTN_DEAD"));
        QCOMPARE(cells.back().name, QStringLiteral("BTN_TRIGGER_HAPPY9"));

        // All of them show, each lamp inside the grid and none on another.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The grid is as tall as all its rows: none is cut off, whether or
        // not the window's content scrolls on this screen.
        QVERIFY(w->buttonGrid->height() >= w->buttonGrid->heightForWidth(w->buttonGrid->width()));
        // Collects the lamps placed so far, so each new one is checked against all before it.
        QRegion lamps;
        for (int i = 0; i < 25; ++i) {
            const QRect lamp = w->buttonGrid->lampRect(i);
            QVERIFY2(w->buttonGrid->rect().contains(lamp), qPrintable(QString::number(i)));
            QVERIFY(!lamps.intersects(lamp));
            lamps += lamp;
        }
    }

    void eventsReachTheFigures()
    {
        DetailsWindow *w = open();
        // Three reports 5 ms apart. ABS_X goes from its resting 512 to 600 and then to 300: lowest
        // 300, highest 600, and steps of 88 and 300, of which the larger is the jump. Between
        // three reports lie two intervals of 5 ms, so the median is 5 ms.
        joysticks->send(0, EventScript()
                               .at(1000).key(BTN_TRIGGER, 1).abs(ABS_X, 600).syn()
                               .at(1005).key(BTN_TRIGGER, 0).abs(ABS_X, 300).syn()
                               .at(1010).key(BTN_THUMB, 1).syn());
        // Read as the pipe turns readable, shown on the next refresh.
        QTRY_COMPARE(w->buttonGrid->cells().at(1).down, true);
        const std::vector<ButtonGrid::Cell> &cells = w->buttonGrid->cells();
        // After the name come whether the button is down, its presses and its releases.
        QCOMPARE(cells[0], (ButtonGrid::Cell{"BTN_TRIGGER", false, 1, 1}));
        QCOMPARE(cells[1], (ButtonGrid::Cell{"BTN_THUMB", true, 1, 0}));
        QCOMPARE(bar(w, 0, ValueBarDelegate::ValueRole), 300);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("300"));
        QCOMPARE(cell(w, 0, 7), QStringLiteral("300")); // lowest
        QCOMPARE(cell(w, 0, 8), QStringLiteral("600")); // highest
        QCOMPARE(cell(w, 0, 11), QStringLiteral("300")); // largest jump
        QCOMPARE(w->reportCountValue->text(), QStringLiteral("3"));
        QCOMPARE(w->intervalP50Value->text(), QStringLiteral("5.000 ms"));
        QCOMPARE(w->lostValue->text(), QStringLiteral("0"));

        // Reset clears what was seen, not what is held.
        QTest::mouseClick(w->resetButton, Qt::LeftButton);
        // The counts go back to 0, but BTN_THUMB is still down because no release was sent. Lowest
        // and highest restart from the 300 the axis holds, not from 0, and the interval shows "-"
        // until there are two reports to measure between.
        QCOMPARE(w->buttonGrid->cells().at(0), (ButtonGrid::Cell{"BTN_TRIGGER", false, 0, 0}));
        QCOMPARE(w->buttonGrid->cells().at(1), (ButtonGrid::Cell{"BTN_THUMB", true, 0, 0}));
        QCOMPARE(cell(w, 0, 7), QStringLiteral("300"));
        QCOMPARE(cell(w, 0, 8), QStringLiteral("300"));
        QCOMPARE(cell(w, 0, 11), QStringLiteral("0"));
        QCOMPARE(w->reportCountValue->text(), QStringLiteral("0"));
        QCOMPARE(w->intervalP50Value->text(), QStringLiteral("-"));

        // Stands for the kernel telling that events were lost; the window counts one loss.
        joysticks->send(0, EventScript().at(1100).dropped());
        QTRY_COMPARE(w->lostValue->text(), QStringLiteral("1"));
    }

    void watchStartsWhenItBegins()
    {
        // A second pad streams for a second while the details watch the
        // first: nobody reads it, and its events wait.
        joysticks->plug(3, hotas());
        DetailsWindow *w = open();
        // A thousand reports swing the axis between 900 and 100. If any of them were counted,
        // lowest and highest would read 100 and 900 in place of the 400 and 500 expected below.
        EventScript past;
        for (int i = 0; i < 1000; ++i)
            past.at(1000 + i).abs(ABS_X, i % 2 ? 100 : 900).syn();
        // The state the watch must start from: the axis at 400 and BTN_THUMB held.
        past.at(2000).abs(ABS_X, 400).key(BTN_THUMB, 1).syn();
        joysticks->send(3, past);

        // Switched to it seven seconds later, the details count what it
        // sends from then on, from where the past left it.
        chooseDevice(3);
        // Three reports 4 ms apart. With the starting 400, the axis covers 400 to 500. The gap
        // from 2000 to 9000 lies before the watch, so it may show neither as an interval nor as a
        // pause.
        joysticks->send(3, EventScript()
                               .at(9000).abs(ABS_X, 500).syn()
                               .at(9004).abs(ABS_X, 450).syn()
                               .at(9008).key(BTN_TRIGGER, 1).syn());
        // Waits for the last event sent, so the earlier ones are in as well when the figures are
        // compared.
        QTRY_COMPARE(w->buttonGrid->cells().at(0).down, true);
        QCOMPARE(w->reportCountValue->text(), QStringLiteral("3"));
        QCOMPARE(w->clockStepsValue->text(), QStringLiteral("0"));
        QCOMPARE(w->lostValue->text(), QStringLiteral("0"));
        QCOMPARE(w->pausesValue->text(), QStringLiteral("0"));
        QCOMPARE(w->intervalP50Value->text(), QStringLiteral("4.000 ms"));
        QCOMPARE(cell(w, 0, 7), QStringLiteral("400")); // lowest
        QCOMPARE(cell(w, 0, 8), QStringLiteral("500")); // highest
        // Held since before the watch: down, never pressed within it.
        QCOMPARE(w->buttonGrid->cells().at(1), (ButtonGrid::Cell{"BTN_THUMB", true, 0, 0}));
    }

    // Presses the last button, so that its line also shows that the report reaches the end of the
    // list.
    void copyPutsTheReportOnTheClipboard()
    {
        DetailsWindow *w = open();
        joysticks->send(0, EventScript().at(1000).key(BTN_TRIGGER_HAPPY9, 1).syn());
        QTRY_VERIFY(w->buttonGrid->cells().back().down);
        // Emptied first, so that text left by something else cannot pass for the report.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(w->copyButton, Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        // The same text as the report, bar the seconds it covers.
        QString expected = ReportFormat::text(w->watch().snapshot());
        // The copy and the snapshot taken here are made at different moments, so the duration may
        // differ; it is cut from both before they are compared.
        const QRegularExpression seconds(QStringLiteral("over [0-9.]+ s"));
        // replace() changes the string in place, so it works on a copy: the checks below still
        // need the copied text whole.
        QCOMPARE(QString(copied).replace(seconds, "over"), expected.replace(seconds, "over"));
        QVERIFY(copied.contains(HotasName));
        QVERIFY(copied.contains(QRegularExpression(QStringLiteral("\nBTN_TRIGGER_HAPPY9 +yes +1 +0\n"))));
    }

    // The device is replaced before the window is opened, so these strings are the first it shows.
    // The newline becomes one U+FFFD, which keeps the name on one line.
    void deviceStringsArePlainText()
    {
        ScriptedJoysticks::Device d = hotas();
        d.info.description.name = "<b>Stick</b>\n<i>two</i>";
        d.info.description.uniq = "&amp;";
        joysticks->plug(0, d);
        DetailsWindow *w = open();
        const QString name = QStringLiteral("<b>Stick</b>\uFFFD<i>two</i>");
        QCOMPARE(w->nameValue->text(), name);
        QCOMPARE(w->statusLabel->text(), QStringLiteral("ID 0: ") + name);
        QCOMPARE(w->uniqValue->text(), QStringLiteral("&amp;"));
        // A QLabel guesses the format by default and would render the tags; plain text must be set
        // on each label that shows a device's strings.
        for (QLabel *label : {w->nameValue, w->statusLabel, w->uniqValue, w->notReadableLabel})
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // The driver is handed three verdicts, and only the unreadable node may appear, with its name,
    // the system's text for the error and the advice on access.
    void notReadableNodes()
    {
        // Only the node that cannot be opened, not the one read nor the
        // one that is no joystick.
        NodeStatus read, pad, keyboard;
        read.devnode = "/dev/input/event3";
        read.verdict = NodeStatus::Verdict::Joystick;
        pad.devnode = "/dev/input/event9";
        pad.name = "<Pad>";
        pad.verdict = NodeStatus::Verdict::Unreadable;
        pad.error = EACCES;
        keyboard.devnode = "/dev/input/event10";
        keyboard.verdict = NodeStatus::Verdict::NotJoystick;
        joysticks->nodeReports = {read, pad, keyboard};
        DetailsWindow *w = open();
        QCOMPARE(w->notReadableLabel->text(), QStringLiteral("/dev/input/event9 (<Pad>): %1\n  Fix: %2")
                                                  .arg(QString::fromLocal8Bit(std::strerror(EACCES)),
                                                       QString::fromUtf8(InputAccessFix)));
        // The label is not refreshed by clearing the list; choosing another ID makes the window
        // ask again.
        joysticks->nodeReports.clear();
        chooseDevice(1);
        QCOMPARE(w->notReadableLabel->text(), QStringLiteral("none"));
    }

    // The driver's observer is the sign that the window is reading: it is there while the window
    // is shown, gone once it is closed, and back when it opens again.
    void readsOnlyWhileShown()
    {
        DetailsWindow *w = open();
        QVERIFY(w->watch().active());
        QVERIFY(joysticks->observer(0));
        w->close();
        QVERIFY(!w->watch().active());
        QCOMPARE(joysticks->observer(0), nullptr);
        // Events now are for the main window's tick alone, which reads
        // too: stopped, any read would be the closed window's.
        mainWindow->tickTimer().stop();
        const int reads = joysticks->readCount;
        joysticks->send(0, EventScript().at(1000).key(BTN_TRIGGER, 1).syn());
        // Gives a notifier left behind by the closed window its chance to run; the read count must
        // not move even so.
        QCoreApplication::processEvents();
        QCOMPARE(joysticks->readCount, reads);

        // Shown again, it counts afresh.
        open();
        QVERIFY(joysticks->observer(0));
        // The press sent while the window was closed is not counted afterwards.
        QCOMPARE(w->buttonGrid->cells().at(0).presses, 0);
    }

    // The filled part is (value - minimum) / (maximum - minimum), kept between 0 and 1. For -16384
    // in -32768 to 32767 that is 16384 / 65535.
    void valueBar_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<double>("filled");
        QTest::newRow("bottom") << qint64(0) << qint64(0) << qint64(1023) << 0.0;
        QTest::newRow("top") << qint64(1023) << qint64(0) << qint64(1023) << 1.0;
        QTest::newRow("hat centred") << qint64(0) << qint64(-1) << qint64(1) << 0.5;
        QTest::newRow("signed 16 bits, a quarter")
            << qint64(-16384) << qint64(-32768) << qint64(32767) << 16384.0 / 65535.0;
        // The span is 4294967295, more than an int holds, which is why the columns are 64 bits
        // wide.
        QTest::newRow("full signed 32 bits") << qint64(INT_MAX) << qint64(INT_MIN) << qint64(INT_MAX) << 1.0;
        QTest::newRow("below its range") << qint64(-5) << qint64(0) << qint64(255) << 0.0;
        QTest::newRow("above its range") << qint64(300) << qint64(0) << qint64(255) << 1.0;
        // The span is 0 here; the bar must be empty and the division avoided.
        QTest::newRow("a range of one value") << qint64(7) << qint64(7) << qint64(7) << 0.0;
    }
    void valueBar()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, minimum);
        QFETCH(qint64, maximum);
        QFETCH(double, filled);
        QCOMPARE(ValueBarDelegate::fraction(value, minimum, maximum), filled);
    }

    void opensWithinTheScreen_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("HOTAS, 25 buttons") << "hotas";
        QTest::newRow("wheel, 79 buttons") << "wheel79";
    }
    // The device is plugged in before the details open, so the window's first size is already
    // chosen for all its buttons.
    void opensWithinTheScreen()
    {
        QFETCH(QString, fixture);
        joysticks->plug(0, ScriptedJoysticks::device(FixtureDevice::named(fixture.toStdString()), 3));
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        DetailsWindow *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect available = w->screen()->availableGeometry();
        // The frame is included, since a title bar off the screen could not be grabbed.
        QVERIFY2(available.contains(w->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                                .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())
                                .arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                                .arg(available.width()).arg(available.height())));
        // The commands stay in view, whatever the content.
        for (QPushButton *button : {w->resetButton, w->copyButton, w->closeButton}) {
            QVERIFY(button->isVisible());
            QVERIFY(w->rect().contains(QRect(button->mapTo(w, QPoint(0, 0)), button->size())));
            // The visible region leaves out what is clipped or covered, so equality means the
            // button shows in full.
            QVERIFY(button->visibleRegion().boundingRect() == button->rect());
        }
        // What does not fit scrolls: the last button's lamp comes into view.
        QScrollBar *bar = w->contentScroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        const QRect lamp = w->buttonGrid->lampRect(int(w->buttonGrid->cells().size()) - 1);
        const QWidget *viewport = w->contentScroll->viewport();
        // The lamp is mapped from the grid to the viewport, where scrolling shifts it; waited for,
        // as the layout may settle after the scroll.
        QTRY_VERIFY(viewport->rect().contains(QRect(w->buttonGrid->mapTo(viewport, lamp.topLeft()), lamp.size())));
    }

    // The long keys share their first 19 characters, and some share the end too: PREVGROUP and
    // NEXTGROUP differ only before "GROUP". Cutting them all at one fixed place would make some
    // look the same. The large font forces cuts on names that fit at 9 points.
    void buttonNamesTellButtonsApart_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("wheel, 79 buttons") << buttonNames("wheel79") << 9;
        QTest::newRow("wheel, 79 buttons, a large font") << buttonNames("wheel79") << 24;
        QTest::newRow("keys with long names")
            << QStringList{"KEY_KBDINPUTASSIST_PREV", "KEY_KBDINPUTASSIST_NEXT", "KEY_KBDINPUTASSIST_PREVGROUP",
                           "KEY_KBDINPUTASSIST_NEXTGROUP", "KEY_KBDINPUTASSIST_ACCEPT", "KEY_KBDINPUTASSIST_CANCEL",
                           "KEY_BRIGHTNESS_TOGGLE", "BTN_TRIGGER_HAPPY1", "BTN_TRIGGER_HAPPY10"}
            << 9;
        QTest::newRow("flight stick") << buttonNames("flightstick") << 9;
    }
    void buttonNamesTellButtonsApart()
    {
        QFETCH(QStringList, names);
        QFETCH(int, pointSize);
        ButtonGrid grid;
        // The font is set before the cells and the size, because how much of a name fits depends
        // on its metrics.
        grid.setFont(QFont(QStringLiteral("Liberation Sans"), pointSize));
        std::vector<ButtonGrid::Cell> cells;
        for (const QString &name : names)
            cells.push_back({name, false, 0, 0});
        grid.setCells(cells);
        // The grid stands in no layout here, so it has to be given its own size before places and
        // names are asked for.
        grid.resize(grid.sizeHint());

        QSet<QString> seen;
        for (int i = 0; i < names.size(); ++i) {
            const QString shown = grid.shownName(i);
            const QString why = names[i] + QStringLiteral(" shows as ") + shown;
            QVERIFY2(!seen.contains(shown), qPrintable(why + QStringLiteral(", as another button does")));
            seen << shown;
            // Whole, or cut in the middle: what is left of the end is the
            // name's own end.
            if (shown != names[i]) {
                // U+2026 is the ellipsis. The first and the last one found must be the same, so
                // there is exactly one cut.
                const qsizetype cut = shown.indexOf(QChar(0x2026));
                QVERIFY2(cut >= 0 && cut == shown.lastIndexOf(QChar(0x2026)), qPrintable(why));
                // For "KEY_KB…PREVGROUP" the cut is at 6: the name must start with the six
                // characters before it and end with "PREVGROUP". At least one character must
                // follow the ellipsis; none need come before it.
                QVERIFY2(cut < shown.size() - 1 && names[i].endsWith(shown.mid(cut + 1))
                             && names[i].startsWith(shown.left(cut)),
                         qPrintable(why));
            }
            // A text can be unique and still run out of its place, so the width is checked for
            // whole names and cut ones alike.
            QVERIFY2(grid.fontMetrics().horizontalAdvance(shown) <= grid.nameRect(i).width(), qPrintable(why));
        }
    }

    // The grid as painted: every name whole, its picture different from
    // every other's and ending inside its place. Keeps the picture in
    // buttongrid-wheel79.png in the working folder.
    void buttonGridPicture()
    {
        joysticks->plug(0, wheel79());
        DetailsWindow *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        ButtonGrid *grid = w->buttonGrid;
        QCOMPARE(grid->cells().size(), std::size_t(79));
        // Grabs the grid itself and not the window, so buttons scrolled out of view are in the
        // picture too.
        const QImage shot = grid->grab().toImage();
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("buttongrid-wheel79.png"));
        QVERIFY(shot.save(path));
        qInfo("The button grid: %s", qPrintable(path));

        // The colour an empty pixel has; anything else in a name's last column counts as ink.
        const QRgb background = grid->palette().color(QPalette::Window).rgb();
        QList<QImage> names;
        for (int i = 0; i < 79; ++i) {
            const QRect place = grid->nameRect(i);
            const QString name = grid->cells()[std::size_t(i)].name;
            // The names of a joystick's buttons fit whole.
            QCOMPARE(grid->shownName(i), name);
            QVERIFY2(grid->rect().contains(place), qPrintable(name));
            // Compared as pixels with every earlier name: two different texts could still be
            // painted alike if the drawing clipped them.
            const QImage picture = shot.copy(place);
            for (int j = 0; j < names.size(); ++j)
                QVERIFY2(picture != names[j],
                         qPrintable(name + QStringLiteral(" looks like ") + grid->cells()[std::size_t(j)].name));
            names << picture;
            // A name cut at the edge of its place leaves ink in the last column.
            for (int y = 0; y < picture.height(); ++y)
                QVERIFY2(picture.pixel(picture.width() - 1, y) == background, qPrintable(name));
        }
    }

    // A return to the same ID is a new start: the press counted before the device left is gone,
    // and the window watches the driver again without being reopened.
    void deviceLeavesAndReturns()
    {
        DetailsWindow *w = open();
        joysticks->send(0, EventScript().at(1000).key(BTN_TRIGGER, 1).syn());
        QTRY_COMPARE(w->buttonGrid->cells().at(0).presses, 1);
        joysticks->unplug(0);
        QTRY_COMPARE(w->statusLabel->text(), QStringLiteral("ID 0 holds no readable device."));
        QVERIFY(w->buttonGrid->cells().empty());
        joysticks->plug(0, hotas());
        QTRY_COMPARE(w->statusLabel->text(), QStringLiteral("ID 0: ") + HotasName);
        QCOMPARE(w->buttonGrid->cells().at(0).presses, 0);
        QVERIFY(joysticks->observer(0));
    }

    // "declared" is the line in the identity and "rows" the object names of the control rows. A
    // row needs the matching effect: without FF_GAIN there is no gainRow. commandRow comes with
    // any of them, and a device without force feedback has no part at all.
    void forceFeedbackPart_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("declared"); // the identity's line
        QTest::addColumn<QStringList>("rows"); // the rows shown, in order; none: the part is hidden
        QTest::addColumn<QStringList>("waveforms");
        QTest::addColumn<QStringList>("feels");

        QTest::newRow("rumble pad") << "rumblepad" << "FF_RUMBLE, FF_PERIODIC (FF_SINE), FF_GAIN; room for 16 effects"
                                    << QStringList{"rumbleRow", "periodicRow", "gainRow", "commandRow"}
                                    << QStringList{"FF_SINE"} << QStringList();
        QTest::newRow("wheel")
            << "ffwheel"
            << "FF_RUMBLE, FF_PERIODIC (FF_SQUARE, FF_TRIANGLE, FF_SINE, FF_SAW_UP, FF_SAW_DOWN), FF_CONSTANT, "
               "FF_SPRING, FF_FRICTION, FF_DAMPER, FF_INERTIA, FF_RAMP, FF_GAIN, FF_AUTOCENTER; room for 4 effects"
            << QStringList{"rumbleRow", "periodicRow", "constantRow", "rampRow", "feelRow", "gainRow", "autocenterRow", "commandRow"}
            << QStringList{"FF_SQUARE", "FF_TRIANGLE", "FF_SINE", "FF_SAW_UP", "FF_SAW_DOWN"}
            << QStringList{"springButton", "damperButton", "frictionButton", "inertiaButton"};
        // One effect is written in the singular, unlike the 16 and 4 above.
        QTest::newRow("one motor, no gain") << "onerumble" << "FF_RUMBLE; room for 1 effect"
                                            << QStringList{"rumbleRow", "commandRow"} << QStringList() << QStringList();
        QTest::newRow("flight stick") << "flightstick" << "none" << QStringList() << QStringList() << QStringList();
    }
    void forceFeedbackPart()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, declared);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, waveforms);
        QFETCH(QStringList, feels);

        joysticks->plug(0, ScriptedJoysticks::device(FixtureDevice::named(fixture.toStdString()), 3));
        DetailsWindow *w = open();
        ForceFeedbackPanel *part = w->forceFeedbackPanel;
        QCOMPARE(w->forceFeedbackValue->text(), declared);
        // Asked relative to the window, so the answer depends on the part's own state and not on
        // whether the window is on the screen yet.
        QCOMPARE(part->isVisibleTo(w), !rows.isEmpty());
        QCOMPARE(part->player() != nullptr, !rows.isEmpty());
        if (rows.isEmpty())
            return;
        QCOMPARE(part->player()->devnode(), std::string("/dev/input/event3"));
        // Showing the part makes a player but does not open the device node.
        QVERIFY(!part->player()->isOpen());

        // Takes the part's direct children whose object name ends in "Row", in child order, so the
        // comparison covers which rows show as well as their order. A new row needs such a name to
        // be seen here.
        const auto shown = [part] {
            QStringList names;
            for (QWidget *row : part->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (row->objectName().endsWith("Row") && row->isVisibleTo(part))
                    names << row->objectName();
            return names;
        };
        QCOMPARE(shown(), rows);
        // Nothing was asked, so nothing was said.
        QCOMPARE(part->outcomeLabel->text(), QString());
        // Closed, the part shows only its title; opened again, the same rows.
        part->setChecked(false);
        // Unchecking the part hides the rows, but not the part itself, which must stay in view to
        // be opened again.
        QCOMPARE(shown(), QStringList());
        QVERIFY(part->isVisibleTo(w));
        part->setChecked(true);
        QCOMPARE(shown(), rows);
        QStringList combo;
        for (int i = 0; i < part->waveformCombo->count(); ++i)
            combo << part->waveformCombo->itemText(i);
        QCOMPARE(combo, waveforms);
        QStringList feelButtons;
        // In the order spring, damper, friction, inertia, which is not the order of the declared
        // line. The buttons are checkable because each stands for a feel that is either on or off,
        // and all start off.
        for (QPushButton *b : {part->springButton, part->damperButton, part->frictionButton, part->inertiaButton}) {
            if (b->isVisibleTo(part))
                feelButtons << b->objectName();
            QVERIFY(b->isCheckable());
            QVERIFY(!b->isChecked());
        }
        QCOMPARE(feelButtons, feels);

        // Safe defaults: the rumble at half, every force at a quarter, half a
        // second, and no more than 5 s.
        QCOMPARE(part->strongSpin->value(), 50);
        QCOMPARE(part->weakSpin->value(), 50);
        QCOMPARE(part->periodicStrengthSpin->value(), 25);
        QCOMPARE(part->constantStrengthSpin->value(), 25);
        QCOMPARE(part->feelStrengthSpin->value(), 25);
        QCOMPARE(part->duration(), std::chrono::milliseconds(500));
        // 60 s is asked for on purpose: duration() must give 5000 ms however large the number
        // entered.
        part->durationSpin->setValue(60);
        QCOMPARE(part->duration(), std::chrono::milliseconds(5000));
    }

    void newPlayerForEachDevice()
    {
        joysticks->plug(0, ScriptedJoysticks::device(FixtureDevice::named("rumblepad"), 3));
        DetailsWindow *w = open();
        ForceFeedbackPanel *part = w->forceFeedbackPanel;
        // A QPointer turns null when its object is deleted. A plain pointer could not show that,
        // and a new player might even get the old address.
        QPointer<ForceFeedbackPlayer> pad = part->player();
        QVERIFY(pad);

        // The wheel takes the ID: the pad's player goes, the wheel's comes.
        joysticks->plug(0, ScriptedJoysticks::device(FixtureDevice::named("ffwheel"), 4));
        // The change is noticed on a refresh, so it is waited for; once the old player is gone,
        // the new one must already be there.
        QTRY_VERIFY(pad.isNull());
        QVERIFY(part->player());
        QCOMPARE(part->player()->devnode(), std::string("/dev/input/event4"));
        QVERIFY(part->constantRow->isVisibleTo(w) && part->feelRow->isVisibleTo(w));

        // The same wheel plugged in again is another device.
        QPointer<ForceFeedbackPlayer> wheel = part->player();
        // The same fixture at the same node, so neither name nor path tells the two apart; only
        // the loss of the old player shows that a new one was made.
        joysticks->plug(0, ScriptedJoysticks::device(FixtureDevice::named("ffwheel"), 4));
        QTRY_VERIFY(wheel.isNull());
        QVERIFY(part->player());

        // No force feedback, no part.
        joysticks->plug(0, hotas());
        // The part hides and its player goes with it, so none is left for a device that is no
        // longer at the ID.
        QTRY_VERIFY(!part->isVisibleTo(w));
        QVERIFY(!part->player());
        chooseDevice(5);
        QVERIFY(!part->player());
    }
};

// Supplies the application object for the windows, the clipboard and the event loop that the
// waiting checks run.
QTEST_MAIN(TestDetailsWindow)
#include "tst_detailswindow.moc"
