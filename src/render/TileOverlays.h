#pragma once
// What the image windows draw over a tile after its frame: the overlays of one tile as
// functions of a painter, the tile's geometry and the frame, so every view that shows frames
// in tiles (frames, series, multiplanar) draws them alike.
#include "render/ViewportLayout.h"

#include <QPoint>

class CDicomFrame;
class QPainter;

// Image pixel to client pixel of the tile: trunc((x - source.left) zoom + 0.5) + dest.left.
QPoint TileImageToClient(const TileState& tile, int x, int y);
// Where the outline points of a region scaled by the tile's zoom go: dest - trunc(source x zoom).
QPoint TileOutlineOffset(const TileState& tile);

// The marching ants of the frame's selection at the phase (0..11); nothing without selection.
void DrawSelectionOutline(QPainter& painter, const TileState& tile, CDicomFrame& frame, int phase);
// Whether the frame has a selection outline to show.
bool HasSelectionOutline(const CDicomFrame& frame);
