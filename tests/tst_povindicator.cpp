#include "application.h"
#include "displayfixture.h"
#include "povindicator.h"
#include "x87.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace {

const QRgb Black = 0;
const QRgb White = 0xffffff;

// The 10 x 10 disc, as the canvas paints a box that size in black.
const char *const Disc[10] = {"...####...", ".########.", ".########.", "##########", "##########",
                              "##########", "##########", ".########.", ".########.", "...####..."};

// Whether the whole disc of the box at (left, top) is black.
bool discAt(const QImage &image, int left, int top)
{
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (Disc[y][x] == '#' && pixelAt(image, left + x, top + y) != Black)
                return false;
    return true;
}

QRect blackBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixelAt(image, x, y) == Black)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

class TestPovIndicator : public QObject
{
    Q_OBJECT

private slots:
    void needle_data();
    void needle();
    void tipAsTheX87UnitGivesIt();
    void needleUp();
    void centred();
    void keptOnFailingTicks();
    void redrawnOnlyWhenMoved_data();
    void redrawnOnlyWhenMoved();
};

void TestPovIndicator::needle_data()
{
    QTest::addColumn<uint>("pov");
    QTest::addColumn<QPoint>("tip");
    // Around (52.5, 47.5) with radius 30 in extended precision, rounded half
    // to even: the last bits of sin and cos decide the exact halves.
    QTest::newRow("0, up") << 0u << QPoint(52, 18);
    QTest::newRow("4500") << 4500u << QPoint(74, 26);
    QTest::newRow("9000, right") << 9000u << QPoint(82, 48);
    QTest::newRow("13500") << 13500u << QPoint(74, 69);
    QTest::newRow("18000, down") << 18000u << QPoint(52, 78);
    QTest::newRow("27000, left") << 27000u << QPoint(22, 47);
    QTest::newRow("36000, up, a hair right") << 36000u << QPoint(53, 18);
    QTest::newRow("45000, right again") << 45000u << QPoint(82, 48);
    QTest::newRow("65534") << 65534u << QPoint(25, 35);
    // Near ties: sin or cos of a multiple of 30 degrees is 0, 1/2 or 1, so
    // the exact tip is a half; the rounded θ puts it just off the half.
    QTest::newRow("21000, near tie") << 21000u << QPoint(37, 73);
    QTest::newRow("24000, near tie") << 24000u << QPoint(27, 62);
    QTest::newRow("30000, near tie") << 30000u << QPoint(27, 32);
    QTest::newRow("42000, near tie") << 42000u << QPoint(78, 33);
    QTest::newRow("51000, near tie") << 51000u << QPoint(67, 73);
    QTest::newRow("54000, near tie") << 54000u << QPoint(52, 78);
    QTest::newRow("69000, near tie") << 69000u << QPoint(38, 22);
    QTest::newRow("4294944000, near tie") << 4294944000u << QPoint(52, 18);
    QTest::newRow("4294953000, near tie") << 4294953000u << QPoint(82, 47);
    QTest::newRow("4294965000, near tie") << 4294965000u << QPoint(37, 73);
}

void TestPovIndicator::needle()
{
    QFETCH(uint, pov);
    QFETCH(QPoint, tip);
    DisplayFixture f;
    f.joysticks.pos.pov = pov;
    f.tick();
    const QImage image = f.pov();
    QCOMPARE(image.size(), QSize(105, 95));
    QCOMPARE(coloursIn(image), (QSet<QRgb>{Black, White}));
    QVERIFY2(discAt(image, 48, 42), "centre disc");
    QVERIFY2(discAt(image, tip.x() - 5, tip.y() - 5), "tip disc");
    // The needle joins them: its middle is black.
    const QPoint middle = (QPoint(52, 47) + tip) / 2;
    QCOMPARE(pixelAt(image, middle.x(), middle.y()), Black);
    // Nothing beyond the two discs' boxes.
    const QRect discs = QRect(48, 42, 10, 10) | QRect(tip - QPoint(5, 5), QSize(10, 10));
    QCOMPARE(blackBounds(image), discs);
}

void TestPovIndicator::tipAsTheX87UnitGivesIt()
{
    if (!HasX87)
        QSKIP("the x87 extended format is not this machine's long double");
    // Every reading whose exact tip sits on a half, up to the largest: the
    // multiples of 30 degrees. Elsewhere the tip is far from any tie.
    for (std::uint64_t pov = 0; pov <= 0xffffffffu; pov += 3000) {
        const long double theta = (static_cast<long double>(pov) * 2 * std::numbers::pi_v<long double>) / 36000;
        const QPoint x87(int(std::nearbyint(52.5L + 30 * std::sin(theta))),
                         int(std::nearbyint(47.5L - 30 * std::cos(theta))));
        const QPoint tip = PovIndicator::needleTip(105, 95, std::uint32_t(pov));
        if (tip != x87)
            QFAIL(qPrintable(QStringLiteral("%1: x87 (%2, %3), here (%4, %5)")
                                 .arg(pov).arg(x87.x()).arg(x87.y()).arg(tip.x()).arg(tip.y())));
    }
}

void TestPovIndicator::needleUp()
{
    // From (52, 47) to (52, 18), 3 pixels wide: columns 51 to 53.
    DisplayFixture f;
    f.joysticks.pos.pov = 0;
    f.tick();
    const QImage image = f.pov();
    for (int y = 23; y < 42; ++y) {
        QCOMPARE(pixelAt(image, 50, y), White);
        for (int x = 51; x <= 53; ++x)
            QCOMPARE(pixelAt(image, x, y), Black);
        QCOMPARE(pixelAt(image, 54, y), White);
    }
}

void TestPovIndicator::centred()
{
    DisplayFixture f;
    f.joysticks.pos.pov = 0;
    f.tick();
    f.joysticks.pos.pov = 65535;
    f.tick();
    const QImage image = f.pov();
    QVERIFY(discAt(image, 48, 42));
    QCOMPARE(blackBounds(image), QRect(48, 42, 10, 10));
    QCOMPARE(pixelAt(image, 48, 42), White); // the disc's corner
}

void TestPovIndicator::keptOnFailingTicks()
{
    DisplayFixture f;
    f.joysticks.capsStatus = JoystickStatus::Unplugged;
    f.tick();
    QVERIFY(!f.povIndicator().hasPicture()); // empty until a good tick
    QCOMPARE(f.povIndicator().direction(), std::nullopt);

    f.joysticks.capsStatus = JoystickStatus::Ok;
    f.joysticks.pos.pov = 9000;
    f.tick();
    const QImage right = f.pov();
    f.joysticks.pos.pov = 27000;
    f.joysticks.capsStatus = JoystickStatus::Unplugged;
    f.tick();
    QCOMPARE(f.pov(), right);
    f.joysticks.capsStatus = JoystickStatus::Ok;
    f.joysticks.posStatus = JoystickStatus::ReadFailed;
    f.tick();
    QCOMPARE(f.pov(), right);
    QCOMPARE(f.povIndicator().direction(), std::optional<std::uint32_t>(9000));
    f.joysticks.posStatus = JoystickStatus::Ok;
    f.tick();
    QCOMPARE(f.povIndicator().direction(), std::optional<std::uint32_t>(27000));
    QVERIFY(f.pov() != right);
    QVERIFY(discAt(f.pov(), 22 - 5, 47 - 5));
}

void TestPovIndicator::redrawnOnlyWhenMoved_data()
{
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("second");
    QTest::addColumn<bool>("redrawn");
    QTest::newRow("still") << 9000u << 9000u << false;
    QTest::newRow("moved") << 9000u << 27000u << true;
    QTest::newRow("still centred") << 65535u << 65535u << false;
    QTest::newRow("let go") << 4500u << 65535u << true;
    QTest::newRow("pushed") << 65535u << 0u << true;
}

void TestPovIndicator::redrawnOnlyWhenMoved()
{
    QFETCH(uint, first);
    QFETCH(uint, second);
    QFETCH(bool, redrawn);
    DisplayFixture f;
    f.joysticks.pos.pov = first;
    f.tick();
    int drawn = 0;
    const auto repaint = f.povIndicator().canvas().changeHandler();
    f.povIndicator().canvas().setChangeHandler([&] {
        ++drawn;
        repaint();
    });
    f.joysticks.pos.pov = second;
    f.tick();
    QCOMPARE(drawn > 0, redrawn);
    QCOMPARE(f.povIndicator().direction(), std::optional<std::uint32_t>(second));
    // Either way the picture is the one a fresh window draws.
    DisplayFixture fresh;
    fresh.joysticks.pos.pov = second;
    fresh.tick();
    QCOMPARE(f.pov(), fresh.pov());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    TestPovIndicator test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_povindicator.moc"
