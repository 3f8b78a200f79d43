/*
 * Turns mouse presses, moves, releases and keys in the image view into edits of a series'
 * annotations and ROI records. A press finds the tile and item under the pointer and records one
 * kind of drag, which Move applies and Release ends. Annotation drags change the item in the
 * frame's list directly, while ROI drags work on a separate rectangle that replaces the record at
 * release. The measuring tools build a pending item over several clicks and the ROI tool draws a
 * band; while one of these is in progress it takes moves and releases before the shared drags do.
 */
#include "views/tools/MeasurementTools.h"

#include "dialogs/CDlgAddAnnotation.h"
#include "dicom/UltrasoundRegion.h"
#include "pixel/DicomFile.h"
#include "render/AnnotationLayers.h"
#include "render/AnnotationToolMath.h"
#include "render/SelectionMath.h"
#include "render/TileOverlays.h"
#include "series/AnnotationList.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/TextMeasureHook.h"
#include "ui/AppState.h"
#include "ui/MCDocument.h"
#include "ui/MouseToolId.h"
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
    // An angle's points are absolute, because its m_Offset holds the place of its label instead
    // (set in CClickMeasureTool::Move). Adding the offset for an angle would shift its points away
    // from where they are drawn.
    const AnnotationPoint p = i < item.GetPointCount() ? item.m_Points[size_t(i)] : AnnotationPoint{};
    return item.m_nKind == CAnnotationItem::kAngle ? p : AnnotationPoint{p.x + item.m_Offset.x, p.y + item.m_Offset.y};
}

bool Near(AnnotationPoint p, QPoint q)
{
    // The tolerance is a square, borders included: for a point at (10, 10) the position (13, 7)
    // hits and (14, 10) does not. It counts image pixels, so on the screen it grows with the zoom.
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

// The current ultrasound region of the series' current file, when the series is ultrasound and
// that region is at least a pixel wide and high.
const UltrasoundRegion* CurrentUsRegion(const CDicomSeries& series)
{
    const CDicomFile* file = series.IsUS() ? series.GetCurrentFile() : nullptr;
    const UltrasoundRegion* region = file ? file->GetCurrentUltrasoundRegion() : nullptr;
    RegionRect r;
    // GetRect doubles as the size test, so callers that get a region may rely on it having a
    // usable rectangle.
    return region && region->GetRect(r) ? region : nullptr;
}

// The image point lies in the region, borders included.
bool InUsRegion(const UltrasoundRegion& region, QPoint p)
{
    RegionRect r;
    return region.GetRect(r) && p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
}

RegionRect RecordRect(const CRoiStatistics& r)
{
    return RegionRect{r.left, r.top, r.right, r.bottom};
}

// The new ROI record made from an edited rectangle.
void AddRoiFromRect(CDicomSeries& series, const RegionRect& r, bool rectangle)
{
    // A rectangle is passed as corner and extent, an ellipse as centre and radii. The halving
    // drops the remainder: edges 10 and 21 give centre 15 and radius 5.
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
    // The tile number is written even when the tile holds no series, so a null result still tells
    // which tile was looked up.
    if (tile)
        *tile = found;
    return m_View.GetTileSeries(found);
}

QPoint CAnnotationEditTool::ImagePoint(int tile, QPoint point) const
{
    int x = point.x(), y = point.y();
    // The conversion changes its arguments in place, hence the local copies.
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
    // The item belongs to the annotations of the series' current frame; the ROI lookup in RoiAt
    // goes by the frame shown in the tile instead.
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
        // Kind 0 accepts arrows, distances and angles alike; texts are passed over because they
        // have no points. The first item in list order with a point near the pointer wins, even if
        // a later one is closer.
        if (!item || (kind && item->m_nKind != kind) || item->m_nKind == CAnnotationItem::kText)
            continue;
        const int index = PointNear(*item, p);
        if (index < 0)
            continue;
        m_Drag = Drag::EndPoint;
        m_nTile = tile;
        // The pointer is borrowed from the frame's list, which keeps owning the item. It is valid
        // only while the item stays in that list, and Reset clears it.
        m_pDragItem = item.get();
        m_nDragPoint = index;
        // This anchor is in client pixels, unlike the one of a whole-item move, which is in image
        // pixels. Move has to treat the two drags differently for that reason.
        m_ptAnchor = point;
        // The starting points are kept so that Move can work out the position from the whole
        // travel since the press; rounding then does not add up over many mouse events. Points the
        // item lacks are zeroed.
        for (int i = 0; i < 3; ++i)
            m_ptStart[i] = i < item->GetPointCount() ? item->m_Points[size_t(i)] : AnnotationPoint{};
        return true;
    }
    return false;
}

bool CAnnotationEditTool::PressWithEditKeys(QPoint point, Qt::KeyboardModifiers keys, int kind)
{
    // Either key uses up the press even when nothing was hit, so that a missed edit does not start
    // a new item. Ctrl is tested first and wins when both are held.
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
        // A press beside all items passes a null item to drop the selection, and still returns
        // false so that a caller can go on to try an ROI.
        series->SelectAnnotation(m_View.Document().AnnotationScope(), series->GetCurrentFrame(), nullptr);
        m_View.Redraw(false);
        return false;
    }
    m_Drag = Drag::Move;
    m_nTile = tile;
    m_pDragItem = item;
    // Kept in image pixels and advanced by Move at every step.
    m_ptAnchor = ImagePoint(tile, point);
    return true;
}

const CRoiStatistics* CAnnotationEditTool::RoiAt(QPoint point, bool handlesOnly, int* tile, int* code) const
{
    int found = -1;
    CDicomSeries* series = SeriesAt(point, &found);
    CDicomFrame* frame = series ? series->GetFrame(m_View.GetTileFrame(found)) : nullptr;
    if (!frame)
        return nullptr;
    // Only the records of the tile's own frame can be hit: those of other frames are not shown.
    const QPoint p = ImagePoint(found, point);
    // A hit returns a pointer into the frame's own list, so a caller must copy the record before
    // changing that list. The tile and code outputs are written only on a hit.
    for (const CRoiStatistics& record : frame->m_Statistics) {
        const int hit = RoiHitCode(record, p.x(), p.y(), handlesOnly);
        if (hit == 0)
            continue;
        if (tile)
            *tile = found;
        if (code)
            *code = hit;
        return &record;
    }
    return nullptr;
}

bool CAnnotationEditTool::TryRoiAdjust(QPoint point)
{
    int tile = -1, code = 0;
    const CRoiStatistics* record = RoiAt(point, false, &tile, &code);
    if (!record)
        return false;
    // Hit code 1 moves the whole ROI; any other non-zero code names the part being resized and is
    // handed to ResizeRoi.
    m_Drag = code == 1 ? Drag::RoiMove : Drag::RoiResize;
    m_nTile = tile;
    m_nRoiHit = code;
    // The id is kept rather than the record's address, and Release looks the record up again by
    // it.
    m_nRoiId = record->id;
    m_bRoiRectangle = record->rectangle != 0;
    // The start rectangle stays fixed during the drag and only the edit rectangle changes, so the
    // record itself keeps its old values until Release.
    m_rcRoiStart = m_rcRoiEdit = RecordRect(*record);
    m_ptAnchor = point;
    return true;
}

bool CAnnotationEditTool::EditedRoi(int tile, int32_t& id, RegionRect& rect) const
{
    // Only the tile in which the drag began gets the edited rectangle; for others, and without an
    // ROI drag, the outputs are left untouched.
    if ((m_Drag != Drag::RoiMove && m_Drag != Drag::RoiResize) || tile != m_nTile)
        return false;
    id = m_nRoiId;
    rect = m_rcRoiEdit;
    return true;
}

bool CAnnotationEditTool::EraseAt(QPoint point)
{
    // An annotation goes before an ROI: the ROI handles are tried only when no annotation was
    // erased, so one press does not remove both.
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
    // An ROI is erased by one of its handles, not its inside.
    int tile = -1;
    const CRoiStatistics* record = RoiAt(point, true, &tile, nullptr);
    if (!record)
        return false;
    // The record lies in the list it is about to be removed from, so a copy keeps the argument
    // valid while that list changes. The series cannot be null, since RoiAt has just found the
    // record through it.
    const CRoiStatistics copy = *record;
    m_View.GetTileSeries(tile)->RemoveRoiStatistics(m_View.GetTileFrame(tile), copy);
    m_View.Redraw(false);
    return true;
}

void CAnnotationEditTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    const TileState* tile = m_View.GetTile(m_nTile);
    if (m_Drag == Drag::None || !tile)
        return;
    if (m_Drag == Drag::Move) {
        const QPoint p = ImagePoint(m_nTile, point);
        // Only the step since the last event is applied, then the anchor follows. With the anchor
        // at 50, a pointer at 53 shifts by 3 and one at 55 then by 2; without the new anchor the
        // second event would shift by 5 again.
        m_pDragItem->Offset(p.x() - m_ptAnchor.x(), p.y() - m_ptAnchor.y());
        m_ptAnchor = p;
    } else if (m_Drag == Drag::EndPoint) {
        // Guards the divisions below against a zoom of zero. The travel is turned into whole image
        // pixels: 5 client pixels at zoom 2 give 2.5 + 0.5 = 3.
        const double zoom = tile->Zoom() > 0 ? tile->Zoom() : 1.0;
        const QPoint travel(int(std::trunc((point.x() - m_ptAnchor.x()) / zoom + 0.5)),
                            int(std::trunc((point.y() - m_ptAnchor.y()) / zoom + 0.5)));
        const bool angle = m_pDragItem->m_nKind == CAnnotationItem::kAngle;
        // The offset is added so that clipping works on the point as drawn, and taken off again
        // before storing. For an angle it is zero, as its points are absolute.
        const AnnotationPoint o = angle ? AnnotationPoint{} : m_pDragItem->m_Offset;
        const AnnotationPoint moving = m_ptStart[m_nDragPoint];
        QPoint n(moving.x + travel.x() + o.x, moving.y + travel.y() + o.y);
        if (angle) {
            // An angle's point is held inside the picture one coordinate at a time, up to width -
            // 1. The inner max keeps the upper limit from falling below 0 for an empty image,
            // which std::clamp does not allow.
            n.setX(std::clamp(n.x(), 0, std::max(0, tile->m_nImageWidth - 1)));
            n.setY(std::clamp(n.y(), 0, std::max(0, tile->m_nImageHeight - 1)));
        } else {
            // Arrows and distances have two points, so 1 - index is the other end: dragging point
            // 0 keeps point 1 and the reverse. The moved end is clipped along the line to that
            // fixed end.
            const AnnotationPoint fixed = m_ptStart[1 - m_nDragPoint];
            ClipLineToImage(n, QPoint(fixed.x + o.x, fixed.y + o.y), tile->m_nImageWidth, tile->m_nImageHeight);
        }
        m_pDragItem->SetPoint(m_nDragPoint, n.x() - o.x, n.y() - o.y);
    } else {
        // The rectangle is worked out anew from the start rectangle and the total travel, so a
        // pointer that runs past the border and comes back brings the ROI back with it.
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
                // An ROI is edited by removing its record and adding a new one made from the
                // edited rectangle, which happens even if the pointer never moved.
                series->RemoveRoiStatistics(frameIndex, copy);
                AddRoiFromRect(*series, m_rcRoiEdit, m_bRoiRectangle);
                // The loop must end here: the list it runs over has just been changed, so its
                // iterator and the record reference may no longer be valid.
                break;
            }
        }
    }
    Reset();
    m_View.Redraw(false);
}

bool CAnnotationEditTool::RightPress(QPoint point, Qt::KeyboardModifiers)
{
    int tile = -1;
    CDicomSeries* series = SeriesAt(point, &tile);
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    if (!frame || !frame->GetImage())
        return false;
    CAnnotationItem* item = HitAnnotation(tile, point);
    if (item) {
        // The item under the pointer is selected before the menu opens, so that the menu's
        // commands find it as the selected one.
        series->SelectAnnotation(m_View.Document().AnnotationScope(), frame, item);
        m_View.Redraw(false);
    }
    // The measurement tools look for a measurement first; away from one the distance tool
    // offers the ultrasound regions of an ultrasound image.
    const int tool = m_View.State().m_nMouseTool;
    const bool measuring = tool == ToolMeasureDistance || tool == ToolMeasureAngle;
    const bool measurement = item && (item->m_nKind == CAnnotationItem::kDistance || item->m_nKind == CAnnotationItem::kAngle);
    QMenu* menu = nullptr;
    // This case comes before the item's own menu: with the distance tool on an ultrasound image, a
    // text or arrow under the pointer still brings up the regions, while a distance or angle gets
    // its item menu.
    if (measuring && !measurement && tool == ToolMeasureDistance && series->IsUS())
        menu = MakeUltrasoundRegionMenu(m_View.Commands());
    else if (item)
        menu = MakeAnnotationContextMenu(m_View.Commands(), item->m_nKind);
    // Shown without a nested loop: its commands run through the table when chosen.
    if (!menu)
        return item != nullptr;
    // popup returns at once, so the menu must outlive this call and delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_View.mapToGlobal(point));
    return true;
}

void CAnnotationEditTool::Reset()
{
    // The tile, anchor and rectangles keep their old values; they count only while m_Drag is set,
    // which is why Move and EditedRoi test it first.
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
    // An arrow or distance takes two clicks, start and end. An angle takes three: the vertex, the
    // end of the first arm and the end of the second.
    if (m_nClickStep == 0) {
        if (PressWithEditKeys(point, keys, m_nKind) || m_View.TileAtPoint(tile, point.x(), point.y()) == 0)
            return;
        // On an ultrasound image with a current region a distance is measured in that region
        // only: it starts inside it.
        const UltrasoundRegion* region = m_nKind == CAnnotationItem::kDistance ? CurrentUsRegion(*series) : nullptr;
        const QPoint image = ImagePoint(tile, point);
        if (region && !InUsRegion(*region, image))
            return;
        Begin(tile, image);
        m_ptClientStart = point;
        m_bUltrasound = region != nullptr;
        // Begin makes no item when the frame has no image, hence the test. The stored index counts
        // from 0 and the item's number from 1, so index 0 becomes region 1.
        if (m_pEditItem && region)
            SetDistanceRegionNumber(*m_pEditItem, int(series->GetCurrentFile()->m_nCurrentUltrasoundRegion) + 1);
        return;
    }
    if (m_nKind == CAnnotationItem::kAngle && m_nClickStep == 1) {
        // This click only fixes the first arm where the last Move put it; its own position is not
        // read. Finish likewise takes the points as the last Move left them.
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
    // All points start on the pressed spot, so the item is complete and can be drawn before the
    // first move.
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
    // A pending item marks measuring in progress; without one the event belongs to a drag begun
    // with the edit keys.
    if (!m_pEditItem) {
        CAnnotationEditTool::Move(point, keys);
        return;
    }
    const TileState* tile = m_View.GetTile(m_nTile);
    if (!tile)
        return;
    if (m_bUltrasound) {
        MoveUltrasoundEnd(*tile, point, keys);
        return;
    }
    int x = point.x(), y = point.y();
    m_View.ScreenToImage(m_nTile, x, y);
    QPoint p(x, y);
    ClipLineToImage(p, m_ptFixed, tile->m_nImageWidth, tile->m_nImageHeight);
    if (m_nKind == CAnnotationItem::kAngle) {
        // During step 1 both arm ends follow the pointer together. From step 2 on m_ptSecond is
        // frozen and only point 2 moves, while the vertex stays as Begin set it.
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

void CClickMeasureTool::MoveUltrasoundEnd(const TileState& tile, QPoint point, Qt::KeyboardModifiers keys)
{
    CDicomSeries* series = m_View.GetTileSeries(m_nTile);
    const UltrasoundRegion* region = series ? CurrentUsRegion(*series) : nullptr;
    RegionRect bounds;
    if (!region || !region->GetRect(bounds))
        return;
    // The pointer pulled onto the tile's image on the line from the start (client pixels) ...
    const QPoint start = m_ptClientStart;
    QPoint end = point;
    ClipLineToRect(end, start, RegionRect{tile.m_rcDest.left, tile.m_rcDest.top, tile.m_rcDest.right, tile.m_rcDest.bottom});
    // ... horizontal or vertical with Ctrl where the region's two axes measure different things ...
    if ((keys & Qt::ControlModifier) && region->m_nPhysicalUnitsXDirection != region->m_nPhysicalUnitsYDirection)
        end = LockToAxis(start, end);
    // ... and both ends clamped into the region.
    const auto inRegion = [&](QPoint p) {
        // The limits include the right and bottom borders, in agreement with InUsRegion, which
        // decides where a measurement may start.
        int x = p.x(), y = p.y();
        m_View.ScreenToImage(m_nTile, x, y);
        return QPoint(std::clamp(x, bounds.left, bounds.right), std::clamp(y, bounds.top, bounds.bottom));
    };
    QPoint first = inRegion(start), second = inRegion(end);
    const double angle = ComputeLineAngle(first.x(), first.y(), second.x(), second.y());
    // The ends may be exchanged for storage, so point 0 is not always the end where measuring
    // began. The start itself is kept in m_ptClientStart and the exchange is decided afresh at
    // each move.
    if (angle > 90 || angle < -90)
        std::swap(first, second);
    m_pEditItem->SetPoint(0, first.x(), first.y());
    m_pEditItem->SetPoint(1, second.x(), second.y());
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
    // The item is taken out of the member first, so the tool is already idle when the series
    // changes and the view repaints; otherwise PaintOverlay could draw it a second time.
    std::unique_ptr<CAnnotationItem> item = std::move(m_pEditItem);
    m_nClickStep = 0;
    m_bUltrasound = false;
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
            // Two clicks on the same spot make no distance; the selection is dropped instead.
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
    // Escape is used up only while an item is being made. Otherwise false leaves the key to the
    // caller, and a drag of the shared edits goes on.
    if (event.key() != Qt::Key_Escape || !m_pEditItem)
        return false;
    Reset();
    m_View.Redraw(false);
    return true;
}

void CClickMeasureTool::PaintOverlay(QPainter& painter) const
{
    const TileState* tile = m_View.GetTile(m_nTile);
    CDicomSeries* series = m_View.GetTileSeries(m_nTile);
    if (!m_pEditItem || !tile || !series)
        return;
    painter.save();
    painter.setClipRect(TileClipRect(*tile));
    // The last argument is true while an angle has only its first arm, when its points 1 and 2
    // still coincide.
    DrawTileAnnotationItem(painter, *tile, *series, m_View.GetTileFrame(m_nTile), *m_pEditItem,
                           m_nKind == CAnnotationItem::kAngle && m_nClickStep == 1);
    painter.restore();
}

void CClickMeasureTool::Reset()
{
    CAnnotationEditTool::Reset();
    m_pEditItem.reset();
    m_nClickStep = 0;
    m_bUltrasound = false;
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
    // A text has no points, so its offset alone holds its place: the pressed spot in image pixels,
    // not the pointer's position after the dialog.
    dialog.m_Annotation.m_Offset = {at.x(), at.y()};
    series->AddTextAnnotation(scope, dialog.m_Annotation, dialog.m_bApplyToAllFrames);
    m_View.Redraw(false);
}

// --- Move, erase.

std::optional<QCursor> CMoveAnnotationTool::CursorAt(QPoint point, bool) const
{
    int tile = -1;
    // The order matters: SeriesAt fills in the tile that HitAnnotation then uses.
    return SeriesAt(point, &tile) && HitAnnotation(tile, point) ? ProgramCursor(CursorMoveAnnotation)
                                                                 : QCursor(Qt::CrossCursor);
}

std::optional<QCursor> CEraseAnnotationTool::CursorAt(QPoint point, bool) const
{
    int tile = -1;
    const bool item = SeriesAt(point, &tile) && HitAnnotation(tile, point);
    // Follows the rule of EraseAt: an ROI counts only at its handles, so the cursor does not
    // promise an erase over its inside.
    return ProgramCursor(item || RoiAt(point, true, nullptr, nullptr) ? CursorEraseItem : CursorErase);
}

void CMoveAnnotationTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    // The narrowest target goes first: a point near the pointer, then a whole item, then an ROI.
    // An item's points would be out of reach if the whole item were tried before them.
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
    // Ctrl alone adjusts an ROI and Shift alone erases one. Both together draw a rectangle, and no
    // key draws an ellipse.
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
    // Built from two corner points, so right() and bottom() are the corners themselves. From 10 to
    // 30 right() - left() is 20 but width() is 21, which is why the extents below are taken as
    // differences.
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
        // Both sides must be at least 5 image pixels, so a click without a real drag leaves no
        // ROI.
        if (series && r.right - r.left > 4 && r.bottom - r.top > 4)
            series->AddRoiStatistics(r.left, r.top, r.right - r.left, r.bottom - r.top, true);
    } else {
        // The centre is found in client pixels, then centre and radii are converted separately.
        // Edges 100 and 141 give radius 20 and centre 120 before the zoom is applied.
        const int rx = width / 2, ry = height / 2;
        int cx = m_rcShape.left() + rx, cy = m_rcShape.top() + ry;
        const int tile = m_View.TileFromPoint(point.x(), point.y());
        CDicomSeries* series = m_View.GetTileSeries(tile);
        if (series) {
            const double zoom = m_View.GetTileZoom(tile);
            const int imageRx = ImageRadius(rx, zoom), imageRy = ImageRadius(ry, zoom);
            m_View.ScreenToImage(tile, cx, cy);
            // The limit applies to the radii, so the smallest ellipse is about twice as wide as
            // the smallest rectangle.
            if (imageRx > 4 && imageRy > 4)
                series->AddRoiStatistics(cx, cy, imageRx, imageRy, false);
        }
    }
    m_View.Redraw(false);
}

void CRoiTool::PaintOverlay(QPainter& painter) const
{
    if (!m_bDraw)
        return;
    painter.save();
    UseInvertingPen(painter);
    if (m_bRectangle) {
        // With a one pixel pen Qt draws the right and bottom lines one pixel beyond the
        // rectangle's last one; shrinking it by one puts them on the dragged corner.
        painter.drawRect(m_rcShape.adjusted(0, 0, -1, -1));
    } else {
        painter.drawEllipse(m_rcShape);
        DrawCornerMarks(painter, m_rcShape, EllipseCornerMark(m_rcShape.right() - m_rcShape.left(), m_rcShape.bottom() - m_rcShape.top()));
    }
    painter.restore();
    // The live read-out of the band: its corner and extent in image pixels (and lengths).
    const int tile = m_View.TileFromPoint(m_ptAnchor.x(), m_ptAnchor.y());
    CDicomSeries* series = m_View.GetTileSeries(tile);
    const TileState* state = m_View.GetTile(tile);
    // Hiding the ROIs hides the read-out as well, but the band above is still drawn so that the
    // drag can be seen.
    if (!series || !state || !m_View.State().m_bShowRois)
        return;
    const RegionRect band{m_rcShape.left(), m_rcShape.top(), m_rcShape.right(), m_rcShape.bottom()};
    int cx = band.left + (band.right - band.left) / 2, cy = band.top + (band.bottom - band.top) / 2;
    m_View.ScreenToImageClamped(tile, cx, cy);
    painter.save();
    // The read-out is confined to its tile, whereas the band was drawn without this clip.
    painter.setClipRect(TileClipRect(*state));
    DrawRoiDragReadout(painter, *state, *series, m_View.GetTileFrame(tile),
                       QRect(m_rcShape.left(), m_rcShape.top(), band.right - band.left, band.bottom - band.top),
                       m_View.ScreenRectToImage(tile, band), QPoint(cx, cy));
    painter.restore();
}

void CRoiTool::Reset()
{
    CAnnotationEditTool::Reset();
    // Clearing the flag is enough to abandon a band, since its shape is read only while m_bDraw is
    // set.
    m_bDraw = false;
}
