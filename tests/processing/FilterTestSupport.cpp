/*
 * Supplies the filter tests with repeatable noise images, regions whose mask bytes are chosen by
 * the caller, and a table of named filter calls. KernelSet flattens its grids into one array and
 * points its ConvolutionKernel at vectors it owns itself, so the set has to outlive every use of
 * the kernel. AllFilters builds such sets once as function statics and refers to them from the
 * table's lambdas, which a test can then run one after another on the same image.
 */
#include "FilterTestSupport.h"

namespace filtertest {

// All pixels come from one pseudo-random stream, so equal arguments give equal images. Depths 16
// and 8 draw one number per pixel; other depths draw one per byte, so in a 32-bit image the fourth
// byte is noise too.
MCImage NoiseImage(int bits, bool isSigned, int width, int height, uint32_t seed)
{
    // The lambda advances the by-value parameter seed, so each call continues the stream and the
    // caller's variable stays as it was.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly (the lowest simply alternates), so they
        // are dropped. The 24 bits left always fit a positive int.
        return seed >> 8;
    };
    const size_t count = size_t(width) * size_t(height);
    if (bits == 16) {
        std::vector<int> values(count);
        // The remainder is taken unsigned and converted to int before the subtraction, so signed
        // values run from 0 - 1024 = -1024 to 4095 - 1024 = 3071.
        for (size_t i = 0; i < count; ++i)
            values[i] = isSigned ? int(next() % 4096) - 1024 : int(next() % 4096);
        // The header range is the range the noise can reach, not the extremes it happened to draw,
        // so clamping to it changes no pixel.
        return isSigned ? Grey16(width, height, values, true, -1024, 3071) : Grey16(width, height, values, false, 0, 4095);
    }
    if (bits == 8) {
        std::vector<int> values(count);
        for (size_t i = 0; i < count; ++i)
            values[i] = int(next() % 256);
        return Grey8(width, height, values);
    }
    std::vector<uint8_t> bytes(count * size_t(bits / 8));
    for (auto& byte : bytes)
        byte = uint8_t(next());
    return Colour(width, height, bits, bytes);
}

// The callback is asked once per pixel, row by row, and its byte is stored as it is; the points
// and the pixel count are derived in the same pass.
CraftedRegion::CraftedRegion(int width, int height, const std::function<uint8_t(int, int)>& cell)
    : MCRegion(width, height)
{
    m_pMask = std::make_unique<uint8_t[]>(size_t(width) * size_t(height));
    m_nPixelCount = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t value = cell(x, y);
            m_pMask[size_t(y) * size_t(width) + size_t(x)] = value;
            // Only 128 is recorded as a point, while both 128 and 255 count as pixels. A byte such
            // as 7 stays in the mask but adds to neither.
            if (value == 128) {
                m_Points.push_back({x, y});
            }
            if (value == 255 || value == 128)
                ++m_nPixelCount;
        }
    }
    // The point list is never left empty: without any 128 cell it holds (0, 0), whatever the mask
    // has there.
    if (m_Points.empty())
        m_Points.push_back({0, 0});
}

// Expects one divisor per grid, since divs is stored without adjusting its length. The offsets may
// be left out.
KernelSet::KernelSet(int radius, unsigned combine, std::vector<std::vector<int>> grids, std::vector<int> divs,
                     std::vector<int> offs, unsigned thresholdMode, int thresholdPercent)
    : divisors(std::move(divs)), offsets(std::move(offs))
{
    // Grids are laid end to end, so with grids made by Grid the cells of kernel i start at i *
    // kCellsPerKernel.
    for (const auto& grid : grids)
        cells.insert(cells.end(), grid.begin(), grid.end());
    // Missing offsets become 0. This has to come before the pointers are taken below, because
    // growing the vector may move its storage.
    offsets.resize(grids.size(), 0);
    kernel.m_nRadius = radius;
    kernel.m_nCount = int(grids.size());
    kernel.m_nCombine = combine;
    // These pointers lead into this object's own vectors. Resizing a vector later could leave them
    // dangling, and a copied KernelSet would still point at the arrays of the one it was copied
    // from.
    kernel.m_pCells = cells.data();
    kernel.m_pDivisors = divisors.data();
    kernel.m_pOffsets = offsets.data();
    kernel.m_nThresholdMode = thresholdMode;
    kernel.m_nThresholdPercent = thresholdPercent;
}

std::vector<int> KernelSet::Grid(int radius, const std::vector<std::vector<int>>& rows)
{
    // The grid has full size for every radius; cells outside the radius stay 0.
    std::vector<int> grid(ConvolutionKernel::kCellsPerKernel, 0);
    // Offsets are shifted by radius to index the picture: at radius 1, dy = -1 reads rows[0] and
    // dy = 1 reads rows[2]. The indexing is unchecked, so rows needs at least 2 * radius + 1 rows
    // and columns.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            grid[size_t(ConvolutionKernel::CellIndex(dx, dy))] = rows[size_t(dy + radius)][size_t(dx + radius)];
    return grid;
}

const std::vector<NamedFilter>& AllFilters()
{
    // Static storage lets the lambdas below use the sets without capturing them and keeps the
    // kernel pointers valid. The weights sum to 7 - 4 = 3, matching the divisor.
    static const KernelSet sharpen(1, 0, {KernelSet::Grid(1, {{0, -1, 0}, {-1, 7, -1}, {0, -1, 0}})}, {3});
    // Nine ones over 9 form a box mean; the second grid sums to 5 - 4 = 1 and adds offset 3.
    static const KernelSet twoInSequence(1, 0,
                                         {KernelSet::Grid(1, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}),
                                          KernelSet::Grid(1, {{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}})},
                                         {9, 1}, {0, 3}, 1, 5);
    // Both grids sum to 0, so flat areas give no response. The offsets are omitted and filled with
    // zeros.
    static const KernelSet compass(1, 7,
                                   {KernelSet::Grid(1, {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}}),
                                    KernelSet::Grid(1, {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}})},
                                   {1, 1});
    // Three different shapes: weights summing to 36 with a divisor of 0, the identity, and a grid
    // summing to 4 - 4 = 0.
    static const KernelSet median5(2, 5,
                                   {KernelSet::Grid(2, {{1, 1, 1, 1, 1}, {1, 2, 2, 2, 1}, {1, 2, 4, 2, 1}, {1, 2, 2, 2, 1}, {1, 1, 1, 1, 1}}),
                                    KernelSet::Grid(2, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}),
                                    KernelSet::Grid(2, {{0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, -4, 0, 1}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}})},
                                   {0, 1, 1}, {0, 0, 0}, 2, 20);
    static const std::vector<NamedFilter> filters = {
        {"Mean1", [](const ImageFilter& f) { return f.ApplyMean(1); }},
        {"Mean3", [](const ImageFilter& f) { return f.ApplyMean(3); }},
        {"LocalAveraging", [](const ImageFilter& f) { return f.ApplyLocalAveraging(2, 40); }},
        {"UnsharpMask", [](const ImageFilter& f) { return f.ApplyUnsharpMask(2, 150, 3); }},
        {"Gaussian", [](const ImageFilter& f) { return f.ApplyGaussianBlur(1.0); }, true},
        {"Gaussian2_5", [](const ImageFilter& f) { return f.ApplyGaussianBlur(2.5); }, true},
        {"Minimum", [](const ImageFilter& f) { return f.ApplyMinimum(2); }},
        {"Median1", [](const ImageFilter& f) { return f.ApplyMedian(1); }},
        {"Median2", [](const ImageFilter& f) { return f.ApplyMedian(2); }},
        {"Median3", [](const ImageFilter& f) { return f.ApplyMedian(3); }},
        {"Maximum", [](const ImageFilter& f) { return f.ApplyMaximum(1); }},
        {"DustAndScratches", [](const ImageFilter& f) { return f.ApplyDustAndScratches(2, 20); }},
        {"Laplacian", [](const ImageFilter& f) { return f.ApplyLaplacian(); }},
        {"Kirsch", [](const ImageFilter& f) { return f.ApplyKirsch(); }},
        {"Sobel", [](const ImageFilter& f) { return f.ApplySobel(); }},
        {"Prewitt", [](const ImageFilter& f) { return f.ApplyPrewitt(); }},
        {"LaplacianEnhance", [](const ImageFilter& f) { return f.ApplyLaplacianEnhance(); }},
        {"KirschEnhance", [](const ImageFilter& f) { return f.ApplyKirschEnhance(); }},
        {"SobelEnhance", [](const ImageFilter& f) { return f.ApplySobelEnhance(); }},
        {"PrewittEnhance", [](const ImageFilter& f) { return f.ApplyPrewittEnhance(); }},
        {"EdgeEnhance", [](const ImageFilter& f) { return f.ApplyEdgeEnhance(60); }},
        {"KernelSharpen", [](const ImageFilter& f) { return f.ApplyKernels(sharpen.kernel); }},
        {"KernelSequence", [](const ImageFilter& f) { return f.ApplyKernelsInSequence(twoInSequence.kernel); }, true},
        {"KernelRootOfSquares", [](const ImageFilter& f) { return f.ApplyKernels(compass.kernel); }},
        {"KernelMedianThreshold", [](const ImageFilter& f) { return f.ApplyKernels(median5.kernel); }},
        {"Invert", [](const ImageFilter& f) { return f.ApplyInvert(); }},
    };
    return filters;
}

} // namespace filtertest
