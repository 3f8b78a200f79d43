/*
 * Checks the resizing of an MCImage by nearest neighbour (method 0), bilinear (1) and bicubic (2),
 * and the centring of a picture on a 128 x 128 canvas. Fixtures build small pictures with known
 * bytes; a test then resizes through the member functions, which leave their result in m_pBuffer,
 * or through the static functions, whose separate result is held in a BufferPtr. Expected pixels
 * are worked out by hand from the sampling rule, and header fields such as window, range and
 * colour table are compared as well. The failure tests fix that a refused resize empties the
 * image.
 */
#include "ImageFixtures.h"

#include <gtest/gtest.h>

using namespace imagefixtures;

namespace {

// A 24-bit picture whose pixel (x, y) is (x, y, x + y) (bytes), so any copy can be traced back.
MCImage CoordinatePicture(int width, int height, int bits = 24)
{
    // Bytes per pixel: 3 for 24 bits, 4 for 32. Rows are packed without padding.
    const int stride = bits / 8;
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * size_t(stride));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * size_t(stride);
            // Coordinates wrap at 256, so column 299 stores 43; comparisons on large pictures have
            // to mask with 255.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
            // The fourth byte lies in 200..249, well away from small coordinates: column 2 gives
            // 202.
            if (stride == 4)
                p[3] = uint8_t(200 + x % 50);
        }
    }
    return Colour(width, height, bits, bytes);
}

// ---------------------------------------------------------------------------------------------
// Nearest neighbour

struct NearestCase {
    int sourceWidth, width;
    std::vector<int> columns;  // the source column each destination column reads
};

// Destination i reads source trunc(i x source / destination + 0.5), held at the last index. For 4
// -> 3 the step is 1.333, so i = 1 gives trunc(1.833) = 1 and i = 2 gives trunc(3.167) = 3.
TEST(ResampleTest, NearestNeighbourPicksRoundedColumnsAndRows)
{
    const NearestCase cases[] = {
        {3, 2, {0, 2}},           // trunc(1.5 + 0.5) = 2
        {2, 4, {0, 1, 1, 1}},     // trunc(1.5 + 0.5) = 2 is held at the last column
        {5, 1, {0}},
        {4, 3, {0, 1, 3}},
        {1, 3, {0, 0, 0}},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << " -> " << c.width);
        // Same mapping for columns and rows: a square picture resized to a square.
        MCImage image = CoordinatePicture(c.sourceWidth, c.sourceWidth);
        ASSERT_TRUE(image.Resize(c.width, c.width, 0));
        const ImageBuffer* h = image.m_pBuffer;
        ASSERT_EQ(h->width, c.width);
        ASSERT_EQ(h->height, c.width);
        for (int y = 0; y < c.width; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Byte 0 names the source column and byte 1 the source row, so exchanged axes
                // would be noticed.
                EXPECT_EQ(Byte(h, x, y, 0), c.columns[size_t(x)]);
                EXPECT_EQ(Byte(h, x, y, 1), c.columns[size_t(y)]);
            }
        }
    }
}

TEST(ResampleTest, NearestNeighbourCopiesWholePixelsOfEveryDepth)
{
    // Three columns to two: destination column 1 reads source column 2, whose bytes 0 and 3 are 2
    // and 202.
    MCImage rgb32 = CoordinatePicture(3, 1, 32);
    BufferPtr wide(MCImage::ResizeNearestBuffer(rgb32.m_pBuffer, 2, 1));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->bits, 32);
    EXPECT_EQ(wide->kind, kImageKindRgb32);
    EXPECT_EQ((std::vector<int>{Byte(wide.get(), 1, 0, 0), Byte(wide.get(), 1, 0, 3)}), (std::vector<int>{2, 202}));

    // After the samples come signedness, minimum, maximum, window centre and window width. The
    // resize drops the middle sample, 5.
    MCImage signed16 = Grey16(3, 1, {-300, 5, 700}, true, -300, 700, 11, 22);
    signed16.m_pBuffer->inverted = 1;
    BufferPtr samples(MCImage::ResizeNearestBuffer(signed16.m_pBuffer, 2, 1));
    ASSERT_TRUE(samples);
    EXPECT_EQ(Sample16(samples.get(), 0, 0), -300);
    EXPECT_EQ(Sample16(samples.get(), 1, 0), 700);
    EXPECT_EQ(samples->isSigned, 1);
    EXPECT_EQ(samples->inverted, 1);
    EXPECT_EQ(samples->windowCentre, 11);
    EXPECT_EQ(samples->windowWidth, 22);
    EXPECT_EQ(samples->minimum, -300);  // range recomputed from the result
    EXPECT_EQ(samples->maximum, 700);

    MCImage grey8 = Indexed8(2, 1, {10, 20});
    // Unlike the 16-bit case above, an 8-bit result does not take over the inverted flag.
    grey8.m_pBuffer->inverted = 1;
    BufferPtr bytes(MCImage::ResizeNearestBuffer(grey8.m_pBuffer, 4, 1));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->inverted, 0);
    EXPECT_EQ(Byte(bytes.get(), 3, 0), 20);
}

TEST(ResampleTest, IndexedSixteenBitResultsCarryTheirTable)
{
    const uint16_t values[] = {0, 1, 2, 1};
    const uint8_t red[] = {10, 20, 30}, green[] = {1, 2, 3}, blue[] = {4, 5, 6};
    // Methods 1 and 2 must also yield indexes that exist in the three-entry table, hence the upper
    // limit of 2.
    for (int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        MCImage image(values, 2, 2, 3, red, green, blue);
        ASSERT_TRUE(image.Resize(3, 3, method));
        const ImageBuffer* h = image.m_pBuffer;
        EXPECT_EQ(h->kind, kImageKindIndexed16);
        EXPECT_EQ(h->paletteEntries, 3u);
        EXPECT_EQ(TableEntry(h, 2), (std::vector<uint8_t>{30, 3, 6, 0}));
        // A row of three 16-bit indexes takes 6 bytes, not a multiple of 4, so this size also
        // fixes that rows are not padded.
        EXPECT_EQ(image.m_nBufferSize, MCImage::GetPixelOffset(h) + 3 * 3 * 2);
        // Indexes are never blended.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_LE(Sample16(h, x, y), 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Bilinear

TEST(ResampleTest, BilinearBlendsTheFourNeighbours)
{
    // Doubling the size makes the step 0.5. Pixel (1, 1) lies midway between all four samples: (0
    // + 100 + 200 + 300) / 4 = 150.
    MCImage image = Grey16(2, 2, {0, 100, 200, 300}, false, 0, 300, 150, 300);
    BufferPtr result(MCImage::ResizeBilinearBuffer(image.m_pBuffer, 4, 4));
    ASSERT_TRUE(result);
    // Source coordinates 0, 0.5, 1, 1.5: the last column and row repeat the edge.
    const int want[4][4] = {{0, 50, 100, 100}, {100, 150, 200, 200}, {200, 250, 300, 300}, {200, 250, 300, 300}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Sample16(result.get(), x, y), want[y][x]) << x << "," << y;
    EXPECT_EQ(result->windowCentre, 150);
    EXPECT_EQ(result->windowWidth, 300);
}

TEST(ResampleTest, InterpolationStaysInsideTheSourceRange)
{
    // The header range is narrower than the samples: every result is clamped into it.
    std::vector<int> samples;
    // 977 is odd, so the 64 values are all different and scattered over 0..4095, with large jumps
    // between neighbours.
    for (int i = 0; i < 64; ++i)
        samples.push_back((i * 977) % 4096);
    for (int method : {1, 2}) {
        // One size shrinks the 8 x 8 picture and two enlarge it.
        for (int size : {5, 13, 20}) {
            SCOPED_TRACE(testing::Message() << "method " << method << " size " << size);
            MCImage image = Grey16(8, 8, samples, false, 0, 4095, 2048, 4096);
            // Only the header changes; samples such as 0 (i = 0) and 3908 (i = 4) stay outside
            // 500..3000. Without the clamp, bilinear pixel (0, 0) would be 0.
            image.m_pBuffer->minimum = 500;
            image.m_pBuffer->maximum = 3000;
            BufferPtr result(MCImage::ResizeBuffer(image.m_pBuffer, size, size, method));
            ASSERT_TRUE(result);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const int v = Sample16(result.get(), x, y);
                    ASSERT_GE(v, 500);
                    ASSERT_LE(v, 3000);
                }
            }
        }
    }
    // Signed samples are read as signed.
    MCImage image = Grey16(2, 1, {-1000, 1000}, true, -1000, 1000);
    // Halfway between -1000 and 1000 is 0. Taken as unsigned, -1000 would be 64536 and the blend
    // would be far off.
    BufferPtr result(MCImage::ResizeBilinearBuffer(image.m_pBuffer, 4, 1));
    ASSERT_TRUE(result);
    EXPECT_EQ(Sample16(result.get(), 0, 0), -1000);
    EXPECT_EQ(Sample16(result.get(), 1, 0), 0);
    EXPECT_EQ(Sample16(result.get(), 3, 0), 1000);
}

TEST(ResampleTest, EightBitGreyIsInterpolatedAndStaysGrey)
{
    for (int method : {1, 2}) {
        SCOPED_TRACE(method);
        // Without colour entries the picture counts as grey: byte values are brightnesses and can
        // be blended, unlike the indexes of a colour table.
        MCImage image = Indexed8(2, 1, {0, 200});
        image.m_pBuffer->windowCentre = 40;
        image.m_pBuffer->windowWidth = 80;
        ASSERT_TRUE(image.Resize(4, 1, method));
        const ImageBuffer* h = image.m_pBuffer;
        EXPECT_EQ(h->bits, 8);
        EXPECT_EQ(h->kind, kImageKindGrey8);
        EXPECT_EQ(h->isSigned, 0);
        EXPECT_EQ(h->windowCentre, 40);
        EXPECT_EQ(h->windowWidth, 80);
        EXPECT_EQ(TableEntry(h, 99), (std::vector<uint8_t>{99, 99, 99, 0}));
        // Source columns 0, 0.5, 1, 1.5. Bilinear: halfway is 100, the last column repeats the
        // edge. Bicubic: the taps beyond the two columns are missing, so 0.5 takes
        // 200 x R(0.5) x R(0) = 63.9 and column 1 takes 200 x R(0) x R(0) = 88.9.
        const std::vector<int> want = method == 1 ? std::vector<int>{0, 100, 200, 200} : std::vector<int>{22, 63, 88, 63};
        // Bicubic column 0 takes 200 x R(1) x R(0) = 200 x 1/6 x 4/6 = 22.2. Column 3 sits at 1.5,
        // half a column past the bright one, so it gets 63.9 again. Fractions are cut off, which
        // is why 88.9 becomes 88.
        EXPECT_EQ((std::vector<int>{Byte(h, 0, 0), Byte(h, 1, 0), Byte(h, 2, 0), Byte(h, 3, 0)}), want);
    }
}

// A blend of indexes would not be a blend of their colours, so methods 1 and 2 must give the same
// buffer as nearest neighbour, byte for byte, header and table included.
TEST(ResampleTest, ColourTablesAreResampledByNearestNeighbour)
{
    const std::vector<std::vector<uint8_t>> entries = {{255, 0, 0}, {0, 0, 255}};
    MCImage reference = Indexed8(3, 1, {0, 1, 0}, entries);
    BufferPtr nearest(MCImage::ResizeNearestBuffer(reference.m_pBuffer, 5, 2));
    for (int method : {1, 2}) {
        SCOPED_TRACE(method);
        MCImage image = Indexed8(3, 1, {0, 1, 0}, entries);
        ASSERT_TRUE(image.Resize(5, 2, method));
        // This has to stop the test on a mismatch, because the memcmp below reads that many bytes
        // from both buffers.
        ASSERT_EQ(image.m_nBufferSize, MCImage::GetBufferSize(nearest.get()));
        EXPECT_EQ(std::memcmp(image.m_pBuffer, nearest.get(), size_t(image.m_nBufferSize)), 0);
        EXPECT_EQ(TableEntry(image.m_pBuffer, 1), (std::vector<uint8_t>{0, 0, 255, 0}));
    }
}

// The weights sum to 1 only up to rounding; a flat picture must not lose a level anywhere.
TEST(ResampleTest, BilinearKeepsAFlatPictureFlat)
{
    // Level 1 is the most telling: a sum of 0.9999999 cut to an integer would turn it into 0.
    for (int level : {1, 100, 255}) {
        for (int size : {3, 5, 7, 11, 13, 29}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " size " << size);
            MCImage flat = Colour(9, 9, 24, std::vector<uint8_t>(9 * 9 * 3, uint8_t(level)));
            BufferPtr result(MCImage::ResizeBilinearBuffer(flat.m_pBuffer, size, size));
            ASSERT_TRUE(result);
            for (int i = 0; i < size * size * 3; ++i)
                ASSERT_EQ(MCImage::GetBufferPixels(result.get())[i], level) << i;
        }
    }
    // Negative levels err the other way: -1233.9999 cut toward zero would become -1233.
    MCImage flat16 = Grey16(7, 7, std::vector<int>(49, -1234), true, -2000, 2000);
    BufferPtr result(MCImage::ResizeBilinearBuffer(flat16.m_pBuffer, 10, 10));
    ASSERT_TRUE(result);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(Sample16(result.get(), x, y), -1234) << x << "," << y;
}

TEST(ResampleTest, ColourPixelsAreInterpolatedPerByte)
{
    // Two 4-byte pixels. Column 1 of the result lies halfway, so each byte is the mean of its
    // pair, for example (200 + 50) / 2 = 125; the fourth byte is treated like the others.
    MCImage image = Colour(2, 1, 32, {0, 100, 200, 10, 100, 0, 50, 30});
    BufferPtr result(MCImage::ResizeBilinearBuffer(image.m_pBuffer, 4, 1));
    ASSERT_TRUE(result);
    EXPECT_EQ((std::vector<int>{Byte(result.get(), 1, 0, 0), Byte(result.get(), 1, 0, 1), Byte(result.get(), 1, 0, 2),
                                Byte(result.get(), 1, 0, 3)}),
              (std::vector<int>{50, 50, 125, 20}));
}

// ---------------------------------------------------------------------------------------------
// Bicubic

struct ConstantCase {
    int sourceSize, size;
};

// Taps outside the picture are left out, and the remaining weights are not scaled up to make good
// the loss, so borders come out darker. Bilinear repeats the edge instead.
TEST(ResampleTest, BicubicKeepsAConstantInsideAndDarkensTheBorders)
{
    const ConstantCase cases[] = {{8, 8}, {8, 16}, {8, 5}, {12, 7}, {6, 31}, {30, 17}, {9, 23}};
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceSize << " -> " << c.size);
        MCImage image = Colour(c.sourceSize, c.sourceSize, 24,
                               std::vector<uint8_t>(size_t(c.sourceSize * c.sourceSize * 3), 100));
        BufferPtr result(MCImage::ResizeBicubicBuffer(image.m_pBuffer, c.size, c.size));
        ASSERT_TRUE(result);
        const double scale = double(c.sourceSize) / c.size;
        // Bicubic reads four source positions per axis, base - 1 to base + 2. For 8 -> 16 the step
        // is 0.5 and destinations 2 to 11 have all of them: 12 has base 6 and would need position
        // 8.
        auto allTapsInside = [&](int i) {
            const int base = int(i * scale);
            return base - 1 >= 0 && base + 2 <= c.sourceSize - 1;
        };
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                const int v = Byte(result.get(), x, y, 0);
                // A missing tap may have weight 0, so the border check allows 100 itself. For 8 ->
                // 8, position 6 lacks the tap at 8, but that lies at distance 2, where the
                // B-spline is zero.
                if (allTapsInside(x) && allTapsInside(y))
                    ASSERT_EQ(v, 100) << x << "," << y;
                else
                    ASSERT_LE(v, 100) << x << "," << y;
            }
        }
        // The first row and column lose the taps at -1, which carry weight.
        EXPECT_LT(Byte(result.get(), 0, 0, 0), 100);
        // Halfway down, only the column tap is lost, a weight of 1/6, leaving about 83; the corner
        // loses one on both axes and drops to about 69.
        EXPECT_LT(Byte(result.get(), 0, c.size / 2, 0), 100);
    }
}

TEST(ResampleTest, BicubicSmoothsRatherThanInterpolates)
{
    // The B-spline does not pass through the samples: a single bright pixel is spread out.
    std::vector<int> samples(25, 1000);
    // Index 12 is column 2, row 2, the middle of the 5 x 5 picture. The pixels checked below have
    // all their taps inside, so no border darkening enters the sums.
    samples[12] = 2000;
    MCImage image = Grey16(5, 5, samples, false, 0, 4095, 2048, 4096);
    BufferPtr result(MCImage::ResizeBicubicBuffer(image.m_pBuffer, 5, 5));
    ASSERT_TRUE(result);
    // Centre: 1000 + 1000 x (4/6)^2; direct neighbours: 1000 + 1000 x (4/6) x (1/6).
    // Diagonal neighbours: 1000 + 1000 x (1/6)^2. Each sum is truncated toward zero.
    EXPECT_EQ(Sample16(result.get(), 2, 2), 1444);
    EXPECT_EQ(Sample16(result.get(), 1, 2), 1111);
    EXPECT_EQ(Sample16(result.get(), 1, 1), 1027);
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST(ResampleTest, FailuresLeaveTheImageEmpty)
{
    // The oversized case asks for 10^10 pixels of 3 bytes, far beyond a 32-bit size.
    struct { const char* name; int width, height, method; } cases[] = {
        {"UnknownMethod", 4, 4, 3}, {"NegativeMethod", 4, 4, -1}, {"ZeroWidth", 0, 4, 0},
        {"ZeroHeight", 4, 0, 1},    {"NegativeSize", -4, 4, 2},   {"Oversized", 100000, 100000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh picture, since a failed Resize discards the one it was given. A
        // caller that wants to keep the original must copy it first.
        MCImage image = CoordinatePicture(3, 3);
        EXPECT_FALSE(image.Resize(c.width, c.height, c.method));
        EXPECT_EQ(image.m_pBuffer, nullptr);
        EXPECT_EQ(image.m_nBufferSize, 0);
    }
    MCImage empty;
    EXPECT_FALSE(empty.Resize(4, 4, 0));
    EXPECT_FALSE(empty.CenterOnThumbnailCanvas());
    // A source without pixels has no row or column to read from.
    for (int method : {0, 1, 2}) {
        // Width 0 with height 5 still gets a buffer with a header, so this reaches the check for
        // missing pixels rather than the one for a missing buffer.
        MCImage blank(nullptr, 0, 5, 24, false, 0, 0, 0, 0);
        ASSERT_NE(blank.m_pBuffer, nullptr);
        EXPECT_FALSE(blank.Resize(4, 4, method));
        EXPECT_EQ(MCImage::ResizeBuffer(nullptr, 4, 4, method), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Thumbnail canvas

struct CanvasCase {
    // The target is the top left corner on the canvas, the source the top left corner of the part
    // copied, and columns and rows its extent.
    int width, height;
    int targetX, targetY, sourceX, sourceY, columns, rows;
};

class ThumbnailCanvasTest : public testing::TestWithParam<CanvasCase> {};

// Each axis is handled separately. A size below 128 starts at (128 - size) / 2 on the canvas, so
// 50 gives 39; a larger one is cut from (size - 128) / 2 in the source, so 200 gives 36. No
// scaling takes place.
TEST_P(ThumbnailCanvasTest, CentresOrCutsThePicture)
{
    const CanvasCase& c = GetParam();
    MCImage image = CoordinatePicture(c.width, c.height);
    ASSERT_TRUE(image.CenterOnThumbnailCanvas());
    const ImageBuffer* h = image.m_pBuffer;
    ASSERT_EQ(h->width, 128);
    ASSERT_EQ(h->height, 128);
    EXPECT_EQ(h->bits, 24);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool inside = x >= c.targetX && x < c.targetX + c.columns && y >= c.targetY &&
                                y < c.targetY + c.rows;
            // Maps the canvas position back to the source pixel it should show; the result has
            // meaning only when inside is true.
            const int sx = x - c.targetX + c.sourceX;
            const int sy = y - c.targetY + c.sourceY;
            // The mask repeats the byte wrap of CoordinatePicture: in the 300 x 300 case sx + sy
            // reaches 426, stored as 170. Outside the picture a 24-bit canvas is black.
            const std::vector<int> want = inside ? std::vector<int>{sx & 255, sy & 255, (sx + sy) & 255}
                                                 : std::vector<int>{0, 0, 0};
            const std::vector<int> got = {Byte(h, x, y, 0), Byte(h, x, y, 1), Byte(h, x, y, 2)};
            ASSERT_EQ(got, want) << x << "," << y;
        }
    }
}

// Halves round down, so an odd difference falls on the right or bottom: width 129 loses its last
// column, and width 127 leaves the last canvas column empty.
INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailCanvasTest,
                         testing::Values(CanvasCase{200, 50, 0, 39, 36, 0, 128, 50},
                                         CanvasCase{50, 50, 39, 39, 0, 0, 50, 50},
                                         CanvasCase{300, 300, 0, 0, 86, 86, 128, 128},
                                         CanvasCase{129, 1, 0, 63, 0, 0, 128, 1},
                                         CanvasCase{127, 128, 0, 0, 0, 0, 127, 128},
                                         CanvasCase{128, 128, 0, 0, 0, 0, 128, 128},
                                         CanvasCase{1, 400, 63, 0, 0, 136, 1, 128}));

TEST(ResampleTest, SixteenBitCanvasIsFilledWithTheMinimum)
{
    std::vector<int> samples(4, 3000);
    // The fill comes from the header minimum, 1000, and not from the samples, which are all 3000.
    // Two pixels start at (128 - 2) / 2 = 63, so they cover 63 and 64, and 65 is background again.
    MCImage image = Grey16(2, 2, samples, false, 1000, 3000, 2000, 2001);
    image.m_pBuffer->inverted = 1;
    ASSERT_TRUE(image.CenterOnThumbnailCanvas());
    const ImageBuffer* h = image.m_pBuffer;
    EXPECT_EQ(Sample16(h, 0, 0), 1000);
    EXPECT_EQ(Sample16(h, 63, 63), 3000);
    EXPECT_EQ(Sample16(h, 64, 64), 3000);
    EXPECT_EQ(Sample16(h, 65, 64), 1000);
    EXPECT_EQ(h->inverted, 1);
    EXPECT_EQ(h->windowCentre, 2000);
    EXPECT_EQ(h->minimum, 1000);
    EXPECT_EQ(h->maximum, 3000);

    // The signed minimum, -20, must survive as a negative fill value. One pixel lands at 127 / 2 =
    // 63.
    MCImage signedImage = Grey16(1, 1, {-5}, true, -20, 10);
    ASSERT_TRUE(signedImage.CenterOnThumbnailCanvas());
    EXPECT_EQ(Sample16(signedImage.m_pBuffer, 0, 0), -20);
    EXPECT_EQ(Sample16(signedImage.m_pBuffer, 63, 63), -5);
}

TEST(ResampleTest, EightBitCanvasKeepsTheTableOnIndexZero)
{
    // The background is index 0, so it shows the colour of entry 0, here 9, 8, 7, rather than
    // black. Index 5 is copied as it is, although only one entry is supplied.
    MCImage image = Indexed8(2, 2, {5, 5, 5, 5}, {{9, 8, 7}});
    ASSERT_TRUE(image.CenterOnThumbnailCanvas());
    EXPECT_EQ(Byte(image.m_pBuffer, 0, 0), 0);
    EXPECT_EQ(Byte(image.m_pBuffer, 63, 63), 5);
    EXPECT_EQ(TableEntry(image.m_pBuffer, 0), (std::vector<uint8_t>{9, 8, 7, 0}));
}

} // namespace
