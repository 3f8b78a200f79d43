#pragma once
// The painting of the property and value lists: black text on light grey RGB(224,224,224) in
// even rows and on white in odd rows, whatever the selection.
#include <QColor>
#include <QStyledItemDelegate>

class MCAlternatingRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor RowColour(int row);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
