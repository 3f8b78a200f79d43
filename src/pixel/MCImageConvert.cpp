// Depth conversions, the window grey mapping, colour tables and the colour quantiser.
#include "pixel/MCImage.h"
#include "pixel/MCImageInternal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using imagebuffer::HasConsistentSize;
using imagebuffer::PixelCount;
using imagebuffer::ReadSample16;
using imagebuffer::WriteSample16;

// Tells samples that are positions in the colour table from grey ones. The 16-bit conversions
// branch on it, because the display window applies to grey values only.
bool IsIndexedKind(const ImageBuffer* buffer)
{
    return buffer->kind == kImageKindIndexed8 || buffer->kind == kImageKindIndexed16;
}

// The null test comes first, so callers can pass a null buffer and get false. The conversions use
// this as their entry check and return null before allocating anything.
bool HasDepth(const ImageBuffer* buffer, int bits)
{
    return buffer && buffer->bits == bits && HasConsistentSize(buffer);
}

bool IsRgbBuffer(const ImageBuffer* buffer)
{
    return buffer && (buffer->bits == 24 || buffer->bits == 32) && HasConsistentSize(buffer);
}

// The grey level of every possible 16-bit sample under the buffer's display window. The width
// counts as at least 1 (a negative width would otherwise wrap to a huge unsigned half), so
// width 0 and 1 both give lo = centre + 1 and hi = centre: a backwards mapping, kept as such.
class WindowGreyLookup {
public:
    // Works out the level of all 65536 sample words up front, so the pixel loops do one array read
    // instead of a division. It has to succeed before Level is called, because Level reads the
    // array without checking it.
    bool Build(const ImageBuffer* buffer)
    {
        m_levels.reset(new (std::nothrow) uint8_t[65536]);
        if (!m_levels)
            return false;
        m_signed = buffer->isSigned != 0;
        const int64_t width = std::max<int64_t>(buffer->windowWidth, 1);
        const int64_t half = width / 2;
        // Window 128/256 gives half = 128, lo = 1 and hi = 256, so 1 maps to 0 and 256 to 255. The
        // 64-bit sums keep extreme centres and widths from overflowing.
        const int64_t lo = int64_t(buffer->windowCentre) - half + 1;
        const int64_t hi = int64_t(buffer->windowCentre) + half;
        // The span equals 2 * half - 1, which is odd and therefore never 0, so the division below
        // needs no zero check. With half = 0 it is -1.
        const float span = float(hi - lo);
        for (int word = 0; word < 65536; ++word) {
            // The array is indexed by the raw word, and the sign is applied to the value here. For
            // a signed buffer word 0xFFFF stands for -1, for an unsigned one for 65535.
            const int64_t v = m_signed ? int64_t(int16_t(uint16_t(word))) : int64_t(word);
            const float ratio = float(v - lo) / span;
            const float scaled = ratio * 255.0f;
            // Adding 0.5 and truncating rounds a positive value to the nearest level: 99.6 becomes
            // 100.
            const double level = std::trunc(double(scaled) + 0.5);
            // Clamping happens while the level is still a double, because converting an
            // out-of-range floating value to uint8_t is undefined. Values below the window end at
            // 0 and those above it at 255.
            m_levels[word] = uint8_t(std::clamp(level, 0.0, 255.0));
        }
        return true;
    }

    uint8_t Level(const uint8_t* sample) const
    {
        // Joins the two bytes low byte first, which also works at an odd address. The result is
        // the unsigned raw word even for signed buffers, matching the way Build filled the array.
        return m_levels[uint16_t(sample[0] | (sample[1] << 8))];
    }

private:
    std::unique_ptr<uint8_t[]> m_levels;
    bool m_signed = false;
};

// The colour-table entry a 16-bit indexed sample names; a sample at or beyond the entry count
// takes the last entry, and a table without entries gives black.
const uint8_t* IndexedEntry(const ImageBuffer* buffer, const uint8_t* sample)
{
    // Static because its address is returned and must outlive the call.
    static const uint8_t black[4] = {0, 0, 0, 0};
    const uint32_t entries = buffer->paletteEntries;
    if (entries == 0)
        return black;
    // The zero test above has to come first, since entries - 1 would wrap for an unsigned 0 and
    // the limit would be lost. With 256 entries, sample 300 takes entry 255.
    const uint32_t index = std::min<uint32_t>(uint32_t(ReadSample16(sample, false)), entries - 1);
    return MCImage::GetBufferTable(buffer) + size_t(index) * 4;
}

// The colour table is left for the caller: ToIndexed16Buffer copies one or writes a grey ramp, and
// QuantizeTo16Buffer lets the quantiser fill it. The caller also owns the returned block.
ImageBuffer* CreateIndexed16Buffer(int width, int height)
{
    ImageBuffer* result = imagebuffer::Allocate(width, height, 16, 256);
    if (!result)
        return nullptr;
    result->kind = kImageKindIndexed16;
    result->windowCentre = 128;
    result->windowWidth = 256;
    result->maximum = 255;
    return result;
}

// Last step of most conversions. It has to run after the pixels are written, because the range is
// taken from them, and it lets a null result through unchanged.
ImageBuffer* Finish(ImageBuffer* result)
{
    if (result)
        MCImage::UpdateMinMax(result);
    return result;
}

// 16 bits to a colour depth: indexed samples take their table colour, grey ones W(v).
ImageBuffer* ColourFrom16(const ImageBuffer* buffer, int bits)
{
    if (!HasDepth(buffer, 16))
        return nullptr;
    ImageBuffer* result = bits == 24 ? MCImage::CreateRgb24Buffer(buffer->width, buffer->height)
                                     : MCImage::CreateRgb32Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    const int stride = bits / 8;
    const int64_t count = PixelCount(buffer);
    const uint8_t* in = MCImage::GetBufferPixels(buffer);
    uint8_t* out = MCImage::GetBufferPixels(result);
    if (IsIndexedKind(buffer)) {
        // Writes three bytes but advances by the stride, so in 32-bit output the fourth byte keeps
        // the value it had when the buffer was created.
        for (int64_t i = 0; i < count; ++i, out += stride) {
            const uint8_t* entry = IndexedEntry(buffer, in + i * 2);
            out[0] = entry[0];
            out[1] = entry[1];
            out[2] = entry[2];
        }
    } else {
        WindowGreyLookup lookup;
        if (!lookup.Build(buffer)) {
            // The result is a raw malloc'd block with no owner object, so each early return after
            // its creation has to free it.
            std::free(result);
            return nullptr;
        }
        for (int64_t i = 0; i < count; ++i, out += stride)
            out[0] = out[1] = out[2] = lookup.Level(in + i * 2);
    }
    return Finish(result);
}

// 8 bits to a colour depth: each pixel becomes its table entry (the fourth byte for 32 bits).
ImageBuffer* ColourFrom8(const ImageBuffer* buffer, int bits)
{
    if (!HasDepth(buffer, 8))
        return nullptr;
    ImageBuffer* result = bits == 24 ? MCImage::CreateRgb24Buffer(buffer->width, buffer->height)
                                     : MCImage::CreateRgb32Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    const int stride = bits / 8;
    const int64_t count = PixelCount(buffer);
    const uint8_t* table = MCImage::GetBufferTable(buffer);
    const uint8_t* in = MCImage::GetBufferPixels(buffer);
    uint8_t* out = MCImage::GetBufferPixels(result);
    // The copy length equals the output stride, so 24-bit output takes bytes 0 to 2 of a four-byte
    // table entry and 32-bit output takes all four.
    for (int64_t i = 0; i < count; ++i, out += stride)
        std::memcpy(out, table + size_t(in[i]) * 4, size_t(stride));
    return Finish(result);
}

// 8, 24 or 32 bits to 16-bit grey through the grey table, window 127/256, range 0..255.
ImageBuffer* Grey16FromTableGrey(const ImageBuffer* buffer, int bits)
{
    if (!HasDepth(buffer, bits))
        return nullptr;
    // The table has to be built before the first TableGrey call in the loops below.
    BuildRgbToGreyTable();
    ImageBuffer* result = MCImage::CreateGrey16Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    // Through WindowGreyLookup this window gives lo = 127 - 128 + 1 = 0 and hi = 127 + 128 = 255,
    // so each grey 0 to 255 maps to itself.
    result->windowCentre = 127;
    result->windowWidth = 256;
    // The range is set to the fixed limits of an 8-bit grey, not to the values found in the
    // picture. That is why this function returns the result directly instead of going through
    // Finish.
    result->minimum = 0;
    result->maximum = 255;
    const int64_t count = PixelCount(buffer);
    const uint8_t* in = MCImage::GetBufferPixels(buffer);
    uint8_t* out = MCImage::GetBufferPixels(result);
    if (bits == 8) {
        const uint8_t* table = MCImage::GetBufferTable(buffer);
        for (int64_t i = 0; i < count; ++i) {
            const uint8_t* entry = table + size_t(in[i]) * 4;
            WriteSample16(out + i * 2, MCImage::TableGrey(entry[0], entry[1], entry[2]));
        }
    } else {
        const int stride = bits / 8;
        for (int64_t i = 0; i < count; ++i, in += stride)
            WriteSample16(out + i * 2, MCImage::TableGrey(in[0], in[1], in[2]));
    }
    return result;
}

// 24 <-> 32 bits: red, green and blue copied; a fourth byte is dropped or added as 0.
ImageBuffer* RepackRgb(const ImageBuffer* buffer, int fromBits, int toBits)
{
    if (!HasDepth(buffer, fromBits))
        return nullptr;
    ImageBuffer* result = toBits == 24 ? MCImage::CreateRgb24Buffer(buffer->width, buffer->height)
                                       : MCImage::CreateRgb32Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    const int64_t count = PixelCount(buffer);
    const int inStride = fromBits / 8;
    const int outStride = toBits / 8;
    const uint8_t* in = MCImage::GetBufferPixels(buffer);
    uint8_t* out = MCImage::GetBufferPixels(result);
    // The length is 3 in both directions while each side moves by its own stride. Pixel 2 going
    // from 24 to 32 bits is read at byte 6 and written at byte 8.
    for (int64_t i = 0; i < count; ++i)
        std::memcpy(out + i * outStride, in + i * inStride, 3);
    return Finish(result);
}

// Quantisation of a 24- or 32-bit picture into 256 table entries and one index per pixel.
class ColourQuantizer {
public:
    // Fills table (256 entries) and calls store(pixel, index) for every pixel. False when a
    // scratch allocation fails (the caller then frees its result).
    template <typename Store>
    bool Run(const ImageBuffer* buffer, uint8_t* table, Store store)
    {
        // The std::vector scratch data reports a failed allocation by throwing. Turning that into
        // false lets the caller free its raw result, which would leak if the exception passed
        // through it.
        try {
            return Quantize(buffer, table, store);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    template <typename Store>
    bool Quantize(const ImageBuffer* buffer, uint8_t* table, Store store)
    {
        // These three members are set before anything else because ColourAt and both table
        // builders read them.
        m_stride = buffer->bits / 8;
        m_count = PixelCount(buffer);
        m_pixels = MCImage::GetBufferPixels(buffer);

        // One bit for each possible 24-bit colour: 2^18 words of 64 bits make 2^24 bits, or 2 MB,
        // whatever the picture size.
        std::vector<uint64_t> present(size_t(1) << 18);
        for (int64_t i = 0; i < m_count; ++i) {
            const uint32_t colour = ColourAt(i);
            // The upper 18 bits of the colour choose the word and the lower 6 the bit. Colour 65
            // sets bit 1 of word 1.
            present[colour >> 6] |= uint64_t(1) << (colour & 63);
        }
        int64_t distinct = 0;
        for (uint64_t word : present)
            distinct += std::popcount(word);
        // With at most 256 distinct colours each gets its own entry and nothing is lost.
        // ExactTable depends on this limit, since its positions must fit a uint8_t and its entries
        // the 256-entry table.
        if (distinct <= 256)
            return ExactTable(present, table, store);
        return HistogramTable(table, store);
    }

    uint32_t ColourAt(int64_t i) const
    {
        const uint8_t* p = m_pixels + i * m_stride;
        // The first byte goes into the highest bits, and a fourth byte of a 32-bit pixel is
        // ignored, so pixels differing only there count as one colour.
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }

    // Keeps the upper four bits of each component, giving 4096 bins. Colour (200, 100, 50) becomes
    // 12 * 256 + 6 * 16 + 3 = 3171, or 0xC63.
    static int BinOf(uint32_t colour)
    {
        const int r = int(colour >> 16) & 0xFF;
        const int g = int(colour >> 8) & 0xFF;
        const int b = int(colour) & 0xFF;
        return (r / 16) * 256 + (g / 16) * 16 + b / 16;
    }

    template <typename Store>
    bool ExactTable(const std::vector<uint64_t>& present, uint8_t* table, Store store)
    {
        std::vector<uint32_t> colours;
        colours.reserve(256);
        // Walking the words upwards, and the bits of each word from the lowest, yields the colours
        // in ascending order. The binary search below needs that order.
        for (size_t w = 0; w < present.size(); ++w) {
            uint64_t word = present[w];
            while (word) {
                const int bit = std::countr_zero(word);
                colours.push_back(uint32_t(w * 64 + size_t(bit)));
                // Clears the lowest set bit, so the inner loop runs once per colour present and
                // not 64 times.
                word &= word - 1;
            }
        }
        // The ramp goes in first and the colours overwrite its start, so entries past the last
        // colour keep their grey. With 10 colours, entries 10 to 255 stay as the ramp wrote them.
        imagebuffer::FillGreyRamp(table);
        for (size_t k = 0; k < colours.size(); ++k) {
            table[k * 4 + 0] = uint8_t(colours[k] >> 16);
            table[k * 4 + 1] = uint8_t(colours[k] >> 8);
            table[k * 4 + 2] = uint8_t(colours[k]);
            table[k * 4 + 3] = 0;
        }
        for (int64_t i = 0; i < m_count; ++i) {
            // Each pixel's colour was marked in the bit set, so the search finds an exact match
            // and its position is the table index.
            const auto found = std::lower_bound(colours.begin(), colours.end(), ColourAt(i));
            store(i, uint8_t(found - colours.begin()));
        }
        return true;
    }

    template <typename Store>
    bool HistogramTable(uint8_t* table, Store store)
    {
        // Counts are 64-bit, like the pixel count, so one bin can hold the whole picture.
        std::vector<int64_t> histogram(4096);
        for (int64_t i = 0; i < m_count; ++i)
            ++histogram[size_t(BinOf(ColourAt(i)))];

        // Only bins that occur are listed, in ascending order. This shortens the pick loop and the
        // nearest-entry loop, and the order settles ties below.
        std::vector<int> listed;
        for (int bin = 0; bin < 4096; ++bin) {
            if (histogram[size_t(bin)] > 0)
                listed.push_back(bin);
        }

        // The most populous bins, one at a time; a picked bin drops out. Once no bin has a
        // count left every further pick is bin 0.
        std::vector<int64_t> remaining(histogram);
        int16_t picks[256];
        for (int k = 0; k < 256; ++k) {
            int best = -1;
            int64_t bestCount = 0;
            for (int bin : listed) {
                // The strict comparison leaves equal counts to the bin listed first, the lowest
                // number. Starting from 0 also skips bins already picked, whose count was cleared.
                if (remaining[size_t(bin)] > bestCount) {
                    best = bin;
                    bestCount = remaining[size_t(bin)];
                }
            }
            if (best < 0) {
                // More than 256 colours can still fall into fewer than 256 bins, as a single bin
                // covers 16 * 16 * 16 = 4096 colours. The remaining places are then filled with
                // bin 0.
                picks[k] = 0;
            } else {
                picks[k] = int16_t(best);
                remaining[size_t(best)] = 0;
            }
        }
        // Sorting must come before the table and the bin mapping are made, because both use the
        // position in picks as the entry number.
        SortPaletteBins(picks);

        for (int k = 0; k < 256; ++k) {
            // Each entry is the low corner of its bin, not an average of the pixels in it. Bin
            // 0xC63 gives (192, 96, 48), so a pixel of (200, 100, 50) is shown slightly darker.
            table[k * 4 + 0] = uint8_t(((picks[k] >> 8) & 0xF) * 16);
            table[k * 4 + 1] = uint8_t(((picks[k] >> 4) & 0xF) * 16);
            table[k * 4 + 2] = uint8_t((picks[k] & 0xF) * 16);
            table[k * 4 + 3] = 0;
        }

        // Slots of bins that don't occur stay 0 and are not read, because each pixel looks up a
        // bin that was listed.
        uint8_t entryOfBin[4096] = {};
        for (int bin : listed) {
            int bestEntry = 0;
            // Any real distance is smaller: three components differing by at most 15 steps of 16
            // add up to 720.
            int bestDistance = 1 << 30;
            for (int k = 0; k < 256; ++k) {
                const int distance = std::abs(((bin >> 8) & 0xF) - ((picks[k] >> 8) & 0xF)) * 16 +
                                     std::abs(((bin >> 4) & 0xF) - ((picks[k] >> 4) & 0xF)) * 16 +
                                     std::abs((bin & 0xF) - (picks[k] & 0xF)) * 16;
                // A picked bin finds itself at distance 0. The strict comparison keeps the lowest
                // entry among equals, which also settles repeated bin 0 entries.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    bestEntry = k;
                }
            }
            entryOfBin[bin] = uint8_t(bestEntry);
        }
        // The nearest entry was found once per bin, so each pixel costs only one lookup here.
        for (int64_t i = 0; i < m_count; ++i)
            store(i, entryOfBin[BinOf(ColourAt(i))]);
        return true;
    }

    const uint8_t* m_pixels = nullptr;
    int m_stride = 0;
    int64_t m_count = 0;
};

} // namespace

// Ascending exchange sort in place. After pass i, bins[i] holds the smallest value of the rest, so
// equal bins end up side by side. The count is fixed at 256, and the caller must supply that many.
void SortPaletteBins(int16_t bins[256])
{
    for (int i = 0; i < 256; ++i) {
        for (int j = i + 1; j < 256; ++j) {
            if (bins[j] < bins[i])
                std::swap(bins[i], bins[j]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Static forms

ImageBuffer* MCImage::WindowToGrey8Buffer(const ImageBuffer* buffer)
{
    if (!HasDepth(buffer, 16))
        return nullptr;
    ImageBuffer* result = CreateGrey8Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    const int64_t count = PixelCount(buffer);
    const uint8_t* in = GetBufferPixels(buffer);
    uint8_t* out = GetBufferPixels(result);
    // Indexed samples are table positions, so the window is skipped and the grey comes from the
    // entry's colour. Grey samples go through the window instead.
    if (IsIndexedKind(buffer)) {
        BuildRgbToGreyTable();
        for (int64_t i = 0; i < count; ++i) {
            const uint8_t* entry = IndexedEntry(buffer, in + i * 2);
            out[i] = TableGrey(entry[0], entry[1], entry[2]);
        }
    } else {
        WindowGreyLookup lookup;
        if (!lookup.Build(buffer)) {
            std::free(result);
            return nullptr;
        }
        for (int64_t i = 0; i < count; ++i)
            out[i] = lookup.Level(in + i * 2);
    }
    return Finish(result);
}

// Keeps the depth: a 24- or 32-bit picture comes back at the same depth with three equal
// components. The input isn't changed, since the work is done on a duplicate.
ImageBuffer* MCImage::DesaturateBuffer(const ImageBuffer* buffer)
{
    if (!IsRgbBuffer(buffer))
        return nullptr;
    ImageBuffer* result = DuplicateBuffer(buffer, nullptr);
    if (!result)
        return nullptr;
    const int stride = buffer->bits / 8;
    const int64_t count = PixelCount(buffer);
    uint8_t* p = GetBufferPixels(result);
    // Luminance reads all three bytes before any is overwritten, so working in place gives the
    // right grey. A fourth byte stays as duplicated.
    for (int64_t i = 0; i < count; ++i, p += stride)
        p[0] = p[1] = p[2] = Luminance(p[0], p[1], p[2]);
    return Finish(result);
}

ImageBuffer* MCImage::MonochromeBuffer(const ImageBuffer* buffer)
{
    if (!buffer || !HasConsistentSize(buffer))
        return nullptr;
    if (buffer->bits == 16)
        return DuplicateBuffer(buffer, nullptr);
    if (buffer->bits == 8) {
        ImageBuffer* result = DuplicateBuffer(buffer, nullptr);
        // Only the table of the copy is replaced and the indices stay the same, so a pixel with
        // index 7 shows ramp entry 7 whatever colour it had before.
        if (result && IsColorBuffer(buffer))
            imagebuffer::FillGreyRamp(GetBufferTable(result));
        return result;
    }
    // 16- and 8-bit buffers have returned by now, so the pixels from here on are read as three
    // components plus an optional fourth byte.
    BuildRgbToGreyTable();
    ImageBuffer* result = CreateGrey8Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    const int stride = buffer->bits / 8;
    const int64_t count = PixelCount(buffer);
    const uint8_t* in = GetBufferPixels(buffer);
    uint8_t* out = GetBufferPixels(result);
    for (int64_t i = 0; i < count; ++i, in += stride)
        out[i] = TableGrey(in[0], in[1], in[2]);
    return Finish(result);
}

ImageBuffer* MCImage::Grey16From8Buffer(const ImageBuffer* buffer)
{
    return Grey16FromTableGrey(buffer, 8);
}

ImageBuffer* MCImage::Grey16FromRgb24Buffer(const ImageBuffer* buffer)
{
    return Grey16FromTableGrey(buffer, 24);
}

ImageBuffer* MCImage::Grey16FromRgb32Buffer(const ImageBuffer* buffer)
{
    return Grey16FromTableGrey(buffer, 32);
}

ImageBuffer* MCImage::Rgb24From8Buffer(const ImageBuffer* buffer)
{
    return ColourFrom8(buffer, 24);
}

ImageBuffer* MCImage::Rgb32From8Buffer(const ImageBuffer* buffer)
{
    return ColourFrom8(buffer, 32);
}

ImageBuffer* MCImage::Rgb24From16Buffer(const ImageBuffer* buffer)
{
    return ColourFrom16(buffer, 24);
}

ImageBuffer* MCImage::Rgb32From16Buffer(const ImageBuffer* buffer)
{
    return ColourFrom16(buffer, 32);
}

ImageBuffer* MCImage::Rgb24FromRgb32Buffer(const ImageBuffer* buffer)
{
    return RepackRgb(buffer, 32, 24);
}

ImageBuffer* MCImage::Rgb32FromRgb24Buffer(const ImageBuffer* buffer)
{
    return RepackRgb(buffer, 24, 32);
}

ImageBuffer* MCImage::ToIndexed16Buffer(const ImageBuffer* buffer)
{
    if (!buffer || !HasConsistentSize(buffer))
        return nullptr;
    // Colour depths go to the quantiser before anything is allocated here, as it creates its own
    // result.
    if (buffer->bits == 24 || buffer->bits == 32)
        return QuantizeTo16Buffer(buffer);
    if (buffer->bits == 16 && IsIndexedKind(buffer))
        return DuplicateBuffer(buffer, nullptr);

    ImageBuffer* result = CreateIndexed16Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    const int64_t count = PixelCount(buffer);
    const uint8_t* in = GetBufferPixels(buffer);
    uint8_t* out = GetBufferPixels(result);
    if (buffer->bits == 8) {
        // Table and indices are both carried over, so each pixel keeps its colour and only the
        // sample width grows from one byte to two.
        std::memcpy(GetBufferTable(result), GetBufferTable(buffer), kPaletteTableBytes);
        for (int64_t i = 0; i < count; ++i)
            WriteSample16(out + i * 2, in[i]);
    } else {
        // The windowed level of each grey sample becomes its index into this ramp. The original
        // 16-bit values aren't kept.
        imagebuffer::FillGreyRamp(GetBufferTable(result));
        WindowGreyLookup lookup;
        if (!lookup.Build(buffer)) {
            std::free(result);
            return nullptr;
        }
        for (int64_t i = 0; i < count; ++i)
            WriteSample16(out + i * 2, lookup.Level(in + i * 2));
    }
    return Finish(result);
}

ImageBuffer* MCImage::QuantizeTo8Buffer(const ImageBuffer* buffer)
{
    if (!IsRgbBuffer(buffer))
        return nullptr;
    ImageBuffer* result = CreateGrey8Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    // The buffer starts as an 8-bit grey one and is marked as indexed here. The quantiser then
    // overwrites all 256 entries of its table.
    result->kind = kImageKindIndexed8;
    uint8_t* out = GetBufferPixels(result);
    ColourQuantizer quantizer;
    if (!quantizer.Run(buffer, GetBufferTable(result),
                       [out](int64_t i, uint8_t index) { out[i] = index; })) {
        std::free(result);
        return nullptr;
    }
    return Finish(result);
}

ImageBuffer* MCImage::QuantizeTo16Buffer(const ImageBuffer* buffer)
{
    if (!IsRgbBuffer(buffer))
        return nullptr;
    ImageBuffer* result = CreateIndexed16Buffer(buffer->width, buffer->height);
    if (!result)
        return nullptr;
    uint8_t* out = GetBufferPixels(result);
    ColourQuantizer quantizer;
    // The store callback is the only difference from the 8-bit form: the same index, 0 to 255, is
    // written as a two-byte sample.
    if (!quantizer.Run(buffer, GetBufferTable(result),
                       [out](int64_t i, uint8_t index) { WriteSample16(out + i * 2, index); })) {
        std::free(result);
        return nullptr;
    }
    return Finish(result);
}

ImageBuffer* MCImage::To8BitBuffer(const ImageBuffer* buffer)
{
    if (!buffer || !HasConsistentSize(buffer))
        return nullptr;
    switch (buffer->bits) {
    case 8: return DuplicateBuffer(buffer, nullptr);
    case 16: return WindowToGrey8Buffer(buffer);
    // Depths other than 24 and 32 also land here and give null, because QuantizeTo8Buffer checks
    // the depth itself.
    default: return QuantizeTo8Buffer(buffer);
    }
}

ImageBuffer* MCImage::ApplyPaletteTableBuffer(const ImageBuffer* buffer,
                                              const uint8_t table[kPaletteTableBytes])
{
    // Checked before the conversion, so a null table costs no allocation.
    if (!table)
        return nullptr;
    ImageBuffer* result = To8BitBuffer(buffer);
    // The table is swapped after the conversion without matching colours again: a pixel with index
    // k now shows entry k of the given table.
    if (result)
        std::memcpy(GetBufferTable(result), table, kPaletteTableBytes);
    return result;
}

// ---------------------------------------------------------------------------------------------
// In-place members

bool MCImage::SetPaletteTable(const uint8_t table[kPaletteTableBytes])
{
    // The new buffer is complete before ReplaceBuffer is called, so the current one is still there
    // to be read from.
    return ReplaceBuffer(ApplyPaletteTableBuffer(m_pBuffer, table));
}

int64_t MCImage::ConvertToGrey()
{
    if (!m_pBuffer)
        return 0;
    switch (m_pBuffer->bits) {
    // An 8-bit image counts as converted whatever its table holds; it stays untouched and its
    // current size is returned.
    case 8: return m_nBufferSize;
    case 16: return InstallConverted(WindowToGrey8Buffer(m_pBuffer));
    case 24:
    // Colour images keep their depth and only lose their colour, while the 16-bit case above drops
    // to 8 bits.
    case 32: return InstallConverted(DesaturateBuffer(m_pBuffer));
    default: return 0;
    }
}

int64_t MCImage::ConvertTo16Bit()
{
    if (!m_pBuffer)
        return 0;
    switch (m_pBuffer->bits) {
    case 8: return InstallConverted(Grey16From8Buffer(m_pBuffer));
    // Already 16 bits, so nothing is converted, and an indexed image stays indexed.
    case 16: return m_nBufferSize;
    case 24: return InstallConverted(Grey16FromRgb24Buffer(m_pBuffer));
    case 32: return InstallConverted(Grey16FromRgb32Buffer(m_pBuffer));
    default: return 0;
    }
}

int64_t MCImage::ConvertToRgb24()
{
    if (!m_pBuffer)
        return 0;
    switch (m_pBuffer->bits) {
    case 8: return InstallConverted(Rgb24From8Buffer(m_pBuffer));
    // An indexed image takes its table colours here, a grey one the levels of its current display
    // window. The window therefore has to be set before the call.
    case 16: return InstallConverted(Rgb24From16Buffer(m_pBuffer));
    case 24: return m_nBufferSize;
    case 32: return InstallConverted(Rgb24FromRgb32Buffer(m_pBuffer));
    default: return 0;
    }
}

int64_t MCImage::ConvertToRgb32()
{
    if (!m_pBuffer)
        return 0;
    switch (m_pBuffer->bits) {
    case 8: return InstallConverted(Rgb32From8Buffer(m_pBuffer));
    case 16: return InstallConverted(Rgb32From16Buffer(m_pBuffer));
    case 24: return InstallConverted(Rgb32FromRgb24Buffer(m_pBuffer));
    case 32: return m_nBufferSize;
    default: return 0;
    }
}

int64_t MCImage::ConvertToMonochrome()
{
    // No null check is needed, because MonochromeBuffer returns null for a null buffer.
    return InstallConverted(MonochromeBuffer(m_pBuffer));
}

int64_t MCImage::ConvertToIndexed()
{
    if (!m_pBuffer)
        return 0;
    switch (m_pBuffer->bits) {
    case 8: return InstallConverted(DuplicateBuffer(m_pBuffer, nullptr));
    // A 16-bit image stays at 16 bits here, while the colour depths below go down to 8-bit
    // indices.
    case 16: return InstallConverted(ToIndexed16Buffer(m_pBuffer));
    case 24:
    case 32: return InstallConverted(QuantizeTo8Buffer(m_pBuffer));
    default: return 0;
    }
}
