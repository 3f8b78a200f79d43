#pragma once
// The thumbnail strip of the series pane: one cell per loaded series, in the document's order,
// with its picture, patient name, description and frame count. The colours tell whether the
// series is shown in a tile of the series view and whether it is current; the corner box loads
// it into the series view (or shows its tile number and empties that tile), the close box
// closes it. A thumbnail dragged onto the series view goes into the tile under the drop point:
// the drag is the strip's own (mouse grab, the widget under the pointer, the thumbnail as the
// cursor), so it stays within the program and tests can drive it. The strip lies horizontally
// when it is wider than high, vertically otherwise.
#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>

class CDicomSeries;
class COrvekDicomView;
class CSeriesView;
class MCDocument;

// The three captions of a series' cell: the patient name ("^" shown as spaces, "Anonymous"
// without one), the frame count and the series description ("No series description").
struct ThumbnailCaptions {
    QString patient;
    QString frames;
    QString description;
};
ThumbnailCaptions CaptionsOf(const CDicomSeries& series);

class CViewThumbnail : public QAbstractScrollArea {
    Q_OBJECT
public:
    CViewThumbnail(MCDocument& document, COrvekDicomView& tabs, QWidget* parent = nullptr);

    bool IsHorizontal() const;
    int CellWidth() const { return m_nCellWidth; }
    int CellHeight() const { return m_nCellHeight; }
    // The cell of a series in viewport pixels (scrolling applied), left/top to right/bottom
    // inclusive.
    QRect CellRect(int index) const;
    // The series index under a viewport point, -1 beyond the list.
    int IndexAt(const QPoint& point) const;
    // The series whose load box or close box holds the viewport point; null when none.
    CDicomSeries* HitLoadButton(int x, int y) const;
    CDicomSeries* HitCloseButton(int x, int y) const;
    // The tooltip over a viewport point: the load box's, the close box's or none.
    QString ToolTipText(const QPoint& point) const;
    // Recomputes the scroll range and repaints.
    void UpdateScrollSizes();
    bool IsDragging() const { return m_bDragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void LayoutCells();
    void DrawThumbnail(QPainter& painter, const CDicomSeries& series, const QRect& cell);
    CSeriesView* SeriesView() const;
    int SeriesIndexOf(const CDicomSeries* series) const;
    QPoint ScrollOffset() const;
    void FocusActiveView();
    void EndDrag(const QPoint& global);
    int CloseBoxRight(int index) const;

    MCDocument& m_Document;
    COrvekDicomView& m_Tabs;
    QFont m_CaptionFont;
    QFont m_DescriptionFont;
    QFont m_ButtonFont;
    QSize m_XExtent;
    int m_nCellWidth = 150;
    int m_nCellHeight = 100;
    bool m_bDragPending = false;
    bool m_bDragging = false;
    int m_nDragIndex = -1;
    QPointer<QWidget> m_pDropTarget;
    QPoint m_ptPress{-1, -1};
};
