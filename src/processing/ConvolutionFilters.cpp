// Kernel convolution: kernels applied in sequence (each reading the previous one's result) or
// combined by a statistic of their responses, with the optional threshold against the previous
// value.
//
// Response of kernel k at a pixel: R = sum of cell x value and U = sum of cells over the used
// cells whose pixel lies in the image; with F the sum of all used cells, d = divisor / F x U and,
// when F != 0 and d > 0, R = R / d + 0.5; the response is R truncated plus the offset. The
// weighted sums are exact (every product and partial sum of int cells and 16-bit values stays
// below 2^53 in double), so the order of adding never changes them.
#include "processing/ArrayStatistics.h"
#include "processing/ConvolutionKernel.h"
#include "processing/FilterFrame.h"
#include "processing/ImageFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace filtering;

namespace {

struct Cell {
    int dx;
    int dy;
    int weight;
};

// One kernel of the set, its zero cells dropped (they add nothing to R or U).
struct PreparedKernel {
    std::vector<Cell> cells;
    double weightSum = 0.0;   // F
    double divisor = 0.0;
    int offset = 0;
    double innerScale = 0.0;  // d where the whole kernel lies inside the image (U = F)
    int64_t absoluteSum = 0;  // sum of |cell|: bounds |R| for each sample bound
    // For 8-bit samples, where |R| <= 255 sum |cell| stays small: the whole-kernel response of
    // every R from -255 x (negative cells) on, so the inner runs look it up.
    std::vector<int> innerResponses;
    int64_t innerFirstSum = 0;
};

bool IsUsable(const ConvolutionKernel& kernel)
{
    return kernel.m_nRadius >= 0 && kernel.m_nRadius <= 3 && kernel.m_nCount > 0 && kernel.m_pCells &&
           kernel.m_pDivisors && kernel.m_pOffsets;
}

// Written as selections (a NaN gives the minimum), which vectorise.
int SaturateToInt(double value)
{
    const double lowest = std::numeric_limits<int>::min();
    const double highest = std::numeric_limits<int>::max();
    const double low = value > lowest ? value : lowest;
    return int(low < highest ? low : highest);
}

// R divided by d (when it applies), truncated, plus the offset; kept within int.
int Response(const PreparedKernel& kernel, double weighted, double usedWeight, bool inside)
{
    if (kernel.weightSum != 0) {
        const double scale = inside ? kernel.innerScale : kernel.divisor / kernel.weightSum * usedWeight;
        if (scale > 0)
            weighted = weighted / scale + 0.5;
    }
    return SaturateToInt(std::trunc(weighted) + double(kernel.offset));
}

// The largest table of inner responses worth building for a call.
constexpr int64_t kLargestTable = int64_t(1) << 16;

// eightBit: the image's samples are bytes (the inner responses are tabled where small enough).
std::vector<PreparedKernel> Prepare(const ConvolutionKernel& kernel, bool eightBit)
{
    std::vector<PreparedKernel> prepared(size_t(kernel.m_nCount));
    const int r = kernel.m_nRadius;
    for (int k = 0; k < kernel.m_nCount; ++k) {
        PreparedKernel& out = prepared[size_t(k)];
        const int* cells = kernel.m_pCells + size_t(k) * ConvolutionKernel::kCellsPerKernel;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const int weight = cells[ConvolutionKernel::CellIndex(dx, dy)];
                out.weightSum += weight;
                if (weight != 0)
                    out.cells.push_back({dx, dy, weight});
            }
        }
        out.divisor = kernel.m_pDivisors[k];
        out.offset = kernel.m_pOffsets[k];
        out.innerScale = out.divisor / out.weightSum * out.weightSum;
        int64_t negative = 0;
        for (const Cell& cell : out.cells) {
            out.absoluteSum += std::abs(int64_t(cell.weight));
            negative += std::min(cell.weight, 0);
        }
        if (eightBit && out.absoluteSum * 255 <= kLargestTable) {
            out.innerFirstSum = negative * 255;
            out.innerResponses.resize(size_t(out.absoluteSum * 255 + 1));
            for (size_t i = 0; i < out.innerResponses.size(); ++i)
                out.innerResponses[i] = Response(out, double(out.innerFirstSum + int64_t(i)), out.weightSum, true);
        }
    }
    return prepared;
}

// sums[i] += weight x in[i] for count elements (parameters, so the pointers are known apart and
// the loop vectorises).
template <typename Sample>
inline void AddWeighted(int32_t* __restrict sums, const Sample* __restrict in, size_t count, int32_t weight)
{
    for (size_t i = 0; i < count; ++i)
        sums[i] += weight * int32_t(in[i]);
}

// responses[x * C + c] = response(sample index) for the pixels [x0, x1) of a row.
template <typename L, typename Response>
inline void StoreInnerResponses(int* __restrict responses, int x0, int x1, Response&& response)
{
    constexpr int S = L::kStride;
    constexpr int C = L::kChannels;
    if constexpr (S == C) {
        for (size_t e = size_t(x0) * S; e < size_t(x1) * S; ++e)
            responses[e] = response(e);
    } else {
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < C; ++c)
                responses[x * C + c] = response(size_t(x) * S + c);
    }
}

// The responses of one kernel for every channel of row y of the input pixels, into
// responses[x * C + c]; weighted and exact are working memory of width x stride doubles and
// 32-bit integers.
template <typename L>
void RowResponses(const PreparedKernel& kernel, int radius, const FilterFrame& frame, const uint8_t* input,
                  int y, double* weighted, int32_t* exact, int* responses)
{
    using Sample = typename L::Sample;
    constexpr int S = L::kStride;
    constexpr int C = L::kChannels;
    const int width = frame.width;
    auto row = [&](int at) { return reinterpret_cast<const Sample*>(input + int64_t(at) * frame.rowBytes); };
    const bool innerRow = y - radius >= 0 && y + radius < frame.height;
    const int innerFirst = innerRow ? std::min(radius, width) : width;
    const int innerEnd = innerRow ? std::max(width - radius, innerFirst) : width;

    // Columns whose whole kernel lies in the image: one pass per cell over the run, in exact
    // integers where no sum can leave 32 bits.
    if (innerEnd > innerFirst && kernel.absoluteSum * 65535 < (int64_t(1) << 31)) {
        const size_t first = size_t(innerFirst) * S;
        const size_t end = size_t(innerEnd) * S;
        int32_t* sums = exact;
        std::fill(sums + first, sums + end, 0);
        for (const Cell& cell : kernel.cells) {
            // A call of its own per cell: inlined together, the compiler fuses the cells' passes
            // and, unsure the rows stay apart, leaves them unvectorised.
            const Sample* in = row(y + cell.dy) + (ptrdiff_t(first) + ptrdiff_t(cell.dx) * S);
            RunWide([&] { AddWeighted(sums + first, in, end - first, int32_t(cell.weight)); });
        }
        if (!kernel.innerResponses.empty() && !L::kIsWide) {
            const int* table = kernel.innerResponses.data() - kernel.innerFirstSum;
            StoreInnerResponses<L>(responses, innerFirst, innerEnd, [&](size_t e) { return table[sums[e]]; });
        } else {
            StoreInnerResponses<L>(responses, innerFirst, innerEnd,
                                   [&](size_t e) { return Response(kernel, double(sums[e]), kernel.weightSum, true); });
        }
    } else if (innerEnd > innerFirst) {
        const size_t first = size_t(innerFirst) * S;
        const size_t end = size_t(innerEnd) * S;
        std::fill(weighted + first, weighted + end, 0.0);
        for (const Cell& cell : kernel.cells) {
            const Sample* in = row(y + cell.dy) + (ptrdiff_t(first) + ptrdiff_t(cell.dx) * S);
            const double weight = cell.weight;
            for (size_t e = first; e < end; ++e)
                weighted[e] += weight * double(in[e - first]);
        }
        // Response() with inside = true, its choice made once for the run so the loop vectorises.
        const double scale = kernel.innerScale;
        const double offset = kernel.offset;
        const bool scaled = kernel.weightSum != 0 && scale > 0;
        auto store = [&](auto finish) {
            if constexpr (S == C) {
                for (size_t e = first; e < end; ++e)
                    responses[e] = SaturateToInt(std::trunc(finish(weighted[e])) + offset);
            } else {
                for (int x = innerFirst; x < innerEnd; ++x)
                    for (int c = 0; c < C; ++c)
                        responses[x * C + c] = SaturateToInt(std::trunc(finish(weighted[size_t(x) * S + c])) + offset);
            }
        };
        if (scaled)
            store([scale](double w) { return w / scale + 0.5; });
        else
            store([](double w) { return w; });
    }

    // The rest: the cells that fall outside the image are skipped.
    auto border = [&](int x) {
        double sums[C] = {};
        double used = 0.0;
        for (const Cell& cell : kernel.cells) {
            const int px = x + cell.dx;
            const int py = y + cell.dy;
            if (px < 0 || px >= width || py < 0 || py >= frame.height)
                continue;
            const Sample* in = row(py) + px * S;
            for (int c = 0; c < C; ++c)
                sums[c] += double(cell.weight) * double(in[c]);
            used += cell.weight;
        }
        for (int c = 0; c < C; ++c)
            responses[x * C + c] = Response(kernel, sums[c], used, false);
    };
    for (int x = 0; x < innerFirst; ++x)
        border(x);
    for (int x = innerEnd; x < width; ++x)
        border(x);
}

// Whether a candidate v replaces the previous value b.
class ThresholdRule {
public:
    ThresholdRule(const ConvolutionKernel& kernel, const ValueRange& range) : m_nMode(kernel.m_nThresholdMode)
    {
        if (m_nMode != ConvolutionKernel::kNoThreshold)
            m_nThreshold = SaturateToInt(std::trunc((double(range.hi) - range.lo) * (kernel.m_nThresholdPercent / 100.0) + 0.5));
    }
    // Whether every candidate replaces its previous value.
    bool AlwaysReplaces() const { return m_nThreshold == 0; }
    bool Replaces(int v, int b) const
    {
        if (m_nThreshold == 0)
            return true;
        const int64_t rise = int64_t(v) - b;
        if (m_nMode == ConvolutionKernel::kRiseAbove)
            return rise > m_nThreshold;
        if (m_nMode == ConvolutionKernel::kBelow)
            return rise < m_nThreshold;
        return false;
    }

private:
    unsigned m_nMode;
    int m_nThreshold = 0;
};

double Combine(unsigned mode, const int* responses, int count)
{
    switch (mode) {
    case ConvolutionKernel::kMean: return ArrayMean(responses, count);
    case ConvolutionKernel::kGeometricMean: return ArrayGeometricMean(responses, count);
    case ConvolutionKernel::kHarmonicMean: return ArrayHarmonicMean(responses, count);
    case ConvolutionKernel::kMinimum: return ArrayMin(responses, count);
    case ConvolutionKernel::kMedian: return ArrayMedian(responses, count);
    case ConvolutionKernel::kMaximum: return ArrayMax(responses, count);
    case ConvolutionKernel::kRootSumOfSquares: {
        double squares = 0.0;
        for (int k = 0; k < count; ++k)
            squares += double(responses[k]) * responses[k];
        return std::sqrt(squares);
    }
    default: return 0.0;
    }
}

// The frame of both modes: an unusable record leaves the copy as it is; otherwise
// body(frame, layout, kernels, threshold) filters it.
template <typename Body>
std::unique_ptr<MCImage> RunKernels(const ImageFilter& filter, const ConvolutionKernel& kernel, Body&& body)
{
    return RunOnCopy(filter, [&](const FilterFrame& frame, auto layout) {
        if (!IsUsable(kernel))
            return;
        const std::vector<PreparedKernel> kernels = Prepare(kernel, !decltype(layout)::kIsWide);
        const ThresholdRule threshold(kernel, frame.range);
        body(frame, layout, kernels, threshold);
    });
}

} // namespace

std::unique_ptr<MCImage> ImageFilter::ApplyKernelsInSequence(const ConvolutionKernel& kernel) const
{
    if (kernel.m_nCombine != ConvolutionKernel::kSequence)
        return ApplyKernels(kernel);
    return RunKernels(*this, kernel, [&](const FilterFrame& frame, auto layout, const std::vector<PreparedKernel>& kernels,
                                         const ThresholdRule& threshold) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        constexpr int C = L::kChannels;
        constexpr int S = L::kStride;
        const size_t pixelBytes = size_t(frame.rowBytes) * size_t(frame.height);
        // The first kernel reads the source; the outputs alternate between the result image and
        // a working copy of the source (needed from two kernels on), so that the last kernel's
        // lands in the result.
        std::unique_ptr<uint8_t[]> working;
        if (kernels.size() > 1) {
            working.reset(new (std::nothrow) uint8_t[pixelBytes]);
            if (!working)
                return;
            CopyRows(working.get(), frame.sourcePixels, frame.rowBytes, frame.height);
        }
        const uint8_t* input = frame.sourcePixels;
        uint8_t* output = kernels.size() % 2 ? frame.resultPixels : working.get();
        for (const PreparedKernel& current : kernels) {
            ForEachRowBlock(frame.height, [&](int y0, int y1) {
                const size_t elements = size_t(frame.width) * S;
                std::unique_ptr<double[]> weighted(new (std::nothrow) double[elements]);
                std::unique_ptr<int32_t[]> exact(new (std::nothrow) int32_t[elements]);
                std::unique_ptr<int[]> responses(new (std::nothrow) int[size_t(frame.width) * C]);
                if (!weighted || !exact || !responses)
                    return;
                for (int y = y0; y < y1; ++y) {
                    RowResponses<L>(current, kernel.m_nRadius, frame, input, y, weighted.get(), exact.get(), responses.get());
                    const Sample* before = reinterpret_cast<const Sample*>(input + int64_t(y) * frame.rowBytes);
                    Sample* __restrict after = reinterpret_cast<Sample*>(output + int64_t(y) * frame.rowBytes);
                    const ValueRange range = frame.range;  // a local, which 8-bit stores cannot change
                    if (threshold.AlwaysReplaces() && S == C) {
                        const int* __restrict response = responses.get();
                        for (size_t e = 0; e < elements; ++e)
                            after[e] = Sample(ClampInteger(response[e], range));
                        frame.RestoreUnselected(output, y);
                        continue;
                    }
                    for (int x = 0; x < frame.width; ++x) {
                        for (int c = 0; c < C; ++c) {
                            const int b = before[x * S + c];
                            const int v = ClampInteger(responses[x * C + c], range);
                            after[x * S + c] = Sample(threshold.Replaces(v, b) ? v : b);
                        }
                    }
                    frame.RestoreUnselected(output, y);
                }
            });
            input = output;
            output = output == frame.resultPixels ? working.get() : frame.resultPixels;
        }
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyKernels(const ConvolutionKernel& kernel) const
{
    if (kernel.m_nCombine == ConvolutionKernel::kSequence)
        return ApplyKernelsInSequence(kernel);
    return RunKernels(*this, kernel, [&](const FilterFrame& frame, auto layout, const std::vector<PreparedKernel>& kernels,
                                         const ThresholdRule& threshold) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        constexpr int C = L::kChannels;
        constexpr int S = L::kStride;
        const int count = int(kernels.size());
        ForEachRowBlock(frame.height, [&](int y0, int y1) {
            const size_t elements = size_t(frame.width) * S;
            const size_t perKernel = size_t(frame.width) * C;
            std::unique_ptr<double[]> weighted(new (std::nothrow) double[elements]);
            std::unique_ptr<int32_t[]> exact(new (std::nothrow) int32_t[elements]);
            std::unique_ptr<int[]> responses(new (std::nothrow) int[perKernel * size_t(count)]);
            std::unique_ptr<int[]> gathered(new (std::nothrow) int[size_t(count)]);
            if (!weighted || !exact || !responses || !gathered)
                return;
            for (int y = y0; y < y1; ++y) {
                for (int k = 0; k < count; ++k)
                    RowResponses<L>(kernels[size_t(k)], kernel.m_nRadius, frame, frame.sourcePixels, y,
                                    weighted.get(), exact.get(), responses.get() + perKernel * size_t(k));
                const Sample* in = frame.SourceRow<Sample>(y);
                Sample* out = frame.ResultRow<Sample>(y);
                for (int x = 0; x < frame.width; ++x) {
                    for (int c = 0; c < C; ++c) {
                        for (int k = 0; k < count; ++k)
                            gathered[size_t(k)] = responses[perKernel * size_t(k) + size_t(x) * C + c];
                        const int b = in[x * S + c];
                        const int v = ClampTruncate(Combine(kernel.m_nCombine, gathered.get(), count), frame.range);
                        out[x * S + c] = Sample(threshold.Replaces(v, b) ? v : b);
                    }
                }
                frame.RestoreUnselected(y);
            }
        });
    });
}
