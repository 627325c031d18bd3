#pragma once

#include <QStyledItemDelegate>

// Shows a figure as text, in a cell sized for the widest text the figure
// can take (the model's WidestTextRole) rather than for the one it shows
// now: a column fitted once keeps its width while the figures change.
class FigureDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int WidestTextRole = Qt::UserRole;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
