// The device details window over a scripted device tap: the menu command,
// one instance, following the main window's ID, every axis and button,
// events reaching the figures, Reset, Copy, plain device strings, the
// unreadable nodes, and reading only while shown.
#include "detailswindow.h"
#include "form1.h"
#include "reportformat.h"
#include "scripteddevicetap.h"
#include "scriptedjoystickservice.h"
#include "valuebardelegate.h"

#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

#include <linux/input.h>

#include <memory>

namespace {

// A HOTAS throttle with four axes and 25 buttons, 0x12c to 0x12e unnamed.
ScriptedDeviceTap::Device hotas()
{
    ScriptedDeviceTap::Device d;
    d.info.devnode = "/dev/input/event3";
    d.info.udevKinds = {"joystick"};
    d.info.driver = "usbhid";
    DeviceDescription &desc = d.info.description;
    desc.name = "Test HOTAS";
    desc.phys = "usb-0000:00:14.0-4/input0";
    desc.id.bustype = BUS_USB;
    desc.id.vendor = 0x16c0;
    desc.id.product = 0x05e1;
    desc.id.version = 0x0111;
    desc.axes = {{ABS_X, 0, 1023, 3, 15, 0}, {ABS_Y, 0, 1023, 3, 15, 0}, {ABS_THROTTLE, 0, 65535, 255, 0, 0},
                 {ABS_HAT0X, -1, 1, 0, 0, 0}};
    for (unsigned code = BTN_TRIGGER; code <= BTN_DEAD; ++code)
        desc.keys.push_back(code);
    for (unsigned code = BTN_TRIGGER_HAPPY1; code <= BTN_TRIGGER_HAPPY9; ++code)
        desc.keys.push_back(code);
    d.abs = {{ABS_X, 512}, {ABS_Y, 500}, {ABS_THROTTLE, 0}, {ABS_HAT0X, 0}};
    return d;
}

input_event ev(std::int64_t ms, unsigned type, unsigned code, int value)
{
    return ScriptedDeviceTap::event(ms * 1000, type, code, value);
}

} // namespace

class TestDetailsWindow : public QObject
{
    Q_OBJECT

private:
    ScriptedJoystickService service;
    std::unique_ptr<ScriptedDeviceTap> tap;
    std::unique_ptr<TForm1> form;

    DetailsWindow *open()
    {
        form->DeviceDetails1->trigger();
        return form->DetailsForm;
    }
    void chooseDevice(int index)
    {
        form->JIDCB->setCurrentIndex(index);
        emit form->JIDCB->activated(index);
    }
    static QString cell(DetailsWindow *w, int row, int column)
    {
        return w->axesTable->model()->index(row, column).data().toString();
    }
    static int bar(DetailsWindow *w, int row, int role)
    {
        return w->axesTable->model()->index(row, 1).data(role).toInt();
    }

private slots:
    void init()
    {
        service = ScriptedJoystickService();
        tap = std::make_unique<ScriptedDeviceTap>();
        tap->plug(0, hotas());
        form = std::make_unique<TForm1>(service, tap.get());
    }
    void cleanup()
    {
        form.reset();
        tap.reset();
    }

    void menuCommandOpensOneWindow()
    {
        const QList<QAction *> file = form->File1->actions();
        QCOMPARE(file.size(), 2);
        QCOMPARE(file[0], form->DeviceDetails1);
        QCOMPARE(file[1], form->Quit1);
        QCOMPARE(form->DeviceDetails1->text(), QStringLiteral("Device Details..."));
        QCOMPARE(form->DeviceDetails1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QVERIFY(!form->DetailsForm);

        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
        DetailsWindow *w = form->DetailsForm;
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QVERIFY(w->isWindow());
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QCOMPARE(w->windowTitle(), QStringLiteral("Device Details"));
        QVERIFY(form->isEnabled());

        // Again: the same window, raised, not a second one.
        w->close();
        QCOMPARE(open(), w);
        QVERIFY(w->isVisible());
        QCOMPARE(open(), w);
        QCOMPARE(form->findChildren<DetailsWindow *>().size(), 1);
    }

    void withoutATapTheCommandIsOff()
    {
        TForm1 plain(service);
        QVERIFY(!plain.DeviceDetails1->isEnabled());
        plain.DeviceDetails1Click();
        QVERIFY(!plain.DetailsForm);
    }

    void followsTheSelectedId()
    {
        DetailsWindow *w = open();
        QCOMPARE(w->statusLabel->text(), QStringLiteral("ID 0: Test HOTAS"));
        QCOMPARE(w->nameValue->text(), QStringLiteral("Test HOTAS"));

        chooseDevice(3);
        QCOMPARE(w->id(), 3u);
        QCOMPARE(w->statusLabel->text(), QStringLiteral("ID 3 holds no readable device."));
        QCOMPARE(w->nameValue->text(), QString());
        QCOMPARE(w->axesTable->model()->rowCount(), 0);
        QVERIFY(w->buttonGrid->cells().empty());

        // A device arriving at the ID shows on the next refresh.
        ScriptedDeviceTap::Device pad = hotas();
        pad.info.description.name = "Arrived";
        tap->plug(3, pad);
        QTRY_COMPARE(w->statusLabel->text(), QStringLiteral("ID 3: Arrived"));
        chooseDevice(0);
        QCOMPARE(w->statusLabel->text(), QStringLiteral("ID 0: Test HOTAS"));
    }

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

    void everyAxisAndButton()
    {
        DetailsWindow *w = open();
        QCOMPARE(w->axesTable->model()->rowCount(), 4);
        const QStringList names{"ABS_X", "ABS_Y", "ABS_THROTTLE", "ABS_HAT0X"};
        for (int row = 0; row < 4; ++row)
            QCOMPARE(cell(w, row, 0), names[row]);
        // Min, max, fuzz, flat, resolution of the throttle.
        QCOMPARE(QStringList({cell(w, 2, 2), cell(w, 2, 3), cell(w, 2, 4), cell(w, 2, 5), cell(w, 2, 6)}),
                 QStringList({"0", "65535", "255", "0", "0"}));
        QCOMPARE(bar(w, 0, ValueBarDelegate::MinimumRole), 0);
        QCOMPARE(bar(w, 0, ValueBarDelegate::MaximumRole), 1023);
        QCOMPARE(bar(w, 0, ValueBarDelegate::ValueRole), 512);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("512"));
        QCOMPARE(w->axesTable->itemDelegateForColumn(1)->metaObject()->className(), "ValueBarDelegate");

        const std::vector<ButtonGrid::Cell> &cells = w->buttonGrid->cells();
        QCOMPARE(cells.size(), std::size_t(25));
        QCOMPARE(cells.front().name, QStringLiteral("BTN_TRIGGER"));
        QCOMPARE(cells[12].name, QStringLiteral("0x12c"));
        QCOMPARE(cells[15].name, QStringLiteral("BTN_DEAD"));
        QCOMPARE(cells.back().name, QStringLiteral("BTN_TRIGGER_HAPPY9"));

        // All of them show, each lamp inside the grid and none on another.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->buttonsScroll->verticalScrollBar()->maximum() == 0);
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
        tap->send(0, {ev(1000, EV_KEY, BTN_TRIGGER, 1), ev(1000, EV_ABS, ABS_X, 600), ev(1000, EV_SYN, SYN_REPORT, 0),
                      ev(1005, EV_KEY, BTN_TRIGGER, 0), ev(1005, EV_ABS, ABS_X, 300), ev(1005, EV_SYN, SYN_REPORT, 0),
                      ev(1010, EV_KEY, BTN_THUMB, 1), ev(1010, EV_SYN, SYN_REPORT, 0)});
        // Read as the pipe turns readable, shown on the next refresh.
        QTRY_COMPARE(w->buttonGrid->cells().at(1).down, true);
        const std::vector<ButtonGrid::Cell> &cells = w->buttonGrid->cells();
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
        QCOMPARE(w->buttonGrid->cells().at(0), (ButtonGrid::Cell{"BTN_TRIGGER", false, 0, 0}));
        QCOMPARE(w->buttonGrid->cells().at(1), (ButtonGrid::Cell{"BTN_THUMB", true, 0, 0}));
        QCOMPARE(cell(w, 0, 7), QStringLiteral("300"));
        QCOMPARE(cell(w, 0, 8), QStringLiteral("300"));
        QCOMPARE(cell(w, 0, 11), QStringLiteral("0"));
        QCOMPARE(w->reportCountValue->text(), QStringLiteral("0"));
        QCOMPARE(w->intervalP50Value->text(), QStringLiteral("-"));

        tap->send(0, {ev(1100, EV_SYN, SYN_DROPPED, 0)});
        QTRY_COMPARE(w->lostValue->text(), QStringLiteral("1"));
    }

    void copyPutsTheReportOnTheClipboard()
    {
        DetailsWindow *w = open();
        tap->send(0, {ev(1000, EV_KEY, BTN_TRIGGER_HAPPY9, 1), ev(1000, EV_SYN, SYN_REPORT, 0)});
        QTRY_VERIFY(w->buttonGrid->cells().back().down);
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(w->copyButton, Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        // The same text as the report, bar the seconds it covers.
        QString expected = ReportFormat::text(w->watch().report());
        const QRegularExpression seconds(QStringLiteral("over [0-9.]+ s"));
        QCOMPARE(QString(copied).replace(seconds, "over"), expected.replace(seconds, "over"));
        QVERIFY(copied.contains(QStringLiteral("Test HOTAS")));
        QVERIFY(copied.contains(QRegularExpression(QStringLiteral("\nBTN_TRIGGER_HAPPY9 +yes +1 +0\n"))));
    }

    void deviceStringsArePlainText()
    {
        ScriptedDeviceTap::Device d = hotas();
        d.info.description.name = "<b>Stick</b>\n<i>two</i>";
        d.info.description.uniq = "&amp;";
        tap->plug(0, d);
        DetailsWindow *w = open();
        const QString name = QStringLiteral("<b>Stick</b>\uFFFD<i>two</i>");
        QCOMPARE(w->nameValue->text(), name);
        QCOMPARE(w->statusLabel->text(), QStringLiteral("ID 0: ") + name);
        QCOMPARE(w->uniqValue->text(), QStringLiteral("&amp;"));
        for (QLabel *label : {w->nameValue, w->statusLabel, w->uniqValue, w->notReadableLabel})
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void notReadableNodes()
    {
        // Only the node that cannot be opened, not the one read nor the
        // one that is no joystick.
        NodeReport read, pad, keyboard;
        read.devnode = "/dev/input/event3";
        read.verdict = NodeReport::Verdict::Joystick;
        pad.devnode = "/dev/input/event9";
        pad.name = "<Pad>";
        pad.verdict = NodeReport::Verdict::Unreadable;
        pad.error = EACCES;
        keyboard.devnode = "/dev/input/event10";
        keyboard.verdict = NodeReport::Verdict::NotJoystick;
        tap->nodeReports = {read, pad, keyboard};
        DetailsWindow *w = open();
        QCOMPARE(w->notReadableLabel->text(), QStringLiteral("/dev/input/event9 (<Pad>): %1\n  Fix: %2")
                                                  .arg(QString::fromLocal8Bit(std::strerror(EACCES)),
                                                       QString::fromUtf8(InputAccessFix)));
        tap->nodeReports.clear();
        chooseDevice(1);
        QCOMPARE(w->notReadableLabel->text(), QStringLiteral("none"));
    }

    void readsOnlyWhileShown()
    {
        DetailsWindow *w = open();
        QVERIFY(w->watch().active());
        QVERIFY(tap->observer(0));
        w->close();
        QVERIFY(!w->watch().active());
        QCOMPARE(tap->observer(0), nullptr);
        // Events now are for the main window's tick alone.
        const int reads = tap->readCount;
        tap->send(0, {ev(1000, EV_KEY, BTN_TRIGGER, 1), ev(1000, EV_SYN, SYN_REPORT, 0)});
        QCoreApplication::processEvents();
        QCOMPARE(tap->readCount, reads);

        // Shown again, it counts afresh.
        open();
        QVERIFY(tap->observer(0));
        QCOMPARE(w->buttonGrid->cells().at(0).presses, 0);
    }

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
        QTest::newRow("full signed 32 bits") << qint64(INT_MAX) << qint64(INT_MIN) << qint64(INT_MAX) << 1.0;
        QTest::newRow("below its range") << qint64(-5) << qint64(0) << qint64(255) << 0.0;
        QTest::newRow("above its range") << qint64(300) << qint64(0) << qint64(255) << 1.0;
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

    void deviceLeavesAndReturns()
    {
        DetailsWindow *w = open();
        tap->send(0, {ev(1000, EV_KEY, BTN_TRIGGER, 1), ev(1000, EV_SYN, SYN_REPORT, 0)});
        QTRY_COMPARE(w->buttonGrid->cells().at(0).presses, 1);
        tap->unplug(0);
        QTRY_COMPARE(w->statusLabel->text(), QStringLiteral("ID 0 holds no readable device."));
        QVERIFY(w->buttonGrid->cells().empty());
        tap->plug(0, hotas());
        QTRY_COMPARE(w->statusLabel->text(), QStringLiteral("ID 0: Test HOTAS"));
        QCOMPARE(w->buttonGrid->cells().at(0).presses, 0);
        QVERIFY(tap->observer(0));
    }
};

QTEST_MAIN(TestDetailsWindow)
#include "tst_detailswindow.moc"
