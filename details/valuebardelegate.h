#pragma once

#include "figuredelegate.h"

// Paints an axis's raw value as a bar across its range, with the value as
// text over it. The item's ValueRole data is the value and its display
// text the value as shown; its MinimumRole and MaximumRole data hold the
// range. The cell is as wide as the widest value, and the bar at least.
class ValueBarDelegate : public FigureDelegate
{
    Q_OBJECT

public:
    static constexpr int ValueRole = WidestTextRole + 1;
    static constexpr int MinimumRole = WidestTextRole + 2;
    static constexpr int MaximumRole = WidestTextRole + 3;

    using FigureDelegate::FigureDelegate;

    // How much of the bar value fills, from 0 to 1.
    static double fraction(qint64 value, qint64 minimum, qint64 maximum);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
