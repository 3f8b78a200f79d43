/*
 * Checks how a picture is turned into a 128 x 128 preview: its placement, grey window, pixel
 * layout per screen depth, and failure results. Most tests build a flat-coloured source image in
 * memory and pass an explicit depth to MakePreviewBitmapAtDepth, so their expected values do not
 * depend on the machine's screen. The last test goes through MakePreviewBitmap, which takes no
 * depth. Placement is measured by scanning the preview for non-black pixels, which works because
 * the sources used there are not black and the surround is.
 */
#include "pixel/PreviewBitmap.h"

#include "ImageFixtures.h"
#include "pixel/MCImage.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

using imagefixtures::Colour;

namespace {

// A w x h 24-bit picture of one colour.
MCImage Flat(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), {red, green, blue});
    return Colour(width, height, 24, bytes);
}

// The rows and columns of the preview that are not black.
struct Extent {
    // The bounds start inverted, so the first non-black pixel sets all four. An entirely black
    // preview leaves right and bottom at -1, which matches no expected extent.
    int left = 128;
    int top = 128;
    int right = -1;
    int bottom = -1;
};

Extent PictureExtent(const QImage& preview)
{
    Extent extent;
    for (int y = 0; y < preview.height(); ++y) {
        for (int x = 0; x < preview.width(); ++x) {
            // Forcing the alpha byte to 0xFF makes the comparison depend on colour alone, since
            // qRgb yields opaque values.
            if (qRgb(0, 0, 0) == (preview.pixel(x, y) | 0xFF000000u))
                continue;
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x);
            extent.top = std::min(extent.top, y);
            extent.bottom = std::max(extent.bottom, y);
        }
    }
    return extent;
}

} // namespace

TEST(PreviewBitmap, FitsAndCentresThePicture)
{
    struct Case {
        const char* name;
        int width;
        int height;
        Extent extent;
    };
    // Extents are inclusive. For 512 x 256 the longer side shrinks to 128 and the height to 256 x
    // 128 / 512 = 64, leaving (128 - 64) / 2 = 32 black rows above, so the picture covers rows 32
    // to 95. For 2000 x 1 the height would fall below one pixel but is kept at one, at row (128 -
    // 1) / 2 = 63.
    const Case cases[] = {
        {"wide", 512, 256, {0, 32, 127, 95}},
        {"tall", 100, 400, {48, 0, 79, 127}},
        {"square", 300, 300, {0, 0, 127, 127}},
        {"already 128", 128, 128, {0, 0, 127, 127}},
        {"small square", 10, 10, {0, 0, 127, 127}},
        // A very thin picture still shows as a line.
        {"thin", 2000, 1, {0, 63, 127, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MCImage image = Flat(c.width, c.height, 200, 100, 50);
        QImage preview;
        ASSERT_TRUE(MakePreviewBitmapAtDepth(&preview, &image, 32));
        ASSERT_EQ(preview.size(), QSize(128, 128));
        const Extent extent = PictureExtent(preview);
        EXPECT_EQ(extent.left, c.extent.left);
        EXPECT_EQ(extent.top, c.extent.top);
        EXPECT_EQ(extent.right, c.extent.right);
        EXPECT_EQ(extent.bottom, c.extent.bottom);
        EXPECT_EQ(preview.pixel(c.extent.left, c.extent.top), qRgb(200, 100, 50));
        // The source image is not touched.
        EXPECT_EQ(image.GetWidth(), c.width);
    }
}

TEST(PreviewBitmap, GreyPicturesShowThroughTheirWindow)
{
    // The 2 x 2 source is enlarged to fill the preview, so the top corners fall in its first two
    // pixels: 0 must come out black and 4095 white.
    MCImage image = imagefixtures::Grey16(2, 2, {0, 4095, 4095, 0}, false, 0, 4095, 2048, 4096);
    QImage preview;
    ASSERT_TRUE(MakePreviewBitmapAtDepth(&preview, &image, 32));
    EXPECT_EQ(preview.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(preview.pixel(127, 0), qRgb(255, 255, 255));
}

TEST(PreviewBitmap, PixelsTakeTheScreenDepthsLayout)
{
    MCImage image = Flat(128, 128, 200, 100, 50);
    struct Case {
        int depth;
        QImage::Format format;
        std::vector<uint8_t> firstPixelBytes;
    };
    // 16 bits: high byte (200 & 0xF8) | (100 >> 5) = 0xCB, low byte ((100 >> 3) << 6) | (50 >> 3)
    // cut to 8 bits = 0x06, stored little-endian.
    const Case cases[] = {
        {32, QImage::Format_RGB32, {50, 100, 200, 0xFF}},
        {24, QImage::Format_BGR888, {50, 100, 200}},
        {16, QImage::Format_RGB16, {0x06, 0xCB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        QImage preview;
        ASSERT_TRUE(MakePreviewBitmapAtDepth(&preview, &image, c.depth));
        ASSERT_EQ(preview.format(), c.format);
        const uint8_t* line = preview.constScanLine(0);
        EXPECT_EQ(std::vector<uint8_t>(line, line + c.firstPixelBytes.size()), c.firstPixelBytes);
    }
}

TEST(PreviewBitmap, EightBitScreensGetTheSystemPalettesGreySteps)
{
    // level = trunc((b x 0.12 + g x 0.59 + r x 0.29 + 0.5) x 14 / 255): black 0, white 14, the
    // levels between at 234 to 246.
    struct Case {
        uint8_t red, green, blue;
        // Levels 1 to 13 sit at index 233 + level. For grey 128 the weights add up to 1, so 128.5
        // x 14 / 255 = 7.05 gives level 7 and index 240.
        int index;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {255, 255, 255, 255}, {128, 128, 128, 240}, {20, 20, 20, 234}, {240, 240, 240, 246},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        MCImage image = Flat(128, 128, c.red, c.green, c.blue);
        QImage preview;
        ASSERT_TRUE(MakePreviewBitmapAtDepth(&preview, &image, 8));
        ASSERT_EQ(preview.format(), QImage::Format_Indexed8);
        EXPECT_EQ(preview.pixelIndex(5, 5), c.index);
        EXPECT_EQ(qRed(preview.color(c.index)), qGreen(preview.color(c.index)));
    }
}

TEST(PreviewBitmap, FailuresLeaveTheBitmapCleared)
{
    // The non-black fill lets old contents be told apart from a cleared bitmap.
    QImage previous(128, 128, QImage::Format_RGB32);
    previous.fill(qRgb(9, 9, 9));

    // QImage copies share pixels until one is modified, so clearing this copy leaves the original
    // fill ready for the next case.
    QImage bitmap = previous;
    EXPECT_FALSE(MakePreviewBitmapAtDepth(&bitmap, nullptr, 32));
    EXPECT_EQ(bitmap.size(), QSize(128, 128));
    EXPECT_EQ(bitmap.pixel(3, 3) & 0xFFFFFF, 0u);

    MCImage empty;
    bitmap = previous;
    EXPECT_FALSE(MakePreviewBitmapAtDepth(&bitmap, &empty, 32));
    EXPECT_EQ(bitmap.pixel(3, 3) & 0xFFFFFF, 0u);

    // A depth without a layout keeps the cleared bitmap and still succeeds.
    MCImage image = Flat(64, 64, 200, 100, 50);
    bitmap = previous;
    EXPECT_TRUE(MakePreviewBitmapAtDepth(&bitmap, &image, 1));
    // The square source would cover the whole preview if drawn, so black at the centre shows that
    // nothing was.
    EXPECT_EQ(bitmap.pixel(64, 64) & 0xFFFFFF, 0u);

    EXPECT_FALSE(MakePreviewBitmapAtDepth(nullptr, &image, 32));
}

TEST(PreviewBitmap, UsesTheScreensDepth)
{
    MCImage image = Flat(20, 20, 1, 2, 3);
    QImage preview;
    ASSERT_TRUE(MakePreviewBitmap(&preview, &image));
    // The depth varies with the machine, so only its sign is checked, while the preview size must
    // hold at whatever depth is found.
    EXPECT_GT(PreviewScreenDepth(), 0);
    EXPECT_EQ(preview.size(), QSize(128, 128));
}
