/*
 * Draws two nested outlines just outside a tile, leaving the painter's state as it was.
 */
#include "render/TileFrame.h"

#include <QPainter>

void FrameGrownTile(QPainter& painter, const ViewRect& r, const QColor& colour)
{
    painter.save();
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    for (int grow : {2, 1})
        painter.drawRect(r.left - grow, r.top - grow, r.Width() + 2 * grow - 1, r.Height() + 2 * grow - 1);
    painter.restore();
}
