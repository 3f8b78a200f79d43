/*
 * Repacks the pixels of a 24-bit or 32-bit image into the component order and colour space of a
 * photometric interpretation. Each LayoutBuffer method supplies only the conversion of one pixel;
 * PixelLayout or Subsampled422Layout checks the source, allocates the result through
 * CreateLayoutBuffer and walks the pixels. The source is only read, and the result is a new block.
 * The ConvertTo methods pass that block, or null, to InstallConverted.
 */
#include "pixel/PhotometricLayout.h"

#include "pixel/MCImageInternal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Stores a component computed in double precision, truncated toward zero.
uint8_t ToByte(double value)
{
    // The clamp must come before the cast, because converting a double outside the byte range is
    // undefined. Nothing is rounded: 84.98 becomes 84.
    return uint8_t(std::clamp(value, 0.0, 255.0));
}

struct Ybr {
    uint8_t y;
    uint8_t cb;
    uint8_t cr;
};

// Full-range conversion. Pure red (255, 0, 0) gives Y 76.245, Cb 84.98 and Cr 255.5, stored as 76,
// 84 and, after clamping, 255.
Ybr YbrFull(const uint8_t* rgb)
{
    const double r = rgb[0];
    const double g = rgb[1];
    const double b = rgb[2];
    return {ToByte((g * 0.587 + r * 0.299) + b * 0.114),
            ToByte(b * 0.5 - (r * 0.1687 + g * 0.3313) + 128.0),
            ToByte(r * 0.5 - g * 0.4187 - b * 0.0813 + 128.0)};
}

// Reduced-range conversion: the offset of 16 puts black at Y 16, and the luma weights add up to
// 0.8588, so white reaches only 234.
Ybr YbrPartial(const uint8_t* rgb)
{
    const double r = rgb[0];
    const double g = rgb[1];
    const double b = rgb[2];
    return {ToByte(g * 0.5041 + r * 0.2568 + b * 0.0979 + 16.0),
            ToByte(b * 0.4392 - (g * 0.291 + r * 0.1482) + 128.0),
            ToByte(r * 0.4392 - g * 0.3678 - b * 0.0714 + 128.0)};
}

bool HasDepth(const ImageBuffer* source, int bits)
{
    return source && source->bits == bits && imagebuffer::HasConsistentSize(source);
}

// A zeroed result block with the layouts' common header.
ImageBuffer* CreateLayoutBuffer(const ImageBuffer* source, int bits, int planar, int64_t pixelBytes)
{
    // The size is compared in 64 bits, before it is allocated and before it is narrowed to the
    // 32-bit pixelBytes field.
    if (pixelBytes > kMaxImagePixelBytes)
        return nullptr;
    // Header and pixels share one block. The zero fill also covers header fields not set below and
    // any padding bytes the packing loops do not write.
    auto* result = static_cast<ImageBuffer*>(std::calloc(1, size_t(int64_t(sizeof(ImageBuffer)) + pixelBytes)));
    if (!result)
        return nullptr;
    result->width = source->width;
    result->height = source->height;
    result->bits = uint8_t(bits);
    result->kind = 0;
    result->planar = planar ? 1 : 0;
    result->pixelBytes = uint32_t(pixelBytes);
    result->windowCentre = 128;
    result->windowWidth = 256;
    result->minimum = 0;
    result->maximum = 255;
    return result;
}

// One output pixel per source pixel, `components` bytes each, made by `convert` (source
// pixel -> components in the order the photometric interpretation names them).
template <typename Convert>
ImageBuffer* PixelLayout(const ImageBuffer* source, int inputBits, int components, int planar, Convert convert)
{
    if (!HasDepth(source, inputBits))
        return nullptr;
    const int64_t count = imagebuffer::PixelCount(source);
    // The depth recorded is that of the output, 24 bits for three components and 32 for four.
    ImageBuffer* result = CreateLayoutBuffer(source, components * 8, planar, count * components);
    if (!result)
        return nullptr;
    const int inputBytes = inputBits / 8;
    const uint8_t* in = MCImage::GetBufferPixels(source);
    uint8_t* out = MCImage::GetBufferPixels(result);
    // Four bytes hold the largest layout; a converter must fill the first `components` of them for
    // every pixel, since the array is reused.
    uint8_t pixel[4] = {};
    for (int64_t i = 0; i < count; ++i, in += inputBytes) {
        convert(in, pixel);
        for (int c = 0; c < components; ++c) {
            // For pixel 2 of a 4-pixel RGB image, green (c = 1) goes to byte 1 * 4 + 2 = 6 when
            // planar and to byte 2 * 3 + 1 = 7 when interleaved.
            if (planar)
                out[c * count + i] = pixel[c];
            else
                out[i * components + c] = pixel[c];
        }
    }
    return result;
}

// The 4:2:2 packing: rows of 2 x width bytes, pairs as Y1, Y2, Cb, Cr (chroma of the second).
ImageBuffer* Subsampled422Layout(const ImageBuffer* source, Ybr (*convert)(const uint8_t*))
{
    // Pixels are stored in pairs within a row, so an odd width would leave the last pixel without
    // a partner.
    if (!HasDepth(source, 24) || (source->width & 1) != 0)
        return nullptr;
    const int64_t count = imagebuffer::PixelCount(source);
    // Each chroma share is rounded up to an even number of bytes. A 6 x 1 image has count 6 and
    // half 4, so 14 bytes are allocated; the row fills 12 and the last two stay zero.
    const int64_t half = count / 2 + ((count / 2) & 1);
    // The header says 24 bits although the rows take two bytes per pixel, so the size of the area
    // has to be taken from pixelBytes, not worked out from the depth.
    ImageBuffer* result = CreateLayoutBuffer(source, 24, 0, count + 2 * half);
    if (!result)
        return nullptr;
    const int64_t width = source->width;
    const uint8_t* in = MCImage::GetBufferPixels(source);
    uint8_t* out = MCImage::GetBufferPixels(result);
    for (int64_t y = 0; y < source->height; ++y) {
        uint8_t* row = out + y * width * 2;
        for (int64_t j = 0; j < width; ++j, in += 3) {
            const Ybr ybr = convert(in);
            // Two pixels share four bytes: j = 4 and j = 5 both start at byte 8 of the row, with
            // their Y at bytes 8 and 9. Both write the chroma bytes, so the second pixel's values
            // replace the first's and nothing is averaged.
            uint8_t* pair = row + 4 * (j / 2);
            pair[j & 1] = ybr.y;
            pair[2] = ybr.cb;
            pair[3] = ybr.cr;
        }
    }
    return result;
}

} // namespace

ImageBuffer* MCImage::RgbLayoutBuffer(const ImageBuffer* buffer, int planar)
{
    return PixelLayout(buffer, 24, 3, planar, [](const uint8_t* in, uint8_t* out) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    });
}

ImageBuffer* MCImage::ArgbLayoutBuffer(const ImageBuffer* buffer, int planar)
{
    return PixelLayout(buffer, 32, 4, planar, [](const uint8_t* in, uint8_t* out) {
        // The fourth source byte moves to the front; the other three keep their order behind it.
        out[0] = in[3];
        out[1] = in[0];
        out[2] = in[1];
        out[3] = in[2];
    });
}

ImageBuffer* MCImage::RgbaLayoutBuffer(const ImageBuffer* buffer, int planar)
{
    return PixelLayout(buffer, 32, 4, planar, [](const uint8_t* in, uint8_t* out) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[3];
    });
}

ImageBuffer* MCImage::CmykLayoutBuffer(const ImageBuffer* buffer, int planar)
{
    return PixelLayout(buffer, 32, 4, planar, [](const uint8_t* in, uint8_t* out) {
        // Black is the smallest of the three complements, so the subtractions below cannot go
        // negative. For (200, 100, 50) the complements are 55, 155 and 205, which gives k = 55 and
        // the output 0, 100, 150, 55. The fourth source byte is not used.
        const int k = std::min({255 - in[0], 255 - in[1], 255 - in[2]});
        out[0] = uint8_t(255 - in[0] - k);
        out[1] = uint8_t(255 - in[1] - k);
        out[2] = uint8_t(255 - in[2] - k);
        out[3] = uint8_t(k);
    });
}

ImageBuffer* MCImage::YbrFullLayoutBuffer(const ImageBuffer* buffer, int planar)
{
    return PixelLayout(buffer, 24, 3, planar, [](const uint8_t* in, uint8_t* out) {
        const Ybr ybr = YbrFull(in);
        out[0] = ybr.y;
        out[1] = ybr.cb;
        out[2] = ybr.cr;
    });
}

ImageBuffer* MCImage::YbrFull422LayoutBuffer(const ImageBuffer* buffer, int /*planar*/)
{
    // The packing has one fixed order, so the planar argument is ignored and the result is marked
    // as not planar.
    return Subsampled422Layout(buffer, YbrFull);
}

ImageBuffer* MCImage::YbrPartial422LayoutBuffer(const ImageBuffer* buffer, int /*planar*/)
{
    return Subsampled422Layout(buffer, YbrPartial);
}

// The in-place forms install the layout when there is one and hand it back.

ImageBuffer* MCImage::ConvertToRgbLayout(int planar)
{
    // The layout is complete before InstallConverted runs, and m_pBuffer is read again after it,
    // so the pointer returned is the image's own buffer and not a separate copy.
    return InstallConverted(RgbLayoutBuffer(m_pBuffer, planar)) ? m_pBuffer : nullptr;
}

ImageBuffer* MCImage::ConvertToArgbLayout(int planar)
{
    return InstallConverted(ArgbLayoutBuffer(m_pBuffer, planar)) ? m_pBuffer : nullptr;
}

ImageBuffer* MCImage::ConvertToRgbaLayout(int planar)
{
    return InstallConverted(RgbaLayoutBuffer(m_pBuffer, planar)) ? m_pBuffer : nullptr;
}

ImageBuffer* MCImage::ConvertToCmykLayout(int planar)
{
    // The result has 32 bits like its source, so the depth check cannot tell converted pixels from
    // unconverted ones; a caller should convert an image only once.
    return InstallConverted(CmykLayoutBuffer(m_pBuffer, planar)) ? m_pBuffer : nullptr;
}

ImageBuffer* MCImage::ConvertToYbrFullLayout(int planar)
{
    return InstallConverted(YbrFullLayoutBuffer(m_pBuffer, planar)) ? m_pBuffer : nullptr;
}

ImageBuffer* MCImage::ConvertToYbrFull422Layout(int planar)
{
    // An odd width or a depth other than 24 reaches InstallConverted as null.
    return InstallConverted(YbrFull422LayoutBuffer(m_pBuffer, planar)) ? m_pBuffer : nullptr;
}

ImageBuffer* MCImage::ConvertToYbrPartial422Layout(int planar)
{
    return InstallConverted(YbrPartial422LayoutBuffer(m_pBuffer, planar)) ? m_pBuffer : nullptr;
}
