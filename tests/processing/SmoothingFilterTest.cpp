// Box mean, local averaging, unsharp mask and Gaussian: the worked cases and the running sums
// against the plain window definition.
#include "FilterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace filtertest;

namespace {

// The plain definition of the box mean: every clipped window summed from nothing.
int PlainMean(const MCImage& image, int x, int y, int c, int r, int lo, int hi)
{
    int64_t sum = 0;
    int n = 0;
    for (int yy = std::max(0, y - r); yy <= std::min(image.GetHeight() - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(image.GetWidth() - 1, x + r); ++xx, ++n)
            sum += Value(image, xx, yy, c);
    return int(std::clamp(double(sum) / n + 0.5, double(lo), double(hi)));
}

} // namespace

TEST(BoxMean, WorkedCases)
{
    MCImage ramp = Grey8(3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    const ImagePtr blurred = ImageFilter(&ramp).ApplyMean(1);
    EXPECT_EQ(Value(*blurred, 1, 1), 4);  // 36 / 9 + 0.5 = 4.5
    EXPECT_EQ(Value(*blurred, 0, 0), 2);  // 8 / 4 + 0.5 = 2.5

    MCImage negative = Grey16(4, 4, std::vector<int>(16, -1000), true, -2000, 2000);
    EXPECT_EQ(Row(*ImageFilter(&negative).ApplyMean(1), 2), (std::vector<int>{-999, -999, -999, -999}));
    MCImage positive = Grey16(4, 4, std::vector<int>(16, 1000), false, 0, 2000);
    EXPECT_EQ(Row(*ImageFilter(&positive).ApplyMean(1), 1), (std::vector<int>{1000, 1000, 1000, 1000}));

    MCImage noise = NoiseImage(16, false, 9, 9);
    EXPECT_TRUE(SamePixels(*ImageFilter(&noise).ApplyMean(0), noise));
}

// The running sums against the plain window, over every depth and radii up to beyond the
// image (only pixels whose window covers all of it remain).
TEST(BoxMean, RunningSumsEqualThePlainWindow)
{
    for (auto [bits, isSigned] : {std::pair{8, false}, std::pair{16, false}, std::pair{16, true}, std::pair{24, false}, std::pair{32, false}}) {
        MCImage image = NoiseImage(bits, isSigned, 19, 14, 3);
        const int lo = bits == 16 ? image.m_pBuffer->minimum : 0;
        const int hi = bits == 16 ? image.m_pBuffer->maximum : 255;
        const int channels = bits >= 24 ? 3 : 1;
        for (int r : {1, 2, 4, 9, 30}) {
            const ImagePtr result = ImageFilter(&image).ApplyMean(r);
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 19; ++x)
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(Value(*result, x, y, c), PlainMean(image, x, y, c, r, lo, hi))
                            << bits << " r " << r << " at " << x << "," << y << " c " << c;
        }
    }
}

TEST(LocalAveraging, ThresholdDecidesWhetherTheMeanOfTheNeighboursIsTaken)
{
    MCImage spot = Grey8(3, 3, {10, 10, 10, 10, 20, 10, 10, 10, 10});
    EXPECT_EQ(Value(*ImageFilter(&spot).ApplyLocalAveraging(1, 10), 1, 1), 20);  // |10 - 20| is not below 10
    EXPECT_EQ(Value(*ImageFilter(&spot).ApplyLocalAveraging(1, 11), 1, 1), 10);  // 80 / 8 + 0.5 truncated
    MCImage noise = NoiseImage(8, false, 9, 7);
    EXPECT_TRUE(SamePixels(*ImageFilter(&noise).ApplyLocalAveraging(2, 0), noise));

    // Two channels pass, channel 2 fails: the pixel keeps all three.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 9; ++i) {
        const bool centre = i == 4;
        bytes.insert(bytes.end(), {uint8_t(centre ? 52 : 50), uint8_t(centre ? 98 : 100), uint8_t(centre ? 200 : 10)});
    }
    MCImage colour = Colour(3, 3, 24, bytes);
    const ImagePtr kept = ImageFilter(&colour).ApplyLocalAveraging(1, 5);
    EXPECT_EQ(Value(*kept, 1, 1, 0), 52);
    EXPECT_EQ(Value(*kept, 1, 1, 1), 98);
    EXPECT_EQ(Value(*kept, 1, 1, 2), 200);
    const ImagePtr taken = ImageFilter(&colour).ApplyLocalAveraging(1, 255);
    EXPECT_EQ(Value(*taken, 1, 1, 0), 50);
    EXPECT_EQ(Value(*taken, 1, 1, 2), 10);
}

// A one-pixel image has no neighbours to average: the pixel stays (no division by n - 1 = 0).
TEST(LocalAveraging, OnePixelImageComesBackUnchanged)
{
    for (int bits : {8, 16, 24, 32}) {
        MCImage single = NoiseImage(bits, false, 1, 1);
        const ImagePtr result = ImageFilter(&single).ApplyLocalAveraging(1, 1000);
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(SamePixels(*result, single)) << bits;
    }
}

TEST(UnsharpMask, WorkedCases)
{
    MCImage spot = Grey8(3, 3, {10, 10, 10, 10, 20, 10, 10, 10, 10});
    EXPECT_EQ(Value(*ImageFilter(&spot).ApplyUnsharpMask(1, 100, 0), 1, 1), 28);  // 40 - 100 / 9 = 28.89
    // Truncated, not rounded: 20 x 1.5 - (100 / 9) x 0.5 = 24.44; at amount 10, 20.89 stores 20.
    EXPECT_EQ(Value(*ImageFilter(&spot).ApplyUnsharpMask(1, 50, 0), 1, 1), 24);
    EXPECT_EQ(Value(*ImageFilter(&spot).ApplyUnsharpMask(1, 10, 0), 1, 1), 20);
    EXPECT_EQ(Value(*ImageFilter(&spot).ApplyUnsharpMask(1, 100, 7), 1, 1), 28);
    EXPECT_EQ(Value(*ImageFilter(&spot).ApplyUnsharpMask(1, 100, 8), 1, 1), 20);  // |28 - 20| is not above 8

    MCImage noise = NoiseImage(16, true, 11, 9);
    EXPECT_TRUE(SamePixels(*ImageFilter(&noise).ApplyUnsharpMask(2, 0, 0), noise));
    EXPECT_TRUE(SamePixels(*ImageFilter(&noise).ApplyUnsharpMask(2, 300, 100000), noise));
    EXPECT_FALSE(SamePixels(*ImageFilter(&noise).ApplyUnsharpMask(2, 300, 0), noise));
}

TEST(GaussianBlur, OneRowAndOneColumn)
{
    MCImage row = Grey8(5, 1, {0, 0, 100, 100, 100});
    EXPECT_EQ(Row(*ImageFilter(&row).ApplyGaussianBlur(1.0), 0), (std::vector<int>{8, 32, 70, 94, 100}));

    // One pixel wide: only the tap k = 0 lies in each row, so the horizontal pass keeps the
    // values and the vertical pass gives the same smoothing as the row above.
    MCImage column = Grey8(1, 5, {0, 0, 100, 100, 100});
    const ImagePtr smoothed = ImageFilter(&column).ApplyGaussianBlur(1.0);
    std::vector<int> values;
    for (int y = 0; y < 5; ++y)
        values.push_back(Value(*smoothed, 0, y));
    EXPECT_EQ(values, (std::vector<int>{8, 32, 70, 94, 100}));
}

TEST(GaussianBlur, SignedResultsStayInTheHeaderRange)
{
    std::vector<int> values;
    for (int i = 0; i < 64; ++i)
        values.push_back(i % 3 ? -1000 : 1000);
    MCImage image = Grey16(8, 8, values, true, -1000, 1000);
    const ImagePtr result = ImageFilter(&image).ApplyGaussianBlur(1.0);
    bool changed = false;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_GE(Value(*result, x, y), -1000);
            EXPECT_LE(Value(*result, x, y), 1000);
            changed = changed || Value(*result, x, y) != Value(image, x, y);
        }
    }
    EXPECT_TRUE(changed);
}

namespace {

// The plain two-pass definition: taps e^-(k^2 / 2 sigma^2) / (sqrt(2 pi) sigma) with the
// constants 2.718 and 6.28318 for |k| <= trunc(2 sigma); each pass adds the taps inside the
// image in order and divides by their weight, + 0.5, clamped and truncated.
std::vector<int> PlainGaussian(const MCImage& image, double sigma, int channels, int lo, int hi)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const int u = int(std::min(std::trunc(2.0 * sigma), double(std::max(width, height) - 1)));
    std::vector<double> taps;
    for (int k = -u; k <= u; ++k)
        taps.push_back(std::pow(2.718, -double(k * k) / (2.0 * sigma * sigma)) / (std::sqrt(6.28318) * sigma));
    auto pass = [&](auto value, bool across) {
        std::vector<int> out(size_t(width) * height * channels);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    double sum = 0.0;
                    double weight = 0.0;
                    for (int k = -u; k <= u; ++k) {
                        const int xx = across ? x + k : x;
                        const int yy = across ? y : y + k;
                        if (xx < 0 || xx >= width || yy < 0 || yy >= height)
                            continue;
                        sum += taps[size_t(k + u)] * double(value(xx, yy, c));
                        weight += taps[size_t(k + u)];
                    }
                    out[(size_t(y) * width + x) * channels + c] = int(std::clamp(sum / weight + 0.5, double(lo), double(hi)));
                }
            }
        }
        return out;
    };
    const std::vector<int> across = pass([&](int x, int y, int c) { return Value(image, x, y, c); }, true);
    return pass([&](int x, int y, int c) { return across[(size_t(y) * width + x) * channels + c]; }, false);
}

void ExpectPlainGaussian(const MCImage& image, double sigma, int channels, int lo, int hi)
{
    const std::vector<int> want = PlainGaussian(image, sigma, channels, lo, hi);
    MCImage source(image);
    const ImagePtr smoothed = ImageFilter(&source).ApplyGaussianBlur(sigma);
    ASSERT_NE(smoothed, nullptr);
    const int width = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(Value(*smoothed, x, y, c), want[(size_t(y) * width + x) * channels + c])
                    << int(image.m_pBuffer->bits) << " bits, " << width << " x " << image.GetHeight() << ", sigma "
                    << sigma << " at " << x << "," << y;
}

} // namespace

TEST(GaussianBlur, EqualsThePlainTwoPassDefinition)
{
    for (auto [bits, isSigned] : {std::pair{8, false}, std::pair{16, false}, std::pair{16, true}, std::pair{24, false}, std::pair{32, false}}) {
        const int channels = bits >= 24 ? 3 : 1;
        for (auto [width, height] : {std::pair{37, 11}, std::pair{5, 40}, std::pair{2, 3}}) {
            MCImage image = NoiseImage(bits, isSigned, width, height, 21);
            const int lo = bits == 16 ? image.m_pBuffer->minimum : 0;
            const int hi = bits == 16 ? image.m_pBuffer->maximum : 255;
            for (double sigma : {0.4, 0.75, 1.0, 1.6, 2.5})
                ExpectPlainGaussian(image, sigma, channels, lo, hi);
        }
    }
}

// A reach beyond the image: lines (whose every pixel is an end pixel, summed down a narrow
// column or split over the workers along a long row) and small images, against the plain
// definition.
TEST(GaussianBlur, ReachesBeyondTheImageEqualThePlainDefinition)
{
    for (auto [bits, channels] : {std::pair{16, 1}, std::pair{24, 3}}) {
        for (auto [width, height] : {std::pair{1500, 1}, std::pair{1, 1500}, std::pair{3, 700}, std::pair{37, 11}}) {
            MCImage image = NoiseImage(bits, false, width, height, 5);
            const int lo = bits == 16 ? image.m_pBuffer->minimum : 0;
            const int hi = bits == 16 ? image.m_pBuffer->maximum : 255;
            for (double sigma : {40.0, 1e9})
                ExpectPlainGaussian(image, sigma, channels, lo, hi);
        }
    }
}

// Local averaging against its plain definition on every depth: the mean of the clipped
// window's other pixels per channel, taken only where every channel is closer than the
// threshold to it.
TEST(LocalAveraging, EqualsThePlainDefinition)
{
    for (auto [bits, isSigned] : {std::pair{8, false}, std::pair{16, false}, std::pair{16, true}, std::pair{24, false}, std::pair{32, false}}) {
        MCImage image = NoiseImage(bits, isSigned, 37, 7, 9);
        const int lo = bits == 16 ? image.m_pBuffer->minimum : 0;
        const int hi = bits == 16 ? image.m_pBuffer->maximum : 255;
        const int channels = bits >= 24 ? 3 : 1;
        for (int r : {1, 2}) {
            for (int threshold : {1, 60, 1500}) {
                const ImagePtr result = ImageFilter(&image).ApplyLocalAveraging(r, threshold);
                for (int y = 0; y < 7; ++y) {
                    for (int x = 0; x < 37; ++x) {
                        int averaged[3] = {};
                        bool close = true;
                        for (int c = 0; c < channels; ++c) {
                            int64_t sum = 0;
                            int n = 0;
                            for (int yy = std::max(0, y - r); yy <= std::min(6, y + r); ++yy)
                                for (int xx = std::max(0, x - r); xx <= std::min(36, x + r); ++xx, ++n)
                                    sum += Value(image, xx, yy, c);
                            const int p = Value(image, x, y, c);
                            averaged[c] = int(std::clamp(double(sum - p) / (n - 1) + 0.5, double(lo), double(hi)));
                            close = close && std::abs(averaged[c] - p) < threshold;
                        }
                        for (int c = 0; c < channels; ++c)
                            ASSERT_EQ(Value(*result, x, y, c), close ? averaged[c] : Value(image, x, y, c))
                                << bits << " r " << r << " t " << threshold << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}
