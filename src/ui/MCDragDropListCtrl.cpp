/*
 * Lets the user drag selected rows to a new place and edit cells. A press on the selection is held
 * back until the pointer moves far enough for BeginDrag to record the rows, or the button is
 * released and the press is replayed as a click. During a drag, mouse moves and a scroll timer
 * both feed HighlightDropRow, which borrows the selection to mark the drop row. The release undoes
 * that mark before MoveRows rebuilds the list in the order DraggedRowOrder computes.
 */
#include "ui/MCDragDropListCtrl.h"

#include "ui/DataEntry.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

// Moves one row at a time and corrects the pending indexes after each move. With 5 rows, {1, 2}
// dropped on 3 inserts at 4: the first move gives 0 2 3 1 4 and pending 2 becomes 1, the second
// gives 0 3 1 2 4. Indexes outside the list are skipped.
std::vector<int> DraggedRowOrder(int rowCount, const std::vector<int>& dragged, int dropRow)
{
    std::vector<int> rows(size_t(std::max(rowCount, 0)));
    for (int i = 0; i < rowCount; ++i)
        rows[size_t(i)] = i;
    std::vector<int> pending = dragged;
    // Rows land after the drop row, so -1 means the top; an insertion index outside 0..rowCount
    // means the end.
    int insertAt = dropRow + 1;
    if (insertAt < 0 || insertAt > rowCount)
        insertAt = rowCount;
    for (size_t k = 0; k < pending.size(); ++k) {
        int i = pending[k];
        if (i < 0 || i >= int(rows.size()))
            continue;
        // Insert a copy at the insertion index, then delete the old row.
        rows.insert(rows.begin() + insertAt, rows[size_t(i)]);
        // A copy inserted at or above the old row pushes that row down by one, so the erase must
        // follow it.
        if (insertAt <= i)
            ++i;
        rows.erase(rows.begin() + i);
        for (size_t j = k + 1; j < pending.size(); ++j) {
            if (pending[j] > i && pending[j] < insertAt)
                --pending[j];
            else if (pending[j] < i && pending[j] > insertAt)
                ++pending[j];
        }
        // After an upward move the next row goes below the one just placed. After a downward move
        // the erase has already shifted the placed row to just above insertAt, which therefore
        // stays.
        if (insertAt < i)
            ++insertAt;
    }
    return rows;
}

MCDragDropListCtrl::MCDragDropListCtrl(QWidget* parent) : MCInPlaceEditList(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ScrollTimer.setInterval(100);
    connect(&m_ScrollTimer, &QTimer::timeout, this, &MCDragDropListCtrl::AutoScroll);
}

void MCDragDropListCtrl::Store(int row, int column, const QString& text)
{
    // Taking an item out of the tree passes its ownership to the caller, hence the delete. The
    // rows below move up by one.
    if (column == 0) {
        if (text.isEmpty())
            delete takeTopLevelItem(row);
        else
            SetCellText(row, column, text);
        return;
    }
    // The number is written back in plain form, so "abc" shows as "0".
    SetCellText(row, column, QString::number(text.isEmpty() ? 0 : DataEntry::LeadingIntOrZero(text)));
}

void MCDragDropListCtrl::MoveRows(const std::vector<int>& rows, int dropRow)
{
    const int count = topLevelItemCount();
    const std::vector<int> order = DraggedRowOrder(count, rows, dropRow);
    std::vector<QTreeWidgetItem*> items;
    items.reserve(size_t(count));
    std::vector<bool> selected;
    for (int i = 0; i < count; ++i) {
        // Selection is read before the items are taken out, because an item outside the tree has
        // none; it is set again once all are back.
        selected.push_back(topLevelItem(i)->isSelected());
    }
    // Taking from the end leaves the remaining indexes unchanged, and inserting at the front keeps
    // items[i] as old row i.
    for (int i = count - 1; i >= 0; --i)
        items.insert(items.begin(), takeTopLevelItem(i));
    for (int oldIndex : order)
        addTopLevelItem(items[size_t(oldIndex)]);
    for (int i = 0; i < count; ++i)
        topLevelItem(i)->setSelected(selected[size_t(order[size_t(i)])]);
}

void MCDragDropListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // With Ctrl or Shift held the press goes straight to the base class, so extended selection
    // still works on selected rows.
    m_bPressOnSelection = event->button() == Qt::LeftButton && index.isValid() &&
                          itemFromIndex(index)->isSelected() && event->modifiers() == Qt::NoModifier;
    m_PressPoint = event->position().toPoint();
    if (m_bPressOnSelection)
        return;  // a press on the selection may start a drag: the selection stays as it is
    MCInPlaceEditList::mousePressEvent(event);
}

void MCDragDropListCtrl::BeginDrag()
{
    Q_EMIT DragBegun();
    // Editing ends before the row numbers are collected, because Store can delete a row and shift
    // them.
    EndEdit();
    m_nHighlightedRow = -1;
    m_bHighlightedWasSelected = false;
    m_DraggedRows.clear();
    // Walking from the top yields the ascending order MoveRows expects.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            m_DraggedRows.push_back(i);
    if (m_DraggedRows.empty())
        return;
    m_bDragging = true;
    viewport()->setCursor(Qt::DragMoveCursor);
}

void MCDragDropListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!m_bDragging && m_bPressOnSelection && (event->buttons() & Qt::LeftButton) &&
        (point - m_PressPoint).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag();
    if (!m_bDragging) {
        m_ScrollTimer.stop();
        MCInPlaceEditList::mouseMoveEvent(event);
        return;
    }
    EndEdit();
    // The x is fixed near the left edge, so only the pointer's height picks the row. Where no row
    // is found, the last drop row stays.
    const QModelIndex index = indexAt(QPoint(8, point.y()));
    if (index.isValid())
        HighlightDropRow(index.row());
    // Above the list (the header counts as above) or below it the list scrolls a line every
    // 100 ms and the drop row moves with it.
    if (point.y() < 0)
        m_nScrollDirection = 1;
    else if (point.y() > viewport()->height())
        m_nScrollDirection = 2;
    else
        m_nScrollDirection = 0;
    // A running timer is not restarted, since steady mouse movement would keep postponing its next
    // tick.
    if (m_nScrollDirection == 0)
        m_ScrollTimer.stop();
    else if (!m_ScrollTimer.isActive())
        m_ScrollTimer.start();
}

void MCDragDropListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging) {
        if (m_bPressOnSelection) {
            // A click on the selection without a drag selects as a click does.
            QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->globalPosition(), event->button(),
                              event->buttons() | event->button(), event->modifiers());
            MCInPlaceEditList::mousePressEvent(&press);
        }
        m_bPressOnSelection = false;
        MCInPlaceEditList::mouseReleaseEvent(event);
        return;
    }
    m_ScrollTimer.stop();
    m_bDragging = false;
    m_bPressOnSelection = false;
    viewport()->unsetCursor();
    // The borrowed selection is given back first, because MoveRows carries each row's selection to
    // its new place.
    if (m_nHighlightedRow >= 0 && m_nHighlightedRow < topLevelItemCount())
        topLevelItem(m_nHighlightedRow)->setSelected(m_bHighlightedWasSelected);
    m_nHighlightedRow = -1;
    MoveRows(m_DraggedRows, m_nDropRow);
}

void MCDragDropListCtrl::HighlightDropRow(int row)
{
    // The row already highlighted is skipped: reading its selection again would record the
    // highlight itself as the state to restore.
    if (row < 0 || row >= topLevelItemCount() || row == m_nHighlightedRow)
        return;
    if (m_nHighlightedRow >= 0 && m_nHighlightedRow < topLevelItemCount())
        topLevelItem(m_nHighlightedRow)->setSelected(m_bHighlightedWasSelected);
    QTreeWidgetItem* item = topLevelItem(row);
    m_bHighlightedWasSelected = item->isSelected();
    item->setSelected(true);
    m_nHighlightedRow = row;
    m_nDropRow = row;
}

void MCDragDropListCtrl::AutoScroll()
{
    if (!m_bDragging) {
        m_ScrollTimer.stop();
        return;
    }
    if (m_nScrollDirection == 2) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Each tick moves the drop row by one, and HighlightDropRow ignores a step past either
        // end.
        HighlightDropRow(m_nDropRow + 1);
    } else if (m_nScrollDirection == 1) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        HighlightDropRow(m_nDropRow - 1);
    }
}
