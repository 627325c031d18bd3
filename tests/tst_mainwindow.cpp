/*
 * Drives a real MainWindow with a ScriptedJoysticks object and checks what a user would see:
 * layout, captions, status text, hints, repaints and error reports. Before each test, and each
 * data row, init() resets the script and builds a new window; cleanup() then closes any open
 * report and destroys the window. Tests change the joysticks member, call tick() and read the
 * widgets back. The window's own timer also ticks whenever the event loop runs, so tests that
 * count calls or paints either stop it or stay out of the event loop.
 */
#include "application.h"
#include "errorbox.h"
#include "mainwindow.h"
#include "lamp.h"
#include "stripchart.h"
#include "scriptedjoysticks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <cstdlib>
#include <memory>

using Calls = std::vector<std::string>;
// addColumn() and QFETCH pass values through Qt's metatype system, which has to know this type
// before tickOrder_data() can use it as a column.
Q_DECLARE_METATYPE(Calls)

// Counts the paint events every widget of a window receives, by name or,
// for the unnamed, by class.
class PaintCounter : public QObject
{
public:
    // Filters go on the widgets that exist at this moment, so widgets created later are not
    // counted. Qt drops the filters when the counter is destroyed, which lets a test keep it as a
    // local variable.
    explicit PaintCounter(QWidget *window)
    {
        window->installEventFilter(this);
        for (QWidget *widget : window->findChildren<QWidget *>())
            widget->installEventFilter(this);
    }

    // Widgets with the same key are added together: a count of 1 under a class name means that a
    // single widget of that class was painted once. QMap keeps the keys sorted, and the expected
    // lists rely on that order.
    QMap<QString, int> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString name = watched->objectName();
            ++painted[name.isEmpty() ? QString::fromLatin1(watched->metaObject()->className()) : name];
        }
        // Returning false passes the event on; true would swallow it and the widget would not be
        // painted.
        return false;
    }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Declared before mainWindow and so destroyed after it, because the window reads this object
    // on its ticks.
    ScriptedJoysticks joysticks;
    std::unique_ptr<MainWindow> mainWindow;

    void tick() { mainWindow->tick(); }
    void chooseDevice(int index)
    {
        // The index is set before the signal goes out, so a slot that asks the combo for its
        // current index gets the new one. setCurrentIndex() alone does not emit activated().
        mainWindow->idCombo()->setCurrentIndex(index);
        emit mainWindow->idCombo()->activated(index); // as a user's choice does
    }
    static void closeReport()
    {
        // openBox() is null when no report is open, and deleting null does nothing, so cleanup()
        // can call this after every test.
        delete ErrorBox::openBox();
    }

private slots:
    void init()
    {
        joysticks = ScriptedJoysticks();
        mainWindow = std::make_unique<MainWindow>(joysticks, joysticks);
    }
    void cleanup()
    {
        // QTest calls cleanup() after a failed test too, so a report left open by one test cannot
        // be mistaken for the next one's.
        closeReport();
        mainWindow.reset();
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");

        QTest::newRow("idGroup") << "idGroup" << "centralwidget" << QRect(4, 0, 401, 73) << "Joystick ID";
        QTest::newRow("statusLabel") << "statusLabel" << "idGroup" << QRect(8, 49, 112, 16) << "Status : Unknown";
        QTest::newRow("idCombo") << "idCombo" << "idGroup" << QRect(8, 17, 145, 22) << "";
        QTest::newRow("buttonsBox") << "buttonsBox" << "centralwidget" << QRect(4, 72, 401, 49)
                                    << "Buttons  (Up to 16 tested)";
        QTest::newRow("axisGroup") << "axisGroup" << "centralwidget" << QRect(4, 120, 610, 265)
                                   << "Axis (Up To 4 Tested)";
        QTest::newRow("chartView") << "chartView" << "axisGroup" << QRect(8, 18, 593, 239) << "";
        QTest::newRow("legendGroup") << "legendGroup" << "centralwidget" << QRect(408, 0, 81, 121) << "Legend";
        QTest::newRow("xLegendLabel") << "xLegendLabel" << "legendGroup" << QRect(8, 17, 49, 16) << "X - Axis";
        QTest::newRow("yLegendLabel") << "yLegendLabel" << "legendGroup" << QRect(7, 44, 50, 16) << "Y - Axis";
        QTest::newRow("zLegendLabel") << "zLegendLabel" << "legendGroup" << QRect(8, 70, 62, 16) << "Z - Thrust";
        QTest::newRow("rLegendLabel") << "rLegendLabel" << "legendGroup" << QRect(7, 97, 69, 16) << "R - Rudder";
        QTest::newRow("povGroup") << "povGroup" << "centralwidget" << QRect(492, 0, 121, 121) << "POV Hat";
        QTest::newRow("povView") << "povView" << "povGroup" << QRect(8, 18, 105, 95) << "";
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);

        // The search covers the whole widget tree by object name, so the parent is checked
        // separately. Renaming a widget breaks its row.
        auto *widget = mainWindow->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Labels size themselves to their captions, which in the window
            // font measure 16 high and about as wide as laid out originally.
            QCOMPARE(label->pos(), geometry.topLeft());
            QCOMPARE(label->size(), label->sizeHint());
            QCOMPARE(label->height(), geometry.height());
            // The division is in whole pixels: a label laid out 112 wide may differ by 11, one of
            // 49 by 4.
            QVERIFY2(qAbs(label->width() - geometry.width()) <= geometry.width() / 10,
                     qPrintable(QString::number(label->width())));
            QCOMPARE(label->text(), caption);
            // right() is x + width - 1, so it must stay below the parent's width for the last
            // column of the label to lie inside the group.
            QVERIFY(label->geometry().right() < label->parentWidget()->width());
        } else {
            QCOMPARE(widget->geometry(), geometry);
        }
        // Captions are compared for labels and group boxes alone; the rows of other widgets leave
        // the column empty.
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            QCOMPARE(box->title(), caption);
    }

    void legendColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("X green") << "xLegendLabel" << QColor(0, 128, 0);
        QTest::newRow("Y blue") << "yLegendLabel" << QColor(0, 0, 255);
        QTest::newRow("Z maroon") << "zLegendLabel" << QColor(128, 0, 0);
        QTest::newRow("R olive") << "rLegendLabel" << QColor(128, 128, 0);
    }
    void legendColours()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        auto *label = mainWindow->findChild<QLabel *>(name);
        // Qt polishes a widget when it is first shown, and that step may still change its palette.
        // The window stays unshown here, so polishing is forced before the colour is read.
        label->ensurePolished();
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    }

    void windowFrame()
    {
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        QCOMPARE(mainWindow->windowTitle(), QStringLiteral("Quivermark"));
        // Follows from the layout: the axis group ends at 4 + 610 = 614 across and 120 + 265 = 385
        // down, which leaves margins of 2 and 3 pixels.
        QCOMPARE(mainWindow->centralWidget()->size(), QSize(616, 388));
        QVERIFY(!(mainWindow->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(mainWindow->windowFlags() & Qt::WindowMinimizeButtonHint);
        const QSize before = mainWindow->size();
        // With minimum and maximum both equal to the current size, the resize() below is clamped
        // back to it.
        QCOMPARE(mainWindow->minimumSize(), before);
        QCOMPARE(mainWindow->maximumSize(), before);
        mainWindow->resize(before + QSize(50, 50));
        QCOMPARE(mainWindow->size(), before);
        QVERIFY(!mainWindow->windowIcon().isNull());
        // Centres are rounded to whole pixels, so a total offset of one pixel over both axes is
        // accepted.
        const QPoint offCentre = mainWindow->geometry().center() - mainWindow->screen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 1, "the window is centred on the screen");
    }

    void windowFontMeasuresSixteen()
    {
        mainWindow->statusLabel()->ensurePolished();
        // The 16-pixel label heights in layout_data() and the row height in deviceList() go with
        // this measure, so a font problem shows up here as well as there.
        QCOMPARE(mainWindow->statusLabel()->fontMetrics().height(), 16);
        mainWindow->idCombo()->ensurePolished();
        QCOMPARE(mainWindow->idCombo()->fontMetrics().height(), 16);
    }

    void onlyTheDeviceListTakesFocus()
    {
        const auto widgets = mainWindow->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            // findChildren() also returns children that are windows of their own, such as a
            // combo's drop-down; their window() differs and they are skipped, as is the menu bar.
            if (w->window() != mainWindow.get() || w == mainWindow->findChild<QMenuBar *>("mainMenu"))
                continue;
            if (w == mainWindow->idCombo())
                QVERIFY(w->focusPolicy() & Qt::TabFocus);
            else
                QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
        }
    }

    void deviceList_data()
    {
        QTest::addColumn<quint32>("idCount");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        QTest::newRow("no driver") << 0u << 0 << "0";
        QTest::newRow("one") << 1u << 1 << "1";
        QTest::newRow("sixteen") << 16u << 16 << "16";
        // The list stops at 65535 however many devices are reported. With the entry "0" in front,
        // the combo then holds 65536 items.
        QTest::newRow("beyond 16 bits") << 70000u << 65535 << "65535";
    }
    void deviceList()
    {
        QFETCH(quint32, idCount);
        QFETCH(int, count);
        QFETCH(QString, last);
        joysticks.count = idCount;
        // The list is checked with no tick in between, so the count has to be set before the
        // window is built. The new window is made before the one from init() is destroyed, so both
        // briefly share the script.
        mainWindow = std::make_unique<MainWindow>(joysticks, joysticks);

        // Entry 0 is there even with no driver, hence one item more than the number of devices,
        // and the index of an item equals the number it shows.
        QCOMPARE(mainWindow->idCombo()->count(), count + 1);
        QCOMPARE(mainWindow->idCombo()->itemText(0), QStringLiteral("0"));
        QCOMPARE(mainWindow->idCombo()->itemText(count), last);
        QCOMPARE(mainWindow->idCombo()->currentIndex(), 0);
        QVERIFY(!mainWindow->idCombo()->isEditable());
        QCOMPARE(mainWindow->idCombo()->view()->sizeHintForRow(0), 16);
    }

    void timerRunsEvery40msAfterCreation()
    {
        // No show() and no event loop come before this, so the constructor itself must have
        // started the timer.
        QVERIFY(mainWindow->tickTimer().isActive());
        QCOMPARE(mainWindow->tickTimer().interval(), 40);
        // A coarse timer may be off by 5 %, which is 2 ms in every 40.
        QCOMPARE(mainWindow->tickTimer().timerType(), Qt::PreciseTimer);
    }

    void statusLine_data()
    {
        // Statuses travel as plain numbers, a type QTest already handles, and statusLine() casts
        // them back to JoystickStatus.
        QTest::addColumn<quint32>("capsStatus");
        QTest::addColumn<quint32>("posStatus");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("status");

        QTest::newRow("device missing") << quint32(JoystickStatus::Unplugged) << 0u << QByteArray("Pad")
                                        << "Status : BAD";
        QTest::newRow("device live") << 0u << 0u << QByteArray("Pad") << "Status : OK, Name : [Pad]";
        QTest::newRow("unreadable") << 0u << quint32(JoystickStatus::ReadFailed) << QByteArray("Pad")
                                    << "UNABLE TO QUERRY DATA!";
        // The name fills the field to its last byte, so the reader must stop at the field's end
        // and not look for a NUL.
        QTest::newRow("32-byte name, no NUL")
            << 0u << 0u << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")
            << "Status : OK, Name : [ABCDEFGHIJKLMNOPQRSTUVWXYZ012345]";
        QTest::newRow("empty name") << 0u << 0u << QByteArray() << "Status : OK, Name : []";
        QTest::newRow("UTF-8 name") << 0u << 0u << QByteArray("Pad \xc3\xa9t\xc3\xa9") << "Status : OK, Name : [Pad été]";
    }
    void statusLine()
    {
        QFETCH(quint32, capsStatus);
        QFETCH(quint32, posStatus);
        QFETCH(QByteArray, name);
        QFETCH(QString, status);

        // The event loop has not run since init(), so the timer cannot have ticked yet and the
        // initial text is still there.
        QCOMPARE(mainWindow->statusLabel()->text(), QStringLiteral("Status : Unknown"));
        QVERIFY(mainWindow->statusLabel()->toolTip().isEmpty());

        joysticks.capsStatus = static_cast<JoystickStatus>(capsStatus);
        joysticks.posStatus = static_cast<JoystickStatus>(posStatus);
        joysticks.setName(name.constData());
        tick();
        QCOMPARE(mainWindow->statusLabel()->text(), status);
        QCOMPARE(mainWindow->statusLabel()->toolTip(), status);
        // The label sizes itself to its caption.
        QCOMPARE(mainWindow->statusLabel()->width(), mainWindow->statusLabel()->sizeHint().width());
    }

    void nameIsCutAtTheFirstNul()
    {
        // Five letters, the NUL, 25 more characters and the literal's own terminator make exactly
        // the 32 bytes copied. A string copy would stop at the first NUL and leave the tail out.
        std::memcpy(joysticks.caps.name, "Stick\0garbage after the NUL!!!!", 32);
        tick();
        QCOMPARE(mainWindow->statusLabel()->text(), QStringLiteral("Status : OK, Name : [Stick]"));
    }

    void namesArePlainText_data()
    {
        QTest::addColumn<QByteArray>("name"); // as the device gives it
        QTest::addColumn<QString>("shown");

        const QChar r = QChar::ReplacementCharacter;
        QTest::newRow("markup") << QByteArray("A<B>C <b>x</b>") << "A<B>C <b>x</b>";
        QTest::newRow("an image reference") << QByteArray("<img src=\":/icons/mainicon.png\">")
                                            << "<img src=\":/icons/mainicon.png\">";
        QTest::newRow("ampersands") << QByteArray("Pad & Stick &amp; &lt;b&gt;") << "Pad & Stick &amp; &lt;b&gt;";
        // The literal is split after \xAE because d and a are hex digits and would be read as part
        // of the escape. The three bytes encode U+202E, which must come out as one replacement
        // character and not reverse the text after it.
        QTest::newRow("right-to-left override") << QByteArray("Pad \xE2\x80\xAE" "dap") << QString("Pad ") + r + "dap";
        // 16 two-byte letters: the whole 32-byte field, no NUL.
        QTest::newRow("32 bytes of multibyte text")
            << QByteArray("\xD0\xA0\xD1\x83\xD1\x87\xD0\xBA\xD0\xB0\xD0\xA3\xD0\xBF\xD1\x80"
                          "\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F\xD0\xA9")
            << QString::fromUtf8("РучкаУправленияЩ");
        // Each bad byte gives its own replacement character: 0xFF and 0xFE one each, then 0xC3,
        // which announces a second byte that never comes.
        QTest::newRow("bytes that are not UTF-8") << QByteArray("Pad \xFF\xFE \xC3") << QString("Pad ") + r + r + " " + r;
        // The line feed and the escape byte are valid UTF-8 but control characters, and each is
        // replaced by one character; the printable "[2J" stays.
        QTest::newRow("a line break and an escape") << QByteArray("Pad\nTwo\x1B[2J") << QString("Pad") + r + "Two" + r + "[2J";
    }
    void namesArePlainText()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        const QString status = "Status : OK, Name : [" + shown + "]";

        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        joysticks.setName(name.constData());
        tick();
        QLabel *label = mainWindow->statusLabel();
        QCOMPARE(label->text(), status);
        QCOMPARE(label->toolTip(), status);

        // The caption looks as a plain-text label with that text looks.
        QLabel plain(mainWindow->findChild<QGroupBox *>("idGroup"));
        // The reference label has the same parent as the real one, so it takes on the same
        // inherited font and background. What can still differ is how the text is interpreted, and
        // the size and pixel comparisons would show that.
        plain.setTextFormat(Qt::PlainText);
        plain.setText(status);
        plain.setAlignment(label->alignment());
        plain.adjustSize();
        QCOMPARE(label->size(), plain.size());
        QCOMPARE(label->grab().toImage(), plain.grab().toImage());

        // So does the hint: read back from the hint as shown, its text is
        // the status, with no markup taken as such and no image.
        const QPoint at = label->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
        // Sending the help event directly brings up the hint without a mouse pointer or the hover
        // delay.
        QApplication::sendEvent(label, &help);
        QVERIFY(QToolTip::isVisible());
        QLabel *tip = nullptr;
        // Qt shows a hint in a top-level label of its own and offers no public access to it, so it
        // is found by its object name.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
                tip = qobject_cast<QLabel *>(w);
        QVERIFY(tip);
        QString hintShows = tip->text();
        // Applies QLabel's own rule: AutoText counts as rich text when mightBeRichText() says so.
        // Rich text goes through a document to get the characters a reader sees; escaped markup
        // such as "&lt;b&gt;" turns back into "<b>".
        if (tip->textFormat() == Qt::RichText
            || (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(hintShows))) {
            QTextDocument document;
            document.setHtml(hintShows);
            hintShows = document.toPlainText();
        }
        QCOMPARE(hintShows, status);
        QToolTip::hideText();
    }

    void nameIsNeverMarkup_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("tags") << QByteArray("<b>Pad</b>");
        QTest::newRow("entity") << QByteArray("&lt;Pad&gt;");
    }
    // A name that looks like HTML is still just the device's name: the
    // status line grows by the width of all its characters, tags included.
    void nameIsNeverMarkup()
    {
        QFETCH(QByteArray, name);
        joysticks.setName("");
        tick();
        // The width with an empty name covers the fixed part of the caption, so subtracting it
        // leaves the width of the name.
        const int emptyWidth = mainWindow->statusLabel()->sizeHint().width();
        joysticks.setName(name.constData());
        tick();
        const int grown = mainWindow->statusLabel()->sizeHint().width() - emptyWidth;
        // If the tags were taken as markup, "<b>Pad</b>" would grow the label by 3 characters
        // instead of 10, far outside the 2 pixels allowed for rounding.
        const int wide = mainWindow->statusLabel()->fontMetrics().horizontalAdvance(QString::fromLatin1(name));
        QVERIFY2(std::abs(grown - wide) <= 2, qPrintable(QStringLiteral("grew %1 for a name %2 wide").arg(grown).arg(wide)));
    }

    void tickOrder_data()
    {
        QTest::addColumn<quint32>("capsStatus");
        QTest::addColumn<Calls>("calls");
        QTest::newRow("capabilities then position") << 0u << Calls{"caps 3", "pos 3"};
        QTest::newRow("position skipped on failure") << quint32(JoystickStatus::Unplugged) << Calls{"caps 3"};
    }
    void tickOrder()
    {
        QFETCH(quint32, capsStatus);
        QFETCH(Calls, calls);
        joysticks.capsStatus = static_cast<JoystickStatus>(capsStatus);
        chooseDevice(3);
        // Drops whatever building the window and choosing the device may have logged, so the list
        // holds the calls of one tick.
        joysticks.calls.clear();
        tick();
        QCOMPARE(joysticks.calls, calls);
    }

    void selectionChangeResetsTraceAndHidesLamps()
    {
        joysticks.caps.buttonCount = 4;
        joysticks.pos.x = 100;
        tick();
        QCOMPARE(mainWindow->stripChart()->trace().lastX, 100);
        QVERIFY(mainWindow->stripChart()->trace().promptShown);
        QVERIFY(!mainWindow->lamps()[1]->isHidden());

        // No tick follows until the checks below are done, so the choice itself must hide the
        // lamps and reset the trace.
        chooseDevice(2);
        for (int i = 1; i <= 16; ++i)
            QVERIFY(mainWindow->lamps()[i]->isHidden());
        QCOMPARE(mainWindow->stripChart()->trace().lastX, TraceMemory::Unset);
        QCOMPARE(mainWindow->stripChart()->trace().lastY, TraceMemory::Unset);
        QCOMPARE(mainWindow->stripChart()->trace().lastZ, TraceMemory::Unset);
        QCOMPARE(mainWindow->stripChart()->trace().lastR, TraceMemory::Unset);
        QVERIFY(!mainWindow->stripChart()->trace().promptShown);
        // The status keeps its text until the next tick.
        QCOMPARE(mainWindow->statusLabel()->text(), QStringLiteral("Status : OK, Name : [Test Stick]"));
        joysticks.capsStatus = JoystickStatus::Unplugged;
        tick();
        QCOMPARE(mainWindow->statusLabel()->text(), QStringLiteral("Status : BAD"));
        // After failed capabilities the position is not read, so the last call is the capabilities
        // query, now for the newly chosen device 2.
        QCOMPARE(joysticks.calls.back(), std::string("caps 2"));
    }

    void failureShowsOneReportAndTicksGoOn()
    {
        // Ticks come from the test alone: closing the report runs the event
        // loop, where a timer tick of the still broken range would open the
        // next report before the test looks.
        mainWindow->tickTimer().stop();
        joysticks.caps.xMin = 10;
        joysticks.caps.xMax = 5; // max below min
        tick();
        // tick() has returned with the report still open, so showing it must not block the caller.
        QMessageBox *report = ErrorBox::openBox();
        QVERIFY(report);
        QCOMPARE(report->windowTitle(), QStringLiteral("Quivermark"));
        QCOMPARE(report->icon(), QMessageBox::Critical);
        QCOMPARE(report->text(), QStringLiteral("Integer overflow."));
        QCOMPARE(report->buttons().size(), 1);
        QCOMPARE(report->standardButton(report->buttons().first()), QMessageBox::Ok);
        QVERIFY(report->isVisible());

        // Later failures while it is open are not reported again.
        joysticks.caps.xMax = joysticks.caps.xMin = 0;
        joysticks.calls.clear();
        tick();
        tick();
        // Two ticks with a capabilities and a position call each. A failure while drawing does not
        // keep the next tick from reading the device.
        QCOMPARE(joysticks.calls.size(), size_t(4)); // the ticks still ran
        QCOMPARE(ErrorBox::openBox(), report);
        QCOMPARE(report->text(), QStringLiteral("Integer overflow."));
        int reports = 0;
        // Counts visible message boxes among all top-level windows, which would also find a second
        // one that openBox() does not return.
        for (QWidget *w : QApplication::topLevelWidgets())
            reports += qobject_cast<QMessageBox *>(w) && w->isVisible();
        QCOMPARE(reports, 1);

        // Closing it: the next tick runs normally.
        QTest::mouseClick(report->buttons().first(), Qt::LeftButton);
        // Keeps the event loop running until the box is gone, since closing may finish only after
        // the click has returned.
        QTRY_VERIFY(!ErrorBox::openBox());
        // xMin is still 0 from above, so the range is now 0 to 65535 and the tick can store x in
        // the trace.
        joysticks.caps.xMax = 65535;
        tick();
        QVERIFY(!ErrorBox::openBox());
        QCOMPARE(mainWindow->stripChart()->trace().lastX, qint32(joysticks.pos.x));
    }

    void failureEndsTheTickWhereItIsMet()
    {
        // 0x80000000 is 2147483648, one more than a qint32 can hold.
        joysticks.pos.x = 0x80000000u; // too large for the trace memory
        joysticks.pos.y = 500;
        // Widens the device's range to include x, so the value is refused for its size and not for
        // lying outside the range.
        joysticks.caps.xMax = 0xFFFFFFFFu;
        tick();
        QVERIFY(ErrorBox::openBox());
        QCOMPARE(ErrorBox::openBox()->text(), QStringLiteral("Range check error."));
        QCOMPARE(mainWindow->stripChart()->trace().lastX, TraceMemory::Unset);
        QCOMPARE(mainWindow->stripChart()->trace().lastY, TraceMemory::Unset); // never reached
    }

    void aTickRepaintsWhatChangedOnly_data()
    {
        QTest::addColumn<uint>("pov");
        QTest::addColumn<quint32>("buttons");
        QTest::addColumn<QStringList>("painted");
        // The chart scrolls on every tick; nothing under it or under a lamp
        // is painted again.
        QTest::newRow("nothing but the chart") << 9000u << 0u << QStringList{"chartView"};
        QTest::newRow("hat moved") << 18000u << 0u << QStringList{"chartView", "povView"};
        // Names stand in the key order of QMap, where capitals sort before small letters, so
        // "Lamp" comes first. Bit 1 changes button 2 alone, and a count of 1 means the other lamps
        // were left as they were.
        QTest::newRow("button pressed") << 9000u << 0b10u << QStringList{"Lamp", "chartView"};
    }
    void aTickRepaintsWhatChangedOnly()
    {
        QFETCH(uint, pov);
        QFETCH(quint32, buttons);
        QFETCH(QStringList, painted);
        mainWindow->tickTimer().stop(); // ticked by hand only
        joysticks.caps.buttonCount = 4;
        // The starting state for all rows: hat at 9000 and no button held. A row that repeats
        // these values changes x alone.
        joysticks.pos.pov = 9000;
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        PaintCounter counter(mainWindow.get());
        // The first tick sets the status text and shows the lamps; the
        // second leaves nothing of it pending.
        for (int i = 0; i < 2; ++i) {
            // Cleared on every pass, so the wait below is for a paint caused by this tick and not
            // by an earlier one.
            counter.painted.clear();
            tick();
            QTRY_VERIFY(counter.painted.value("chartView") > 0);
        }

        counter.painted.clear();
        joysticks.pos.pov = pov;
        joysticks.pos.buttons = buttons;
        joysticks.pos.x = 40000;
        // update() calls made during a tick are merged into one paint event per widget, delivered
        // once the event loop runs. A repaint() in between would paint at once and raise a count
        // above 1.
        tick();
        QTRY_VERIFY(counter.painted.value("chartView") > 0);
        // Everything a tick changes is painted in one pass.
        QCOMPARE(QStringList(counter.painted.keys()), painted);
        for (const QString &name : painted)
            QCOMPARE(counter.painted.value(name), 1);
    }

    void ctrlQClosesTheWindow()
    {
        mainWindow->show();
        // Waits for activation and not just exposure, because a window's shortcuts respond only
        // while it is active.
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
        QTest::keyClick(mainWindow.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!mainWindow->isVisible());
        QCOMPARE(mainWindow->findChild<QAction *>("quitAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void hintHidesAfterTwoAndAHalfSeconds()
    {
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        tick();
        QLabel *label = mainWindow->statusLabel();
        const QPoint at = label->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
        QElapsedTimer shown;
        // Started before the hint is requested, so the measured time is never shorter than the
        // time the hint was up.
        shown.start();
        QApplication::sendEvent(label, &help);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), label->text());

        // The lower bound below is 2500 ms less 5 %, which is 2375; the upper one leaves a second
        // for polling and a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
        // Qt's hide timer is a coarse one and may fire up to 5 % early.
        QVERIFY2(shown.elapsed() >= 2375 && shown.elapsed() < 3500,
                 qPrintable(QString::number(shown.elapsed())));
    }

    void hints()
    {
        // The delay comes from the style installed on the application, not from the window.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        QCOMPARE(mainWindow->lamps()[7]->toolTip(), QStringLiteral("Button 7"));
        // Nothing else of the window carries a hint.
        for (QWidget *w : mainWindow->findChildren<QWidget *>()) {
            // The status label repeats its text as a hint and each lamp names its button; a hint
            // on any other widget fails with that widget's name.
            if (w != mainWindow->statusLabel() && !qobject_cast<Lamp *>(w))
                QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
        }
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    // Declared after app and so destroyed before it, since the widgets it owns must not outlive
    // the QApplication.
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
