// Box mean, local averaging, unsharp mask and the separable Gaussian.
#include "processing/FilterFrame.h"
#include "processing/ImageFilter.h"
#include "processing/WindowSums.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace filtering;

std::unique_ptr<MCImage> ImageFilter::ApplyMean(int radius) const
{
    return RunWindowFilter(*this, radius, [](const FilterFrame& frame, auto layout, const auto* in, auto* out,
                                             const auto* sums, const int* counts) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        const ValueRange range = frame.range;  // a local, which 8-bit stores cannot change
        ForEachChannelElement<L>(frame.width, [&](size_t sample, size_t e) {
            out[sample] = Sample(ClampTruncate(double(sums[e]) / double(counts[e]) + 0.5, range));
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyLocalAveraging(int radius, int threshold) const
{
    return RunWindowFilter(*this, radius, [&](const FilterFrame& frame, auto layout, const auto* in, auto* out,
                                              const auto* sums, const int* counts) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        constexpr int C = L::kChannels;
        constexpr int S = L::kStride;
        // Locals and selections without branches, so the loop vectorises.
        const ValueRange range = frame.range;
        const int limit = threshold;
        const int width = frame.width;
        if constexpr (C == 3) {
            // Colour: the channels' means and whether each is close as runs of elements, then
            // the pixels (loops of one kind each, which vectorise; the rows are per thread, so
            // no row allocates).
            thread_local std::vector<int> averaged;
            thread_local std::vector<uint8_t> close;
            const size_t elements = size_t(width) * C;
            averaged.resize(elements);
            close.resize(elements);
            int* __restrict mean = averaged.data();
            uint8_t* __restrict near = close.data();
            ForEachChannelElement<L>(width, [&](size_t sample, size_t e) {
                const int count = counts[e];
                const double neighbours = count > 1 ? count - 1 : 1;
                const int p = in[sample];
                mean[e] = ClampTruncate(double(sums[e] - p) / neighbours + 0.5, range);
                near[e] = uint8_t((count > 1) & (std::abs(mean[e] - p) < limit));
            });
            for (int x = 0; x < width; ++x) {
                const size_t e = size_t(x) * C;
                const bool take = near[e] & near[e + 1] & near[e + 2];
                for (int c = 0; c < C; ++c)
                    out[x * S + c] = Sample(take ? mean[e + c] : int(in[x * S + c]));
            }
            return;
        }
        for (int x = 0; x < width; ++x) {
            // A window of the pixel alone has no neighbours to average: the pixel stays (its
            // divisor is kept at 1 only to stay finite).
            const int count = counts[x * C];
            const double neighbours = count > 1 ? count - 1 : 1;
            int averaged[C];
            bool close = count > 1;
            for (int c = 0; c < C; ++c) {
                const int p = in[x * S + c];
                averaged[c] = ClampTruncate(double(sums[x * C + c] - p) / neighbours + 0.5, range);
                close &= std::abs(averaged[c] - p) < limit;
            }
            for (int c = 0; c < C; ++c)
                out[x * S + c] = Sample(close ? averaged[c] : int(in[x * S + c]));
        }
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyUnsharpMask(int radius, int amountPercent, int threshold) const
{
    const double amount = amountPercent / 100.0;
    return RunWindowFilter(*this, radius, [&](const FilterFrame& frame, auto layout, const auto* in, auto* out,
                                              const auto* sums, const int* counts) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        const ValueRange range = frame.range;  // a local, which 8-bit stores cannot change
        ForEachChannelElement<L>(frame.width, [&](size_t sample, size_t e) {
            const int p = in[sample];
            const double sharpened = p * (1.0 + amount) - (double(sums[e]) / double(counts[e])) * amount;
            const int q = ClampTruncate(sharpened, range);
            out[sample] = Sample(std::abs(q - p) > threshold ? q : p);
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Gaussian

namespace {

// Taps for offsets -u .. u with u = trunc(2 sigma); a tap never reaches further than the image's
// larger side, since taps outside the image are skipped anyway.
std::vector<double> GaussianTaps(double sigma, int largerSide)
{
    const double reach = std::trunc(2.0 * sigma);
    const int u = reach >= largerSide ? std::max(largerSide - 1, 0) : int(reach);
    std::vector<double> taps;
    taps.reserve(size_t(2 * u + 1));
    const double scale = std::sqrt(6.28318) * sigma;
    for (int k = -u; k <= u; ++k) {
        const int64_t square = int64_t(k) * k;
        taps.push_back(std::pow(2.718, -double(square) / (2.0 * sigma * sigma)) / scale);
    }
    return taps;
}

// The Gaussian's own clamp: 8-bit and colour values to 0..255 whatever the header says, 16-bit
// values to the header's range.
template <typename L>
ValueRange GaussianRange(const FilterFrame& frame)
{
    if constexpr (L::kIsWide)
        return frame.range;
    else
        return ValueRange{0, 255};
}

// Stores the processed channels of pixels [x0, x1) of a row as sums / divisor + 0.5, clamped and
// truncated (sums holds one value per sample). Bounds and pointers are plain locals, so the
// loop vectorises; where every sample is a processed channel it is one run of elements.
template <typename L>
void StoreScaled(typename L::Sample* __restrict out, const double* __restrict sums, int x0, int x1, double divisor,
                 ValueRange range)
{
    using Sample = typename L::Sample;
    constexpr int S = L::kStride;
    if constexpr (S == L::kChannels) {
        const size_t end = size_t(x1) * S;
        for (size_t e = size_t(x0) * S; e < end; ++e)
            out[e] = Sample(ClampTruncate(sums[e] / divisor + 0.5, range));
    } else {
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < L::kChannels; ++c)
                out[x * S + c] = Sample(ClampTruncate(sums[size_t(x) * S + c] / divisor + 0.5, range));
    }
}

// One horizontal row: each element the weighted sum of the taps inside the row, in tap order,
// normalised by their weights. Columns whose taps all lie in the row are summed tap by tap over
// the run (element loops, which vectorise; each element still adds its taps in order).
template <typename L>
void GaussianRow(const typename L::Sample* in, typename L::Sample* out, int width, const std::vector<double>& taps,
                 double fullWeight, const ValueRange& range, double* sums)
{
    using Sample = typename L::Sample;
    constexpr int S = L::kStride;
    const int u = int(taps.size() / 2);
    const int innerFirst = std::min(u, width);
    const int innerEnd = std::max(width - u, innerFirst);
    const size_t first = size_t(innerFirst) * S;
    const size_t end = size_t(innerEnd) * S;
    std::fill(sums + first, sums + end, 0.0);
    for (int k = -u; k <= u; ++k) {
        const double tap = taps[size_t(k + u)];
        const Sample* shifted = in + (ptrdiff_t(first) + ptrdiff_t(k) * S);
        for (size_t e = first; e < end; ++e)
            sums[e] += tap * double(shifted[e - first]);
    }
    StoreScaled<L>(out, sums, innerFirst, innerEnd, fullWeight, range);

    // Only the taps inside the row are visited (the others add nothing), so a reach far beyond
    // the row costs no more than the row.
    auto edge = [&](int x) {
        const int kFirst = std::max(-u, -x);
        const int kLast = std::min(u, width - 1 - x);
        for (int c = 0; c < L::kChannels; ++c) {
            double sum = 0.0;
            double weight = 0.0;
            for (int k = kFirst; k <= kLast; ++k) {
                sum += taps[size_t(k + u)] * double(in[(x + k) * S + c]);
                weight += taps[size_t(k + u)];
            }
            if (weight > 0)
                out[x * S + c] = Sample(ClampTruncate(sum / weight + 0.5, range));
        }
    };
    // A reach near the row's length makes every column an end column visiting up to a row of
    // taps: a long run of them is split over the workers (each column's value is its own).
    auto edges = [&](int x0, int x1) {
        constexpr int64_t kSerialTaps = int64_t(1) << 20;
        if (int64_t(x1 - x0) * int64_t(2 * u + 1) <= kSerialTaps) {
            for (int x = x0; x < x1; ++x)
                edge(x);
            return;
        }
        tbb::parallel_for(tbb::blocked_range<int>(x0, x1, 64), [&](const tbb::blocked_range<int>& columns) {
            for (int x = columns.begin(); x < columns.end(); ++x)
                edge(x);
        });
    };
    edges(0, innerFirst);
    edges(innerEnd, width);
}

} // namespace

std::unique_ptr<MCImage> ImageFilter::ApplyGaussianBlur(double sigma) const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        constexpr int S = L::kStride;
        if (!(sigma > 0) || !std::isfinite(sigma))
            return;
        const std::vector<double> taps = GaussianTaps(sigma, std::max(frame.width, frame.height));
        double fullWeight = 0.0;
        for (double tap : taps)
            fullWeight += tap;
        const int u = int(taps.size() / 2);
        const size_t pixelBytes = size_t(frame.rowBytes) * size_t(frame.height);
        std::unique_ptr<uint8_t[]> smoothedRows(new (std::nothrow) uint8_t[pixelBytes]);
        if (!smoothedRows)
            return;
        const ValueRange range = GaussianRange<L>(frame);

        const size_t elements = size_t(frame.width) * S;
        ForEachRowBlock(frame.height, [&](int y0, int y1) {
            std::unique_ptr<double[]> sums(new (std::nothrow) double[elements]);
            if (!sums)
                return;
            for (int y = y0; y < y1; ++y) {
                GaussianRow<L>(frame.SourceRow<Sample>(y), frame.ResultRow<Sample>(y), frame.width, taps, fullWeight,
                               range, sums.get());
                frame.RestoreUnselected(y);
                std::memcpy(smoothedRows.get() + int64_t(y) * frame.rowBytes, frame.ResultRow<uint8_t>(y), size_t(frame.rowBytes));
            }
        });

        // Vertical pass over the horizontally smoothed copy; a row's taps and weights are the
        // same for every column.
        constexpr size_t kNarrowElements = 16;
        ForEachRowBlock(frame.height, [&](int y0, int y1) {
            std::unique_ptr<double[]> sums(new (std::nothrow) double[elements]);
            if (!sums)
                return;
            for (int y = y0; y < y1; ++y) {
                std::fill(sums.get(), sums.get() + elements, 0.0);
                double weight = 0.0;
                const int kFirst = std::max(-u, -y);
                const int kLast = std::min(u, frame.height - 1 - y);
                auto rowAt = [&](int k) {
                    return reinterpret_cast<const Sample*>(smoothedRows.get() + int64_t(y + k) * frame.rowBytes);
                };
                if (elements >= kNarrowElements) {
                    for (int k = kFirst; k <= kLast; ++k) {
                        const double tap = taps[size_t(k + u)];
                        const Sample* row = rowAt(k);
                        for (size_t e = 0; e < elements; ++e)
                            sums[e] += tap * double(row[e]);
                        weight += tap;
                    }
                } else {
                    // A narrow image (a tall line) sums each element down its column instead:
                    // the same products added in the same order, without a loop per tap.
                    for (int k = kFirst; k <= kLast; ++k)
                        weight += taps[size_t(k + u)];
                    for (size_t e = 0; e < elements; ++e) {
                        double sum = 0.0;
                        for (int k = kFirst; k <= kLast; ++k)
                            sum += taps[size_t(k + u)] * double(rowAt(k)[e]);
                        sums[e] = sum;
                    }
                }
                if (!(weight > 0))
                    continue;
                StoreScaled<L>(frame.ResultRow<Sample>(y), sums.get(), 0, frame.width, weight, range);
                frame.RestoreUnselected(y);
            }
        });
    });
}
