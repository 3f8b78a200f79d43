// Minimum, median, maximum and dust and scratches over the square window clipped to the image.
//
// 16-bit values count in bins for lo .. hi of the header range (at most 65,536 bins); a value
// outside it (pixel padding) counts as the nearer bound, so every result lies in the range.
// 8-bit and colour values use their own 256 bins.
#include "processing/FilterFrame.h"
#include "processing/ImageFilter.h"
#include "processing/RankHistogram.h"
#include "processing/WindowSums.h"

#include <algorithm>
#include <cstdlib>

using namespace filtering;

namespace {

// The bin of a value and the value of a bin.
template <typename L>
struct Bins {
    int lo = 0;
    int hi = 255;
    explicit Bins(const FilterFrame& frame)
    {
        if constexpr (L::kIsWide) {
            lo = frame.range.lo;
            hi = frame.range.hi;
        }
    }
    int Count() const { return hi - lo + 1; }
    int Of(int value) const
    {
        if constexpr (L::kIsWide)
            return (value < lo ? lo : value > hi ? hi : value) - lo;
        else
            return value;
    }
    int ValueOf(int bin) const { return lo + bin; }
};

// ---------------------------------------------------------------------------------------------
// Minimum and maximum: the extreme of the window's columns, then of the row's window over them.
// The extreme of values kept inside the bins' range equals the extreme kept inside it afterwards.

template <typename L, bool kMaximum>
void ApplyExtreme(const FilterFrame& frame, int radius)
{
    using Sample = typename L::Sample;
    constexpr int S = L::kStride;
    const Bins<L> bins(frame);
    const size_t elements = size_t(frame.width) * S;
    auto pick = [](Sample a, Sample b) { return kMaximum ? std::max(a, b) : std::min(a, b); };
    ForEachRowBlock(frame.height, [&](int y0, int y1) {
        std::unique_ptr<Sample[]> columns(new (std::nothrow) Sample[elements]);
        std::unique_ptr<Sample[]> extremes(new (std::nothrow) Sample[elements]);
        if (!columns || !extremes)
            return;
        for (int y = y0; y < y1; ++y) {
            const int top = std::max(0, y - radius);
            const int bottom = std::min(frame.height - 1, y + radius);
            const Sample* topRow = frame.SourceRow<Sample>(top);
            std::copy(topRow, topRow + elements, columns.get());
            for (int row = top + 1; row <= bottom; ++row) {
                const Sample* in = frame.SourceRow<Sample>(row);
                for (size_t e = 0; e < elements; ++e)
                    columns[e] = pick(columns[e], in[e]);
            }
            // Along the row: the inner columns take the extreme of the 2r + 1 shifted column
            // rows (element loops, which vectorise); the columns near the ends their clipped span.
            const int r = radius;
            const int innerFirst = std::min(r, frame.width);
            const int innerEnd = std::max(frame.width - r, innerFirst);
            const size_t first = size_t(innerFirst) * S;
            const size_t end = size_t(innerEnd) * S;
            for (size_t e = first; e < end; ++e)
                extremes[e] = columns[e - size_t(r) * S];
            for (int k = -r + 1; k <= r; ++k) {
                const Sample* shifted = columns.get() + (ptrdiff_t(first) + ptrdiff_t(k) * S);
                for (size_t e = first; e < end; ++e)
                    extremes[e] = pick(extremes[e], shifted[e - first]);
            }
            auto edge = [&](int x) {
                const int left = std::max(0, x - r);
                const int right = std::min(frame.width - 1, x + r);
                for (int c = 0; c < S; ++c) {
                    Sample extreme = columns[size_t(left) * S + c];
                    for (int column = left + 1; column <= right; ++column)
                        extreme = pick(extreme, columns[size_t(column) * S + c]);
                    extremes[size_t(x) * S + c] = extreme;
                }
            };
            for (int x = 0; x < innerFirst; ++x)
                edge(x);
            for (int x = innerEnd; x < frame.width; ++x)
                edge(x);
            Sample* out = frame.ResultRow<Sample>(y);
            if constexpr (S == L::kChannels) {
                for (size_t e = 0; e < elements; ++e)
                    out[e] = Sample(bins.ValueOf(bins.Of(extremes[e])));
            } else {
                for (int x = 0; x < frame.width; ++x)
                    for (int c = 0; c < L::kChannels; ++c)
                        out[x * S + c] = extremes[size_t(x) * S + c];
            }
            frame.RestoreUnselected(y);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Median and dust and scratches: a histogram per channel slid along each row, one column out
// and one column in per pixel; emptied again at the end of the row.

template <typename L>
class MedianWindow {
public:
    static constexpr int C = L::kChannels;
    using Sample = typename L::Sample;

    MedianWindow(const FilterFrame& frame, int radius) : m_frame(frame), m_bins(frame), m_nRadius(radius) {}

    bool Allocate()
    {
        m_columnBins.reset(new (std::nothrow) int[size_t(2 * m_nRadius + 1)]);
        if (!m_columnBins)
            return false;
        for (auto& histogram : m_histograms)
            if (!histogram.Allocate(m_bins.Count()))
                return false;
        return true;
    }

    // Calls visit(x, medians) for every pixel of row y, medians[c] being the value of channel c.
    template <typename Visit>
    void ScanRow(int y, Visit&& visit)
    {
        const int width = m_frame.width;
        const int r = m_nRadius;
        m_nTop = std::max(0, y - r);
        m_nBottom = std::min(m_frame.height - 1, y + r);
        const int rows = m_nBottom - m_nTop + 1;
        for (int x = 0; x <= std::min(width - 1, r); ++x)
            Column(x, true);
        int medians[C];
        for (int x = 0; x < width; ++x) {
            if (x - r - 1 >= 0)
                Column(x - r - 1, false);
            if (x > 0 && x + r <= width - 1)
                Column(x + r, true);
            const int n = (std::min(width - 1, x + r) - std::max(0, x - r) + 1) * rows;
            const int rank = std::max(1, n / 2);
            for (int c = 0; c < C; ++c)
                medians[c] = m_bins.ValueOf(m_histograms[c].Select(rank));
            visit(x, static_cast<const int*>(medians));
        }
        for (int x = std::max(0, width - 1 - r); x < width; ++x)
            Column(x, false);
    }

private:
    // Adds or removes column x of the window's rows, channel by channel.
    void Column(int x, bool add)
    {
        const int rows = m_nBottom - m_nTop + 1;
        for (int c = 0; c < C; ++c) {
            const Sample* at = m_frame.SourceRow<Sample>(m_nTop) + size_t(x) * L::kStride + c;
            const size_t step = size_t(m_frame.rowBytes / int64_t(sizeof(Sample)));
            for (int i = 0; i < rows; ++i)
                m_columnBins[i] = m_bins.Of(at[size_t(i) * step]);
            if (add)
                m_histograms[c].Add(m_columnBins.get(), rows);
            else
                m_histograms[c].Remove(m_columnBins.get(), rows);
        }
    }

    const FilterFrame& m_frame;
    const Bins<L> m_bins;
    const int m_nRadius;
    RankHistogram<L::kIsWide> m_histograms[C];
    std::unique_ptr<int[]> m_columnBins;  // the bins of one column of the window
    int m_nTop = 0;
    int m_nBottom = 0;
};

// Runs the median window over every row; decide(x, y, in, out, medians) stores a pixel's result.
template <typename L, typename Decide>
void ForEachMedian(const FilterFrame& frame, int radius, Decide&& decide)
{
    using Sample = typename L::Sample;
    ForEachRowBlock(frame.height, [&](int y0, int y1) {
        MedianWindow<L> window(frame, radius);
        if (!window.Allocate())
            return;
        for (int y = y0; y < y1; ++y) {
            const Sample* in = frame.SourceRow<Sample>(y) ;
            Sample* out = frame.ResultRow<Sample>(y);
            window.ScanRow(y, [&](int x, const int* medians) {
                decide(in + size_t(x) * L::kStride, out + size_t(x) * L::kStride, medians);
            });
            frame.RestoreUnselected(y);
        }
    });
}

} // namespace

std::unique_ptr<MCImage> ImageFilter::ApplyMinimum(int radius) const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        if (radius >= 0)
            ApplyExtreme<decltype(layout), false>(frame, ClampRadius(radius, frame));
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyMaximum(int radius) const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        if (radius >= 0)
            ApplyExtreme<decltype(layout), true>(frame, ClampRadius(radius, frame));
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyMedian(int radius) const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        if (radius < 0)
            return;
        ForEachMedian<L>(frame, ClampRadius(radius, frame), [](const Sample*, Sample* out, const int* medians) {
            for (int c = 0; c < L::kChannels; ++c)
                out[c] = Sample(medians[c]);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyDustAndScratches(int radius, int threshold) const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        if (radius < 0)
            return;
        // One channel far from its median replaces all three.
        ForEachMedian<L>(frame, ClampRadius(radius, frame), [&](const Sample* in, Sample* out, const int* medians) {
            bool speck = false;
            for (int c = 0; c < L::kChannels; ++c)
                speck = speck || std::abs(medians[c] - int(in[c])) > threshold;
            if (speck)
                for (int c = 0; c < L::kChannels; ++c)
                    out[c] = Sample(medians[c]);
        });
    });
}
