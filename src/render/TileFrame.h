#pragma once
// The two-pixel frame of a tile in the series and multiplanar views: the tile rectangle grown
// by 2 pixels, then the outline one pixel inside.
#include "render/ViewportLayout.h"

#include <QColor>

class QPainter;

// The frame colours of every tiled view: a tile, and the active (current) tile.
inline const QColor kTileFrameColour(64, 128, 255);
inline const QColor kActiveTileFrameColour(255, 0, 255);

void FrameGrownTile(QPainter& painter, const ViewRect& tile, const QColor& colour);
