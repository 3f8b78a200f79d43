// Crop, flips and quarter turns of an image. Each static form returns a new malloc'd buffer (the
// caller frees it) or null; the in-place members leave the image empty when that is null.
#include "pixel/MCImage.h"
#include "pixel/MCImageInternal.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>

namespace {

// Whether loops over the buffer's pixels stay inside it, and its bytes per pixel (0 when not).
int UsableBytesPerPixel(const ImageBuffer* buffer)
{
    if (!imagebuffer::HasConsistentSize(buffer))
        return 0;
    // 0 doubles as the refusal, so callers need only one test before using the value as a pixel
    // size.
    return imagebuffer::BytesPerPixel(buffer->bits);
}

// Copies every source pixel to the destination position that place(x, y, &dx, &dy) gives.
template <typename Place>
void MovePixels(const ImageBuffer* source, ImageBuffer* target, int bytesPerPixel, Place place)
{
    const uint8_t* src = MCImage::GetBufferPixels(source);
    uint8_t* dst = MCImage::GetBufferPixels(target);
    const int64_t srcRow = MCImage::GetRowBytes(source);
    const int64_t dstRow = MCImage::GetRowBytes(target);
    for (int32_t y = 0; y < source->height; ++y) {
        const uint8_t* from = src + y * srcRow;
        for (int32_t x = 0; x < source->width; ++x) {
            int64_t tx = 0, ty = 0;
            // The target position must lie inside the target, and different source pixels must get
            // different positions. Otherwise pixels would overwrite each other and leave gaps.
            place(x, y, tx, ty);
            std::memcpy(dst + ty * dstRow + tx * bytesPerPixel, from + int64_t(x) * bytesPerPixel,
                        size_t(bytesPerPixel));
        }
    }
}

// A copy of the whole block (header, table and aspect kept, range not recomputed) whose pixels
// copyRows(source pixels, copy's pixels, row bytes, bytes per pixel) then rearranges.
template <typename CopyRows>
ImageBuffer* FlippedCopy(const ImageBuffer* buffer, CopyRows copyRows)
{
    const int bytesPerPixel = UsableBytesPerPixel(buffer);
    if (bytesPerPixel == 0)
        return nullptr;
    // Rearranging needs a separate source: in a flip within one buffer, the first half would
    // overwrite pixels the second half still has to read.
    ImageBuffer* result = MCImage::DuplicateBuffer(buffer, nullptr);
    if (!result)
        return nullptr;
    copyRows(MCImage::GetBufferPixels(buffer), MCImage::GetBufferPixels(result), MCImage::GetRowBytes(buffer),
             bytesPerPixel);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Crop

ImageBuffer* MCImage::CropBuffer(const ImageBuffer* buffer, int x, int y, int width, int height)
{
    const int bytesPerPixel = UsableBytesPerPixel(buffer);
    if (bytesPerPixel == 0)
        return nullptr;
    // A corner outside the image or an empty rectangle has nothing to cut out.
    if (x < 0 || y < 0 || x >= buffer->width || y >= buffer->height || width <= 0 || height <= 0)
        return nullptr;
    // The sum is made in 64 bits because x + width can exceed an int. In an image 100 wide, x = 90
    // with width 20 is cut to 10.
    if (int64_t(x) + width > buffer->width)
        width = buffer->width - x;
    if (int64_t(y) + height > buffer->height)
        height = buffer->height - y;

    ImageBuffer* result = CreateBufferLike(buffer, width, height);
    if (!result)
        return nullptr;
    const uint8_t* src = GetBufferPixels(buffer);
    uint8_t* dst = GetBufferPixels(result);
    const int64_t srcRow = GetRowBytes(buffer);
    const int64_t dstRow = GetRowBytes(result);
    // Each target row is one continuous piece of a source row, so whole rows are copied. The
    // clipping above keeps the last one inside the source.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(dst + row * dstRow, src + (int64_t(y) + row) * srcRow + int64_t(x) * bytesPerPixel,
                    size_t(dstRow));
    // The window is carried over so the cut-out looks as before, while the range is taken anew
    // because the extremes may lie outside the rectangle.
    result->windowCentre = buffer->windowCentre;
    result->windowWidth = buffer->windowWidth;
    UpdateMinMax(result);
    return result;
}

bool MCImage::Crop(int left, int top, int right, int bottom)
{
    // Both edges belong to the rectangle: left 10 and right 19 give width 10. In 64 bits the
    // subtraction can't overflow even for extreme coordinates.
    const int64_t width = int64_t(right) - left + 1;
    const int64_t height = int64_t(bottom) - top + 1;
    ImageBuffer* result = nullptr;
    // The sizes are tested before they are narrowed to int. Reversed edges, such as left 20 and
    // right 10, give -9 and leave the result null.
    if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX)
        result = CropBuffer(m_pBuffer, left, top, int(width), int(height));
    return ReplaceBuffer(result);
}

// ---------------------------------------------------------------------------------------------
// Flips

ImageBuffer* MCImage::FlipHorizontalBuffer(const ImageBuffer* buffer)
{
    return FlippedCopy(buffer, [buffer](const uint8_t* src, uint8_t* dst, int64_t rowBytes, int bytesPerPixel) {
        const int32_t width = buffer->width;
        for (int32_t y = 0; y < buffer->height; ++y) {
            const uint8_t* from = src + y * rowBytes;
            uint8_t* to = dst + y * rowBytes;
            // Moves whole pixels, so the bytes inside each keep their order. In a row of width 4,
            // pixel 0 goes to 3 and pixel 1 to 2.
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(to + int64_t(width - 1 - x) * bytesPerPixel, from + int64_t(x) * bytesPerPixel,
                            size_t(bytesPerPixel));
        }
    });
}

ImageBuffer* MCImage::FlipVerticalBuffer(const ImageBuffer* buffer)
{
    return FlippedCopy(buffer, [buffer](const uint8_t* src, uint8_t* dst, int64_t rowBytes, int) {
        const int32_t height = buffer->height;
        // Each row is written by one task only and the source is just read, so no locking is
        // needed. parallel_for returns when all rows are done, which keeps the captured references
        // valid.
        tbb::parallel_for(tbb::blocked_range<int32_t>(0, height), [&](const tbb::blocked_range<int32_t>& rows) {
            for (int32_t i = rows.begin(); i != rows.end(); ++i)
                std::memcpy(dst + i * rowBytes, src + int64_t(height - 1 - i) * rowBytes, size_t(rowBytes));
        });
    });
}

bool MCImage::FlipHorizontal()
{
    return ReplaceBuffer(FlipHorizontalBuffer(m_pBuffer));
}

bool MCImage::FlipVertical()
{
    return ReplaceBuffer(FlipVerticalBuffer(m_pBuffer));
}

// ---------------------------------------------------------------------------------------------
// Turns

ImageBuffer* MCImage::Rotate90Buffer(const ImageBuffer* buffer, int direction)
{
    const int bytesPerPixel = UsableBytesPerPixel(buffer);
    if (bytesPerPixel == 0)
        return nullptr;
    // Width and height change places, so a 3 x 2 image becomes 2 x 3.
    ImageBuffer* result = CreateBufferLike(buffer, buffer->height, buffer->width);
    if (!result)
        return nullptr;
    const int64_t width = buffer->width, height = buffer->height;
    // Direction 1 turns clockwise with row 0 at the top: in a 3 x 2 image, pixel (0, 0) goes to
    // (1, 0), the top right corner. Any other value turns the opposite way and sends it to (0, 2),
    // the bottom left.
    if (direction == 1) {
        MovePixels(buffer, result, bytesPerPixel, [height](int64_t x, int64_t y, int64_t& tx, int64_t& ty) {
            tx = height - 1 - y;
            ty = x;
        });
    } else {
        MovePixels(buffer, result, bytesPerPixel, [width](int64_t x, int64_t y, int64_t& tx, int64_t& ty) {
            tx = y;
            ty = width - 1 - x;
        });
    }
    // The result is a newly created buffer and not a duplicate as in the flips, so its range is
    // computed once the pixels are in place.
    UpdateMinMax(result);
    return result;
}

ImageBuffer* MCImage::Rotate180Buffer(const ImageBuffer* buffer)
{
    const int bytesPerPixel = UsableBytesPerPixel(buffer);
    if (bytesPerPixel == 0)
        return nullptr;
    ImageBuffer* result = CreateBufferLike(buffer, buffer->width, buffer->height);
    if (!result)
        return nullptr;
    const int64_t width = buffer->width, height = buffer->height;
    // Both axes are mirrored at once: in a 3 x 2 image, (0, 0) goes to (2, 1) and (1, 0) to (1,
    // 1).
    MovePixels(buffer, result, bytesPerPixel, [width, height](int64_t x, int64_t y, int64_t& tx, int64_t& ty) {
        tx = width - 1 - x;
        ty = height - 1 - y;
    });
    UpdateMinMax(result);
    return result;
}

bool MCImage::Rotate90(int direction)
{
    // The turned buffer is built in full from the current one before ReplaceBuffer takes over, so
    // source and target never share memory.
    return ReplaceBuffer(Rotate90Buffer(m_pBuffer, direction));
}

bool MCImage::Rotate180()
{
    return ReplaceBuffer(Rotate180Buffer(m_pBuffer));
}
