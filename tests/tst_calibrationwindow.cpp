// The Calibration part of the details window against an emulated wheel,
// seen through what its node holds and recorded: a worn pedal proposed,
// edited, applied and reverted, every value exactly as first seen after;
// the figures before and after; the hwdb file saved and its commands;
// refusals in words; and a replayed recording with nothing to calibrate.
// Runs under umockdev-wrapper. With CALIBRATION_KEEP_SHOTS=DIR it keeps
// the pictures of the part for the manual there: calibration-before.png
// (values proposed) and calibration-after.png (applied, pressed again).
// glib names a struct member "signals", which Qt defines as a keyword:
// umockdev (and with it glib) comes before any Qt header.
#include <umockdev.h>

#include "calibrationpanel.h"
#include "umockdevguard.h"
#include "detailswindow.h"
#include "emulatedevdevnode.h"
#include "evdevjoysticks.h"
#include "recordedjoysticks.h"

#include <QFile>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <linux/input.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int Patience = 15000;

using Axis = DeviceDescription::Axis;
using Column = CalibrationPanel::Column;

// Every axis as EVIOCGABS answers on a descriptor of the test's own.
std::map<unsigned, Axis> nodeAxes(const std::string &devnode, const DeviceDescription &device)
{
    std::map<unsigned, Axis> axes;
    const int fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    for (const Axis &axis : device.axes) {
        input_absinfo info{};
        if (fd >= 0 && ::ioctl(fd, EVIOCGABS(axis.code), &info) == 0)
            axes[axis.code] = {axis.code, info.minimum, info.maximum, info.fuzz, info.flat, info.resolution};
    }
    if (fd >= 0)
        ::close(fd);
    return axes;
}

std::map<unsigned, Axis> byCode(const std::vector<Axis> &axes)
{
    std::map<unsigned, Axis> map;
    for (const Axis &axis : axes)
        map[axis.code] = axis;
    return map;
}

} // namespace

class TestCalibrationWindow : public QObject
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
        m_node.reset();
        g_object_unref(m_testbed);
        m_testbed = nullptr;
    }

    void wornPedalAppliedThenReverted();
    void refusalsInWords();
    void replayHasNothingToCalibrate();

private:
    CalibrationPanel *openOnWheel();
    // The accelerator, resting at 235 (92 %), pressed as far as it goes
    // (8, 3 %) and let go.
    void pressPedal();
    QString cell(unsigned code, Column column) const;
    void refreshUntil(const std::function<bool()> &done);
    void keepShot(const QString &name) const;
    // Each text of the table fits its cell, wrapped at its width.
    static void figuresShowWhole(const CalibrationPanel *part);

    UMockdevTestbed *m_testbed = nullptr;
    std::unique_ptr<EmulatedEvdevNode> m_node;
    std::unique_ptr<EvdevJoysticks> m_joysticks;
    std::unique_ptr<DetailsWindow> m_window;
    DeviceDescription m_first;
};

CalibrationPanel *TestCalibrationWindow::openOnWheel()
{
    const FixtureDevice wheel = FixtureDevice::named("wheel");
    m_first = wheel.description();
    m_node = std::make_unique<EmulatedEvdevNode>(m_testbed, wheel, 3);
    if (!m_node->ok())
        qFatal("%s", m_node->error().c_str());
    // A worn accelerator rests short of its end.
    EventScript::Report rest;
    rest.events = {{EV_ABS, ABS_Z, 235}};
    m_node->send(rest);
    m_joysticks = std::make_unique<EvdevJoysticks>();
    m_window = std::make_unique<DetailsWindow>(*m_joysticks);
    m_window->setId(0);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    m_window->openCalibration();
    CalibrationPanel *part = m_window->calibrationPanel;
    return part->isVisible() && part->writer() ? part : nullptr;
}

void TestCalibrationWindow::pressPedal()
{
    for (int value = 235; value >= 8; value -= 9) {
        EventScript::Report r;
        r.events = {{EV_ABS, ABS_Z, std::max(value, 8)}};
        m_node->send(r);
    }
    for (int value = 8; value <= 235; value += 9) {
        EventScript::Report r;
        r.events = {{EV_ABS, ABS_Z, std::min(value, 235)}};
        m_node->send(r);
    }
    EventScript::Report end;
    end.events = {{EV_ABS, ABS_Z, 8}};
    m_node->send(end);
    end.events = {{EV_ABS, ABS_Z, 235}};
    m_node->send(end);
}

QString TestCalibrationWindow::cell(unsigned code, Column column) const
{
    const CalibrationPanel *part = m_window->calibrationPanel;
    const int row = part->rowOf(code);
    const QTableWidgetItem *item = row < 0 ? nullptr : part->axesTable->item(row, column);
    return item ? item->text() : QString();
}

void TestCalibrationWindow::refreshUntil(const std::function<bool()> &done)
{
    QTRY_VERIFY_WITH_TIMEOUT((m_window->refresh(), done()), Patience);
}

void TestCalibrationWindow::keepShot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("CALIBRATION_KEEP_SHOTS");
    if (!dir.isEmpty() && !m_window->calibrationPanel->grab().save(dir + QLatin1Char('/') + name))
        qWarning("cannot write %s in %s", qPrintable(name), qPrintable(dir));
}

void TestCalibrationWindow::figuresShowWhole(const CalibrationPanel *part)
{
    const QTableWidget *table = part->axesTable;
    const QFontMetrics metrics = table->fontMetrics();
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            if (!item || item->text().isEmpty())
                continue;
            const int width = table->columnWidth(column) - 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
            const QRect needed = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, item->text());
            QVERIFY2(needed.width() <= width && needed.height() <= table->rowHeight(row),
                     qPrintable(QStringLiteral("%1: %2x%3 in %4x%5").arg(item->text()).arg(needed.width())
                                    .arg(needed.height()).arg(width).arg(table->rowHeight(row))));
        }
    }
    // The table shows every row, without a scroll bar of its own.
    QCOMPARE(table->verticalScrollBar()->maximum(), 0);
}

void TestCalibrationWindow::wornPedalAppliedThenReverted()
{
    CalibrationPanel *part = openOnWheel();
    QVERIFY(part);
    QVERIFY(m_window->watch().checksWanted());
    QVERIFY(part->noteLabel->text().contains(QStringLiteral("until the device is unplugged")));
    pressPedal();
    refreshUntil([&] { return cell(ABS_Z, Column::MeasuredColumn) == QStringLiteral("reaches 3\u201392 %"); });
    QCOMPARE(cell(ABS_Z, Column::NowColumn), QStringLiteral("0\u2013255, fuzz 0, flat 0"));
    QCOMPARE(cell(ABS_Z, Column::FirstSeenColumn), QStringLiteral("0\u2013255, fuzz 0, flat 0"));
    // The wheel has not turned: it is told what to do first.
    QVERIFY2(cell(ABS_X, Column::MeasuredColumn).contains(QStringLiteral("; first: ")),
             qPrintable(cell(ABS_X, Column::MeasuredColumn)));

    QTest::mouseClick(part->proposeButton, Qt::LeftButton);
    QCOMPARE(part->valueBox(ABS_Z, Column::MinimumColumn)->value(), 8);
    QCOMPARE(part->valueBox(ABS_Z, Column::MaximumColumn)->value(), 235);
    QCOMPARE(part->valueBox(ABS_Z, Column::FuzzColumn)->value(), 0);
    QVERIFY(part->valueBox(ABS_Z, Column::FlatColumn)->isEnabled());
    QVERIFY(!part->valueBox(ABS_X, Column::MinimumColumn)->isEnabled());
    QVERIFY(part->applyButton->isEnabled());
    keepShot(QStringLiteral("calibration-before.png"));

    // A value edited out of its rules is refused before anything is sent.
    part->valueBox(ABS_Z, Column::MinimumColumn)->setValue(240);
    QTest::mouseClick(part->applyButton, Qt::LeftButton);
    QCOMPARE(part->outcomeLabel->text(), QStringLiteral("ABS_Z's minimum 240 is not below its maximum 235."));
    QVERIFY(m_node->absRequests().empty());

    // The user's own flat goes with the proposed range.
    part->valueBox(ABS_Z, Column::MinimumColumn)->setValue(8);
    part->valueBox(ABS_Z, Column::FlatColumn)->setValue(2);
    QTest::mouseClick(part->applyButton, Qt::LeftButton);
    QVERIFY2(part->outcomeLabel->text().startsWith(QStringLiteral("ABS_Z set. They hold for every program")),
             qPrintable(part->outcomeLabel->text()));
    const Axis applied{ABS_Z, 8, 235, 0, 2, 0};
    QCOMPARE(m_node->absRequests().size(), std::size_t(1));
    std::map<unsigned, Axis> now = nodeAxes(m_node->devnode(), m_first);
    QCOMPARE(now[ABS_Z], applied);
    // The reading side scales by the new range: the window shows it, and
    // the first-seen values stay.
    m_window->refresh();
    QCOMPARE(*m_window->watch().snapshot().info.description.axis(ABS_Z), applied);
    QCOMPARE(cell(ABS_Z, Column::NowColumn), QStringLiteral("8\u2013235, fuzz 0, flat 2"));
    QCOMPARE(cell(ABS_Z, Column::FirstSeenColumn), QStringLiteral("0\u2013255, fuzz 0, flat 0"));

    // The checks start afresh: pressed again, the pedal reaches its ends.
    QCOMPARE(cell(ABS_Z, Column::MeasuredColumn),
             QStringLiteral("reaches 3\u201392 % \u2192 100\u2013100 %; first: Push each pedal to its end"));
    pressPedal();
    refreshUntil([&] {
        return cell(ABS_Z, Column::MeasuredColumn) == QStringLiteral("reaches 3\u201392 % \u2192 0\u2013100 %");
    });
    // The axes left alone show their figures only.
    QCOMPARE(cell(ABS_Y, Column::MeasuredColumn), QStringLiteral("reaches 100\u2013100 %; first: Push each pedal to its end"));
    keepShot(QStringLiteral("calibration-after.png"));
    // The part fits a screen 1024 wide, and every figure shows whole, on
    // as many lines as it takes.
    QVERIFY2(m_window->sizeHint().width() <= 1024, qPrintable(QString::number(m_window->sizeHint().width())));
    figuresShowWhole(part);

    // Saved, for udev to apply at every plug-in.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wheel.hwdb"));
    QVERIFY(part->saveTo(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(QStringLiteral("evdev:input:b0003v046DpC24F*")), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains(QStringLiteral(" EVDEV_ABS_02=8:235:0:0:2")), qPrintable(lines.join('\n')));
    QVERIFY(part->installLabel->isVisibleTo(m_window.get()));
    QCOMPARE(part->installLabel->text(),
             QStringLiteral("To give the device these values at every plug-in, run as root:\n    cp %1 "
                            "/etc/udev/hwdb.d/wheel.hwdb\n    systemd-hwdb update\n    udevadm trigger /dev/input/event3")
                 .arg(path));
    QCOMPARE(m_node->absRequests().size(), std::size_t(1));

    QTest::mouseClick(part->revertButton, Qt::LeftButton);
    QCOMPARE(part->outcomeLabel->text(),
             QStringLiteral("ABS_Z set. Back to the values the device had when first seen."));
    QCOMPARE(m_node->absRequests().size(), std::size_t(2));
    QCOMPARE(nodeAxes(m_node->devnode(), m_first), byCode(m_first.axes));
    m_window->refresh();
    QCOMPARE(m_window->watch().snapshot().info.description.axes, m_first.axes);
    QCOMPARE(cell(ABS_Z, Column::NowColumn), QStringLiteral("0\u2013255, fuzz 0, flat 0"));

    // Hidden and shown again, the device keeps what it first had.
    m_window->hide();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(byCode(part->writer()->firstSeen().axes), byCode(m_first.axes));
}

void TestCalibrationWindow::refusalsInWords()
{
    CalibrationPanel *part = openOnWheel();
    QVERIFY(part);
    QTest::mouseClick(part->applyButton, Qt::LeftButton); // disabled: nothing proposed yet
    QVERIFY(part->outcomeLabel->text().isEmpty());
    QTest::mouseClick(part->proposeButton, Qt::LeftButton);
    QCOMPARE(part->outcomeLabel->text(),
             QStringLiteral("No axis has figures to calibrate from yet: do first what the Measured column says."));
    pressPedal();
    refreshUntil([&] { return cell(ABS_Z, Column::MeasuredColumn) == QStringLiteral("reaches 3\u201392 %"); });
    QTest::mouseClick(part->proposeButton, Qt::LeftButton);
    m_node->unplug();
    QTest::mouseClick(part->applyButton, Qt::LeftButton);
    QCOMPARE(part->outcomeLabel->text(), QStringLiteral("Nothing changed: the device at /dev/input/event3 left."));
    QTest::mouseClick(part->revertButton, Qt::LeftButton);
    QCOMPARE(part->outcomeLabel->text(), QStringLiteral("Nothing changed: the device at /dev/input/event3 left."));
    QVERIFY(m_node->absRequests().empty());
}

void TestCalibrationWindow::replayHasNothingToCalibrate()
{
    Recording recording;
    recording.description = FixtureDevice::named("wheel").description();
    for (const Axis &axis : recording.description.axes)
        recording.axisStarts.push_back({axis.code, axis.minimum, Recording::StartFrom::Middle});
    RecordedJoysticks replay(recording, "/tmp/wheel.evemu");
    DetailsWindow window(replay);
    window.setId(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openCalibration();
    CalibrationPanel *part = window.calibrationPanel;
    QVERIFY(!part->writer());
    QVERIFY(part->nothingLabel->isVisible());
    QCOMPARE(part->nothingLabel->text(), QStringLiteral("A replayed recording has nothing to calibrate: its axis "
                                                        "values are those it was recorded with."));
    QVERIFY(!part->controls->isVisible());
}

QTEST_MAIN(TestCalibrationWindow)
#include "tst_calibrationwindow.moc"
