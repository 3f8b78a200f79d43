#include "views/tools/MeasurementTools.h"

#include "dialogs/CDlgAddAnnotation.h"
#include "render/AnnotationToolMath.h"
#include "render/SelectionMath.h"
#include "render/TileOverlays.h"
#include "series/AnnotationList.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/TextMeasureHook.h"
#include "ui/MCDocument.h"
#include "views/AnnotationCommands.h"
#include "views/ImageView.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <cstdlib>

namespace {

// A point of an arrow or distance as drawn: stored relative to the item's move offset.
AnnotationPoint Placed(const CAnnotationItem& item, int i)
{
    const AnnotationPoint p = i < item.GetPointCount() ? item.m_Points[size_t(i)] : AnnotationPoint{};
    return item.m_nKind == CAnnotationItem::kAngle ? p : AnnotationPoint{p.x + item.m_Offset.x, p.y + item.m_Offset.y};
}

bool Near(AnnotationPoint p, QPoint q)
{
    return std::abs(p.x - q.x()) <= 3 && std::abs(p.y - q.y()) <= 3;
}

// The first point of the item within 3 pixels of the image point, -1 when none.
int PointNear(const CAnnotationItem& item, QPoint image)
{
    for (int i = 0; i < item.GetPointCount(); ++i)
        if (Near(Placed(item, i), image))
            return i;
    return -1;
}

RegionRect RecordRect(const CRoiStatistics& r)
{
    return RegionRect{r.left, r.top, r.right, r.bottom};
}

// The new ROI record made from an edited rectangle.
void AddRoiFromRect(CDicomSeries& series, const RegionRect& r, bool rectangle)
{
    if (rectangle)
        series.AddRoiStatistics(r.left, r.top, r.right - r.left, r.bottom - r.top, true);
    else
        series.AddRoiStatistics(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2, (r.right - r.left) / 2,
                                (r.bottom - r.top) / 2, false);
}

} // namespace

// --- Shared edits.

CDicomSeries* CAnnotationEditTool::SeriesAt(QPoint point, int* tile) const
{
    const int found = m_View.TileFromPoint(point.x(), point.y());
    if (tile)
        *tile = found;
    return m_View.GetTileSeries(found);
}

QPoint CAnnotationEditTool::ImagePoint(int tile, QPoint point) const
{
    int x = point.x(), y = point.y();
    m_View.ScreenToImageClamped(tile, x, y);
    return QPoint(x, y);
}

CAnnotationItem* CAnnotationEditTool::HitAnnotation(int tile, QPoint point) const
{
    CDicomSeries* series = m_View.GetTileSeries(tile);
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    if (!frame)
        return nullptr;
    const QPoint p = ImagePoint(tile, point);
    return frame->m_Annotations.FindItemAt(p.x(), p.y());
}

bool CAnnotationEditTool::TryEndDrag(QPoint point, int kind)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    if (!frame)
        return false;
    const QPoint p = ImagePoint(tile, point);
    for (const auto& item : frame->m_Annotations.m_Items) {
        if (!item || (kind && item->m_nKind != kind) || item->m_nKind == CAnnotationItem::kText)
            continue;
        const int index = PointNear(*item, p);
        if (index < 0)
            continue;
        m_Drag = Drag::EndPoint;
        m_nTile = tile;
        m_pDragItem = item.get();
        m_nDragPoint = index;
        m_ptAnchor = point;
        for (int i = 0; i < 3; ++i)
            m_ptStart[i] = i < item->GetPointCount() ? item->m_Points[size_t(i)] : AnnotationPoint{};
        return true;
    }
    return false;
}

bool CAnnotationEditTool::PressWithEditKeys(QPoint point, Qt::KeyboardModifiers keys, int kind)
{
    if (keys & Qt::ControlModifier) {
        // Texts have no points to drag: Ctrl moves them.
        if (kind == CAnnotationItem::kText || !TryEndDrag(point, kind))
            TryMove(point);
        return true;
    }
    if (keys & Qt::ShiftModifier) {
        EraseAt(point);
        return true;
    }
    return false;
}

bool CAnnotationEditTool::TryMove(QPoint point)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    if (!series)
        return false;
    CAnnotationItem* item = HitAnnotation(tile, point);
    if (!item) {
        series->SelectAnnotation(m_View.Document().AnnotationScope(), series->GetCurrentFrame(), nullptr);
        m_View.Redraw(false);
        return false;
    }
    m_Drag = Drag::Move;
    m_nTile = tile;
    m_pDragItem = item;
    m_ptAnchor = ImagePoint(tile, point);
    return true;
}

bool CAnnotationEditTool::TryRoiAdjust(QPoint point)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    CDicomFrame* frame = series ? series->GetFrame(m_View.GetTileFrame(tile)) : nullptr;
    if (!frame)
        return false;
    // Only the records of the tile's own frame can be hit: those of other frames are not shown.
    const QPoint p = ImagePoint(tile, point);
    for (const CRoiStatistics& record : frame->m_Statistics) {
        const int code = RoiHitCode(record, p.x(), p.y(), false);
        if (code == 0)
            continue;
        m_Drag = code == 1 ? Drag::RoiMove : Drag::RoiResize;
        m_nTile = tile;
        m_nRoiHit = code;
        m_nRoiId = record.id;
        m_bRoiRectangle = record.rectangle != 0;
        m_rcRoiStart = m_rcRoiEdit = RecordRect(record);
        m_ptAnchor = point;
        return true;
    }
    return false;
}

bool CAnnotationEditTool::EraseAt(QPoint point)
{
    return EraseItemAt(point) || EraseRoiAt(point);
}

bool CAnnotationEditTool::EraseItemAt(QPoint point)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    CAnnotationItem* item = series ? HitAnnotation(tile, point) : nullptr;
    if (!item)
        return false;
    series->DeleteAnnotation(m_View.Document().AnnotationScope(), item->m_nId);
    m_View.Redraw(false);
    return true;
}

bool CAnnotationEditTool::EraseRoiAt(QPoint point)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    const int frameIndex = m_View.GetTileFrame(tile);
    CDicomFrame* frame = series ? series->GetFrame(frameIndex) : nullptr;
    if (!frame)
        return false;
    // An ROI is erased by one of its handles, not its inside.
    const QPoint p = ImagePoint(tile, point);
    for (const CRoiStatistics& record : frame->m_Statistics) {
        if (RoiHitCode(record, p.x(), p.y(), true) >= 2) {
            const CRoiStatistics copy = record;
            series->RemoveRoiStatistics(frameIndex, copy);
            m_View.Redraw(false);
            return true;
        }
    }
    return false;
}

void CAnnotationEditTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    const TileState* tile = m_View.GetTile(m_nTile);
    if (m_Drag == Drag::None || !tile)
        return;
    if (m_Drag == Drag::Move) {
        const QPoint p = ImagePoint(m_nTile, point);
        m_pDragItem->Offset(p.x() - m_ptAnchor.x(), p.y() - m_ptAnchor.y());
        m_ptAnchor = p;
    } else if (m_Drag == Drag::EndPoint) {
        const double zoom = tile->Zoom() > 0 ? tile->Zoom() : 1.0;
        const QPoint travel(int(std::trunc((point.x() - m_ptAnchor.x()) / zoom + 0.5)),
                            int(std::trunc((point.y() - m_ptAnchor.y()) / zoom + 0.5)));
        const bool angle = m_pDragItem->m_nKind == CAnnotationItem::kAngle;
        const AnnotationPoint o = angle ? AnnotationPoint{} : m_pDragItem->m_Offset;
        const AnnotationPoint moving = m_ptStart[m_nDragPoint];
        QPoint n(moving.x + travel.x() + o.x, moving.y + travel.y() + o.y);
        if (angle) {
            n.setX(std::clamp(n.x(), 0, std::max(0, tile->m_nImageWidth - 1)));
            n.setY(std::clamp(n.y(), 0, std::max(0, tile->m_nImageHeight - 1)));
        } else {
            const AnnotationPoint fixed = m_ptStart[1 - m_nDragPoint];
            ClipLineToImage(n, QPoint(fixed.x + o.x, fixed.y + o.y), tile->m_nImageWidth, tile->m_nImageHeight);
        }
        m_pDragItem->SetPoint(m_nDragPoint, n.x() - o.x, n.y() - o.y);
    } else {
        const QPoint travel = RoiDisplacement(m_ptAnchor, point, tile->Zoom());
        m_rcRoiEdit = m_Drag == Drag::RoiMove
                          ? MoveRoi(m_rcRoiStart, travel, tile->m_nImageWidth, tile->m_nImageHeight)
                          : ResizeRoi(m_rcRoiStart, m_nRoiHit, travel, !m_bRoiRectangle, tile->m_nImageWidth,
                                      tile->m_nImageHeight);
    }
    m_View.update();
}

void CAnnotationEditTool::Release(QPoint, Qt::KeyboardModifiers)
{
    if (m_Drag == Drag::RoiMove || m_Drag == Drag::RoiResize) {
        CDicomSeries* series = m_View.GetTileSeries(m_nTile);
        const int frameIndex = m_View.GetTileFrame(m_nTile);
        CDicomFrame* frame = series ? series->GetFrame(frameIndex) : nullptr;
        if (frame) {
            for (const CRoiStatistics& record : frame->m_Statistics) {
                if (record.id != m_nRoiId)
                    continue;
                const CRoiStatistics copy = record;
                series->RemoveRoiStatistics(frameIndex, copy);
                AddRoiFromRect(*series, m_rcRoiEdit, m_bRoiRectangle);
                break;
            }
        }
    }
    Reset();
    m_View.Redraw(false);
}

void CAnnotationEditTool::PaintOverlay(QPainter& painter) const
{
    if (m_Drag != Drag::RoiMove && m_Drag != Drag::RoiResize)
        return;
    const TileState* tile = m_View.GetTile(m_nTile);
    if (!tile)
        return;
    const QPoint topLeft = TileImageToClient(*tile, m_rcRoiEdit.left, m_rcRoiEdit.top);
    const QPoint bottomRight = TileImageToClient(*tile, m_rcRoiEdit.right, m_rcRoiEdit.bottom);
    painter.save();
    UseInvertingPen(painter);
    const QRect box(topLeft, bottomRight);
    if (m_bRoiRectangle)
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    else
        painter.drawEllipse(box);
    painter.restore();
}

bool CAnnotationEditTool::RightPress(QPoint point, Qt::KeyboardModifiers)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    if (!frame || !frame->GetImage())
        return false;
    CAnnotationItem* item = HitAnnotation(tile, point);
    if (!item)
        return false;
    series->SelectAnnotation(m_View.Document().AnnotationScope(), frame, item);
    m_View.Redraw(false);
    // Shown without a nested loop: its commands run through the table when chosen.
    QMenu* menu = MakeAnnotationContextMenu(m_View.Commands(), item->m_nKind);
    if (!menu)
        return true;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_View.mapToGlobal(point));
    return true;
}

void CAnnotationEditTool::Reset()
{
    m_Drag = Drag::None;
    m_pDragItem = nullptr;
    m_nDragPoint = -1;
    m_nRoiHit = 0;
    m_nRoiId = 0;
}

// --- Arrow, distance, angle.

void CClickMeasureTool::Press(QPoint point, Qt::KeyboardModifiers keys)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    if (!series)
        return;
    if (m_nClickStep == 0) {
        if (PressWithEditKeys(point, keys, m_nKind) || m_View.TileAtPoint(tile, point.x(), point.y()) == 0)
            return;
        Begin(tile, ImagePoint(tile, point));
        return;
    }
    if (m_nKind == CAnnotationItem::kAngle && m_nClickStep == 1) {
        m_nClickStep = 2;
        return;
    }
    Finish();
}

void CClickMeasureTool::Begin(int tile, QPoint image)
{
    CDicomSeries* series = m_View.GetTileSeries(tile);
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    const TileState* state = m_View.GetTile(tile);
    if (!frame || !frame->GetImage() || !state)
        return;
    auto item = std::make_unique<CAnnotationItem>();
    item->InitDefault(m_nKind);
    item->m_Bounds = RegionRect{0, 0, state->m_nImageWidth, state->m_nImageHeight};
    for (int i = 0; i < item->GetPointCount(); ++i)
        item->SetPoint(i, image.x(), image.y());
    if (m_nKind == CAnnotationItem::kDistance)
        item->SetText(QString::asprintf("%.2f", ComputePixelDistance(image.x(), image.y(), image.x(), image.y())));
    m_pEditItem = std::move(item);
    m_nTile = tile;
    m_ptFixed = m_ptSecond = image;
    m_nClickStep = 1;
    m_View.update();
}

void CClickMeasureTool::Move(QPoint point, Qt::KeyboardModifiers keys)
{
    if (!m_pEditItem) {
        CAnnotationEditTool::Move(point, keys);
        return;
    }
    const TileState* tile = m_View.GetTile(m_nTile);
    if (!tile)
        return;
    int x = point.x(), y = point.y();
    m_View.ScreenToImage(m_nTile, x, y);
    QPoint p(x, y);
    ClipLineToImage(p, m_ptFixed, tile->m_nImageWidth, tile->m_nImageHeight);
    if (m_nKind == CAnnotationItem::kAngle) {
        if (m_nClickStep == 1)
            m_ptSecond = p;
        m_pEditItem->SetPoint(1, m_ptSecond.x(), m_ptSecond.y());
        m_pEditItem->SetPoint(2, p.x(), p.y());
        // The angle of the true arms (the item's own label); the label beside the vertex.
        const QSize label = MeasureAnnotationText(*m_pEditItem);
        const QPoint at = PlaceAngleLabel(m_pEditItem->m_Points[0], m_pEditItem->m_Points[1], m_pEditItem->m_Points[2], label);
        m_pEditItem->m_Offset = {at.x(), at.y()};
    } else {
        m_pEditItem->SetPoint(0, m_ptFixed.x(), m_ptFixed.y());
        m_pEditItem->SetPoint(1, p.x(), p.y());
    }
    m_View.update();
}

void CClickMeasureTool::Release(QPoint point, Qt::KeyboardModifiers keys)
{
    // Items are made by clicks: only a drag of the shared edits ends at the release.
    if (!m_pEditItem)
        CAnnotationEditTool::Release(point, keys);
}

void CClickMeasureTool::Finish()
{
    std::unique_ptr<CAnnotationItem> item = std::move(m_pEditItem);
    m_nClickStep = 0;
    CDicomSeries* series = m_View.GetTileSeries(m_nTile);
    if (series && item) {
        const FrameScope scope = m_View.Document().AnnotationScope();
        if (m_nKind == CAnnotationItem::kArrow) {
            series->AddArrowAnnotation(scope, *item);
        } else if (m_nKind == CAnnotationItem::kAngle) {
            series->AddAngleAnnotation(scope, *item);
        } else {
            const AnnotationPoint a = item->m_Points[0], b = item->m_Points[1];
            item->SetText(QString::asprintf("%.2f", ComputePixelDistance(a.x, a.y, b.x, b.y)));
            if (ComputePixelDistance(a.x, a.y, b.x, b.y) > 0)
                series->AddDistanceAnnotation(scope, *item);
            else
                series->SelectAnnotation(scope, series->GetCurrentFrame(), nullptr);
        }
    }
    m_View.Redraw(false);
}

bool CClickMeasureTool::RightPress(QPoint point, Qt::KeyboardModifiers keys)
{
    // No menu while an item is being made.
    return m_pEditItem ? true : CAnnotationEditTool::RightPress(point, keys);
}

bool CClickMeasureTool::Key(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape || !m_pEditItem)
        return false;
    Reset();
    m_View.Redraw(false);
    return true;
}

void CClickMeasureTool::PaintOverlay(QPainter& painter) const
{
    CAnnotationEditTool::PaintOverlay(painter);
    const TileState* tile = m_View.GetTile(m_nTile);
    CDicomSeries* series = m_View.GetTileSeries(m_nTile);
    if (!m_pEditItem || !tile || !series)
        return;
    painter.save();
    painter.setClipRect(QRect(QPoint(tile->m_rcTile.left, tile->m_rcTile.top), QPoint(tile->m_rcTile.right, tile->m_rcTile.bottom)));
    DrawTileAnnotationItem(painter, *tile, *series, m_View.GetTileFrame(m_nTile), *m_pEditItem,
                           m_nKind == CAnnotationItem::kAngle && m_nClickStep == 1);
    painter.restore();
}

void CClickMeasureTool::Reset()
{
    CAnnotationEditTool::Reset();
    m_pEditItem.reset();
    m_nClickStep = 0;
}

// --- Text.

void CTextAnnotationTool::Press(QPoint point, Qt::KeyboardModifiers keys)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    if (!series)
        return;
    if (PressWithEditKeys(point, keys, CAnnotationItem::kText) || m_View.TileAtPoint(tile, point.x(), point.y()) == 0)
        return;
    const FrameScope scope = m_View.Document().AnnotationScope();
    CDlgAddAnnotation dialog(series, scope == FrameScope::FrameRange, &m_View);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const QPoint at = ImagePoint(tile, point);
    dialog.m_Annotation.m_Offset = {at.x(), at.y()};
    series->AddTextAnnotation(scope, dialog.m_Annotation, dialog.m_bApplyToAllFrames);
    m_View.Redraw(false);
}

// --- Move, erase.

void CMoveAnnotationTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    if (!TryEndDrag(point, 0) && !TryMove(point))
        TryRoiAdjust(point);
}

void CEraseAnnotationTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    EraseAt(point);
}

// --- ROI.

void CRoiTool::Press(QPoint point, Qt::KeyboardModifiers keys)
{
    const bool ctrl = keys & Qt::ControlModifier, shift = keys & Qt::ShiftModifier;
    if (ctrl && !shift) {
        TryRoiAdjust(point);
        return;
    }
    if (shift && !ctrl) {
        EraseRoiAt(point);
        return;
    }
    m_bDraw = true;
    m_bRectangle = ctrl && shift;
    m_ptAnchor = point;
    m_rcShape = QRect(point, point);
}

void CRoiTool::Move(QPoint point, Qt::KeyboardModifiers keys)
{
    if (!m_bDraw) {
        CAnnotationEditTool::Move(point, keys);
        return;
    }
    const RegionRect r = SpannedRect(m_ptAnchor, point);
    m_rcShape = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    m_View.update();
}

void CRoiTool::Release(QPoint point, Qt::KeyboardModifiers keys)
{
    if (!m_bDraw) {
        CAnnotationEditTool::Release(point, keys);
        return;
    }
    m_bDraw = false;
    const int width = m_rcShape.right() - m_rcShape.left(), height = m_rcShape.bottom() - m_rcShape.top();
    if (m_bRectangle) {
        const int tile = m_View.TileFromPoint(m_ptAnchor.x(), m_ptAnchor.y());
        CDicomSeries* series = m_View.GetTileSeries(tile);
        const RegionRect r = m_View.ScreenRectToImage(
            tile, RegionRect{m_rcShape.left(), m_rcShape.top(), m_rcShape.right(), m_rcShape.bottom()});
        if (series && r.right - r.left > 4 && r.bottom - r.top > 4)
            series->AddRoiStatistics(r.left, r.top, r.right - r.left, r.bottom - r.top, true);
    } else {
        const int rx = width / 2, ry = height / 2;
        int cx = m_rcShape.left() + rx, cy = m_rcShape.top() + ry;
        const int tile = m_View.TileFromPoint(point.x(), point.y());
        CDicomSeries* series = m_View.GetTileSeries(tile);
        if (series) {
            const double zoom = m_View.GetTileZoom(tile);
            const int imageRx = ImageRadius(rx, zoom), imageRy = ImageRadius(ry, zoom);
            m_View.ScreenToImage(tile, cx, cy);
            if (imageRx > 4 && imageRy > 4)
                series->AddRoiStatistics(cx, cy, imageRx, imageRy, false);
        }
    }
    m_View.Redraw(false);
}

void CRoiTool::PaintOverlay(QPainter& painter) const
{
    CAnnotationEditTool::PaintOverlay(painter);
    if (!m_bDraw)
        return;
    painter.save();
    UseInvertingPen(painter);
    if (m_bRectangle) {
        painter.drawRect(m_rcShape.adjusted(0, 0, -1, -1));
    } else {
        painter.drawEllipse(m_rcShape);
    }
    painter.restore();
}

void CRoiTool::Reset()
{
    CAnnotationEditTool::Reset();
    m_bDraw = false;
}
