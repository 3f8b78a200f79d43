// Minimum, median, maximum and dust and scratches: the worked cases, the 16-bit bins over wide
// and padded ranges, and the sliding histogram against a sort of each clipped window.
#include "FilterTestSupport.h"

#include <algorithm>
#include <cstdlib>

using namespace filtertest;

namespace {

// The plain definitions over the window values kept inside [lo, hi]: the (n / 2)-th smallest
// (at least the first) for the median, the ends for minimum and maximum.
struct PlainRank {
    int minimum, median, maximum;
};
PlainRank PlainWindow(const MCImage& image, int x, int y, int c, int r, int lo, int hi)
{
    std::vector<int> values;
    for (int yy = std::max(0, y - r); yy <= std::min(image.GetHeight() - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(image.GetWidth() - 1, x + r); ++xx)
            values.push_back(std::clamp(Value(image, xx, yy, c), lo, hi));
    std::sort(values.begin(), values.end());
    const size_t rank = std::max<size_t>(1, values.size() / 2);
    return {values.front(), values[rank - 1], values.back()};
}

void ExpectPlainRanks(const MCImage& image, int r, int lo, int hi, int channels)
{
    const ImageFilter filter(const_cast<MCImage*>(&image));
    const ImagePtr minimum = filter.ApplyMinimum(r);
    const ImagePtr median = filter.ApplyMedian(r);
    const ImagePtr maximum = filter.ApplyMaximum(r);
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const PlainRank want = PlainWindow(image, x, y, c, r, lo, hi);
                ASSERT_EQ(Value(*minimum, x, y, c), want.minimum) << "r " << r << " at " << x << "," << y;
                ASSERT_EQ(Value(*median, x, y, c), want.median) << "r " << r << " at " << x << "," << y;
                ASSERT_EQ(Value(*maximum, x, y, c), want.maximum) << "r " << r << " at " << x << "," << y;
            }
        }
    }
}

} // namespace

TEST(RankFilters, WorkedCases)
{
    MCImage nine = Grey8(3, 3, {9, 1, 5, 3, 7, 2, 8, 4, 6});
    EXPECT_EQ(Value(*ImageFilter(&nine).ApplyMedian(1), 1, 1), 4);  // the 4th of 9 values
    MCImage corner = Grey8(2, 2, {40, 10, 30, 20});
    EXPECT_EQ(Value(*ImageFilter(&corner).ApplyMedian(1), 0, 0), 20);  // the 2nd of 4

    MCImage inRange = NoiseImage(16, true, 9, 8);
    EXPECT_TRUE(SamePixels(*ImageFilter(&inRange).ApplyMinimum(0), inRange));
    EXPECT_TRUE(SamePixels(*ImageFilter(&inRange).ApplyMaximum(0), inRange));
    EXPECT_TRUE(SamePixels(*ImageFilter(&inRange).ApplyMedian(0), inRange));

    // Padding below the header minimum counts as the minimum.
    std::vector<int> padded(25, 100);
    padded[0] = -2000;
    MCImage padding = Grey16(5, 5, padded, true, -1024, 3071);
    const ImagePtr minimum = ImageFilter(&padding).ApplyMinimum(1);
    EXPECT_EQ(Value(*minimum, 1, 1), -1024);
    EXPECT_EQ(Value(*minimum, 2, 2), 100);
}

TEST(RankFilters, SlidingHistogramEqualsASortOfEachWindow)
{
    for (auto [bits, isSigned] : {std::pair{8, false}, std::pair{16, false}, std::pair{16, true}, std::pair{24, false}, std::pair{32, false}}) {
        MCImage image = NoiseImage(bits, isSigned, 17, 13, 11);
        const int lo = bits == 16 ? image.m_pBuffer->minimum : 0;
        const int hi = bits == 16 ? image.m_pBuffer->maximum : 255;
        for (int r : {1, 2, 3, 5, 20})
            ExpectPlainRanks(image, r, lo, hi, bits >= 24 ? 3 : 1);
    }
}

// Radius 1 and 2 on wide rows (whole vector runs and their tails), on every clipped window
// shape of the borders, on the thinnest images and with few distinct values (ties), against a
// sort of each window.
TEST(RankFilters, RadiusOneAndTwoOnThinWideAndTiedImages)
{
    const std::pair<int, int> sizes[] = {{70, 2}, {70, 3}, {67, 5}, {2, 6}, {1, 5}, {45, 1}, {5, 5},
                                         {6, 9}, {71, 7}, {4, 8}, {9, 4}, {133, 6}};
    for (auto [bits, isSigned] : {std::pair{8, false}, std::pair{16, false}, std::pair{16, true}, std::pair{24, false}, std::pair{32, false}}) {
        const int lo = bits == 16 ? (isSigned ? -1024 : 0) : 0;
        const int hi = bits == 16 ? (isSigned ? 3071 : 4095) : 255;
        for (auto [width, height] : sizes) {
            for (int r : {1, 2}) {
                SCOPED_TRACE(testing::Message() << bits << " bits " << width << " x " << height << " r " << r);
                ExpectPlainRanks(NoiseImage(bits, isSigned, width, height, 3), r, lo, hi, bits >= 24 ? 3 : 1);
                if (bits == 8) {
                    std::vector<int> tied;
                    for (int i = 0; i < width * height; ++i)
                        tied.push_back((i * 7 + i / 5) % 3 * 100);
                    ExpectPlainRanks(Grey8(width, height, tied), r, 0, 255, 1);
                }
            }
        }
    }
}

// The 16-bit search walks from the last median block by block: ramps that rise and fall along
// and across the rows, with noise and far outliers, move the median up and down across many
// blocks and land it at block edges.
TEST(RankFilters, SixteenBitBlockWalkFollowsRampsAndOutliers)
{
    const int width = 61;
    const int height = 37;
    for (bool isSigned : {false, true}) {
        const int lo = isSigned ? -1024 : 0;
        const int hi = isSigned ? 3071 : 4095;
        std::vector<int> values;
        uint32_t seed = 99;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int ramp = (x < width / 2 ? x : width - x) * 110 + y * 16;  // steps of whole blocks
                int v = lo + ramp + int(seed >> 27);                               // noise inside a block
                if ((seed >> 8) % 13 == 0)
                    v = (seed >> 9) % 2 ? hi : lo;                                 // far outliers
                values.push_back(std::clamp(v, lo, hi));
            }
        }
        MCImage image = Grey16(width, height, values, isSigned, lo, hi);
        for (int r : {1, 2, 3})
            ExpectPlainRanks(image, r, lo, hi, 1);
    }
}

// The 16-bit bins cover lo .. hi however wide the range is (up to all 65,536 values), and a
// pixel above the header maximum counts as the maximum instead of landing past the bins.
TEST(RankFilters, SixteenBitBinsCoverWideRangesAndPadding)
{
    std::vector<int> wide;
    uint32_t seed = 5;
    for (int i = 0; i < 15 * 12; ++i) {
        seed = seed * 1664525u + 1013904223u;
        wide.push_back(int(seed >> 16));  // anywhere in 0 .. 65535
    }
    ExpectPlainRanks(Grey16(15, 12, wide, false, 0, 65535), 1, 0, 65535, 1);
    ExpectPlainRanks(Grey16(15, 12, wide, false, 0, 65535), 3, 0, 65535, 1);
    std::vector<int> signedWide;
    for (int v : wide)
        signedWide.push_back(v - 32768);
    ExpectPlainRanks(Grey16(15, 12, signedWide, true, -32768, 32767), 2, -32768, 32767, 1);

    // Header range 0 .. 1000 with padding at 60000: windows of padding only give 1000.
    std::vector<int> padded(15 * 12, 60000);
    for (int i = 0; i < 40; ++i)
        padded[size_t(i * 4)] = i * 20;
    MCImage padding = Grey16(15, 12, padded, false, 0, 1000);
    for (int r : {1, 2})
        ExpectPlainRanks(padding, r, 0, 1000, 1);
    EXPECT_EQ(Value(*ImageFilter(&padding).ApplyMedian(1), 14, 11), 1000);
    EXPECT_EQ(Value(*ImageFilter(&padding).ApplyDustAndScratches(1, 0), 14, 11), 1000);
}

TEST(DustAndScratches, ThresholdAndColourChannels)
{
    MCImage noise = NoiseImage(8, false, 12, 9);
    const ImagePtr median = ImageFilter(&noise).ApplyMedian(2);
    EXPECT_TRUE(SamePixels(*ImageFilter(&noise).ApplyDustAndScratches(2, 0), *median));
    EXPECT_TRUE(SamePixels(*ImageFilter(&noise).ApplyDustAndScratches(2, 255), noise));

    // Channel 2 of the centre is a speck; channels 0 and 1 differ from their medians by 3 only.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 9; ++i)
        bytes.insert(bytes.end(), {uint8_t(i == 4 ? 13 : 10), uint8_t(i == 4 ? 23 : 20), uint8_t(i == 4 ? 250 : 30)});
    MCImage colour = Colour(3, 3, 24, bytes);
    const ImagePtr cleaned = ImageFilter(&colour).ApplyDustAndScratches(1, 10);
    EXPECT_EQ(Value(*cleaned, 1, 1, 0), 10);
    EXPECT_EQ(Value(*cleaned, 1, 1, 1), 20);
    EXPECT_EQ(Value(*cleaned, 1, 1, 2), 30);
    EXPECT_TRUE(SamePixels(*ImageFilter(&colour).ApplyDustAndScratches(1, 220), colour));

    // Every pixel of a noisy colour image: the median's three channels where any one is
    // further than the threshold from its median, else the pixel as it was.
    MCImage wide = NoiseImage(24, false, 41, 6);
    for (int r : {1, 2}) {
        const ImagePtr medians = ImageFilter(&wide).ApplyMedian(r);
        const ImagePtr specks = ImageFilter(&wide).ApplyDustAndScratches(r, 60);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 41; ++x) {
                bool speck = false;
                for (int c = 0; c < 3; ++c)
                    speck = speck || std::abs(Value(*medians, x, y, c) - Value(wide, x, y, c)) > 60;
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(Value(*specks, x, y, c), Value(speck ? *medians : wide, x, y, c)) << x << "," << y;
            }
        }
    }
}
