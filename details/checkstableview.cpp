#include "checkstableview.h"

#include "checkstablemodel.h"

#include <QHeaderView>

#include <algorithm>

ChecksTableView::ChecksTableView(QWidget *parent) : QTableView(parent)
{
    setWordWrap(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->setStretchLastSection(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The last column follows the table's width, and its texts wrap again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { fitRows(0, model() ? model()->rowCount() - 1 : -1); });
}

void ChecksTableView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &ChecksTableView::fitColumns);
    fitColumns();
}

void ChecksTableView::fitColumns()
{
    if (!model())
        return;
    // Measured in the fonts it shows with.
    ensurePolished();
    // A figure gets about 48 characters, so that what to do next keeps
    // room beside it, and a verdict room for the longest.
    resizeColumnsToContents();
    const QFontMetrics metrics = fontMetrics();
    setColumnWidth(ChecksTableModel::VerdictColumn, std::max(columnWidth(ChecksTableModel::VerdictColumn),
                                                             metrics.horizontalAdvance(QStringLiteral("bouncing")) + 40));
    setColumnWidth(ChecksTableModel::FigureColumn, 48 * metrics.averageCharWidth());
    fitRows(0, model()->rowCount() - 1);
    updateGeometry();
}

void ChecksTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
        fitRows(topLeft.row(), bottomRight.row());
}

void ChecksTableView::fitRows(int first, int last)
{
    if (!model() || model()->columnCount() == 0)
        return;
    const int lastColumnWidth = columnWidth(model()->columnCount() - 1);
    bool changed = false;
    for (int row = first; row <= last; ++row) {
        const int height = rowHeightFor(row, lastColumnWidth);
        if (rowHeight(row) != height) {
            setRowHeight(row, height);
            changed = true;
        }
    }
    // The layout asks again how tall the table is.
    if (changed)
        updateGeometry();
}

int ChecksTableView::rowHeightFor(int row, int lastColumnWidth) const
{
    // A row of one line keeps the table's own height for it.
    const int lineHeight = verticalHeader()->defaultSectionSize();
    int height = lineHeight;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int columns = model()->columnCount();
    for (int column = 0; column < columns; ++column) {
        const QModelIndex index = model()->index(row, column);
        // Wrapped within the column, as it will be drawn.
        option.rect = QRect(0, 0, column == columns - 1 ? lastColumnWidth : columnWidth(column), lineHeight);
        const int text = itemDelegateForIndex(index)->sizeHint(option, index).height();
        height = std::max(height, showGrid() ? text + 1 : text);
    }
    return height;
}

int ChecksTableView::headerHeight() const
{
    return std::max(horizontalHeader()->minimumHeight(), horizontalHeader()->sizeHint().height());
}

int ChecksTableView::heightForWidth(int width) const
{
    int height = headerHeight() + 2 * frameWidth();
    if (!model() || model()->columnCount() == 0)
        return height;
    // The last column stretches over what the others leave.
    const int columns = model()->columnCount();
    int lastColumnWidth = width - 2 * frameWidth();
    for (int column = 0; column < columns - 1; ++column)
        lastColumnWidth -= columnWidth(column);
    lastColumnWidth = std::max(lastColumnWidth, horizontalHeader()->minimumSectionSize());
    for (int row = 0; row < model()->rowCount(); ++row)
        height += rowHeightFor(row, lastColumnWidth);
    return height;
}

QSize ChecksTableView::sizeHint() const
{
    const int width = QTableView::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize ChecksTableView::minimumSizeHint() const
{
    // Every row on one line: the rest depends on the width it gets.
    const int rows = model() ? model()->rowCount() : 0;
    return {QTableView::minimumSizeHint().width(),
            headerHeight() + 2 * frameWidth() + rows * verticalHeader()->defaultSectionSize()};
}
