/*
 * Draws a table cell as a bar filled in proportion to where the value lies in its range, with the
 * text centred on top; the numbers come from the item's data roles at each paint.
 */
#include "valuebardelegate.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int BarWidth = 110;
const QColor BarColour(170, 200, 240);

} // namespace

double ValueBarDelegate::fraction(qint64 value, qint64 minimum, qint64 maximum)
{
    // An empty or reversed range would make the division below meaningless, so the bar is either
    // full or empty.
    if (maximum <= minimum)
        return value > minimum ? 1.0 : 0.0;
    // Devices do report values outside the range they declare.
    return std::clamp(double(value - minimum) / double(maximum - minimum), 0.0, 1.0);
}

void ValueBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect box = option.rect.adjusted(2, 2, -2, -2);
    const double filled = fraction(index.data(ValueRole).toLongLong(), index.data(MinimumRole).toLongLong(),
                                   index.data(MaximumRole).toLongLong());
    painter->fillRect(option.rect, option.palette.base());
    // Adding 0.5 rounds to the nearest pixel: a quarter of a 106 pixel box is 26.5, drawn as 27.
    painter->fillRect(QRect(box.left(), box.top(), int(box.width() * filled + 0.5), box.height()), BarColour);
    painter->setPen(option.palette.color(QPalette::Mid));
    // One pixel smaller, because a thin outline extends a pixel past the rectangle's right and
    // bottom.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(box, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
}

QSize ValueBarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return FigureDelegate::sizeHint(option, index).expandedTo(QSize(BarWidth, 0));
}
