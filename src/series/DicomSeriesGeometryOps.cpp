// The turns, mirrors and crop of a series (all-frames operations, SeriesOperation.h): every
// frame's image, and the data set of every file with it (orientation, overlay planes,
// ultrasound regions; Rows and Columns after a quarter turn or a crop).
#include "series/DicomSeries.h"

#include "dicom/DicomHeader.h"
#include "pixel/MCImage.h"
#include "series/HeaderGeometryRewrite.h"
#include "series/OverlayPlanes.h"
#include "series/SeriesOperation.h"

#include <algorithm>

namespace {

using BufferChange = ImageBuffer* (*)(const ImageBuffer* buffer);

// The frame body of a turn or mirror: a new image of the transformed buffer.
seriesop::ImageChange Transformed(BufferChange change)
{
    return [change](CDicomFrame&, MCImage& image) -> std::unique_ptr<MCImage> {
        ImageBuffer* buffer = change(image.m_pBuffer);
        if (!buffer)
            return nullptr;
        auto result = std::make_unique<MCImage>(buffer);
        result->m_nPalette = image.m_nPalette;
        return result;
    };
}

// A mirror or half turn keeps the size, so the frame would keep a selection that no longer lies
// on what it marked: it goes, with everything else a change of size resets.
seriesop::ImageChange ClearingSelection(seriesop::ImageChange change)
{
    return [change](CDicomFrame& frame, MCImage& image) {
        std::unique_ptr<MCImage> result = change(frame, image);
        if (result) {
            frame.m_Region.Reset(result->GetWidth(), result->GetHeight());
            frame.m_pZoomedRegion.reset();
            frame.m_KeptRegions.clear();
            frame.m_Statistics.clear();
        }
        return result;
    };
}

ImageBuffer* RotateLeftBuffer(const ImageBuffer* buffer)
{
    return MCImage::Rotate90Buffer(buffer, 0);
}

ImageBuffer* RotateRightBuffer(const ImageBuffer* buffer)
{
    return MCImage::Rotate90Buffer(buffer, 1);
}

// The orientation rewriters hand back the elements they wrote, which nothing here needs.
using OrientationRewrite = void (*)(CDicomHeader&, CDicomTag*&, CDicomTag*&);

void RewriteOrientation(CDicomHeader& file, OrientationRewrite rewrite)
{
    CDicomTag* imageOrientation = nullptr;
    CDicomTag* patientOrientation = nullptr;
    rewrite(file, imageOrientation, patientOrientation);
}

// On an on-demand series a frame is written back into its file at the file's Rows and Columns,
// which a quarter turn of a frame that is not square would not fit: such a series is not turned.
bool CanTurnQuarter(const CDicomSeries& series)
{
    if (!series.m_bOnDemand)
        return true;
    for (int i = 0; i < series.GetFrameCount(); ++i)
        if (const CDicomFrame* frame = series.GetFrame(i); frame && frame->m_nWidth != frame->m_nHeight)
            return false;
    return true;
}

// A rectangle with its top-left corner outside the image, or empty, cuts nothing out of the
// frames: then the data sets are left alone too, rather than having their overlays and regions
// moved for pixels that stay where they were. One reaching past the right or bottom edge ends
// there, for the image, the overlays and the regions alike.
bool FitCropToImage(const MCImage* image, RegionRect& rect)
{
    if (!image || !image->m_pBuffer || rect.left < 0 || rect.top < 0 || rect.left >= image->GetWidth()
        || rect.top >= image->GetHeight() || rect.right < rect.left || rect.bottom < rect.top)
        return false;
    rect.right = std::min(rect.right, image->GetWidth() - 1);
    rect.bottom = std::min(rect.bottom, image->GetHeight() - 1);
    return true;
}

} // namespace

void CDicomSeries::RotateLeft()
{
    if (!CanTurnQuarter(*this))
        return;
    seriesop::RunAllFramesOperation(*this, {Transformed(RotateLeftBuffer),
                                            [](CDicomHeader& file) {
                                                const uint32_t width = file.m_nColumns;
                                                RotateOverlaysLeft(file);
                                                RewriteOrientation(file, RotateOrientationLeft);
                                                for (const auto& region : file.m_UltrasoundRegions.m_Regions)
                                                    region->RotateLeft(width);
                                            },
                                            true});
}

void CDicomSeries::RotateRight()
{
    if (!CanTurnQuarter(*this))
        return;
    seriesop::RunAllFramesOperation(*this, {Transformed(RotateRightBuffer),
                                            [](CDicomHeader& file) {
                                                const uint32_t height = file.m_nRows;
                                                RotateOverlaysRight(file);
                                                RewriteOrientation(file, RotateOrientationRight);
                                                for (const auto& region : file.m_UltrasoundRegions.m_Regions)
                                                    region->RotateRight(height);
                                            },
                                            true});
}

void CDicomSeries::Rotate180()
{
    seriesop::RunAllFramesOperation(*this, {ClearingSelection(Transformed(MCImage::Rotate180Buffer)),
                                            [](CDicomHeader& file) {
                                                const uint32_t width = file.m_nColumns, height = file.m_nRows;
                                                RotateOverlays180(file);
                                                RewriteOrientation(file, RotateOrientation180);
                                                file.m_UltrasoundRegions.Rotate180(width, height);
                                            },
                                            false});
}

void CDicomSeries::FlipHorizontal()
{
    seriesop::RunAllFramesOperation(*this, {ClearingSelection(Transformed(MCImage::FlipHorizontalBuffer)),
                                            [](CDicomHeader& file) {
                                                const uint32_t width = file.m_nColumns;
                                                FlipOverlaysHorizontal(file);
                                                RewriteOrientation(file, FlipOrientationHorizontal);
                                                file.m_UltrasoundRegions.FlipHorizontal(width);
                                            },
                                            false});
}

void CDicomSeries::FlipVertical()
{
    seriesop::RunAllFramesOperation(*this, {ClearingSelection(Transformed(MCImage::FlipVerticalBuffer)),
                                            [](CDicomHeader& file) {
                                                const uint32_t height = file.m_nRows;
                                                FlipOverlaysVertical(file);
                                                RewriteOrientation(file, FlipOrientationVertical);
                                                file.m_UltrasoundRegions.FlipVertical(height);
                                            },
                                            false});
}

void CDicomSeries::CropFrames(RegionRect rect)
{
    if (m_bOnDemand || !FitCropToImage(GetCurrentImage(), rect))
        return;
    const auto cut = [rect](CDicomFrame&, MCImage& image) -> std::unique_ptr<MCImage> {
        auto copy = std::make_unique<MCImage>(image);
        if (!copy->m_pBuffer || !copy->Crop(rect.left, rect.top, rect.right, rect.bottom))
            return nullptr;
        return copy;
    };
    seriesop::RunAllFramesOperation(*this, {cut,
                                            [rect](CDicomHeader& file) {
                                                CropOverlays(file, rect.left, rect.top, rect.right, rect.bottom);
                                                for (const auto& region : file.m_UltrasoundRegions.m_Regions)
                                                    region->Crop(rect);
                                            },
                                            true});
}
