// Selection masks built from a picked value or colour, the statistics of a region and the
// read-out of one pixel.
#include "pixel/MCImage.h"
#include "pixel/MCImageInternal.h"
#include "pixel/MCRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Values of "no pixel counted": what the statistics always reported for an empty selection.
constexpr int kEmptyMin = 32767;
constexpr int kEmptyMax = -32768;

// An inclusive range of one colour component around a centre.
struct ComponentRange {
    int64_t low;
    int64_t high;
    bool Holds(int64_t v) const { return low <= v && v <= high; }
};

ComponentRange AroundComponent(int centre, int tolerance)
{
    return {std::max<int64_t>(int64_t(centre) - tolerance, 0), std::min<int64_t>(int64_t(centre) + tolerance, 255)};
}

struct ColourRanges {
    ComponentRange red, green, blue;
    bool Hold(const uint8_t* rgb) const { return red.Holds(rgb[0]) && green.Holds(rgb[1]) && blue.Holds(rgb[2]); }
};

ColourRanges AroundColour(uint8_t red, uint8_t green, uint8_t blue, int tolerance)
{
    return {AroundComponent(red, tolerance), AroundComponent(green, tolerance), AroundComponent(blue, tolerance)};
}

// A mask of the image's size with 255 where selected(pixel address) holds.
template <typename Selected>
uint8_t* BuildMask(const ImageBuffer* buffer, Selected selected)
{
    const int64_t count = imagebuffer::PixelCount(buffer);
    auto* mask = static_cast<uint8_t*>(std::malloc(size_t(std::max<int64_t>(count, 1))));
    if (!mask)
        return nullptr;
    const int bytesPerPixel = imagebuffer::BytesPerPixel(buffer->bits);
    const uint8_t* pixels = MCImage::GetBufferPixels(buffer);
    for (int64_t i = 0; i < count; ++i)
        mask[i] = selected(pixels + i * bytesPerPixel) ? 255 : 0;
    return mask;
}

// Masks for every depth: 8 bits compare the table colour of each pixel, 16 bits the sample,
// 24 and 32 bits the pixel's red, green and blue.
uint8_t* BuildRangeMask(const ImageBuffer* buffer, const ColourRanges& colour, int64_t sampleLow, int64_t sampleHigh)
{
    switch (buffer->bits) {
    case 8: {
        const uint8_t* table = MCImage::GetBufferTable(buffer);
        bool selected[256];
        for (int i = 0; i < 256; ++i)
            selected[i] = colour.Hold(table + i * 4);
        return BuildMask(buffer, [&](const uint8_t* p) { return selected[*p]; });
    }
    case 16: {
        const bool isSigned = buffer->isSigned != 0;
        return BuildMask(buffer, [&](const uint8_t* p) {
            const int64_t v = imagebuffer::ReadSample16(p, isSigned);
            return sampleLow <= v && v <= sampleHigh;
        });
    }
    case 24:
    case 32:
        return BuildMask(buffer, [&](const uint8_t* p) { return colour.Hold(p); });
    default:
        return nullptr;
    }
}

// Which pixels a statistic counts: everything, nothing, the cells of a mask of the image's
// size, or whatever the region answers for masks of another size.
class CountedPixels {
public:
    CountedPixels(const MCRegion* region, int width, int height)
        : m_pRegion(region)
    {
        if (!region) {
            m_bEverything = true;
        } else if (!region->HasMask()) {
            // Without a mask the region answers alike for every coordinate.
            m_bEverything = region->Contains(0, 0);
            m_bNothing = !m_bEverything;
        } else if (region->GetWidth() == width && region->GetHeight() == height) {
            m_pMask = region->GetMask();
        }
    }

    bool Nothing() const { return m_bNothing; }
    // Mask row for y, or null when Counts must ask per pixel.
    const uint8_t* MaskRow(int y, int width) const { return m_pMask ? m_pMask + int64_t(y) * width : nullptr; }
    bool Counts(const uint8_t* maskRow, int x, int y) const
    {
        if (m_bEverything)
            return true;
        if (maskRow)
            return maskRow[x] == 255 || maskRow[x] == 128;
        return m_pRegion->Contains(x, y);
    }

private:
    const MCRegion* m_pRegion = nullptr;
    const uint8_t* m_pMask = nullptr;
    bool m_bEverything = false;
    bool m_bNothing = false;
};

// The region that decides for minimum and maximum: none when it has no points or covers
// every pixel.
const MCRegion* PartialRegion(const MCRegion* region)
{
    if (region && region->GetPointCount() > 0 && region->GetPixelCount() != region->GetCellCount())
        return region;
    return nullptr;
}

// Calls visit(v) with the statistic value of every counted pixel; false when the buffer
// cannot be read (null, unsupported depth, inconsistent size).
template <typename Visit>
bool VisitCountedValues(const ImageBuffer* buffer, const MCRegion* region, Visit visit)
{
    if (!imagebuffer::HasConsistentSize(buffer))
        return false;
    const int width = buffer->width, height = buffer->height;
    const CountedPixels counted(region, width, height);
    if (counted.Nothing())
        return true;
    const int bytesPerPixel = imagebuffer::BytesPerPixel(buffer->bits);
    const uint8_t* pixels = MCImage::GetBufferPixels(buffer);
    const int64_t rowBytes = MCImage::GetRowBytes(buffer);
    auto eachPixel = [&](auto valueOf) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = pixels + y * rowBytes;
            const uint8_t* maskRow = counted.MaskRow(y, width);
            for (int x = 0; x < width; ++x)
                if (counted.Counts(maskRow, x, y))
                    visit(valueOf(row + int64_t(x) * bytesPerPixel));
        }
    };
    switch (buffer->bits) {
    case 8: {
        int value[256];
        const uint8_t* table = MCImage::GetBufferTable(buffer);
        const bool colour = MCImage::HasPaletteTable(buffer);
        for (int i = 0; i < 256; ++i)
            value[i] = colour ? MCImage::Luminance(table[i * 4], table[i * 4 + 1], table[i * 4 + 2]) : i;
        eachPixel([&](const uint8_t* p) { return value[*p]; });
        break;
    }
    case 16: {
        const bool isSigned = buffer->isSigned != 0;
        const int floor = buffer->minimum;
        eachPixel([&](const uint8_t* p) { return std::max(imagebuffer::ReadSample16(p, isSigned), floor); });
        break;
    }
    case 24:
    case 32:
        eachPixel([](const uint8_t* p) { return int(MCImage::Luminance(p[0], p[1], p[2])); });
        break;
    default:
        return false;
    }
    return true;
}

// The smallest or largest counted value. It starts from the first counted value, so that no
// start value caps the result (unsigned samples reach 65535); when nothing counts it is the
// value an empty selection always reported.
template <typename Better>
int RegionExtreme(const ImageBuffer* buffer, const MCRegion* region, int whenEmpty, Better better)
{
    if (!buffer)
        return 0;
    bool any = false;
    int extreme = whenEmpty;
    VisitCountedValues(buffer, PartialRegion(region), [&](int v) {
        if (!any || better(v, extreme))
            extreme = v;
        any = true;
    });
    return extreme;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Masks

uint8_t* MCImage::BuildColorRangeMask(const ImageBuffer* buffer, int value, uint8_t red, uint8_t green,
                                      uint8_t blue, int tolerance)
{
    if (!imagebuffer::HasConsistentSize(buffer))
        return nullptr;
    return BuildRangeMask(buffer, AroundColour(red, green, blue, tolerance), int64_t(value) - tolerance,
                          int64_t(value) + tolerance);
}

uint8_t* MCImage::BuildSimilarValueMask(const ImageBuffer* buffer, unsigned x, unsigned y, int tolerance)
{
    if (!imagebuffer::HasConsistentSize(buffer))
        return nullptr;
    if (x >= unsigned(buffer->width) || y >= unsigned(buffer->height))
        return nullptr;
    const int bytesPerPixel = imagebuffer::BytesPerPixel(buffer->bits);
    const uint8_t* seed = GetBufferPixels(buffer) + (int64_t(y) * buffer->width + x) * bytesPerPixel;
    switch (buffer->bits) {
    case 8: {
        const uint8_t* entry = GetBufferTable(buffer) + *seed * 4;
        return BuildRangeMask(buffer, AroundColour(entry[0], entry[1], entry[2], tolerance), 0, -1);
    }
    case 16: {
        const int64_t v = imagebuffer::ReadSample16(seed, buffer->isSigned != 0);
        return BuildRangeMask(buffer, {}, v - tolerance, v + tolerance);
    }
    case 24:
    case 32:
        return BuildRangeMask(buffer, AroundColour(seed[0], seed[1], seed[2], tolerance), 0, -1);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Statistics

int MCImage::GetRegionMin(const ImageBuffer* buffer, const MCRegion* region) const
{
    return RegionExtreme(buffer, region, kEmptyMin, [](int v, int best) { return v < best; });
}

int MCImage::GetRegionMax(const ImageBuffer* buffer, const MCRegion* region) const
{
    return RegionExtreme(buffer, region, kEmptyMax, [](int v, int best) { return v > best; });
}

double MCImage::GetRegionMean(const ImageBuffer* buffer, const MCRegion* region) const
{
    if (!buffer)
        return 0;
    double sum = 0;
    int64_t n = 0;
    VisitCountedValues(buffer, region, [&](int v) {
        sum += v;
        ++n;
    });
    return n ? sum / double(n) : 0.0;
}

double MCImage::GetRegionStdDev(const ImageBuffer* buffer, const MCRegion* region) const
{
    if (!buffer)
        return 0;
    const double mean = GetRegionMean(buffer, region);
    double sum = 0;
    int64_t n = 0;
    VisitCountedValues(buffer, region, [&](int v) {
        const double d = v - mean;
        sum += d * d;
        ++n;
    });
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Pixel read-out

bool MCImage::GetPixelValue(const ImageBuffer* buffer, int x, int y, int* value, uint8_t* red, uint8_t* green,
                            uint8_t* blue) const
{
    int v = 0;
    uint8_t r = 0, g = 0, b = 0;
    auto deliver = [&] {
        if (value)
            *value = v;
        if (red)
            *red = r;
        if (green)
            *green = g;
        if (blue)
            *blue = b;
    };
    if (!imagebuffer::HasConsistentSize(buffer) || x < 0 || y < 0 || x >= buffer->width || y >= buffer->height) {
        deliver();
        return IsColorBuffer(buffer);
    }
    const int bytesPerPixel = imagebuffer::BytesPerPixel(buffer->bits);
    const uint8_t* p = GetBufferPixels(buffer) + (int64_t(y) * buffer->width + x) * bytesPerPixel;
    auto takeEntry = [&](const uint8_t* entry) {
        r = entry[0];
        g = entry[1];
        b = entry[2];
    };
    switch (buffer->bits) {
    case 8:
        v = *p;
        if (IsColorBuffer(buffer))
            takeEntry(GetBufferTable(buffer) + v * 4);
        break;
    case 16:
        if (buffer->kind == kImageKindIndexed8 || buffer->kind == kImageKindIndexed16) {
            v = imagebuffer::ReadSample16(p, false);
            // Without a table there is no entry to show: the sample stands alone.
            if (buffer->paletteEntries > 0) {
                v = std::min<int64_t>(v, int64_t(buffer->paletteEntries) - 1);
                takeEntry(GetBufferTable(buffer) + int64_t(v) * 4);
            }
        } else {
            v = imagebuffer::ReadSample16(p, buffer->isSigned != 0);
        }
        break;
    case 24:
    case 32:
        takeEntry(p);
        v = Luminance(r, g, b);
        break;
    default:
        break;
    }
    deliver();
    return IsColorBuffer(buffer);
}
