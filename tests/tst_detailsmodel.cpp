// The details window's model from reports written out by hand: the
// identity and the axes' cells as shown, device strings kept plain, only
// the cells that changed told to the views, other axes resetting the
// table, and columns that keep their width while the figures move.
#include "axestablemodel.h"
#include "detailsmodel.h"
#include "detailssnapshot.h"
#include "figuredelegate.h"
#include "valuebardelegate.h"

#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <linux/input.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <utility>

// Lets a whole snapshot be held in a QVariant, which is how addColumn and QFETCH hand
// otherAxesResetTheTable its rows.
Q_DECLARE_METATYPE(DetailsSnapshot)

namespace {

// An axis at rest in the middle of its range: fuzz, flat and resolution are 0, and so is every
// figure but value, lowest and highest, which all hold the midpoint.
DetailsSnapshot::Axis axis(unsigned code, const char *name, int minimum, int maximum)
{
    DetailsSnapshot::Axis a{code, name, minimum, maximum, 0, 0, 0, {}};
    // Widened to 64 bits before subtracting, since INT_MAX - INT_MIN overflows an int. For that
    // range the span is 4294967295, half of it 2147483647, and the midpoint -1; for 0 to 1023 it
    // is 511. Only the result is narrowed again, and it lies within the range.
    a.figures.value = a.figures.lowest = a.figures.highest = int(minimum + (std::int64_t(maximum) - minimum) / 2);
    return a;
}

// The report the tests start from and then alter. The figures of its second axis are set by hand
// and need not agree with each other (17 peak to peak between -512 and 498). Apart from Min and
// Lowest, both -512, they differ, so a cell that reads the wrong field shows a wrong number.
DetailsSnapshot stick()
{
    DetailsSnapshot r;
    r.id = 2;
    r.present = true;
    r.info.devnode = "/dev/input/event3";
    DeviceDescription &d = r.info.description;
    d.name = "Stick";
    d.id.bustype = BUS_USB;
    DetailsSnapshot::Axis rz{ABS_RZ, "ABS_RZ", -512, 511, 4, 8, 12, {}};
    rz.figures.value = -37;
    rz.figures.lowest = -512;
    rz.figures.highest = 498;
    rz.figures.stddev = 3.14159;
    rz.figures.peakToPeak = 17;
    rz.figures.largestJump = 250;
    rz.figures.eventsPerSecond = 999;
    r.axes = {axis(ABS_X, "ABS_X", 0, 1023), rz};
    return r;
}

// Flattens the identity into nine strings so that one comparison covers it. The expected lists in
// identity_data follow this order, and the blank list in identity() has this length, so a field
// added here must be added in both.
QStringList fields(const DeviceIdentity &id)
{
    return {id.name, id.node, id.bus, id.vendorProduct, id.version, id.phys, id.uniq, id.driver, id.udev};
}

// The cells that dataChanged signals cover, as (row, column).
std::set<std::pair<int, int>> covered(const QSignalSpy &spy)
{
    // A set, so a cell told twice counts once and it does not matter how the model groups cells
    // into signals.
    std::set<std::pair<int, int>> cells;
    for (const QList<QVariant> &signal : spy) {
        // The first two arguments of dataChanged are the top left and bottom right cells, both
        // inclusive, hence the <= in the loops.
        const QModelIndex from = signal[0].toModelIndex(), to = signal[1].toModelIndex();
        for (int row = from.row(); row <= to.row(); ++row)
            for (int column = from.column(); column <= to.column(); ++column)
                cells.insert({row, column});
    }
    return cells;
}

} // namespace

// Each test feeds snapshots to a DetailsModel of its own, so nothing carries over from one to the
// next. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per row.
class TestDetailsModel : public QObject
{
    Q_OBJECT

private slots:
    // The expected strings in "shown" stand in the order of fields(); "status" is the line built
    // from the ID and the name.
    void identity_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("bus");
        QTest::addColumn<QByteArray>("phys");
        QTest::addColumn<QByteArray>("uniq");
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<QStringList>("udev");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("USB stick")
            << QByteArray("Logitech Extreme 3D") << BUS_USB << QByteArray("usb-0000:00:14.0-2/input0") << QByteArray()
            << QByteArray("usbhid") << QStringList{"joystick"} << "ID 2: Logitech Extreme 3D"
            << QStringList{"Logitech Extreme 3D", "/dev/input/event3", "usb", "046d:c215", "0110",
                           "usb-0000:00:14.0-2/input0", "(none)", "usbhid", "joystick"};
        // Each control character turns into one U+FFFD: in the name the newline, the escape and
        // the delete give three. Tags and entities are left as typed, neither stripped nor
        // decoded. A phys of a lone tab is not empty, so it shows as one U+FFFD and not as
        // "(none)".
        QTest::newRow("markup and control characters stay plain text")
            << QByteArray("<b>Pad</b>\n\x1b[31m&amp;\x7f") << BUS_BLUETOOTH << QByteArray("\t") << QByteArray("<i>")
            << QByteArray("hid\r") << QStringList{"joystick", "key"}
            << "ID 2: <b>Pad</b>\uFFFD\uFFFD[31m&amp;\uFFFD"
            << QStringList{"<b>Pad</b>\uFFFD\uFFFD[31m&amp;\uFFFD", "/dev/input/event3", "bluetooth", "046d:c215",
                           "0110", "\uFFFD", "<i>", "hid\uFFFD", "joystick, key"};
        // Empty strings do not all read alike: the name stays empty, phys, uniq and driver show
        // "(none)", and an empty list of udev kinds shows "(nothing)". This bus shows as its
        // number in hexadecimal instead of a word.
        QTest::newRow("nothing told") << QByteArray() << 0x1f << QByteArray() << QByteArray() << QByteArray()
                                      << QStringList() << "ID 2: "
                                      << QStringList{"", "/dev/input/event3", "bus 0x1f", "046d:c215", "0110",
                                                     "(none)", "(none)", "(none)", "(nothing)"};
    }
    void identity()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, bus);
        QFETCH(QByteArray, phys);
        QFETCH(QByteArray, uniq);
        QFETCH(QByteArray, driver);
        QFETCH(QStringList, udev);
        QFETCH(QString, status);
        QFETCH(QStringList, shown);

        DetailsSnapshot r = stick();
        DeviceDescription &d = r.info.description;
        d.name = name.toStdString();
        // In the order bus, vendor, product, version. The last three are shown as four hexadecimal
        // digits with leading zeros, so 0x046d and 0xc215 give "046d:c215" and 0x0110 gives
        // "0110".
        d.id = {std::uint16_t(bus), 0x046d, 0xc215, 0x0110};
        d.phys = phys.toStdString();
        d.uniq = uniq.toStdString();
        r.info.driver = driver.toStdString();
        r.info.udevKinds.clear();
        for (const QString &kind : udev)
            r.info.udevKinds.push_back(kind.toStdString());

        DetailsModel model;
        model.update(r);
        QCOMPARE(model.status(), status);
        QCOMPARE(fields(model.identity()), shown);
        // The text report tells the same.
        QCOMPARE(fields(DeviceIdentity::from(r)), shown);

        // Only the flag changes; the strings in the snapshot stay filled. The model must therefore
        // go by "present" and blank all nine fields itself, not pass on what an absent device left
        // behind.
        r.present = false;
        model.update(r);
        QCOMPARE(model.status(), QStringLiteral("ID 2 holds no readable device."));
        QCOMPARE(fields(model.identity()), QStringList(9, QString()));
    }

    void axisCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << int(AxesTableModel::Name) << "Axis" << "ABS_RZ";
        QTest::newRow("value") << int(AxesTableModel::Value) << "Value" << "-37";
        QTest::newRow("min") << int(AxesTableModel::Min) << "Min" << "-512";
        QTest::newRow("max") << int(AxesTableModel::Max) << "Max" << "511";
        QTest::newRow("fuzz") << int(AxesTableModel::Fuzz) << "Fuzz" << "4";
        QTest::newRow("flat") << int(AxesTableModel::Flat) << "Flat" << "8";
        QTest::newRow("resolution") << int(AxesTableModel::Res) << "Res" << "12";
        QTest::newRow("lowest") << int(AxesTableModel::Lowest) << "Lowest" << "-512";
        QTest::newRow("highest") << int(AxesTableModel::Highest) << "Highest" << "498";
        QTest::newRow("noise to two decimals") << int(AxesTableModel::Stddev) << "Noise SD" << "3.14";
        QTest::newRow("peak to peak") << int(AxesTableModel::PeakToPeak) << "P-P" << "17";
        QTest::newRow("largest jump") << int(AxesTableModel::Jump) << "Jump" << "250";
        QTest::newRow("events") << int(AxesTableModel::Events) << "Events/s" << "999";
    }
    // Reads row 1, the axis with the hand-set figures; row 0 has zeros in several columns and
    // could hide a mix-up.
    void axisCells()
    {
        QFETCH(int, column);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        DetailsModel model;
        model.update(stick());
        const AxesTableModel &axes = model.axes();
        QCOMPARE(axes.rowCount(), 2);
        // One column for each row of axisCells_data, so a new column needs a row there too.
        QCOMPARE(axes.columnCount(), 13);
        QCOMPARE(axes.headerData(column, Qt::Horizontal).toString(), caption);
        QCOMPARE(axes.index(1, column).data().toString(), shown);
        // Names to the left, figures to the right.
        const QVariant alignment = axes.index(1, column).data(Qt::TextAlignmentRole);
        // An invalid variant leaves the alignment to the view's default.
        if (column == AxesTableModel::Name)
            QVERIFY(!alignment.isValid());
        else
            QCOMPARE(alignment.value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    }

    // The bar's roles carry plain numbers, next to the text of the same cell. The Lowest cell must
    // answer the value role with nothing, although it holds a number as well.
    void valueBar()
    {
        DetailsModel model;
        model.update(stick());
        const QModelIndex value = model.axes().index(1, AxesTableModel::Value);
        QCOMPARE(value.data(ValueBarDelegate::ValueRole).toInt(), -37);
        QCOMPARE(value.data(ValueBarDelegate::MinimumRole).toInt(), -512);
        QCOMPARE(value.data(ValueBarDelegate::MaximumRole).toInt(), 511);
        QVERIFY(!model.axes().index(1, AxesTableModel::Lowest).data(ValueBarDelegate::ValueRole).isValid());
    }

    // Each row gives the four figures of the second axis after the update and the columns whose
    // shown text differs from stick(). What counts is the text, not the number behind it.
    void onlyChangedCellsAreTold_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("highest");
        QTest::addColumn<double>("stddev");
        QTest::addColumn<int>("events");
        QTest::addColumn<QList<int>>("changed");
        const DetailsSnapshot::Axis rz = stick().axes[1];
        const AxisStats::Figures &f = rz.figures;
        QTest::newRow("nothing") << f.value << f.highest << f.stddev << f.eventsPerSecond << QList<int>();
        QTest::newRow("value") << 40 << f.highest << f.stddev << f.eventsPerSecond
                               << QList<int>{AxesTableModel::Value};
        // 505 lies above the old highest of 498, so both cells move. The columns between them do
        // not, and a single signal spanning from Value to Highest would fail the comparison.
        QTest::newRow("value and highest") << 505 << 505 << f.stddev << f.eventsPerSecond
                                           << QList<int>{AxesTableModel::Value, AxesTableModel::Highest};
        // 3.14159 shows as 3.14 and 3.146 as 3.15, so the cell changes.
        QTest::newRow("noise past the second decimal")
            << f.value << f.highest << 3.146 << f.eventsPerSecond << QList<int>{AxesTableModel::Stddev};
        // 3.1449 is another number but still shows as 3.14, so no view needs to repaint.
        QTest::newRow("noise below the second decimal")
            << f.value << f.highest << 3.1449 << f.eventsPerSecond << QList<int>();
        QTest::newRow("events") << f.value << f.highest << f.stddev << 1000 << QList<int>{AxesTableModel::Events};
    }
    void onlyChangedCellsAreTold()
    {
        QFETCH(int, value);
        QFETCH(int, highest);
        QFETCH(double, stddev);
        QFETCH(int, events);
        QFETCH(QList<int>, changed);

        DetailsModel model;
        DetailsSnapshot r = stick();
        model.update(r);
        // Attached after the first update, so the filling of the table is not counted.
        QSignalSpy dataChanged(&model.axes(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model.axes(), &QAbstractItemModel::modelReset);
        AxisStats::Figures &f = r.axes[1].figures;
        f.value = value;
        f.highest = highest;
        f.stddev = stddev;
        f.eventsPerSecond = events;
        r.reports.reports += 40; // a newer report of the same device
        model.update(r);

        QCOMPARE(reset.size(), 0);
        std::set<std::pair<int, int>> expected;
        for (int column : changed)
            expected.insert({1, column});
        // Compared as whole sets: a changed cell left untold fails, and so does an untouched cell
        // told.
        QCOMPARE(covered(dataChanged), expected);
        // The cells must give the new figures whether or not a signal was due.
        for (int column = 0; column < AxesTableModel::ColumnCount; ++column)
            QCOMPARE(model.axes().index(1, column).data().toString(), AxesTableModel::text(r.axes[1], column));
    }

    // Each row starts again from stick() and differs in one way: the number of axes, a range, an
    // axis code, or no device at all.
    void otherAxesResetTheTable_data()
    {
        QTest::addColumn<DetailsSnapshot>("other");
        DetailsSnapshot r = stick();
        r.axes.pop_back();
        QTest::newRow("one axis fewer") << r;
        r = stick();
        r.axes[1].maximum = 1023;
        QTest::newRow("another range") << r;
        r = stick();
        r.axes[0] = axis(ABS_Y, "ABS_Y", 0, 1023);
        QTest::newRow("another axis") << r;
        r = stick();
        r.present = false;
        r.axes.clear();
        QTest::newRow("no device") << r;
    }
    void otherAxesResetTheTable()
    {
        QFETCH(DetailsSnapshot, other);
        DetailsModel model;
        model.update(stick());
        QSignalSpy dataChanged(&model.axes(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model.axes(), &QAbstractItemModel::modelReset);
        model.update(other);
        // Exactly one reset and no dataChanged beside it: a reset already makes the views read
        // everything again.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(dataChanged.size(), 0);
        QCOMPARE(model.axes().rowCount(), int(other.axes.size()));
        // Max is the column read because it is what tells "another range" apart: 511 before, 1023
        // after. With no device there are no rows and the loop does not run.
        for (int row = 0; row < model.axes().rowCount(); ++row)
            QCOMPARE(model.axes().index(row, AxesTableModel::Max).data().toString(),
                     QString::number(other.axes[std::size_t(row)].maximum));
    }

    void columnsHoldTheirWidth_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("10 bits") << 0 << 1023;
        QTest::newRow("hat") << -1 << 1;
        QTest::newRow("signed 16 bits") << -32768 << 32767;
        QTest::newRow("full 32 bits") << INT_MIN << INT_MAX;
    }
    // Takes the column widths while the axis rests at its midpoint, then drives the figures to the
    // ends of the range and expects the same widths. That holds only if the delegate sizes a
    // column by its widest possible text and not by the present one.
    void columnsHoldTheirWidth()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        DetailsSnapshot r;
        r.present = true;
        r.axes = {axis(ABS_X, "ABS_X", minimum, maximum)};
        DetailsModel model;
        model.update(r);
        QTableView view;
        view.setModel(&model.axes());
        // The view does not take ownership of a delegate, so the view is passed as its parent to
        // have it deleted.
        view.setItemDelegate(new FigureDelegate(&view));
        const QAbstractItemView &cells = view; // QTableView hides what it answers
        QList<int> widths;
        for (int column = 0; column < AxesTableModel::ColumnCount; ++column)
            widths << cells.sizeHintForColumn(column);
        QSignalSpy reset(&model.axes(), &QAbstractItemModel::modelReset);

        // The figures go to every end of the range the axis allows.
        const std::int64_t span = std::int64_t(maximum) - minimum;
        AxisStats::Figures &f = r.axes[0].figures;
        // The first of each pair is the value, and the two together give lowest and highest: all
        // at the bottom, all at the top, then the full range seen.
        const std::pair<int, int> ends[] = {{minimum, minimum}, {maximum, maximum}, {minimum, maximum}};
        for (const auto &[value, other] : ends) {
            f.value = value;
            f.lowest = std::min(value, other);
            f.highest = std::max(value, other);
            // The spread of samples split evenly between both ends, 511.50 for 0 to 1023, so the
            // text is long as well as the number large.
            f.stddev = double(span) / 2;
            f.peakToPeak = span;
            f.largestJump = span;
            f.eventsPerSecond = 1000;
            model.update(r);
            for (int column = 0; column < AxesTableModel::ColumnCount; ++column) {
                const QModelIndex cell = model.axes().index(0, column);
                const QString shown = cell.data().toString();
                const QString widest = cell.data(FigureDelegate::WidestTextRole).toString();
                QCOMPARE(cells.sizeHintForColumn(column), widths[column]);
                // Equal widths alone could mean a column that is always too narrow; the text shown
                // must also fit the widest text the column was sized for.
                QVERIFY2(view.fontMetrics().horizontalAdvance(shown) <= view.fontMetrics().horizontalAdvance(widest),
                         qPrintable(shown + QStringLiteral(" wider than ") + widest));
            }
        }
        // Moving figures must come as cell changes; a reset would mean the model took the same
        // axis for another one.
        QCOMPARE(reset.size(), 0);
    }
};

// Makes the application object the table view needs. The moc file is included below because the
// test class is declared in this source file and not in a header.
QTEST_MAIN(TestDetailsModel)
#include "tst_detailsmodel.moc"
