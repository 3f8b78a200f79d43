#include "render/FrameRenderer.h"

#include "render/CornerTexts.h"

#include <QImage>
#include <QPainter>

void DrawFrameWithOverlays(QPainter& painter, int frame, const CDicomHeader* header, int windowCentre,
                           int windowWidth, const QRect& destination, const QRect& source,
                           const QImage* bitmap, bool cornerTexts, double zoom, double textScale)
{
    if (!bitmap || bitmap->isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(destination, *bitmap, source);
    painter.restore();
    if (cornerTexts && header)
        DrawCornerTexts(painter, frame, header, windowCentre, windowWidth, destination, zoom, textScale);
}
