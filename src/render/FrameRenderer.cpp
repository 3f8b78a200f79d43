/*
 * Fits a picture centred into a box, keeping its proportions, and paints a frame with its corner
 * texts laid over the same rectangle.
 */
#include "render/FrameRenderer.h"

#include "render/CornerTexts.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

QRect FitPictureInBox(int boxWidth, int boxHeight, int width, int height)
{
    if (boxWidth <= 0 || boxHeight <= 0 || width <= 0 || height <= 0)
        return {};
    // Two pixels are kept free in each direction. A 256 x 128 picture in a 512 x 512 box scales by
    // 510 / 256, giving 510 x 255 at (1, 128).
    const double scale = std::min(double(boxWidth - 2) / width, double(boxHeight - 2) / height);
    const int drawnWidth = int(width * scale);
    const int drawnHeight = int(height * scale);
    if (drawnWidth <= 0 || drawnHeight <= 0)
        return {};  // a box too small for its margin
    const int x = drawnWidth < boxWidth ? (boxWidth - drawnWidth) / 2 : 0;
    const int y = drawnHeight < boxHeight ? (boxHeight - drawnHeight) / 2 : 0;
    return {x, y, drawnWidth, drawnHeight};
}

void DrawFrameWithOverlays(QPainter& painter, int frame, const CDicomHeader* header, int windowCentre,
                           int windowWidth, const QRect& destination, const QRect& source,
                           const QImage* bitmap, bool cornerTexts, double zoom, double textScale)
{
    if (!bitmap || bitmap->isNull())
        return;
    // Save and restore confine the render hints to the image, so the texts are drawn with the
    // caller's settings.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(destination, *bitmap, source);
    painter.restore();
    if (cornerTexts && header)
        DrawCornerTexts(painter, frame, header, windowCentre, windowWidth, destination, zoom, textScale);
}
