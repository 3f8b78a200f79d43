/*
 * Turns clicks and drags on the image tiles into panning, window changes and zooming, and lets a
 * click end the movie loop. A dragging tool's press records an anchor and raises its drag flag,
 * its moves measure from that anchor, and its release lowers the flag and completes the action.
 * Pan and Dynamic Zoom advance the anchor with the pointer, so each move adds a small step to the
 * tile's present state. Level-Window and Zoom Window keep the press point, so their result depends
 * on the whole drag.
 */
#include "views/tools/NavigationTools.h"

#include "render/NavigationMath.h"
#include "series/DicomSeries.h"
#include "series/SeriesFrames.h"
#include "ui/AppState.h"
#include "ui/MCDocument.h"
#include "ui/UserOptions.h"
#include "views/ImageView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The window the drag from `anchor` gives at `point` for the series' current frame.
WindowSetting WindowAt(const CDicomSeries& series, const CImageView& view, WindowSetting start, QPoint anchor,
                       QPoint point)
{
    // Without user options the sensitivity falls back to 50; the view's step factor scales either
    // value.
    const CUserOptions* options = view.State().Options();
    const double sensitivity = (options ? options->m_nMouseSensitivity : 50) * view.LevelWindowStepFactor();
    // The offsets run from the press, not from the previous move: anchor (100, 100) and pointer
    // (130, 90) give 30 and -10, applied to the window the drag started with.
    return LevelWindowDrag(start, point.x() - anchor.x(), point.y() - anchor.y(), series.GetWindowWidthMax(), sensitivity,
                           series.GetWindowCenterMin(), series.GetWindowCenterMax());
}

// The tile under a press and the image pixel under it; none outside a tile with a series.
std::optional<std::pair<int, QPoint>> ImagePointAt(const CImageView& view, QPoint point)
{
    const int tile = view.TileFromPoint(point.x(), point.y());
    if (!view.GetTileSeries(tile))
        return std::nullopt;
    int x = point.x(), y = point.y();
    // Converts x and y in place: client pixels go in, image pixels of the tile come out.
    if (!view.ScreenToImageClamped(tile, x, y))
        return std::nullopt;
    return std::pair{tile, QPoint(x, y)};
}

} // namespace

// --- Pan.

void CPanTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    if (!m_View.GetTileSeries(m_View.TileFromPoint(point.x(), point.y())))
        return;
    m_ptAnchor = point;
    m_bDrag = true;
}

void CPanTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    if (!m_bDrag)
        return;
    const int tile = m_View.GetActiveTile();
    const double zoom = m_View.GetTileZoom(tile);
    // An anchor at (100, 80) and a pointer at (112, 75) ask for steps of 12 and -5 client pixels
    // at the tile's zoom.
    const int dx = PanStep(point.x() - m_ptAnchor.x(), zoom);
    const int dy = PanStep(point.y() - m_ptAnchor.y(), zoom);
    // The anchor follows every move, even one too small to pan.
    m_ptAnchor = point;
    m_View.PanTile(tile, dx, dy);
}

void CPanTool::Release(QPoint, Qt::KeyboardModifiers)
{
    m_bDrag = false;
    m_View.Redraw(false);
}

std::optional<QCursor> CPanTool::Cursor(bool buttonDown) const
{
    return buttonDown || m_bDrag ? ProgramCursor(CursorPan) : QCursor(Qt::CrossCursor);
}

// --- Level-Window.

CDicomSeries* CLevelWindowTool::SeriesAt(QPoint point) const
{
    // A drag that left the tiles goes on with the active tile's series.
    CDicomSeries* series = m_View.GetTileSeries(m_View.TileFromPoint(point.x(), point.y()));
    if (!series && m_bDrag)
        series = m_View.GetTileSeries(m_View.GetActiveTile());
    // A series whose current frame has no image counts as none, so callers need only the null
    // test.
    return series && CurrentFrameHasImage(*series) ? series : nullptr;
}

void CLevelWindowTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    CDicomSeries* series = SeriesAt(point);
    if (!series)
        return;
    m_ptAnchor = point;
    m_bDrag = true;
    // The starting values are kept because each move overwrites the frame's window. Reading that
    // back while measuring from the fixed anchor would count earlier movement again: moves to 10
    // and then 20 pixels would add up to 30.
    m_nDragLevel = series->GetWindowCenter(series->GetCurrentIndex());
    m_nDragWidth = series->GetWindowWidth(series->GetCurrentIndex());
}

void CLevelWindowTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    CDicomSeries* series = SeriesAt(point);
    if (!series || !m_bDrag)
        return;
    const WindowSetting window = WindowAt(*series, m_View, {m_nDragLevel, m_nDragWidth}, m_ptAnchor, point);
    series->SetCurrentWindowLevel(window.level, window.width);
    m_View.repaint();  // the preview: only the current frame changes until the release
}

void CLevelWindowTool::Release(QPoint point, Qt::KeyboardModifiers)
{
    CDicomSeries* series = SeriesAt(point);
    if (!series)
        return;
    m_bDrag = false;
    // Computed afresh from the release point, so the result doesn't depend on a last move having
    // arrived there.
    const WindowSetting window = WindowAt(*series, m_View, {m_nDragLevel, m_nDragWidth}, m_ptAnchor, point);
    // The moves set the window on the series directly; the final one goes through the document.
    m_View.Document().ApplyWindow(window.level, window.width);
    m_View.Redraw(false);
}

// --- Zoom In/Out.

void CZoomTool::Press(QPoint point, Qt::KeyboardModifiers keys)
{
    const auto at = ImagePointAt(m_View, point);
    if (!at)
        return;
    const auto [tile, pixel] = *at;
    // The pixel was looked up before this zoom change, since afterwards the same screen point can
    // lie over another pixel. Centring comes last, so that it works with the new zoom.
    m_View.SetTileZoom(ZoomStep(m_View.GetTileZoom(tile), keys & Qt::ControlModifier), tile, false);
    m_View.CenterTileOn(tile, pixel.x(), pixel.y());
}

std::optional<QCursor> CZoomTool::Cursor(bool) const
{
    // At the limit the zoom cannot go further: the arrow says so.
    const double zoom = m_View.GetTileZoom(m_View.GetActiveTile());
    // Cursor receives no key state, so Ctrl is read from the keyboard itself.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        return zoom > kMinTileZoom ? ProgramCursor(CursorZoomOut) : QCursor(Qt::ArrowCursor);
    return zoom < kMaxTileZoom ? ProgramCursor(CursorZoomIn) : QCursor(Qt::ArrowCursor);
}

// --- Zoom Window.

void CZoomWindowTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    const int tile = m_View.TileFromPoint(point.x(), point.y());
    if (!m_View.GetTileSeries(tile) || m_View.TileAtPoint(tile, point.x(), point.y()) == 0)
        return;
    m_bDrag = true;
    m_ptAnchor = point;
    m_View.SetRubberBand(QRect(point, point));
    m_View.StartOutlineAnimation();
}

void CZoomWindowTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    if (!m_bDrag)
        return;
    // The band between the anchor and the pointer, whichever way it was dragged.
    QRect band(QPoint(std::min(m_ptAnchor.x(), point.x()), std::min(m_ptAnchor.y(), point.y())),
               QPoint(std::max(m_ptAnchor.x(), point.x()), std::max(m_ptAnchor.y(), point.y())));
    // Clips the band to the image area of the tile now under the pointer; with no tile there, the
    // band stays as dragged.
    if (const TileState* t = m_View.GetTile(m_View.TileFromPoint(point.x(), point.y())))
        band = band.intersected(QRect(QPoint(t->m_rcDest.left, t->m_rcDest.top), QPoint(t->m_rcDest.right, t->m_rcDest.bottom)));
    m_View.SetRubberBand(band);
    m_View.update();
}

void CZoomWindowTool::Release(QPoint, Qt::KeyboardModifiers)
{
    if (!m_bDrag)
        return;
    // Lowered before the zoom, so a repaint from here on no longer draws the band.
    m_bDrag = false;
    m_View.StopOutlineAnimation();
    m_View.ZoomToRubberBand(m_View.RubberBand());
}

void CZoomWindowTool::PaintOverlay(QPainter& painter) const
{
    const QRect band = m_View.RubberBand();
    if (!m_bDrag || band.isNull())
        return;
    // The dashed band, its dashes moving with the phase.
    QPen pen(Qt::white, 1, Qt::CustomDashLine);
    pen.setDashPattern({6, 6});
    pen.setDashOffset(m_View.DashPhase());
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel past the rectangle's width and height, hence the
    // shrinking by one to stay inside the band.
    painter.drawRect(band.adjusted(0, 0, -1, -1));
    pen.setColor(Qt::black);
    // Shifted by one dash length, the black dashes fall into the gaps of the white ones, which
    // keeps the outline visible on bright and dark images.
    pen.setDashOffset(m_View.DashPhase() + 6);
    painter.setPen(pen);
    painter.drawRect(band.adjusted(0, 0, -1, -1));
}

void CZoomWindowTool::Reset()
{
    m_bDrag = false;
}

// --- Dynamic Zoom.

void CDynamicZoomTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    const auto at = ImagePointAt(m_View, point);
    if (!at)
        return;
    // Two kinds of coordinates: the fixed point is an image pixel that stays centred throughout
    // the drag, the anchor is in client pixels.
    m_ptFixed = at->second;
    m_ptAnchor = point;
    m_bDrag = true;
}

void CDynamicZoomTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    const int tile = m_View.GetActiveTile();
    if (!m_bDrag || !m_View.GetTileSeries(tile))
        return;
    // Only vertical movement counts. The step starts from the zoom the previous move left, so the
    // anchor's y must follow below or earlier movement would be applied again.
    m_View.SetTileZoom(DynamicZoom(m_View.GetTileZoom(tile), m_ptAnchor.y(), point.y()), tile, false);
    m_View.CenterTileOn(tile, m_ptFixed.x(), m_ptFixed.y());
    m_ptAnchor.setY(point.y());
}

void CDynamicZoomTool::Release(QPoint, Qt::KeyboardModifiers)
{
    if (!m_View.GetTileSeries(m_View.GetActiveTile()))
        return;
    m_bDrag = false;
    m_View.Redraw(false);
}

// --- Movie.

void CMovieTool::Press(QPoint, Qt::KeyboardModifiers)
{
    m_View.State().m_nMouseTool = ToolPan;  // the movie loop sees it and ends
}
