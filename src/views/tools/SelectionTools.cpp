/*
 * Turns mouse gestures into region operations on the series of a tile. The drag and polygon tools
 * fix the combination mode when a gesture begins, collect the shape in client pixels while
 * PaintOverlay draws it, and convert it to image pixels when the gesture ends. The pick tools do
 * all of this in the press, without a drag. In both cases ByMode selects the series' member
 * function for the mode, and Applied then repaints the view and updates the outline animation.
 */
#include "views/tools/SelectionTools.h"

#include "render/TileOverlays.h"
#include "series/DicomSeries.h"
#include "ui/AppState.h"
#include "ui/MCDocument.h"
#include "ui/ProgramCursors.h"
#include "views/ImageView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The series operations of one shape by mode, in the order New, Add, Subtract, Intersect.
template <typename Member>
Member ByMode(SelectMode mode, Member newOp, Member addOp, Member subtractOp, Member intersectOp)
{
    // New leaves the switch and shares the final return, so a value outside the enumeration would
    // also be treated as New.
    switch (mode) {
    case SelectMode::Add: return addOp;
    case SelectMode::Subtract: return subtractOp;
    case SelectMode::Intersect: return intersectOp;
    case SelectMode::New: break;
    }
    return newOp;
}

void ApplyOutline(CDicomSeries& series, FrameScope scope, SelectMode mode, MCRegion& outline)
{
    (series.*ByMode(mode, &CDicomSeries::NewRegionOutline, &CDicomSeries::AddRegionOutline,
                    &CDicomSeries::SubtractRegionOutline, &CDicomSeries::IntersectRegionOutline))(scope, outline);
}


// The cursor of a selection family (ids in the order Shift+Ctrl, Shift, Ctrl, no key) for the
// keys held now (asked of the system: the last event's keys lag behind a press of the key
// itself); without ownNoKey no key shows the cross.
QCursor KeyedCursor(int shiftCtrl, bool ownNoKey)
{
    // The four ids of a family are consecutive, so the no-key cursor is shiftCtrl + 3. A none of 0
    // is the value the return below turns into the cross.
    const int none = ownNoKey ? shiftCtrl + 3 : 0;
    const int id = CursorForKeys(shiftCtrl, shiftCtrl + 1, shiftCtrl + 2, none, QGuiApplication::queryKeyboardModifiers());
    return id ? ProgramCursor(id) : QCursor(Qt::CrossCursor);
}

} // namespace

std::optional<QCursor> CShapeSelectTool::Cursor(bool) const
{
    // Rectangle, circle and ellipse share the rectangle's cursor ids; false makes the cross appear
    // while no key is held.
    return KeyedCursor(CursorRectangleShiftCtrl, false);
}

std::optional<QCursor> CFreeHandSelectTool::Cursor(bool) const
{
    return KeyedCursor(CursorFreeHandShiftCtrl, true);
}

std::optional<QCursor> CPolygonSelectTool::Cursor(bool) const
{
    return KeyedCursor(CursorPolygonShiftCtrl, true);
}

std::optional<QCursor> CPickSelectTool::Cursor(bool) const
{
    if (m_bMagicWand)
        return KeyedCursor(CursorMagicWandShiftCtrl, true);
    // The eye dropper's ids run the other way: no key, Shift, Ctrl, Shift+Ctrl.
    const int id = CursorForKeys(CursorEyeDropper + 3, CursorEyeDropper + 1, CursorEyeDropper + 2, CursorEyeDropper,
                                 QGuiApplication::queryKeyboardModifiers());
    return ProgramCursor(id);
}

// --- Shared.

void CSelectionTool::ChooseMode(Qt::KeyboardModifiers keys)
{
    // Shift and Ctrl are reduced to two flags, so other modifiers have no influence on the mode.
    m_Mode = SelectModeFromKeys(keys & Qt::ShiftModifier, keys & Qt::ControlModifier);
    if (m_Mode == SelectMode::New)
        m_View.Redraw(false);
}

CDicomSeries* CSelectionTool::SeriesAt(QPoint point) const
{
    return m_View.GetTileSeries(m_View.TileFromPoint(point.x(), point.y()));
}

void CSelectionTool::Applied() const
{
    m_View.Redraw(false);
    m_View.UpdateSelectionAnimation();
}

// --- Rectangle, circle, ellipse.

void CShapeSelectTool::Press(QPoint point, Qt::KeyboardModifiers keys)
{
    // A circle or ellipse must begin over a tile with a series. A rectangle may begin anywhere,
    // and its series is looked up at the release.
    if (m_Shape != Shape::Rectangle && !SeriesAt(point))
        return;
    ChooseMode(keys);
    m_ptAnchor = point;
    m_bDrag = true;
    m_rcShape = QRect(point, point);
}

QRect CShapeSelectTool::ShapeFor(QPoint point) const
{
    if (m_Shape == Shape::Circle) {
        // The two corners are inclusive, so the box is 2r + 1 pixels wide: a radius of 10 around
        // (50, 50) gives (40, 40) to (60, 60), and width() is 21.
        const int r = CircleRadius(m_ptAnchor, point);
        return QRect(QPoint(m_ptAnchor.x() - r, m_ptAnchor.y() - r), QPoint(m_ptAnchor.x() + r, m_ptAnchor.y() + r));
    }
    const RegionRect spanned = SpannedRect(m_ptAnchor, point);
    return QRect(QPoint(spanned.left, spanned.top), QPoint(spanned.right, spanned.bottom));
}

void CShapeSelectTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    if (!m_bDrag)
        return;
    m_rcShape = ShapeFor(point);
    m_View.update();
}

void CShapeSelectTool::Release(QPoint point, Qt::KeyboardModifiers)
{
    if (!m_bDrag)
        return;
    // The drag ends and the repaint is requested before the series is looked up, so the drawn
    // shape disappears even when one of the early returns below is taken.
    m_bDrag = false;
    m_View.update();
    const FrameScope scope = m_View.Document().SelectionScope();
    if (m_Shape == Shape::Rectangle) {
        // The tile is the one under the press, wherever the release happens, and the whole
        // rectangle is converted with that tile's mapping.
        const int tile = m_View.TileFromPoint(m_ptAnchor.x(), m_ptAnchor.y());
        CDicomSeries* series = m_View.GetTileSeries(tile);
        if (!series)
            return;
        RegionRect rect = m_View.ScreenRectToImage(tile, SpannedRect(m_ptAnchor, point));
        (series->*ByMode(m_Mode, &CDicomSeries::NewRegionRect, &CDicomSeries::AddRegionRect,
                         &CDicomSeries::SubtractRegionRect, &CDicomSeries::IntersectRegionRect))(scope, &rect);
        Applied();
        return;
    }
    // The circle takes its radius from the release; the ellipse keeps the box of the last move.
    const QRect box = m_Shape == Shape::Circle ? ShapeFor(point) : m_rcShape;
    // The ellipse takes its radii as half the box, rounded down: left 10 and right 30 give rx 10
    // and a centre at 20. Without a move the box is still the single press point, so both radii
    // are 0.
    const int rx = m_Shape == Shape::Circle ? CircleRadius(m_ptAnchor, point) : (box.right() - box.left()) / 2;
    const int ry = m_Shape == Shape::Circle ? rx : (box.bottom() - box.top()) / 2;
    int cx = m_Shape == Shape::Circle ? m_ptAnchor.x() : box.left() + rx;
    int cy = m_Shape == Shape::Circle ? m_ptAnchor.y() : box.top() + ry;
    // The centre decides the tile here, so this lookup needs cx and cy while they are still client
    // pixels; ScreenToImage below overwrites them.
    const int tile = m_View.TileFromPoint(cx, cy);
    CDicomSeries* series = m_View.GetTileSeries(tile);
    if (!series)
        return;
    const double zoom = m_View.GetTile(tile) ? m_View.GetTileZoom(tile) : 1.0;
    // The radii are lengths, not positions, so they are scaled by the tile's zoom alone, while the
    // centre goes through the full screen-to-image mapping.
    const int imageRx = ImageRadius(rx, zoom), imageRy = ImageRadius(ry, zoom);
    m_View.ScreenToImage(tile, cx, cy);
    if (m_Shape == Shape::Circle)
        (series->*ByMode(m_Mode, &CDicomSeries::NewRegionCircle, &CDicomSeries::AddRegionCircle,
                         &CDicomSeries::SubtractRegionCircle, &CDicomSeries::IntersectRegionCircle))(scope, cx, cy,
                                                                                                    imageRx);
    else
        (series->*ByMode(m_Mode, &CDicomSeries::NewRegionEllipse, &CDicomSeries::AddRegionEllipse,
                         &CDicomSeries::SubtractRegionEllipse, &CDicomSeries::IntersectRegionEllipse))(
            scope, cx, cy, imageRx, imageRy);
    Applied();
}

void CShapeSelectTool::PaintOverlay(QPainter& painter) const
{
    if (!m_bDrag)
        return;
    painter.save();
    UseInvertingPen(painter);
    if (m_Shape == Shape::Rectangle) {
        // An outline drawn with a thin pen reaches one pixel past the rectangle's width and
        // height. Taking one off each puts the right and bottom lines on the inclusive corner of
        // m_rcShape.
        painter.drawRect(m_rcShape.adjusted(0, 0, -1, -1));
    } else {
        painter.drawEllipse(m_rcShape);
        // The circle's box is 2r + 1 wide, so the integer half is the radius again: 21 / 2 is 10.
        // The ellipse passes the distance between its corners instead, hence the - 1.
        DrawCornerMarks(painter, m_rcShape,
                        m_Shape == Shape::Circle ? CircleCornerMark(m_rcShape.width() / 2)
                                                 : EllipseCornerMark(m_rcShape.width() - 1, m_rcShape.height() - 1));
    }
    painter.restore();
}

// --- Free hand.

void CFreeHandSelectTool::Press(QPoint point, Qt::KeyboardModifiers keys)
{
    // A press that arrives during a running drag adds a point but leaves the mode as first chosen.
    if (!m_bDrag)
        ChooseMode(keys);
    m_ptAnchor = point;
    m_bDrag = true;
    m_Collector.AddPoint(point.x(), point.y());
}

void CFreeHandSelectTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    if (!m_bDrag)
        return;
    m_Collector.AddPoint(point.x(), point.y());
    const int count = m_Collector.GetPointCount();
    if (count >= 2)
        m_Collector.InsertLinePoints(count - 2, count - 1);
    m_View.update();
}

void CFreeHandSelectTool::Release(QPoint, Qt::KeyboardModifiers)
{
    if (!m_bDrag)
        return;
    m_bDrag = false;
    const int tile = m_View.GetActiveTile();
    MCRegion outline;
    for (const RegionPoint& p : m_Collector.GetPoints()) {
        int x = p.x, y = p.y;
        // The conversion goes into a second region because m_Collector holds client pixels, while
        // the series works in image pixels.
        m_View.ScreenToImageClamped(tile, x, y);
        outline.AddPoint(x, y);
    }
    // Cleared before the early return, so the next drag starts with no points even when there is
    // no series to apply this one to.
    m_Collector.Clear();
    m_View.update();
    CDicomSeries* series = SeriesAt(m_ptAnchor);
    if (!series || outline.GetPointCount() == 0)
        return;
    outline.CloseOutline();
    ApplyOutline(*series, m_View.Document().SelectionScope(), m_Mode, outline);
    Applied();
}

void CFreeHandSelectTool::PaintOverlay(QPainter& painter) const
{
    const auto& points = m_Collector.GetPoints();
    if (!m_bDrag || points.size() < 2)
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Single points are enough for a continuous trace because Move has filled the gaps between
    // them. The loop stops before the last point.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        painter.drawPoint(points[i].x, points[i].y);
    painter.restore();
}

void CFreeHandSelectTool::Reset()
{
    m_bDrag = false;
    m_Collector.Clear();
}

// --- Polygon.

void CPolygonSelectTool::Press(QPoint point, Qt::KeyboardModifiers keys)
{
    // Only the first click chooses the mode; keys held at later vertices do not change it.
    if (!m_bInProgress)
        ChooseMode(keys);
    // (-1, -1) marks that the pointer has not moved since the first vertex, so PaintOverlay leaves
    // out the rubber line.
    if (m_Collector.GetPointCount() == 0)
        m_ptRubberEnd = QPoint(-1, -1);
    m_Collector.AddPoint(point.x(), point.y());
    m_bInProgress = true;
    m_View.update();
}

void CPolygonSelectTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    if (!m_bInProgress)
        return;
    m_ptRubberEnd = point;
    m_View.update();
}

bool CPolygonSelectTool::RightPress(QPoint point, Qt::KeyboardModifiers)
{
    CDicomSeries* series = SeriesAt(point);
    // Without a series under the right click the polygon stays in progress with its vertices, and
    // false is returned.
    if (!m_bInProgress || !series)
        return false;
    m_bInProgress = false;
    // The vertices are copied first because the collector is emptied before they are converted.
    const std::unique_ptr<MCRegion> vertices = m_Collector.Clone();
    m_Collector.Clear();
    m_View.update();
    // One or two vertices enclose nothing, so the polygon is dropped without touching the
    // selection; true is still returned because the gesture has ended.
    if (!vertices || vertices->GetPointCount() <= 2)
        return true;
    const int tile = m_View.GetActiveTile();
    MCRegion outline;
    for (const RegionPoint& p : vertices->GetPoints()) {
        int x = p.x, y = p.y;
        m_View.ScreenToImageClamped(tile, x, y);
        outline.AddPoint(x, y);
        // The count is read again for each vertex because filling a gap adds points. Joining after
        // the conversion makes the sides continuous in image pixels, not merely in client pixels.
        const int count = outline.GetPointCount();
        if (count >= 2)
            outline.InsertLinePoints(count - 2, count - 1);
    }
    // Joins the last vertex to the first, which the loop above does not do.
    outline.InsertLinePoints(0, outline.GetPointCount() - 1);
    ApplyOutline(*series, m_View.Document().SelectionScope(), m_Mode, outline);
    Applied();
    return true;
}

bool CPolygonSelectTool::Key(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape || !m_bInProgress)
        return false;
    // Reset also empties the collector, so the following repaint no longer shows the vertices and
    // the next click begins a new polygon.
    Reset();
    m_View.Redraw(false);
    return true;
}

void CPolygonSelectTool::PaintOverlay(QPainter& painter) const
{
    const auto& points = m_Collector.GetPoints();
    if (!m_bInProgress || points.empty())
        return;
    painter.save();
    UseInvertingPen(painter);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        painter.drawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    if (m_ptRubberEnd != QPoint(-1, -1))
        painter.drawLine(QPoint(points.back().x, points.back().y), m_ptRubberEnd);
    painter.restore();
}

void CPolygonSelectTool::Reset()
{
    m_bInProgress = false;
    m_ptRubberEnd = QPoint(-1, -1);
    m_Collector.Clear();
}

// --- Magic wand, eye dropper.

void CPickSelectTool::Press(QPoint point, Qt::KeyboardModifiers keys)
{
    const int tile = m_View.TileFromPoint(point.x(), point.y());
    CDicomSeries* series = m_View.GetTileSeries(tile);
    int x = point.x(), y = point.y();
    // On success x and y have been rewritten in place from client to image pixels. A press that
    // fails either test leaves the selection and the mode as they were.
    if (!series || !m_View.ScreenToImageClamped(tile, x, y))
        return;
    // The mode is set directly instead of through ChooseMode, which would repaint for New before
    // the pick; Applied repaints once afterwards.
    m_Mode = SelectModeFromKeys(keys & Qt::ShiftModifier, keys & Qt::ControlModifier);
    const FrameScope scope = m_View.Document().SelectionScope();
    // The series receives the tool, whether the pick starts a new selection, and the pixel before
    // the region operation runs at the same pixel.
    series->SetPickMode(m_bMagicWand ? ToolMagicWand : ToolEyeDropper, m_Mode == SelectMode::New, x, y);
    if (m_bMagicWand)
        (series->*ByMode(m_Mode, &CDicomSeries::NewRegionMagicWand, &CDicomSeries::AddRegionMagicWand,
                         &CDicomSeries::SubtractRegionMagicWand, &CDicomSeries::IntersectRegionMagicWand))(scope, x, y);
    else
        (series->*ByMode(m_Mode, &CDicomSeries::NewRegionColorPicker, &CDicomSeries::AddRegionColorPicker,
                         &CDicomSeries::SubtractRegionColorPicker, &CDicomSeries::IntersectRegionColorPicker))(
            scope, x, y);
    Applied();
}
