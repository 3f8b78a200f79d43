// Image geometry (crop, flips, turns), selection masks from values and colours, region
// statistics and the pixel read-out.
#include "ImageFixtures.h"
#include "pixel/MCImage.h"
#include "pixel/MCRegion.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace imagefixtures;

namespace {

// Masks come back as C heap blocks owned by the caller, hence std::free in place of delete.
struct FreeMask {
    void operator()(uint8_t* mask) const { std::free(mask); }
};
using MaskPtr = std::unique_ptr<uint8_t, FreeMask>;

// Takes a copy, so the bytes can still be compared after an operation has changed the image or
// replaced its buffer. The image must have a buffer.
std::vector<uint8_t> PixelBytes(const MCImage& image)
{
    const uint8_t* p = MCImage::GetBufferPixels(image.m_pBuffer);
    return std::vector<uint8_t>(p, p + image.m_pBuffer->pixelBytes);
}

// A mask carries no length of its own: it has one byte for each pixel, row by row, so the count
// must not exceed width times height. Selected pixels are 255 and the others 0.
std::vector<uint8_t> MaskBytes(const uint8_t* mask, int count)
{
    return std::vector<uint8_t>(mask, mask + count);
}

// A 3 x 2 image of the depth whose pixel i has every byte distinct from the other pixels'.
MCImage Numbered(int bits)
{
    // 24 and 32 bits share the default branch: byte c of pixel i is i * 10 + c, so pixel 4 of a
    // 24-bit image is 40, 41, 42. The 16-bit samples are signed, so negative values are moved
    // about as well.
    switch (bits) {
    case 8: return Indexed8(3, 2, {0, 1, 2, 3, 4, 5});
    case 16: return Grey16(3, 2, {-300, 1, 2000, 3, 4, -5}, true, -300, 2000);
    default: {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 6; ++i)
            for (int c = 0; c < bits / 8; ++c)
                bytes.push_back(uint8_t(i * 10 + c));
        return Colour(3, 2, bits, bytes);
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

struct GeometryCase {
    // Reduced to letters, digits and underscores by the name generator below, so two cases must
    // still differ after that.
    const char* what;
    // Performs the operation on the image in place and returns its success flag.
    std::function<bool(MCImage&)> apply;
    int width, height;
    std::vector<uint8_t> pixels;   // of the 8-bit image 0 1 2 / 3 4 5
};

class GeometryMappingTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryMappingTest, MovesEveryPixelWhereItBelongs)
{
    const GeometryCase& c = GetParam();
    MCImage image = Numbered(8);
    ASSERT_TRUE(c.apply(image));
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(PixelBytes(image), c.pixels);
    // The stored size must be brought up to date along with the buffer, which matters for the
    // crops as their buffer holds fewer pixels.
    EXPECT_EQ(image.m_nBufferSize, MCImage::GetBufferSize(image.m_pBuffer));
}

// Turning clockwise makes the left column, read upwards, the top row: 3 0. Turning left makes the
// right column, read downwards, the top row: 2 5. Crop takes left, top, right and bottom with both
// ends included, so (1, 0, 2, 1) keeps two columns and two rows, and ends past the edge are pulled
// back to it.
INSTANTIATE_TEST_SUITE_P(
    MCImage, GeometryMappingTest,
    testing::Values(GeometryCase{"clockwise", [](MCImage& i) { return i.Rotate90(1); }, 2, 3, {3, 0, 4, 1, 5, 2}},
                    GeometryCase{"counter-clockwise", [](MCImage& i) { return i.Rotate90(0); }, 2, 3, {2, 5, 1, 4, 0, 3}},
                    GeometryCase{"other direction values turn left", [](MCImage& i) { return i.Rotate90(-7); }, 2, 3,
                                 {2, 5, 1, 4, 0, 3}},
                    GeometryCase{"half turn", [](MCImage& i) { return i.Rotate180(); }, 3, 2, {5, 4, 3, 2, 1, 0}},
                    GeometryCase{"mirror", [](MCImage& i) { return i.FlipHorizontal(); }, 3, 2, {2, 1, 0, 5, 4, 3}},
                    GeometryCase{"upside down", [](MCImage& i) { return i.FlipVertical(); }, 3, 2, {3, 4, 5, 0, 1, 2}},
                    GeometryCase{"crop", [](MCImage& i) { return i.Crop(1, 0, 2, 1); }, 2, 2, {1, 2, 4, 5}},
                    GeometryCase{"crop past the edge", [](MCImage& i) { return i.Crop(2, 1, INT_MAX, INT_MAX); }, 1, 1, {5}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "half
        // turn" becomes "half_turn". The cast to unsigned char is needed because isalnum is
        // undefined for negative values.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The parameter is the number of bits per pixel, as each depth moves a different number of bytes
// for a pixel.
class RoundTripTest : public testing::TestWithParam<int> {};

TEST_P(RoundTripTest, OperationsUndoneRestoreThePicture)
{
    const int bits = GetParam();
    struct Trip { const char* what; std::function<bool(MCImage&)> there, back; };
    // Each pair must cancel out. The three quarter turns also pass through the intermediate 2 x 3
    // shape more than once, so a width and height swapped only the first time would show.
    const Trip trips[] = {
        {"right then left", [](MCImage& i) { return i.Rotate90(1); }, [](MCImage& i) { return i.Rotate90(0); }},
        {"left then right", [](MCImage& i) { return i.Rotate90(0); }, [](MCImage& i) { return i.Rotate90(1); }},
        {"two half turns", [](MCImage& i) { return i.Rotate180(); }, [](MCImage& i) { return i.Rotate180(); }},
        {"three quarters and one", [](MCImage& i) { return i.Rotate90(1) && i.Rotate90(1) && i.Rotate90(1); },
         [](MCImage& i) { return i.Rotate90(1); }},
        {"mirror twice", [](MCImage& i) { return i.FlipHorizontal(); }, [](MCImage& i) { return i.FlipHorizontal(); }},
        {"flip twice", [](MCImage& i) { return i.FlipVertical(); }, [](MCImage& i) { return i.FlipVertical(); }},
    };
    for (const Trip& trip : trips) {
        MCImage image = Numbered(bits);
        const std::vector<uint8_t> original = PixelBytes(image);
        ASSERT_TRUE(trip.there(image)) << trip.what;
        // Without this check an operation that does nothing would pass, since the picture would
        // trivially equal the original afterwards.
        EXPECT_NE(PixelBytes(image), original) << trip.what;
        ASSERT_TRUE(trip.back(image)) << trip.what;
        // The picture is 3 x 2 and not square, so a missing swap of width and height is visible
        // here.
        EXPECT_EQ(image.GetWidth(), 3) << trip.what;
        EXPECT_EQ(PixelBytes(image), original) << trip.what;
        EXPECT_EQ(image.m_pBuffer->bits, bits) << trip.what;
    }
}

INSTANTIATE_TEST_SUITE_P(MCImage, RoundTripTest, testing::Values(8, 16, 24, 32));

TEST(MCImageGeometryTest, TurnsKeepTheSixteenBitFlagsAndClearThoseOfEightBits)
{
    // The flags describe how 16-bit samples are read, so losing them in a turn would change the
    // meaning of unchanged bytes. Two turns in a row check that the second also takes them from
    // its input.
    MCImage grey16 = Numbered(16);
    grey16.m_pBuffer->inverted = 1;
    ASSERT_TRUE(grey16.Rotate90(1));
    EXPECT_EQ(grey16.m_pBuffer->inverted, 1);
    EXPECT_EQ(grey16.m_pBuffer->isSigned, 1);
    ASSERT_TRUE(grey16.Rotate90(0));
    EXPECT_EQ(grey16.m_pBuffer->inverted, 1);
    EXPECT_EQ(Sample16(grey16.m_pBuffer, 0, 0), -300);

    MCImage grey8 = Numbered(8);
    // An 8-bit image starts with the same flag set, but a turn gives it a header in which the flag
    // is 0.
    grey8.m_pBuffer->inverted = 1;
    ASSERT_TRUE(grey8.Rotate90(1));
    EXPECT_EQ(grey8.m_pBuffer->inverted, 0);
}

TEST(MCImageGeometryTest, TurnsRescanTheRangeFlipsCopyTheHeader)
{
    // The range 7..9 is deliberately not that of the samples. A copied header still says 7 and 9,
    // while a rescan finds 1000 and 3000, so the two ways can be told apart.
    MCImage image = Grey16(2, 2, {1000, 2000, 3000, 1500}, false, 0, 0, 40, 80);
    image.m_pBuffer->minimum = 7;
    image.m_pBuffer->maximum = 9;
    image.m_pBuffer->pixelAspectRatio = 1.5;

    MCImage flipped(image);
    ASSERT_TRUE(flipped.FlipHorizontal());
    EXPECT_EQ(flipped.m_pBuffer->minimum, 7);
    EXPECT_EQ(flipped.m_pBuffer->maximum, 9);
    EXPECT_EQ(flipped.m_pBuffer->pixelAspectRatio, 1.5);

    // Starts from the unflipped image again. The window survives the half turn, but the aspect
    // ratio is reset to 0, which the renderer treats as no stretching.
    MCImage turned(image);
    ASSERT_TRUE(turned.Rotate180());
    EXPECT_EQ(turned.m_pBuffer->minimum, 1000);
    EXPECT_EQ(turned.m_pBuffer->maximum, 3000);
    EXPECT_EQ(turned.m_pBuffer->windowCentre, 40);
    EXPECT_EQ(turned.m_pBuffer->windowWidth, 80);
    EXPECT_EQ(turned.m_pBuffer->pixelAspectRatio, 0);
}

TEST(MCImageGeometryTest, CropIsCutToTheImage)
{
    // Sample (x, y) is (y * 256 + x) % 4000, so any position can be checked by arithmetic. The
    // crop runs from 10 to the last index 255, which is 255 - 10 + 1 = 246 pixels each way.
    std::vector<int> samples(256 * 256);
    for (int i = 0; i < 256 * 256; ++i)
        samples[size_t(i)] = i % 4000;
    MCImage image = Grey16(256, 256, samples, false, 0, 0);
    ASSERT_TRUE(image.Crop(10, 10, 500, 500));
    EXPECT_EQ(image.GetWidth(), 246);
    EXPECT_EQ(image.GetHeight(), 246);
    // The new corner is the old (10, 10): 2570. The opposite corner is the old (255, 255): 65535 %
    // 4000 = 1535.
    EXPECT_EQ(Sample16(image.m_pBuffer, 0, 0), (10 * 256 + 10) % 4000);
    EXPECT_EQ(Sample16(image.m_pBuffer, 245, 245), (255 * 256 + 255) % 4000);
    EXPECT_EQ(image.m_pBuffer->maximum, 3999);
}

TEST(MCImageGeometryTest, CropKeepsTableAndWindow)
{
    // The pixels all use index 3, the entry with a colour of its own, so a table lost in the crop
    // would change what is shown. The window values are arbitrary, to tell them from defaults.
    MCImage image = Indexed8(4, 4, std::vector<uint8_t>(16, 3), {{0, 0, 0}, {9, 9, 9}, {9, 9, 9}, {200, 10, 20}});
    image.m_pBuffer->windowCentre = 77;
    image.m_pBuffer->windowWidth = 33;
    ASSERT_TRUE(image.Crop(1, 1, 2, 3));
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(TableEntry(image.m_pBuffer, 3), (std::vector<uint8_t>{200, 10, 20, 0}));
    EXPECT_EQ(image.m_pBuffer->windowCentre, 77);
    EXPECT_EQ(image.m_pBuffer->windowWidth, 33);
}

TEST(MCImageGeometryTest, CropOutsideTheImageFailsAndLeavesItEmpty)
{
    struct Case { int left, top, right, bottom; };
    // The left and top edges are never pulled into the image, unlike right and bottom. The cases
    // cover a start before the image, a start just past it (3 is the width, 2 the height), ends
    // before their starts, and the extreme integers.
    for (const Case& c : {Case{-1, 0, 2, 1}, Case{0, -1, 2, 1}, Case{3, 0, 5, 1}, Case{0, 2, 2, 3},
                          Case{2, 0, 1, 1}, Case{0, 1, 2, 0}, Case{INT_MIN, INT_MIN, INT_MAX, INT_MAX}}) {
        MCImage image = Numbered(24);
        EXPECT_FALSE(image.Crop(c.left, c.top, c.right, c.bottom)) << c.left << "," << c.top;
        // A failed crop costs the image its pixels: the buffer is gone and the size is 0. Callers
        // that want to keep the picture must test the rectangle first or crop a copy.
        EXPECT_EQ(image.m_pBuffer, nullptr);
        EXPECT_EQ(image.m_nBufferSize, 0);
    }
    EXPECT_EQ(MCImage::CropBuffer(nullptr, 0, 0, 1, 1), nullptr);
}

TEST(MCImageGeometryTest, GeometryOfAnEmptyOrUnsupportedImageFails)
{
    // Each operation is wrapped in the same signature, so the empty and the unsupported image go
    // through all five.
    std::vector<std::function<bool(MCImage&)>> operations = {
        [](MCImage& i) { return i.Rotate90(1); }, [](MCImage& i) { return i.Rotate180(); },
        [](MCImage& i) { return i.FlipHorizontal(); }, [](MCImage& i) { return i.FlipVertical(); },
        [](MCImage& i) { return i.Crop(0, 0, 1, 1); }};
    for (auto& operation : operations) {
        MCImage empty;
        EXPECT_FALSE(operation(empty));
        MCImage odd = Numbered(8);
        // The block is still that of an 8-bit image; only the depth in the header is unknown. The
        // operations fail and drop the buffer, as a crop outside the image does.
        odd.m_pBuffer->bits = 12;
        EXPECT_FALSE(operation(odd));
        EXPECT_EQ(odd.m_pBuffer, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Masks

TEST(MCImageGeometryTest, SimilarValueMaskWithoutToleranceTakesEqualSamplesAnywhere)
{
    // The seed (2, 0) holds 7. Tolerance 0 selects the four samples equal to it; tolerance 1
    // widens this to 6..8 and adds the 8 and the 6, but not 1 or 0.
    MCImage image = Grey16(4, 2, {7, 1, 7, 8, 6, 7, 0, 7}, false, 0, 0);
    MaskPtr mask(MCImage::BuildSimilarValueMask(image.m_pBuffer, 2, 0, 0));
    ASSERT_TRUE(mask);
    EXPECT_EQ(MaskBytes(mask.get(), 8), (std::vector<uint8_t>{255, 0, 255, 0, 0, 255, 0, 255}));
    MaskPtr wide(MCImage::BuildSimilarValueMask(image.m_pBuffer, 2, 0, 1));
    EXPECT_EQ(MaskBytes(wide.get(), 8), (std::vector<uint8_t>{255, 0, 255, 255, 255, 255, 0, 255}));
}

TEST(MCImageGeometryTest, SimilarValueMaskComparesColoursPerComponent)
{
    // The second pixel differs by 10, 5 and 0: each is within 10 although their sum is not. The
    // third is 11 off in blue alone, and that is enough to exclude it.
    MCImage rgb = Colour(3, 1, 24, {100, 100, 100, 110, 95, 100, 100, 100, 111});
    MaskPtr mask(MCImage::BuildSimilarValueMask(rgb.m_pBuffer, 0, 0, 10));
    EXPECT_EQ(MaskBytes(mask.get(), 3), (std::vector<uint8_t>{255, 255, 0}));

    // 8 bits go through the table colour of the index, not the index.
    MCImage indexed = Indexed8(3, 1, {1, 2, 3}, {{0, 0, 0}, {50, 60, 70}, {50, 60, 70}, {51, 200, 70}});
    MaskPtr byTable(MCImage::BuildSimilarValueMask(indexed.m_pBuffer, 0, 0, 5));
    EXPECT_EQ(MaskBytes(byTable.get(), 3), (std::vector<uint8_t>{255, 255, 0}));
}

TEST(MCImageGeometryTest, SimilarValueMaskRefusesSeedsOutsideTheImage)
{
    // The image is 3 x 2, so column 3 and row 2 are the first ones outside. Coordinates are
    // unsigned, and a caller's -1 arrives as the largest value, which the same upper bound
    // rejects.
    MCImage image = Numbered(16);
    EXPECT_EQ(MCImage::BuildSimilarValueMask(image.m_pBuffer, 3, 0, 5), nullptr);
    EXPECT_EQ(MCImage::BuildSimilarValueMask(image.m_pBuffer, 0, 2, 5), nullptr);
    EXPECT_EQ(MCImage::BuildSimilarValueMask(image.m_pBuffer, unsigned(-1), 0, 5), nullptr);
    EXPECT_EQ(MCImage::BuildSimilarValueMask(nullptr, 0, 0, 5), nullptr);
}

// One call carries both kinds of target: 16-bit images are compared with value, the other depths
// with the colour. The half that does not apply is set to 0, or to 999 to show that it is ignored.
struct RangeCase {
    const char* what;
    std::function<MCImage()> image;
    int value;
    uint8_t red, green, blue;
    int tolerance;
    std::vector<uint8_t> expected;
};

class ColorRangeMaskTest : public testing::TestWithParam<RangeCase> {};

TEST_P(ColorRangeMaskTest, SelectsPixelsWithinTheTolerance)
{
    const RangeCase& c = GetParam();
    MCImage image = c.image();
    MaskPtr mask(MCImage::BuildColorRangeMask(image.m_pBuffer, c.value, c.red, c.green, c.blue, c.tolerance));
    // Stops before the mask is read, as a refused request would return null.
    ASSERT_TRUE(mask);
    EXPECT_EQ(MaskBytes(mask.get(), int(c.expected.size())), c.expected);
}

// Both ends of the tolerance belong to it: 20 with tolerance 10 takes 10 and 30 but not 9 or 31,
// and -10 with tolerance 5 takes -5 but not -20. With INT_MAX the sum of value and tolerance no
// longer fits an int, yet every sample must be selected. In the 24-bit case green 26 is 6 away
// from 20, one too many.
INSTANTIATE_TEST_SUITE_P(
    MCImage, ColorRangeMaskTest,
    testing::Values(
        RangeCase{"grey8_tolerance_255_takes_all", [] { return Indexed8(4, 1, {0, 80, 200, 255}); }, 0, 0, 0, 0, 255,
                  {255, 255, 255, 255}},
        RangeCase{"grey8_by_table_colour", [] { return Indexed8(3, 1, {10, 20, 30}); }, 999, 20, 20, 20, 10,
                  {255, 255, 255}},
        RangeCase{"grey8_edges_inclusive", [] { return Indexed8(4, 1, {9, 10, 30, 31}); }, 0, 20, 20, 20, 10,
                  {0, 255, 255, 0}},
        RangeCase{"grey16_inclusive", [] { return Grey16(5, 1, {989, 990, 1000, 1010, 1011}, false, 0, 0); }, 1000, 0,
                  0, 0, 10, {0, 255, 255, 255, 0}},
        RangeCase{"grey16_signed", [] { return Grey16(3, 1, {-20, -5, 5}, true, -20, 5); }, -10, 0, 0, 0, 5,
                  {0, 255, 0}},
        RangeCase{"grey16_huge_tolerance", [] { return Grey16(2, 1, {0, 65535}, false, 0, 0); }, 100, 0, 0, 0,
                  INT_MAX, {255, 255}},
        RangeCase{"rgb24_per_component", [] { return Colour(3, 1, 24, {10, 20, 30, 15, 20, 30, 10, 26, 30}); }, 0,
                  10, 20, 30, 5, {255, 255, 0}},
        RangeCase{"rgb32_ignores_fourth_byte", [] { return Colour(2, 1, 32, {10, 20, 30, 0, 10, 20, 30, 255}); },
                  0, 10, 20, 30, 0, {255, 255}}),
    [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------------------------
// Statistics

TEST(MCImageGeometryTest, StatisticsOfARectangularSelection)
{
    std::vector<uint8_t> values(16);
    for (int i = 0; i < 16; ++i)
        values[size_t(i)] = uint8_t(i);
    MCImage image = Indexed8(4, 4, values);
    MCRegion region(4, 4);
    // Left, top, right and bottom, ends included, which selects 5, 6, 9 and 10.
    RegionRect rect{1, 1, 2, 2};
    region.NewRect(rect);
    EXPECT_EQ(image.GetRegionMin(image.m_pBuffer, &region), 5);
    EXPECT_EQ(image.GetRegionMax(image.m_pBuffer, &region), 10);
    EXPECT_DOUBLE_EQ(image.GetRegionMean(image.m_pBuffer, &region), 7.5);
    // The squared distances from 7.5 are 6.25, 2.25, 2.25 and 6.25. Their sum, 17, is divided by
    // the 4 pixels and not by 3.
    EXPECT_DOUBLE_EQ(image.GetRegionStdDev(image.m_pBuffer, &region), std::sqrt(4.25));
}

struct SelectionCase {
    const char* what;
    // A factory rather than a region, so each test builds its own and owns it.
    std::function<std::unique_ptr<MCRegion>()> region;   // may give null
    int min, max;
    double mean;
};

class SelectionStatisticsTest : public testing::TestWithParam<SelectionCase> {};

// On the 3 x 2 image 10 20 30 / 40 50 60.
TEST_P(SelectionStatisticsTest, CountsThePixelsTheRegionSelects)
{
    const SelectionCase& c = GetParam();
    MCImage image = Indexed8(3, 2, {10, 20, 30, 40, 50, 60});
    std::unique_ptr<MCRegion> region = c.region();
    EXPECT_EQ(image.GetRegionMin(image.m_pBuffer, region.get()), c.min);
    EXPECT_EQ(image.GetRegionMax(image.m_pBuffer, region.get()), c.max);
    EXPECT_DOUBLE_EQ(image.GetRegionMean(image.m_pBuffer, region.get()), c.mean);
}

// No region and a region with nothing selected both mean the whole image: 210 / 6 = 35. The
// rectangle takes 20, 30, 50 and 60. A selection that matches no pixel reports 32767 as minimum
// and -32768 as maximum, with a mean of 0, so the minimum being above the maximum reveals it.
INSTANTIATE_TEST_SUITE_P(
    MCImage, SelectionStatisticsTest,
    testing::Values(
        SelectionCase{"no_region", [] { return std::unique_ptr<MCRegion>(); }, 10, 60, 35},
        SelectionCase{"clear_region", [] { return std::make_unique<MCRegion>(3, 2); }, 10, 60, 35},
        SelectionCase{"rectangle",
                      [] {
                          auto r = std::make_unique<MCRegion>(3, 2);
                          RegionRect rc{1, 0, 2, 1};
                          r->NewRect(rc);
                          return r;
                      },
                      20, 60, 40},
        // A selection of a larger grid that misses the image: nothing counts.
        SelectionCase{"selection_beside_the_image",
                      [] {
                          auto r = std::make_unique<MCRegion>(50, 50);
                          RegionRect rc{20, 20, 30, 30};
                          r->NewRect(rc);
                          return r;
                      },
                      32767, -32768, 0},
        // An outline list has points but no mask: it contains no pixel.
        SelectionCase{"outline_list",
                      [] {
                          auto r = std::make_unique<MCRegion>(3, 2);
                          r->AddPoint(0, 0);
                          return r;
                      },
                      32767, -32768, 0},
        // Covering its own smaller grid: minimum and maximum take every pixel, the mean only
        // those the region contains.
        SelectionCase{"whole_of_a_smaller_grid",
                      [] {
                          // Entirely selected, although the 2 x 2 grid covers just part of the
                          // image. The mean counts 10, 20, 40 and 50, which gives 30, while the
                          // extremes still reach 60 in the third column.
                          auto r = std::make_unique<MCRegion>(2, 2);
                          RegionRect rc{0, 0, 1, 1};
                          r->NewRect(rc);
                          return r;
                      },
                      10, 60, 30}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MCImageGeometryTest, SixteenBitStatisticsUseTheFullSampleRange)
{
    // Unsigned samples all above 32767 report their own minimum.
    MCImage high = Grey16(3, 1, {40000, 50000, 65535}, false, 0, 0);
    EXPECT_EQ(high.GetRegionMin(high.m_pBuffer, nullptr), 40000);
    EXPECT_EQ(high.GetRegionMax(high.m_pBuffer, nullptr), 65535);
    EXPECT_DOUBLE_EQ(high.GetRegionMean(high.m_pBuffer, nullptr), 155535.0 / 3);

    // The reverse case: with all samples negative the maximum must be -100, not 0, and the lowest
    // 16-bit value must survive as the minimum.
    MCImage low = Grey16(2, 1, {-32768, -100}, true, -32768, -100);
    EXPECT_EQ(low.GetRegionMin(low.m_pBuffer, nullptr), -32768);
    EXPECT_EQ(low.GetRegionMax(low.m_pBuffer, nullptr), -100);
}

TEST(MCImageGeometryTest, SamplesBelowTheImageMinimumCountAsTheMinimum)
{
    // The header says 100..500 although two samples are lower. They count as 100 each, so the mean
    // is (100 + 100 + 300) / 3.
    MCImage image = Grey16(3, 1, {50, 60, 300}, true, 100, 500);
    ASSERT_EQ(image.m_pBuffer->minimum, 100);
    EXPECT_EQ(image.GetRegionMin(image.m_pBuffer, nullptr), 100);
    EXPECT_DOUBLE_EQ(image.GetRegionMean(image.m_pBuffer, nullptr), 500.0 / 3);
}

TEST(MCImageGeometryTest, ColourStatisticsUseTheLuminance)
{
    MCImage rgb = Colour(2, 1, 24, {255, 0, 0, 0, 0, 255});
    EXPECT_EQ(rgb.GetRegionMin(rgb.m_pBuffer, nullptr), MCImage::Luminance(0, 0, 255));
    EXPECT_EQ(rgb.GetRegionMax(rgb.m_pBuffer, nullptr), MCImage::Luminance(255, 0, 0));

    // Index 0 has the brighter colour, so the maximum comes from the lower index: the statistics
    // follow the table colours and not the stored values. Equal components of 10 have luminance
    // 10.
    MCImage indexed = Indexed8(2, 1, {0, 1}, {{0, 255, 0}, {10, 10, 10}});
    EXPECT_EQ(indexed.GetRegionMax(indexed.m_pBuffer, nullptr), MCImage::Luminance(0, 255, 0));
    EXPECT_EQ(indexed.GetRegionMin(indexed.m_pBuffer, nullptr), 10);
}

TEST(MCImageGeometryTest, StatisticsOfMissingOrUnreadableBuffers)
{
    MCImage empty;
    EXPECT_EQ(empty.GetRegionMin(nullptr, nullptr), 0);
    EXPECT_EQ(empty.GetRegionMax(nullptr, nullptr), 0);
    EXPECT_EQ(empty.GetRegionMean(nullptr, nullptr), 0);
    EXPECT_EQ(empty.GetRegionStdDev(nullptr, nullptr), 0);

    // A buffer with an unreadable depth gives the same results as a selection without pixels,
    // unlike a null buffer, which gives 0 throughout.
    MCImage odd = Numbered(8);
    odd.m_pBuffer->bits = 12;
    EXPECT_EQ(odd.GetRegionMin(odd.m_pBuffer, nullptr), 32767);
    EXPECT_EQ(odd.GetRegionMax(odd.m_pBuffer, nullptr), -32768);
    EXPECT_EQ(odd.GetRegionMean(odd.m_pBuffer, nullptr), 0);
    EXPECT_EQ(odd.GetRegionStdDev(odd.m_pBuffer, nullptr), 0);
}

// ---------------------------------------------------------------------------------------------
// Pixel read-out

struct ReadoutCase {
    const char* what;
    std::function<MCImage()> image;
    int x, y;
    int value;
    uint8_t red, green, blue;
    // The expected return value: whether the image is a colour image, not whether the position was
    // inside it.
    bool colour;
};

class PixelValueTest : public testing::TestWithParam<ReadoutCase> {};

TEST_P(PixelValueTest, ReportsValueAndColour)
{
    const ReadoutCase& c = GetParam();
    MCImage image = c.image();
    // The starting values differ from the zeros that many cases expect, so an output that was
    // never written is noticed.
    int value = -1;
    uint8_t red = 1, green = 1, blue = 1;
    EXPECT_EQ(image.GetPixelValue(image.m_pBuffer, c.x, c.y, &value, &red, &green, &blue), c.colour);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(red, c.red);
    EXPECT_EQ(green, c.green);
    EXPECT_EQ(blue, c.blue);
}

// The second pixel, 9, has no entry in a table of four. The colour arrays hold four values, so
// entries must not be larger than that.
MCImage Indexed16(uint32_t entries)
{
    const uint16_t values[] = {1, 9};
    const uint8_t red[] = {10, 11, 12, 13}, green[] = {20, 21, 22, 23}, blue[] = {30, 31, 32, 33};
    return MCImage(values, 2, 1, int(entries), red, green, blue);
}

// Outside the image the value and the colour are 0, but the return value still tells colour from
// grey. Grey pixels report their sample and leave the colour at 0, palette images report the index
// with its colour, and true colour reports the luminance as the value. A 16-bit index past the
// table is reported as the last entry, 3, and not as the stored 9.
INSTANTIATE_TEST_SUITE_P(
    MCImage, PixelValueTest,
    testing::Values(
        ReadoutCase{"outside_left", [] { return Numbered(24); }, -1, 0, 0, 0, 0, 0, true},
        ReadoutCase{"outside_below", [] { return Numbered(8); }, 0, 2, 0, 0, 0, 0, false},
        ReadoutCase{"grey8", [] { return Numbered(8); }, 2, 1, 5, 0, 0, 0, false},
        ReadoutCase{"palette8", [] { return Indexed8(2, 1, {0, 1}, {{0, 0, 0}, {200, 100, 50}}); }, 1, 0, 1, 200,
                    100, 50, true},
        ReadoutCase{"grey16_signed", [] { return Numbered(16); }, 2, 1, -5, 0, 0, 0, false},
        ReadoutCase{"indexed16", [] { return Indexed16(4); }, 0, 0, 1, 11, 21, 31, true},
        ReadoutCase{"indexed16_beyond_the_table", [] { return Indexed16(4); }, 1, 0, 3, 13, 23, 33, true},
        ReadoutCase{"rgb24", [] { return Colour(1, 1, 24, {255, 0, 0}); }, 0, 0, MCImage::Luminance(255, 0, 0), 255,
                    0, 0, true},
        ReadoutCase{"rgb32", [] { return Colour(1, 1, 32, {0, 0, 255, 9}); }, 0, 0, MCImage::Luminance(0, 0, 255), 0,
                    0, 255, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MCImageGeometryTest, PixelValueAcceptsMissingOutputs)
{
    // Callers that need only the value may pass null for the colours. Pixel (1, 1) is number 4 in
    // the picture, hence the components 40, 41 and 42.
    MCImage image = Numbered(24);
    int value = 0;
    EXPECT_TRUE(image.GetPixelValue(image.m_pBuffer, 1, 1, &value, nullptr, nullptr, nullptr));
    EXPECT_EQ(value, MCImage::Luminance(40, 41, 42));
    // With no buffer the value is set to 0, so the luminance from the previous call does not
    // linger in it.
    EXPECT_FALSE(image.GetPixelValue(nullptr, 0, 0, &value, nullptr, nullptr, nullptr));
    EXPECT_EQ(value, 0);
}

} // namespace
