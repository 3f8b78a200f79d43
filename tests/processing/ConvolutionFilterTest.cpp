// Kernel convolution (sequence, combined modes, thresholds), the array statistics and the
// inversion.
#include "FilterTestSupport.h"

#include "processing/ArrayStatistics.h"

#include <cmath>

using namespace filtertest;

namespace {

using Grid = std::vector<std::vector<int>>;

// The plain response of kernel k at (x, y): the sums over the cells inside the image, then the
// divisor scaled by the weight that remains.
int PlainResponse(const MCImage& image, const KernelSet& set, int k, int x, int y, int c)
{
    const int r = set.kernel.m_nRadius;
    const int* cells = set.cells.data() + k * 49;
    double full = 0, weighted = 0, used = 0;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            const int cell = cells[ConvolutionKernel::CellIndex(dx, dy)];
            full += cell;
            if (x + dx < 0 || y + dy < 0 || x + dx >= image.GetWidth() || y + dy >= image.GetHeight())
                continue;
            weighted += double(cell) * Value(image, x + dx, y + dy, c);
            used += cell;
        }
    }
    if (full != 0) {
        const double d = set.divisors[size_t(k)] / full * used;
        if (d > 0)
            weighted = weighted / d + 0.5;
    }
    return int(std::trunc(weighted)) + set.offsets[size_t(k)];
}

} // namespace

TEST(KernelConvolution, SharpenKeepsAFlatImageToTheCorners)
{
    const KernelSet sharpen(1, 0, {KernelSet::Grid(1, {{0, -1, 0}, {-1, 7, -1}, {0, -1, 0}})}, {3});
    MCImage flat = Grey8(5, 4, std::vector<int>(20, 100));
    const ImagePtr result = ImageFilter(&flat).ApplyKernels(sharpen.kernel);
    EXPECT_TRUE(SamePixels(*result, flat));  // corner: 500 / 5 + 0.5 truncates to 100
}

TEST(KernelConvolution, ZeroSumKernelAndShift)
{
    // Weights summing to 0: the raw weighted sum, clamped (negative sums store lo).
    const KernelSet edge(1, 0, {KernelSet::Grid(1, {{0, 0, 0}, {-1, 0, 1}, {0, 0, 0}})}, {1});
    MCImage ramp = Grey8(5, 1, {10, 20, 40, 30, 30});
    EXPECT_EQ(Row(*ImageFilter(&ramp).ApplyKernels(edge.kernel), 0), (std::vector<int>{20, 30, 10, 0, 0}));

    // A single 1 at cell 31 (dx = 1): each pixel takes its right neighbour; the last column's
    // cell lies outside the image and stores 0.
    std::vector<int> shiftGrid(49, 0);
    shiftGrid[31] = 1;
    const KernelSet shift(1, 0, {shiftGrid}, {1});
    MCImage row = Grey8(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    const ImagePtr shifted = ImageFilter(&row).ApplyKernels(shift.kernel);
    EXPECT_EQ(Row(*shifted, 0), (std::vector<int>{2, 3, 4, 0}));
    EXPECT_EQ(Row(*shifted, 1), (std::vector<int>{6, 7, 8, 0}));

    // Cells beyond the radius are ignored.
    std::vector<int> far = shiftGrid;
    far[size_t(ConvolutionKernel::CellIndex(3, 3))] = 50;
    const KernelSet ignored(1, 0, {far}, {1});
    EXPECT_TRUE(SamePixels(*ImageFilter(&row).ApplyKernels(ignored.kernel), *shifted));
}

TEST(KernelConvolution, SequenceReadsThePreviousClampedResult)
{
    const KernelSet twice(1, 0, {KernelSet::Grid(1, {{0, 0, 0}, {0, 3, 0}, {0, 0, 0}}), KernelSet::Grid(1, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}})},
                          {1, 1}, {0, -200});
    MCImage flat = Grey8(3, 3, std::vector<int>(9, 100));
    EXPECT_EQ(Value(*ImageFilter(&flat).ApplyKernelsInSequence(twice.kernel), 1, 1), 55);  // 255 - 200, not 300 - 200
    // Three kernels: the last output still lands in the result.
    const KernelSet thrice(1, 0, {KernelSet::Grid(1, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}), KernelSet::Grid(1, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}),
                                  KernelSet::Grid(1, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}})},
                           {1, 1, 1}, {10, 20, 30});
    EXPECT_EQ(Value(*ImageFilter(&flat).ApplyKernels(thrice.kernel), 2, 2), 160);
    const KernelSet none(1, 0, {}, {});
    EXPECT_TRUE(SamePixels(*ImageFilter(&flat).ApplyKernels(none.kernel), flat));
}

TEST(KernelConvolution, ThresholdModes)
{
    MCImage flat = Grey8(3, 3, std::vector<int>(9, 100));
    const std::vector<int> identity = KernelSet::Grid(1, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}});
    auto centreAfter = [&](int offset, unsigned mode) {
        const KernelSet set(1, 0, {identity}, {1}, {offset}, mode, 10);  // e = 26
        return Value(*ImageFilter(&flat).ApplyKernels(set.kernel), 1, 1);
    };
    EXPECT_EQ(centreAfter(27, 1), 127);
    EXPECT_EQ(centreAfter(26, 1), 100);
    EXPECT_EQ(centreAfter(-50, 1), 100);
    EXPECT_EQ(centreAfter(-50, 2), 50);  // every decrease passes mode 2
    EXPECT_EQ(centreAfter(25, 2), 125);
    EXPECT_EQ(centreAfter(26, 2), 100);
    EXPECT_EQ(centreAfter(27, 3), 100);  // another mode with a threshold replaces nothing
    const KernelSet noThreshold(1, 0, {identity}, {1}, {27}, 3, 0);
    EXPECT_EQ(Value(*ImageFilter(&flat).ApplyKernels(noThreshold.kernel), 1, 1), 127);
}

TEST(KernelConvolution, CombinedModes)
{
    MCImage flat = Grey8(3, 3, std::vector<int>(9, 100));
    const std::vector<int> identity = KernelSet::Grid(1, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}});
    auto combined = [&](unsigned mode) {
        const KernelSet set(1, mode, {identity, identity, identity}, {1, 1, 1}, {-40, 10, 60});  // 60, 110, 160
        return Value(*ImageFilter(&flat).ApplyKernels(set.kernel), 1, 1);
    };
    EXPECT_EQ(combined(1), 110);
    EXPECT_EQ(combined(2), int(std::pow(60.0 * 110 * 160, 1.0 / 3)));
    EXPECT_EQ(combined(3), int(3 / (1 / 60.0 + 1 / 110.0 + 1 / 160.0)));
    EXPECT_EQ(combined(4), 60);
    EXPECT_EQ(combined(5), 110);
    EXPECT_EQ(combined(6), 160);
    EXPECT_EQ(combined(7), 203);  // sqrt(60^2 + 110^2 + 160^2) = 203.2
    EXPECT_EQ(combined(9), 0);
}

// The convolution against the plain per-pixel definition, border pixels included, on every depth.
TEST(KernelConvolution, EqualsThePlainDefinition)
{
    // Small weights, medium ones (exact in 32-bit sums, too many 8-bit sums to table), weights
    // whose sums need more than 32 bits, and a zero-sum kernel
    // (no division), on a small image and on one with long inner runs.
    const KernelSet small(2, 0, {KernelSet::Grid(2, {{1, 0, -2, 0, 1}, {0, 3, 1, 3, 0}, {-2, 1, 9, 1, -2}, {0, 3, 1, 3, 0}, {1, 0, -2, 0, 1}})}, {7}, {-3});
    const KernelSet large(1, 0, {KernelSet::Grid(1, {{0, -30000, 0}, {-1, 70001, -1}, {0, -30000, 0}})}, {9}, {5});
    const KernelSet medium(1, 0, {KernelSet::Grid(1, {{0, -100, 0}, {-100, 500, -100}, {0, -100, 0}})}, {50}, {0});
    const KernelSet zeroSum(1, 0, {KernelSet::Grid(1, {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}})}, {1}, {100});
    for (const KernelSet* set : {&small, &medium, &large, &zeroSum}) {
        for (auto [bits, isSigned] : {std::pair{8, false}, std::pair{16, false}, std::pair{16, true}, std::pair{24, false}, std::pair{32, false}}) {
            for (auto [width, height] : {std::pair{11, 9}, std::pair{45, 5}}) {
                MCImage image = NoiseImage(bits, isSigned, width, height, 21);
                const int lo = bits == 16 ? image.m_pBuffer->minimum : 0;
                const int hi = bits == 16 ? image.m_pBuffer->maximum : 255;
                const ImagePtr result = ImageFilter(&image).ApplyKernels(set->kernel);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        for (int c = 0; c < (bits >= 24 ? 3 : 1); ++c)
                            ASSERT_EQ(Value(*result, x, y, c), std::clamp(PlainResponse(image, *set, 0, x, y, c), lo, hi))
                                << bits << " at " << x << "," << y;
            }
        }
    }
}

TEST(ArrayStatistics, Values)
{
    const int four[] = {3, 1, 2, 4};
    EXPECT_EQ(ArrayMedian(four, 4), 3);
    const int five[] = {9, 5, 1, 7, 3};
    EXPECT_EQ(ArrayMedian(five, 5), 5);
    EXPECT_EQ(five[0], 9);  // the input is not sorted in place
    const int negative[] = {-5, -2, -9};
    EXPECT_EQ(ArrayMax(negative, 3), -2);
    EXPECT_EQ(ArrayMin(negative, 3), -9);
    const int withZero[] = {4, 0, 8};
    EXPECT_EQ(ArrayHarmonicMean(withZero, 3), 0);
    const int pair[] = {2, 8};
    EXPECT_DOUBLE_EQ(ArrayGeometricMean(pair, 2), 4);
    EXPECT_DOUBLE_EQ(ArrayMean(pair, 2), 5);
    EXPECT_DOUBLE_EQ(ArrayHarmonicMean(pair, 2), 3.2);
}

TEST(Invert, ByDepth)
{
    MCImage ct = Grey16(3, 1, {-1024, 0, 3071}, true, -1024, 3071);
    EXPECT_EQ(Row(*ImageFilter(&ct).ApplyInvert(), 0), (std::vector<int>{3071, 2047, -1024}));

    MCImage grey = Grey8(3, 1, {0, 100, 255});
    EXPECT_EQ(Row(*ImageFilter(&grey).ApplyInvert(), 0), (std::vector<int>{255, 155, 0}));

    // An 8-bit palette image keeps its pixels and inverts its table, selection or not.
    MCImage palette = Grey8(4, 4, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3});
    uint8_t* table = MCImage::GetBufferTable(palette.m_pBuffer);
    table[1 * 4 + 0] = 200;
    table[1 * 4 + 3] = 7;
    MCRegion disc(4, 4);
    disc.NewCircle(1, 1, 1);
    for (MCRegion* region : {static_cast<MCRegion*>(nullptr), &disc}) {
        const ImagePtr inverted = ImageFilter(&palette, region).ApplyInvert();
        EXPECT_TRUE(SamePixels(*inverted, palette));
        const uint8_t* out = MCImage::GetBufferTable(inverted->m_pBuffer);
        EXPECT_EQ(out[1 * 4 + 0], 55);
        EXPECT_EQ(out[1 * 4 + 1], 254);
        EXPECT_EQ(out[1 * 4 + 3], 7);
        EXPECT_EQ(out[255 * 4 + 2], 0);
    }

    // A 16-bit palette inverts its entries only.
    const uint16_t indices[] = {0, 1, 2, 1};
    const uint8_t red[] = {10, 20, 30}, green[] = {0, 0, 0}, blue[] = {255, 255, 255};
    MCImage indexed(indices, 2, 2, 3, red, green, blue);
    const ImagePtr invertedIndexed = ImageFilter(&indexed).ApplyInvert();
    EXPECT_TRUE(SamePixels(*invertedIndexed, indexed));
    EXPECT_EQ(MCImage::GetBufferTable(invertedIndexed->m_pBuffer)[2 * 4], 225);

    std::vector<uint8_t> pixels = {10, 20, 30, 40, 50, 60, 70, 80};
    MCImage rgba = Colour(2, 1, 32, pixels);
    const ImagePtr invertedRgba = ImageFilter(&rgba).ApplyInvert();
    EXPECT_EQ(Value(*invertedRgba, 0, 0, 0), 245);
    EXPECT_EQ(Value(*invertedRgba, 0, 0, 3), 40);
    EXPECT_EQ(Value(*invertedRgba, 1, 0, 3), 80);
}
