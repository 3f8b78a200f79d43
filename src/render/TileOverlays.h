#pragma once
// What the image windows draw over a tile after its frame: the overlays of one tile as
// functions of a painter, the tile's geometry and the frame, so every view that shows frames
// in tiles (frames, series, multiplanar) draws them alike.
#include "platform/RegionRect.h"
#include "render/ViewportLayout.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class CAnnotationItem;
class CDicomFrame;
class CDicomSeries;
class QPainter;

// The layers a tile shows (the application's layer flags at draw time).
struct TileOverlayLayers {
    bool annotations = true;     // the calibrated ruler
    bool textsAndArrows = true;
    bool measurements = true;    // distances, angles, ROI statistics
    bool rois = true;            // kept-region outlines
    // ROIs as outlines with their eight handles and without texts (the tools that edit them).
    bool roiHandles = false;
    // The ROI being moved or resized (0: none), drawn at this rectangle (image pixels).
    int32_t editedRoiId = 0;
    RegionRect editedRoi;
};

// Image pixel to client pixel of the tile: trunc((x - source.left) zoom + 0.5) + dest.left.
QPoint TileImageToClient(const TileState& tile, int x, int y);
// The tile's rectangle in client pixels, the clip of everything drawn over it.
QRect TileClipRect(const TileState& tile);
// Where the outline points of a region scaled by the tile's zoom go: dest - trunc(source x zoom).
QPoint TileOutlineOffset(const TileState& tile);

// The ruler, kept-region outlines, texts, arrows, distances, angles and ROI statistics of the
// frame over the tile: the layers of rendered frames in the tile's zoom and position (labels
// sized for the image and scaled with it, pens one device pixel wide).
void DrawTileAnnotations(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                         const TileOverlayLayers& layers);
// The ultrasound regions of the frame's data set while the distance tool is current: the data
// set's current region framed in green (0, 192, 0), the others in red when the annotations
// layer is shown. Regions less than a pixel wide or high are skipped.
void DrawUltrasoundRegions(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                           bool annotations);
// One item (the one a tool is making) over the tile; an angle's label waits for its last point.
void DrawTileAnnotationItem(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                            const CAnnotationItem& item, bool withoutLabel);
// The outlines of the frame's kept regions at the tile's zoom, each in its own colour.
void DrawKeptRegionOutlines(QPainter& painter, const TileState& tile, const CDicomFrame& frame);

// Two lines of the length from each corner of the box along its sides (an ellipse's box).
void DrawCornerMarks(QPainter& painter, const QRect& box, int length);
// The pen of shapes under construction: it inverts what it covers, so it shows on any image.
void UseInvertingPen(QPainter& painter);

// The marching ants of the frame's selection at the phase (0..11); nothing without selection.
void DrawSelectionOutline(QPainter& painter, const TileState& tile, CDicomFrame& frame, int phase);
// Whether the frame has a selection outline to show.
bool HasSelectionOutline(const CDicomFrame& frame);

// --- The probe: the pixel under the pointer and its value, beside the pointer.

// "x:%d y:%d" and "value:%d" (the rescaled value) or, for colour, "r:%d g:%d b:%d"; both empty
// when the frame has no image there.
std::array<QString, 2> FormatProbeTexts(const CDicomSeries& series, int frame, int x, int y);
// Top left of the first line for texts of the size (widest, one line high): 11 pixels right of
// the pointer, or 11 plus the width left of it when the pixel lies right of the image's middle;
// level with the pointer, or two lines and 3 pixels up when it lies below the middle.
QPoint PlaceProbeTexts(QPoint pointer, QPoint pixel, int imageWidth, int imageHeight, QSize text);
// The probe's font: Courier, 10 points.
QFont ProbeFont();
// The two lines in black with a yellow copy one pixel left (and one down, the second one up).
void DrawPixelProbe(QPainter& painter, QPoint pointer, QPoint pixel, const CDicomSeries& series, int frame);

// --- ROIs while the tools edit them.

// The zoomed measurement font of the tile: the options' measurement face and style, the height
// of the measurement-font rule for the tile's image width times the zoom.
QFont ZoomedMeasurementFont(const TileState& tile);
// Top left of the first of the lines that go with a box (client pixels): from the box's left,
// or ending at its right when the box's centre lies right of the image's middle; below it, or
// three lines above it when the centre lies below the middle.
QPoint PlaceBoxLines(const QRect& box, QPoint centre, int imageWidth, int imageHeight, int widest, int lineHeight);
// What a drag of a new ROI over the image rectangle reads: its corner, its extent and, with
// millimetres or centimetres and a known pixel spacing, its edges' lengths (counted inclusively).
std::vector<QString> FormatRoiDragReadout(const CDicomSeries& series, int frame, const RegionRect& image);
// The read-out of a new ROI's band (client pixels) over the tile in "DROIColor"; the band's
// image rectangle and its centre in image pixels come from the view.
void DrawRoiDragReadout(QPainter& painter, const TileState& tile, const CDicomSeries& series, int frame,
                        const QRect& band, const RegionRect& image, QPoint centre);
// The ROIs of the frame as outlines with eight filled 6 x 6 handles (corners and midpoints) in
// "DROIColor", the edited one at its edited rectangle.
void DrawRoiHandles(QPainter& painter, const TileState& tile, const CDicomFrame& frame, const TileOverlayLayers& layers);
