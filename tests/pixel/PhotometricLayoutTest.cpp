/*
 * Checks byte by byte how MCImage rearranges 24- and 32-bit colour pixels into the RGB, ARGB,
 * RGBA, CMYK and YBR layouts. The static functions take a source buffer and a planar flag and
 * return a separate buffer, which the tests own through BufferPtr and read with PixelArea; the
 * members in the last test install the result in the image instead. Function pointers in case
 * tables let one loop run layouts that share a signature. Single pixels settle the component
 * values, and the other tests look at order, header, chroma sharing and refusal.
 */
#include "pixel/PhotometricLayout.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using imagefixtures::BufferPtr;
using imagefixtures::Colour;

namespace {

// Copies pixelBytes bytes, so any padding at the end of the area takes part in the comparison.
// Widening to int makes a failure print numbers rather than characters.
std::vector<int> PixelArea(const ImageBuffer* buffer)
{
    const uint8_t* pixels = MCImage::GetBufferPixels(buffer);
    return std::vector<int>(pixels, pixels + buffer->pixelBytes);
}

using LayoutFunction = ImageBuffer* (*)(const ImageBuffer*, int);

} // namespace

TEST(PhotometricLayout, ComponentValuesOfSinglePixels)
{
    struct Case {
        const char* name;
        LayoutFunction layout;
        std::vector<uint8_t> pixel;  // 3 bytes for 24-bit input, 4 for 32-bit
        std::vector<int> expected;
    };
    // For CMYK the black part is the smallest complement and is taken out of the others: (100,
    // 100, 200) has complements 155, 155, 55, so K = 55 and the rest is 100, 100, 0. The fourth
    // input byte, 9, must leave no trace.
    const Case cases[] = {
        {"RGB", MCImage::RgbLayoutBuffer, {10, 20, 30}, {10, 20, 30}},
        {"ARGB", MCImage::ArgbLayoutBuffer, {10, 20, 30, 40}, {40, 10, 20, 30}},
        {"RGBA", MCImage::RgbaLayoutBuffer, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"CMYK red", MCImage::CmykLayoutBuffer, {255, 0, 0, 9}, {0, 255, 255, 0}},
        {"CMYK black", MCImage::CmykLayoutBuffer, {0, 0, 0, 9}, {0, 0, 0, 255}},
        {"CMYK grey-blue", MCImage::CmykLayoutBuffer, {100, 100, 200, 0}, {100, 100, 0, 55}},
        {"YBR_FULL white", MCImage::YbrFullLayoutBuffer, {255, 255, 255}, {255, 128, 128}},
        // The luma sums fall just below the integer and are truncated.
        {"YBR_FULL grey 10", MCImage::YbrFullLayoutBuffer, {10, 10, 10}, {10, 128, 128}},
        {"YBR_FULL grey 8", MCImage::YbrFullLayoutBuffer, {8, 8, 8}, {7, 128, 128}},
        {"YBR_FULL grey 1", MCImage::YbrFullLayoutBuffer, {1, 1, 1}, {0, 128, 128}},
        {"YBR_FULL red", MCImage::YbrFullLayoutBuffer, {255, 0, 0}, {76, 84, 255}},
        {"YBR_FULL blue", MCImage::YbrFullLayoutBuffer, {0, 0, 255}, {29, 255, 107}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The depth follows from the pixel's length: three bytes give 24 bits, four give 32.
        MCImage image = Colour(1, 1, int(c.pixel.size()) * 8, c.pixel);
        BufferPtr layout(c.layout(image.m_pBuffer, 0));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(PixelArea(layout.get()), c.expected);
    }
}

TEST(PhotometricLayout, InterleavedAndPlanarOrder)
{
    // Two 32-bit pixels.
    MCImage image = Colour(2, 1, 32, {10, 20, 30, 40, 11, 21, 31, 41});
    BufferPtr interleaved(MCImage::ArgbLayoutBuffer(image.m_pBuffer, 0));
    EXPECT_EQ(PixelArea(interleaved.get()), (std::vector<int>{40, 10, 20, 30, 41, 11, 21, 31}));
    EXPECT_EQ(interleaved->planar, 0);
    // Planar order groups by component: both 40 and 41 come first, then the pair 10, 11, and so
    // on.
    BufferPtr planar(MCImage::ArgbLayoutBuffer(image.m_pBuffer, 1));
    EXPECT_EQ(PixelArea(planar.get()), (std::vector<int>{40, 41, 10, 11, 20, 21, 30, 31}));
    EXPECT_EQ(planar->planar, 1);

    MCImage rgb = Colour(2, 1, 24, {1, 2, 3, 4, 5, 6});
    BufferPtr rgbPlanar(MCImage::RgbLayoutBuffer(rgb.m_pBuffer, 1));
    EXPECT_EQ(PixelArea(rgbPlanar.get()), (std::vector<int>{1, 4, 2, 5, 3, 6}));
}

TEST(PhotometricLayout, ResultHeaderIsPixelDataNotAnImage)
{
    MCImage image = Colour(3, 2, 32, std::vector<uint8_t>(24, 200));
    // Values unlike the expected 128 and 0.0, so a header copied from the source would be noticed.
    image.m_pBuffer->windowCentre = 7;
    image.m_pBuffer->pixelAspectRatio = 2.0;
    struct Case {
        const char* name;
        LayoutFunction layout;
        int bits;
    };
    const Case cases[] = {
        {"CMYK", MCImage::CmykLayoutBuffer, 32},
        {"RGBA", MCImage::RgbaLayoutBuffer, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufferPtr layout(c.layout(image.m_pBuffer, 1));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->width, 3);
        EXPECT_EQ(layout->height, 2);
        EXPECT_EQ(layout->bits, c.bits);
        EXPECT_EQ(layout->kind, 0);
        EXPECT_EQ(layout->isSigned, 0);
        // 3 x 2 pixels of four bytes each; the planar flag does not change the size.
        EXPECT_EQ(layout->pixelBytes, 24u);
        EXPECT_EQ(layout->windowCentre, 128);
        EXPECT_EQ(layout->windowWidth, 256);
        EXPECT_EQ(layout->minimum, 0);
        EXPECT_EQ(layout->maximum, 255);
        EXPECT_EQ(layout->pixelAspectRatio, 0.0);
        // The pixels start directly behind the header, with nothing such as a colour table between
        // them.
        EXPECT_EQ(MCImage::GetPixelOffset(layout.get()), int64_t(sizeof(ImageBuffer)));
    }
}

TEST(PhotometricLayout, Subsampled422PacksPairsWithTheSecondPixelsChroma)
{
    // Black and white: YBR_FULL (0, 128, 128) and (255, 128, 128); partial (16, 128, 128) and
    // (234, 128, 128). The pair takes four bytes; the area is n + 2 x h = 2 + 2 x 2 = 6 bytes
    // (h = n / 2 rounded up to even), the last two zero.
    MCImage pair = Colour(2, 1, 24, {0, 0, 0, 255, 255, 255});
    BufferPtr full(MCImage::YbrFull422LayoutBuffer(pair.m_pBuffer, 0));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(PixelArea(full.get()), (std::vector<int>{0, 255, 128, 128, 0, 0}));
    BufferPtr partial(MCImage::YbrPartial422LayoutBuffer(pair.m_pBuffer, 0));
    // Partial range lifts black to 16; white comes out as 234, one below the range's nominal 235.
    EXPECT_EQ(PixelArea(partial.get()), (std::vector<int>{16, 234, 128, 128, 0, 0}));

    // The chroma is that of the pair's second pixel: red then blue.
    MCImage colours = Colour(2, 1, 24, {255, 0, 0, 0, 0, 255});
    BufferPtr chroma(MCImage::YbrFull422LayoutBuffer(colours.m_pBuffer, 0));
    // Lumas 76 and 29 belong to red and blue; 255, 107 is blue's chroma, where red's would have
    // been 84, 255.
    EXPECT_EQ(PixelArea(chroma.get()), (std::vector<int>{76, 29, 255, 107, 0, 0}));

    // Rows of 2 x width bytes; for 2 x 3, n = 6 and h = 4: 14 bytes, the last two zero.
    MCImage tall = Colour(2, 3, 24, {0, 0, 0, 255, 255, 255, 8, 8, 8, 10, 10, 10, 1, 1, 1, 255, 255, 255});
    BufferPtr rows(MCImage::YbrFull422LayoutBuffer(tall.m_pBuffer, 0));
    ASSERT_NE(rows, nullptr);
    // Six pixels fill 12 bytes, four for each row's pair; the area formula gives 6 + 2 x 4 = 14.
    EXPECT_EQ(rows->pixelBytes, 14u);
    EXPECT_EQ(PixelArea(rows.get()),
              (std::vector<int>{0, 255, 128, 128, 7, 10, 128, 128, 0, 255, 128, 128, 0, 0}));

    // An odd width has no 4:2:2 layout.
    MCImage odd = Colour(3, 1, 24, std::vector<uint8_t>(9, 0));
    EXPECT_EQ(MCImage::YbrFull422LayoutBuffer(odd.m_pBuffer, 0), nullptr);
    EXPECT_EQ(MCImage::YbrPartial422LayoutBuffer(odd.m_pBuffer, 0), nullptr);
}

TEST(PhotometricLayout, WrongInputDepthGivesNothingAndKeepsTheImage)
{
    MCImage rgb24 = Colour(2, 1, 24, {1, 2, 3, 4, 5, 6});
    MCImage rgb32 = Colour(1, 1, 32, {1, 2, 3, 4});
    struct Case {
        const char* name;
        LayoutFunction layout;
        const MCImage* wrong;
    };
    // Each layout gets the depth it does not accept: the four-byte layouts a 24-bit image, the
    // others a 32-bit one.
    const Case cases[] = {
        {"RGB", MCImage::RgbLayoutBuffer, &rgb32},
        {"ARGB", MCImage::ArgbLayoutBuffer, &rgb24},
        {"RGBA", MCImage::RgbaLayoutBuffer, &rgb24},
        {"CMYK", MCImage::CmykLayoutBuffer, &rgb24},
        {"YBR_FULL", MCImage::YbrFullLayoutBuffer, &rgb32},
        {"YBR_FULL_422", MCImage::YbrFull422LayoutBuffer, &rgb32},
        {"YBR_PARTIAL_422", MCImage::YbrPartial422LayoutBuffer, &rgb32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.layout(c.wrong->m_pBuffer, 0), nullptr);
        EXPECT_EQ(c.layout(nullptr, 0), nullptr);
    }

    // A refused conversion must leave both the buffer pointer and its bytes alone, so the caller
    // still has its picture.
    ImageBuffer* before = rgb32.m_pBuffer;
    EXPECT_EQ(rgb32.ConvertToRgbLayout(0), nullptr);
    EXPECT_EQ(rgb32.m_pBuffer, before);
    EXPECT_EQ(rgb32.GetPixels()[3], 4);
}

TEST(PhotometricLayout, InPlaceMembersInstallTheLayout)
{
    struct Case {
        const char* name;
        // Pointer to a member function, since these conversions work on the image they are called
        // on.
        ImageBuffer* (MCImage::*convert)(int);
        int inputBits;
        int outputBits;
    };
    const Case cases[] = {
        {"RGB", &MCImage::ConvertToRgbLayout, 24, 24},
        {"ARGB", &MCImage::ConvertToArgbLayout, 32, 32},
        {"RGBA", &MCImage::ConvertToRgbaLayout, 32, 32},
        {"CMYK", &MCImage::ConvertToCmykLayout, 32, 32},
        {"YBR_FULL", &MCImage::ConvertToYbrFullLayout, 24, 24},
        {"YBR_FULL_422", &MCImage::ConvertToYbrFull422Layout, 24, 24},
        {"YBR_PARTIAL_422", &MCImage::ConvertToYbrPartial422Layout, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four pixels of inputBits / 8 bytes: 12 bytes for 24-bit input, 16 for 32-bit.
        MCImage image = Colour(2, 2, c.inputBits, std::vector<uint8_t>(size_t(4 * c.inputBits / 8), 50));
        ImageBuffer* result = (image.*c.convert)(0);
        ASSERT_NE(result, nullptr);
        // The returned pointer is the image's own buffer. It must not go into a BufferPtr like the
        // static functions' results, which would release memory the image still points to.
        EXPECT_EQ(image.m_pBuffer, result);
        // The 4:2:2 layouts also report 24 bits, although a pair of pixels takes four bytes rather
        // than six.
        EXPECT_EQ(result->bits, c.outputBits);
        EXPECT_EQ(image.m_nBufferSize, MCImage::GetBufferSize(result));
    }
}
