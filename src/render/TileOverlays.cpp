/*
 * Paints the overlays of one tile: outlines, rendered annotation layers, ultrasound frames, the
 * probe and the ROI tools' feedback. Image positions reach the client in three ways. Rendered
 * layers draw through the transform of MapImageToTile, rectangles convert their corners with
 * TileImageToClient, and region outlines are scaled as regions and then shifted by
 * TileOutlineOffset. Functions that change the painter restore it before returning, except
 * UseInvertingPen, whose purpose is to leave its settings behind.
 */
#include "render/TileOverlays.h"

#include "dicom/UltrasoundRegion.h"
#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "pixel/MCRegion.h"
#include "platform/CLocaleNumbers.h"
#include "render/AnnotationLayers.h"
#include "render/RenderOptions.h"
#include "render/SelectionMath.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/TextMeasureHook.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

QPoint TileImageToClient(const TileState& tile, int x, int y)
{
    // With zoom 1.5, source left 10 and destination left 100, x = 13 gives 4.5 + 0.5 = 5 and lands
    // at 105.
    const double zoom = tile.Zoom();
    return QPoint(platform::TruncateToInt((x - tile.m_rcSource.left) * zoom + 0.5) + tile.m_rcDest.left,
                  platform::TruncateToInt((y - tile.m_rcSource.top) * zoom + 0.5) + tile.m_rcDest.top);
}

QRect TileClipRect(const TileState& tile)
{
    const ViewRect& r = tile.m_rcTile;
    // Right and bottom are exclusive here, hence the width and height form; QRect's two-corner
    // form would take in one more column and row.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QPoint TileOutlineOffset(const TileState& tile)
{
    // Scaled outline points count from the image's origin, so one shift serves the whole outline.
    // Source left 5 at zoom 1.5 truncates 7.5 to 7; with destination left 100 the offset is 93,
    // and a scaled point at 9 lands at 102.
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
    // The region itself is scaled, not the painter, so the outline stays one pixel thin and the
    // dashes keep their length on screen at any zoom.
    const MCRegion* zoomed = frame.GetZoomedRegion(tile.Zoom());
    if (!zoomed)
        return;
    const QPoint offset = TileOutlineOffset(tile);
    // Two batches of points rather than a pen change per pixel: thousands of points repaint
    // within a frame time.
    thread_local std::vector<QPoint> white, black;
    // SplitAnts empties both vectors first, so only their capacity carries over from an earlier
    // repaint.
    SplitAnts(zoomed->GetPoints(), offset.x(), offset.y(), phase, white, black);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 is cosmetic: one device pixel whatever the painter's transform.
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
    // The translation must precede the scaling so that it counts in client pixels. With zoom 2,
    // source left 10 and destination left 100 it is 80, and image x = 13 lands at 80 + 26 = 106,
    // as in TileImageToClient.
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
        // An empty entry or a failed scaling skips that region alone. The scaled copy belongs to
        // this pass of the loop and is freed at its end.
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
    // These points are already in client pixels, so they are drawn before the image transform is
    // set; under it they would be scaled twice.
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
        // The handle mode replaces the statistics: DrawRoiHandles then shows the ROIs after the
        // transform is gone. Both depend on the measurements layer, so hiding that layer hides the
        // handles too.
        if (!layers.roiHandles)
            RenderRoiStatistics(painter, series, frame, layers.editedRoiId, &layers.editedRoi);
    }
    painter.restore();
    // Handles keep their size whatever the zoom: drawn in client pixels.
    if (layers.measurements && layers.roiHandles)
        DrawRoiHandles(painter, tile, *shown, layers);
}

void DrawTileAnnotationItem(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                            const CAnnotationItem& item, bool withoutLabel)
{
    painter.save();
    MapImageToTile(painter, tile);
    RenderAnnotationItem(painter, series, frame, item, withoutLabel);
    painter.restore();
}

void DrawCornerMarks(QPainter& painter, const QRect& box, int length)
{
    // A tiny shape can yield a length of 0 (EllipseCornerMark for a box 1 pixel wide), and then
    // nothing is drawn.
    if (length <= 0)
        return;
    // QRect's right and bottom are the last column and row inside the box, so the marks stay
    // within it.
    const int l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    const QLine marks[] = {{l, t, l + length, t}, {l, t, l, t + length}, {r, t, r - length, t}, {r, t, r, t + length},
                           {l, b, l + length, b}, {l, b, l, b - length}, {r, b, r - length, b}, {r, b, r, b - length}};
    painter.drawLines(marks, 8);
}

void UseInvertingPen(QPainter& painter)
{
    // This mode ignores the pen's colour; white merely makes the pen cover pixels. The caller must
    // save the painter before and restore it after, or later drawing inverts as well.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void DrawUltrasoundRegions(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                           bool annotations)
{
    // For a series other than ultrasound the file stays null, and nothing is drawn.
    const CDicomFile* file = series.IsUS() ? series.GetFrameFile(frame) : nullptr;
    if (!file)
        return;
    const UltrasoundRegion* current = file->GetCurrentUltrasoundRegion();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (const auto& region : file->m_UltrasoundRegions.m_Regions) {
        RegionRect r;
        // The current region is recognised by address. An empty entry would equal a null current
        // one, which is why the next test checks the region before using it.
        const bool isCurrent = region.get() == current;
        if (!region || !region->GetRect(r) || (!isCurrent && !annotations))
            continue;
        const QPoint topLeft = TileImageToClient(tile, r.left, r.top);
        const QPoint bottomRight = TileImageToClient(tile, r.right, r.bottom);
        painter.setPen(QPen(isCurrent ? QColor(0, 192, 0) : QColor(255, 0, 0), 0));
        // The two-corner QRect includes its last pixel and drawRect's pen reaches one further;
        // taking 1 off makes the outline end exactly on bottomRight.
        painter.drawRect(QRect(topLeft, bottomRight).adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

namespace {

QColor RoiColour()
{
    // Red sits in the lowest byte, the reverse of QRgb: the default 0xFFFF is red 255, green 255,
    // blue 0, which is yellow.
    const uint32_t c = g_RenderOptions.roiColour;  // a colour reference 0x00BBGGRR
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Text drawn with the top left of its line box at the point.
void DrawTextTopLeft(QPainter& painter, QPoint at, const QString& text)
{
    // drawText places the baseline at the point, so the ascent moves the text down to hang from
    // it.
    painter.drawText(QPoint(at.x(), at.y() + painter.fontMetrics().ascent()), text);
}

} // namespace

std::array<QString, 2> FormatProbeTexts(const CDicomSeries& series, int frame, int x, int y)
{
    CDicomFrame* shown = series.GetFrame(frame);
    const MCImage* image = shown ? shown->GetImage() : nullptr;
    int value = 0;
    uint8_t red = 0, green = 0, blue = 0;
    // The bounds are checked before the pixel is read. DrawPixelProbe takes the empty first text
    // as the sign to draw nothing.
    if (!image || x < 0 || y < 0 || x >= shown->m_nWidth || y >= shown->m_nHeight)
        return {};
    // The answer tells whether the pixel is a colour.
    const bool colour = series.GetPixelValue(frame, x, y, value, red, green, blue);
    return {QString::asprintf("x:%d y:%d", x, y), colour ? QString::asprintf("r:%d g:%d b:%d", red, green, blue)
                                                         : QString::asprintf("value:%d", value)};
}

QPoint PlaceProbeTexts(QPoint pointer, QPoint pixel, int imageWidth, int imageHeight, QSize text)
{
    // In an image 512 wide, x = 256 still puts the texts on the right; at x = 300 a text 80 wide
    // starts 91 pixels left of the pointer. The vertical shift holds two lines and the 3-pixel gap
    // DrawPixelProbe leaves between them: -35 for a height of 16.
    const int dx = pixel.x() > (imageWidth >> 1) ? -11 - text.width() : 11;
    const int dy = pixel.y() > (imageHeight >> 1) ? -2 * text.height() - 3 : 0;
    return pointer + QPoint(dx, dy);
}

QFont ProbeFont()
{
    QFont font(QStringLiteral("Courier"), 10);
    // The hint steers the font matcher to a typewriter face where Courier is not installed.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void DrawPixelProbe(QPainter& painter, QPoint pointer, QPoint pixel, const CDicomSeries& series, int frame)
{
    const CDicomFrame* shown = series.GetFrame(frame);
    const std::array<QString, 2> texts = FormatProbeTexts(series, frame, pixel.x(), pixel.y());
    if (!shown || texts[0].isEmpty())
        return;
    painter.save();
    painter.setFont(ProbeFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height();
    // The wider line sets the width, so that neither line runs into the pointer when the texts go
    // to its left.
    const QSize size(std::max(metrics.horizontalAdvance(texts[0]), metrics.horizontalAdvance(texts[1])), h);
    const QPoint at = PlaceProbeTexts(pointer, pixel, shown->m_nWidth, shown->m_nHeight, size);
    const QColor yellow(255, 255, 0);
    // Black goes first and yellow over it, one pixel off, so a dark edge remains that keeps the
    // text readable on bright images.
    painter.setPen(Qt::black);
    DrawTextTopLeft(painter, at, texts[0]);
    painter.setPen(yellow);
    DrawTextTopLeft(painter, at + QPoint(-1, 1), texts[0]);
    painter.setPen(Qt::black);
    DrawTextTopLeft(painter, at + QPoint(0, h + 3), texts[1]);
    painter.setPen(yellow);
    DrawTextTopLeft(painter, at + QPoint(-1, h + 2), texts[1]);
    painter.restore();
}

QFont ZoomedMeasurementFont(const TileState& tile)
{
    const RenderOptions& o = g_RenderOptions;
    // The font size counts in image pixels and the zoom turns it into screen pixels. A size of 12
    // at zoom 0.05 truncates to 0, so 1 is the least height.
    const int height = std::max(1, platform::TruncateToInt(GetMeasurementFontSize(tile.m_nImageWidth) * tile.Zoom()));
    return MakeLabelQFont(LabelFont{o.measurementFace, height, o.measurementWeight, o.measurementItalic,
                                    o.measurementUnderline});
}

std::vector<QString> FormatRoiDragReadout(const CDicomSeries& series, int frame, const RegionRect& r)
{
    std::vector<QString> lines{QString::asprintf("x:%d, y:%d", r.left, r.top),
                               QString::asprintf("dx:%d, dy:%d", r.right - r.left, r.bottom - r.top)};
    const int unit = series.m_nMeasurementUnit;
    double s1 = 0, s2 = 0;
    // Unit 1 adds a line in millimetres and unit 2 one in centimetres; with another unit, or no
    // spacing, the pixel lines stand alone.
    if ((unit == 1 || unit == 2) && series.GetPixelSpacing(frame, s1, s2)) {
        // The top and the left edge measured as distances are: pixels counted inclusively.
        double dx = std::hypot((std::abs(r.right - r.left) + 1) * s1, s2);
        // For top 10, bottom 19 and spacings of 0.5 this is hypot(0.5, 10 x 0.5), shown as 5.02
        // mm, while the pixel line reads dy:9.
        double dy = std::hypot(s1, (std::abs(r.bottom - r.top) + 1) * s2);
        if (unit == 2)
            lines.push_back(QString::asprintf("dx:%0.2f cm, dy:%0.2f cm", dx / 10, dy / 10));
        else
            lines.push_back(QString::asprintf("dx:%0.2f mm, dy:%0.2f mm", dx, dy));
    }
    return lines;
}

void DrawRoiDragReadout(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                        const QRect& band, const RegionRect& image, QPoint centre)
{
    CDicomFrame* shown = series.GetFrame(frame);
    if (!shown || !shown->GetImage())
        return;
    const std::vector<QString> lines = FormatRoiDragReadout(series, frame, image);
    painter.save();
    // The font must be set before the metrics are read, since they place the lines.
    painter.setFont(ZoomedMeasurementFont(tile));
    painter.setPen(RoiColour());
    const QFontMetrics metrics = painter.fontMetrics();
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    // The band is in client pixels, but the centre is compared with the image's size and so must
    // be in image pixels.
    const QPoint first = PlaceBoxLines(band, centre, tile.m_nImageWidth, tile.m_nImageHeight, widest, lineHeight);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawTextTopLeft(painter, first + QPoint(0, int(i) * lineHeight), lines[i]);
    painter.restore();
}

void DrawRoiHandles(QPainter& painter, const TileState& tile, const CDicomFrame& frame, const TileOverlayLayers& layers)
{
    const QColor colour = RoiColour();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const CRoiStatistics& record : frame.m_Statistics) {
        RegionRect r{record.left, record.top, record.right, record.bottom};
        // Only the local copy changes, so the stored record keeps its rectangle during the drag.
        // The test for a nonzero id keeps a record with id 0 from matching "none".
        if (layers.editedRoiId && record.id == layers.editedRoiId)
            r = layers.editedRoi;
        const QPoint lt = TileImageToClient(tile, r.left, r.top), rb = TileImageToClient(tile, r.right, r.bottom);
        const int l = lt.x(), t = lt.y(), rr = rb.x(), b = rb.y();
        // Integer halves: from 100 to 107 the middle handle is centred at 103.
        const int hx = (rr - l) / 2, hy = (b - t) / 2;
        painter.setPen(QPen(colour, 0));
        painter.setBrush(Qt::NoBrush);
        if (record.rectangle)
            painter.drawRect(QRect(l, t, rr - l, b - t));
        else
            painter.drawEllipse(QRect(l, t, rr - l, b - t));
        // Filled after the outline so that the handles cover it; each spans from 3 pixels before
        // its centre to 2 after.
        for (const QPoint centre : {QPoint(l, t), QPoint(l + hx, t), QPoint(rr, t), QPoint(l, t + hy), QPoint(rr, t + hy),
                                    QPoint(l, b), QPoint(l + hx, b), QPoint(rr, b)})
            painter.fillRect(QRect(centre.x() - 3, centre.y() - 3, 6, 6), colour);
    }
    painter.restore();
}
