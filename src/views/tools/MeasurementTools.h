#pragma once
// The measurement and annotation tools: arrows, distances and angles made by clicks, items
// moved, their end points and vertices dragged, items and ROIs erased, and ROI measurements
// drawn, moved and resized. Items are edited in image pixels of the tile's current frame and
// stored through the series' annotation commands on the frames of Apply Annotations To Range.
// Their arithmetic is render/AnnotationToolMath; their drawing render/TileOverlays.
#include "platform/RegionRect.h"
#include "series/AnnotationItem.h"
#include "ui/ProgramCursors.h"
#include "views/tools/MouseTool.h"

#include <QPoint>
#include <QRect>
#include <memory>

class CDicomSeries;
struct TileState;
struct CRoiStatistics;

// The edits every annotation tool may start: moving an item, dragging one of its points,
// erasing an item or an ROI, moving or resizing an ROI.
class CAnnotationEditTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    bool InProgress() const override { return m_Drag != Drag::None; }
    void Reset() override;
    // Selects the item under the point and opens the context menu of its kind.
    bool RightPress(QPoint point, Qt::KeyboardModifiers keys) override;
    // The ROI being moved or resized on the tile: its id and its rectangle now (image pixels).
    bool EditedRoi(int tile, int32_t& id, RegionRect& rect) const;

protected:
    // The series of the tile under the point (and the tile), null when it shows none.
    CDicomSeries* SeriesAt(QPoint point, int* tile) const;
    // The point in image pixels of the tile, clamped into the image.
    QPoint ImagePoint(int tile, QPoint point) const;
    // The current frame's item under the point, or null.
    CAnnotationItem* HitAnnotation(int tile, QPoint point) const;

    // Ctrl drags a point of an item of the kind or moves an item, Shift erases: true when the
    // keys chose one of these (whether or not it found an item).
    bool PressWithEditKeys(QPoint point, Qt::KeyboardModifiers keys, int kind);
    // Each returns true when it took the press.
    bool TryEndDrag(QPoint point, int kind);
    bool TryMove(QPoint point);
    bool TryRoiAdjust(QPoint point);
    // The record of the tile's own frame hit at the point (inside or a handle, or a handle
    // only), with its tile and hit code; null when none.
    const CRoiStatistics* RoiAt(QPoint point, bool handlesOnly, int* tile, int* code) const;
    // Deletes the item under the point, else the ROI whose handle is there.
    bool EraseAt(QPoint point);
    bool EraseItemAt(QPoint point);
    bool EraseRoiAt(QPoint point);

private:
    enum class Drag { None, Move, EndPoint, RoiMove, RoiResize };
    Drag m_Drag = Drag::None;
    int m_nTile = -1;
    CAnnotationItem* m_pDragItem = nullptr;  // lives in the frame's list
    QPoint m_ptAnchor;
    int m_nDragPoint = -1;
    AnnotationPoint m_ptStart[3];  // the item's points at the press
    int m_nRoiHit = 0;
    int32_t m_nRoiId = 0;
    bool m_bRoiRectangle = true;
    RegionRect m_rcRoiStart;
    RegionRect m_rcRoiEdit;
};

// Arrow, distance and angle: two clicks (three for an angle) make the item; Ctrl drags an end
// point or moves an item, Shift erases; Escape abandons an unfinished item.
class CClickMeasureTool : public CAnnotationEditTool {
public:
    CClickMeasureTool(CImageView& view, int kind) : CAnnotationEditTool(view), m_nKind(kind) {}
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    bool Key(QKeyEvent& event) override;
    bool RightPress(QPoint point, Qt::KeyboardModifiers keys) override;
    void PaintOverlay(QPainter& painter) const override;
    // Distances and angles are aimed with the arrow, arrows with the cross.
    std::optional<QCursor> Cursor(bool) const override
    {
        return QCursor(m_nKind == CAnnotationItem::kArrow ? Qt::CrossCursor : Qt::ArrowCursor);
    }
    bool InProgress() const override { return m_pEditItem || CAnnotationEditTool::InProgress(); }
    void Reset() override;
    const CAnnotationItem* EditItem() const { return m_pEditItem.get(); }

private:
    void Begin(int tile, QPoint image);
    void Finish();
    // The end of a distance on an ultrasound region follows the pointer inside that region.
    void MoveUltrasoundEnd(const TileState& tile, QPoint point, Qt::KeyboardModifiers keys);

    int m_nKind;
    int m_nClickStep = 0;
    int m_nTile = -1;
    QPoint m_ptFixed;   // image pixels: the first point
    QPoint m_ptSecond;  // image pixels: the end of the first arm of an angle
    QPoint m_ptClientStart;     // client pixels: the first click
    bool m_bUltrasound = false;  // a distance measured in the current ultrasound region
    std::unique_ptr<CAnnotationItem> m_pEditItem;
};

// Annotation Text: a click opens Add Annotation and places the text there; Ctrl moves an item,
// Shift erases one.
class CTextAnnotationTool : public CAnnotationEditTool {
public:
    using CAnnotationEditTool::CAnnotationEditTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    std::optional<QCursor> Cursor(bool) const override { return ProgramCursor(CursorTextAnnotation); }
};

// Move Annotation: end points, vertices, items and ROIs follow the drag.
class CMoveAnnotationTool : public CAnnotationEditTool {
public:
    using CAnnotationEditTool::CAnnotationEditTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    // The move cursor over an item, else the cross.
    std::optional<QCursor> CursorAt(QPoint point, bool buttonDown) const override;
};

// Erase Annotation: a click deletes the item under it, or the ROI whose handle it hits.
class CEraseAnnotationTool : public CAnnotationEditTool {
public:
    using CAnnotationEditTool::CAnnotationEditTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    // Over an item or an ROI's handle the erase-this cursor, elsewhere the eraser.
    std::optional<QCursor> CursorAt(QPoint point, bool buttonDown) const override;
    bool HandlesOwnRelease() const override { return true; }
};

// ROI: a drag draws an ellipse (Ctrl+Shift a rectangle) whose statistics are kept when both
// radii (sides) exceed 4 image pixels; Ctrl moves or resizes one, Shift deletes one by a handle.
class CRoiTool : public CAnnotationEditTool {
public:
    using CAnnotationEditTool::CAnnotationEditTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    void PaintOverlay(QPainter& painter) const override;
    std::optional<QCursor> Cursor(bool) const override { return QCursor(Qt::CrossCursor); }
    bool RightPress(QPoint, Qt::KeyboardModifiers) override { return false; }
    bool InProgress() const override { return m_bDraw || CAnnotationEditTool::InProgress(); }
    void Reset() override;

private:
    bool m_bDraw = false;
    bool m_bRectangle = false;
    QPoint m_ptAnchor;
    QRect m_rcShape;  // client pixels
};
