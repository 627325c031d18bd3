/*
 * Measures a cell by the text under WidestTextRole, or as usual where the index has none; painting
 * is left alone.
 */
#include "figuredelegate.h"

#include <QApplication>

QSize FigureDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant widest = index.data(WidestTextRole);
    if (!widest.isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    // QStyledItemDelegate's own measure, of the widest text.
    QStyleOptionViewItem opt = option;
    // This fills opt.text with the shown value, so the widest text has to go in after it.
    initStyleOption(&opt, index);
    opt.text = widest.toString();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
}
