#pragma once
// A report list whose selected rows are dragged to a new place (they land, in their order,
// right after the row they are dropped on; onto the last row or past it they go to the end)
// and whose cells are edited in place: column 0 is a name (cleared, the row is deleted), the
// other columns whole numbers (cleared, "0"; "12abc" is 12).
#include "ui/MCInPlaceEditList.h"

#include <QTimer>
#include <vector>

// The rows' new order (old indexes) after the dragged rows (ascending) were dropped on row
// dropRow: a pure form of the list's move, for the list and its tests.
std::vector<int> DraggedRowOrder(int rowCount, const std::vector<int>& dragged, int dropRow);

class MCDragDropListCtrl : public MCInPlaceEditList {
    Q_OBJECT
public:
    explicit MCDragDropListCtrl(QWidget* parent = nullptr);

    // Moves the rows (ascending) after the drop row, keeping their texts, data, check marks
    // and selection.
    void MoveRows(const std::vector<int>& rows, int dropRow);
    bool IsDragging() const { return m_bDragging; }
    int DropRow() const { return m_nDropRow; }

Q_SIGNALS:
    void DragBegun();

protected:
    void Store(int row, int column, const QString& text) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BeginDrag();
    void HighlightDropRow(int row);
    void AutoScroll();

    std::vector<int> m_DraggedRows;
    int m_nDropRow = -1;
    int m_nHighlightedRow = -1;
    bool m_bHighlightedWasSelected = false;
    bool m_bDragging = false;
    QPoint m_PressPoint;
    bool m_bPressOnSelection = false;
    int m_nScrollDirection = 0;  // 0 none, 1 up, 2 down
    QTimer m_ScrollTimer;
};
