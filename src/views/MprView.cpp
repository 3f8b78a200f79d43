/*
 * Draws one series as four linked planes and lets the user pick slices by dragging the point where
 * they cross. The view keeps no frame numbers: each tile reads the current index of its own
 * series, so choosing a slice means setting an index on that series and repainting. Planes()
 * gathers sizes and indices, CrossingInTile turns them into a point of a tile, and hit testing and
 * line drawing both start from that point, so they agree. m_nActiveTile selects the highlighted
 * plane, and the wheel does nothing unless that tile has a series.
 */
#include "views/MprView.h"

#include "pixel/DicomFile.h"
#include "render/ReferenceLines.h"
#include "render/TileFrame.h"
#include "series/DicomSeries.h"
#include "series/ScoutCalc.h"
#include "series/SeriesFrames.h"
#include "ui/AppState.h"
#include "ui/MCDocument.h"
#include "views/tools/ReferenceDragTool.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {

const QColor kGreen(0, 208, 0);
const QColor kBlueGreen(0, 208, 208);
const QColor kAllLocalizers(0, 128, 0);
const QColor kCurrentLocalizer(0, 255, 255);
// Client pixels left open on each side of the crossing. kNearCrossing below is in image pixels, so
// its reach on screen grows with the zoom.
constexpr int kGap = 10;
constexpr int kNearCrossing = 10;

} // namespace

CMPRView::CMPRView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent)
    : CImageView(document, state, commands, parent)
{
    setObjectName(QStringLiteral("MprView"));
    // Installed under its own id, so mousePressEvent can start it directly whatever the current
    // tool is.
    SetTool(CReferenceDragTool::kId, std::make_unique<CReferenceDragTool>(*this));
    // Inside a constructor the virtual calls made from here end in this class's versions or the
    // base's, never in those of a derived class.
    ResizeGrid(2, 2, 1);
}

CMPRView::~CMPRView() = default;

CDicomSeries* CMPRView::GetTileSeries(int tile) const
{
    // The scout, coronal and sagittal series hang off the current one, so without it every tile is
    // empty. Callers test for null, and an index outside the four planes, such as the -1 of no
    // active tile, gives null too.
    CDicomSeries* current = m_Document.GetSeriesAtCurrentIndex();
    if (!current)
        return nullptr;
    switch (tile) {
    case MprScout: return current->m_pScoutSeries.get();
    case MprAcquired: return current;
    case MprCoronal: return current->GetCoronalSeries();
    case MprSagittal: return current->GetSagittalSeries();
    default: return nullptr;
    }
}

// Unlike the base grid, where frames are counted from the first visible one, a plane shows its own
// series' current frame; -1 means the tile has no series.
int CMPRView::GetTileFrame(int tile) const
{
    const CDicomSeries* series = GetTileSeries(tile);
    return series ? series->GetCurrentIndex() : -1;
}

void CMPRView::SetTileGrid(unsigned rows, unsigned columns, unsigned span)
{
    ResizeGrid(rows, columns, span);
}

// The sides are clamped first because they limit the span: 20 rows, 3 columns and span 5 give 16,
// 3 and 3, and span 0 becomes 1. The tiles are rebuilt before UpdateLayoutAndFit writes image
// sizes into them.
void CMPRView::ResizeGrid(unsigned rows, unsigned columns, unsigned span)
{
    ViewportLayout& layout = Layout();
    layout.m_nRows = std::clamp(rows, 1u, 16u);
    layout.m_nColumns = std::clamp(columns, 1u, 16u);
    layout.m_nMode = ViewportLayout::Grid;
    layout.m_nSpan = std::max(1u, std::min({layout.m_nRows, layout.m_nColumns, span}));
    layout.Rebuild();
    UpdateLayoutAndFit();
    Redraw(false);
}

// Gives each tile the image size of its series' current frame, then lays the grid out below the
// caption strip. A tile without a series keeps the size it had.
void CMPRView::UpdateLayout(bool redraw)
{
    ViewportLayout& layout = Layout();
    for (int i = 0; i < layout.TileCount(); ++i) {
        const CDicomSeries* series = GetTileSeries(i);
        if (!series)
            continue;
        const QSize size = FrameImageSize(*series, series->GetCurrentIndex());
        layout.GetTile(i)->m_nImageWidth = size.width();
        layout.GetTile(i)->m_nImageHeight = size.height();
    }
    layout.m_rcClient = ViewRect{0, kCaptionHeight, width(), height()};
    layout.Layout(false);
    if (redraw)
        Redraw(false);
}

// UpdateLayout comes first because it sets the image sizes and the client rectangle for the second
// pass; the zooms are fitted last, on the finished layout.
void CMPRView::UpdateLayoutAndFit()
{
    UpdateLayout(false);
    Layout().Layout(true);
    FitAllTiles();
}

void CMPRView::FitAllTiles()
{
    for (int t = 0; t < Layout().TileCount(); ++t)
        if (GetTileSeries(t))
            SetTileZoom(FitZoom(t), t, true);
}

// Ignores the refit flag and fits every plane that has an image. The acquired plane becomes active
// again whichever plane was active before; with no current series no tile is active.
void CMPRView::OnSeriesChanged(bool)
{
    if (!GetTileSeries(MprAcquired)) {
        m_nActiveTile = -1;
        Redraw(false);
        return;
    }
    m_nActiveTile = MprAcquired;
    for (int t = 0; t < Layout().TileCount(); ++t) {
        const CDicomSeries* series = GetTileSeries(t);
        if (!series || !CurrentFrameHasImage(*series))
            continue;
        const QSize size = FrameImageSize(*series, series->GetCurrentIndex());
        TileState* tile = GetTile(t);
        tile->m_nImageWidth = size.width();
        tile->m_nImageHeight = size.height();
        tile->FitToTile();
        SetTileZoom(FitZoom(t), t, true);
    }
}

// No scrolling is needed, because each tile reads its frame from its series when it is painted.
void CMPRView::ShowCurrentFrame(const CDicomSeries*)
{
    Redraw(false);
}

// --- Geometry of the planes.

MprStack CMPRView::Stack() const
{
    // Without a current series the stack is returned as default constructed.
    MprStack stack;
    if (const CDicomSeries* current = GetTileSeries(MprAcquired)) {
        stack.count = current->GetStackFrameCount();
        stack.first = current->GetStackFirst();
        stack.last = current->GetStackLast();
        stack.ascending = current->IsSliceOrderAscending();
    }
    return stack;
}

std::optional<MprPlanes> CMPRView::Planes() const
{
    const CDicomSeries* current = GetTileSeries(MprAcquired);
    const CDicomSeries* coronal = GetTileSeries(MprCoronal);
    const CDicomSeries* sagittal = GetTileSeries(MprSagittal);
    // The acquired frame's own image is not tested here; DrawSlicePositionLines does that itself.
    if (!current || !coronal || !sagittal || !CurrentFrameHasImage(*coronal) || !CurrentFrameHasImage(*sagittal))
        return std::nullopt;
    MprPlanes planes;
    planes.sagittal = sagittal->GetCurrentIndex();
    planes.coronal = coronal->GetCurrentIndex();
    planes.count = current->GetStackFrameCount();
    planes.axial = AxialPosition(Stack(), current->GetCurrentIndex());
    planes.coronalHeight = FrameImageSize(*coronal, coronal->GetCurrentIndex()).height();
    const QSize sagittalSize = FrameImageSize(*sagittal, sagittal->GetCurrentIndex());
    planes.sagittalWidth = sagittalSize.width();
    planes.sagittalHeight = sagittalSize.height();
    planes.ultrasound = current->IsUltrasoundVolume();
    return planes;
}

// Takes client pixels but compares in image pixels: ScreenToImageClamped rewrites x and y in
// place, so the tile tests must come before it. With the crossing at (100, 80), image point (110,
// 70) is a hit and (111, 80) is not. The range test relies on the acquired, coronal and sagittal
// tiles having consecutive numbers.
int CMPRView::CrossingTileAt(int x, int y) const
{
    const int tile = TileFromPoint(x, y);
    if (tile < MprAcquired || tile > MprSagittal || TileAtPoint(tile, x, y) == 0)
        return -1;
    const std::optional<MprPlanes> planes = Planes();
    const std::optional<QPoint> crossing = planes ? CrossingInTile(tile, *planes) : std::nullopt;
    if (!crossing || !ScreenToImageClamped(tile, x, y))
        return -1;
    return std::abs(x - crossing->x()) <= kNearCrossing && std::abs(y - crossing->y()) <= kNearCrossing ? tile : -1;
}

void CMPRView::DragReferenceLinesTo(int tile, int x, int y)
{
    // The planes are read once, before any index changes, so the whole selection is worked out
    // from one state. A non-empty result also means that the three series used below exist.
    const std::optional<MprPlanes> planes = Planes();
    if (!planes || !ScreenToImageClamped(tile, x, y))
        return;
    // Only the indices the selection carries are set; the other planes stay where they are.
    const MprSelection selection = SelectionFromDrag(tile, QPoint(x, y), Stack(), *planes);
    if (selection.frame)
        GetTileSeries(MprAcquired)->SetCurrentIndex(*selection.frame);
    if (selection.coronal)
        GetTileSeries(MprCoronal)->SetCurrentIndex(*selection.coronal);
    if (selection.sagittal)
        GetTileSeries(MprSagittal)->SetCurrentIndex(*selection.sagittal);
    Redraw(false);
}

// --- Painting.

void CMPRView::DrawTiles(QPainter& painter)
{
    FillBackground(painter);
    painter.fillRect(QRect(0, 0, width(), kCaptionHeight), kTileFrameColour);
    painter.setPen(kTileFrameColour);
    painter.setBrush(Qt::NoBrush);
    // The outline of drawRect reaches one pixel beyond the given width and height, hence the minus
    // one to keep it inside the view.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 4, width(), kCaptionHeight - 4), Qt::AlignCenter, QStringLiteral("Multiplanar Reconstruction Window"));
    for (int i = 0; i < Layout().TileCount(); ++i) {
        const TileState* tile = GetTile(i);
        // Drawn before the clip is set, so the clip to the tile cannot cut the frame.
        FrameGrownTile(painter, tile->m_rcTile, i == m_nActiveTile ? kActiveTileFrameColour : kTileFrameColour);
        const CDicomSeries* series = GetTileSeries(i);
        const int frame = series ? series->GetCurrentIndex() : 0;
        painter.save();
        painter.setClipRect(QRect(tile->m_rcTile.left, tile->m_rcTile.top, tile->m_rcTile.Width(), tile->m_rcTile.Height()),
                            Qt::IntersectClip);
        // The end of the stack is exclusive: with first frame 10 and 5 frames, index 14 is drawn
        // and 15 is not.
        if (series && frame < series->GetStackFirst() + series->GetStackFrameCount()) {
            // The planes always show their corner texts; the reformatted ones pass their zoom
            // negated, which keeps only the top lines and the zoom line.
            const bool reformatted = i == MprCoronal || i == MprSagittal;
            DrawTileImage(painter, i, frame, std::min(FitZoom(i), tile->Zoom()), true,
                          reformatted ? -tile->Zoom() : tile->Zoom());
        }
        DrawTileOverlays(painter, i, frame);
        painter.restore();
        DrawSlicePositionLines(painter, i);
    }
    DrawLocalizerLines(painter);
}

// Projects slices of the acquired series onto the scout's current frame and outlines them there.
// The scout frame must have geometry, as every projection lands on it. Planes count as parallel
// when all four orientation labels match.
void CMPRView::DrawLocalizerLines(QPainter& painter)
{
    const CDicomSeries* scout = GetTileSeries(MprScout);
    const CDicomSeries* current = GetTileSeries(MprAcquired);
    const TileState* tile = GetTile(MprScout);
    if (!scout || !current || !tile)
        return;
    const CDicomFile* a = scout->GetFrameFile(scout->GetCurrentIndex());
    const CDicomFile* b = current->GetFrameFile(current->GetCurrentIndex());
    if (!a || !b || !HasImageGeometry(*a))
        return;
    QString la, ra, ta, ba, lb, rb, tb, bb;
    a->GetOrientationLabels(la, ra, ta, ba);
    b->GetOrientationLabels(lb, rb, tb, bb);
    if (la == lb && ra == rb && ta == tb && ba == bb)
        return;  // parallel planes
    painter.save();
    painter.setClipRect(QRect(tile->m_rcTile.left, tile->m_rcTile.top, tile->m_rcTile.Width(), tile->m_rcTile.Height()));
    painter.setBrush(Qt::NoBrush);
    // One outline; false when the file lacks its geometry (which ends the drawing).
    auto outline = [&](const CDicomFile& file, const QColor& colour) {
        if (!HasImageGeometry(file))
            return false;
        CScoutCalc calc;
        // A slice that cannot be projected is skipped, and drawing goes on with the next.
        if (!ProjectImageOnto(*a, file, calc))
            return true;
        int q[8];
        calc.GetCenterLines(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
        QPoint points[4];
        for (int k = 0; k < 4; ++k) {
            int x = q[2 * k], y = q[2 * k + 1];
            ImageToScreen(MprScout, x, y);
            points[k] = QPoint(x, y);
        }
        // The second pair is walked backwards, giving the edges 0-1, 1-3, 3-2 and 2-0; with both
        // pairs running the same way, the plain order 0-1-2-3 would cross itself.
        const QPoint closed[5] = {points[0], points[1], points[3], points[2], points[0]};
        painter.setPen(QPen(colour, 1));
        painter.drawPolyline(closed, 5);
        return true;
    };
    bool go = true;
    if (m_bAllLocalizerLines)
        for (int i = 0; go && i < current->GetStackFrameCount(); ++i)
            if (const CDicomFile* file = current->GetFrameFile(i))
                go = outline(*file, kAllLocalizers);
    // Drawn last so that the current slice lies on top of the others. A slice without geometry in
    // the loop above cancels this outline too.
    if (go)
        outline(*b, kCurrentLocalizer);
    painter.restore();
}

// Places the lines from the same crossing that CrossingTileAt tests, converted to client pixels.
// The acquired plane gets two lines, a reformatted plane one line and a filled mark.
void CMPRView::DrawSlicePositionLines(QPainter& painter, int tile)
{
    if (!m_bCrossReferenceLines || tile < MprAcquired || tile > MprSagittal || !GetTileSeries(tile))
        return;
    const std::optional<MprPlanes> planes = Planes();
    if (!planes || !CurrentFrameHasImage(*GetTileSeries(MprAcquired)))
        return;
    const std::optional<QPoint> crossing = CrossingInTile(tile, *planes);
    if (!crossing)
        return;  // a plane too small, or a stack too short, to place the slice in
    const TileState* state = GetTile(tile);
    const ViewRect& r = state->m_rcDest;
    auto screen = [&](int x, int y) {
        ImageToScreen(tile, x, y);
        return QPoint(x, y);
    };
    const QPoint centre = screen(crossing->x(), crossing->y());
    const int w = state->m_nImageWidth, h = state->m_nImageHeight;
    // A line through the crossing over the whole image, left open 10 pixels either side of it.
    auto gapped = [&](bool horizontal, const QColor& colour) {
        // Each line is two segments: with the centre at x 200 the first ends at 190 and the second
        // starts at 210. The ends are clamped into the image's rectangle, so a zoomed or panned
        // image does not carry the line across other tiles.
        painter.setPen(QPen(colour, 2));
        if (horizontal) {
            const QPoint from = screen(0, crossing->y()), to = screen(w - 1, crossing->y());
            painter.drawLine(ClampIntoRect(from, r), ClampIntoRect(QPoint(centre.x() - kGap, from.y()), r));
            painter.drawLine(ClampIntoRect(QPoint(centre.x() + kGap, from.y()), r), ClampIntoRect(to, r));
        } else {
            const QPoint from = screen(crossing->x(), 0), to = screen(crossing->x(), h - 1);
            painter.drawLine(ClampIntoRect(from, r), ClampIntoRect(QPoint(from.x(), centre.y() - kGap), r));
            painter.drawLine(ClampIntoRect(QPoint(from.x(), centre.y() + kGap), r), ClampIntoRect(to, r));
        }
    };
    // Covers client pixels from centre - 3 to centre + 2 on both axes.
    auto mark = [&](const QColor& colour) { painter.fillRect(QRect(centre.x() - 3, centre.y() - 3, 6, 6), colour); };
    if (tile == MprAcquired) {
        gapped(true, kGreen);
        gapped(false, kBlueGreen);
    } else if (tile == MprCoronal) {
        mark(kBlueGreen);
        gapped(false, kBlueGreen);
    } else {
        mark(kGreen);
        // The line in the sagittal plane is horizontal for an ultrasound volume and vertical
        // otherwise.
        gapped(planes->ultrasound, kGreen);
    }
}

// --- Input.

void CMPRView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button selects a plane or drags the crossing; the others go straight to the
    // base class.
    if (event->button() != Qt::LeftButton) {
        CImageView::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int tile = TileFromPoint(point.x(), point.y());
    CDicomSeries* series = GetTileSeries(tile);
    // A press outside the planes, or on a plane without an image, is dropped here before any tool
    // sees it.
    if (!series || !CurrentFrameHasImage(*series))
        return;
    if (tile != m_nActiveTile) {
        // The active plane is the document's current series while this view is shown.
        m_nActiveTile = tile;
        // The tile is set before these calls, so whatever asks for the active series during the
        // refresh gets the new plane.
        m_Document.UpdateStatus(true);
        m_Document.RefreshImageViews();
    }
    // With the lines hidden the crossing still takes the press; only the drag is left out.
    if (CrossingTileAt(point.x(), point.y()) >= 0) {
        if (m_bCrossReferenceLines)
            Tool(CReferenceDragTool::kId)->Press(point, event->modifiers());
        return;  // on the crossing the current tool never starts
    }
    CImageView::mousePressEvent(event);
}

// Replaces the base class's wheel handling. Only the sign counts, so deltas of -120 and -240 both
// go one frame forward; a purely horizontal scroll has delta 0 and is ignored.
void CMPRView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (!GetTileSeries(m_nActiveTile) || delta == 0)
        return;
    if (delta < 0)
        m_Document.GoToNextFrame();
    else
        m_Document.GoToPreviousFrame();
    Redraw(false);
}
