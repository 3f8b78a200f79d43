/*
 * Lets a flat table be edited one cell at a time through a line edit laid over the cell. A caller
 * sets m_nEditRow and m_nEditColumn, or has them taken from the mouse position, and EditCell opens
 * the box if CanEdit agrees. Commit hands the text to the subclass's Store and then calls EndEdit,
 * which on its own discards what was typed. m_pEdit is non-null only while a box is open, and
 * moving, scrolling and opening another cell call EndEdit first, so that no box stays over the
 * wrong cell.
 */
#include "ui/MCInPlaceEditList.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace {

constexpr int kMaximumCellText = 255;

}  // namespace

MCInPlaceEditList::MCInPlaceEditList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

MCInPlaceEditList::~MCInPlaceEditList()
{
    EndEdit();
}

QString MCInPlaceEditList::CellText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void MCInPlaceEditList::SetCellText(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

int MCInPlaceEditList::FirstSelectedRow() const
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->isSelected())
            return row;
    return -1;
}

bool MCInPlaceEditList::MoveSelectedRow(RowMove move)
{
    // The open edit is tied to a row number, which after the move could mean another row.
    EndEdit();
    const int row = FirstSelectedRow();
    const int last = topLevelItemCount() - 1;
    const bool up = move == RowMove::First || move == RowMove::Previous;
    if (row < 0 || (up && row == 0) || (!up && row == last))
        return false;
    int target = 0;
    switch (move) {
    case RowMove::First: target = 0; break;
    case RowMove::Previous: target = row - 1; break;
    case RowMove::Next: target = row + 1; break;
    case RowMove::Last: target = last; break;
    }
    // Targets count the rows as they stand once the item is out: in A, B, C, D, moving B down
    // takes it out and inserts at 2, giving A, C, B, D.
    QTreeWidgetItem* item = takeTopLevelItem(row);
    insertTopLevelItem(target, item);
    clearSelection();
    item->setSelected(true);
    setCurrentItem(item);
    return true;
}

bool MCInPlaceEditList::CanEdit(int row, int column) const
{
    return row >= 0 && row < topLevelItemCount() && column >= 0 && column < columnCount();
}

void MCInPlaceEditList::EditCell()
{
    EndEdit();
    if (m_nEditRow < 0 || !CanEdit(m_nEditRow, m_nEditColumn))
        return;
    QTreeWidgetItem* item = topLevelItem(m_nEditRow);
    QRect cell = visualRect(indexFromItem(item, m_nEditColumn));
    cell.adjust(0, -2, 0, 2);
    auto* edit = new QLineEdit(viewport());
    edit->setObjectName(QStringLiteral("id1001"));
    edit->setFont(font());
    edit->setGeometry(cell);
    edit->setText(item->text(m_nEditColumn).left(kMaximumCellText));
    edit->setMaxLength(kMaximumCellText);
    // m_pEdit is set only after Prepare, so Editor() is still null inside it and the subclass must
    // use the reference.
    Prepare(*edit);
    edit->selectAll();
    m_pEdit = edit;
    connect(edit, &QLineEdit::editingFinished, this, &MCInPlaceEditList::Commit);
    edit->installEventFilter(this);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
}

void MCInPlaceEditList::EditCellAtCursor()
{
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const QModelIndex index = indexAt(point);
    // Off any cell both become -1, so EditCell only ends an open edit.
    m_nEditRow = index.isValid() ? index.row() : -1;
    m_nEditColumn = index.isValid() ? index.column() : -1;
    EditCell();
}

bool MCInPlaceEditList::EndEdit()
{
    if (!m_pEdit || m_bEnding)
        return true;
    m_bEnding = true;
    QLineEdit* edit = m_pEdit;
    // Cleared and disconnected before hiding, because hiding takes the focus away and
    // editingFinished would otherwise commit the text being dropped.
    m_pEdit = nullptr;
    edit->disconnect(this);
    edit->hide();
    edit->deleteLater();
    m_bEnding = false;
    viewport()->update();
    setFocus(Qt::OtherFocusReason);
    return false;
}

void MCInPlaceEditList::Commit()
{
    if (!m_pEdit || m_bEnding)
        return;
    const QString text = m_pEdit->text().left(kMaximumCellText);
    const int row = m_nEditRow;
    const int column = m_nEditColumn;
    // The row may have gone since the edit opened; the text is then dropped and the box just
    // closes.
    if (row >= 0 && row < topLevelItemCount())
        Store(row, column, text);
    EndEdit();
}

bool MCInPlaceEditList::eventFilter(QObject* watched, QEvent* event)
{
    // Enter commits the cell and is used up here; passed on, it would reach the dialog and
    // press its default button.
    if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Commit();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void MCInPlaceEditList::scrollContentsBy(int dx, int dy)
{
    EndEdit();
    QTreeWidget::scrollContentsBy(dx, dy);
}

void MCInPlaceEditList::wheelEvent(QWheelEvent* event)
{
    // Ends the edit even when the list has nothing to scroll and scrollContentsBy is not reached.
    EndEdit();
    QTreeWidget::wheelEvent(event);
}
