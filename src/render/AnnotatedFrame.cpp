/*
 * Draws the chosen layers into a newly built bitmap of a frame and hands it to the caller, who
 * owns it. The frame builds into its own cache slot, so that slot is emptied before the build and
 * refilled after it. The current-frame and DIB entry points go through the same rendering, while
 * the last function passes on the bitmap the series keeps for its current frame.
 */
#include "render/AnnotatedFrame.h"

#include "pixel/DicomFile.h"
#include "pixel/MCBitmap.h"
#include "render/AnnotationLayers.h"
#include "render/CornerTexts.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/SeriesHooks.h"

#include <QImage>
#include <QPainter>
#include <utility>

namespace {

// A display bitmap built apart from the frame's cache: the cached one is set aside while the
// frame builds a fresh one and put back afterwards.
std::unique_ptr<QImage> BuildFreshBitmap(CDicomFrame& frame, bool withOverlays)
{
    // Moving the pointer out leaves the slot null, so the new build cannot replace a picture that
    // a caller still holds by plain pointer.
    std::unique_ptr<QImage> cached = std::move(frame.m_pDisplayBitmap);
    if (frame.BuildDisplayBitmap() && withOverlays)
        frame.BuildBitmapWithOverlays(frame.m_nFrameNumber, GetSeriesHooks().overlayColour());
    std::unique_ptr<QImage> fresh = std::move(frame.m_pDisplayBitmap);
    frame.m_pDisplayBitmap = std::move(cached);
    // An empty image becomes null, so callers need only one test.
    if (fresh && fresh->isNull())
        fresh.reset();
    return fresh;
}

} // namespace

std::unique_ptr<QImage> RenderAnnotatedFrame(CDicomSeries* series, int index, const AnnotationLayerChoice& layers)
{
    if (!series)
        return nullptr;
    CDicomFrame* frame = series->GetFrame(index);
    if (!frame)
        return nullptr;
    std::unique_ptr<QImage> bitmap = BuildFreshBitmap(*frame, layers.overlays == 1);
    if (!bitmap)
        return nullptr;
    const QRect area(0, 0, bitmap->width(), bitmap->height());
    {
        // The painter lives in this inner block so that it has finished with the bitmap before the
        // return.
        QPainter painter(bitmap.get());
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (layers.annotations && series->m_bLoaded) {
            const CDicomFile* file = series->GetFrameFile(index);
            if (file)
                DrawCornerTexts(painter, index, file, series->GetWindowCenter(index), series->GetWindowWidth(index),
                                area, -0.01, 1.0);
            RenderRuler(painter, index, file);
        }
        if (layers.keptSelections) {
            // The kept regions are drawn on the image itself, so the painter lets go of it first;
            // begin() resets the painter's state, hence the hint is set again.
            painter.end();
            RenderKeptRegions(*bitmap, *series, index);
            painter.begin(bitmap.get());
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        if (layers.textsAndArrows) {
            RenderTextAnnotations(painter, *series, index);
            RenderArrows(painter, *series, index);
        }
        if (layers.measurements) {
            RenderDistances(painter, *series, index);
            RenderAngles(painter, *series, index);
            RenderRoiStatistics(painter, *series, index);
        }
    }
    return bitmap;
}

std::unique_ptr<QImage> RenderAnnotatedCurrentFrame(CDicomSeries* series, const AnnotationLayerChoice& layers)
{
    return series ? RenderAnnotatedFrame(series, series->GetCurrentIndex(), layers) : nullptr;
}

std::unique_ptr<MCBitmap> RenderAnnotatedFrameDib(CDicomSeries* series, int frame, const AnnotationLayerChoice& layers)
{
    const std::unique_ptr<QImage> rendered = RenderAnnotatedFrame(series, frame, layers);
    if (!rendered)
        return nullptr;
    auto dib = std::make_unique<MCBitmap>(rendered.get());
    // A DIB object without data counts as a failure, so a non-null result has a non-empty DIB.
    if (!dib->m_pDib || GetDibSize(dib->m_pDib) == 0)
        return nullptr;
    return dib;
}

const QImage* GetCurrentFrameBitmap(CDicomSeries* series, int withOverlays)
{
    if (!series || !series->GetCurrentFrame())
        return nullptr;
    // Only exactly 1 asks for overlays; 2 or -1 counts as without.
    return series->GetFrameBitmap(series->GetCurrentIndex(), withOverlays == 1);
}
