#pragma once

#include <QTableView>

// The checks' table, showing every text whole: each cell wraps its text
// within its column, each row is as tall as its tallest cell and the table,
// in a layout, as tall as its rows at the width it gets, so that nothing
// is cut or scrolls. The columns are fitted when the checks are other ones
// (the model resets), not as their figures change, and the last one takes
// the width that is left; a row is measured again when one of its texts
// changes or a column's width does.
class ChecksTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ChecksTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void fitColumns();
    void fitRows(int first, int last);
    // How tall a row is when the last column has this width.
    int rowHeightFor(int row, int lastColumnWidth) const;
    int headerHeight() const;
};
