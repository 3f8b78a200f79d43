#include "render/TileOverlays.h"

#include "pixel/MCRegion.h"
#include "platform/CLocaleNumbers.h"
#include "render/SelectionMath.h"
#include "series/DicomFrame.h"

#include <QPainter>
#include <vector>

QPoint TileImageToClient(const TileState& tile, int x, int y)
{
    const double zoom = tile.Zoom();
    return QPoint(platform::TruncateToInt((x - tile.m_rcSource.left) * zoom + 0.5) + tile.m_rcDest.left,
                  platform::TruncateToInt((y - tile.m_rcSource.top) * zoom + 0.5) + tile.m_rcDest.top);
}

QPoint TileOutlineOffset(const TileState& tile)
{
    const double zoom = tile.Zoom();
    return QPoint(tile.m_rcDest.left - platform::TruncateToInt(tile.m_rcSource.left * zoom),
                  tile.m_rcDest.top - platform::TruncateToInt(tile.m_rcSource.top * zoom));
}

bool HasSelectionOutline(const CDicomFrame& frame)
{
    return frame.m_Region.GetPointCount() > 0;
}

void DrawSelectionOutline(QPainter& painter, const TileState& tile, CDicomFrame& frame, int phase)
{
    if (!HasSelectionOutline(frame))
        return;
    const MCRegion* zoomed = frame.GetZoomedRegion(tile.Zoom());
    if (!zoomed)
        return;
    const QPoint offset = TileOutlineOffset(tile);
    // Two batches of points rather than a pen change per pixel: thousands of points repaint
    // within a frame time.
    thread_local std::vector<QPoint> white, black;
    SplitAnts(zoomed->GetPoints(), offset.x(), offset.y(), phase, white, black);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawPoints(white.data(), int(white.size()));
    painter.setPen(QPen(Qt::black, 0));
    painter.drawPoints(black.data(), int(black.size()));
    painter.restore();
}
