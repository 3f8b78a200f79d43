#pragma once
// Puts a frame's display bitmap on a surface: scaled from a source rectangle of the image into
// a destination rectangle of a tile, then the corner texts over it.
#include <QRect>

class CDicomHeader;
class QImage;
class QPainter;

// Nothing happens without a bitmap. Corner texts need the flag and a data set.
void DrawFrameWithOverlays(QPainter& painter, int frame, const CDicomHeader* header, int windowCentre,
                           int windowWidth, const QRect& destination, const QRect& source,
                           const QImage* bitmap, bool cornerTexts, double zoom, double textScale);
