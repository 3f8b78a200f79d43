#include "render/TileOverlays.h"

#include "dicom/UltrasoundRegion.h"
#include "pixel/DicomFile.h"
#include "pixel/MCRegion.h"
#include "platform/CLocaleNumbers.h"
#include "render/AnnotationLayers.h"
#include "render/SelectionMath.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"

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

namespace {

// Image pixels of the frame onto the tile: the destination's corner at the source's corner,
// scaled by the zoom.
void MapImageToTile(QPainter& painter, const TileState& tile)
{
    const double zoom = tile.Zoom();
    painter.translate(tile.m_rcDest.left - tile.m_rcSource.left * zoom, tile.m_rcDest.top - tile.m_rcSource.top * zoom);
    painter.scale(zoom, zoom);
}

} // namespace

void DrawKeptRegionOutlines(QPainter& painter, const TileState& tile, const CDicomFrame& frame)
{
    const QPoint offset = TileOutlineOffset(tile);
    std::vector<QPoint> points;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& kept : frame.m_KeptRegions) {
        std::unique_ptr<MCRegion> zoomed;
        if (!kept || !kept->CloneScaled(tile.Zoom(), zoomed) || !zoomed)
            continue;
        points.clear();
        for (const RegionPoint& p : zoomed->GetPoints())
            points.emplace_back(p.x + offset.x(), p.y + offset.y());
        painter.setPen(QPen(QColor(kept->GetOutlineRed(), kept->GetOutlineGreen(), kept->GetOutlineBlue()), 0));
        painter.drawPoints(points.data(), int(points.size()));
    }
    painter.restore();
}

void DrawTileAnnotations(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                         const TileOverlayLayers& layers)
{
    CDicomFrame* shown = series.GetFrame(frame);
    if (!shown || !shown->GetImage())
        return;
    if (layers.rois)
        DrawKeptRegionOutlines(painter, tile, *shown);
    painter.save();
    MapImageToTile(painter, tile);
    if (layers.annotations)
        RenderRuler(painter, frame, series.GetFrameFile(frame));
    if (layers.textsAndArrows) {
        RenderTextAnnotations(painter, series, frame);
        RenderArrows(painter, series, frame);
    }
    if (layers.measurements) {
        RenderDistances(painter, series, frame);
        RenderAngles(painter, series, frame);
        RenderRoiStatistics(painter, series, frame);
    }
    painter.restore();
}

void DrawTileAnnotationItem(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                            const CAnnotationItem& item, bool withoutLabel)
{
    painter.save();
    MapImageToTile(painter, tile);
    RenderAnnotationItem(painter, series, frame, item, withoutLabel);
    painter.restore();
}

void UseInvertingPen(QPainter& painter)
{
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void DrawUltrasoundRegions(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                           bool annotations)
{
    const CDicomFile* file = series.IsUS() ? series.GetFrameFile(frame) : nullptr;
    if (!file)
        return;
    const UltrasoundRegion* current = file->GetCurrentUltrasoundRegion();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (const auto& region : file->m_UltrasoundRegions.m_Regions) {
        RegionRect r;
        const bool isCurrent = region.get() == current;
        if (!region || !region->GetRect(r) || (!isCurrent && !annotations))
            continue;
        const QPoint topLeft = TileImageToClient(tile, r.left, r.top);
        const QPoint bottomRight = TileImageToClient(tile, r.right, r.bottom);
        painter.setPen(QPen(isCurrent ? QColor(0, 192, 0) : QColor(255, 0, 0), 0));
        painter.drawRect(QRect(topLeft, bottomRight).adjusted(0, 0, -1, -1));
    }
    painter.restore();
}
