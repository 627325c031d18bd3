#include "aboutbox.h"
#include "application.h"
#include "colours.h"
#include "displayfixture.h"
#include "lamp.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QtTest>

// The windows under a dark desktop theme: the application palette is made
// dark (as a dark desktop's theme makes it) before any window exists.
namespace {

// Tinted, so that no shade of black text antialiased on white matches them.
const QColor DarkFace(0x30, 0x38, 0x48);
const QColor DarkBase(0x18, 0x20, 0x30);
const QColor LightText(0xf0, 0xe8, 0xd0);

QPalette darkPalette()
{
    QPalette dark(LightText, DarkFace);
    dark.setColor(QPalette::WindowText, LightText);
    dark.setColor(QPalette::Text, LightText);
    dark.setColor(QPalette::ButtonText, LightText);
    dark.setColor(QPalette::Base, DarkBase);
    dark.setColor(QPalette::Button, DarkFace);
    return dark;
}

// What the two windows are drawn for.
QPalette lightPalette()
{
    return QApplication::style()->standardPalette();
}

} // namespace

class TestDarkTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void promptDarkOnWhite();
    void mainWindowFace();
    void lampsFadeIntoTheLightFace();
    void menusAndDeviceList();
    void aboutBox();
    void otherWindowsFollowTheDesktop();
};

void TestDarkTheme::initTestCase()
{
    QCOMPARE(QApplication::palette().color(QPalette::Window), DarkFace);
    // Light indeed, so that the checks below can tell the two apart.
    QVERIFY(lightPalette().color(QPalette::Window).lightness() > 200);
    QVERIFY(lightPalette().color(QPalette::WindowText).lightness() < 60);
}

void TestDarkTheme::cleanup()
{
    delete ErrorBox::openBox();
}

void TestDarkTheme::promptDarkOnWhite()
{
    DisplayFixture f;
    f.tick();
    QVERIFY(f.trace().promptShown);

    // Written at (250, 20), scrolled 3 left once, the newest columns cleared.
    Bitmap reference(f.stripChart().offscreen().width(), f.stripChart().offscreen().height());
    Canvas::Font font = reference.canvas().font();
    font.color = lightPalette().color(QPalette::WindowText);
    font.height = 25;
    font.bold = true;
    reference.canvas().setFont(font);
    reference.canvas().drawText(250, 20, QStringLiteral("Move Joystick once to initialize it!"));
    const QRect band(247, 20, reference.width() - 6 - 247, 25);
    const QImage seen = f.chart().copy(band);
    QCOMPARE(coloursIn(seen), (QSet<QRgb>{0xffffff, rgbOf(lightPalette().color(QPalette::WindowText))}));
    QCOMPARE(seen.convertToFormat(QImage::Format_RGB32),
             reference.image().copy(band.translated(3, 0)).convertToFormat(QImage::Format_RGB32));
    // And so on the screen.
    QCOMPARE(f.screen().copy(band), seen);
}

void TestDarkTheme::mainWindowFace()
{
    DisplayFixture f;
    f.tick();
    QCOMPARE(f.mainWindow->palette().color(QPalette::Window), lightPalette().color(QPalette::Window));
    QCOMPARE(Colours::buttonFace(*f.mainWindow->buttonsBox()), lightPalette().color(QPalette::Window));
    // As painted: the window's face in the gap between the "Joystick ID" box
    // and the legend, and the status text in the box.
    const QImage face = f.mainWindow->grab().toImage();
    const QPoint free = f.mainWindow->centralWidget()->mapTo(f.mainWindow.get(), QPoint(406, 40));
    QCOMPARE(pixelAt(face, free.x(), free.y()), rgbOf(lightPalette().color(QPalette::Window)));
    const QImage status = f.mainWindow->statusLabel()->grab().toImage();
    QCOMPARE(coloursIn(status).contains(rgbOf(lightPalette().color(QPalette::WindowText))), true);
    QCOMPARE(coloursIn(status).contains(rgbOf(LightText)), false);
    // The legend keeps its colours on the light face.
    const QImage legend = f.mainWindow->findChild<QGroupBox *>("legendGroup")->grab().toImage();
    QVERIFY(coloursIn(legend).contains(rgbOf(Colours::Blue)));
    QCOMPARE(coloursIn(legend).contains(rgbOf(DarkFace)), false);
}

void TestDarkTheme::lampsFadeIntoTheLightFace()
{
    DisplayFixture f;
    f.joysticks.pos.buttons = 0b1;
    f.tick();
    f.joysticks.posStatus = JoystickStatus::ReadFailed; // lamps take the face colour
    f.tick();
    const QColor face = lightPalette().color(QPalette::Window);
    for (int i = 1; i <= int(f.joysticks.caps.buttonCount); ++i) {
        const Lamp *lamp = f.mainWindow->lamps()[i];
        QCOMPARE(lamp->penColor(), face);
        QCOMPARE(lamp->brushColor(), face);
    }
    // Painted: the middle and the outline.
    const QImage image = f.mainWindow->lamps()[1]->grab().toImage();
    QCOMPARE(pixelAt(image, 10, 10), rgbOf(face));
    QCOMPARE(pixelAt(image, 0, 10), rgbOf(face));
}

void TestDarkTheme::menusAndDeviceList()
{
    DisplayFixture f;
    for (const QMenu *menu : {f.mainWindow->findChild<QMenu *>("fileMenu"), f.mainWindow->findChild<QMenu *>("helpMenu")})
        QCOMPARE(menu->palette().color(QPalette::Window), lightPalette().color(QPalette::Window));
    const QAbstractItemView *list = f.mainWindow->idCombo()->view();
    QCOMPARE(list->palette().color(QPalette::Base), lightPalette().color(QPalette::Base));
    QCOMPARE(list->palette().color(QPalette::Text), lightPalette().color(QPalette::Text));
}

void TestDarkTheme::aboutBox()
{
    AboutBox box;
    QCOMPARE(box.palette().color(QPalette::Window), lightPalette().color(QPalette::Window));
    const QImage face = box.grab().toImage();
    // The box's corner, outside its panel.
    QCOMPARE(pixelAt(face, 2, face.height() - 2), rgbOf(lightPalette().color(QPalette::Window)));
    QCOMPARE(box.instructionsText->palette().color(QPalette::Base), lightPalette().color(QPalette::Base));
    const QImage instructions = box.instructionsText->viewport()->grab().toImage();
    QVERIFY(coloursIn(instructions).contains(rgbOf(lightPalette().color(QPalette::Base))));
    QVERIFY(coloursIn(instructions).contains(rgbOf(lightPalette().color(QPalette::Text))));
    QCOMPARE(coloursIn(instructions).contains(rgbOf(DarkBase)), false);
}

void TestDarkTheme::otherWindowsFollowTheDesktop()
{
    DisplayFixture f;
    f.joysticks.caps.xMin = 10;
    f.joysticks.caps.xMax = 5; // a failure: the error box opens
    f.tick();
    const QMessageBox *report = ErrorBox::openBox();
    QVERIFY(report);
    QCOMPARE(report->palette().color(QPalette::Window), DarkFace);

    QWidget window;
    QCOMPARE(window.palette().color(QPalette::Window), DarkFace);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    QApplication::setPalette(darkPalette());
    TestDarkTheme test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_darktheme.moc"
