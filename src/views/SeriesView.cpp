/*
 * Shows one series per tile, each at its own current frame, and lets the user place, move and
 * remove them. A tile's content is a slot holding a series id, which is looked up in the document
 * on each use. m_Slots covers the present grid, while m_SavedSlots remembers contents across grid
 * changes and never gets shorter, so code that fills or empties a slot must write both.
 * m_nActiveTile is the tile whose series the view makes current in the document, and m_ptDrop
 * carries the point of the last drag or right click to commands that run later.
 */
#include "views/SeriesView.h"

#include "dialogs/CDlgImportSeries.h"
#include "dialogs/CDlgTilesLayout.h"
#include "pixel/DicomFile.h"
#include "render/AnnotationToolMath.h"
#include "render/ReferenceLines.h"
#include "render/TileFrame.h"
#include "series/DicomSeries.h"
#include "series/ScoutCalc.h"
#include "series/SeriesFrames.h"
#include "ui/AppServices.h"
#include "ui/AppState.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCDocument.h"
#include "ui/MCPrompter.h"
#include "views/tools/MouseTool.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <tbb/parallel_for.h>
#include <utility>

namespace {

const QColor kDropTileBorder(255, 255, 64);
const QColor kCrossReference(255, 255, 0);
constexpr unsigned kMaxGridSide = 16;

// All four comparisons are strict: with left 100 and grow 2, x 99 is inside and 98 is not; with
// right 200, 201 is inside and 202 is not.
bool StrictlyInside(const ViewRect& r, int grow, int x, int y)
{
    return x > r.left - grow && x < r.right + grow && y > r.top - grow && y < r.bottom + grow;
}

// Whether an arrow's or a distance's end, or an angle's point, lies within 3 image pixels of
// (x, y) on both axes. Arrow and distance points are kept relative to the item's offset.
bool IsItemPointAt(const CAnnotationItem& item, int x, int y)
{
    if (item.m_nKind != CAnnotationItem::kArrow && item.m_nKind != CAnnotationItem::kDistance
        && item.m_nKind != CAnnotationItem::kAngle)
        return false;
    const bool relative = item.m_nKind != CAnnotationItem::kAngle;
    return std::any_of(item.m_Points.begin(), item.m_Points.end(), [&](const AnnotationPoint& p) {
        // With offset 40 a stored x of 5 lies at 45, so x 48 hits and 49 does not.
        const int px = p.x + (relative ? item.m_Offset.x : 0), py = p.y + (relative ? item.m_Offset.y : 0);
        return std::abs(px - x) <= 3 && std::abs(py - y) <= 3;
    });
}

} // namespace

CSeriesView::CSeriesView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent)
    : CImageView(document, state, commands, parent)
{
    setObjectName(QStringLiteral("SeriesView"));
    ResizeGridFromProfile();
    // Keeps the ids of removed series from staying behind in the slots.
    connect(&m_Document, &MCDocument::SeriesRemoved, this, [this](int id) { RemoveSeries(id); });
}

CSeriesView::~CSeriesView() = default;

// --- Tiles.

int CSeriesView::GetTileSeriesId(int tile) const
{
    // Gives -1 for an unused tile and for an index out of range, so callers may pass an
    // m_nActiveTile of -1 without testing it.
    if (tile < 0 || tile >= static_cast<int>(m_Slots.size()) || !m_Slots[static_cast<size_t>(tile)].used)
        return -1;
    return m_Slots[static_cast<size_t>(tile)].id;
}

// Asks the document on each call rather than keeping a pointer. Callers test for null even in a
// used tile, as the document may not find the id.
CDicomSeries* CSeriesView::GetTileSeries(int tile) const
{
    const int id = GetTileSeriesId(tile);
    return id == -1 ? nullptr : m_Document.FindSeriesById(id);
}

int CSeriesView::GetTileFrame(int tile) const
{
    const CDicomSeries* series = GetTileSeries(tile);
    return series ? series->GetCurrentIndex() : -1;
}

// A series may be in several tiles; the lowest index wins. A null series gives -1 without a
// search, as it would otherwise match the first empty tile.
int CSeriesView::TileOfSeries(const CDicomSeries* series) const
{
    for (int i = 0; series && i < Layout().TileCount(); ++i)
        if (GetTileSeries(i) == series)
            return i;
    return -1;
}

// Each tile is grown by 2 pixels, so a point just outside its rectangle still counts; where grown
// tiles overlap, the lower index wins.
int CSeriesView::TileUnderPoint(int x, int y) const
{
    for (int i = 0; i < Layout().TileCount(); ++i)
        if (StrictlyInside(GetTile(i)->m_rcTile, 2, x, y))
            return i;
    return -1;
}

bool CSeriesView::ActiveTileShowsSeries() const
{
    return GetTileSeries(m_nActiveTile) != nullptr;
}

bool CSeriesView::AnyTileUsed() const
{
    const int count = Layout().TileCount();
    for (int i = 0; i < count && i < static_cast<int>(m_Slots.size()); ++i)
        if (m_Slots[static_cast<size_t>(i)].used)
            return true;
    return false;
}

// --- Layout.

void CSeriesView::ResizeGridFromProfile()
{
    // These values stand when there are no services to read a profile from.
    unsigned rows = 2, columns = 4;
    if (MCAppServices* profile = m_State.Services()) {
        const QString section = QStringLiteral("SeriesView Tiles Layout");
        const bool user = profile->GetProfileInt(section, QStringLiteral("User Defined"), 0) != 0;
        // Clamped while still signed: a stored -3 becomes 1, whereas casting it first would give a
        // huge unsigned number and so 16.
        rows = static_cast<unsigned>(std::clamp(profile->GetProfileInt(section, user ? QStringLiteral("User Rows") : QStringLiteral("Rows"), 2), 1, 16));
        columns = static_cast<unsigned>(std::clamp(profile->GetProfileInt(section, user ? QStringLiteral("User Columns") : QStringLiteral("Columns"), 4), 1, 16));
    }
    ResizeGrid(rows, columns, 1);
}

void CSeriesView::SetTileGrid(unsigned rows, unsigned columns, unsigned span)
{
    ResizeGrid(rows, columns, span);
}

// Rebuilds the grid and refills its slots from m_SavedSlots. Going from 2 x 4 to 1 x 2 and back
// returns tiles 2 to 7 with their series, because the saved list keeps its eight entries. Entries
// are added when the grid outgrows the list, so m_SavedSlots is at least as long as m_Slots and an
// index valid for m_Slots is valid for both.
void CSeriesView::ResizeGrid(unsigned rows, unsigned columns, unsigned span)
{
    ViewportLayout& layout = Layout();
    layout.m_nRows = std::clamp(rows, 1u, kMaxGridSide);
    layout.m_nColumns = std::clamp(columns, 1u, kMaxGridSide);
    layout.m_nMode = ViewportLayout::Grid;
    layout.m_nSpan = std::max(1u, std::min({layout.m_nRows, layout.m_nColumns, span}));
    layout.m_rcClient = ViewRect{0, 0, width(), height()};
    layout.Rebuild();
    const int count = layout.TileCount();
    // An active tile outside the new grid is dropped here; the loop below then makes the first
    // used slot active.
    if (m_nActiveTile >= count)
        m_nActiveTile = -1;
    m_Slots.clear();
    for (int i = 0; i < count; ++i) {
        if (i < static_cast<int>(m_SavedSlots.size())) {
            m_Slots.push_back(m_SavedSlots[static_cast<size_t>(i)]);
            if (m_Slots.back().used && m_nActiveTile < 0)
                m_nActiveTile = i;
        } else {
            m_Slots.emplace_back();
            m_SavedSlots.emplace_back();
        }
    }
    // The image sizes come from the slots, since UpdateLayout refreshes only the active tile's.
    for (int i = 0; i < count; ++i) {
        TileState* tile = GetTile(i);
        tile->m_nImageWidth = m_Slots[static_cast<size_t>(i)].width;
        tile->m_nImageHeight = m_Slots[static_cast<size_t>(i)].height;
        tile->FitToTile();
    }
    UpdateLayout(true);
    Redraw(false);
}

// Only the active tile's image size is read again, as 0 x 0 when it shows no series; the other
// tiles keep theirs.
void CSeriesView::UpdateLayout(bool redraw)
{
    ViewportLayout& layout = Layout();
    if (TileState* tile = GetTile(m_nActiveTile)) {
        const CDicomSeries* series = GetTileSeries(m_nActiveTile);
        const QSize size = series ? FrameImageSize(*series, series->GetCurrentIndex()) : QSize(0, 0);
        tile->m_nImageWidth = size.width();
        tile->m_nImageHeight = size.height();
    }
    layout.m_rcClient = ViewRect{0, 0, width(), height()};
    layout.Layout(false);
    if (redraw)
        Redraw(false);
}

void CSeriesView::UpdateLayoutAndFit()
{
    ViewportLayout& layout = Layout();
    layout.m_rcClient = ViewRect{0, 0, width(), height()};
    layout.Layout(true);
    // The zooms are fitted last, on the tiles as just laid out.
    FitAllTiles();
}

void CSeriesView::FitAllTiles()
{
    for (int t = 0; t < Layout().TileCount(); ++t)
        if (GetTileSeries(t))
            SetTileZoom(FitZoom(t), t, true);
}

// The series stay in their tiles and nothing is refitted: the item count follows the active tile's
// series, and the tools are reset.
void CSeriesView::OnSeriesChanged(bool)
{
    const CDicomSeries* series = GetTileSeries(m_nActiveTile);
    if (!series) {
        Redraw(false);
        return;
    }
    Layout().m_nItemCount = series->GetFrameCount();
    ResetToolState();
}

void CSeriesView::ShowCurrentFrame(const CDicomSeries*)
{
    Redraw(false);
}

// --- Placing series.

void CSeriesView::PutSeriesIntoTile(int tile, int id)
{
    if (tile < 0 || tile >= static_cast<int>(m_Slots.size()))
        return;
    // The size stays 0 x 0 unless FitSlotToItsSeries finds an image. The saved copy is taken after
    // the fit so that it carries the size, and the document is told last, when the tile is already
    // active and filled.
    m_Slots[static_cast<size_t>(tile)] = TileSlot{true, id, 0, 0};
    m_nActiveTile = tile;
    FitSlotToItsSeries(tile);
    m_SavedSlots[static_cast<size_t>(tile)] = m_Slots[static_cast<size_t>(tile)];
    m_Document.SetCurrentSeriesById(id, true);
    Redraw(false);
}

void CSeriesView::FitSlotToItsSeries(int tile)
{
    // The tile must be a valid slot index, which both callers check beforehand. Without a series
    // or an image, the slot's size and the tile's zoom are left as they are.
    TileSlot& slot = m_Slots[static_cast<size_t>(tile)];
    const CDicomSeries* series = m_Document.FindSeriesById(slot.id);
    if (!series || !CurrentFrameHasImage(*series))
        return;
    const QSize size = FrameImageSize(*series, series->GetCurrentIndex());
    slot.width = size.width();
    slot.height = size.height();
    TileState* state = GetTile(tile);
    state->m_nImageWidth = slot.width;
    state->m_nImageHeight = slot.height;
    state->FitToTile();
    SetTileZoom(FitZoom(tile), tile, true);
}

void CSeriesView::DropSeriesOnTile(int x, int y, CDicomSeries* series)
{
    if (!series)
        return;
    const int tile = TileUnderPoint(x, y);
    // A point outside the tiles places nothing and only repaints.
    if (tile < 0) {
        Redraw(false);
        return;
    }
    PutSeriesIntoTile(tile, series->m_nSerialNumber);
}

void CSeriesView::ShowSeriesInFreeTile(CDicomSeries* series, bool allowDuplicate)
{
    if (!series)
        return;
    // Takes the lowest tile that is unused or, when duplicates are not wanted, already shows this
    // series.
    auto freeTile = [&]() {
        for (int i = 0; i < Layout().TileCount() && i < static_cast<int>(m_Slots.size()); ++i)
            if (!m_Slots[static_cast<size_t>(i)].used || (!allowDuplicate && GetTileSeries(i) == series))
                return i;
        return -1;
    };
    int tile = freeTile();
    if (tile < 0) {
        unsigned rows = Layout().m_nRows, columns = Layout().m_nColumns;
        // Adds a column when the tiles are wider than tall, otherwise a row: a 1600 x 600 view
        // with 2 rows and 4 columns has tiles of 400 x 300 and gets a fifth column.
        const bool wider = static_cast<double>(width()) / columns > static_cast<double>(height()) / rows;
        // The grid never grows past 16 x 16: the other side grows instead, or neither.
        if ((wider && columns < kMaxGridSide) || rows >= kMaxGridSide)
            columns = std::min(columns + 1, kMaxGridSide);
        else
            rows = std::min(rows + 1, kMaxGridSide);
        // At 16 x 16 neither side changes, so no tile is found and the series is not placed.
        if (rows != Layout().m_nRows || columns != Layout().m_nColumns) {
            ResizeGrid(rows, columns, 1);
            FitAllTiles();
            // Asked again because the larger grid may have filled its new tiles from the saved
            // slots.
            tile = freeTile();
        }
        if (tile < 0) {
            Redraw(false);
            return;
        }
    }
    PutSeriesIntoTile(tile, series->m_nSerialNumber);
}

// Also makes that tile's series the document's current one. On false nothing has changed, and the
// caller decides what an empty grid means.
bool CSeriesView::ActivateFirstUsedTile()
{
    for (int i = 0; i < Layout().TileCount() && i < static_cast<int>(m_Slots.size()); ++i)
        if (m_Slots[static_cast<size_t>(i)].used) {
            m_nActiveTile = i;
            m_Document.SetCurrentSeriesById(m_Slots[static_cast<size_t>(i)].id, false);
            return true;
        }
    return false;
}

void CSeriesView::EmptyTile(int tile)
{
    if (tile < 0 || tile >= static_cast<int>(m_Slots.size()))
        return;
    // Both lists are cleared, or the next grid change would bring the series back.
    m_Slots[static_cast<size_t>(tile)] = TileSlot{};
    m_SavedSlots[static_cast<size_t>(tile)] = TileSlot{};
    // Emptying the active tile hands its role to the first used one; with none left, the document
    // gets no current series. Emptying another tile leaves the current series alone.
    if (tile == m_nActiveTile) {
        m_nActiveTile = -1;
        if (ActivateFirstUsedTile()) {
            m_Document.RedrawAllViews();
            Q_EMIT ThumbnailsInvalidated();
            return;
        }
        m_Document.SetCurrentSeries(-1, false);
    }
    Q_EMIT ThumbnailsInvalidated();
    m_Document.RedrawAllViews();
}

void CSeriesView::OnEmptyTile()
{
    const int tile = m_nActiveTile;
    // Passing this test also proves the index in range, because GetTileSeriesId checks it on the
    // way.
    if (!ActiveTileShowsSeries())
        return;
    m_Slots[static_cast<size_t>(tile)] = TileSlot{};
    m_SavedSlots[static_cast<size_t>(tile)] = TileSlot{};
    m_nActiveTile = -1;
    if (ActivateFirstUsedTile()) {
        Redraw(false);
        Q_EMIT ThumbnailsInvalidated();
        return;
    }
    Q_EMIT ThumbnailsInvalidated();
    Redraw(false);
}

void CSeriesView::OnEmptyAllTiles()
{
    m_nActiveTile = -1;
    std::fill(m_Slots.begin(), m_Slots.end(), TileSlot{});
    // The saved slots must be cleared before ResizeGridFromProfile, which would otherwise copy the
    // old series back into the grid.
    std::fill(m_SavedSlots.begin(), m_SavedSlots.end(), TileSlot{});
    m_Document.SetCurrentSeries(-1, false);
    ResizeGridFromProfile();
    Q_EMIT ThumbnailsInvalidated();
}

void CSeriesView::OnCloseSeries()
{
    // File > Close closes the current series, which is the active tile's.
    m_Commands.Run(cmd::FileClose);
}

void CSeriesView::OnSendSeriesToTile()
{
    // The callback moves the highlight to the tile it is given and repaints, so the choice shows
    // in the grid behind the dialog.
    CDlgSelectTile dialog(Layout().TileCount(), [this](int tile) {
        m_nHighlightTile = tile;
        Redraw(false);
    }, this);
    m_nHighlightTile = 0;
    Redraw(false);
    const bool chosen = RunModalDialog(dialog) == IDOK;
    // The series to move is the one under the point of the last right click or drag, which need
    // not be the active tile's.
    const int source = TileUnderPoint(m_ptDrop.x(), m_ptDrop.y());
    const int target = dialog.m_nTile;
    const int slots = static_cast<int>(m_Slots.size());
    // The test source != target matters: the source slot is cleared after the copy, so moving a
    // tile onto itself would lose its series.
    if (chosen && source >= 0 && source < slots && source != target && target >= 0 && target < slots
        && GetTile(target)) {
        // The series moves; whatever the chosen tile showed before is replaced.
        m_Slots[static_cast<size_t>(target)] = m_Slots[static_cast<size_t>(source)];
        m_Slots[static_cast<size_t>(source)] = TileSlot{};
        m_SavedSlots[static_cast<size_t>(source)] = TileSlot{};
        m_nActiveTile = target;
        FitSlotToItsSeries(target);
        m_SavedSlots[static_cast<size_t>(target)] = m_Slots[static_cast<size_t>(target)];
    }
    // The highlight goes away on cancel as well as on OK.
    m_nHighlightTile = -1;
    Redraw(false);
    if (chosen)
        Q_EMIT ThumbnailsInvalidated();
}

void CSeriesView::OnLoadSeries()
{
    CDlgImportSeries dialog(m_Document, this);
    if (RunModalDialog(dialog) != IDOK)
        return;
    // Whatever the dialog's modal loop did, the index is looked up now (null when out of range).
    DropSeriesOnTile(m_ptDrop.x(), m_ptDrop.y(), m_Document.GetSeries(dialog.m_nSelected));
}

bool CSeriesView::HasAnySeries() const
{
    return m_Document.GetSeriesCount() > 0;
}

void CSeriesView::RemoveSeries(int id)
{
    // Read before the slots are cleared, since afterwards the active tile could no longer tell
    // which series it showed.
    const int shown = GetTileSeriesId(m_nActiveTile);
    // Every slot with the id is emptied, as one series may fill several tiles.
    for (auto* slots : {&m_Slots, &m_SavedSlots})
        for (TileSlot& slot : *slots)
            if (slot.used && slot.id == id)
                slot = TileSlot{};
    if (shown != -1 && shown == id) {
        m_nActiveTile = -1;
        if (!ActivateFirstUsedTile()) {
            Redraw(false);
            return;
        }
    } else if (shown != -1) {
        // Another series was removed: the active one is found again by its id, and the first slot
        // holding it becomes the active tile.
        const auto it = std::find_if(m_Slots.begin(), m_Slots.end(), [shown](const TileSlot& s) { return s.used && s.id == shown; });
        if (it == m_Slots.end()) {
            Redraw(false);
            return;
        }
        m_nActiveTile = static_cast<int>(it - m_Slots.begin());
        m_Document.SetCurrentSeriesById(shown, false);
    }
    Redraw(false);
}

// Unlike OnEmptyAllTiles, this leaves the document's current series and the grid size alone.
void CSeriesView::ClearAllTiles()
{
    m_nActiveTile = -1;
    std::fill(m_Slots.begin(), m_Slots.end(), TileSlot{});
    std::fill(m_SavedSlots.begin(), m_SavedSlots.end(), TileSlot{});
    Redraw(false);
}

// The point is kept after the hover ends. A right click that opens the menu writes the same
// member, so the later of the two counts.
void CSeriesView::SetDropHover(bool hover, const QPoint& point)
{
    m_bDropHover = hover;
    m_ptDrop = point;
    Redraw(false);
}

// --- Painting.

void CSeriesView::PrepareTileBitmaps()
{
    // Each tile shows a frame of a series of its own: frames decoded on demand are decoded and
    // mapped for display side by side before the tiles draw them one after another. Frames
    // decode under their file's lock, and a frame shown by two tiles is built once.
    std::vector<std::pair<CDicomSeries*, int>> missing;
    // Two tiles can show one series and so the same frame; listing it twice would set two tasks to
    // build the same bitmap.
    std::vector<const CDicomFrame*> seen;
    for (int i = 0; i < Layout().TileCount(); ++i) {
        CDicomSeries* series = GetTileSeries(i);
        const int index = series ? series->GetCurrentIndex() : -1;
        const CDicomFrame* frame = series ? series->GetFrame(index) : nullptr;
        if (!frame || frame->GetDisplayBitmap() || std::find(seen.begin(), seen.end(), frame) != seen.end())
            continue;
        seen.push_back(frame);
        missing.emplace_back(series, index);
    }
    // A single frame gains nothing from running in parallel and is left to the drawing.
    if (missing.size() < 2)
        return;
    const bool overlays = m_State.m_bShowOverlays;
    // The call returns only when all its tasks have finished, so none is still running when the
    // tiles are painted.
    tbb::parallel_for(size_t(0), missing.size(), [&](size_t k) { missing[k].first->GetFrameBitmap(missing[k].second, overlays); });
}

void CSeriesView::DrawTiles(QPainter& painter)
{
    PrepareTileBitmaps();
    FillBackground(painter);
    for (int i = 0; i < Layout().TileCount(); ++i) {
        const TileState* tile = GetTile(i);
        const bool used = i < static_cast<int>(m_Slots.size()) && m_Slots[static_cast<size_t>(i)].used;
        QColor frame = kTileFrameColour;
        // The drop colour outranks the active colour, and an empty tile is never framed as active.
        if ((m_bDropHover && StrictlyInside(tile->m_rcTile, 2, m_ptDrop.x(), m_ptDrop.y())) || i == m_nHighlightTile)
            frame = kDropTileBorder;
        else if (i == m_nActiveTile && used)
            frame = kActiveTileFrameColour;
        FrameGrownTile(painter, tile->m_rcTile, frame);
        if (!used)
            continue;
        const CDicomSeries* series = GetTileSeries(i);
        const int index = series ? series->GetCurrentIndex() : 0;
        painter.save();
        painter.setClipRect(QRect(tile->m_rcTile.left, tile->m_rcTile.top, tile->m_rcTile.Width(), tile->m_rcTile.Height()),
                            Qt::IntersectClip);
        if (series && index < series->GetFrameCount()) {
            DrawTileImage(painter, i, index, std::min(FitZoom(i), tile->Zoom()));
            // The ruler goes under the cross-reference lines, so it is drawn here and
            // DrawTileOverlays is told to leave it out.
            DrawTileRuler(painter, i, index);
        }
        DrawCrossReferenceLines(painter, index, i);
        DrawTileOverlays(painter, i, index, false);
        painter.restore();
    }
}

// Marks where the current series' current frame cuts the frame in this tile. Nothing is drawn on
// tiles showing the current series itself, a series of the same orientation or one of another
// study.
void CSeriesView::DrawCrossReferenceLines(QPainter& painter, int frame, int tile)
{
    if (!m_bCrossReferenceLines)
        return;
    const CDicomSeries* current = m_Document.GetCurrentSeries();
    const CDicomSeries* shown = GetTileSeries(tile);
    if (!current || !shown || current == shown || current->HasSameOrientation(shown) || !current->IsSameStudy(shown))
        return;
    // The first file is the plane being projected, the second the one it lands on.
    const CDicomFile* cutting = current->GetFrameFile(current->GetCurrentIndex());
    const CDicomFile* image = shown->GetDistinctFile(frame);
    CScoutCalc calc;
    if (!cutting || !image || !ProjectImageOnto(*image, *cutting, calc))
        return;
    ProjectedCorners corners;
    // The corners go top left, top right, bottom left, bottom right; CrossReferenceMark receives
    // them by index, so this order must not change alone.
    const ScoutPoint* points[4] = {&calc.m_TopLeft, &calc.m_TopRight, &calc.m_BottomLeft, &calc.m_BottomRight};
    for (size_t k = 0; k < 4; ++k) {
        int x = points[k]->x, y = points[k]->y;
        ImageToScreen(tile, x, y);
        corners[k] = QPoint(x, y);
    }
    const std::vector<QPoint> mark = CrossReferenceMark(corners, calc.IsSameOrientation(), GetTile(tile)->m_rcDest);
    painter.setPen(QPen(kCrossReference, 1));
    painter.drawPolyline(mark.data(), static_cast<int>(mark.size()));
}

// --- Input.

void CSeriesView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int tile = TileUnderPoint(point.x(), point.y());
    if (event->button() == Qt::LeftButton) {
        // Pressing an empty tile or outside the tiles leaves the active tile as it was, unless the
        // document has no series at all; then no tile is active.
        if (tile != m_nActiveTile) {
            if (GetTileSeriesId(tile) != -1) {
                m_nActiveTile = tile;
                m_Document.SetCurrentSeriesById(GetTileSeriesId(tile), false);
            } else if (m_Document.GetSeriesCount() == 0) {
                m_nActiveTile = -1;
                m_Document.SetCurrentSeries(-1, false);
            }
            Redraw(false);
        }
        // The base class runs last, so a tool starts with the pressed tile already active.
        CImageView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The tile is activated before the menu opens, because OnEmptyTile works on the active
        // tile.
        if (GetTileSeriesId(tile) != -1 && tile != m_nActiveTile) {
            m_nActiveTile = tile;
            m_Document.SetCurrentSeriesById(GetTileSeriesId(tile), false);
            Redraw(false);
        }
        // On an annotation, an ROI or a polygon being drawn the click belongs to the tools.
        if (RightClickIsForTools(point)) {
            CImageView::mousePressEvent(event);
            return;
        }
        // Kept for OnSendSeriesToTile and OnLoadSeries, which find their tile from this point
        // after the event is over.
        m_ptDrop = point;
        ShowContextMenu(mapToGlobal(point));
        return;
    }
    CImageView::mousePressEvent(event);
}

bool CSeriesView::RightClickIsForTools(const QPoint& point) const
{
    // A polygon in progress claims right clicks anywhere, even outside the tiles.
    if (const MCMouseTool* polygon = Tool(ToolSelectionPolygon); polygon && polygon->InProgress())
        return true;
    const int tile = TileFromPoint(point.x(), point.y());
    CDicomSeries* series = GetTileSeries(tile);
    const CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    // These start as client pixels and become image pixels in the next test; point keeps the
    // client position for TileAtPoint below.
    int x = point.x(), y = point.y();
    if (!frame || !ScreenToImageClamped(tile, x, y))
        return false;
    if (frame->m_Annotations.FindItemKindAt(x, y) != 0)
        return true;
    for (const auto& item : frame->m_Annotations.m_Items)
        if (item && IsItemPointAt(*item, x, y))
            return true;
    // An ROI of any frame of the series counts, as for the tools' own ROI hits.
    if (TileAtPoint(tile, point.x(), point.y()) == 0)
        return false;
    // Null records are passed over, and the first hit ends the search.
    for (int f = 0; f < series->GetFrameCount(); ++f)
        for (int k = 0; k < series->GetRoiStatisticsCount(f); ++k)
            if (const CRoiStatistics* record = series->GetRoiStatistics(f, k); record && RoiHitCode(*record, x, y, false))
                return true;
    return false;
}

void CSeriesView::ShowContextMenu(const QPoint& global)
{
    // Built on first use and then kept; the window is its parent and deletes it.
    if (!m_pContextMenu) {
        m_pContextMenu = new QMenu(window());
        m_pContextMenu->setObjectName(QStringLiteral("SeriesViewMenu"));
        const std::pair<int, const char*> items[] = {{cmd::SeriesEmptyTile, "&Empty Tile"},
                                                      {cmd::SeriesEmptyAllTiles, "E&mpty All Tiles"},
                                                      {cmd::SeriesSendToTile, "&Send Series  To Tile..."},
                                                      {cmd::SeriesLoadSeries, "&Load Series..."},
                                                      {cmd::SeriesCloseSeries, "&Close Series"}};
        for (const auto& [id, text] : items)
            m_pContextMenu->addAction(m_Commands.Action(id, QString::fromLatin1(text)));
    }
    // Needed at every opening, because the menu is kept and its items would otherwise show the
    // states of an earlier click.
    m_Commands.UpdateMenu(m_pContextMenu);
    // Does not wait for a choice: the chosen command runs later, from the event loop.
    m_pContextMenu->popup(global);
}
