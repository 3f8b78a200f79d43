/*
 * Shows frames of the current series in a grid of tiles and turns mouse, wheel and key input into
 * tool calls, zooming, panning or frame changes. The layout holds the geometry of a tile: its area
 * in the grid, the part of the image shown and the rectangle that part is painted into. Painting
 * and the coordinate conversions both read it, so image sizes must be stored there before a zoom
 * is fitted. Signals of the document and the application state lead to the same operations as the
 * input handlers. Changes end in Redraw, which schedules a paint unless a tool holds redraws back.
 */
#include "views/ImageView.h"

#include "render/FrameRenderer.h"
#include "render/NavigationMath.h"
#include "render/TileFrame.h"
#include "render/TileOverlays.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/SeriesFrames.h"
#include "ui/AppServices.h"
#include "ui/AppState.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCDocument.h"
#include "ui/UserOptions.h"
#include "views/tools/MeasurementTools.h"
#include "views/tools/NavigationTools.h"
#include "views/tools/ProbeTool.h"
#include "views/tools/SelectionTools.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimerEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Red sits in the lowest byte and blue in the third, so 0x0000FF becomes pure red and 0x505050 a
// grey of 80, 80, 80.
QColor FromColourReference(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The right and bottom edges are taken as exclusive: left 10 and right 20 give a width of 10,
// covering columns 10 to 19.
QRect ToQRect(const ViewRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A 2-pixel frame around the tile rectangle: grown by 2, framed, grown by 1, framed again.
void FrameTile(QPainter& painter, const ViewRect& tile, const QColor& colour)
{
    // For a tile from 10 to 110 this colours columns 8 and 7 on the left and 111 and 112 on the
    // right, leaving one pixel free beside the tile. QRect's right() and bottom() are the last
    // pixels inside the rectangle, so no further correction is needed.
    for (int grow : {2, 3}) {
        const QRect r(tile.left - grow, tile.top - grow, tile.right - tile.left + 2 * grow, tile.bottom - tile.top + 2 * grow);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    }
}

// An option's tool code as a tool: 0..4 the navigation tools, others themselves, negative none.
int ToolFromCode(int code)
{
    // A position in this table is the value of an option code, so reordering it changes what
    // existing option values select.
    static const int tools[] = {ToolPan, ToolLevelWindow, ToolZoom, ToolZoomWindow, ToolDynamicZoom};
    // Must come before the lookup, since a negative code would index in front of the table.
    if (code < 0)
        return -1;
    return code <= 4 ? tools[code] : code;
}

bool IsZoomTool(int tool)
{
    return tool == ToolZoom || tool == ToolZoomWindow || tool == ToolDynamicZoom;
}

} // namespace

CImageView::CImageView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent)
    : QWidget(parent), m_Document(document), m_State(state), m_Commands(commands)
{
    setObjectName(QStringLiteral("ImageView"));
    // Qt does not erase the background of an opaque widget, so each paint has to cover the whole
    // rectangle; FillBackground does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button down too: the cursor shape and the tools' Hover depend on
    // them.
    setMouseTracking(true);
    m_Layout.Rebuild();
    // The tools are stored in the order of these calls, and that order decides which one
    // ToolInProgress finds first.
    InstallNavigationTools();
    InstallSelectionTools();
    InstallMeasurementTools();
    m_Document.RegisterView(this);
    ConnectToDocument();
    MCAppServices* profile = m_State.Services();
    unsigned rows = 1, columns = 1;
    if (profile) {
        const QString section = QStringLiteral("ImageView Tiles Layout");
        const bool user = profile->GetProfileInt(section, QStringLiteral("User Defined"), 0) != 0;
        // The clamp works on the signed value before the cast: a stored -1 becomes 1, where
        // casting first would give a huge unsigned number that ends up as 16.
        rows = static_cast<unsigned>(std::clamp(profile->GetProfileInt(section, user ? QStringLiteral("User Rows") : QStringLiteral("Rows"), 1), 1, 16));
        columns = static_cast<unsigned>(std::clamp(profile->GetProfileInt(section, user ? QStringLiteral("User Columns") : QStringLiteral("Columns"), 1), 1, 16));
    }
    // Comes last because it fits and redraws, which needs the tools, the document connection and
    // the grid values to be there.
    SetTileGrid(rows, columns, 1);
}

CImageView::~CImageView() = default;

void CImageView::InstallNavigationTools()
{
    // The order of the in-progress checks of moves and releases.
    SetTool(ToolPan, std::make_unique<CPanTool>(*this));
    SetTool(ToolLevelWindow, std::make_unique<CLevelWindowTool>(*this));
    SetTool(ToolZoomWindow, std::make_unique<CZoomWindowTool>(*this));
    SetTool(ToolDynamicZoom, std::make_unique<CDynamicZoomTool>(*this));
    SetTool(ToolZoom, std::make_unique<CZoomTool>(*this));
    SetTool(ToolMovie, std::make_unique<CMovieTool>(*this));
}

void CImageView::InstallMeasurementTools()
{
    // One class serves three tool ids through its kind argument; the ids get separate objects, so
    // they share no progress state.
    SetTool(ToolMeasureDistance, std::make_unique<CClickMeasureTool>(*this, CAnnotationItem::kDistance));
    SetTool(ToolMeasureAngle, std::make_unique<CClickMeasureTool>(*this, CAnnotationItem::kAngle));
    SetTool(ToolAnnotationArrow, std::make_unique<CClickMeasureTool>(*this, CAnnotationItem::kArrow));
    SetTool(ToolAnnotationText, std::make_unique<CTextAnnotationTool>(*this));
    SetTool(ToolMoveAnnotation, std::make_unique<CMoveAnnotationTool>(*this));
    SetTool(ToolEraseAnnotation, std::make_unique<CEraseAnnotationTool>(*this));
    SetTool(ToolRoi, std::make_unique<CRoiTool>(*this));
    SetTool(ToolColorPicker, std::make_unique<CProbeTool>(*this));
}

void CImageView::InstallSelectionTools()
{
    SetTool(ToolSelectionRectangle, std::make_unique<CShapeSelectTool>(*this, CShapeSelectTool::Shape::Rectangle));
    SetTool(ToolSelectionPolygon, std::make_unique<CPolygonSelectTool>(*this));
    SetTool(ToolSelectionCircle, std::make_unique<CShapeSelectTool>(*this, CShapeSelectTool::Shape::Circle));
    SetTool(ToolSelectionEllipse, std::make_unique<CShapeSelectTool>(*this, CShapeSelectTool::Shape::Ellipse));
    SetTool(ToolFreeHandSelection, std::make_unique<CFreeHandSelectTool>(*this));
    SetTool(ToolMagicWand, std::make_unique<CPickSelectTool>(*this, true));
    SetTool(ToolEyeDropper, std::make_unique<CPickSelectTool>(*this, false));
}

// ToolZoom and ToolMovie are not in the list, so ROIs and selection outlines, which
// DrawTileOverlays hides during a navigation drag, stay visible while those two run.
bool CImageView::NavigationDragInProgress() const
{
    // May be null when nothing is in progress; the null test in the loop keeps that from matching
    // an id that has no tool.
    const MCMouseTool* active = ToolInProgress();
    for (const int id : {ToolPan, ToolZoomWindow, ToolDynamicZoom, ToolLevelWindow})
        if (active && active == Tool(id))
            return true;
    return false;
}

// The frame of the active tile, when it has a selection outline to animate.
static CDicomFrame* AnimatedSelectionFrame(const CImageView& view, const MCAppState& state)
{
    // With selections hidden there is nothing to animate, so the callers stop the timer instead of
    // repainting for nothing.
    if (!state.m_bShowSelections)
        return nullptr;
    const int tile = view.GetActiveTile();
    CDicomSeries* series = view.GetTileSeries(tile);
    CDicomFrame* frame = series ? series->GetFrame(view.GetTileFrame(tile)) : nullptr;
    return frame && HasSelectionOutline(*frame) ? frame : nullptr;
}

// Brings the timer in line with the selection: it runs at 75 ms while the active tile has an
// outline to show. A running timer is left alone, because starting it again would restart its
// interval and frequent calls could hold back the next tick.
void CImageView::UpdateSelectionAnimation()
{
    if (AnimatedSelectionFrame(*this, m_State)) {
        if (!m_SelectionTimer.isActive())
            m_SelectionTimer.start(75, this);
    } else if (m_SelectionTimer.isActive()) {
        m_SelectionTimer.stop();
        update();  // one more paint takes the last ants away
    }
}

// The view keeps ownership. The pointer is valid until SetTool replaces the tool of that id, which
// destroys the old object.
MCMouseTool* CImageView::Tool(int id) const
{
    for (const auto& [toolId, tool] : m_Tools)
        if (toolId == id)
            return tool.get();
    return nullptr;
}

// Replacing a tool keeps its place in the list, so the order of the in-progress checks stays the
// same; a new id goes to the end.
void CImageView::SetTool(int id, std::unique_ptr<MCMouseTool> tool)
{
    for (auto& [toolId, existing] : m_Tools)
        if (toolId == id) {
            existing = std::move(tool);
            return;
        }
    m_Tools.emplace_back(id, std::move(tool));
}

// The first tool in installation order that reports progress wins, and null means that no action
// is running.
MCMouseTool* CImageView::ToolInProgress() const
{
    for (const auto& [id, tool] : m_Tools)
        if (tool && tool->InProgress())
            return tool.get();
    return nullptr;
}

// Stops first, since a second start would otherwise overwrite the id of a running timer and leave
// it ticking with no way to kill it. This also begins the animation at phase 0.
void CImageView::StartOutlineAnimation()
{
    StopOutlineAnimation();
    m_nRubberBandTimer = startTimer(50);
}

void CImageView::StopOutlineAnimation()
{
    if (m_nRubberBandTimer)
        killTimer(m_nRubberBandTimer);
    // Zero stands for no timer. The phase is shared with the selection outline, so resetting it
    // also restarts the pattern of the marching ants.
    m_nRubberBandTimer = 0;
    m_nPhase = 0;
}

void CImageView::ConnectToDocument()
{
    // Each broadcast reaches the view's own (overridable) operation.
    connect(&m_Document, &MCDocument::CurrentSeriesChanged, this, [this] { OnSeriesChanged(true); });
    // Passing this as the context ends the connection when the view is destroyed, so the lambda
    // cannot run on a dead view.
    connect(&m_Document, &MCDocument::CurrentFrameChanged, this, [this](const CDicomSeries* series) { ShowCurrentFrame(series); });
    connect(&m_Document, &MCDocument::RedrawRequested, this, [this] { Redraw(false); });
    connect(&m_Document, &MCDocument::RelayoutRequested, this, [this] { UpdateLayoutAndFit(); });
    connect(&m_Document, &MCDocument::ToolCursorRequested, this, [this](CDicomSeries* series) { UpdateToolCursor(series); });
    connect(&m_State, &MCAppState::ToolChanged, this, [this] { ResetToolState(); });
}

int CImageView::CurrentTool() const
{
    return m_State.m_nMouseTool;
}

void CImageView::ShowCurrentFrame(const CDicomSeries* series)
{
    if (!series)
        return;
    // GetActiveTile counts from the first item, so that item has to be settled before the redraw
    // looks for the tile to highlight.
    m_Layout.m_nFirstItem = KeepFrameVisible(series->GetCurrentIndex(), series->GetFrameCount(), m_Layout.TileCount(),
                                             m_Layout.m_nFirstItem);
    Redraw(false);
}

// The index is ignored: the tiles all show the current series, and even tile -1 yields it. A
// non-null result therefore does not prove that the tile exists, and callers check the index
// separately where it matters.
CDicomSeries* CImageView::GetTileSeries(int) const
{
    return m_Document.GetCurrentSeries();
}

int CImageView::GetTileSeriesId(int tile) const
{
    const CDicomSeries* series = GetTileSeries(tile);
    return series ? series->m_nSerialNumber : -1;
}

// The active tile is the one showing the current frame. With first item 4 and four tiles, frame 7
// gives tile 3, while frame 8 gives 4, which is past the last tile, and the result is -1.
int CImageView::GetActiveTile() const
{
    const CDicomSeries* series = m_Document.GetCurrentSeries();
    if (!series)
        return -1;
    const int a = series->GetCurrentIndex() - m_Layout.m_nFirstItem;
    return a >= 0 && a <= m_Layout.TileCount() - 1 ? a : -1;
}

// One tool that holds redraws is enough to skip the request. Otherwise update() only schedules the
// paint, and Qt merges repeated requests, so operations may call this several times in a row.
void CImageView::Redraw(bool)
{
    for (const auto& [id, tool] : m_Tools)
        if (tool && tool->HoldsRedraws())
            return;  // the tool paints its preview itself
    update();
}

void CImageView::SyncClientRect()
{
    m_Layout.m_rcClient = ViewRect{0, 0, width(), height()};
}

// Refreshes the image sizes and the client rectangle, then lets the layout compute from them; it
// does not set a zoom itself.
void CImageView::UpdateLayout(bool redraw)
{
    for (int i = 0; i < m_Layout.TileCount(); ++i) {
        CDicomSeries* series = GetTileSeries(i);
        if (!series)
            continue;
        // The size is that of the series' current frame, used for every tile of the series
        // whatever frame the tile shows.
        const QSize size = FrameImageSize(*series, series->GetCurrentIndex());
        m_Layout.GetTile(i)->m_nImageWidth = size.width();
        m_Layout.GetTile(i)->m_nImageHeight = size.height();
    }
    SyncClientRect();
    m_Layout.Layout(false);
    if (redraw)
        Redraw(false);
}

// The order matters: the fit divides tile sizes by image sizes, so both must be up to date before
// FitAllTiles runs. That call also requests the redraw, which is why UpdateLayout is told not to.
void CImageView::UpdateLayoutAndFit()
{
    UpdateLayout(false);
    m_Layout.Layout(true);
    FitAllTiles();
}

void CImageView::SetTileGrid(unsigned rows, unsigned columns, unsigned span)
{
    m_Layout.m_nRows = std::clamp(rows, 1u, 16u);
    m_Layout.m_nColumns = std::clamp(columns, 1u, 16u);
    m_Layout.m_nMode = ViewportLayout::Grid;
    // The span is held between 1 and the smaller grid side: 2 rows, 3 columns and a requested span
    // of 5 give 2.
    m_Layout.m_nSpan = std::max(1u, std::min({m_Layout.m_nRows, m_Layout.m_nColumns, span}));
    // The client size is stored before the grid is rebuilt, so that the layout does not work with
    // the size of an earlier moment.
    SyncClientRect();
    m_Layout.Rebuild();
    UpdateLayoutAndFit();
    m_Document.RefreshImageViews();
    Redraw(false);
}

// Without a series it only repaints, which clears the old picture. With one, it ends in a fit on
// screen, so the earlier zoom is not kept even when refit is false; refit decides whether the
// other tiles are fitted too.
void CImageView::OnSeriesChanged(bool refit)
{
    CDicomSeries* series = GetTileSeries(GetActiveTile());
    if (!series) {
        Redraw(false);
        return;
    }
    if (refit)
        UpdateLayoutAndFit();
    else
        UpdateLayout(true);
    m_Layout.m_nItemCount = series->GetFrameCount();
    ResetToolState();
    FitOnScreen();
}

void CImageView::FitOnScreen()
{
    OnZoomCommand(cmd::ImageFitOnScreen);
}

// When zoom applies to the whole series, each pass writes its result to the tiles of that series,
// so the value of the last tile stands.
void CImageView::FitAllTiles()
{
    for (int t = 0; t < m_Layout.TileCount(); ++t)
        SetTileZoom(FitZoom(t), t, true);
}

// For callers without a mouse event, such as key presses and document signals: the pointer
// position is asked of the system and mapped into the view.
bool CImageView::UpdateToolCursor(CDicomSeries* series)
{
    return UpdateToolCursorAt(series, mapFromGlobal(QCursor::pos()));
}

// Returns false when the tool in charge offers no cursor; the cursor set earlier then stays as it
// is.
bool CImageView::UpdateToolCursorAt(CDicomSeries* series, QPoint point)
{
    // Outside the painted images or the widget the arrow is shown. TileAtPoint numbers its hits
    // from 1, so 0 means no image at the point, and its first argument only selects the series to
    // test.
    if (!series || TileAtPoint(0, point.x(), point.y()) == 0 || !rect().contains(point)) {
        setCursor(Qt::ArrowCursor);
        return true;
    }
    // The action in progress shows its cursor, else the current tool.
    std::optional<QCursor> shape;
    // An action in progress gets true for the button state, whichever button started it; an idle
    // tool gets the real state of the left button.
    if (const MCMouseTool* active = ToolInProgress())
        shape = active->CursorAt(point, true);
    else if (const MCMouseTool* current = Tool(CurrentTool()))
        shape = current->CursorAt(point, m_bLeftDown);
    if (!shape)
        return false;
    setCursor(*shape);
    return true;
}

// Forgets pressed buttons and abandons what the tools were doing, for instance when the tool or
// the series changes. Redraw follows the resets because it asks the tools whether they hold
// redraws.
void CImageView::ResetToolState()
{
    m_bLeftDown = m_bMiddleDown = m_bRightDown = false;
    for (const auto& [id, tool] : m_Tools)
        if (tool)
            tool->Reset();
    StopOutlineAnimation();
    Redraw(false);
}

// --- Geometry.

void CImageView::ImageToScreen(int tile, int& x, int& y) const
{
    // Without a tile or a series, x and y are left unchanged, so the caller keeps its image
    // coordinates.
    const TileState* t = GetTile(tile);
    if (!t || !GetTileSeries(tile))
        return;
    const double zoom = t->Zoom();
    // Adding 0.5 rounds to the nearest pixel for points inside the shown part. With source left
    // 100, zoom 2 and destination left 10, image column 150 becomes 50 * 2 + 10 = 110.
    x = static_cast<int>((x - t->m_rcSource.left) * zoom + 0.5) + t->m_rcDest.left;
    y = static_cast<int>((y - t->m_rcSource.top) * zoom + 0.5) + t->m_rcDest.top;
}

// The reverse of ImageToScreen, cutting the fraction off instead of rounding, so that the screen
// pixels covering an image pixel all lead to it. With source left 100, zoom 2 and destination left
// 10, columns 110 and 111 both give 150. The result may lie outside the image;
// ScreenToImageClamped limits it.
void CImageView::ScreenToImage(int tile, int& x, int& y) const
{
    const TileState* t = GetTile(tile);
    if (!t)
        return;
    const double zoom = t->Zoom();
    x = static_cast<int>((x - t->m_rcDest.left) / zoom) + t->m_rcSource.left;
    y = static_cast<int>((y - t->m_rcDest.top) / zoom) + t->m_rcSource.top;
}

RegionRect CImageView::ScreenRectToImage(int tile, RegionRect rect) const
{
    // The corners are sorted first, so a rectangle dragged up or to the left converts to the same
    // result as one dragged down or to the right.
    RegionRect result{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                      std::max(rect.top, rect.bottom)};
    ScreenToImageClamped(tile, result.left, result.top);
    ScreenToImageClamped(tile, result.right, result.bottom);
    return result;
}

bool CImageView::ScreenToImageClamped(int tile, int& x, int& y) const
{
    const TileState* t = GetTile(tile);
    if (!t)
        return false;
    ScreenToImage(tile, x, y);
    // The inner maximum keeps the range valid for an image size of 0, where the upper bound would
    // be -1, below the lower one, and std::clamp would be undefined.
    x = std::clamp(x, 0, std::max(0, t->m_nImageWidth - 1));
    y = std::clamp(y, 0, std::max(0, t->m_nImageHeight - 1));
    return true;
}

// Tests the whole tile area, margins around the image included, and returns a zero-based index or
// -1. The edges themselves do not count as hits.
int CImageView::TileFromPoint(int x, int y) const
{
    for (int i = 0; i < m_Layout.TileCount(); ++i) {
        const ViewRect& r = GetTile(i)->m_rcTile;
        if (x > r.left && x < r.right && y > r.top && y < r.bottom)
            return i;
    }
    return -1;
}

// Tests the painted image rectangle, edges included, unlike TileFromPoint. The result is
// one-based, with 0 for a miss or for a tile without a frame; subtract 1 before using it as an
// index.
int CImageView::TileAtPoint(int tile, int x, int y) const
{
    if (!GetTileSeries(tile))
        return 0;
    for (int i = 0; i < m_Layout.TileCount(); ++i) {
        const ViewRect& r = GetTile(i)->m_rcDest;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return GetTileFrame(i) < 0 ? 0 : i + 1;
    }
    return 0;
}

double CImageView::GetTileZoom(int tile) const
{
    const TileState* t = GetTile(tile);
    return t ? t->Zoom() : 1.0;
}

// The zoom at which the whole image fits with 4 pixels to spare, rounded down to thousandths so
// that it does not come out too large. A tile 404 wide and 304 high with a 512 by 512 image gives
// 400000 / 512 = 781 and 300000 / 512 = 585, so the result is 0.585.
double CImageView::FitZoom(int tile) const
{
    const TileState* t = GetTile(tile);
    if (!t || t->m_nImageWidth == 0 || t->m_nImageHeight == 0)
        return 1.0;
    const double zy = static_cast<double>(static_cast<long long>(t->m_rcTile.Height() - 4) * 1000 / t->m_nImageHeight) / 1000.0;
    const double zx = static_cast<double>(static_cast<long long>(t->m_rcTile.Width() - 4) * 1000 / t->m_nImageWidth) / 1000.0;
    return std::min(zx, zy);
}

// Uses the full tile width plus 1, without the margin of FitZoom. PanTile also takes this value as
// its limit: a larger zoom means that part of the width is hidden.
double CImageView::FitWidthZoom(int tile) const
{
    const TileState* t = GetTile(tile);
    if (!t || t->m_nImageWidth == 0)
        return 1.0;
    return static_cast<double>(static_cast<long long>(t->m_rcTile.Width() + 1) * 1000 / t->m_nImageWidth) / 1000.0;
}

// The counterpart for the height. An image height of 0 yields 1.0, which avoids the division.
double CImageView::FitHeightZoom(int tile) const
{
    const TileState* t = GetTile(tile);
    if (!t || t->m_nImageHeight == 0)
        return 1.0;
    return static_cast<double>(static_cast<long long>(t->m_rcTile.Height() + 1) * 1000 / t->m_nImageHeight) / 1000.0;
}

bool CImageView::IsZoomAppliedToAll() const
{
    return m_Document.AppliesZoomToRange();
}

// Sets one tile, or the tiles sharing its series when zoom applies to all. Passing redraw as false
// lets a caller move the shown part first and have both changes appear in one paint.
void CImageView::SetTileZoom(double zoom, int tile, bool redraw)
{
    auto apply = [zoom](TileState* t) {
        t->m_dZoomX = t->m_dZoomY = zoom;
        t->SetZoom(zoom, zoom);
    };
    if (IsZoomAppliedToAll()) {
        const CDicomSeries* series = GetTileSeries(tile);
        if (!series)
            return;
        for (int i = 0; i < m_Layout.TileCount(); ++i)
            if (GetTileSeries(i) == series)
                apply(GetTile(i));
    } else if (TileState* t = GetTile(tile)) {
        apply(t);
    }
    if (redraw)
        Redraw(false);
}

// The shift is in image pixels, not screen pixels, and a positive one moves the picture right and
// down. Nothing moves while the current frame has no image.
void CImageView::PanTile(int tile, int dx, int dy)
{
    TileState* t = GetTile(tile);
    CDicomSeries* series = GetTileSeries(tile);
    if (!t || !series || !CurrentFrameHasImage(*series))
        return;
    const double zoom = t->Zoom();
    // An axis that fits the tile has nothing hidden to pan to and stays put; the two axes are
    // judged separately.
    if (FitWidthZoom(tile) < zoom) {
        dx = ClampPanShift(dx, t->m_rcSource.left, t->m_rcSource.right, t->m_nImageWidth);
        // Both edges move by the same amount, so the size of the shown part, and with it the zoom,
        // is kept: columns 100 to 299 shifted by 20 become 80 to 279.
        t->m_rcSource.left -= dx;
        t->m_rcSource.right -= dx;
    }
    if (FitHeightZoom(tile) < zoom) {
        dy = ClampPanShift(dy, t->m_rcSource.top, t->m_rcSource.bottom, t->m_nImageHeight);
        t->m_rcSource.top -= dy;
        t->m_rcSource.bottom -= dy;
    }
    Redraw(false);
}

// x and y are image coordinates. The shift is measured from the middle of the image, so it brings
// the point to the tile's centre when the shown part is centred on that middle. For a width of 512
// and x = 300 the shift is 256 - 300 = -44, which moves the shown part 44 columns to the right.
// PanTile may shorten it at the image's edge.
void CImageView::CenterTileOn(int tile, int x, int y)
{
    const TileState* t = GetTile(tile);
    if (!t)
        return;
    if (IsZoomAppliedToAll()) {
        const CDicomSeries* series = GetTileSeries(tile);
        for (int i = 0; i < m_Layout.TileCount(); ++i)
            if (GetTileSeries(i) == series)
                PanTile(i, GetTile(i)->m_nImageWidth / 2 - x, GetTile(i)->m_nImageHeight / 2 - y);
    } else {
        PanTile(tile, t->m_nImageWidth / 2 - x, t->m_nImageHeight / 2 - y);
    }
}

bool CImageView::CanZoom() const
{
    CDicomSeries* series = GetTileSeries(GetActiveTile());
    return series && CurrentFrameHasImage(*series);
}

void CImageView::OnZoomCommand(int id)
{
    const int active = GetActiveTile();
    if (!GetTileSeries(active))
        return;
    // The fit commands are worked out per tile from its own size, and an unknown command returns
    // the tile's present zoom, which leaves the picture as it was.
    auto zoomFor = [&](int t) -> double {
        switch (id) {
        case cmd::ImageActualSize: return 1.0;
        case cmd::ImageZoomIn: return ZoomStep(GetTileZoom(active), false);
        case cmd::ImageZoomOut: return ZoomStep(GetTileZoom(active), true);
        case cmd::ImageFitOnScreen: return FitZoom(t);
        case cmd::ImageFitWidth: return FitWidthZoom(t);
        case cmd::ImageFitHeight: return FitHeightZoom(t);
        default: return GetTileZoom(t);
        }
    };
    if (IsZoomAppliedToAll()) {
        for (int t = 0; t < m_Layout.TileCount(); ++t)
            SetTileZoom(zoomFor(t), t, true);
    } else {
        SetTileZoom(zoomFor(active), active, true);
    }
}

// --- Painting.

void CImageView::paintEvent(QPaintEvent*)
{
    // Qt's backing store double-buffers the paint: one picture, copied once.
    // This paint shows the selection as it is now: the ants run exactly while there is one.
    if (!AnimatedSelectionFrame(*this, m_State))
        m_SelectionTimer.stop();
    else if (!m_SelectionTimer.isActive())
        m_SelectionTimer.start(75, this);
    QPainter painter(this);
    // The background and the images must come first, as the overlays below are painted on top of
    // them.
    DrawTiles(painter);
    // The tools' rubber bands and shapes go over the clean tiles.
    for (const auto& [id, tool] : m_Tools)
        if (tool)
            tool->PaintOverlay(painter);
}

void CImageView::timerEvent(QTimerEvent* event)
{
    // Two timers arrive here: one for the finished selection outline, the other for a tool's
    // rubber band. The id tells them apart.
    if (event->timerId() == m_SelectionTimer.timerId()) {
        // The selection can vanish between two ticks; the call then stops the timer and requests
        // the last paint.
        if (!AnimatedSelectionFrame(*this, m_State)) {
            UpdateSelectionAnimation();
            return;
        }
        // The phase runs through 12 values, 0 to 11, so at 75 ms per tick the pattern repeats
        // after 900 ms.
        m_nPhase = m_nPhase >= 11 ? 0 : m_nPhase + 1;
        // Only the outlines' boxes are painted again.
        for (int i = 0; i < m_Layout.TileCount(); ++i) {
            CDicomSeries* series = GetTileSeries(i);
            CDicomFrame* frame = series ? series->GetFrame(GetTileFrame(i)) : nullptr;
            if (!frame || !HasSelectionOutline(*frame))
                continue;
            const TileState* t = GetTile(i);
            // The region is in zoomed pixels, so it needs only the tile's offset, and no scaling,
            // to reach screen position.
            const MCRegion* zoomed = frame->GetZoomedRegion(t->Zoom());
            if (!zoomed)
                continue;
            const QPoint offset = TileOutlineOffset(*t);
            const RegionRect& b = zoomed->GetBounds();
            // The box grows by a pixel on each side to cover the outline's border: bounds 10 to 20
            // with offset 5 give 14 to 26. The intersection keeps the repaint within the tile.
            update(QRect(QPoint(b.left, b.top) + offset, QPoint(b.right, b.bottom) + offset).adjusted(-1, -1, 1, 1)
                       .intersected(ToQRect(t->m_rcTile)));
        }
        return;
    }
    if (event->timerId() != m_nRubberBandTimer)
        return;
    m_nPhase = m_nPhase >= 11 ? 0 : m_nPhase + 1;
    // A tool's overlay has no known box at this point, so the whole view is repainted.
    update();
}

void CImageView::FillBackground(QPainter& painter) const
{
    const CUserOptions* options = m_State.Options();
    // The dark grey stands in when there are no options; the fill covers the full widget because
    // Qt does not clear it beforehand.
    painter.fillRect(rect(), FromColourReference(options ? options->m_clrDocBackground : 0x505050));
}

void CImageView::DrawTiles(QPainter& painter)
{
    FillBackground(painter);
    const int count = m_Layout.TileCount();
    // Tiles past the last frame are skipped in the loop below, so this pass is what gives them
    // their frame. A single tile gets none.
    if (count >= 2)
        for (int i = 0; i < count; ++i)
            FrameTile(painter, GetTile(i)->m_rcTile, kTileFrameColour);
    for (int i = 0; i < count; ++i) {
        CDicomSeries* series = GetTileSeries(i);
        if (!series)
            break;
        const int frame = GetTileFrame(i);
        if (frame >= series->GetFrameCount())
            continue;
        const TileState* tile = GetTile(i);
        if (count >= 2)
            FrameTile(painter, tile->m_rcTile, frame == series->GetCurrentIndex() ? kActiveTileFrameColour : kTileFrameColour);
        painter.save();
        // Clipping keeps texts and outlines from running into the neighbouring tiles; the save and
        // restore around it make the clip end with this tile.
        painter.setClipRect(ToQRect(tile->m_rcTile), Qt::IntersectClip);
        // The label zoom follows the tile's zoom but stops at the fit: with a fit of 0.585, a zoom
        // of 2 gives 0.585 and a zoom of 0.3 gives 0.3.
        DrawTileImage(painter, i, frame, std::min(FitZoom(i), tile->Zoom()));
        DrawTileOverlays(painter, i, frame);
        painter.restore();
    }
}

void CImageView::DrawTileRuler(QPainter& painter, int tile, int frame)
{
    const CDicomSeries* series = GetTileSeries(tile);
    if (!series || !m_State.m_bShowAnnotations)
        return;
    TileOverlayLayers ruler;
    // Switches the other layers off. DrawTileOverlays with withRuler false is the counterpart that
    // leaves the annotations layer out, so the two can be painted separately.
    ruler.textsAndArrows = ruler.measurements = ruler.rois = false;
    DrawTileAnnotations(painter, *GetTile(tile), *series, frame, ruler);
}

void CImageView::DrawTileOverlays(QPainter& painter, int tile, int frame, bool withRuler)
{
    CDicomSeries* series = GetTileSeries(tile);
    CDicomFrame* shown = series ? series->GetFrame(frame) : nullptr;
    if (!shown)
        return;
    // ROIs and the selection outline are left out while the picture is dragged or zoomed, and
    // return with the first paint after the drag.
    const bool navigating = NavigationDragInProgress();
    TileOverlayLayers layers;
    layers.annotations = m_State.m_bShowAnnotations;
    layers.textsAndArrows = m_State.m_bShowTextsAndArrows;
    layers.measurements = m_State.m_bShowMeasurements;
    layers.rois = m_State.m_bShowRois && !navigating;
    // The tools that edit ROIs show their handles instead of their texts. The keys are asked of
    // the system: the last event's keys lag behind a press or release of Shift or Ctrl itself.
    const int tool = CurrentTool();
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // The ROI tool needs exactly one of the two keys; with Shift and Ctrl held together neither
    // comparison matches and the handles stay hidden.
    layers.roiHandles = tool == ToolMoveAnnotation || tool == ToolEraseAnnotation ||
                        (tool == ToolRoi && (keys == Qt::ShiftModifier || keys == Qt::ControlModifier));
    // A cast from null gives null, so this skips both the case of no action and that of a tool
    // that does not edit annotations.
    if (const auto* editing = dynamic_cast<const CAnnotationEditTool*>(ToolInProgress()))
        editing->EditedRoi(tile, layers.editedRoiId, layers.editedRoi);
    // Runs before withRuler is applied, so the ultrasound regions follow the user's annotation
    // setting even when the ruler is left out.
    if (CurrentTool() == ToolMeasureDistance)
        DrawUltrasoundRegions(painter, *GetTile(tile), *series, frame, layers.annotations);
    layers.annotations = layers.annotations && withRuler;
    DrawTileAnnotations(painter, *GetTile(tile), *series, frame, layers);
    if (m_State.m_bShowSelections && !navigating)
        DrawSelectionOutline(painter, *GetTile(tile), *shown, m_nPhase);
}

void CImageView::DrawTileImage(QPainter& painter, int tile, int frame, double labelZoom)
{
    const TileState* t = GetTile(tile);
    DrawTileImage(painter, tile, frame, labelZoom, m_State.m_bShowAnnotations, t ? t->Zoom() : 1.0);
}

void CImageView::DrawTileImage(QPainter& painter, int tile, int frame, double labelZoom, bool cornerTexts,
                               double textZoom)
{
    CDicomSeries* series = m_Document.FindSeriesById(GetTileSeriesId(tile));
    if (!series)
        return;
    const bool overlays = m_State.m_bShowOverlays;
    // The overlays are burnt in with the colour of the series hooks ("OverlayColor").
    const QImage* bitmap = series->GetFrameBitmap(frame, overlays);
    // Without a bitmap nothing is painted for the tile at this step, corner texts included.
    if (!bitmap)
        return;
    const TileState* t = GetTile(tile);
    const QRect destination = ToQRect(t->m_rcDest);
    // The source's right and bottom are the last shown column and row.
    const QRect source(t->m_rcSource.left, t->m_rcSource.top, t->m_rcSource.right - t->m_rcSource.left + 1,
                       t->m_rcSource.bottom - t->m_rcSource.top + 1);
    DrawFrameWithOverlays(painter, frame, FrameHeader(*series, frame), series->GetWindowCenter(frame),
                          series->GetWindowWidth(frame), destination, source, bitmap, cornerTexts, textZoom,
                          labelZoom);
}

void CImageView::resizeEvent(QResizeEvent*)
{
    // A hidden tab's view gets sizes the user never saw: its tiles are fitted again when it
    // shows at a size of its own (the user's zoom stands once the view was seen).
    if (!isVisible())
        return;
    // Lays the tiles out for the new size without fitting them again, so the user's zoom survives
    // a resize of a visible view.
    UpdateLayout(true);
}

void CImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back at the size last shown, as when switching tabs, keeps the zoom; a different size
    // fits the tiles again.
    if (size() != m_LastShownSize) {
        m_LastShownSize = size();
        UpdateLayoutAndFit();
    }
}

// --- Input.

bool CImageView::PressReachesSeries(int x, int y)
{
    // Called before a tool sees the press, so that the pressed tile is already the active one and
    // the tool works on its frame. False means that there is no image to work on and the press
    // should be dropped.
    const int tile = TileFromPoint(x, y);
    CDicomSeries* series = GetTileSeries(tile);
    if (!series || !CurrentFrameHasImage(*series))
        return false;
    // The test for -1 is needed because a point between the tiles still yields a series; such a
    // press passes through without changing the current frame.
    if (tile != -1 && tile != GetActiveTile()) {
        m_Document.SetCurrentFrame(GetTileFrame(tile));
        Redraw(false);
    }
    return true;
}

// The tool a right or middle button stands for depends on the current tool: pan, level/window and
// the zoom tools have their own pair of options. Other tools, or missing options, give -1, meaning
// no mapping.
int CImageView::MappedButtonTool(Qt::MouseButton button) const
{
    const CUserOptions* options = m_State.Options();
    if (!options)
        return -1;
    const int tool = CurrentTool();
    const CUserOptions& o = *options;
    int code = -1;
    if (tool == ToolPan)
        code = button == Qt::RightButton ? o.m_nRightTool1 : o.m_nMiddleTool1;
    else if (tool == ToolLevelWindow)
        code = button == Qt::RightButton ? o.m_nRightTool2 : o.m_nMiddleTool2;
    else if (IsZoomTool(tool))
        code = button == Qt::RightButton ? o.m_nRightTool3 : o.m_nMiddleTool3;
    else
        return -1;
    return ToolFromCode(code);
}

void CImageView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (event->button() == Qt::LeftButton) {
        if (!PressReachesSeries(x, y))
            return;
        // Set before the cursor is updated at the end, as an idle tool's cursor depends on this
        // flag.
        m_bLeftDown = true;
        ToolMouseDown(CurrentTool(), keys, x, y);
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        const bool right = event->button() == Qt::RightButton;
        // The middle button does not use PressReachesSeries, because on another tile it only makes
        // that tile's frame current. It returns before the button counts as down, so no tool
        // starts.
        if (!right) {
            const int tile = TileFromPoint(x, y);
            CDicomSeries* series = GetTileSeries(tile);
            if (!series || !CurrentFrameHasImage(*series))
                return;
            if (tile != -1 && tile != GetActiveTile()) {
                // Only the current frame moves: no repaint, no synchronisation, no tool.
                series->SetCurrentIndex(GetTileFrame(tile));
                return;
            }
        } else if (!PressReachesSeries(x, y)) {
            return;
        }
        (right ? m_bRightDown : m_bMiddleDown) = true;
        const int mapped = MappedButtonTool(event->button());
        // A mapped tool takes the press. Without a mapping, a right press goes to the current
        // tool's own RightPress, and a middle press does nothing more.
        if (mapped >= 0)
            ToolMouseDown(mapped, keys, x, y);
        else if (MCMouseTool* current = right ? Tool(CurrentTool()) : nullptr)
            current->RightPress(QPoint(x, y), keys);
    }
    UpdateToolCursor(GetTileSeries(GetActiveTile()));
}

void CImageView::mouseReleaseEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (event->button() == Qt::LeftButton) {
        m_bLeftDown = false;
        ToolMouseUp(CurrentTool(), keys, x, y);
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        (event->button() == Qt::RightButton ? m_bRightDown : m_bMiddleDown) = false;
        // The mapping is looked up afresh rather than remembered from the press. A tool change in
        // between has already reset the tools through ToolChanged.
        const int mapped = MappedButtonTool(event->button());
        if (mapped >= 0)
            ToolMouseUp(mapped, keys, x, y);
    }
    UpdateToolCursor(GetTileSeries(TileFromPoint(x, y)));
}

void CImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The cursor tells what lies under the pointer (an item, a handle) at every move.
    UpdateToolCursorAt(GetTileSeries(TileFromPoint(point.x(), point.y())), point);
    CDicomSeries* series = GetTileSeries(GetActiveTile());
    if (!series || !CurrentFrameHasImage(*series))
        return;
    m_ptLastMouse = point;
    // Either the running action gets the move or the idle tool gets a hover, not both.
    if (ToolInProgress())
        ToolMouseMove(event->modifiers(), point.x(), point.y());
    else if (MCMouseTool* current = Tool(CurrentTool()))
        current->Hover(point, event->modifiers());
}

void CImageView::leaveEvent(QEvent* event)
{
    // A read-out that follows the pointer goes with it.
    if (MCMouseTool* current = ToolInProgress() ? nullptr : Tool(CurrentTool()))
        current->Hover(QPoint(-1, -1), Qt::NoModifier);
    QWidget::leaveEvent(event);
}

void CImageView::ToolMouseDown(int tool, Qt::KeyboardModifiers keys, int x, int y)
{
    if (MCMouseTool* chosen = Tool(tool))
        chosen->Press(QPoint(x, y), keys);
}

void CImageView::ToolMouseUp(int tool, Qt::KeyboardModifiers keys, int x, int y)
{
    // A tool acting on the press takes its button's release; else the action in progress.
    MCMouseTool* chosen = Tool(tool);
    // Otherwise the release goes to whichever tool is in progress, even if a different button
    // started it; with none running it is dropped.
    if (!chosen || !chosen->HandlesOwnRelease())
        chosen = ToolInProgress();
    if (chosen)
        chosen->Release(QPoint(x, y), keys);
}

void CImageView::ToolMouseMove(Qt::KeyboardModifiers keys, int x, int y)
{
    if (MCMouseTool* active = ToolInProgress())
        active->Move(QPoint(x, y), keys);
}

// Codes 1 and 2 select zooming and frame stepping. Anything else is ignored, which lets Qt offer
// the event to the parent widget. A purely horizontal scroll has a delta of 0 and does nothing.
void CImageView::wheelEvent(QWheelEvent* event)
{
    const int tile = GetActiveTile();
    CDicomSeries* series = GetTileSeries(tile);
    const int delta = event->angleDelta().y();
    const CUserOptions* options = m_State.Options();
    if (!series || delta == 0 || !options)
        return;
    const int tool = CurrentTool();
    const int code = tool == ToolPan ? options->m_nMiddleScroll1
                     : tool == ToolLevelWindow ? options->m_nMiddleScroll2
                     : IsZoomTool(tool) ? options->m_nMiddleScroll3
                                        : options->m_nMiddleScroll;
    if (code == 1) {
        int x = event->position().toPoint().x(), y = event->position().toPoint().y();
        // The image point under the pointer must be found before the zoom changes, since the
        // conversion uses the present zoom.
        if (!ScreenToImageClamped(tile, x, y))
            return;
        // Turning the wheel forward passes true, the same direction as the zoom-out command. No
        // redraw is requested yet, as the centring that follows does it.
        SetTileZoom(ZoomStep(GetTileZoom(tile), delta >= 0), tile, false);
        CenterTileOn(tile, x, y);
    } else if (code == 2 && series->GetFrameCount() > 0) {
        if (delta < 0)
            m_Document.GoToNextFrame();
        else
            m_Document.GoToPreviousFrame();
        Redraw(false);
    } else {
        event->ignore();
    }
}

void CImageView::keyPressEvent(QKeyEvent* event)
{
    // The action in progress, else the current tool, may take the key (Escape, Delete).
    MCMouseTool* tool = ToolInProgress();
    if (!tool)
        tool = Tool(CurrentTool());
    // A tool that takes the key stops the search, so presets, tool letters and frame keys do not
    // act on it.
    if (tool && tool->Key(*event))
        return;
    const QString text = event->text();
    // Shift and the keypad flag are let through, so capitals and keypad digits work; combinations
    // with Ctrl, Alt or Meta do not count as plain characters.
    if (text.size() == 1 && (event->modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier) == 0) {
        const QChar c = text.front();
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // The digit is added to the command id, '3' running DefaultWindowPreset + 3, so the
            // ten preset ids must stay consecutive.
            m_Commands.Run(cmd::DefaultWindowPreset + c.digitValue());
            return;
        }
        static const struct {
            char key;
            int command;
        } toolKeys[] = {{'d', cmd::ToolsDynamicZoom}, {'p', cmd::ToolsPanHand}, {'r', cmd::ToolsRoi}, {'w', cmd::ToolsLevelWindow}};
        // The letters are compared in lower case, so 'P' selects the same tool as 'p'.
        for (const auto& k : toolKeys)
            if (c.toLower() == QLatin1Char(k.key)) {
                m_Commands.Run(k.command);
                return;
            }
    }
    CDicomSeries* series = GetTileSeries(GetActiveTile());
    if (!series) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_PageUp:
    case Qt::Key_Up: m_Document.GoToFirstFrame(); break;
    case Qt::Key_End:
    case Qt::Key_PageDown:
    case Qt::Key_Down: m_Document.GoToLastFrame(); break;
    case Qt::Key_Left: m_Document.GoToPreviousFrame(); break;
    case Qt::Key_Right: m_Document.GoToNextFrame(); break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
        // The tools may show another cursor while one of these keys is held, so it changes at
        // once, without waiting for a mouse move.
        UpdateToolCursor(series);
        if (CurrentTool() == ToolRoi)
            Redraw(false);  // the ROIs' handles show while one of the keys is down
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    Redraw(false);
}

// Undoes what a held Shift or Ctrl changed: the cursor is asked for again, and the repaint takes
// away ROI handles that depended on the key.
void CImageView::keyReleaseEvent(QKeyEvent* event)
{
    UpdateToolCursor(GetTileSeries(GetActiveTile()));
    Redraw(false);
    QWidget::keyReleaseEvent(event);
}

void CImageView::ZoomToRubberBand(const QRect& band)
{
    // The band runs from the anchor to the pointer: right and bottom are the larger coordinates.
    const int l = band.left(), t = band.top(), r = band.right(), b = band.bottom();
    const int active = GetActiveTile();
    const TileState* tile = GetTile(active);
    // A click without a drag leaves a band with no width or height, which gives no usable zoom;
    // the redraw just clears the band.
    if (r == l || b == t || !tile) {
        Redraw(false);
        return;
    }
    // The middle of the band in screen pixels: 100 to 301 gives 200.5, cut to 200. It is converted
    // to image coordinates before the zoom is set, because the conversion depends on the old zoom.
    int cx = static_cast<int>((r - l) * 0.5 + l), cy = static_cast<int>((b - t) * 0.5 + t);
    const bool centred = ScreenToImageClamped(active, cx, cy);
    // The redraw is held back so that the new zoom and the new position appear together;
    // CenterTileOn, or the fallback below, asks for it.
    SetTileZoom(ZoomForBand(GetTileZoom(active), tile->m_rcTile.Width(), tile->m_rcTile.Height(), r - l, b - t), active, false);
    if (centred)
        CenterTileOn(active, cx, cy);
    else
        Redraw(false);
}
