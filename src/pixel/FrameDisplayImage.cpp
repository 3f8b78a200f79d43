// Ready-made 24-bit pictures of a frame (thumbnail strip, open dialogs, previews): the frame
// image mapped through its own window, the MONOCHROME1 inversion, the pixel padding value and
// its palette.
#include "pixel/FrameDisplayImage.h"

#include "pixel/DicomFile.h"
#include "pixel/BuiltinPalettes.h"
#include "pixel/MCImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

namespace {

// Both sides of a square thumbnail, and the longer side of any other.
constexpr int kThumbnailSide = 128;

// Callers add 0.5 before the call, so truncating here rounds halves up: 127.5 arrives as 128.0 and
// stays 128. The clamp comes before the cast because values outside the window give levels below 0
// or above 255, which a byte cannot hold.
uint8_t ClampLevel(double level)
{
    return uint8_t(std::clamp(std::trunc(level), 0.0, 255.0));
}

using Lut256 = std::array<uint8_t, 256>;

// The inversion is applied to the finished level, not to the stored value, so the window keeps its
// meaning: a value at the lower limit becomes 255 and one at the upper limit 0.
Lut256 BuildLut256(const CDisplayWindow& window, bool invert)
{
    Lut256 lut{};
    for (int k = 0; k < 256; ++k) {
        const uint8_t level = window.Level8(k);
        lut[size_t(k)] = invert ? uint8_t(255 - level) : level;
    }
    return lut;
}

void PutPixel(uint8_t* out, uint8_t red, uint8_t green, uint8_t blue)
{
    out[0] = red;
    out[1] = green;
    out[2] = blue;
}

// The window comes first and the palette second: the level, already inverted where needed, selects
// one of the four-byte palette entries.
void MapGrey8(const ImageBuffer& in, const Lut256& lut, const uint8_t* palette, uint8_t* out, int64_t count)
{
    const uint8_t* pixels = MCImage::GetBufferPixels(&in);
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* colour = palette + size_t(lut[pixels[i]]) * 4;
        PutPixel(out + i * 3, colour[0], colour[1], colour[2]);
    }
}

// The reverse order of MapGrey8: the stored byte picks a colour first, then the window acts on
// each of its channels.
void MapPalette8(const ImageBuffer& in, const Lut256& lut, uint8_t* out, int64_t count)
{
    const uint8_t* pixels = MCImage::GetBufferPixels(&in);
    const uint8_t* table = MCImage::GetBufferTable(&in);
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* colour = table + size_t(pixels[i]) * 4;
        PutPixel(out + i * 3, lut[colour[0]], lut[colour[1]], lut[colour[2]]);
    }
}

// 16-bit samples index the table by their raw value; values past its end take its last entry.
void MapPalette16(const ImageBuffer& in, const Lut256& lut, uint8_t* out, int64_t count)
{
    const auto* values = reinterpret_cast<const uint16_t*>(MCImage::GetBufferPixels(&in));
    const uint8_t* table = MCImage::GetBufferTable(&in);
    // A missing table counts as empty, which sends every pixel through the branch below and keeps
    // entries - 1 from wrapping around at 0.
    const uint32_t entries = table ? in.paletteEntries : 0;
    for (int64_t i = 0; i < count; ++i) {
        if (entries == 0) {
            PutPixel(out + i * 3, lut[0], lut[0], lut[0]);
            continue;
        }
        const uint8_t* colour = table + size_t(std::min<uint32_t>(values[i], entries - 1)) * 4;
        PutPixel(out + i * 3, lut[colour[0]], lut[colour[1]], lut[colour[2]]);
    }
}

// One level for every 16-bit pattern, so that each sample is a single lookup: the value is
// clamped into the image's range before its level is taken, and a padding sample shows the
// palette's first entry whatever the inversion (tested before any clamping); padding is null
// when the file has no padding value.
bool MapGrey16(const ImageBuffer& in, const CDisplayWindow& window, bool invert,
               const int* padding, const uint8_t* palette, uint8_t* out, int64_t count)
{
    std::unique_ptr<uint8_t[]> lut(new (std::nothrow) uint8_t[65536]);
    if (!lut)
        return false;
    const bool isSigned = in.isSigned != 0;
    // std::clamp needs its bounds in order, so the two are sorted instead of relying on the
    // buffer's fields.
    const int64_t low = std::min(in.minimum, in.maximum);
    const int64_t high = std::max(in.minimum, in.maximum);
    for (uint32_t pattern = 0; pattern < 65536; ++pattern) {
        // The table is indexed by bit pattern, so a signed image must reinterpret it: pattern
        // 0xFFFF stands for -1 there and for 65535 in an unsigned image.
        const int64_t value = isSigned ? int64_t(int16_t(uint16_t(pattern))) : int64_t(pattern);
        const uint8_t level = window.Level16(std::clamp(value, low, high));
        lut[pattern] = invert ? uint8_t(255 - level) : level;
    }
    // The cast keeps the low 16 bits, so a negative padding value finds its own pattern: -2000
    // marks entry 63536. This has to follow the loop, which would otherwise overwrite the entry.
    if (padding)
        lut[uint16_t(*padding)] = 0;
    const auto* values = reinterpret_cast<const uint16_t*>(MCImage::GetBufferPixels(&in));
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* colour = palette + size_t(lut[values[i]]) * 4;
        PutPixel(out + i * 3, colour[0], colour[1], colour[2]);
    }
    return true;
}

void MapColour(const ImageBuffer& in, const Lut256& lut, uint8_t* out, int64_t count)
{
    const uint8_t* pixels = MCImage::GetBufferPixels(&in);
    // Three or four bytes per pixel; the fourth byte of a 32-bit pixel is skipped.
    const int step = in.bits / 8;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* pixel = pixels + i * step;
        PutPixel(out + i * 3, lut[pixel[0]], lut[pixel[1]], lut[pixel[2]]);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDisplayWindow

CDisplayWindow::CDisplayWindow(int32_t centre, int32_t width, int32_t minimum, int32_t maximum)
{
    // Centre 40 and width 400 give the limits -159 and 241, and value 41 then lies halfway and
    // gets level 128. The sums are 64-bit so that extreme centres and widths cannot overflow.
    const int64_t lower = int64_t(centre) - width / 2 + 1;
    const int64_t upper = int64_t(centre) + width / 2 + 1;
    // Taking the smaller and the larger limit also copes with a negative width, which swaps them.
    // The cap keeps the lower limit below the image's largest value when the window lies above the
    // whole range.
    int64_t t = std::min(std::min(lower, upper), int64_t(maximum) - 1);
    int64_t u = std::max(lower, upper);
    // A width of 0 or 1 puts both limits at centre + 1. They must differ, because the level
    // methods divide by their distance.
    if (u == t)
        ++u;
    // For a window below the whole range, this lifts the upper limit past the smallest value:
    // limits 31 and 51 with minimum 100 become 31 and 101. It can only widen the distance, so
    // upper stays above lower.
    u = std::max(u, int64_t(minimum) + 1);
    m_nLower = t;
    m_nUpper = u;
}

// The limits land exactly on the ends: the lower one gives 0.5, truncated to 0, and the upper one
// 255.5, truncated to 255.
uint8_t CDisplayWindow::Level8(int64_t value) const
{
    const float quotient = float(value - m_nLower) / float(m_nUpper - m_nLower);
    const float product = quotient * 255.0f;
    return ClampLevel(double(product) + 0.5);
}

// Not interchangeable with Level8: the different precision of the product can move a value near a
// rounding boundary by one level.
uint8_t CDisplayWindow::Level16(int64_t value) const
{
    const float quotient = float(value - m_nLower) / float(m_nUpper - m_nLower);
    return ClampLevel(double(quotient) * 255.0 + 0.5);
}

// ---------------------------------------------------------------------------------------------
// CDicomFile display images

MCImage* CDicomFile::GetFrameDisplayImage(uint32_t frame)
{
    const MCImage* image = GetFrameImage(frame);
    if (!image || !image->m_pBuffer)
        return nullptr;
    const ImageBuffer& in = *image->m_pBuffer;
    ImageBuffer* buffer = MCImage::CreateRgb24Buffer(in.width, in.height);
    if (!buffer)
        return nullptr;
    auto* display = new (std::nothrow) MCImage(buffer);
    if (!display) {
        // No image holds the buffer yet, so it is freed by hand; after this point deleting the
        // image is the only clean-up.
        std::free(buffer);
        return nullptr;
    }
    uint8_t* out = MCImage::GetBufferPixels(buffer);
    const int64_t count = int64_t(in.width) * in.height;
    // Depths below 8 bits give 0 and skip the size check; the switch has no case for them, so
    // their pixels are not read.
    const int64_t bytesPerPixel = in.bits / 8;
    // A buffer whose header promises more pixels than it holds is not read.
    if (bytesPerPixel > 0 && count * bytesPerPixel > int64_t(in.pixelBytes))
        return display;
    const CDisplayWindow window(in.windowCentre, in.windowWidth, in.minimum, in.maximum);
    const bool invert = IsMonochrome1();
    switch (in.bits) {
    case 8:
        if (image->HasColorPalette())
            MapPalette8(in, BuildLut256(window, false), out, count);
        else
            MapGrey8(in, BuildLut256(window, invert), DisplayPaletteTable(image->m_nPalette), out, count);
        break;
    case 16:
        if (in.kind == kImageKindIndexed8 || in.kind == kImageKindIndexed16) {
            MapPalette16(in, BuildLut256(window, false), out, count);
        } else {
            // A pointer is passed on because 0 is a possible padding value and could not also mean
            // that there is none.
            int padding = 0;
            const bool padded = GetPixelPaddingValue(padding);
            if (!MapGrey16(in, window, invert, padded ? &padding : nullptr, DisplayPaletteTable(image->m_nPalette), out, count)) {
                delete display;
                return nullptr;
            }
        }
        break;
    case 24:
    case 32: MapColour(in, BuildLut256(window, invert), out, count); break;
    default: break;
    }
    return display;
}

MCImage* CDicomFile::GetFrameThumbnail(uint32_t frame)
{
    // The picture is separate from the frame image, so it stays valid when that image is dropped
    // below. Early returns delete it, and release() hands it to the caller on success.
    std::unique_ptr<MCImage> display(GetFrameDisplayImage(frame));
    if (!display)
        return nullptr;
    // A pass over many frames keeps one decoded frame at a time.
    if (m_bOnDemand)
        DropFrameImage(frame);
    if (!display->m_pBuffer || display->GetHeight() <= 0 || display->GetWidth() <= 0)
        return nullptr;
    const int width = display->GetWidth();
    const int height = display->GetHeight();
    if (width == height)
        return display->Resize(kThumbnailSide, kThumbnailSide, 1) ? display.release() : nullptr;
    // A 512 x 256 frame has ratio 2 and becomes 128 x 64; a 256 x 512 frame has ratio 0.5 and
    // becomes 64 x 128. At 1000 x 3 the height would round to 0, which the lower bound of 1
    // prevents.
    const double ratio = double(width) / double(height);
    // The short side keeps at least one pixel, however thin the frame.
    int newWidth = kThumbnailSide;
    int newHeight = kThumbnailSide;
    if (ratio > 1)
        newHeight = std::max(1, int(std::trunc(kThumbnailSide / ratio + 0.5)));
    else
        newWidth = std::max(1, int(std::trunc(ratio * kThumbnailSide + 0.5)));
    if (!display->Resize(newWidth, newHeight, 1) || !display->CenterOnThumbnailCanvas())
        return nullptr;
    return display.release();
}
