/*
 * Works on DIBs held as one malloc'd block: a header, an optional colour table and masks, then
 * rows padded to four bytes. Sizes and offsets are not stored beside a block but worked out again
 * from its header by ReadLayout, on which the resizing, conversion and QImage functions rely. To
 * render an image, the code checks its buffer, turns its display window into a lookup table of
 * levels, writes the rows bottom-up with blue first, and finally stretches the result by the pixel
 * aspect ratio. MCBitmap owns the finished block and frees it, while the free functions that
 * create or convert a block hand ownership to their caller.
 */
#include "pixel/MCBitmap.h"

#include "pixel/BuiltinPalettes.h"
#include "pixel/MCImage.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kCoreHeaderBytes = 12;
// Blocks made by CreateDib carry a header of this size, so their colour table starts at this
// offset. For a block from elsewhere, use the layout's headerBytes instead.
constexpr uint32_t kInfoHeaderBytes = 40;

// Adding 3 and clearing the two low bits rounds up: 5 becomes 8, while 8 stays 8.
int64_t RoundUpTo4(int64_t bytes)
{
    return (bytes + 3) & ~int64_t(3);
}

// Bytes per stored row, padding included. At 24 bits a width of 3 needs 9 bytes and takes 12; at 4
// bits a width of 5 needs 3 bytes and takes 4. An unsupported depth gives 0, which callers read as
// "no pixels here".
int64_t StrideFor(int bits, int64_t width)
{
    switch (bits) {
    case 4: return RoundUpTo4((width + 1) / 2);
    case 8: return RoundUpTo4(width);
    case 16: return RoundUpTo4(width * 2);
    case 24: return RoundUpTo4(width * 3);
    case 32: return width * 4;
    default: return 0;
    }
}

// What a DIB's header says about the block.
struct DibLayout {
    bool readable = false;   // a header this code understands
    int64_t headerBytes = 0;
    int64_t width = 0;
    int64_t height = 0;      // number of rows (the header's height without its sign)
    bool topDown = false;    // negative header height
    int bits = 0;
    uint32_t compression = kDibCompressionRgb;
    // Entries present in the block, which may be fewer than the depth can address; TableEntry
    // covers the gap with black.
    int64_t tableEntries = 0;
    int tableEntryBytes = 4; // 3 for a core header (blue, green, red)
    int64_t maskBytes = 0;
    // Stays 0 when the header is unreadable or the depth unsupported, so testing it covers both
    // cases.
    int64_t stride = 0;

    int64_t TableBytes() const { return tableEntries * tableEntryBytes; }
    // For a 40-byte header with 256 four-byte entries and no masks, the rows start at 40 + 1024 =
    // 1064.
    int64_t PixelOffset() const { return headerBytes + TableBytes() + maskBytes; }
    int64_t Size() const { return PixelOffset() + height * stride; }
    bool HasPixels() const { return readable && stride > 0 && width > 0 && height > 0; }
};

// Reads the header by copying it into local structs, so the block needs no particular alignment.
// Null or an unknown header size comes back with readable false and stride 0. The block's length
// is not passed in, so the caller must supply one that really holds what its header announces.
DibLayout ReadLayout(const uint8_t* dib)
{
    DibLayout layout;
    if (!dib)
        return layout;
    uint32_t headerBytes = 0;
    std::memcpy(&headerBytes, dib, 4);
    if (headerBytes == kCoreHeaderBytes) {
        DibCoreHeader core;
        std::memcpy(&core, dib, sizeof core);
        layout.readable = true;
        layout.headerBytes = kCoreHeaderBytes;
        layout.width = core.bcWidth;
        layout.height = core.bcHeight;
        layout.bits = core.bcBitCount;
        layout.tableEntryBytes = 3;
        // Depths up to 15 bits index a table of 2^bits entries, 256 at 8 bits; deeper pixels hold
        // their colour directly and have none.
        layout.tableEntries = layout.bits <= 15 ? (int64_t(1) << layout.bits) : 0;
    } else if (headerBytes >= 16) {
        DibInfoHeader info{};
        // A header shorter than the struct leaves the remaining fields at zero, and a longer one
        // is cut off at the fields known here.
        std::memcpy(&info, dib, std::min<size_t>(headerBytes, sizeof info));
        layout.readable = true;
        layout.headerBytes = headerBytes;
        layout.width = info.biWidth;
        // The height is widened before its sign is changed, because the negation of the smallest
        // 32-bit value does not fit in 32 bits.
        layout.height = info.biHeight < 0 ? -int64_t(info.biHeight) : int64_t(info.biHeight);
        layout.topDown = info.biHeight < 0;
        layout.bits = info.biBitCount;
        layout.compression = headerBytes >= 20 ? info.biCompression : kDibCompressionRgb;
        // The colour count ends at byte 36 of the header, so shorter headers cannot supply it. A
        // count of zero stands for the full table of the depth; a non-zero count is taken at any
        // depth, since even a 24-bit block may carry a table that the pixel offset has to skip.
        if (headerBytes >= 36 && info.biClrUsed != 0)
            layout.tableEntries = info.biClrUsed;
        else
            layout.tableEntries = layout.bits <= 15 ? (int64_t(1) << layout.bits) : 0;
        // Larger headers carry the masks inside themselves.
        if (layout.compression == kDibCompressionBitfields && headerBytes == kInfoHeaderBytes)
            layout.maskBytes = 12;
    }
    // Rows cannot be sized from a negative width. This must come before the stride is worked out,
    // so that the stride becomes 0 too.
    if (layout.width < 0)
        layout.readable = false;
    layout.stride = layout.readable ? StrideFor(layout.bits, layout.width) : 0;
    return layout;
}

// Blue, green, red and the fourth byte of table entry `index`; black beyond the table.
void TableEntry(const uint8_t* dib, const DibLayout& layout, int64_t index, uint8_t out[4])
{
    // A pixel may hold an index beyond a shortened table; without this test the read would run
    // into the pixel rows or past them.
    if (index >= layout.tableEntries) {
        std::memset(out, 0, 4);
        return;
    }
    const uint8_t* entry = dib + layout.headerBytes + index * layout.tableEntryBytes;
    out[0] = entry[0];
    out[1] = entry[1];
    out[2] = entry[2];
    out[3] = layout.tableEntryBytes == 4 ? entry[3] : 0;
}

// One stored row as 32-bit pixels (blue, green, red, fourth byte).
void DecodeRow(const uint8_t* dib, const DibLayout& layout, const uint8_t* row, uint8_t* out)
{
    // The output gets exactly width * 4 bytes, without padding, so the caller's row buffer must
    // hold that many.
    for (int64_t x = 0; x < layout.width; ++x, out += 4) {
        switch (layout.bits) {
        case 4: {
            const uint8_t pair = row[x / 2];
            // The left pixel of each pair sits in the high four bits, so even x takes the upper
            // half and odd x the lower.
            TableEntry(dib, layout, (x & 1) ? (pair & 0x0F) : (pair >> 4), out);
            out[3] = 0;
            break;
        }
        // Unlike the other depths, this one keeps the table entry's fourth byte.
        case 8: TableEntry(dib, layout, row[x], out); break;
        case 16: {
            // The word is read as five bits each of blue, green and red from the bottom up, and
            // the top bit is ignored. Shifting left by 3 leaves the low bits zero, so a full
            // channel of 31 becomes 248, not 255.
            const uint16_t word = byteorder::LoadLE16(row + x * 2);
            out[0] = uint8_t((word & 0x1F) << 3);
            out[1] = uint8_t(((word >> 5) & 0x1F) << 3);
            out[2] = uint8_t(((word >> 10) & 0x1F) << 3);
            out[3] = 0;
            break;
        }
        case 24:
        case 32: {
            // A 32-bit pixel's fourth byte is not carried over (the masks are not interpreted).
            const uint8_t* pixel = row + x * (layout.bits / 8);
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
            out[3] = 0;
            break;
        }
        default: std::memset(out, 0, 4); break;
        }
    }
}

// Allocates a bottom-up block whose table and pixels are all zero; the caller releases it with
// std::free. A zero width or height is accepted and gives a block of header and table alone. Null
// means a negative size, too many row bytes or a failed allocation.
uint8_t* CreateDib(int width, int height, int bits, uint32_t tableEntries)
{
    if (width < 0 || height < 0)
        return nullptr;
    const int64_t stride = StrideFor(bits, width);
    const int64_t rows = stride * height;
    // The limit applies to the row bytes alone; header and table come on top of it.
    if (rows > kMaxImagePixelBytes)
        return nullptr;
    const int64_t size = kInfoHeaderBytes + int64_t(tableEntries) * 4 + rows;
    auto* dib = static_cast<uint8_t*>(std::calloc(1, size_t(size)));
    if (!dib)
        return nullptr;
    DibInfoHeader header{};
    header.biSize = kInfoHeaderBytes;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bits);
    header.biCompression = kDibCompressionRgb;
    // Recording the count lets ReadLayout find the same table size, and so the same pixel offset,
    // when it reads this block later.
    header.biClrUsed = tableEntries;
    std::memcpy(dib, &header, sizeof header);
    return dib;
}

// The 32-bit DIB of `dib` when it has `bits` bits per pixel (any supported count when 0).
uint8_t* ConvertTo32(const uint8_t* dib, int bits)
{
    const DibLayout layout = ReadLayout(dib);
    if (!layout.readable || layout.stride == 0 || (bits != 0 && layout.bits != bits))
        return nullptr;
    // A header height of -2147483648 has a magnitude one above what an int holds, so it is turned
    // away before the casts below.
    if (layout.width > INT32_MAX || layout.height > INT32_MAX)
        return nullptr;
    // An uncompressed 32-bit block is copied whole, so its fourth bytes survive. One with any
    // other compression value goes through DecodeRow, which sets them to 0.
    if (layout.bits == 32 && layout.compression == kDibCompressionRgb) {
        auto* copy = static_cast<uint8_t*>(std::malloc(size_t(layout.Size())));
        if (copy)
            std::memcpy(copy, dib, size_t(layout.Size()));
        return copy;
    }
    uint8_t* result = CreateDib32(int(layout.width), int(layout.height));
    if (!result)
        return nullptr;
    // Rows are converted in their stored order, so the sign of the height has to move across as
    // well; without it a top-down picture would appear upside down.
    if (layout.topDown) {
        const int32_t height = -int32_t(layout.height);
        std::memcpy(result + offsetof(DibInfoHeader, biHeight), &height, 4);
    }
    const uint8_t* source = dib + layout.PixelOffset();
    // The result has no colour table, so its rows follow the header directly, and 32-bit rows need
    // no padding.
    uint8_t* target = result + kInfoHeaderBytes;
    for (int64_t y = 0; y < layout.height; ++y)
        DecodeRow(dib, layout, source + y * layout.stride, target + y * layout.width * 4);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Display rendering of an image

// The window the rendering maps onto 0..255: values at or below t give 0, at or above u give
// 255 (u > t always).
struct DisplayWindow {
    int64_t t;
    int64_t u;
};

// Derives the window from centre and width. Centre 40 and width 400 give t = -159 and u = 240 when
// the image's range reaches beyond both. The arithmetic is 64-bit so that extreme centres and
// widths cannot overflow.
DisplayWindow WindowOf(const ImageBuffer& image)
{
    const int64_t half = int64_t(image.windowWidth) / 2;
    const int64_t lo = int64_t(image.windowCentre) - half + 1;
    const int64_t hi = int64_t(image.windowCentre) + half;
    // Keeping t below the image's maximum stops a window that lies above all the data from
    // blacking it out entirely. With maximum 100, centre 500 and width 100, t drops from 451 to
    // 99, and the brightest sample still gets level 1.
    const int64_t t = std::min({lo, hi, int64_t(image.maximum) - 1});
    int64_t u = std::max(lo, hi);
    if (u == t)
        u += 1;
    // The counterpart for a window below the data: u stays above the minimum, so the darkest
    // sample is not forced to 255.
    u = std::max(u, int64_t(image.minimum) + 1);
    return {t, u};
}

uint8_t ClampLevel(double value)
{
    // Written as a negation so that NaN also ends up as 0; converting it to an integer would be
    // undefined.
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    // The conversion truncates; callers add 0.5 beforehand, which makes it round to nearest.
    return uint8_t(value);
}

// The level of 8-bit and colour samples: the product is single precision.
uint8_t Level(int64_t value, const DisplayWindow& window, bool invert)
{
    // With t = -159 and u = 240, the value 40 gives 199 / 399 * 255 = 127.2, so level 127, or 128
    // when inverted. The divisor cannot be zero because WindowOf keeps u above t.
    const float ratio = float(value - window.t) / float(window.u - window.t);
    const uint8_t level = ClampLevel(double(ratio * 255.0f) + 0.5);
    return invert ? uint8_t(255 - level) : level;
}

// The level of 16-bit grey samples: the product is double precision.
uint8_t Level16(int64_t value, const DisplayWindow& window, bool invert)
{
    const float ratio = float(value - window.t) / float(window.u - window.t);
    const uint8_t level = ClampLevel(double(ratio) * 255.0 + 0.5);
    return invert ? uint8_t(255 - level) : level;
}

// There are just 256 possible 8-bit samples, so working out each level once replaces a
// floating-point calculation per pixel with a table read.
void FillLevels(uint8_t lookup[256], const DisplayWindow& window, bool invert)
{
    for (int v = 0; v < 256; ++v)
        lookup[v] = Level(v, window, invert);
}

// The render functions use the buffer without checking it again, so this has to pass first.
bool IsRenderable(const ImageBuffer* image)
{
    if (!image || image->width <= 0 || image->height <= 0)
        return false;
    if (image->bits != 8 && image->bits != 16 && image->bits != 24 && image->bits != 32)
        return false;
    if (image->bits == 16 && image->paletteEntries > kMaxPaletteEntries)
        return false;
    // The renderers read whole rows, so the buffer must hold every one: 512 x 512 at 16 bits needs
    // 524288 bytes.
    return int64_t(image->width) * image->height * (image->bits / 8) <= int64_t(image->pixelBytes);
}

// Writes a red-first table of 256 entries as the DIB's table (blue first); the fourth byte is
// copied or set to 0.
void WriteTable(uint8_t* dib, const uint8_t* redFirst, bool keepFourthByte)
{
    // The block must come from CreateDib8, which reserves the 256 entries written here.
    uint8_t* dibTable = dib + kInfoHeaderBytes;
    for (int i = 0; i < 256; ++i) {
        dibTable[i * 4 + 0] = redFirst[i * 4 + 2];
        dibTable[i * 4 + 1] = redFirst[i * 4 + 1];
        dibTable[i * 4 + 2] = redFirst[i * 4 + 0];
        dibTable[i * 4 + 3] = keepFourthByte ? redFirst[i * 4 + 3] : 0;
    }
}

// Installs the image's display palette when it selects a built-in one.
void WriteDisplayPalette(uint8_t* dib, int palette)
{
    // An index outside the built-in range leaves the table as the renderer set it, so this call
    // has to come after any other table write.
    if (palette >= 0 && palette < kBuiltinPaletteCount)
        WriteTable(dib, g_BuiltinPalettes[size_t(palette)].table, false);
}

// Hands every top-down row of `pixels` (rowBytes each) with the bottom-up DIB row it becomes
// to `fill(in, out)`.
template <typename FillRow>
void ForEachRowBottomUp(const uint8_t* pixels, int64_t rowBytes, int height, uint8_t* dib, FillRow fill)
{
    // Stride and row start are fetched once, as both calls parse the header again. In a picture of
    // 3 rows, source row 0 lands at 2 * stride and row 2 at 0.
    const int64_t stride = GetDibStride(dib);
    uint8_t* rows = GetDibBits(dib);
    for (int y = 0; y < height; ++y)
        fill(pixels + int64_t(y) * rowBytes, rows + int64_t(height - 1 - y) * stride);
}

template <typename FillRow>
void ForEachImageRow(const MCImage& image, uint8_t* dib, FillRow fill)
{
    ForEachRowBottomUp(image.GetPixels(), MCImage::GetRowBytes(image.m_pBuffer), image.GetHeight(), dib, fill);
}

uint8_t* RenderGrey8(const MCImage& image, bool invert)
{
    const int width = image.GetWidth();
    uint8_t* dib = CreateDib8(width, image.GetHeight());
    if (!dib)
        return nullptr;
    uint8_t lookup[256];
    // With a palette table the samples are indices, not brightness. Windowing them would select
    // other colours, so they pass unchanged, and the invert request has no effect on them.
    if (MCImage::HasPaletteTable(image.m_pBuffer)) {
        for (int v = 0; v < 256; ++v)
            lookup[v] = uint8_t(v);
    } else {
        FillLevels(lookup, WindowOf(*image.m_pBuffer), invert);
    }
    WriteTable(dib, MCImage::GetBufferTable(image.m_pBuffer), true);
    WriteDisplayPalette(dib, image.m_nPalette);
    ForEachImageRow(image, dib, [&](const uint8_t* in, uint8_t* out) {
        for (int x = 0; x < width; ++x)
            out[x] = lookup[in[x]];
    });
    return dib;
}

// Resolves each 16-bit index to a colour here, since a DIB's 8-bit table cannot hold so many
// entries, and writes 24-bit pixels.
uint8_t* RenderIndexed16(const MCImage& image)
{
    const ImageBuffer& header = *image.m_pBuffer;
    const int width = header.width;
    uint8_t* dib = CreateDib24(width, header.height);
    if (!dib)
        return nullptr;
    uint8_t lookup[256];
    // The window applies to the palette's colour components, not to the indices.
    FillLevels(lookup, WindowOf(header), false);
    const uint8_t* table = MCImage::GetBufferTable(image.m_pBuffer);
    // A table without entries has no colour to show: such pixels stay black.
    const int64_t entries = table ? int64_t(header.paletteEntries) : 0;
    if (entries == 0)
        return dib;
    ForEachImageRow(image, dib, [&](const uint8_t* in, uint8_t* out) {
        for (int x = 0; x < width; ++x, out += 3) {
            const int64_t value = byteorder::LoadLE16(in + x * 2);
            // An index past the end takes the last entry: with 4096 entries, 5000 reads entry
            // 4095.
            const uint8_t* entry = table + std::min(value, entries - 1) * 4;
            out[0] = lookup[entry[2]];
            out[1] = lookup[entry[1]];
            out[2] = lookup[entry[0]];
        }
    });
    return dib;
}

uint8_t* RenderGrey16(const MCImage& image, bool invert)
{
    const ImageBuffer& header = *image.m_pBuffer;
    const int width = header.width;
    uint8_t* dib = CreateDib8(width, header.height);
    if (!dib)
        return nullptr;
    const DisplayWindow window = WindowOf(header);
    int64_t minimum = header.minimum;
    int64_t maximum = header.maximum;
    // A maximum below the minimum is no range at all, and std::clamp is undefined for such bounds.
    // The window's own bounds take its place.
    if (maximum - minimum + 1 <= 0) {
        minimum = window.t;
        maximum = window.u;
    }
    // One level per possible sample (clamped to the range first), so that the table stays
    // small whatever range the header claims.
    const bool isSigned = header.isSigned != 0;
    const int64_t lowest = isSigned ? -32768 : 0;
    // One table per thread keeps simultaneous renderings from overwriting each other's levels, and
    // keeps 64 KB off the stack. It is refilled on each call, so nothing carries over from the
    // previous image.
    static thread_local uint8_t table[65536];
    // The rows read the table through a pointer taken here, not the thread's variable each time.
    uint8_t* const lookup = table;
    // Slot s stands for sample s + lowest. For signed data, slot 0 is -32768 and sample -1000 is
    // found at slot 31768; the row loop subtracts lowest to match.
    for (int64_t s = 0; s < 65536; ++s)
        lookup[s] = Level16(std::clamp(s + lowest, minimum, maximum), window, invert);
    WriteDisplayPalette(dib, image.m_nPalette);
    ForEachImageRow(image, dib, [lookup, width, isSigned, lowest](const uint8_t* in, uint8_t* out) {
        for (int x = 0; x < width; ++x) {
            const uint16_t word = byteorder::LoadLE16(in + x * 2);
            const int64_t sample = isSigned ? int64_t(int16_t(word)) : int64_t(word);
            out[x] = lookup[sample - lowest];
        }
    });
    return dib;
}

// All three channels share one lookup, so the window changes brightness and contrast alike in
// each. The image stores red first and the DIB blue first, hence the crossed indices below.
uint8_t* RenderRgb(const MCImage& image, bool invert)
{
    const ImageBuffer& header = *image.m_pBuffer;
    const int width = header.width;
    const int bytesPerPixel = header.bits / 8;
    uint8_t* dib = bytesPerPixel == 3 ? CreateDib24(width, header.height) : CreateDib32(width, header.height);
    if (!dib)
        return nullptr;
    uint8_t lookup[256];
    FillLevels(lookup, WindowOf(header), invert);
    ForEachImageRow(image, dib, [&](const uint8_t* in, uint8_t* out) {
        for (int x = 0; x < width; ++x, in += bytesPerPixel, out += bytesPerPixel) {
            out[0] = lookup[in[2]];
            out[1] = lookup[in[1]];
            out[2] = lookup[in[0]];
            // The fourth byte is carried over as it is, neither windowed nor inverted.
            if (bytesPerPixel == 4)
                out[3] = in[3];
        }
    });
    return dib;
}

// Stretches the rendering by the image's pixel aspect ratio; the DIB itself when it needs
// none or when the stretched size is past what a DIB may hold, null when allocation fails.
uint8_t* StretchByAspect(uint8_t* dib, double ratio)
{
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return dib;
    const DibLayout layout = ReadLayout(dib);
    double width = double(layout.width);
    double height = double(layout.height);
    // One side grows and neither shrinks, so no pixels are dropped. A 100 x 50 picture becomes 100
    // x 100 at ratio 2, and 200 x 50 at ratio 0.5.
    if (ratio > 1.0)
        height = std::trunc(height * ratio + 0.5);
    else
        width = std::trunc(width / ratio + 0.5);
    // The comparison is made in double, before the casts to int below, because a huge ratio could
    // produce sizes an int cannot represent.
    if (width > double(INT32_MAX) || height > double(INT32_MAX)
        || width * height * (layout.bits / 8.0) > double(kMaxImagePixelBytes))
        return dib;
    uint8_t* stretched = ResizeDib(dib, int(width), int(height));
    std::free(dib);
    return stretched;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MCBitmap

MCBitmap::MCBitmap(const QImage* bitmap)
{
    if (!bitmap || bitmap->isNull())
        return;
    // The platform picture's colours without its alpha, blue first.
    const QImage argb = bitmap->convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return;
    const int width = argb.width();
    uint8_t* dib = CreateDib24(width, argb.height());
    if (!dib)
        return;
    // QImage rows run top-down and may be padded, so the step is bytesPerLine, not width * 4.
    ForEachRowBottomUp(argb.constBits(), argb.bytesPerLine(), argb.height(), dib, [&](const uint8_t* line, uint8_t* out) {
        const auto* in = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = uint8_t(qBlue(in[x]));
            out[1] = uint8_t(qGreen(in[x]));
            out[2] = uint8_t(qRed(in[x]));
        }
    });
    m_pDib = dib;
    m_nDibSize = GetDibSize(dib);
}

MCBitmap::MCBitmap(const MCImage* image, bool invert)
{
    if (!image || !IsRenderable(image->m_pBuffer))
        return;
    const ImageBuffer& header = *image->m_pBuffer;
    uint8_t* dib = nullptr;
    switch (header.bits) {
    case 8: dib = RenderGrey8(*image, invert); break;
    case 16: dib = image->HasColorPalette() ? RenderIndexed16(*image) : RenderGrey16(*image, invert); break;
    default: dib = RenderRgb(*image, invert); break;
    }
    if (!dib)
        return;
    // The stretch may return null after freeing its input; GetDibSize then gives 0, so pointer and
    // size still agree.
    m_pDib = StretchByAspect(dib, header.pixelAspectRatio);
    m_nDibSize = GetDibSize(m_pDib);
}

MCBitmap::~MCBitmap()
{
    // Matches the malloc and calloc used for the blocks; delete would be wrong here.
    std::free(m_pDib);
}

int MCBitmap::GetWidth() const
{
    return m_pDib ? int(ReadLayout(m_pDib).width) : 0;
}

// The number of rows, positive for a top-down block too.
int MCBitmap::GetHeight() const
{
    return m_pDib ? int(ReadLayout(m_pDib).height) : 0;
}

// Replaces the block and returns its new size. On failure it returns 0 and keeps the old DIB,
// which is freed only once the new one exists. After success, earlier pointers into the old block
// are no longer valid.
int64_t MCBitmap::ConvertTo32Bit()
{
    if (!m_pDib)
        return 0;
    uint8_t* converted = ConvertTo32(m_pDib, 0);
    if (!converted)
        return 0;
    std::free(m_pDib);
    m_pDib = converted;
    m_nDibSize = GetDibSize(converted);
    return m_nDibSize;
}

QImage MCBitmap::ToImage() const
{
    return DibToImage(m_pDib);
}

// ---------------------------------------------------------------------------------------------
// Free functions

uint8_t* GetDibBits(const uint8_t* dib, bool* noColorTable)
{
    if (!dib)
        return nullptr;
    const DibLayout layout = ReadLayout(dib);
    if (noColorTable)
        *noColorTable = layout.tableEntries == 0;
    // The result points into the caller's block, writable even though the parameter is const, and
    // must not be freed by itself.
    return const_cast<uint8_t*>(dib) + layout.PixelOffset();
}

// The size follows from the header, not from the allocation, so it changes if someone edits the
// header fields.
int64_t GetDibSize(const uint8_t* dib)
{
    return dib ? ReadLayout(dib).Size() : 0;
}

int64_t GetDibStride(const uint8_t* dib)
{
    return dib ? ReadLayout(dib).stride : 0;
}

// The 16 table entries start out black; the caller fills them in.
uint8_t* CreateDib4(int width, int height)
{
    return CreateDib(width, height, 4, 16);
}

uint8_t* CreateDib8(int width, int height)
{
    uint8_t* dib = CreateDib(width, height, 8, 256);
    if (!dib)
        return nullptr;
    uint8_t* table = dib + kInfoHeaderBytes;
    // A grey ramp makes each index its own brightness, so grey levels can be written directly as
    // pixels. The fourth byte keeps the zero from the allocation.
    for (int i = 0; i < 256; ++i)
        table[i * 4 + 0] = table[i * 4 + 1] = table[i * 4 + 2] = uint8_t(i);
    return dib;
}

uint8_t* CreateDib16(int width, int height)
{
    return CreateDib(width, height, 16, 0);
}

uint8_t* CreateDib24(int width, int height)
{
    return CreateDib(width, height, 24, 0);
}

uint8_t* CreateDib32(int width, int height)
{
    return CreateDib(width, height, 32, 0);
}

// Resizes by picking the nearest source pixel, without blending. That suits indexed depths, where
// averaging two indices would give an unrelated colour. The caller frees the new block.
uint8_t* ResizeDib(const uint8_t* dib, int width, int height)
{
    const DibLayout layout = ReadLayout(dib);
    if (!layout.HasPixels() || width <= 0 || height <= 0)
        return nullptr;
    uint8_t* result = nullptr;
    switch (layout.bits) {
    case 4: result = CreateDib4(width, height); break;
    case 8: result = CreateDib8(width, height); break;
    case 16: result = CreateDib16(width, height); break;
    case 24: result = CreateDib24(width, height); break;
    case 32: result = CreateDib32(width, height); break;
    default: return nullptr;
    }
    if (!result)
        return nullptr;
    const DibLayout target = ReadLayout(result);
    // Going through TableEntry widens three-byte entries to four and fills in black where the
    // source table is shorter than the new one.
    for (int64_t i = 0; i < target.tableEntries; ++i)
        TableEntry(dib, layout, i, result + kInfoHeaderBytes + i * 4);

    // Source row and column of every destination row and column.
    const double rowScale = double(layout.height) / double(height);
    const double columnScale = double(layout.width) / double(width);
    // Rounds to the nearest source index and holds it at the last one. Enlarging 2 columns to 4
    // has scale 0.5, so x = 0, 1, 2, 3 gives 0, 1, 1 and 2, the last of which is held at 1.
    auto sourceIndex = [](double scale, int64_t index, int64_t last) {
        return std::min<int64_t>(int64_t(scale * double(index) + 0.5), last);
    };
    const uint8_t* sourceRows = dib + layout.PixelOffset();
    uint8_t* targetRows = result + target.PixelOffset();
    const int bytesPerPixel = layout.bits / 8;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* in = sourceRows + sourceIndex(rowScale, y, layout.height - 1) * layout.stride;
        uint8_t* out = targetRows + y * target.stride;
        for (int64_t x = 0; x < width; ++x) {
            const int64_t sx = sourceIndex(columnScale, x, layout.width - 1);
            if (layout.bits == 4) {
                const uint8_t nibble = (sx & 1) ? (in[sx / 2] & 0x0F) : (in[sx / 2] >> 4);
                // Two pixels share a byte, so each write keeps the other half: even x sets the
                // high four bits, odd x the low four.
                out[x / 2] = (x & 1) ? uint8_t((out[x / 2] & 0xF0) | nibble) : uint8_t((out[x / 2] & 0x0F) | (nibble << 4));
            } else {
                std::memcpy(out + x * bytesPerPixel, in + sx * bytesPerPixel, size_t(bytesPerPixel));
            }
        }
    }
    return result;
}

uint8_t* ConvertDib4To32(const uint8_t* dib)
{
    return ConvertTo32(dib, 4);
}

uint8_t* ConvertDib8To32(const uint8_t* dib)
{
    return ConvertTo32(dib, 8);
}

uint8_t* ConvertDib16To32(const uint8_t* dib)
{
    return ConvertTo32(dib, 16);
}

uint8_t* ConvertDib24To32(const uint8_t* dib)
{
    return ConvertTo32(dib, 24);
}

// An uncompressed source comes back as a plain copy, still a separate block for the caller to
// free.
uint8_t* ConvertDib32To32(const uint8_t* dib)
{
    return ConvertTo32(dib, 32);
}

// Builds a picture with its own pixels, so the DIB may be freed afterwards. Null, an unreadable
// header or an empty size gives a null QImage.
QImage DibToImage(const uint8_t* dib)
{
    const DibLayout layout = ReadLayout(dib);
    if (!layout.HasPixels() || layout.width > INT32_MAX || layout.height > INT32_MAX)
        return QImage();
    QImage image(int(layout.width), int(layout.height), QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const uint8_t* rows = dib + layout.PixelOffset();
    std::vector<uint8_t> decoded(size_t(layout.width) * 4);
    for (int64_t r = 0; r < layout.height; ++r) {
        // QImage counts rows from the top, so in a bottom-up block of 3 rows, stored row 0 becomes
        // row 2.
        const int64_t y = layout.topDown ? r : layout.height - 1 - r;
        DecodeRow(dib, layout, rows + r * layout.stride, decoded.data());
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (int64_t x = 0; x < layout.width; ++x) {
            const uint8_t* pixel = decoded.data() + x * 4;
            // DecodeRow delivers blue first while qRgb takes red first. It also sets the alpha to
            // opaque, so the decoded fourth byte is dropped.
            out[x] = qRgb(pixel[2], pixel[1], pixel[0]);
        }
    }
    return image;
}
