// Where a window opens beside another: screens and main-window frames in,
// the new window's frame out. Plain rectangles; no window is made.
#include "windowplacement.h"

#include <QtTest>

// Checks the frame computed for a window against a table of worked cases. Qt Test runs the
// function with the _data suffix first to fill the table, then calls besideRect() once per row, so
// a failure is reported under its row's name. Rows share no state, and their order doesn't matter.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void besideRect_data();
    void besideRect();
};

void TestWindowPlacement::besideRect_data()
{
    // Each row must stream its values in this column order and with these exact types; QFETCH
    // looks them up by the same names.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("occupied");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");

    const QRect fullHd(0, 0, 1920, 1050);
    QTest::newRow("room on the right") << fullHd << QRect(100, 100, 620, 430) << QSize(900, 700)
                                       << QRect(720, 100, 900, 700);
    // Only 100 pixels are left past 1820, so the window ends where the occupied frame starts: 1200
    // - 900 = 300.
    QTest::newRow("room on the left only") << fullHd << QRect(1200, 100, 620, 430) << QSize(900, 700)
                                           << QRect(300, 100, 900, 700);
    QTest::newRow("room on both sides: the right") << QRect(0, 0, 2560, 1440) << QRect(971, 506, 618, 428)
                                                   << QSize(902, 900) << QRect(1589, 506, 902, 900);
    // Level tops would end at 600 + 700 = 1300, past 1050, so the top moves up to 1050 - 700 =
    // 350.
    QTest::newRow("level with the top as far as the screen lets it")
        << fullHd << QRect(100, 600, 620, 430) << QSize(900, 700) << QRect(720, 350, 900, 700);
    QTest::newRow("taller than the screen: as tall as it")
        << fullHd << QRect(100, 100, 620, 430) << QSize(900, 1200) << QRect(720, 0, 900, 1050);
    QTest::newRow("wider than the screen, no room: as wide as it, covering the least")
        << QRect(0, 0, 800, 600) << QRect(0, 0, 300, 200) << QSize(1000, 500) << QRect(0, 100, 800, 500);
    // Both sides have 203 pixels free; the tie goes right, flush with the screen edge: 1024 - 902
    // = 122.
    QTest::newRow("1024x768, main window centred: over it, on the right")
        << QRect(0, 0, 1024, 768) << QRect(203, 170, 618, 428) << QSize(902, 1025) << QRect(122, 0, 902, 768);
    QTest::newRow("1024x768, the left roomier: over less of it, on the left")
        << QRect(0, 0, 1024, 768) << QRect(380, 170, 618, 428) << QSize(902, 700) << QRect(0, 68, 902, 700);
    QTest::newRow("1366x768 with a panel, main window at the left: the panel kept clear")
        << QRect(0, 28, 1366, 740) << QRect(0, 28, 620, 430) << QSize(902, 954) << QRect(464, 28, 902, 740);
    QTest::newRow("room below only") << QRect(0, 0, 1024, 768) << QRect(203, 0, 618, 300) << QSize(902, 400)
                                     << QRect(122, 300, 902, 400);
    QTest::newRow("room above only") << QRect(0, 0, 1024, 768) << QRect(203, 468, 618, 300) << QSize(902, 400)
                                     << QRect(122, 68, 902, 400);
    QTest::newRow("a second screen to the right of the first")
        << QRect(1920, 0, 1366, 768) << QRect(2020, 100, 620, 430) << QSize(600, 500)
        << QRect(2640, 100, 600, 500);
    // Ending at 1200 would cross this screen's edge, so x is held to 1024 - 600 = 424.
    QTest::newRow("main window on another screen: kept on this one")
        << QRect(0, 0, 1024, 768) << QRect(1200, 100, 620, 430) << QSize(600, 500) << QRect(424, 100, 600, 500);
}

void TestWindowPlacement::besideRect()
{
    QFETCH(QRect, available);
    QFETCH(QRect, occupied);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::besideRect(available, occupied, size), expected);
}

// No application object is created, which is enough for plain QRect and QSize values.
QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
