#pragma once
// Sums of a square window clipped to the image, for the box mean, local averaging, the unsharp
// mask and the Laplacian. Each block of rows keeps one sum per column of the window's rows and
// slides it down a row at a time (one row out, one row in); each row's window sums then slide
// along the row (one column out, one column in). The sums are exact integers, so they equal the
// plain window definition whatever the blocks are.
#include "processing/FilterFrame.h"

#include <algorithm>
#include <memory>
#include <new>

namespace filtering {

// A radius beyond the image's larger side covers the same pixels as that side.
inline int ClampRadius(int radius, const FilterFrame& frame)
{
    return std::min(radius, std::max(frame.width, frame.height));
}

template <typename Layout, typename Acc>
class BoxWindow {
public:
    static constexpr int C = Layout::kChannels;
    static constexpr int kDirectRadius = 4;  // up to here the direct sum beats sliding
    using Sample = typename Layout::Sample;

    BoxWindow(const FilterFrame& frame, int radius, int firstRow, Acc* columns)
        : m_frame(frame), m_nRadius(radius), m_nRow(firstRow), m_pColumns(columns)
    {
        std::fill(columns, columns + size_t(frame.width) * C, Acc(0));
        const int last = std::min(frame.height - 1, firstRow + radius);
        for (int y = std::max(0, firstRow - radius); y <= last; ++y)
            AddRow(y, 1);
    }

    void NextRow()
    {
        if (m_nRow - m_nRadius >= 0)
            AddRow(m_nRow - m_nRadius, -1);
        if (m_nRow + m_nRadius + 1 < m_frame.height)
            AddRow(m_nRow + m_nRadius + 1, 1);
        ++m_nRow;
    }

    // The image rows in the current row's window.
    int WindowRows() const
    {
        return std::min(m_frame.height - 1, m_nRow + m_nRadius) - std::max(0, m_nRow - m_nRadius) + 1;
    }

    // counts[x * C + c]: the pixels in the window of column x of the current row (the same for
    // every channel, so element loops need no division by C); they change only with
    // WindowRows().
    void Counts(int* counts) const
    {
        const int width = m_frame.width;
        const int r = m_nRadius;
        const int rows = WindowRows();
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < C; ++c)
                counts[x * C + c] = (std::min(width - 1, x + r) - std::max(0, x - r) + 1) * rows;
    }

    // sums[x * C + c]: the window sum of channel c at column x of the current row. Columns
    // whose window lies inside the row add the 2r + 1 column sums directly (in element order,
    // so the loops vectorise) for small radii and slide one column out and one in for larger
    // ones; the columns near the row ends add what remains of their window.
    void RowSums(Acc* sums) const
    {
        const int width = m_frame.width;
        const int r = m_nRadius;
        const Acc* columns = m_pColumns;
        const int innerFirst = std::min(r, width);
        const int innerEnd = std::max(width - r, innerFirst);
        if (innerEnd > innerFirst) {
            const size_t first = size_t(innerFirst) * C;
            const size_t end = size_t(innerEnd) * C;
            if (r <= kDirectRadius) {
                for (size_t e = first; e < end; ++e)
                    sums[e] = columns[e - size_t(r) * C];
                for (int k = -r + 1; k <= r; ++k) {
                    const Acc* shifted = columns + (ptrdiff_t(first) + ptrdiff_t(k) * C);
                    for (size_t e = first; e < end; ++e)
                        sums[e] += shifted[e - first];
                }
            } else {
                Acc running[C] = {};
                for (int x = 0; x <= 2 * r; ++x)
                    for (int c = 0; c < C; ++c)
                        running[c] += columns[x * C + c];
                for (int x = innerFirst; x < innerEnd; ++x) {
                    if (x > innerFirst)
                        for (int c = 0; c < C; ++c)
                            running[c] += columns[(x + r) * C + c] - columns[(x - r - 1) * C + c];
                    for (int c = 0; c < C; ++c)
                        sums[x * C + c] = running[c];
                }
            }
        }
        auto edge = [&](int x) {
            const int left = std::max(0, x - r);
            const int right = std::min(width - 1, x + r);
            for (int c = 0; c < C; ++c) {
                Acc sum = 0;
                for (int column = left; column <= right; ++column)
                    sum += columns[column * C + c];
                sums[x * C + c] = sum;
            }
        };
        for (int x = 0; x < innerFirst; ++x)
            edge(x);
        for (int x = innerEnd; x < width; ++x)
            edge(x);
    }

private:
    void AddRow(int y, int sign)
    {
        const Sample* row = m_frame.SourceRow<Sample>(y);
        const int width = m_frame.width;
        Acc* columns = m_pColumns;
        if constexpr (C == Layout::kStride) {
            const size_t elements = size_t(width) * C;
            if (sign > 0)
                for (size_t e = 0; e < elements; ++e)
                    columns[e] += Acc(row[e]);
            else
                for (size_t e = 0; e < elements; ++e)
                    columns[e] -= Acc(row[e]);
        } else {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < C; ++c)
                    columns[x * C + c] += sign * Acc(row[x * Layout::kStride + c]);
        }
    }

    const FilterFrame& m_frame;
    int m_nRadius;
    int m_nRow;
    Acc* m_pColumns;
};

// Calls body(y, sums, counts) for every row, rows in parallel blocks, with the window sums and
// counts of radius r per element (see BoxWindow::RowSums and Counts). The sums are 32-bit where no window sum can overflow them,
// else 64-bit. A block whose working memory cannot be had leaves its rows as copied.
template <typename Layout, typename RowBody>
void ForEachWindowRow(const FilterFrame& frame, int radius, RowBody&& body)
{
    auto run = [&](auto accumulatorTag) {
        using Acc = decltype(accumulatorTag);
        constexpr int C = Layout::kChannels;
        ForEachRowBlock(frame.height, [&](int y0, int y1) {
            const size_t elements = size_t(frame.width) * C;
            std::unique_ptr<Acc[]> columns(new (std::nothrow) Acc[elements]);
            std::unique_ptr<Acc[]> sums(new (std::nothrow) Acc[elements]);
            std::unique_ptr<int[]> counts(new (std::nothrow) int[elements]);
            if (!columns || !sums || !counts)
                return;
            BoxWindow<Layout, Acc> window(frame, radius, y0, columns.get());
            int countedRows = 0;  // the window rows counts holds (none yet)
            for (int y = y0; y < y1; ++y) {
                window.RowSums(sums.get());
                if (window.WindowRows() != countedRows) {
                    window.Counts(counts.get());
                    countedRows = window.WindowRows();
                }
                body(y, static_cast<const Acc*>(sums.get()), static_cast<const int*>(counts.get()));
                if (y + 1 < y1)
                    window.NextRow();
            }
        });
    };
    const int64_t side = 2 * int64_t(radius) + 1;
    if (side * side < (int64_t(1) << 31) / 65536)
        run(int32_t(0));
    else
        run(int64_t(0));
}

// The frame of the window filters: a negative radius leaves the copy as it is; otherwise
// body(frame, layout, in, out, sums, counts) makes row y's results from its source samples and
// window sums, and the unselected pixels are put back.
template <typename RowBody>
std::unique_ptr<MCImage> RunWindowFilter(const ImageFilter& filter, int radius, RowBody&& body)
{
    return RunOnCopy(filter, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        if (radius < 0)
            return;
        ForEachWindowRow<L>(frame, ClampRadius(radius, frame), [&](int y, const auto* sums, const int* counts) {
            body(frame, layout, frame.SourceRow<Sample>(y), frame.ResultRow<Sample>(y), sums, counts);
            frame.RestoreUnselected(y);
        });
    });
}

} // namespace filtering
