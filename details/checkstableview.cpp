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
    // The last column follows the window's width, and its texts wrap
    // again: their rows are measured again.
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
}

void ChecksTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
        fitRows(topLeft.row(), bottomRight.row());
}

void ChecksTableView::fitRows(int first, int last)
{
    QHeaderView *rows = verticalHeader();
    // A row of one line keeps the table's own height for it.
    for (int row = first; row <= last; ++row) {
        const int height = std::max(rows->defaultSectionSize(), sizeHintForRow(row));
        if (rowHeight(row) != height)
            setRowHeight(row, height);
    }
    setFixedHeight(horizontalHeader()->height() + 2 * frameWidth() + rows->length());
}
