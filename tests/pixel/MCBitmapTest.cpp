/*
 * Checks how an MCImage or a QImage becomes a packed DIB (header, colour table and rows in one
 * block) and how such blocks are measured, widened to 32 bits, resized and turned back into a
 * QImage. Rendering happens when an MCBitmap is constructed, so a test changes m_pBuffer or
 * m_nPalette and then builds another bitmap to see the effect. Header, DibPixel and DibTableEntry
 * read the result back from the raw bytes. The expected levels are round((v - t) * 255 / (u - t)),
 * with 0 below t and 255 above u, where t and u are the ends noted beside the windows. The layout,
 * conversion and resize tests call the DIB functions directly and hold the blocks in DibPtr.
 */
#include "pixel/MCBitmap.h"

#include "ImageFixtures.h"
#include "pixel/BuiltinPalettes.h"
#include "pixel/MCImage.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using imagefixtures::Colour;
using imagefixtures::Grey16;
using imagefixtures::Indexed8;

namespace {

// DIBs are plain C heap blocks, so a unique_ptr needs std::free here; its default delete would not
// match the allocation.
struct FreeDib {
    void operator()(uint8_t* dib) const { std::free(dib); }
};
using DibPtr = std::unique_ptr<uint8_t, FreeDib>;

// Copies the header out instead of casting the pointer, because a byte block promises neither the
// alignment nor the type of a DibInfoHeader.
DibInfoHeader Header(const uint8_t* dib)
{
    DibInfoHeader header;
    std::memcpy(&header, dib, sizeof header);
    return header;
}

// Overwrites the header bytes alone. The block keeps its allocated size, so a changed height, bit
// count or table length must still describe no more than the block holds.
void SetHeader(uint8_t* dib, const DibInfoHeader& header)
{
    std::memcpy(dib, &header, sizeof header);
}

// The bytes of pixel (x, y) of a bottom-up DIB, counting y from the top of the picture.
std::vector<int> DibPixel(const uint8_t* dib, int x, int y)
{
    // Works for a positive biHeight and whole-byte pixels only: 4-bit rows need their nibbles read
    // by hand. With height 2, y = 0 selects stored row 2 - 1 - 0 = 1, the last one in memory.
    const DibInfoHeader header = Header(dib);
    const int bytes = header.biBitCount / 8;
    const uint8_t* row = GetDibBits(dib) + int64_t(header.biHeight - 1 - y) * GetDibStride(dib);
    return std::vector<int>(row + x * bytes, row + x * bytes + bytes);
}

// Blue, green, red of DIB table entry i.
std::vector<int> DibTableEntry(const uint8_t* dib, int i)
{
    // Assumes a DibInfoHeader followed directly by four-byte entries, so it does not fit core
    // headers, whose entries have three bytes. The reserved fourth byte is left out.
    const uint8_t* entry = dib + sizeof(DibInfoHeader) + i * 4;
    return {entry[0], entry[1], entry[2]};
}

// One row, a column for each value, so that x in the tests is the position in the list. Without a
// table argument the image gets the grey ramp.
MCImage Grey8(const std::vector<uint8_t>& pixels)
{
    return Indexed8(int(pixels.size()), 1, pixels);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rendering an image

TEST(MCBitmapFromImage, Grey8MapsThroughTheWindowAndInverts)
{
    // Window 128/256: lo 1, hi 256, so t = 1 and u = 256.
    MCImage image = Grey8({0, 1, 2, 128, 254, 255});
    struct Case {
        bool invert;
        std::array<int, 6> levels;
    };
    // For 128 the level is (128 - 1) * 255 / 255 = 127, and inverting gives 255 - 127 = 128. The
    // value 255 stays one short of u, hence 254 and not full white.
    const Case cases[] = {
        {false, {0, 0, 1, 127, 253, 254}},
        {true, {255, 255, 254, 128, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invert);
        MCBitmap bitmap(&image, c.invert);
        ASSERT_NE(bitmap.m_pDib, nullptr);
        EXPECT_EQ(Header(bitmap.m_pDib).biBitCount, 8);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(DibPixel(bitmap.m_pDib, x, 0)[0], c.levels[size_t(x)]) << "x " << x;
        // The image's own grey table, blue first.
        EXPECT_EQ(DibTableEntry(bitmap.m_pDib, 200), (std::vector<int>{200, 200, 200}));
    }
}

TEST(MCBitmapFromImage, Grey8WindowFollowsTheHeader)
{
    // The values lie on both sides of the window. 50 gives (50 - 41) * 255 / 19 = 120.8, so 121,
    // and 59 gives 241.6, so 242: the levels are rounded, not truncated. 40 falls below the window
    // and 100 above it.
    MCImage image = Grey8({0, 40, 50, 59, 60, 100});
    image.m_pBuffer->windowCentre = 50;
    image.m_pBuffer->windowWidth = 20;  // lo 41, hi 60
    MCBitmap bitmap(&image, false);
    const std::array<int, 6> levels = {0, 0, 121, 242, 255, 255};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(DibPixel(bitmap.m_pDib, x, 0)[0], levels[size_t(x)]) << "x " << x;
}

TEST(MCBitmapFromImage, Grey8ColourTableShowsItsOwnColoursOrTheDisplayPalette)
{
    MCImage image = Indexed8(3, 1, {0, 1, 2}, {{255, 0, 0, 0}, {0, 255, 0, 0}, {10, 20, 30, 7}});
    ASSERT_TRUE(MCImage::HasPaletteTable(image.m_pBuffer));
    image.m_pBuffer->windowCentre = 1000;  // a colour table is shown unwindowed

    // With -1 the image's own table is used. Indexes are stored unchanged even though inversion is
    // requested, because an index altered by window or inversion would point at another colour.
    image.m_nPalette = -1;
    MCBitmap own(&image, true);
    ASSERT_NE(own.m_pDib, nullptr);
    EXPECT_EQ(DibTableEntry(own.m_pDib, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(DibTableEntry(own.m_pDib, 2), (std::vector<int>{30, 20, 10}));
    EXPECT_EQ(own.m_pDib[sizeof(DibInfoHeader) + 2 * 4 + 3], 7);  // fourth byte copied
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(DibPixel(own.m_pDib, x, 0)[0], x);  // identity, no inversion

    // A palette number of 0 or more replaces the image's own colours: entry 0 was red and is now
    // black, taken from the grey ramp.
    image.m_nPalette = 0;
    MCBitmap grey(&image, false);
    EXPECT_EQ(DibTableEntry(grey.m_pDib, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(DibTableEntry(grey.m_pDib, 2), (std::vector<int>{2, 2, 2}));

    image.m_nPalette = 8;  // "Hotiron": entry 128 is (255, 0, 0)
    MCBitmap hot(&image, false);
    EXPECT_EQ(DibTableEntry(hot.m_pDib, 128), (std::vector<int>{0, 0, 255}));
}

TEST(MCBitmapFromImage, Grey16MapsThroughTheWindowWithTheRangeClamped)
{
    // With lo 1 and hi 80 the sample 40 gives 39 * 255 / 79 = 125.9, so 126. 80 is the upper end
    // and 4095 lies far beyond it, so both are white.
    std::vector<int> samples = {0, 1, 2, 40, 79, 80, 4095};
    MCImage image = Grey16(int(samples.size()), 1, samples, false, 0, 4095, 40, 80);
    ASSERT_EQ(image.m_pBuffer->minimum, 0);
    ASSERT_EQ(image.m_pBuffer->maximum, 4095);
    MCBitmap bitmap(&image, false);
    ASSERT_NE(bitmap.m_pDib, nullptr);
    EXPECT_EQ(Header(bitmap.m_pDib).biBitCount, 8);
    const std::array<int, 7> levels = {0, 0, 3, 126, 252, 255, 255};
    for (size_t x = 0; x < samples.size(); ++x)
        EXPECT_EQ(DibPixel(bitmap.m_pDib, int(x), 0)[0], levels[x]) << "sample " << samples[x];
    EXPECT_EQ(DibTableEntry(bitmap.m_pDib, 77), (std::vector<int>{77, 77, 77}));

    // Inversion is applied to the finished level, so the clamped ends swap: sample 0 turns white
    // and 4095 turns black.
    MCBitmap inverted(&image, true);
    EXPECT_EQ(DibPixel(inverted.m_pDib, 0, 0)[0], 255);
    EXPECT_EQ(DibPixel(inverted.m_pDib, 6, 0)[0], 0);
}

TEST(MCBitmapFromImage, Grey16SignedSamplesAndSamplesOutsideTheRange)
{
    // Signed -1000..1000 with window 0/2000: t = -999, u = 1000.
    MCImage image = Grey16(3, 1, {-1000, 0, 1000}, true, -1000, 1000, 0, 2000);
    // -1000 is one below t and shows black, 1000 equals u and shows white, and 0 gives 999 * 255 /
    // 1999 = 127.4, so 127.
    MCBitmap bitmap(&image, false);
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 0, 0)[0], 0);
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 1, 0)[0], 127);
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 2, 0)[0], 255);

    // Samples beyond the header's range show as the range's ends.
    image.m_pBuffer->minimum = -10;
    // Only the header fields change; the stored samples are still -1000, 0 and 1000. They count as
    // -10, 0 and 10 here, and -10 is already below t.
    image.m_pBuffer->maximum = 10;
    image.m_pBuffer->windowCentre = 0;
    image.m_pBuffer->windowWidth = 20;  // t = -9, u = 10
    MCBitmap clamped(&image, false);
    EXPECT_EQ(DibPixel(clamped.m_pDib, 0, 0)[0], 0);
    EXPECT_EQ(DibPixel(clamped.m_pDib, 2, 0)[0], 255);
}

TEST(MCBitmapFromImage, Grey16HostileRangeStillRendersWithinTheSampleDomain)
{
    MCImage image = Grey16(3, 1, {0, 32768, 65535}, false, 0, 65535);
    image.m_pBuffer->minimum = INT32_MIN;
    image.m_pBuffer->maximum = INT32_MAX;
    // Half the width added to this centre does not fit 32 bits, and the width is negative as well.
    // Only the existence of a DIB is checked, as no particular levels are expected from such a
    // window.
    image.m_pBuffer->windowCentre = INT32_MAX;
    image.m_pBuffer->windowWidth = INT32_MIN;
    MCBitmap bitmap(&image, false);
    ASSERT_NE(bitmap.m_pDib, nullptr);

    // An empty range (maximum below minimum) is replaced by the window's ends.
    image.m_pBuffer->minimum = 100;
    image.m_pBuffer->maximum = 0;
    image.m_pBuffer->windowCentre = 32768;
    image.m_pBuffer->windowWidth = 2;  // lo 32768, hi 32769, t = -1, u = 32769
    MCBitmap reversed(&image, false);
    ASSERT_NE(reversed.m_pDib, nullptr);
    // Sample 0 gives 1 * 255 / 32770, which rounds to 0, and 65535 lies above u, so it is white.
    EXPECT_EQ(DibPixel(reversed.m_pDib, 0, 0)[0], 0);
    EXPECT_EQ(DibPixel(reversed.m_pDib, 2, 0)[0], 255);
}

TEST(MCBitmapFromImage, Grey16TakesTheDisplayPalette)
{
    // A 16-bit image has no colours of its own here, so the palette only changes the table of the
    // 8-bit DIB it is rendered into.
    MCImage image = Grey16(2, 1, {0, 4095}, false, 0, 4095);
    image.m_nPalette = 8;  // "Hotiron"
    MCBitmap bitmap(&image, false);
    EXPECT_EQ(DibTableEntry(bitmap.m_pDib, 128), (std::vector<int>{0, 0, 255}));
    image.m_nPalette = 42;  // no such palette: the grey ramp
    MCBitmap ramp(&image, false);
    EXPECT_EQ(DibTableEntry(ramp.m_pDib, 128), (std::vector<int>{128, 128, 128}));
}

TEST(MCBitmapFromImage, Indexed16TakesTableEntriesAndTheLastForValuesBeyond)
{
    const uint8_t red[] = {255, 0, 5};
    const uint8_t green[] = {0, 255, 6};
    const uint8_t blue[] = {0, 0, 7};
    const uint16_t values[] = {0, 1, 2, 900};
    // The three colour arrays are separate planes of three entries each. The value 900 has no
    // entry and must take entry 2, the same as the value 2.
    MCImage image(values, 4, 1, 3, red, green, blue);
    ASSERT_TRUE(image.HasColorPalette());
    MCBitmap bitmap(&image, true);  // indexed colours are never inverted
    ASSERT_NE(bitmap.m_pDib, nullptr);
    EXPECT_EQ(Header(bitmap.m_pDib).biBitCount, 24);
    // Window 128/256 over the range 0..0 the indexed constructor leaves: t = -1, u = 256.
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 0, 0), (std::vector<int>{1, 1, 254}));
    // Colours from the table still pass through the window. A component of 0 becomes 1 * 255 / 257
    // = 0.99, so 1, and 255 becomes 256 * 255 / 257 = 254.01, so 254.
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 1, 0), (std::vector<int>{1, 254, 1}));
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 2, 0), (std::vector<int>{8, 7, 6}));
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 3, 0), (std::vector<int>{8, 7, 6}));

    // An indexed image without a table shows black rather than reading past the header.
    image.m_pBuffer->paletteEntries = 0;
    // The result is exactly 0 in each byte, not the 1 that the window gives to a zero component
    // taken from a table.
    MCBitmap tableless(&image, false);
    ASSERT_NE(tableless.m_pDib, nullptr);
    EXPECT_EQ(DibPixel(tableless.m_pDib, 1, 0), (std::vector<int>{0, 0, 0}));
}

TEST(MCBitmapFromImage, ColourImagesAreStoredBlueFirstAndBottomUp)
{
    // Two rows: red, green on top; blue, grey below.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 101, 102, 103};
    // The window 128/256 applies to each component, so 255 comes out as 254 and 101 as 100, while
    // 0 stays 0.
    MCImage image24 = Colour(2, 2, 24, rgb);
    MCBitmap bitmap24(&image24, false);
    ASSERT_NE(bitmap24.m_pDib, nullptr);
    EXPECT_EQ(Header(bitmap24.m_pDib).biBitCount, 24);
    EXPECT_EQ(Header(bitmap24.m_pDib).biHeight, 2);
    EXPECT_EQ(DibPixel(bitmap24.m_pDib, 0, 0), (std::vector<int>{0, 0, 254}));
    EXPECT_EQ(DibPixel(bitmap24.m_pDib, 1, 1), (std::vector<int>{102, 101, 100}));
    // The bottom row is stored first.
    EXPECT_EQ(GetDibBits(bitmap24.m_pDib)[0], 254);

    const std::vector<uint8_t> rgba = {10, 20, 30, 40};
    MCImage image32 = Colour(1, 1, 32, rgba);
    // Red 10 maps to level 9 and inverts to 246; green and blue follow as 236 and 226. The fourth
    // byte is carried over as 40, neither windowed nor inverted.
    MCBitmap inverted32(&image32, true);
    EXPECT_EQ(Header(inverted32.m_pDib).biBitCount, 32);
    EXPECT_EQ(DibPixel(inverted32.m_pDib, 0, 0), (std::vector<int>{226, 236, 246, 40}));
}

TEST(MCBitmapFromImage, StretchesByThePixelAspectRatio)
{
    // A uniform picture is enough, as only the dimensions are compared.
    MCImage image = Colour(4, 2, 24, std::vector<uint8_t>(24, 9));
    struct Case {
        double ratio;
        int width;
        int height;
    };
    // A ratio above 1 lengthens the columns: 2 rows * 1.26 = 2.52, so 3. A ratio below 1 widens
    // the rows instead: 4 / 0.5 = 8. Zero, a negative ratio and an absurdly large one leave the
    // size alone.
    const Case cases[] = {
        {0.0, 4, 2}, {2.0, 4, 4}, {1.26, 4, 3}, {0.5, 8, 2}, {1.0, 4, 2}, {1e30, 4, 2}, {-1.0, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        image.m_pBuffer->pixelAspectRatio = c.ratio;
        MCBitmap bitmap(&image, false);
        ASSERT_NE(bitmap.m_pDib, nullptr);
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), c.height);
        EXPECT_EQ(bitmap.m_nDibSize, GetDibSize(bitmap.m_pDib));
    }
}

TEST(MCBitmapFromImage, NothingToRenderGivesAnEmptyBitmap)
{
    MCImage empty;
    // A depth of 12 bits has no renderer, so the image counts as nothing to show although it has a
    // width and a height.
    MCImage odd(nullptr, 2, 2, 12, false, 0, 0, 0, 0);
    MCImage inconsistent = Grey8({1, 2, 3});
    inconsistent.m_pBuffer->width = 1000;  // more pixels than the block holds
    // All four inputs must end in the same state: no DIB, size 0, and later calls that return 0 or
    // a null picture instead of touching a missing block.
    const std::vector<const MCImage*> images = {nullptr, &empty, &odd, &inconsistent};
    for (const MCImage* image : images) {
        MCBitmap bitmap(image, false);
        EXPECT_EQ(bitmap.m_pDib, nullptr);
        EXPECT_EQ(bitmap.m_nDibSize, 0);
        EXPECT_EQ(bitmap.GetWidth(), 0);
        EXPECT_EQ(bitmap.ConvertTo32Bit(), 0);
        EXPECT_TRUE(bitmap.ToImage().isNull());
    }
}

// ---------------------------------------------------------------------------------------------
// Platform pictures

TEST(MCBitmapFromPicture, CopiesBlueFirstBottomUpAndBack)
{
    // Colours in this format are not premultiplied by alpha, so the transparent pixel below still
    // holds 7, 8, 9. A premultiplied format would have reduced it to black.
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 255));
    picture.setPixel(2, 0, qRgba(0, 0, 255, 255));
    picture.setPixel(0, 1, qRgba(1, 2, 3, 255));
    picture.setPixel(1, 1, qRgba(200, 100, 50, 255));
    picture.setPixel(2, 1, qRgba(7, 8, 9, 0));  // alpha is dropped, colour kept
    MCBitmap bitmap(&picture);
    ASSERT_NE(bitmap.m_pDib, nullptr);
    EXPECT_EQ(Header(bitmap.m_pDib).biBitCount, 24);
    EXPECT_EQ(GetDibStride(bitmap.m_pDib), 12);
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 2, 1), (std::vector<int>{9, 8, 7}));

    // The expected pixels are built with qRgb, which sets alpha to 255: the way back is opaque
    // even for the pixel that started out transparent.
    const QImage back = bitmap.ToImage();
    ASSERT_EQ(back.size(), picture.size());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixel(x, y), qRgb(qRed(picture.pixel(x, y)), qGreen(picture.pixel(x, y)),
                                             qBlue(picture.pixel(x, y))));

    const QImage none;
    EXPECT_EQ(MCBitmap(&none).m_pDib, nullptr);
    // The cast picks the constructor that takes a picture, as a bare nullptr does not name a type.
    EXPECT_EQ(MCBitmap(static_cast<const QImage*>(nullptr)).m_pDib, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Packed DIB functions

TEST(DibLayout, StrideAndSizeByBitCount)
{
    struct Case {
        uint8_t* (*create)(int, int);
        int width;
        int64_t stride;
        int64_t tableBytes;
    };
    // Rows are padded to a multiple of four bytes: nine 4-bit pixels need 5 bytes and take 8,
    // three 24-bit pixels need 9 and take 12. Tables hold 16 or 256 entries of four bytes, and the
    // deeper formats have none. The second row therefore measures 40 + 64 + 5 * 8 = 144 bytes.
    const Case cases[] = {
        {CreateDib4, 1, 4, 64},  {CreateDib4, 9, 8, 64},   {CreateDib8, 3, 4, 1024}, {CreateDib8, 4, 4, 1024},
        {CreateDib16, 3, 8, 0},  {CreateDib24, 3, 12, 0},  {CreateDib24, 4, 12, 0},  {CreateDib32, 3, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        DibPtr dib(c.create(c.width, 5));
        ASSERT_NE(dib, nullptr);
        const DibInfoHeader header = Header(dib.get());
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biCompression, kDibCompressionRgb);
        EXPECT_EQ(header.biClrUsed, uint32_t(c.tableBytes / 4));
        EXPECT_EQ(GetDibStride(dib.get()), c.stride);
        EXPECT_EQ(GetDibSize(dib.get()), 40 + c.tableBytes + 5 * c.stride);
        bool noTable = false;
        EXPECT_EQ(GetDibBits(dib.get(), &noTable), dib.get() + 40 + c.tableBytes);
        EXPECT_EQ(noTable, c.tableBytes == 0);
    }
    // Null and impossible sizes are answered with 0 or null, so callers can pass on a failed
    // creation without a check of their own.
    EXPECT_EQ(GetDibSize(nullptr), 0);
    EXPECT_EQ(GetDibBits(nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDib24(-1, 2), nullptr);
    EXPECT_EQ(CreateDib32(70000, 70000), nullptr);  // beyond what a bitmap may hold
}

TEST(DibLayout, CreateDib8CarriesTheGreyRamp)
{
    // A new 8-bit DIB is usable as a grey picture at once, without filling in its table first.
    DibPtr dib(CreateDib8(2, 2));
    for (int i : {0, 1, 128, 255})
        EXPECT_EQ(DibTableEntry(dib.get(), i), (std::vector<int>{i, i, i}));
}

TEST(DibLayout, ReadsCoreHeadersAndBitfieldMasks)
{
    // A 2 x 1 8-bit DIB with a core header: 256 three-byte entries.
    std::vector<uint8_t> core(12 + 256 * 3 + 4, 0);
    // Size 12, width 2, height 1, one plane, 8 bits. The table therefore starts at byte 12 and the
    // rows at 12 + 768, where two pixels are padded to four bytes.
    const DibCoreHeader coreHeader = {12, 2, 1, 1, 8};
    std::memcpy(core.data(), &coreHeader, 12);
    core[12 + 5 * 3 + 0] = 1;  // entry 5: blue 1, green 2, red 3
    core[12 + 5 * 3 + 1] = 2;
    core[12 + 5 * 3 + 2] = 3;
    core[12 + 256 * 3] = 5;
    EXPECT_EQ(GetDibSize(core.data()), int64_t(core.size()));
    DibPtr converted(ConvertDib8To32(core.data()));
    ASSERT_NE(converted, nullptr);
    // Three-byte entries have no reserved byte to bring along, so the fourth byte of the converted
    // pixel is 0.
    EXPECT_EQ(DibPixel(converted.get(), 0, 0), (std::vector<int>{1, 2, 3, 0}));
    const QImage picture = DibToImage(core.data());
    EXPECT_EQ(picture.pixel(0, 0), qRgb(3, 2, 1));

    // A 32-bit BI_BITFIELDS DIB: the masks sit between header and rows and are not applied.
    std::vector<uint8_t> fields(40 + 12 + 4, 0);
    // The zeroed header leaves biClrUsed at 0. The rows must still be found at 40 + 12 = 52,
    // because the compression value announces three four-byte masks.
    DibInfoHeader header{};
    header.biSize = 40;
    header.biWidth = 1;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = kDibCompressionBitfields;
    SetHeader(fields.data(), header);
    const uint8_t pixel[] = {11, 12, 13, 14};
    std::memcpy(fields.data() + 52, pixel, 4);
    EXPECT_EQ(GetDibBits(fields.data()), fields.data() + 52);
    EXPECT_EQ(GetDibSize(fields.data()), 56);
    DibPtr plain(ConvertDib32To32(fields.data()));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Header(plain.get()).biCompression, kDibCompressionRgb);
    // The fourth byte, 14, is cleared here, whereas a plain 32-bit DIB keeps its fourth byte when
    // converted. The copy is also marked as uncompressed, as it no longer has masks.
    EXPECT_EQ(DibPixel(plain.get(), 0, 0), (std::vector<int>{11, 12, 13, 0}));
}

TEST(DibConvertTo32, EveryBitCount)
{
    // 4 bits: two pixels per byte, high nibble first.
    DibPtr dib4(CreateDib4(3, 1));
    uint8_t* table4 = dib4.get() + 40;
    table4[1 * 4 + 0] = 10;  // entry 1: blue 10, green 20, red 30
    table4[1 * 4 + 1] = 20;
    table4[1 * 4 + 2] = 30;
    table4[2 * 4 + 2] = 99;  // entry 2: red 99
    // The pixels are 1, 2, 2. The low nibble of the second byte is padding, as the width is odd.
    GetDibBits(dib4.get())[0] = 0x12;
    GetDibBits(dib4.get())[1] = 0x20;

    // 8 bits: the reserved byte of the entry comes along.
    DibPtr dib8(CreateDib8(1, 1));
    dib8.get()[40 + 7 * 4 + 3] = 66;
    GetDibBits(dib8.get())[0] = 7;

    // 16 bits: 5-5-5 words.
    DibPtr dib16(CreateDib16(2, 1));
    // The words are stored low byte first. Five bits widen by a shift of three, so a full
    // component of 31 becomes 248, not 255.
    const uint8_t words[] = {0x00, 0x7C, 0x1F, 0x00};  // 0x7C00 red, 0x001F blue
    std::memcpy(GetDibBits(dib16.get()), words, 4);

    DibPtr dib24(CreateDib24(1, 1));
    const uint8_t bgr[] = {1, 2, 3};
    std::memcpy(GetDibBits(dib24.get()), bgr, 3);

    DibPtr dib32(CreateDib32(1, 1));
    const uint8_t bgra[] = {4, 5, 6, 7};
    std::memcpy(GetDibBits(dib32.get()), bgra, 4);

    struct Case {
        const uint8_t* dib;
        uint8_t* (*convert)(const uint8_t*);
        std::vector<std::vector<int>> pixels;
    };
    // Expected pixels are in the order blue, green, red, fourth byte. In the 4-bit, 16-bit and
    // 24-bit cases the last is 0; the 8-bit and 32-bit sources supply 66 and 7.
    const Case cases[] = {
        {dib4.get(), ConvertDib4To32, {{10, 20, 30, 0}, {0, 0, 99, 0}, {0, 0, 99, 0}}},
        {dib8.get(), ConvertDib8To32, {{7, 7, 7, 66}}},
        {dib16.get(), ConvertDib16To32, {{0, 0, 248, 0}, {248, 0, 0, 0}}},
        {dib24.get(), ConvertDib24To32, {{1, 2, 3, 0}}},
        {dib32.get(), ConvertDib32To32, {{4, 5, 6, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Header(c.dib).biBitCount);
        DibPtr converted(c.convert(c.dib));
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(Header(converted.get()).biBitCount, 32);
        EXPECT_EQ(Header(converted.get()).biClrUsed, 0u);
        for (size_t x = 0; x < c.pixels.size(); ++x)
            EXPECT_EQ(DibPixel(converted.get(), int(x), 0), c.pixels[x]) << "x " << x;
        // Each converter takes its own bit count only.
        EXPECT_EQ(c.convert == ConvertDib24To32 ? ConvertDib8To32(c.dib) : ConvertDib24To32(c.dib), nullptr);
    }
}

TEST(DibConvertTo32, IndexesBeyondTheTableComeOutBlack)
{
    DibPtr dib(CreateDib8(2, 1));
    DibInfoHeader header = Header(dib.get());
    // The block was allocated for 256 entries, so moving the rows forward to byte 56 stays inside
    // it. They now overlie the former entry 4, which no longer counts as part of the table.
    header.biClrUsed = 4;  // a four-entry table: the rows start right after it
    SetHeader(dib.get(), header);
    uint8_t* rows = GetDibBits(dib.get());
    ASSERT_EQ(rows, dib.get() + 40 + 16);
    rows[0] = 3;
    rows[1] = 200;
    DibPtr converted(ConvertDib8To32(dib.get()));
    ASSERT_NE(converted, nullptr);
    // Index 3 is the last of the four entries and still finds its grey; 200 would be read from
    // bytes that are now pixels or beyond, so it gives zeros.
    EXPECT_EQ(DibPixel(converted.get(), 0, 0), (std::vector<int>{3, 3, 3, 0}));
    EXPECT_EQ(DibPixel(converted.get(), 1, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST(DibConvertTo32, InPlaceKeepsTheRowsAndReportsTheSize)
{
    MCImage image = Grey8({0, 128, 255, 64});
    MCBitmap bitmap(&image, false);
    // Returns the size of the new DIB, which has no table: four pixels of four bytes after the
    // header. Pointers into the old rows must not be used after this call, as the block may have
    // been replaced.
    const int64_t size = bitmap.ConvertTo32Bit();
    EXPECT_EQ(size, 40 + 4 * 4);
    EXPECT_EQ(bitmap.m_nDibSize, size);
    EXPECT_EQ(DibPixel(bitmap.m_pDib, 1, 0), (std::vector<int>{127, 127, 127, 0}));

    // Unsupported bit counts leave the DIB as it was.
    DibInfoHeader header = Header(bitmap.m_pDib);
    header.biBitCount = 1;
    SetHeader(bitmap.m_pDib, header);
    // Remembered to show that a refused conversion returns 0 and keeps the very same block, so the
    // bitmap does not lose its picture.
    uint8_t* before = bitmap.m_pDib;
    EXPECT_EQ(bitmap.ConvertTo32Bit(), 0);
    EXPECT_EQ(bitmap.m_pDib, before);
}

TEST(ResizeDib, NearestNeighbourForEveryBitCount)
{
    // Three columns to two read source columns 0 and trunc(1.5 + 0.5) = 2.
    DibPtr dib24(CreateDib24(3, 1));
    const uint8_t row24[] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    std::memcpy(GetDibBits(dib24.get()), row24, 9);
    DibPtr narrow(ResizeDib(dib24.get(), 2, 1));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(DibPixel(narrow.get(), 0, 0), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(DibPixel(narrow.get(), 1, 0), (std::vector<int>{3, 3, 3}));

    // Rows: one source row to three.
    DibPtr tall(ResizeDib(dib24.get(), 3, 3));
    // The single source row serves all three target rows, so the last pixel of the last row equals
    // the last source pixel.
    EXPECT_EQ(DibPixel(tall.get(), 2, 2), (std::vector<int>{3, 3, 3}));

    // 4 bits: nibbles are read and written by column parity; the table comes along.
    DibPtr dib4(CreateDib4(3, 1));
    dib4.get()[40 + 5 * 4 + 1] = 77;
    GetDibBits(dib4.get())[0] = 0x5A;
    GetDibBits(dib4.get())[1] = 0xC0;
    // For target column 5 the rule gives trunc(2.5 + 0.5) = 3, one past the last source column, so
    // it has to be held at 2.
    DibPtr wide4(ResizeDib(dib4.get(), 6, 1));
    ASSERT_NE(wide4, nullptr);
    EXPECT_EQ(wide4.get()[40 + 5 * 4 + 1], 77);
    // Source columns for 6 from 3: 0, 1, 1, 2, 2, 2 (scale 0.5, rounded) -> 5, A, A, C, C, C.
    EXPECT_EQ(GetDibBits(wide4.get())[0], 0x5A);
    EXPECT_EQ(GetDibBits(wide4.get())[1], 0xAC);
    EXPECT_EQ(GetDibBits(wide4.get())[2], 0xCC);

    // 8 bits keep their 256 entries.
    MCImage image = Grey8({10, 20});
    image.m_nPalette = 8;
    MCBitmap bitmap(&image, false);
    // Target (3, 1) rounds to source (2, 1), outside the 2 x 1 picture in both directions, and
    // must be held at (1, 0).
    DibPtr wide8(ResizeDib(bitmap.m_pDib, 4, 2));
    EXPECT_EQ(DibTableEntry(wide8.get(), 128), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(DibPixel(wide8.get(), 3, 1), DibPixel(bitmap.m_pDib, 1, 0));

    EXPECT_EQ(ResizeDib(nullptr, 2, 2), nullptr);
    EXPECT_EQ(ResizeDib(dib24.get(), 0, 2), nullptr);
}

TEST(DibToImage, TopDownDibsKeepTheirRowOrder)
{
    // One 24-bit pixel takes three bytes, padded to four, so the second stored row begins at byte
    // 4. Different components in the two rows show which one ended up on top.
    DibPtr dib(CreateDib24(1, 2));
    uint8_t* rows = GetDibBits(dib.get());
    rows[0] = 1;        // first stored row: blue 1
    rows[4 + 2] = 9;    // second stored row: red 9
    const QImage bottomUp = DibToImage(dib.get());
    EXPECT_EQ(bottomUp.pixel(0, 1), qRgb(0, 0, 1));
    EXPECT_EQ(bottomUp.pixel(0, 0), qRgb(9, 0, 0));

    DibInfoHeader header = Header(dib.get());
    // A negative height marks the first stored row as the top one. The bytes stay as they are and
    // only their meaning changes; sizes must use the absolute value, 2.
    header.biHeight = -2;
    SetHeader(dib.get(), header);
    EXPECT_EQ(GetDibSize(dib.get()), 40 + 2 * 4);
    const QImage topDown = DibToImage(dib.get());
    EXPECT_EQ(topDown.pixel(0, 0), qRgb(0, 0, 1));
    // The conversion keeps the sign of the height. Dropping it while copying the rows in stored
    // order would turn the picture upside down.
    DibPtr converted(ConvertDib24To32(dib.get()));
    EXPECT_EQ(Header(converted.get()).biHeight, -2);
}
