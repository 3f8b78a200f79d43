// Minimum, median, maximum and dust and scratches over the square window clipped to the image.
//
// 16-bit values count in bins for lo .. hi of the header range (at most 65,536 bins); a value
// outside it (pixel padding) counts as the nearer bound, so every result lies in the range.
// 8-bit and colour values use their own 256 bins.
#include "processing/FilterFrame.h"
#include "processing/ImageFilter.h"
#include "processing/RankHistogram.h"
#include "processing/RankNetwork.h"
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

// out[i] = pick(pick(a[i], b[i]), c[i]) for count elements (parameters, so the compiler knows
// out apart from the inputs and the loop vectorises).
template <typename Sample, typename Pick>
inline void PickOfThree(Sample* __restrict out, const Sample* __restrict a, const Sample* __restrict b,
                        const Sample* __restrict c, size_t count, Pick pick)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = pick(pick(a[i], b[i]), c[i]);
}

template <typename L, bool kMaximum>
void ApplyExtreme(const FilterFrame& frame, int radius)
{
    using Sample = typename L::Sample;
    constexpr int S = L::kStride;
    auto pick = [](Sample a, Sample b) { return kMaximum ? std::max(a, b) : std::min(a, b); };
    ForEachRowBlock(frame.height, [&](int y0, int y1) {
        // Sizes and bounds are locals of the block (not captured by reference), so 8-bit stores
        // cannot be taken to change them and the element loops vectorise.
        const size_t elements = size_t(frame.width) * S;
        std::unique_ptr<Sample[]> columns(new (std::nothrow) Sample[elements]);
        std::unique_ptr<Sample[]> extremes(new (std::nothrow) Sample[elements]);
        if (!columns || !extremes)
            return;
        Sample* __restrict column = columns.get();
        Sample* __restrict extreme = extremes.get();
        for (int y = y0; y < y1; ++y) {
            const int top = std::max(0, y - radius);
            const int bottom = std::min(frame.height - 1, y + radius);
            const Sample* topRow = frame.SourceRow<Sample>(top);
            if (bottom - top == 2) {
                PickOfThree(column, topRow, frame.SourceRow<Sample>(top + 1), frame.SourceRow<Sample>(bottom), elements, pick);
            } else {
                std::copy(topRow, topRow + elements, column);
                for (int row = top + 1; row <= bottom; ++row) {
                    const Sample* in = frame.SourceRow<Sample>(row);
                    for (size_t e = 0; e < elements; ++e)
                        column[e] = pick(column[e], in[e]);
                }
            }
            // Along the row: the inner columns take the extreme of the 2r + 1 shifted column
            // rows (element loops, which vectorise); the columns near the ends their clipped span.
            const int r = radius;
            const int innerFirst = std::min(r, frame.width);
            const int innerEnd = std::max(frame.width - r, innerFirst);
            const size_t first = size_t(innerFirst) * S;
            const size_t end = size_t(innerEnd) * S;
            if (r == 1 && end > first) {
                PickOfThree(extreme + first, column + first - S, column + first, column + first + S, end - first, pick);
            } else {
                for (size_t e = first; e < end; ++e)
                    extreme[e] = column[e - size_t(r) * S];
                for (int k = -r + 1; k <= r; ++k) {
                    const Sample* shifted = column + (ptrdiff_t(first) + ptrdiff_t(k) * S);
                    for (size_t e = first; e < end; ++e)
                        extreme[e] = pick(extreme[e], shifted[e - first]);
                }
            }
            auto edge = [&](int x) {
                const int left = std::max(0, x - r);
                const int right = std::min(frame.width - 1, x + r);
                for (int c = 0; c < S; ++c) {
                    Sample spanExtreme = column[size_t(left) * S + c];
                    for (int at = left + 1; at <= right; ++at)
                        spanExtreme = pick(spanExtreme, column[size_t(at) * S + c]);
                    extreme[size_t(x) * S + c] = spanExtreme;
                }
            };
            for (int x = 0; x < innerFirst; ++x)
                edge(x);
            for (int x = innerEnd; x < frame.width; ++x)
                edge(x);
            Sample* __restrict out = frame.ResultRow<Sample>(y);
            const Bins<L> bins(frame);
            if constexpr (S == L::kChannels) {
                // Kept inside the bins' range in the samples' own width.
                const Sample lo = Sample(bins.ValueOf(0));
                const Sample hi = Sample(bins.ValueOf(bins.Count() - 1));
                for (size_t e = 0; e < elements; ++e)
                    out[e] = std::min(std::max(extreme[e], lo), hi);
            } else {
                for (int x = 0; x < frame.width; ++x)
                    for (int c = 0; c < L::kChannels; ++c)
                        out[x * S + c] = extreme[size_t(x) * S + c];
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
        const size_t windowRows = size_t(std::min(2 * m_nRadius + 1, m_frame.height));
        m_columnBins.reset(new (std::nothrow) uint16_t[size_t(m_frame.width) * C * windowRows]);
        if (!m_columnBins)
            return false;
        for (auto& histogram : m_histograms)
            if (!histogram.Allocate(m_bins.Count()))
                return false;
        return true;
    }

    // The medians of row y, channel c of pixel x at medians[x * stride + c].
    void Row(int y, typename L::Sample* medians)
    {
        const int width = m_frame.width;
        const int r = m_nRadius;
        m_nTop = std::max(0, y - r);
        m_nBottom = std::min(m_frame.height - 1, y + r);
        const int rows = m_nBottom - m_nTop + 1;
        BinWindowRows(rows);
        for (int x = 0; x <= std::min(width - 1, r); ++x)
            Column(x, true);
        for (int x = 0; x < width; ++x) {
            if (x - r - 1 >= 0)
                Column(x - r - 1, false);
            if (x > 0 && x + r <= width - 1)
                Column(x + r, true);
            const int n = (std::min(width - 1, x + r) - std::max(0, x - r) + 1) * rows;
            const int rank = std::max(1, n / 2);
            for (int c = 0; c < C; ++c)
                medians[size_t(x) * L::kStride + c] = Sample(m_bins.ValueOf(m_histograms[c].Select(rank)));
        }
        for (int x = std::max(0, width - 1 - r); x < width; ++x)
            Column(x, false);
    }

private:
    // The bins of the window's rows, laid out column by column so that a column's bins are one
    // run: channel c of column x in window row i at ((c * width) + x) * rows + i. Each value is
    // binned once per row instead of once per window it enters and leaves.
    void BinWindowRows(int rows)
    {
        const int width = m_frame.width;
        m_nRows = rows;
        uint16_t* bins = m_columnBins.get();
        for (int i = 0; i < rows; ++i) {
            const Sample* row = m_frame.SourceRow<Sample>(m_nTop + i);
            for (int c = 0; c < C; ++c)
                for (int x = 0; x < width; ++x)
                    bins[(size_t(c) * size_t(width) + size_t(x)) * size_t(rows) + size_t(i)] =
                        uint16_t(m_bins.Of(row[size_t(x) * L::kStride + c]));
        }
    }

    // Adds or removes column x of the window's rows, channel by channel.
    void Column(int x, bool add)
    {
        const size_t rows = size_t(m_nRows);
        for (int c = 0; c < C; ++c) {
            const uint16_t* bins = m_columnBins.get() + (size_t(c) * size_t(m_frame.width) + size_t(x)) * rows;
            if (add)
                m_histograms[c].Add(bins, m_nRows);
            else
                m_histograms[c].Remove(bins, m_nRows);
        }
    }

    const FilterFrame& m_frame;
    const Bins<L> m_bins;
    const int m_nRadius;
    RankHistogram<L::kIsWide> m_histograms[C];
    std::unique_ptr<uint16_t[]> m_columnBins;  // the bins of the window's rows (BinWindowRows)
    int m_nRows = 0;
    int m_nTop = 0;
    int m_nBottom = 0;
};

// What the comparator windows share: the frame, the bins whose range the results are kept
// inside, and scratch rows for the sorted columns.
template <typename L, int kScratchRows>
class SortedColumnsWindow {
public:
    using Sample = typename L::Sample;
    static constexpr int S = L::kStride;

    explicit SortedColumnsWindow(const FilterFrame& frame) : m_frame(frame), m_bins(frame) {}

    bool Allocate()
    {
        m_scratch.reset(new (std::nothrow) Sample[kScratchRows * size_t(m_frame.width) * S]);
        return m_scratch != nullptr;
    }

protected:
    // 16-bit values are kept inside the bins' range; 8-bit ones use all 256 bins.
    Sample Lowest() const { return Sample(m_bins.ValueOf(0)); }
    Sample Highest() const { return Sample(m_bins.ValueOf(m_bins.Count() - 1)); }

    const FilterFrame& m_frame;
    const Bins<L> m_bins;
    std::unique_ptr<Sample[]> m_scratch;
};

// Radius 1: the 4th smallest of each whole 3 x 3 window by comparisons (RankNetwork.h), and
// of the clipped windows of the border pixels by a sort of their few values.
template <typename L>
class NineWindow : public SortedColumnsWindow<L, 3> {
    using Base = SortedColumnsWindow<L, 3>;
    using Base::m_bins;
    using Base::m_scratch;

public:
    using typename Base::Sample;
    using Base::S;

    explicit NineWindow(const FilterFrame& frame) : Base(frame) {}

    void Row(int y, Sample* medians)
    {
        const FilterFrame& frame = this->m_frame;
        const int width = frame.width;
        const int height = frame.height;
        if (width < 3 || height < 2) {
            for (int x = 0; x < width; ++x)
                ClippedWindow(x, y, medians);
            return;
        }
        const size_t first = S;
        const size_t end = size_t(width - 1) * S;
        const Sample lo = this->Lowest();
        const Sample hi = this->Highest();
        if (y == 0 || y == height - 1) {
            const int other = y == 0 ? 1 : height - 2;
            ThirdOfSixRow(frame.SourceRow<Sample>(y), frame.SourceRow<Sample>(other), medians, first, end, S, lo, hi);
        } else {
            FourthOfNineRow(frame.SourceRow<Sample>(y - 1), frame.SourceRow<Sample>(y),
                            frame.SourceRow<Sample>(y + 1), medians, first, end, S, lo, hi, m_scratch.get());
        }
        ClippedWindow(0, y, medians);
        ClippedWindow(width - 1, y, medians);
    }

private:
    // The (n / 2)-th smallest (at least the first) of the n values of the window clipped to
    // the image, each kept inside the bins' range.
    void ClippedWindow(int x, int y, Sample* medians) const
    {
        const FilterFrame& frame = this->m_frame;
        const int left = std::max(0, x - 1);
        const int right = std::min(frame.width - 1, x + 1);
        const int top = std::max(0, y - 1);
        const int bottom = std::min(frame.height - 1, y + 1);
        for (int c = 0; c < L::kChannels; ++c) {
            int values[9] = {};
            int n = 0;
            for (int row = top; row <= bottom; ++row)
                for (int column = left; column <= right; ++column)
                    values[n++] = m_bins.Of(frame.SourceRow<Sample>(row)[size_t(column) * S + c]);
            // An insertion sort: the fastest way to order so few values.
            for (int i = 1; i < n; ++i) {
                const int value = values[i];
                int j = i;
                for (; j > 0 && values[j - 1] > value; --j)
                    values[j] = values[j - 1];
                values[j] = value;
            }
            const int rank = std::max(1, n / 2);
            medians[size_t(x) * S + c] = Sample(m_bins.ValueOf(values[rank - 1]));
        }
    }
};

// Radius 2: every window, the clipped ones of the border rows and columns included, by
// comparator networks over sorted columns (RankNetwork.h). Needs at least 5 columns and rows.
template <typename L>
class TwentyFiveWindow : public SortedColumnsWindow<L, 5> {
    using Base = SortedColumnsWindow<L, 5>;

public:
    using typename Base::Sample;
    using Base::S;

    explicit TwentyFiveWindow(const FilterFrame& frame) : Base(frame) {}

    static bool Fits(const FilterFrame& frame) { return frame.width >= 5 && frame.height >= 5; }

    void Row(int y, Sample* medians)
    {
        const FilterFrame& frame = this->m_frame;
        const int top = std::max(0, y - 2);
        const int bottom = std::min(frame.height - 1, y + 2);
        const Sample* rows[5] = {};
        for (int row = top; row <= bottom; ++row)
            rows[row - top] = frame.SourceRow<Sample>(row);
        MedianOfRadiusTwoRow(rows, bottom - top + 1, medians, size_t(frame.width), S, this->Lowest(), this->Highest(),
                             this->m_scratch.get());
    }
};

// Runs the median window over every row; decide(in, out, medians) stores a row's results from
// its source samples and medians (both laid out as the row). With kIntoResult (every sample a
// channel, so a median row is a whole result row) the medians are written straight into the
// result rows and decide is not called.
template <typename L, bool kIntoResult = false, typename Decide>
void ForEachMedian(const FilterFrame& frame, int radius, Decide&& decide)
{
    using Sample = typename L::Sample;
    static_assert(!kIntoResult || L::kStride == L::kChannels);
    ForEachRowBlock(frame.height, [&](int y0, int y1) {
        std::unique_ptr<Sample[]> medians;
        if (!kIntoResult) {
            medians.reset(new (std::nothrow) Sample[size_t(frame.width) * L::kStride]);
            if (!medians)
                return;
        }
        auto scan = [&](auto&& window) {
            if (!window.Allocate())
                return;
            for (int y = y0; y < y1; ++y) {
                if constexpr (kIntoResult) {
                    window.Row(y, frame.ResultRow<Sample>(y));
                } else {
                    window.Row(y, medians.get());
                    decide(frame.SourceRow<Sample>(y), frame.ResultRow<Sample>(y), static_cast<const Sample*>(medians.get()));
                }
                frame.RestoreUnselected(y);
            }
        };
        if (radius == 1)
            scan(NineWindow<L>(frame));
        else if (radius == 2 && TwentyFiveWindow<L>::Fits(frame))
            scan(TwentyFiveWindow<L>(frame));
        else
            scan(MedianWindow<L>(frame, radius));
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
        const int width = frame.width;
        if constexpr (L::kStride == L::kChannels) {
            ForEachMedian<L, true>(frame, ClampRadius(radius, frame), [](const Sample*, Sample*, const Sample*) {});
        } else {
            ForEachMedian<L>(frame, ClampRadius(radius, frame), [width](const Sample*, Sample* __restrict out,
                                                                        const Sample* __restrict medians) {
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < L::kChannels; ++c)
                        out[size_t(x) * L::kStride + c] = medians[size_t(x) * L::kStride + c];
            });
        }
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
        const int width = frame.width;
        ForEachMedian<L>(frame, ClampRadius(radius, frame), [width, threshold](const Sample* __restrict in,
                                                                               Sample* __restrict out,
                                                                               const Sample* __restrict medians) {
            // Without branches (specks fall at random): a mask of all ones keeps the pixel.
            for (int x = 0; x < width; ++x) {
                const size_t at = size_t(x) * L::kStride;
                int speck = 0;
                for (int c = 0; c < L::kChannels; ++c)
                    speck |= int(std::abs(int(medians[at + c]) - int(in[at + c])) > threshold);
                const int keep = speck - 1;
                for (int c = 0; c < L::kChannels; ++c)
                    out[at + c] = Sample((int(in[at + c]) & keep) | (int(medians[at + c]) & ~keep));
            }
        });
    });
}
