#pragma once
// What the image windows draw over a tile after its frame: the overlays of one tile as
// functions of a painter, the tile's geometry and the frame, so every view that shows frames
// in tiles (frames, series, multiplanar) draws them alike.
#include "render/ViewportLayout.h"

#include <QPoint>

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
};

// Image pixel to client pixel of the tile: trunc((x - source.left) zoom + 0.5) + dest.left.
QPoint TileImageToClient(const TileState& tile, int x, int y);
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

// The pen of shapes under construction: it inverts what it covers, so it shows on any image.
void UseInvertingPen(QPainter& painter);

// The marching ants of the frame's selection at the phase (0..11); nothing without selection.
void DrawSelectionOutline(QPainter& painter, const TileState& tile, CDicomFrame& frame, int phase);
// Whether the frame has a selection outline to show.
bool HasSelectionOutline(const CDicomFrame& frame);
