#pragma once
// Puts a frame's display bitmap on a surface: scaled from a source rectangle of the image into
// a destination rectangle of a tile, then the corner texts over it.
#include <QRect>

class CDicomHeader;
class QImage;
class QPainter;

// Where a picture of width x height goes when scaled to fit a box of boxWidth x boxHeight
// with a one-pixel margin: the size scaled by the smaller of the two ratios (truncated),
// centred in each direction where it is narrower than the box, else at 0. Empty when a size
// is not positive.
QRect FitPictureInBox(int boxWidth, int boxHeight, int width, int height);

// Nothing happens without a bitmap. Corner texts need the flag and a data set.
void DrawFrameWithOverlays(QPainter& painter, int frame, const CDicomHeader* header, int windowCentre,
                           int windowWidth, const QRect& destination, const QRect& source,
                           const QImage* bitmap, bool cornerTexts, double zoom, double textScale);
