/*
 * Answers questions about one frame by fetching it from the series on each call; a null frame or
 * image gives false or an empty size instead of a failure.
 */
#include "series/SeriesFrames.h"

#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"

bool FrameHasImage(const CDicomSeries& series, int frame)
{
    CDicomFrame* f = series.GetFrame(frame);
    return f && f->GetImage();
}

bool CurrentFrameHasImage(const CDicomSeries& series)
{
    return FrameHasImage(series, series.GetCurrentIndex());
}

QSize FrameImageSize(const CDicomSeries& series, int frame)
{
    CDicomFrame* f = series.GetFrame(frame);
    const MCImage* image = f ? f->GetImage() : nullptr;
    // A default QSize is -1 by -1, so a missing image gives an invalid size and not 0 by 0.
    return image ? QSize(image->GetWidth(), image->GetHeight()) : QSize();
}

const CDicomHeader* FrameHeader(const CDicomSeries& series, int frame)
{
    return series.GetFrameFile(frame);
}

void DropDisplayBitmaps(CDicomSeries& series)
{
    if (series.GetFrameCount() < 2) {
        if (CDicomFrame* f = series.GetCurrentFrame())
            f->DropDisplayBitmap();
        return;
    }
    for (int i = 0; i < series.GetFrameCount(); ++i)
        if (CDicomFrame* f = series.GetFrame(i))
            f->DropDisplayBitmap();
}
