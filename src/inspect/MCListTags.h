#pragma once
// The tag comparison list: the rows of a comparison model in five columns, a tooltip with the
// dictionary VR and name of the tag under the cursor, and the click rules its dialogs share.
// No row stays highlighted: a click remembers the selected row and hands the focus to the
// dialog's Close button; a following double-click acts on the remembered row.
#include <QPoint>
#include <QString>
#include <QTableView>

class CTagComparisonModel;

class MCListTags : public QTableView {
    Q_OBJECT
public:
    // The list shows the model (not owned); the focus goes to focusTarget after each click.
    MCListTags(CTagComparisonModel& model, QWidget* parent);

    void SetFocusTarget(QWidget* target) { m_pFocusTarget = target; }
    // The row of the last click, -1 when none.
    int ClickedRow() const { return m_nClickedRow; }
    void ForgetClickedRow() { m_nClickedRow = -1; }
    // The tooltip text over the point of the viewport: "(GGGG, EEEE), VR, name" for a tag the
    // dictionary knows (at most 79 characters), else empty.
    QString ToolTipTextAt(const QPoint& viewportPoint) const;

Q_SIGNALS:
    // A left double-click while a row is remembered; the receiver then forgets it.
    void RowDoubleClicked(int row);

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void RememberClickedRow();
    void ClearRowStates();

    CTagComparisonModel& m_Model;
    QWidget* m_pFocusTarget = nullptr;
    int m_nClickedRow = -1;
};
