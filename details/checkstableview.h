#pragma once

#include <QTableView>

// The checks' table, showing every text whole: each cell wraps its text
// within its column, each row is as tall as its tallest cell and the table
// as tall as its rows, so that nothing is cut or scrolls. The columns are
// fitted when the checks are other ones (the model resets), not as their
// figures change; a row is measured again when one of its texts changes
// or a column's width does.
class ChecksTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ChecksTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void fitColumns();
    void fitRows(int first, int last);
};
