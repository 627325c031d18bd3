/*
 * Serves the axes' declared and measured figures as table cells and tells the views what changed.
 * setAxes() compares the new list with the stored one: a different set of axes resets the model,
 * the same set only has its figures replaced and its changed cells signalled. data() answers from
 * the stored list through the static text functions, which need no model and so give other callers
 * the same cells.
 */
#include "axestablemodel.h"

#include "valuebardelegate.h"

#include <bitset>
#include <cstdint>

namespace {

QString noise(double stddev)
{
    return QString::number(stddev, 'f', 2);
}

// Another axis, or the same one declared otherwise.
bool sameAxis(const DetailsSnapshot::Axis &a, const DetailsSnapshot::Axis &b)
{
    // Compares only what is declared. The measured figures are left out, or each new reading would
    // reset the model and cost the views their selection.
    return a.code == b.code && a.name == b.name && a.minimum == b.minimum && a.maximum == b.maximum
           && a.fuzz == b.fuzz && a.flat == b.flat && a.resolution == b.resolution;
}

// Whether the cell shows something else now. The declared figures never
// change for the same axis.
bool shownDiffers(const AxisStats::Figures &was, const AxisStats::Figures &now, int column)
{
    // The columns not listed hold declared figures, which sameAxis() has already found equal.
    switch (column) {
    case AxesTableModel::Value:
        return was.value != now.value;
    case AxesTableModel::Lowest:
        return was.lowest != now.lowest;
    case AxesTableModel::Highest:
        return was.highest != now.highest;
    case AxesTableModel::Stddev:
        // Shown to two decimals: a change below them repaints nothing.
        return was.stddev != now.stddev && noise(was.stddev) != noise(now.stddev);
    case AxesTableModel::PeakToPeak:
        return was.peakToPeak != now.peakToPeak;
    case AxesTableModel::Jump:
        return was.largestJump != now.largestJump;
    case AxesTableModel::Events:
        return was.eventsPerSecond != now.eventsPerSecond;
    default:
        return false;
    }
}

} // namespace

void AxesTableModel::setAxes(const std::vector<DetailsSnapshot::Axis> &axes)
{
    // The sizes are compared first, so the loop indexes m_axes only while both lists are equally
    // long.
    bool same = axes.size() == m_axes.size();
    for (std::size_t i = 0; same && i < axes.size(); ++i)
        same = sameAxis(axes[i], m_axes[i]);
    if (!same) {
        // The list is swapped between the two calls because the views drop their indexes on a
        // reset; no cell signals are needed after it.
        beginResetModel();
        m_axes = axes;
        endResetModel();
        return;
    }

    for (std::size_t i = 0; i < axes.size(); ++i) {
        // The old figures must be compared before they are overwritten below, and overwritten
        // before the signals go out, since a view may ask data() for the new text at once.
        std::bitset<ColumnCount> changed;
        for (int c = 0; c < ColumnCount; ++c)
            changed[std::size_t(c)] = shownDiffers(m_axes[i].figures, axes[i].figures, c);
        m_axes[i].figures = axes[i].figures;
        // One signal per run of changed cells in the row.
        const int row = int(i);
        // With Value, Stddev, PeakToPeak and Jump changed, this sends one signal for column 1 and
        // one for columns 9 to 11.
        for (int c = 0; c < ColumnCount;) {
            if (!changed[std::size_t(c)]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < ColumnCount && changed[std::size_t(c)])
                ++c;
            // The inner loop stops one past the run, so its last column is c - 1.
            emit dataChanged(index(row, first), index(row, c - 1));
        }
    }
}

QString AxesTableModel::caption(int column)
{
    switch (column) {
    case Name:
        return QStringLiteral("Axis");
    case Value:
        return QStringLiteral("Value");
    case Min:
        return QStringLiteral("Min");
    case Max:
        return QStringLiteral("Max");
    case Fuzz:
        return QStringLiteral("Fuzz");
    case Flat:
        return QStringLiteral("Flat");
    case Res:
        return QStringLiteral("Res");
    case Lowest:
        return QStringLiteral("Lowest");
    case Highest:
        return QStringLiteral("Highest");
    case Stddev:
        return QStringLiteral("Noise SD");
    case PeakToPeak:
        return QStringLiteral("P-P");
    case Jump:
        return QStringLiteral("Jump");
    case Events:
        return QStringLiteral("Events/s");
    default:
        return QString();
    }
}

QString AxesTableModel::text(const DetailsSnapshot::Axis &a, int column)
{
    const AxisStats::Figures &f = a.figures;
    switch (column) {
    case Name:
        return QString::fromStdString(a.name);
    case Value:
        return QString::number(f.value);
    case Min:
        return QString::number(a.minimum);
    case Max:
        return QString::number(a.maximum);
    case Fuzz:
        return QString::number(a.fuzz);
    case Flat:
        return QString::number(a.flat);
    case Res:
        return QString::number(a.resolution);
    case Lowest:
        return QString::number(f.lowest);
    case Highest:
        return QString::number(f.highest);
    case Stddev:
        return noise(f.stddev);
    case PeakToPeak:
        return QString::number(f.peakToPeak);
    case Jump:
        return QString::number(f.largestJump);
    case Events:
        return QString::number(f.eventsPerSecond);
    default:
        return QString();
    }
}

QString AxesTableModel::widestText(const DetailsSnapshot::Axis &a, int column)
{
    const QString minimum = QString::number(a.minimum);
    const QString maximum = QString::number(a.maximum);
    // The minus sign counts: for -32768 to 32767 the minimum is longer. At equal length the
    // maximum is taken.
    const QString extreme = minimum.size() > maximum.size() ? minimum : maximum;
    // Neither a change nor the spread of the values can exceed the range.
    const QString span = QString::number(std::int64_t(a.maximum) - a.minimum);
    switch (column) {
    case Value:
    case Lowest:
    case Highest:
        return extreme;
    case Stddev:
        // Two decimals like noise(), so a range of -32768 to 32767 gives 65535.00. The span was
        // computed in 64 bits, as a range across all of int would overflow.
        return span + QStringLiteral(".00");
    case PeakToPeak:
    case Jump:
        return span;
    case Events:
        // More than a device reports in a second.
        return QStringLiteral("00000");
    default:
        // The remaining columns do not change for an axis, so their own text is the widest.
        return text(a, column);
    }
}

int AxesTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children in a table, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_axes.size());
}

int AxesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AxesTableModel::data(const QModelIndex &index, int role) const
{
    // Turns away an invalid index or one outside the table before its row is used to index m_axes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const DetailsSnapshot::Axis &a = m_axes[std::size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(a, column);
    case Qt::TextAlignmentRole:
        if (column == Name)
            return QVariant();
        // Figures are set to the right so that their digits line up from row to row; names keep
        // the view's default.
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case FigureDelegate::WidestTextRole:
        return widestText(a, column);
    case ValueBarDelegate::ValueRole:
        // The bar roles give plain numbers, not text, and only in the value column. Elsewhere the
        // empty variant tells the delegate there is no bar value.
        return column == Value ? QVariant(a.figures.value) : QVariant();
    case ValueBarDelegate::MinimumRole:
        return column == Value ? QVariant(a.minimum) : QVariant();
    case ValueBarDelegate::MaximumRole:
        return column == Value ? QVariant(a.maximum) : QVariant();
    default:
        return QVariant();
    }
}

QVariant AxesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return caption(section);
    // Row headers and other roles get Qt's default answers.
    return QAbstractTableModel::headerData(section, orientation, role);
}
