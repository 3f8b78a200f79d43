#pragma once
// A report list (rows and columns, no tree) whose cells are edited in place: an edit box over
// the cell that commits when Enter is pressed (which goes no further: a dialog's default button
// does not fire) or the focus leaves it. Scrolling ends an open
// edit first. The rules of what a committed text becomes are the subclass's.
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

class MCInPlaceEditList : public QTreeWidget {
    Q_OBJECT
public:
    explicit MCInPlaceEditList(QWidget* parent = nullptr);
    ~MCInPlaceEditList() override;

    int m_nEditRow = -1;
    int m_nEditColumn = -1;

    // Edits cell (m_nEditRow, m_nEditColumn); nothing for a negative row.
    void EditCell();
    // Edits the cell under the mouse cursor.
    void EditCellAtCursor();
    // Ends an open edit without committing; true when none was open.
    bool EndEdit();
    // The open edit box, or null.
    QLineEdit* Editor() const { return m_pEdit; }
    // Commits the open edit as Enter or a loss of focus do.
    void Commit();

    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);

    // The first selected row in list order, or -1.
    int FirstSelectedRow() const;
    enum class RowMove { First, Previous, Next, Last };
    // Moves the first selected row to the top, one up, one down or to the end, texts and all
    // (an open edit ends first); it is then the one selected and current row. False, nothing
    // moved, without a selected row or when the row is already at that end.
    bool MoveSelectedRow(RowMove move);

protected:
    // Whether the cell may be edited.
    virtual bool CanEdit(int row, int column) const;
    // Stores the committed text; called with the edit still open (it ends afterwards).
    virtual void Store(int row, int column, const QString& text) = 0;
    // The edit box's extra settings (a subclass may filter what can be typed).
    virtual void Prepare(QLineEdit&) {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<QLineEdit> m_pEdit;
    bool m_bEnding = false;  // EndEdit is destroying the edit: a commit from its loss of focus is ignored
};
