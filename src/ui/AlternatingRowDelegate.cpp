/*
 * Lets the base class fill the option from the model first, then overwrites background, text
 * colour and state, so the stripes win over the model's own colours.
 */
#include "ui/AlternatingRowDelegate.h"

QColor MCAlternatingRowDelegate::RowColour(int row)
{
    return row % 2 == 0 ? QColor(224, 224, 224) : QColor(255, 255, 255);
}

void MCAlternatingRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = RowColour(index.row());
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    option->palette.setColor(QPalette::Text, Qt::black);
}
