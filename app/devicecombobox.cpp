/*
 * Gives a non-editable combo box a delegate that paints each list item itself, as plain text on a
 * palette-coloured background, and fixes the item height.
 */
#include "devicecombobox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class DeviceItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QRect textBox = option.rect.adjusted(DeviceComboBox::TextIndent, 0, 0, 0);
        painter->drawText(textBox, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
        if (selected && (option.state & QStyle::State_HasFocus)) {
            painter->setPen(QPen(palette.color(QPalette::HighlightedText), 1, Qt::DotLine));
            // A one-pixel outline from drawRect reaches one pixel past the rectangle's width and
            // height, so both are cut by one to stay inside the item.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), DeviceComboBox::ItemHeight};
    }
};

} // namespace

DeviceComboBox::DeviceComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // The combo box does not take ownership of a delegate set on it; the parent given here deletes
    // it.
    setItemDelegate(new DeviceItemDelegate(this));
}
