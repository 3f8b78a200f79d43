/*
 * Remembers the last pointer position and repaints the view when a hover changes it; the overlay
 * pass then finds the tile under that position, converts the position to image pixels and draws
 * the read-out there.
 */
#include "views/tools/ProbeTool.h"

#include "render/TileOverlays.h"
#include "series/DicomSeries.h"
#include "ui/AppState.h"
#include "ui/MouseToolId.h"
#include "ui/ProgramCursors.h"
#include "views/ImageView.h"

#include <QPainter>

void CProbeTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    m_ptPointer = point;
}

void CProbeTool::Release(QPoint point, Qt::KeyboardModifiers)
{
    m_ptPointer = point;
    m_View.update();
}

void CProbeTool::Hover(QPoint point, Qt::KeyboardModifiers)
{
    if (point == m_ptPointer)
        return;
    m_ptPointer = point;
    m_View.update();
}

std::optional<QCursor> CProbeTool::Cursor(bool) const
{
    return ProgramCursor(CursorProbe);
}

void CProbeTool::Reset()
{
    // This point lies outside the view's rectangle, so PaintOverlay draws nothing until the next
    // pointer event.
    m_ptPointer = QPoint(-1, -1);
}

void CProbeTool::PaintOverlay(QPainter& painter) const
{
    if (m_View.State().m_nMouseTool != ToolColorPicker || !m_View.rect().contains(m_ptPointer))
        return;
    // Only the tile whose image is under the pointer reads out.
    const int x = m_ptPointer.x(), y = m_ptPointer.y();
    int tile = 0;
    // TileAtPoint is compared with tile + 1, so a hit on tile 2 is the value 3. Without a hit tile
    // ends at TileCount(), one past the last index.
    while (tile < m_View.Layout().TileCount() && m_View.TileAtPoint(tile, x, y) != tile + 1)
        ++tile;
    CDicomSeries* series = m_View.GetTileSeries(tile);
    const TileState* state = m_View.GetTile(tile);
    if (!series || !state)
        return;
    int ix = x, iy = y;
    if (!m_View.ScreenToImageClamped(tile, ix, iy))
        return;
    painter.save();
    painter.setClipRect(TileClipRect(*state));
    DrawPixelProbe(painter, m_ptPointer, QPoint(ix, iy), *series, m_View.GetTileFrame(tile));
    painter.restore();
}
