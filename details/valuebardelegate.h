#pragma once

#include <QStyledItemDelegate>

// Paints an axis's raw value as a bar across its range, with the value as
// text over it. The item's display text is the value; its MinimumRole and
// MaximumRole data hold the range.
class ValueBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int ValueRole = Qt::UserRole;
    static constexpr int MinimumRole = Qt::UserRole + 1;
    static constexpr int MaximumRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    // How much of the bar value fills, from 0 to 1.
    static double fraction(qint64 value, qint64 minimum, qint64 maximum);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
