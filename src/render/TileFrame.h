#pragma once
// The two-pixel frame of a tile in the series and multiplanar views: the tile rectangle grown
// by 2 pixels, then the outline one pixel inside.
#include "render/ViewportLayout.h"

#include <QColor>

class QPainter;

void FrameGrownTile(QPainter& painter, const ViewRect& tile, const QColor& colour);
