/*
 * Prepares what a filter body works on: the optional selection, a result that starts as a copy of
 * the source, and a frame of row pointers, sizes and clamp bounds. IsFilterable has to pass before
 * MakeFrame, which reads the size fields without checking them. Bodies then write whole rows, and
 * RestoreUnselected undoes the pixels outside the selection, reading them from the untouched
 * source.
 */
#include "processing/ImageFilter.h"
#include "processing/FilterFrame.h"

#include "pixel/MCImage.h"

#include <algorithm>
#include <cstdlib>
#include <new>

ImageFilter::ImageFilter(MCImage* image) : m_pSource(image)
{
    // Corners are inclusive, so a 640 x 480 image gives 0, 0, 639, 479.
    if (image)
        m_rcArea = {0, 0, image->GetWidth() - 1, image->GetHeight() - 1};
}

ImageFilter::ImageFilter(MCImage* image, MCRegion* region) : ImageFilter(image)
{
    // A null mask lets RestoreUnselected return at once instead of testing each pixel.
    if (region && region->GetPointCount() > 0 && region->GetPixelCount() != region->GetCellCount())
        m_pMask = region;
}

std::unique_ptr<MCImage> ImageFilter::CopySource() const
{
    if (!m_pSource || !m_pSource->m_pBuffer)
        return nullptr;
    auto copy = std::unique_ptr<MCImage>(new (std::nothrow) MCImage(*m_pSource));
    if (!copy || !copy->m_pBuffer)
        return nullptr;
    return copy;
}

namespace filtering {

ValueRange StorableRange(int32_t minimum, int32_t maximum, int sampleMin, int sampleMax)
{
    ValueRange range;
    range.lo = std::clamp<int32_t>(minimum, sampleMin, sampleMax);
    // The lower limit here is lo, so an inverted header collapses to one value: minimum 200 and
    // maximum 100 give 200..200.
    range.hi = std::clamp<int32_t>(maximum, range.lo, sampleMax);
    return range;
}

Selection::Selection(const MCRegion* region, int width, int height)
    : m_pRegion(region), m_nWidth(width)
{
    // Contains indexes the mask by image width, so a mask of another size would be read at the
    // wrong cells; such a region is asked pixel by pixel.
    if (region && region->GetMask() && region->GetWidth() == width && region->GetHeight() == height)
        m_pMask = region->GetMask();
}

void FilterFrame::RestoreUnselected(uint8_t* targetPixels, int y) const
{
    // targetPixels must share the source's row layout, because one offset serves both.
    if (selection.IsWhole())
        return;
    const int64_t offset = int64_t(y) * rowBytes;
    const uint8_t* from = sourcePixels + offset;
    uint8_t* to = targetPixels + offset;
    for (int x = 0; x < width; ++x) {
        if (!selection.Contains(x, y))
            std::memcpy(to + int64_t(x) * bytesPerPixel, from + int64_t(x) * bytesPerPixel, size_t(bytesPerPixel));
    }
}

void CopyRows(uint8_t* target, const uint8_t* source, int64_t rowBytes, int height)
{
    ForEachRowBlock(height, [&](int y0, int y1) {
        std::memcpy(target + int64_t(y0) * rowBytes, source + int64_t(y0) * rowBytes, size_t((y1 - y0) * rowBytes));
    });
}

std::unique_ptr<MCImage> CopySourceInParallel(const ImageFilter& filter)
{
    const MCImage* source = filter.m_pSource;
    // The row arithmetic below relies on the size fields, so a buffer that fails the check is
    // copied by CopySource instead.
    if (!source || !IsFilterable(source->m_pBuffer))
        return filter.CopySource();
    const ImageBuffer* buffer = source->m_pBuffer;
    const int64_t size = MCImage::GetBufferSize(buffer);
    const int64_t offset = MCImage::GetPixelOffset(buffer);
    auto* copy = static_cast<ImageBuffer*>(std::malloc(size_t(size)));
    if (!copy)
        return nullptr;
    // Header and table, then the rows the header describes, then whatever the block holds beyond.
    std::memcpy(copy, buffer, size_t(offset));
    const int64_t rowBytes = int64_t(buffer->width) * (buffer->bits / 8);
    const int64_t rowsEnd = offset + rowBytes * buffer->height;
    CopyRows(reinterpret_cast<uint8_t*>(copy) + offset, reinterpret_cast<const uint8_t*>(buffer) + offset, rowBytes, buffer->height);
    std::memcpy(reinterpret_cast<uint8_t*>(copy) + rowsEnd, reinterpret_cast<const uint8_t*>(buffer) + rowsEnd, size_t(size - rowsEnd));
    auto image = std::unique_ptr<MCImage>(new (std::nothrow) MCImage(copy));
    if (!image) {
        // No image took the block, so it is released here.
        std::free(copy);
        return nullptr;
    }
    // The palette index is a member of the image, not of the copied block.
    image->m_nPalette = source->m_nPalette;
    return image;
}

bool IsFilterable(const ImageBuffer* buffer)
{
    if (!buffer || buffer->width <= 0 || buffer->height <= 0)
        return false;
    const int bits = buffer->bits;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const int64_t pixels = int64_t(buffer->width) * int64_t(buffer->height);
    // Dividing the byte count avoids overflow in the product. At 24 bits, 10 x 10 pixels need 300
    // bytes: 299 / 3 is 99, below 100, so it fails.
    return pixels <= int64_t(buffer->pixelBytes) / (bits / 8);
}

FilterFrame MakeFrame(const ImageBuffer* source, ImageBuffer* result, const MCRegion* mask)
{
    FilterFrame frame;
    frame.source = source;
    frame.result = result;
    frame.sourcePixels = MCImage::GetBufferPixels(source);
    frame.resultPixels = MCImage::GetBufferPixels(result);
    frame.width = source->width;
    frame.height = source->height;
    frame.bytesPerPixel = source->bits / 8;
    frame.rowBytes = int64_t(source->width) * frame.bytesPerPixel;
    // The signed flag counts only at 16 bits.
    if (source->bits == 16)
        frame.range = source->isSigned ? StorableRange(source->minimum, source->maximum, -32768, 32767)
                                       : StorableRange(source->minimum, source->maximum, 0, 65535);
    else
        frame.range = StorableRange(source->minimum, source->maximum, 0, 255);
    frame.selection = Selection(mask, source->width, source->height);
    return frame;
}

} // namespace filtering
