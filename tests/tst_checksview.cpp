// The Checks part of the device details over a scripted pad: the verdict
// lines after a session (a circle, a rest, the buttons, a trigger pull),
// every text of the table whole at the window's widths, the stick plot's
// outline with the last second's trail over it and the report intervals
// with the interval's marker over their bars, drawn off screen, drawing
// again only on a change, Reset, and checks neither made nor fed while the
// part is closed.
#include "checksformat.h"
#include "checkstablemodel.h"
#include "detailswindow.h"
#include "fixturedevice.h"
#include "intervalhistogramview.h"
#include "mainwindow.h"
#include "scriptedjoysticks.h"
#include "stickplotview.h"

#include <QScrollBar>
#include <QTextLayout>
#include <QtTest>

#include <linux/input.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// The emulated Xbox 360 style pad: sticks on X/Y and RX/RY (-32768..32767),
// triggers on Z and RZ (0..255), a hat and 11 buttons.
ScriptedJoysticks::Device gamepad()
{
    return ScriptedJoysticks::device(FixtureDevice::named("gamepad"), 3);
}

constexpr unsigned PadButtons[] = {BTN_SOUTH, BTN_EAST,   BTN_NORTH,  BTN_WEST,   BTN_TL,    BTN_TR,
                                   BTN_SELECT, BTN_START, BTN_MODE,   BTN_THUMBL, BTN_THUMBR};

int edge(double v)
{
    return std::clamp(int(std::lround(-0.5 + 32767.5 * v)), -32768, 32767);
}

// The left stick along its edge from one direction to another (degrees,
// counter-clockwise from right, up being -y), a report a millisecond from
// ms on, each moving it. Returns when it ends.
int arc(EventScript &script, int ms, double from, double to, int reports)
{
    int lastX = 0, lastY = 0;
    for (int k = 0; k < reports; ++k) {
        const double a = (from + (to - from) * k / reports) * std::numbers::pi / 180;
        const int x = edge(std::cos(a)), y = edge(-std::sin(a));
        script.at(ms + k);
        if (k == 0 || x != lastX)
            script.abs(ABS_X, x);
        if (k == 0 || y != lastY)
            script.abs(ABS_Y, y);
        script.syn();
        lastX = x;
        lastY = y;
    }
    return ms + reports;
}

// Two turns of the left stick, let go at the centre, every button pressed
// for 40 ms, the left trigger pulled to its end and let go.
EventScript session()
{
    EventScript s;
    int ms = arc(s, 1000, 0, 720, 2100);
    s.at(ms).abs(ABS_X, 0).abs(ABS_Y, 0).syn();
    ms += 800;
    for (unsigned code : PadButtons) {
        s.at(ms).key(code, 1).syn();
        s.at(ms + 40).key(code, 0).syn();
        ms += 70;
    }
    for (int v = 16; v <= 256; v += 16)
        s.at(ms += 4).abs(ABS_Z, std::min(v, 255)).syn();
    for (int v = 240; v >= 0; v -= 16)
        s.at(ms += 4).abs(ABS_Z, v).syn();
    return s;
}

struct Row {
    QString check;
    QString verdict;
    QString nextStep;
};

Row row(const ChecksTableModel &model, int r)
{
    const auto cell = [&](int c) { return model.index(r, c).data().toString(); };
    return {cell(ChecksTableModel::CheckColumn), cell(ChecksTableModel::VerdictColumn),
            cell(ChecksTableModel::NextStepColumn)};
}

// Pixels of a colour in the picture, by their distance from the plot's
// centre in units of the unit circle's radius.
struct Pixels {
    int total = 0;
    int nearCircle = 0; // within 6 % of the unit circle
    int above = 0;      // above the centre line
};

Pixels pixels(const QImage &picture, const QColor &colour)
{
    Pixels p;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != colour.rgb())
                continue;
            ++p.total;
            const double r = std::hypot(x + 0.5 - StickPlotView::Centre, y + 0.5 - StickPlotView::Centre)
                             / StickPlotView::Radius;
            if (std::abs(r - 1) < 0.06)
                ++p.nearCircle;
            if (y + 0.5 < StickPlotView::Centre)
                ++p.above;
        }
    return p;
}

// What the table shows of each cell, drawn as it is and again with
// nothing elided: a cell whose text does not fit looks different.
struct CutCells {
    QStringList cut;
    QStringList hidden; // rows not wholly inside the table
};

CutCells cutCells(QTableView &table, const std::vector<int> &columns)
{
    CutCells out;
    const Qt::TextElideMode mode = table.textElideMode();
    const QImage elided = table.viewport()->grab().toImage();
    table.setTextElideMode(Qt::ElideNone);
    const QImage whole = table.viewport()->grab().toImage();
    table.setTextElideMode(mode);
    const QAbstractItemModel &model = *table.model();
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c : columns) {
            const QModelIndex index = model.index(r, c);
            const QRect cell = table.visualRect(index);
            if (!table.viewport()->rect().contains(cell))
                out.hidden << index.data().toString();
            else if (elided.copy(cell) != whole.copy(cell))
                out.cut << index.data().toString();
        }
    }
    return out;
}

} // namespace

class TestChecksView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedJoysticks> joysticks;
    std::unique_ptr<MainWindow> mainWindow;

    DetailsWindow *open()
    {
        mainWindow->findChild<QAction *>("deviceDetailsAction")->trigger();
        DetailsWindow *w = mainWindow->detailsWindow();
        return w;
    }
    DetailsWindow *openChecks()
    {
        DetailsWindow *w = open();
        QTest::mouseClick(w->checksButton, Qt::LeftButton);
        return w;
    }
    static const ChecksTableModel &checks(DetailsWindow *w)
    {
        return *static_cast<const ChecksTableModel *>(w->checksTable->model());
    }
    static int rowOf(DetailsWindow *w, const QString &check)
    {
        for (int r = 0; r < checks(w).rowCount(); ++r)
            if (row(checks(w), r).check == check)
                return r;
        return -1;
    }
    static QString verdict(DetailsWindow *w, const QString &check)
    {
        const int r = rowOf(w, check);
        return r < 0 ? QStringLiteral("(no such row)") : row(checks(w), r).verdict;
    }

private slots:
    void init()
    {
        joysticks = std::make_unique<ScriptedJoysticks>();
        joysticks->plug(0, gamepad());
        mainWindow = std::make_unique<MainWindow>(*joysticks, *joysticks);
    }
    void cleanup()
    {
        mainWindow.reset();
        joysticks.reset();
    }

    void verdictLines_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("nextStep");
        QTest::newRow("left stick, circled") << "Left stick circularity" << "sound" << "";
        QTest::newRow("left stick, let go") << "Left stick centre" << "sound" << "";
        QTest::newRow("right stick, never moved")
            << "Right stick circularity" << "not yet" << "Circle the right stick slowly along its edge, twice";
        QTest::newRow("left trigger, pulled") << "ABS_Z travel" << "sound" << "";
        QTest::newRow("right trigger, never pulled") << "ABS_RZ travel" << "not yet" << "Pull each trigger to its end";
        QTest::newRow("hat, never pressed")
            << "Hat ABS_HAT0X/ABS_HAT0Y" << "not yet" << "Press the hat in all eight directions";
        QTest::newRow("buttons, each pressed") << "Buttons" << "sound" << "";
        QTest::newRow("polling, 2100 reports at 1 ms") << "Polling" << "sound" << "";
    }
    void verdictLines()
    {
        QFETCH(QString, check);
        QFETCH(QString, verdict);
        QFETCH(QString, nextStep);
        DetailsWindow *w = openChecks();
        QVERIFY(w->checksPanel->isVisible());
        // Before anything moves, every check there is waits.
        QTRY_VERIFY(rowOf(w, check) >= 0);
        QCOMPARE(this->verdict(w, check), QStringLiteral("not yet"));

        joysticks->send(0, session());
        QTRY_COMPARE(this->verdict(w, QStringLiteral("Buttons")), QStringLiteral("sound"));
        QTRY_COMPARE(this->verdict(w, check), verdict);
        const int r = rowOf(w, check);
        QCOMPARE(row(checks(w), r).nextStep, nextStep);
        // In colour as well as in words.
        const Verdict v = verdict == QLatin1String("sound") ? Verdict::Sound : Verdict::NotYet;
        QCOMPARE(checks(w).index(r, ChecksTableModel::VerdictColumn).data(Qt::DecorationRole).value<QColor>(),
                 ChecksFormat::verdictColour(v));
        QCOMPARE(checks(w).rowCount(), 9);
    }

    void verdictColours_data()
    {
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("sound") << Verdict::Sound << "sound" << QColor(0x2e, 0xa0, 0x43);
        QTest::newRow("fair") << Verdict::Fair << "fair" << QColor(0x9a, 0xcd, 0x32);
        QTest::newRow("worn") << Verdict::Worn << "worn" << QColor(0xf0, 0x8c, 0x00);
        QTest::newRow("faulty") << Verdict::Faulty << "faulty" << QColor(0xd6, 0x27, 0x28);
        QTest::newRow("drifting") << Verdict::Drifting << "drifting" << QColor(0xd6, 0x27, 0x28);
        QTest::newRow("bouncing") << Verdict::Bouncing << "bouncing" << QColor(0xd6, 0x27, 0x28);
        QTest::newRow("not yet") << Verdict::NotYet << "not yet" << QColor(0x9e, 0x9e, 0x9e);
    }
    void verdictColours()
    {
        QFETCH(Verdict, verdict);
        QFETCH(QString, words);
        QFETCH(QColor, colour);
        QCOMPARE(ChecksFormat::verdictText(verdict), words);
        QCOMPARE(ChecksFormat::verdictColour(verdict), colour);
    }

    void figuresShowWhole_data()
    {
        QTest::addColumn<int>("width"); // of the window; 0: as it opens here
        QTest::addColumn<bool>("session");
        // As it opens beside the main window on the test's 800x600 screen,
        // and 900 wide: its own width, which it keeps on a 1024x768 screen.
        for (int width : {0, 900})
            for (bool session : {false, true})
                QTest::addRow("%s, %s", width ? "900 wide" : "as it opens",
                              session ? "after a session" : "before anything moves")
                    << width << session;
    }
    void figuresShowWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, session);
        DetailsWindow *w = openChecks();
        if (width)
            w->resize(width, w->height());
        QTRY_COMPARE(checks(w).rowCount(), 9);
        if (session) {
            joysticks->send(0, ::session());
            QTRY_COMPARE(verdict(w, QStringLiteral("Polling")), QStringLiteral("sound"));
            QTRY_COMPARE(verdict(w, QStringLiteral("Buttons")), QStringLiteral("sound"));
        }
        w->refresh();
        QCoreApplication::processEvents();
        const CutCells cells =
            cutCells(*w->checksTable, {ChecksTableModel::CheckColumn, ChecksTableModel::VerdictColumn,
                                       ChecksTableModel::FigureColumn, ChecksTableModel::NextStepColumn});
        QVERIFY2(cells.cut.isEmpty(), qPrintable(QStringLiteral("cut: ") + cells.cut.join(QStringLiteral(" | "))));
        QVERIFY2(cells.hidden.isEmpty(),
                 qPrintable(QStringLiteral("out of view: ") + cells.hidden.join(QStringLiteral(" | "))));
        // And no room to spare below the last row, once the layout has
        // followed the rows: it does so in a later pass of the event loop,
        // which a busy machine may not have run yet, and the window's own
        // refresh may change a figure meanwhile (rests are timed to now).
        QTRY_COMPARE(w->checksTable->viewport()->height(), w->checksTable->verticalHeader()->length());
    }

    void unitsStayWithTheirNumbers_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::newRow("centre") << QStringLiteral("offset 0.0 % at 315°; dead zone 0 % (flat 0.4 %)");
        QTest::newRow("polling") << QStringLiteral("stability 100.0 % at 1.000 ms (1000 Hz), jitter 0 µs");
    }
    void unitsStayWithTheirNumbers()
    {
        QFETCH(QString, figure);
        ChecksTableModel model;
        model.setLines({{QString(), Verdict::Sound, figure, {}}});
        const QString shown = model.index(0, ChecksTableModel::FigureColumn).data().toString();
        // Wrapped at every width down to a third of its own, as the table
        // wraps a cell's text, no line starts with a unit.
        const QFont font(QStringLiteral("Liberation Sans"), 9);
        const int whole = QFontMetrics(font).horizontalAdvance(shown);
        for (int width = whole; width > whole / 3; --width) {
            QTextLayout layout(shown, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                const QString text = shown.mid(line.textStart(), line.textLength());
                QVERIFY2(!QRegularExpression(QStringLiteral("^(%|ms|µs|Hz)")).match(text).hasMatch(),
                         qPrintable(QStringLiteral("at %1 px: \"%2\"").arg(width).arg(text)));
            }
            layout.endLayout();
        }
    }

    void outline_data()
    {
        QTest::addColumn<double>("turn"); // degrees the left stick goes round
        QTest::addColumn<bool>("whole");
        QTest::newRow("nothing yet") << 0.0 << false;
        QTest::newRow("the upper half") << 170.0 << false;
        QTest::newRow("a full circle") << 370.0 << true;
    }
    void outline()
    {
        QFETCH(double, turn);
        QFETCH(bool, whole);
        DetailsWindow *w = openChecks();
        QTRY_COMPARE(w->stickPlots().size(), std::size_t(2));
        StickPlotView *left = w->stickPlots()[0];
        // Drawn, with nothing reached: the circle but no outline.
        QVERIFY(pixels(left->picture(), StickPlotView::CircleColour).nearCircle > 100);
        QCOMPARE(pixels(left->picture(), StickPlotView::OutlineColour).total, 0);

        EventScript script;
        // From just above the horizon on the right, round through the top.
        if (turn > 0)
            arc(script, 1000, 5, 5 + turn, int(turn * 3));
        // And, last, a press: the script is read once it shows.
        script.at(3000).key(BTN_SOUTH, 1).syn();
        joysticks->send(0, script);
        QTRY_COMPARE(w->buttonGrid->cells().at(0).down, true);
        w->refresh();

        const Pixels outline = pixels(left->picture(), StickPlotView::OutlineColour);
        if (turn == 0) {
            QCOMPARE(outline.total, 0);
            return;
        }
        // Along the unit circle, and nowhere else.
        QVERIFY2(outline.nearCircle > 200, qPrintable(QString::number(outline.nearCircle)));
        QCOMPARE(outline.nearCircle, outline.total);
        if (whole)
            QVERIFY(outline.total - outline.above > 200);
        else
            QCOMPARE(outline.above, outline.total);
        // The right stick never moved.
        QCOMPARE(pixels(w->stickPlots()[1]->picture(), StickPlotView::OutlineColour).total, 0);
    }

    void trailOverOutline()
    {
        // Circled all round once, and lately round the upper half at the
        // edge, where the outline runs.
        StickPlot plot;
        plot.label = "left stick";
        plot.sectorRadius.fill(1.0);
        for (int k = 0; k <= 180; ++k) {
            const double a = k * std::numbers::pi / 180;
            plot.trail.push_back({std::cos(a), -std::sin(a)});
        }
        plot.current = plot.trail.back();
        StickPlotView view;
        view.setPlot(plot);

        const Pixels trail = pixels(view.picture(), StickPlotView::TrailColour);
        QVERIFY2(trail.nearCircle > 200, qPrintable(QString::number(trail.nearCircle)));
        QCOMPARE(trail.nearCircle, trail.total);
        // And where the trail is not, the outline.
        const Pixels outline = pixels(view.picture(), StickPlotView::OutlineColour);
        QVERIFY2(outline.total - outline.above > 200, qPrintable(QString::number(outline.total - outline.above)));
    }

    void drawsOnlyOnAChange()
    {
        DetailsWindow *w = openChecks();
        QTRY_COMPARE(w->stickPlots().size(), std::size_t(2));
        StickPlotView *left = w->stickPlots()[0];
        EventScript script;
        arc(script, 1000, 0, 90, 300);
        joysticks->send(0, script);
        QTRY_VERIFY(left->draws() > 1);
        // Its last second's trail runs out, and then the plot holds still.
        QTRY_VERIFY_WITH_TIMEOUT(w->watch().stickPlots().at(0).trail.empty(), 30000);
        w->refresh();
        const int plotDraws = left->draws(), histogramDraws = w->intervalHistogram->draws();
        for (int i = 0; i < 3; ++i)
            w->refresh();
        QCOMPARE(left->draws(), plotDraws);
        QCOMPARE(w->intervalHistogram->draws(), histogramDraws);
        // A move draws it again.
        joysticks->send(0, EventScript().at(5000).abs(ABS_X, 100).syn());
        QTRY_VERIFY(left->draws() > plotDraws);
    }

    void intervalHistogram()
    {
        DetailsWindow *w = openChecks();
        QTRY_VERIFY(w->intervalHistogram->isVisible());
        const auto bars = [&] {
            const QImage &picture = w->intervalHistogram->picture();
            int n = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    n += picture.pixel(x, y) == IntervalHistogramView::BarColour.rgb();
            return n;
        };
        QCOMPARE(bars(), 0);
        joysticks->send(0, session());
        QTRY_COMPARE(verdict(w, QStringLiteral("Polling")), QStringLiteral("sound"));
        // The 1 ms bar, and nothing beyond a few bins.
        QVERIFY(bars() > 100);
        const QImage &picture = w->intervalHistogram->picture();
        const int oneMs = IntervalHistogramView::Left
                          + int(1000 / PollingResult::HistogramBinWidth) * IntervalHistogramView::BarWidth;
        const int bottom = IntervalHistogramView::Top + IntervalHistogramView::PlotHeight - 1;
        QCOMPARE(picture.pixel(oneMs, bottom), IntervalHistogramView::BarColour.rgb());
        QCOMPARE(picture.pixel(oneMs + 40, bottom), QColor(Qt::white).rgb());
    }

    void intervalMarker_data()
    {
        QTest::addColumn<double>("intervalUs");
        QTest::newRow("1000 Hz") << 1000.0;
        QTest::newRow("125 Hz") << 8000.0;
        QTest::newRow("within a bin") << 4062.5;
    }
    void intervalMarker()
    {
        QFETCH(double, intervalUs);
        // A steady device: nearly every interval in the reporting
        // interval's bin, a few beside it.
        const int bin = int(intervalUs / PollingResult::HistogramBinWidth);
        PollingResult polling;
        polling.histogram[std::size_t(bin - 1)] = 3;
        polling.histogram[std::size_t(bin)] = 2000;
        polling.histogram[std::size_t(bin + 1)] = 3;
        polling.intervals = 2006;
        polling.reportingIntervalUs = intervalUs;
        IntervalHistogramView view;
        view.setPolling(polling);

        const QImage &picture = view.picture();
        const int bottom = IntervalHistogramView::Top + IntervalHistogramView::PlotHeight;
        const auto count = [&](const QColor &colour, int left, int right) {
            int n = 0;
            for (int y = IntervalHistogramView::Top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    n += picture.pixel(x, y) == colour.rgb();
            return n;
        };
        // The marker, in dashes over most of the plot's height, in one
        // column at most a pixel from where the interval lies.
        const double at = IntervalHistogramView::Left
                          + intervalUs / PollingResult::HistogramBinWidth * IntervalHistogramView::BarWidth;
        const int marker = count(IntervalHistogramView::IntervalColour, 0, picture.width());
        QVERIFY2(marker > IntervalHistogramView::PlotHeight / 2, qPrintable(QString::number(marker)));
        const int column = int(std::floor(at - 1));
        QCOMPARE(count(IntervalHistogramView::IntervalColour, column, column + 2), marker);
        // Its bar, the tallest, still shows as a bar: a whole column of it
        // at least.
        const int binLeft = IntervalHistogramView::Left + bin * IntervalHistogramView::BarWidth;
        QVERIFY(count(IntervalHistogramView::BarColour, binLeft, binLeft + IntervalHistogramView::BarWidth)
                >= IntervalHistogramView::PlotHeight);
    }

    void resetStartsTheChecksAfresh()
    {
        DetailsWindow *w = openChecks();
        joysticks->send(0, session());
        QTRY_COMPARE(verdict(w, QStringLiteral("Left stick circularity")), QStringLiteral("sound"));
        QTest::mouseClick(w->resetButton, Qt::LeftButton);
        for (const QString &check : {QStringLiteral("Left stick circularity"), QStringLiteral("ABS_Z travel"),
                                     QStringLiteral("Buttons"), QStringLiteral("Polling")})
            QCOMPARE(verdict(w, check), QStringLiteral("not yet"));
        QCOMPARE(pixels(w->stickPlots()[0]->picture(), StickPlotView::OutlineColour).total, 0);
    }

    void notFedWhileClosed()
    {
        DetailsWindow *w = open();
        QVERIFY(w->watch().active());
        QVERIFY(!w->checksPanel->isVisible());
        QVERIFY(!w->watch().checksWanted());
        QCOMPARE(w->watch().checks(), nullptr);
        QCOMPARE(checks(w).rowCount(), 0);
        QVERIFY(w->stickPlots().empty());

        // A whole session while the part is closed: the figures see it,
        // the checks do not exist to.
        joysticks->send(0, session());
        QTRY_COMPARE(w->buttonGrid->cells().back().presses, 1);
        QVERIFY(!w->watch().snapshot().checks);
        QCOMPARE(w->watch().checks(), nullptr);

        // Opened, they start from what they see from now on.
        QTest::mouseClick(w->checksButton, Qt::LeftButton);
        QVERIFY(w->watch().checks());
        const CheckResults r = w->watch().checks()->results();
        QCOMPARE(r.sticks.at(0).sectorsReached, 0);
        QCOMPARE(r.buttons.pressed, 0);
        QCOMPARE(r.polling.intervals, 0);
        for (int i = 0; i < checks(w).rowCount(); ++i)
            QCOMPARE(row(checks(w), i).verdict, QStringLiteral("not yet"));

        // Closed again, they are gone; so are they with the window.
        QTest::mouseClick(w->checksButton, Qt::LeftButton);
        QCOMPARE(w->watch().checks(), nullptr);
        QVERIFY(!w->watch().snapshot().checks);
        QTest::mouseClick(w->checksButton, Qt::LeftButton);
        QVERIFY(w->watch().checks());
        w->close();
        QCOMPARE(w->watch().checks(), nullptr);
    }

    void commandOpensOnTheChecks()
    {
        mainWindow->showChecks();
        DetailsWindow *w = mainWindow->detailsWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->checksButton->isChecked());
        QVERIFY(w->checksPanel->isVisible());
        QVERIFY(w->watch().checks());
        QCOMPARE(w->stickPlots().size(), std::size_t(2));
        // The part at the top of the view.
        QCOMPARE(w->contentScroll->verticalScrollBar()->value(), w->checksButton->y());
    }
};

QTEST_MAIN(TestChecksView)
#include "tst_checksview.moc"
