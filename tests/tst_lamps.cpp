/*
 * Checks the row of sixteen button lamps in the main window against scripted joystick readings.
 * Each test builds its own DisplayFixture, so no state passes between them. Apart from created(),
 * they write device values into the fixture's joysticks, call tick() to carry them into the window
 * and read the lamps back. lampStates() turns the whole row into one string for comparison, while
 * the last two tests look at painted pixels.
 */
#include "application.h"
#include "colours.h"
#include "displayfixture.h"
#include "lamp.h"

#include <QtTest>

namespace {

const QColor Lime(0, 255, 0);
const QColor Green(0, 128, 0);

// '-' hidden, 'L' lime, 'G' green, 'F' face; one letter per lamp.
QString lampStates(const ButtonLamps &lamps)
{
    // Lamps are numbered from 1, so character 0 is lamp 1. A shown lamp with an unexpected brush
    // gives '?', which no expected string contains, so the failure also tells which lamp is wrong.
    QString states;
    for (int i = 1; i <= ButtonLamps::Count; ++i) {
        const Lamp *lamp = lamps[i];
        // isHidden() looks at the lamp's own state, whereas isVisible() would also need its window
        // to be shown. It is tested first, so a hidden lamp gives '-' whatever its brush.
        if (lamp->isHidden())
            states += QLatin1Char('-');
        else if (lamp->brushColor() == Lime)
            states += QLatin1Char('L');
        else if (lamp->brushColor() == Green)
            states += QLatin1Char('G');
        else if (lamp->brushColor() == Colours::buttonFace(*lamp))
            states += QLatin1Char('F');
        else
            states += QLatin1Char('?');
    }
    return states;
}

} // namespace

class TestLamps : public QObject
{
    Q_OBJECT

private slots:
    void created();
    // QTest pairs this with showButtons() by the _data suffix and runs that test once for each
    // row.
    void showButtons_data();
    void showButtons();
    void pressAndRelease();
    void failedPositionFadesLamps();
    void hiddenOnCapabilitiesFailureAndSelection();
    void paintsCircle();
    void cornersShowTheBoxBehind();
};

void TestLamps::created()
{
    DisplayFixture f;
    for (int i = 1; i <= ButtonLamps::Count; ++i) {
        const Lamp *lamp = f.mainWindow->lamps()[i];
        QCOMPARE(lamp->parentWidget(), f.mainWindow->buttonsBox());
        // Lamps are 20 wide at a pitch of 24, which leaves gaps of 4: lamp 1 starts at x = 10,
        // lamp 16 at 24 * 15 + 10 = 370.
        QCOMPARE(lamp->geometry(), QRect(24 * (i - 1) + 10, 20, 20, 20));
        QCOMPARE(lamp->toolTip(), QStringLiteral("Button %1").arg(i));
        QCOMPARE(lamp->penColor(), Colours::buttonFace(*lamp));
    }
    QCOMPARE(f.mainWindow->lamps()[7]->toolTip(), QStringLiteral("Button 7"));
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("FFFFFFFFFFFFFFFF"));
}

void TestLamps::showButtons_data()
{
    QTest::addColumn<uint>("numButtons");
    QTest::addColumn<uint>("buttons");
    QTest::addColumn<QString>("states");
    // Bit 0 is button 1, so 0b0101 lights lamps 1 and 3. Lamps past the button count are hidden.
    QTest::newRow("4 buttons, 1 and 3 held") << 4u << 0b0101u << "LGLG------------";
    // The count decides which lamps show; set bits beyond it have no effect.
    QTest::newRow("no buttons") << 0u << 0xFFFFFFFFu << "----------------";
    QTest::newRow("16, all held") << 16u << 0xFFFFu << "LLLLLLLLLLLLLLLL";
    // Buttons 17 and up have no lamp.
    QTest::newRow("20 buttons, 1, 16 and 17 held") << 20u << 0x18001u << "LGGGGGGGGGGGGGGL";
    // Bits 1 and 31 are set: button 2 lights its lamp, button 32 has none.
    QTest::newRow("40 buttons") << 40u << 0x80000002u << "GLGGGGGGGGGGGGGG";
}

void TestLamps::showButtons()
{
    QFETCH(uint, numButtons);
    QFETCH(uint, buttons);
    QFETCH(QString, states);
    DisplayFixture f;
    f.joysticks.caps.buttonCount = numButtons;
    f.joysticks.pos.buttons = buttons;
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), states);
}

void TestLamps::pressAndRelease()
{
    DisplayFixture f;
    f.joysticks.caps.buttonCount = 4;
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("GGGG------------"));
    f.joysticks.pos.buttons = 1u << 2;
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("GGLG------------"));
    f.joysticks.pos.buttons = 0;
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("GGGG------------"));
}

void TestLamps::failedPositionFadesLamps()
{
    DisplayFixture f;
    f.joysticks.caps.buttonCount = 3;
    f.joysticks.pos.buttons = 0b010;
    f.tick();
    f.joysticks.posStatus = JoystickStatus::ReadFailed;
    f.tick();
    // Still shown, but in the box's colour, hints kept.
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("FFF-------------"));
    QCOMPARE(f.mainWindow->lamps()[2]->toolTip(), QStringLiteral("Button 2"));
    // The script still holds button 2 down, so its lamp turns lime again with the first successful
    // read.
    f.joysticks.posStatus = JoystickStatus::Ok;
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("GLG-------------"));
}

void TestLamps::hiddenOnCapabilitiesFailureAndSelection()
{
    DisplayFixture f;
    f.joysticks.caps.buttonCount = 16;
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("GGGGGGGGGGGGGGGG"));
    f.joysticks.capsStatus = JoystickStatus::Unplugged;
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("----------------"));
    f.joysticks.capsStatus = JoystickStatus::Ok;
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("GGGGGGGGGGGGGGGG"));

    // setCurrentIndex() does not emit activated(), so the test does. The lamps must hide at once,
    // before another tick.
    f.mainWindow->idCombo()->setCurrentIndex(2);
    emit f.mainWindow->idCombo()->activated(2);
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("----------------"));
    f.tick();
    QCOMPARE(lampStates(f.mainWindow->lamps()), QStringLiteral("GGGGGGGGGGGGGGGG"));
}

void TestLamps::paintsCircle()
{
    DisplayFixture f;
    f.joysticks.caps.buttonCount = 2;
    f.joysticks.pos.buttons = 0b01;
    f.tick();
    const QRgb face = rgbOf(Colours::buttonFace(*f.mainWindow));
    for (const auto &[index, fill] : {std::pair{1, rgbOf(Lime)}, std::pair{2, rgbOf(Green)}}) {
        const QImage image = f.mainWindow->lamps()[index]->grab().toImage();
        // Holds where one logical pixel is one device pixel, since grab() scales its pixmap by the
        // device pixel ratio.
        QCOMPARE(image.size(), QSize(20, 20));
        QCOMPARE(pixelAt(image, 10, 10), fill);
        // The 1-pixel outline at the four extremes of the circle.
        QCOMPARE(pixelAt(image, 0, 10), face);
        QCOMPARE(pixelAt(image, 19, 10), face);
        QCOMPARE(pixelAt(image, 10, 0), face);
        QCOMPARE(pixelAt(image, 10, 19), face);
        // One pixel inside the outline the fill must already begin, so a thicker outline fails
        // here.
        QCOMPARE(pixelAt(image, 1, 10), fill);
        QCOMPARE(pixelAt(image, 10, 18), fill);
    }
}

void TestLamps::cornersShowTheBoxBehind()
{
    DisplayFixture f;
    f.joysticks.caps.buttonCount = 2;
    f.joysticks.pos.buttons = 0b01;
    f.tick();
    QWidget *box = f.mainWindow->buttonsBox();
    // The box as it paints itself, lamps left out.
    QImage alone(box->size(), QImage::Format_ARGB32_Premultiplied);
    // A QImage built from a size starts with undefined pixels, so it is cleared before anything is
    // painted over it.
    alone.fill(Qt::transparent);
    // The default flags include DrawChildren, which would paint the lamps as well.
    box->render(&alone, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (int i = 1; i <= 2; ++i) {
        // Each lamp paints its whole box itself: the circle, and outside it
        // what the group box shows there.
        const QImage lamp = f.mainWindow->lamps()[i]->grab().toImage();
        // pos() is relative to the box, as are the pixels of alone: lamp 2 sits at (34, 20), so
        // its corner (19, 19) is compared with (53, 39).
        const QPoint at = f.mainWindow->lamps()[i]->pos();
        for (const QPoint corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)})
            QCOMPARE(lamp.pixel(corner), alone.pixel(at + corner));
        QCOMPARE(pixelAt(lamp, 10, 10), rgbOf(i == 1 ? Lime : Green));
    }
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Runs before any fixture builds a window, so the windows are created with these settings in
    // place.
    setUpApplication(app);
    TestLamps test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lamps.moc"
