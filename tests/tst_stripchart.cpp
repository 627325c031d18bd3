#include "application.h"
#include "displayfixture.h"
#include "failure.h"
#include "inputvalues.h"
#include "joystickmapping.h"
#include "lamp.h"
#include "stripchart.h"

#include <linux/input.h>

#include <QtTest>

#include <climits>
#include <map>
#include <cstdint>

namespace {

constexpr int W = 593;
constexpr int H = 239;
const QString Prompt = QStringLiteral("Move Joystick once to initialize it!");

const QRgb White = qRgb(255, 255, 255) & 0xffffff;
const QRgb Black = 0;
const QRgb Green = qRgb(0, 128, 0) & 0xffffff;
const QRgb Blue = qRgb(0, 0, 255) & 0xffffff;
const QRgb Maroon = qRgb(128, 0, 0) & 0xffffff;
const QRgb Olive = qRgb(128, 128, 0) & 0xffffff;

void setReadings(ScriptedJoysticks &joysticks, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                 std::uint32_t r)
{
    joysticks.pos.x = x;
    joysticks.pos.y = y;
    joysticks.pos.z = z;
    joysticks.pos.r = r;
}

// Device axes held at fixed values.
class HeldAxes final : public InputValues
{
public:
    std::map<unsigned, int> values;
    int absValue(unsigned code) const override { return values.count(code) ? values.at(code) : 0; }
    bool keyDown(unsigned) const override { return false; }
};

QSet<QRgb> coloursInColumns(const QImage &image, int first, int last)
{
    return coloursIn(image.copy(first, 0, last - first + 1, image.height()));
}

} // namespace

class TestStripChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void rowOf_data();
    void rowOf();
    void newestStrip();
    void scrollMovesWholeHeight();
    void fullDeflectionShows_data();
    void fullDeflectionShows();
    void centreLine();
    void firstSegmentFromTheCentre();
    void startPrompt_data();
    void startPrompt();
    void axesPlotted_data();
    void axesPlotted();
    void failureMidTick_data();
    void failureMidTick();
    void failedQueryClearsChart_data();
    void failedQueryClearsChart();
};

void TestStripChart::initTestCase()
{
    QVERIFY(!ErrorBox::openBox());
}

void TestStripChart::cleanup()
{
    // A report left open by a failing check would swallow the next one.
    delete ErrorBox::openBox();
}

void TestStripChart::rowOf_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<uint>("min");
    QTest::addColumn<uint>("max");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("failure");

    QTest::newRow("0") << 0LL << 0u << 65535u << 239 << 0 << "";
    QTest::newRow("32767, the centre") << 32767LL << 0u << 65535u << 239 << 119 << "";
    QTest::newRow("32768") << 32768LL << 0u << 65535u << 239 << 120 << "";
    // Rows past the last one are drawn on the last one, 238.
    QTest::newRow("65535, full deflection, on the last row") << 65535LL << 0u << 65535u << 239 << 238 << "";
    QTest::newRow("137, still row 0") << 137LL << 0u << 65535u << 239 << 0 << "";
    QTest::newRow("138") << 138LL << 0u << 65535u << 239 << 1 << "";
    QTest::newRow("65397") << 65397LL << 0u << 65535u << 239 << 238 << "";
    QTest::newRow("65398, rounds past the last row") << 65398LL << 0u << 65535u << 239 << 238 << "";
    QTest::newRow("0..255: 127") << 127LL << 0u << 255u << 239 << 119 << "";
    QTest::newRow("0..255: 128") << 128LL << 0u << 255u << 239 << 120 << "";
    QTest::newRow("0..255: 255") << 255LL << 0u << 255u << 239 << 238 << "";
    QTest::newRow("far beyond the last row") << 3LL << 0u << 2u << 239 << 238 << "";
    // Divided first: 1 / 2 * 239 is exactly 119.5, and ties go to even.
    QTest::newRow("tie to even, up") << 1LL << 0u << 2u << 239 << 120 << "";
    QTest::newRow("tie to even, down") << 1LL << 0u << 2u << 5 << 2 << "";
    // Near ties: the exact row is a half, but the quotient is inexact, and
    // its rounding to 64 bits puts the row just off the half (113 bits would
    // land on the half and round the other way). Those that round past the
    // last row go on it.
    QTest::newRow("near tie: 15 of 478") << 15LL << 0u << 478u << 239 << 7 << "";
    QTest::newRow("near tie: -241 of 478") << -241LL << 0u << 478u << 239 << -121 << "";
    QTest::newRow("near tie: 1180 of 1000, 25 rows") << 1180LL << 0u << 1000u << 25 << 24 << "";
    QTest::newRow("near tie: 1050 of 1000, 30 rows") << 1050LL << 0u << 1000u << 30 << 29 << "";
    QTest::newRow("near tie: -700 of 1000, 45 rows") << -700LL << 0u << 1000u << 45 << -32 << "";
    QTest::newRow("near tie: 7 of 10, 45 rows") << 7LL << 0u << 10u << 45 << 32 << "";
    // The minimum is not subtracted; it only narrows the span.
    QTest::newRow("min only in the span") << 25LL << 50u << 150u << 239 << 60 << "";
    // Nothing changes at the top.
    QTest::newRow("negative memory") << -32768LL << 0u << 65535u << 239 << -120 << "";
    QTest::newRow("largest row passes the check") << 2147483647LL << 0u << 1u << 1 << 0 << "";
    QTest::newRow("smallest row") << -2147483648LL << 0u << 1u << 1 << INT_MIN << "";
    QTest::newRow("max below min") << 5LL << 10u << 9u << 239 << 0 << "Integer overflow";
    QTest::newRow("empty range") << 5LL << 7u << 7u << 239 << 0 << "Floating point division by zero";
    QTest::newRow("empty range, negative value") << -5LL << 7u << 7u << 239 << 0
                                                 << "Floating point division by zero";
    QTest::newRow("empty range, value 0") << 0LL << 7u << 7u << 239 << 0 << "Invalid floating point operation";
    QTest::newRow("row beyond 32 bits") << 4294967295LL << 0u << 1u << 239 << 0 << "Range check error";
    QTest::newRow("row 2^31") << 2147483648LL << 0u << 1u << 1 << 0 << "Range check error";
    // 2147483647.5 rounds to the even 2^31, one too many.
    QTest::newRow("tie rounding out of range") << 4294967295LL << 0u << 2u << 1 << 0 << "Range check error";
    QTest::newRow("row below -2^31") << -2147483648LL << 0u << 1u << 2 << 0 << "Range check error";
}

void TestStripChart::rowOf()
{
    QFETCH(qint64, value);
    QFETCH(uint, min);
    QFETCH(uint, max);
    QFETCH(int, height);
    QFETCH(int, row);
    QFETCH(QString, failure);
    try {
        const std::int32_t got = StripChart::rowOf(value, min, max, height);
        QVERIFY2(failure.isEmpty(), "no failure raised");
        QCOMPARE(got, row);
    } catch (const Failure &e) {
        QCOMPARE(QString::fromUtf8(e.what()), failure);
    }
}

void TestStripChart::newestStrip()
{
    DisplayFixture f;
    // Rows 60, 179, 30 and 200, then 60, 189, 25 and 201.
    setReadings(f.joysticks, 16384, 49151, 8192, 54841);
    f.tick();
    setReadings(f.joysticks, 16384, 51824, 6855, 55115);
    f.tick();

    struct Run {
        int column, firstRow, lastRow;
        QRgb colour;
    };
    const Run runs[] = {
        // X flat, Y steep down, Z steep up, R one row down; each drawn both
        // ways, so both end points are painted.
        {590, 60, 60, Green}, {591, 60, 60, Green}, {592, 60, 60, Green},
        {590, 179, 181, Blue}, {591, 182, 186, Blue}, {592, 187, 189, Blue},
        {590, 29, 30, Maroon}, {591, 27, 28, Maroon}, {592, 25, 26, Maroon},
        {590, 200, 200, Olive}, {591, 200, 201, Olive}, {592, 201, 201, Olive},
        {590, 118, 120, Black}, {591, 118, 120, Black}, {592, 118, 120, Black},
    };
    QImage expected(3, H, QImage::Format_RGB32);
    expected.fill(Qt::white);
    for (const Run &run : runs)
        for (int y = run.firstRow; y <= run.lastRow; ++y)
            expected.setPixel(run.column - (W - 3), y, run.colour);

    const QImage chart = f.chart();
    QCOMPARE(chart.size(), QSize(W, H));
    QCOMPARE(chart.copy(W - 3, 0, 3, H).convertToFormat(QImage::Format_RGB32), expected);
    QCOMPARE(f.trace().lastX, 16384);
    QCOMPARE(f.trace().lastY, 51824);
    QCOMPARE(f.trace().lastZ, 6855);
    QCOMPARE(f.trace().lastR, 55115);
    // Presented whole.
    QCOMPARE(f.screen(), chart);
}

void TestStripChart::scrollMovesWholeHeight()
{
    DisplayFixture f;
    // X rests on row 238, the bottom row.
    setReadings(f.joysticks, 65397, 20000, 40000, 50000);
    f.tick();
    f.tick();
    const QImage before = f.chart();
    QCOMPARE(pixelAt(before, W - 3, H - 1), Green);
    QCOMPARE(pixelAt(before, W - 6, H - 1), Green);

    setReadings(f.joysticks, 30000, 10000, 45000, 5000);
    f.tick();
    const QImage after = f.chart();
    for (int y = 0; y < H; ++y) {
        if (y >= 118 && y <= 120)
            continue; // the centre line is drawn after the scroll
        // The segment is drawn before the scroll, so it shows twice: moved,
        // and where it was drawn.
        for (int x = 0; x < W - 3; ++x) {
            const QRgb moved = x < W - 6 ? pixelAt(before, x + 3, y) : pixelAt(after, x + 3, y);
            if (pixelAt(after, x, y) != moved)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) did not move 3 left").arg(x).arg(y)));
        }
    }
}

void TestStripChart::fullDeflectionShows_data()
{
    QTest::addColumn<uint>("reading");
    QTest::newRow("maximum") << 65535u;
    QTest::newRow("rounding past the last row") << 65400u;
    QTest::newRow("on the last row") << 65397u;
}

void TestStripChart::fullDeflectionShows()
{
    QFETCH(uint, reading);
    DisplayFixture f;
    f.joysticks.caps.axisCount = 4;
    setReadings(f.joysticks, reading, 0, 32767, reading);
    const int ticks = 20;
    for (int i = 0; i < ticks; ++i)
        f.tick();
    // X and R held at the end of their travel draw along the last row, all
    // the way back to where they started; the first segment, which climbed
    // from the centre, has scrolled in from the right.
    const QImage chart = f.chart();
    for (int x = W - 3 * (ticks - 1); x < W; ++x) {
        const QRgb seen = pixelAt(chart, x, H - 1);
        if (seen != Green && seen != Olive)
            QFAIL(qPrintable(QStringLiteral("nothing drawn at (%1, %2)").arg(x).arg(H - 1)));
    }
    // Y at 0 on the first row, as before.
    QCOMPARE(pixelAt(chart, W - 10, 0), Blue);
}

void TestStripChart::centreLine()
{
    DisplayFixture f;
    // Traces on rows 119 and 120 vanish under the line.
    setReadings(f.joysticks, 32767, 32768, 32767, 32768);
    for (int i = 0; i < 5; ++i)
        f.tick();
    const QImage chart = f.chart();
    for (int x = 0; x < W; ++x) {
        for (int y = 118; y <= 120; ++y)
            QCOMPARE(pixelAt(chart, x, y), Black);
        QCOMPARE(pixelAt(chart, x, 117), White);
        QCOMPARE(pixelAt(chart, x, 121), White);
    }
    QCOMPARE(f.stripChart().offscreen().canvas().pen().width, 1);
}

void TestStripChart::firstSegmentFromTheCentre()
{
    // An 8-bit pad, through the same mapping as a real one.
    DeviceDescription pad;
    pad.name = "Pad";
    pad.axes = {{ABS_X, 0, 255}, {ABS_Y, 0, 255}};
    pad.keys = {BTN_SOUTH};
    const JoystickMapping mapping(pad);
    HeldAxes held;
    DisplayFixture f;
    f.joysticks.caps = mapping.capabilities();
    auto hold = [&](int x, int y) {
        held.values = {{ABS_X, x}, {ABS_Y, y}};
        mapping.fillPosition(held, f.joysticks.pos);
    };

    hold(0, 128);
    f.tick();
    f.tick();
    f.mainWindow->idCombo()->setCurrentIndex(1);
    emit f.mainWindow->idCombo()->activated(1);
    // X pushed to 200 of 0..255: reading 51400, row 187. Y rests at 128,
    // row 120, under the centre line.
    hold(200, 128);
    f.tick();

    // The first segment after the reset climbs from the centre row (119,
    // under the line) to 187, and nothing else of X shows.
    const QImage strip = f.chart().copy(W - 3, 0, 3, H);
    QList<int> greenRows;
    for (int y = 0; y < H; ++y)
        if (coloursInColumns(strip.copy(0, y, 3, 1), 0, 2).contains(Green))
            greenRows << y;
    QList<int> expected;
    for (int y = 121; y <= 187; ++y)
        expected << y;
    QCOMPARE(greenRows, expected);
    QVERIFY(!coloursIn(strip).contains(Blue));
    QCOMPARE(f.trace().lastX, 51400);
    QCOMPARE(f.trace().lastY, 32896);
}

void TestStripChart::startPrompt_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("start-up") << QStringList{} << true;
    QTest::newRow("after a selection change") << QStringList{"move", "move", "select"} << true;
    QTest::newRow("not after a failed position query") << QStringList{"tick", "posfail"} << false;
    QTest::newRow("not after a failed capabilities query") << QStringList{"tick", "capsfail"} << false;
    QTest::newRow("failure before the first good tick") << QStringList{"capsfail", "posfail"} << true;
    QTest::newRow("selection change after a failure") << QStringList{"tick", "posfail", "select"} << true;
}

void TestStripChart::startPrompt()
{
    QFETCH(QStringList, before);
    QFETCH(bool, drawn);
    DisplayFixture f;
    for (const QString &step : before) {
        if (step == QLatin1String("move"))
            setReadings(f.joysticks, 1000, 2000, 3000, 4000);
        f.joysticks.capsStatus = step == QLatin1String("capsfail") ? JoystickStatus::Unplugged : JoystickStatus::Ok;
        f.joysticks.posStatus = step == QLatin1String("posfail") ? JoystickStatus::ReadFailed : JoystickStatus::Ok;
        if (step == QLatin1String("select")) {
            f.mainWindow->idCombo()->setCurrentIndex(1);
            emit f.mainWindow->idCombo()->activated(1);
        } else {
            f.tick();
        }
    }
    f.joysticks.capsStatus = f.joysticks.posStatus = JoystickStatus::Ok;
    setReadings(f.joysticks, 32767, 32767, 32767, 32767);
    f.tick();
    QVERIFY(f.trace().promptShown);

    // Written at (250, 20) in the 25-pixel bold font, then scrolled 3 left;
    // the newest 6 columns have been cleared since.
    Bitmap reference(W, H);
    Canvas::Font font = reference.canvas().font();
    font.height = 25;
    font.bold = true;
    reference.canvas().setFont(font);
    reference.canvas().drawText(250, 20, Prompt);
    const QRect band(247, 20, W - 6 - 247, 25);
    const QImage seen = f.chart().copy(band).convertToFormat(QImage::Format_RGB32);
    if (drawn) {
        QCOMPARE(seen, reference.image().copy(band.translated(3, 0)).convertToFormat(QImage::Format_RGB32));
    } else {
        QImage white(band.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(seen, white);
    }

    // Drawn once: the next tick only moves it.
    const QImage previous = f.chart();
    f.tick();
    const QImage next = f.chart();
    for (int y = 20; y < 45; ++y)
        for (int x = 0; x < W - 3; ++x)
            QCOMPARE(pixelAt(next, x, y), pixelAt(previous, x + 3, y));
}

void TestStripChart::axesPlotted_data()
{
    QTest::addColumn<uint>("numAxes");
    QTest::addColumn<bool>("z");
    QTest::addColumn<bool>("r");
    QTest::newRow("none reported: X and Y all the same") << 0u << false << false;
    QTest::newRow("2 axes: green and blue only") << 2u << false << false;
    QTest::newRow("3 axes: no R") << 3u << true << false;
    QTest::newRow("4 axes") << 4u << true << true;
    QTest::newRow("6 axes") << 6u << true << true;
}

void TestStripChart::axesPlotted()
{
    QFETCH(uint, numAxes);
    QFETCH(bool, z);
    QFETCH(bool, r);
    DisplayFixture f;
    f.joysticks.caps.axisCount = numAxes;
    setReadings(f.joysticks, 10000, 20000, 45000, 60000);
    f.tick();
    setReadings(f.joysticks, 11000, 21000, 46000, 61000);
    f.tick();
    const QSet<QRgb> colours = coloursIn(f.chart());
    QVERIFY(colours.contains(Green));
    QVERIFY(colours.contains(Blue));
    QCOMPARE(colours.contains(Maroon), z);
    QCOMPARE(colours.contains(Olive), r);
    QCOMPARE(f.trace().lastX, 11000);
    QCOMPARE(f.trace().lastY, 21000);
    QCOMPARE(f.trace().lastZ, z ? 46000 : TraceMemory::Unset);
    QCOMPARE(f.trace().lastR, r ? 61000 : TraceMemory::Unset);
}

void TestStripChart::failureMidTick_data()
{
    QTest::addColumn<uint>("zMin");
    QTest::addColumn<uint>("zMax");
    QTest::addColumn<uint>("lastZ");
    QTest::addColumn<uint>("z");
    QTest::addColumn<bool>("zDrawn");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty Z range") << 500u << 500u << 5000u << 700u << false
                                   << "Floating point division by zero.";
    QTest::newRow("empty Z range, memory 0") << 500u << 500u << 0u << 700u << false
                                             << "Invalid floating point operation.";
    QTest::newRow("Z range upside down") << 600u << 500u << 5000u << 700u << false << "Integer overflow.";
    QTest::newRow("Z row beyond 32 bits") << 0u << 1u << 0u << (1u << 30) << false << "Range check error.";
    // Drawn (row 120 of 0..2^32-1), then refused by the signed memory.
    QTest::newRow("Z reading 2^31") << 0u << 0xFFFFFFFFu << 5000u << (1u << 31) << true << "Range check error.";
}

void TestStripChart::failureMidTick()
{
    QFETCH(uint, zMin);
    QFETCH(uint, zMax);
    QFETCH(uint, lastZ);
    QFETCH(uint, z);
    QFETCH(bool, zDrawn);
    QFETCH(QString, message);
    DisplayFixture f;
    f.joysticks.pos.pov = 0;
    setReadings(f.joysticks, 1000, 2000, lastZ, 3000);
    f.tick();
    QCOMPARE(f.trace().lastZ, std::int32_t(lastZ));
    const QImage screen = f.screen();
    const QImage pov = f.pov();

    f.joysticks.caps.zMin = zMin;
    f.joysticks.caps.zMax = zMax;
    f.joysticks.pos.pov = 9000;
    f.joysticks.pos.buttons = 1;
    setReadings(f.joysticks, 30000, 40000, z, 50000);
    f.tick();

    QCOMPARE(DisplayFixture::takeReport(), message);
    // X and Y are done, Z and R untouched.
    QCOMPARE(f.trace().lastX, 30000);
    QCOMPARE(f.trace().lastY, 40000);
    QCOMPARE(f.trace().lastZ, std::int32_t(lastZ));
    QCOMPARE(f.trace().lastR, 3000);
    // The lamps came before the chart.
    QCOMPARE(f.mainWindow->lamps()[1]->brushColor(), QColor(0, 255, 0));
    // The new strip holds X and Y, not yet scrolled; Z only when its segment
    // got drawn; never R.
    const QImage chart = f.chart();
    const QSet<QRgb> strip = coloursInColumns(chart, W - 3, W - 1);
    QVERIFY(strip.contains(Green));
    QVERIFY(strip.contains(Blue));
    QCOMPARE(strip.contains(Maroon), zDrawn);
    QVERIFY(!strip.contains(Olive));
    // Neither the POV indicator nor the screen moved.
    QCOMPARE(f.pov(), pov);
    QCOMPARE(f.screen(), screen);

    // The next tick runs in full again.
    f.joysticks.caps.zMin = 0;
    f.joysticks.caps.zMax = 65535;
    setReadings(f.joysticks, 30000, 40000, 20000, 50000);
    f.tick();
    QVERIFY(!ErrorBox::openBox());
    QCOMPARE(f.trace().lastZ, 20000);
    QCOMPARE(f.screen(), f.chart());
}

void TestStripChart::failedQueryClearsChart_data()
{
    QTest::addColumn<bool>("capsFail");
    QTest::newRow("capabilities") << true;
    QTest::newRow("position") << false;
}

void TestStripChart::failedQueryClearsChart()
{
    QFETCH(bool, capsFail);
    DisplayFixture f;
    int presented = 0;
    const auto repaint = f.stripChart().canvas().changeHandler();
    f.stripChart().canvas().setChangeHandler([&] {
        ++presented;
        repaint();
    });
    setReadings(f.joysticks, 1000, 2000, 3000, 4000);
    f.tick();
    QCOMPARE(presented, 1); // one copy to the screen per tick
    QVERIFY(coloursIn(f.screen()).contains(Green));

    (capsFail ? f.joysticks.capsStatus : f.joysticks.posStatus) = JoystickStatus::Unplugged;
    setReadings(f.joysticks, 11000, 12000, 13000, 14000);
    f.tick();
    QCOMPARE(presented, 2);
    QImage white(W, H, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(f.chart().convertToFormat(QImage::Format_RGB32), white);
    QCOMPARE(f.screen().convertToFormat(QImage::Format_RGB32), white);
    QCOMPARE(f.trace().lastX, 1000);
    QCOMPARE(f.trace().lastR, 4000);
    QVERIFY(f.trace().promptShown);
    QVERIFY(!ErrorBox::openBox());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    TestStripChart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_stripchart.moc"
