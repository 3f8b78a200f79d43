// Rules every filter shares: the masked constructor, the copy of the header, the selection,
// the fourth byte of 32-bit pixels, unsupported depths, hostile sizes and the parallel rows.
#include "FilterTestSupport.h"

#include <tbb/global_control.h>

#include <climits>

using namespace filtertest;

namespace {

struct Depth {
    const char* name;
    int bits;
    bool isSigned;
};
const Depth kDepths[] = {{"8", 8, false}, {"16u", 16, false}, {"16s", 16, true}, {"24", 24, false}, {"32", 32, false}};

bool SameHeaderAndTable(const MCImage& a, const MCImage& b)
{
    const int64_t offset = MCImage::GetPixelOffset(a.m_pBuffer);
    return offset == MCImage::GetPixelOffset(b.m_pBuffer) && a.m_nPalette == b.m_nPalette &&
           std::memcmp(a.m_pBuffer, b.m_pBuffer, size_t(offset)) == 0;
}

// Byte i of every pixel of two images of the same size and depth.
bool SameByteOfPixels(const MCImage& a, const MCImage& b, int x, int y, int first, int count)
{
    const int bpp = a.m_pBuffer->bits / 8;
    const int64_t at = (int64_t(y) * a.GetWidth() + x) * bpp + first;
    return std::memcmp(a.GetPixels() + at, b.GetPixels() + at, size_t(count)) == 0;
}

} // namespace

TEST(FilterObject, MaskedConstructorKeepsOnlyARealSelection)
{
    MCImage image = Grey8(10, 8, {});
    EXPECT_EQ(ImageFilter(&image).m_rcArea, (RegionRect{0, 0, 9, 7}));
    EXPECT_EQ(ImageFilter(nullptr).m_rcArea, (RegionRect{0, 0, 0, 0}));

    MCRegion clear(10, 8);
    EXPECT_EQ(ImageFilter::ImageFilterMasked(&image, &clear).m_pMask, nullptr);
    EXPECT_EQ(ImageFilter::ImageFilterMasked(&image, nullptr).m_pMask, nullptr);
    CraftedRegion whole(10, 8, [](int, int) { return uint8_t(255); });
    EXPECT_EQ(ImageFilter::ImageFilterMasked(&image, &whole).m_pMask, nullptr);
    MCRegion disc(10, 8);
    disc.NewCircle(5, 4, 2);
    ASSERT_GT(disc.GetPointCount(), 0);
    EXPECT_EQ(ImageFilter::ImageFilterMasked(&image, &disc).m_pMask, &disc);
    EXPECT_EQ(ImageFilter::ImageFilterMasked(&image, &disc).m_rcArea, (RegionRect{0, 0, 9, 7}));
}

TEST(FilterObject, NullSourceGivesNullEverywhere)
{
    const ImageFilter filter(nullptr);
    EXPECT_EQ(filter.CopySource(), nullptr);
    for (const NamedFilter& f : AllFilters())
        EXPECT_EQ(f.run(filter), nullptr) << f.name;
    MCImage empty;
    for (const NamedFilter& f : AllFilters())
        EXPECT_EQ(f.run(ImageFilter(&empty)), nullptr) << f.name;
}

TEST(FilterObject, CopySourceCopiesBufferAndPaletteIndex)
{
    MCImage image = NoiseImage(16, true, 9, 7);
    image.m_nPalette = 8;
    const ImagePtr copy = ImageFilter(&image).CopySource();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->m_pBuffer, image.m_pBuffer);
    EXPECT_TRUE(SameHeaderAndTable(*copy, image));
    EXPECT_TRUE(SamePixels(*copy, image));
}

// An image of a depth no filter handles comes back unchanged (its rows are never read as
// another depth's); the inversion gives null.
TEST(FilterObject, UnsupportedDepthComesBackUnchanged)
{
    for (int bits : {1, 4, 12, 48}) {
        std::vector<uint8_t> pixels(7 * 5 * 8, 0x5A);
        MCImage image(pixels.data(), 7, 5, uint8_t(bits), false, 0, 255, 0, 0);
        ASSERT_NE(image.m_pBuffer, nullptr);
        for (const NamedFilter& f : AllFilters()) {
            const ImagePtr result = f.run(ImageFilter(&image));
            if (f.name == "Invert") {
                EXPECT_EQ(result, nullptr) << bits;
                continue;
            }
            ASSERT_NE(result, nullptr) << f.name << " " << bits;
            EXPECT_TRUE(SameHeaderAndTable(*result, image)) << f.name << " " << bits;
            EXPECT_TRUE(bits < 8 || SamePixels(*result, image)) << f.name << " " << bits;
        }
    }
}

// Across every filter and depth, with no selection, a disc and a mask holding bytes a finished
// region never holds (64, 1, 254): the header and table are the source's, the source is not
// touched, the fourth byte of 32-bit pixels stays, unselected pixels stay, and selected pixels
// are those of the unmasked result (for filters whose passes read only the source).
TEST(FilterTable, HeaderSelectionAndFourthByteAcrossDepths)
{
    const int width = 23;
    const int height = 17;
    MCRegion disc(width, height);
    disc.NewCircle(11, 8, 6);
    CraftedRegion crafted(width, height, [](int x, int y) {
        static const uint8_t cells[] = {0, 255, 128, 64, 1, 254, 255, 0};
        return cells[size_t(x * 3 + y) % 8];
    });
    for (const Depth& depth : kDepths) {
        MCImage source = NoiseImage(depth.bits, depth.isSigned, width, height);
        source.m_pBuffer->windowCentre = 77;
        source.m_pBuffer->windowWidth = 333;
        source.m_nPalette = 3;
        const MCImage pristine(source);
        for (const NamedFilter& f : AllFilters()) {
            SCOPED_TRACE(f.name + " depth " + depth.name);
            const ImagePtr whole = f.run(ImageFilter(&source));
            ASSERT_NE(whole, nullptr);
            EXPECT_TRUE(SameHeaderAndTable(*whole, source));
            EXPECT_FALSE(SamePixels(*whole, source)) << "the filter changed nothing on noise";
            for (MCRegion* region : {static_cast<MCRegion*>(&disc), static_cast<MCRegion*>(&crafted)}) {
                const ImagePtr masked = f.run(ImageFilter::ImageFilterMasked(&source, region));
                ASSERT_NE(masked, nullptr);
                EXPECT_TRUE(SameHeaderAndTable(*masked, source));
                int differing = 0;
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const bool selected = region->Contains(x, y);
                        if (!selected) {
                            EXPECT_TRUE(SameByteOfPixels(*masked, source, x, y, 0, depth.bits / 8)) << x << "," << y;
                        } else if (!f.readsOwnResults) {
                            EXPECT_TRUE(SameByteOfPixels(*masked, *whole, x, y, 0, depth.bits / 8)) << x << "," << y;
                        }
                        differing += !SameByteOfPixels(*masked, source, x, y, 0, depth.bits / 8);
                        if (depth.bits == 32) {
                            EXPECT_TRUE(SameByteOfPixels(*masked, source, x, y, 3, 1));
                            EXPECT_TRUE(SameByteOfPixels(*whole, source, x, y, 3, 1));
                        }
                    }
                }
                EXPECT_GT(differing, 0);
            }
            EXPECT_TRUE(SamePixels(source, pristine));
            EXPECT_TRUE(SameHeaderAndTable(source, pristine));
        }
    }
}

// Rows run in parallel; the result equals the one-thread result bit for bit, with and without
// a selection.
TEST(FilterTable, ParallelRowsEqualSerialRows)
{
    const int width = 211;
    const int height = 157;
    MCRegion disc(width, height);
    disc.NewCircle(100, 80, 60);
    for (const Depth& depth : kDepths) {
        MCImage source = NoiseImage(depth.bits, depth.isSigned, width, height, 99);
        for (const NamedFilter& f : AllFilters()) {
            for (MCRegion* region : {static_cast<MCRegion*>(nullptr), &disc}) {
                SCOPED_TRACE(f.name + " depth " + depth.name + (region ? " masked" : ""));
                ImagePtr serial;
                {
                    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
                    serial = f.run(ImageFilter(&source, region));
                }
                tbb::global_control eight(tbb::global_control::max_allowed_parallelism, 8);
                const ImagePtr parallel = f.run(ImageFilter(&source, region));
                ASSERT_NE(serial, nullptr);
                ASSERT_NE(parallel, nullptr);
                EXPECT_TRUE(SamePixels(*serial, *parallel));
            }
        }
    }
}

// One pixel, one row, one column, two by two, no pixels at all: every filter runs and keeps
// within the buffer (the sanitizer build checks the reads and writes).
TEST(FilterTable, HostileSizesRunCleanly)
{
    const int sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {2, 3}, {3, 2}, {0, 5}, {5, 0}, {0, 0}};
    for (const Depth& depth : kDepths) {
        for (const auto& size : sizes) {
            MCImage source = size[0] && size[1] ? NoiseImage(depth.bits, depth.isSigned, size[0], size[1])
                                                 : MCImage(nullptr, size[0], size[1], uint8_t(depth.bits), depth.isSigned, 0, 255, 0, 0);
            ASSERT_NE(source.m_pBuffer, nullptr);
            for (const NamedFilter& f : AllFilters()) {
                SCOPED_TRACE(f.name + " depth " + depth.name + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
                const ImagePtr result = f.run(ImageFilter(&source));
                ASSERT_NE(result, nullptr);
                EXPECT_TRUE(SameHeaderAndTable(*result, source));
                if (!size[0] || !size[1]) {
                    EXPECT_TRUE(SamePixels(*result, source) || source.m_pBuffer->pixelBytes == 0);
                }
            }
        }
    }
}

namespace {

// The filters of one radius, as functions of it (local averaging with the threshold given).
std::vector<std::function<ImagePtr(int)>> WindowFilters(const ImageFilter& filter, int threshold)
{
    return {
        [&filter, threshold](int r) { return filter.ApplyLocalAveraging(r, threshold); },
        [&filter](int r) { return filter.ApplyMean(r); },
        [&filter](int r) { return filter.ApplyUnsharpMask(r, 100, 0); },
        [&filter](int r) { return filter.ApplyMinimum(r); },
        [&filter](int r) { return filter.ApplyMedian(r); },
        [&filter](int r) { return filter.ApplyMaximum(r); },
        [&filter](int r) { return filter.ApplyDustAndScratches(r, 0); },
    };
}

} // namespace

// Images whose header declares a range far beyond what 16 bits hold, or an inverted range, and
// radii beyond the image: every result stays storable and nothing runs outside the buffers.
TEST(FilterTable, HugeDeclaredRangesAndRadii)
{
    for (bool isSigned : {false, true}) {
        MCImage source = NoiseImage(16, isSigned, 13, 11);
        for (auto [minimum, maximum] : {std::pair{INT_MIN, INT_MAX}, std::pair{-100000, 100000}, std::pair{5000, -5000}}) {
            source.m_pBuffer->minimum = minimum;
            source.m_pBuffer->maximum = maximum;
            for (const NamedFilter& f : AllFilters()) {
                SCOPED_TRACE(f.name);
                const ImagePtr result = f.run(ImageFilter(&source));
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(result->m_pBuffer->minimum, minimum);
                EXPECT_EQ(result->m_pBuffer->maximum, maximum);
            }
        }
    }
    MCImage grey = NoiseImage(8, false, 6, 5);
    const ImageFilter filter(&grey);
    const std::vector<std::function<ImagePtr(int)>> windowFilters = WindowFilters(filter, 50);
    for (int radius : {INT_MAX, INT_MAX / 2, 1000, -1, INT_MIN}) {
        for (const auto& apply : windowFilters) {
            const ImagePtr result = apply(radius);
            ASSERT_NE(result, nullptr);
            if (radius < 0) {
                EXPECT_TRUE(SamePixels(*result, grey));
            }
        }
    }
    // A radius past the image covers what its larger side covers: the same result, on lines too.
    for (auto [width, height] : {std::pair{1, 300}, std::pair{300, 1}, std::pair{6, 5}}) {
        MCImage line = NoiseImage(16, false, width, height, 3);
        const ImageFilter lineFilter(&line);
        const std::vector<std::function<ImagePtr(int)>> lineFilters = WindowFilters(lineFilter, 500);
        for (size_t i = 0; i < lineFilters.size(); ++i) {
            const ImagePtr reference = lineFilters[i](std::max(width, height) - 1);
            for (int radius : {INT_MAX, INT_MAX / 2 + 1, std::max(width, height) + 1}) {
                const ImagePtr result = lineFilters[i](radius);
                ASSERT_NE(result, nullptr);
                EXPECT_TRUE(SamePixels(*result, *reference)) << "filter " << i << ", radius " << radius << " on "
                                                             << width << " x " << height;
            }
        }
    }
    for (double sigma : {0.0, -1.0, 1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const ImagePtr result = filter.ApplyGaussianBlur(sigma);
        ASSERT_NE(result, nullptr);
        if (!(sigma > 0) || std::isinf(sigma)) {
            EXPECT_TRUE(SamePixels(*result, grey)) << sigma;
        }
    }
}
