/*
 * Checks the About box in two ways. Layout, text, pictures and the OK button are tested on a box
 * that each test gets fresh and shows without a modal loop. Key handling, repeated commands and
 * running ticks are tested through the main window's own command, which blocks until the box
 * closes, so those tests pass their checks as a callback to aboutWhileOpen(). A scripted joystick
 * object stands behind the main window, and its call log shows whether ticks go on. The
 * application is set up once in main(), before any box exists.
 */
#include "aboutbox.h"
#include "application.h"
#include "mainwindow.h"
#include "scriptedjoysticks.h"

#include <QClipboard>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The expected text, one entry per line, compared exactly and so with the blanks at the line ends.
// The last, empty entry is what split() yields after a final line break: the text has 28 lines and
// ends with a newline.
const QStringList InstructionLines = {
    QStringLiteral("This program is designed to "),
    QStringLiteral("test general joystick "),
    QStringLiteral("performance."),
    QStringLiteral("It is plots colored graphs of "),
    QStringLiteral("each joystick's axis position in "),
    QStringLiteral("real time and shows buttons "),
    QStringLiteral("and POV hat status."),
    QStringLiteral("To test joystick, first push and "),
    QStringLiteral("release all buttons in sequence "),
    QStringLiteral("- lamps in 'buttons' box must "),
    QStringLiteral("indicate button status without "),
    QStringLiteral("any glitter or joystick buttons "),
    QStringLiteral("are bad."),
    QStringLiteral("Then smoothly move joystick "),
    QStringLiteral("handle and other analog "),
    QStringLiteral("controls one by one within their "),
    QStringLiteral("movement limits. Colored "),
    QStringLiteral("graphs must follow your "),
    QStringLiteral("actions. If graph is like a "),
    QStringLiteral("smooth sine wave - joystick is "),
    QStringLiteral("good. If graph is like a crazy "),
    QStringLiteral("saw - joystick is bad."),
    QStringLiteral("If you move one control and "),
    QStringLiteral("others have significant "),
    QStringLiteral("movement - joystick is bad. "),
    QStringLiteral("Then test POV hat - indicator "),
    QStringLiteral("in 'POV hat' box must follow "),
    QStringLiteral("your actions."),
    QString(),
};

// Runs one Help > About command and calls `step` from inside the box's
// modal loop. The box is closed right after the step, or, given `until`, as
// soon as that holds (polled from the modal loop). A guard closes the box
// should neither happen, so a fault cannot hang the test.
void aboutWhileOpen(MainWindow &mainWindow, const std::function<void(AboutBox &)> &step,
                    const std::function<bool()> &until = {})
{
    // Looks the box up at each call instead of keeping a pointer, so it does nothing when the step
    // has already closed the box.
    auto closeOpenBox = [] {
        if (auto *box = qobject_cast<AboutBox *>(QApplication::activeModalWidget()))
            box->reject();
    };
    bool stepped = false;
    QTimer poll;
    // Runs on every poll, but the step only on the first. The flag is set before the step, so a
    // failed check is not repeated: QVERIFY2 leaves just this callback, and the next poll goes on
    // to the closing part.
    poll.callOnTimeout([&] {
        if (!stepped) {
            stepped = true;
            auto *box = qobject_cast<AboutBox *>(QApplication::activeModalWidget());
            QVERIFY2(box, "no About box is open");
            step(*box);
        }
        // Without `until` the box closes in the same poll as the step. With it, the condition is
        // first asked right after the step, so it may use values the step stored.
        if (!until || until())
            closeOpenBox();
    });
    QTimer guard;
    guard.setSingleShot(true);
    guard.callOnTimeout(closeOpenBox);
    // Both timers must run before the command is triggered, because trigger() does not return
    // until the modal loop ends.
    poll.start(10);
    guard.start(10000);
    mainWindow.findChild<QAction *>("aboutAction")->trigger();
    QVERIFY2(stepped, "the About command returned without running a modal loop");
    // A single-shot timer is inactive once it has fired, so an active guard means that the box
    // closed within the 10 seconds.
    QVERIFY2(guard.isActive(), "the About box had to be closed by the guard");
}

// Counts only the entries that read exactly "caps 0", so calls for other ids do not add to it. The
// tests use the growth of this number as a sign that ticks are running.
qsizetype capsCalls(const ScriptedJoysticks &joysticks)
{
    return std::count(joysticks.calls.begin(), joysticks.calls.end(), "caps 0");
}

} // namespace

// Each private slot is a test, and a slot with the suffix _data fills the table of rows for the
// test of the same name.
class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no row sees a box that an earlier one
    // has shown, scrolled or closed.
    void init() { m_box = std::make_unique<AboutBox>(); }
    void cleanup() { m_box.reset(); }

    void window()
    {
        QCOMPARE(m_box->windowTitle(), QStringLiteral("About"));
        QCOMPARE(m_box->size(), QSize(360, 263));
        // Equal minimum and maximum sizes are what keep the user from resizing the box.
        QCOMPARE(m_box->minimumSize(), QSize(360, 263));
        QCOMPARE(m_box->maximumSize(), QSize(360, 263));
        const Qt::WindowFlags flags = m_box->windowFlags();
        // The mask strips the hint bits, leaving the window type alone to compare.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        // Positions are relative to the named parent. The OK button lies over the panel, at y 220
        // to 244 within the panel's 8 to 256, but is a child of the box, so its rectangle counts
        // from the box's corner.
        QTest::newRow("panel") << "panel" << "AboutBox" << QRect(8, 8, 345, 249);
        QTest::newRow("pictureLabel") << "pictureLabel" << "panel" << QRect(184, 8, 150, 193);
        QTest::newRow("instructionsText") << "instructionsText" << "panel" << QRect(8, 64, 169, 137);
        QTest::newRow("okButton") << "okButton" << "AboutBox" << QRect(135, 220, 75, 25);
    }

    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        auto *control = m_box->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), rect);
        // Every control takes the box's font.
        control->ensurePolished();
        // QFontInfo tells the font actually in use, not the one asked for, so a machine without
        // this font fails here instead of passing with a substitute.
        const QFontInfo font(control->font());
        QCOMPARE(font.family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(font.pixelSize(), 11);
    }

    void panelBevels()
    {
        // A lowered outer line around a raised inner one: the light and dark
        // edges swap between the outermost and the next pixel ring.
        m_box->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
        const QImage panel = m_box->panel->grab().toImage();
        // Halfway down, the row crosses only the left and right edges and stays clear of the
        // corners, where light and dark lines meet.
        const int mid = panel.height() / 2;
        const int outerLeft = qGray(panel.pixel(0, mid));
        const int innerLeft = qGray(panel.pixel(1, mid));
        const int outerRight = qGray(panel.pixel(panel.width() - 1, mid));
        const int innerRight = qGray(panel.pixel(panel.width() - 2, mid));
        // Light is taken to fall from the top left: a lowered line is darker on its left side than
        // on its right, and a raised one is the reverse.
        QVERIFY2(outerLeft < outerRight, "the outer line is not lowered");
        QVERIFY2(innerLeft > innerRight, "the inner line is not raised");
    }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("caption");
        QTest::newRow("productNameLabel") << "productNameLabel" << QPoint(8, 8) << "Quivermark";
        QTest::newRow("versionLabel") << "versionLabel" << QPoint(8, 24) << "Version 1.0";
        // The author notice is ours to word; it only has to fit.
        QTest::newRow("copyrightLabel") << "copyrightLabel" << QPoint(8, 40) << QString();
    }

    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QFETCH(QString, caption);
        auto *label = m_box->findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), m_box->panel);
        // A row with no caption leaves the wording open; the text must then still be present, and
        // the position and size checks below apply in full.
        if (!caption.isEmpty())
            QCOMPARE(label->text(), caption);
        QVERIFY(!label->text().isEmpty());
        // Sized to its caption in the box's font, and clear of the picture
        // and the instructions.
        QCOMPARE(label->pos(), position);
        QCOMPARE(label->size(), label->sizeHint());
        const QFontMetrics metrics(label->font());
        // The width must be exactly that of the text, with no margin or indent added.
        QCOMPARE(metrics.horizontalAdvance(label->text()), label->width());
        // right() is the last pixel inside the label. With the picture at x 184 and the label at x
        // 8, a caption may be at most 176 pixels wide.
        QVERIFY(label->geometry().right() < m_box->pictureLabel->x());
        // The instructions start at y 64, so the lowest label, at y 40, may be at most 24 pixels
        // high.
        QVERIFY(label->geometry().bottom() < m_box->instructionsText->y());
    }

    void okButton()
    {
        QCOMPARE(m_box->okButton->text(), QStringLiteral("OK"));
        QVERIFY(m_box->okButton->isDefault());
        m_box->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
        // The click is handled before mouseClick() returns, so the box must already be hidden at
        // the next check.
        QTest::mouseClick(m_box->okButton, Qt::LeftButton);
        QVERIFY(!m_box->isVisible());
    }

    void instructions()
    {
        QCOMPARE(m_box->instructionsText->toPlainText().split(QLatin1Char('\n')), InstructionLines);
    }

    void instructionsCannotBeEdited_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("letter") << QKeySequence(Qt::Key_X);
        QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace);
        QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete);
        QTest::newRow("Tab") << QKeySequence(Qt::Key_Tab);
        QTest::newRow("paste") << QKeySequence(QKeySequence::Paste);
        QTest::newRow("cut") << QKeySequence(QKeySequence::Cut);
        QTest::newRow("Return") << QKeySequence(Qt::Key_Return);
    }

    void instructionsCannotBeEdited()
    {
        QFETCH(QKeySequence, keys);
        // Gives the paste row something to insert; with an empty clipboard it could pass even on
        // editable text.
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        m_box->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
        m_box->instructionsText->setFocus();
        // Everything selected: editable text would lose all of it.
        m_box->instructionsText->selectAll();
        QTest::keySequence(m_box->instructionsText, keys);
        // Return may close the box, but the hidden widget keeps its text, so the comparison holds
        // for every row.
        QCOMPARE(m_box->instructionsText->toPlainText().split(QLatin1Char('\n')), InstructionLines);
    }

    void instructionsScrollAndWrap()
    {
        m_box->show();
        // The scroll range depends on the final layout, so the box has to be on screen before the
        // bars are read.
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
        QPlainTextEdit *text = m_box->instructionsText;
        QVERIFY(text->verticalScrollBar()->isVisible());
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        QVERIFY(text->verticalScrollBar()->maximum() > 0);
        // Wrapped to the text's width: nothing to scroll sideways, and the
        // widest line takes two rows.
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
        // Starts as an invalid block with empty text and width 0, so the first line that has any
        // width replaces it.
        QTextBlock widest;
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            // Blanks at the line ends are trimmed off, so that a line does not count as widest
            // because of them.
            if (text->fontMetrics().horizontalAdvance(block.text().trimmed())
                > text->fontMetrics().horizontalAdvance(widest.text().trimmed()))
                widest = block;
        }
        // The document keeps its margin on both sides, so the room for text is the viewport's
        // width less two margins. The next check proves that the widest line does not fit there,
        // which makes the two-row check meaningful.
        const qreal room = text->viewport()->width() - 2 * text->document()->documentMargin();
        QVERIFY(text->fontMetrics().horizontalAdvance(widest.text().trimmed()) > room);
        QVERIFY(text->document()->documentLayout()->blockBoundingRect(widest).height()
                >= 2 * text->fontMetrics().lineSpacing());

        text->setFocus();
        QTest::keyClick(text, Qt::Key_PageDown);
        QVERIFY(text->verticalScrollBar()->value() > 0);
        // Scrolling is all the keyboard does to it: Tab never stops there.
        QVERIFY(!(text->focusPolicy() & Qt::TabFocus));
    }

    void picture()
    {
        // Loaded on creation, before the box is ever shown.
        QVERIFY(!m_box->isVisible());
        // Picture and label have the same size, so the picture is shown without being cut or
        // leaving a gap.
        QCOMPARE(m_box->pictureLabel->pixmap().size(), QSize(150, 193));
        QCOMPARE(m_box->pictureLabel->size(), QSize(150, 193));
        // A pixmap need not keep the resource's palette format, so both sides are converted to one
        // format and only the colours are compared.
        QCOMPARE(m_box->pictureLabel->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                 QImage(QStringLiteral(":/pictures/LPIC")).convertToFormat(QImage::Format_RGB32));
    }

    void pictureResources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("colours");
        QTest::newRow("MAINICON") << ":/icons/mainicon.png" << QSize(32, 32) << 16;
        // The path has no suffix, so the image format has to be recognised from the content.
        QTest::newRow("LPIC") << ":/pictures/LPIC" << QSize(150, 193) << 256;
    }

    void pictureResources()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(int, colours);
        const QImage image(path);
        // An image that failed to load has size 0 x 0 and stops the test here.
        QCOMPARE(image.size(), size);
        // QImage has no 4-bit format, so the 16-colour icon is also loaded as Indexed8, with a
        // table of 16 entries.
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.colorCount(), colours);
    }

    void programIcon()
    {
        const QImage icon(QStringLiteral(":/icons/mainicon.png"));
        // Two null images compare equal, so without this check a missing icon could pass the
        // comparisons below.
        QVERIFY(!icon.isNull());
        const QImage shown = QApplication::windowIcon().pixmap(QSize(32, 32)).toImage();
        // ARGB32 keeps the alpha channel, so the transparent parts of the icon are compared as
        // well.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), icon.convertToFormat(QImage::Format_ARGB32));
        ScriptedJoysticks joysticks;
        // One scripted object serves as both arguments. It is declared first and so is destroyed
        // after the window that was given it.
        MainWindow mainWindow(joysticks, joysticks);
        // A window without an icon of its own reports the application's, so this holds whichever
        // of the two supplies it.
        QCOMPARE(mainWindow.windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
                 icon.convertToFormat(QImage::Format_ARGB32));
    }

    void keysInTheOpenBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inInstructions");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return") << int(Qt::Key_Return) << false << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false << true;
        QTest::newRow("Return in the instructions") << int(Qt::Key_Return) << true << true;
        // Escape must leave the box open wherever the focus is, unlike the usual behaviour of a
        // QDialog.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false << false;
        QTest::newRow("Escape in the instructions") << int(Qt::Key_Escape) << true << false;
    }

    void keysInTheOpenBox()
    {
        QFETCH(int, key);
        QFETCH(bool, inInstructions);
        QFETCH(bool, closes);
        ScriptedJoysticks joysticks;
        MainWindow mainWindow(joysticks, joysticks);
        mainWindow.show();
        bool closed = false;
        aboutWhileOpen(mainWindow, [&](AboutBox &box) {
            // The two branches have different pointer types, so one is cast to give the expression
            // a common type.
            QWidget *target = inInstructions ? static_cast<QWidget *>(box.instructionsText) : box.okButton;
            target->setFocus();
            // A real keypad Enter arrives with the keypad modifier, so the simulated one carries
            // it too.
            const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QTest::keyClick(target, Qt::Key(key), modifiers);
            // Must be read inside the step: the helper closes the box straight afterwards, and
            // then every row would look closed.
            closed = !box.isVisible();
        });
        QCOMPARE(closed, closes);
        // The main window still hands out the box after it has closed, which lets the text be
        // checked for changes made by the key.
        QCOMPARE(mainWindow.aboutBox()->instructionsText->toPlainText().split(QLatin1Char('\n')), InstructionLines);
    }

    void aboutCommands()
    {
        ScriptedJoysticks joysticks;
        MainWindow mainWindow(joysticks, joysticks);
        mainWindow.show();
        // Moves the window into the corner, so that a box centred over it would be clearly off the
        // screen's centre.
        mainWindow.move(0, 0);
        // A QPointer turns null when its object is deleted, which is how the checks after the loop
        // notice a box that has gone.
        QList<QPointer<AboutBox>> opened;
        for (int i = 0; i < 2; ++i) {
            aboutWhileOpen(mainWindow, [&](AboutBox &box) {
                opened << &box;
                QCOMPARE(box.parentWidget(), &mainWindow);
                // The main window takes no input while the box is open.
                QCOMPARE(box.windowModality(), Qt::ApplicationModal);
                // Centred on the screen, not over the main window.
                const QPoint centre = box.screen()->availableGeometry().center();
                // Allows one pixel in each direction, since halving odd and even sizes rounds
                // differently.
                QVERIFY((box.frameGeometry().center() - centre).manhattanLength() <= 2);
                // The step closes the box itself, so the helper then finds no modal box to reject.
                QTest::mouseClick(box.okButton, Qt::LeftButton);
                QVERIFY(!box.isVisible());
            });
        }
        // Carries out any deleteLater() still pending; otherwise a box due for deletion would pass
        // as alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(opened.size(), 2);
        // Closed boxes stay alive as children of the main window, and each command makes a new
        // one: two commands leave two boxes, both hidden, and aboutBox() gives the later.
        QVERIFY(opened[0] && opened[1]);
        QVERIFY(opened[0] != opened[1]);
        QCOMPARE(mainWindow.aboutBox(), opened[1].data());
        const auto boxes = mainWindow.findChildren<AboutBox *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(boxes.size(), 2);
        for (AboutBox *box : boxes) {
            QVERIFY(opened.contains(box));
            QVERIFY(!box->isVisible());
        }
    }

    void ticksRunWhileOpen()
    {
        ScriptedJoysticks joysticks;
        MainWindow mainWindow(joysticks, joysticks);
        mainWindow.show();
        // Set by the step when the box opens; still -1 afterwards if the step never ran.
        qsizetype whenOpened = -1;
        // Between the step and the close only the box's own modal loop runs,
        // so the tick timer must run in it.
        aboutWhileOpen(
            mainWindow, [&](AboutBox &) { whenOpened = capsCalls(joysticks); },
            [&] { return capsCalls(joysticks) >= whenOpened + 3; });
        // The helper's own failures do not end this test, so both conditions are checked again
        // here. If the log held 2 calls on opening, it must have reached 5 by now.
        QVERIFY(whenOpened >= 0);
        QVERIFY(capsCalls(joysticks) >= whenOpened + 3);
    }

private:
    std::unique_ptr<AboutBox> m_box;
};

// Written out instead of using a QtTest main macro, so that setUpApplication() runs on the
// application before the tests create any widget.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    TestAboutBox test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_aboutbox.moc"
