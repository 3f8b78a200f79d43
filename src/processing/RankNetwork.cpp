// The 4th smallest of a 3 x 3 window from its sorted columns.
//
// Sort each column (shared by the three windows that hold it), then sort the window's three
// rows of sorted columns: the 3 x 3 matrix X has rows and columns in order, so X[i][j] has at
// least (i + 1)(j + 1) values at or below it and (3 - i)(3 - j) at or above it. Only X01, X02,
// X10, X11 and X20 can be 4th; X00 lies below all of them and X12, X21, X22 above, so the 4th of
// nine is the 3rd of those five. With p = X01 <= q = X02, p <= s = X11, r = X10 <= s and r <= t
// = X20, the smaller of p and r is the least of the five, and the 3rd is the 2nd of the other
// four {max(p, r), q, s, t}, where max(p, r) <= s.
#include "processing/RankNetwork.h"

#include <algorithm>

namespace filtering {

namespace {

template <typename T>
[[gnu::always_inline]] inline void FourthOfNine(const T* __restrict up, const T* __restrict at,
                                                const T* __restrict down, T* __restrict out, size_t first, size_t end,
                                                size_t step, T lo, T hi, T* __restrict scratch)
{
    const size_t begin = first - step;
    const size_t columns = end - first + 2 * step;
    T* __restrict low = scratch;
    T* __restrict middle = scratch + columns;
    T* __restrict high = scratch + 2 * columns;
    for (size_t i = 0; i < columns; ++i) {
        const T a = up[begin + i];
        const T b = at[begin + i];
        const T c = down[begin + i];
        const T lesser = std::min(a, b);
        const T greater = std::max(a, b);
        low[i] = std::min(lesser, c);
        middle[i] = std::max(lesser, std::min(greater, c));
        high[i] = std::max(greater, c);
    }
    const size_t count = end - first;
    for (size_t i = 0; i < count; ++i) {
        // Columns i, i + step and i + 2 step of the sorted columns are the window's left,
        // middle and right.
        const size_t left = i;
        const size_t centre = i + step;
        const size_t right = i + 2 * step;
        // Row of the column minima: its middle (X01) and maximum (X02).
        T lesser = std::min(low[left], low[centre]);
        T greater = std::max(low[left], low[centre]);
        const T x02 = std::max(greater, low[right]);
        const T x01 = std::max(lesser, std::min(greater, low[right]));
        // Row of the column middles: its minimum (X10) and middle (X11).
        lesser = std::min(middle[left], middle[centre]);
        greater = std::max(middle[left], middle[centre]);
        const T x10 = std::min(lesser, middle[right]);
        const T x11 = std::max(lesser, std::min(greater, middle[right]));
        // Row of the column maxima: its minimum (X20).
        const T x20 = std::min(std::min(high[left], high[centre]), high[right]);

        const T m = std::max(x01, x10);
        const T fourth = std::min(std::max(m, std::min(x02, x20)), std::min(x11, std::max(x02, x20)));
        out[first + i] = std::min(std::max(fourth, lo), hi);
    }
}

// The same for the 3rd smallest of a 2 x 3 window (the first or last row): with each column
// sorted and then its rows, X00 is the least, X11 and X12 lie above the rest, so the 3rd of six
// is the 2nd of X01 <= X02 and X10.
template <typename T>
[[gnu::always_inline]] inline void ThirdOfSix(const T* __restrict near, const T* __restrict far, T* __restrict out,
                                              size_t first, size_t end, size_t step, T lo, T hi)
{
    for (size_t e = first; e < end; ++e) {
        const T lowLeft = std::min(near[e - step], far[e - step]);
        const T lowCentre = std::min(near[e], far[e]);
        const T lowRight = std::min(near[e + step], far[e + step]);
        const T highLeft = std::max(near[e - step], far[e - step]);
        const T highCentre = std::max(near[e], far[e]);
        const T highRight = std::max(near[e + step], far[e + step]);
        const T lesser = std::min(lowLeft, lowCentre);
        const T greater = std::max(lowLeft, lowCentre);
        const T x02 = std::max(greater, lowRight);
        const T x01 = std::max(lesser, std::min(greater, lowRight));
        const T x10 = std::min(std::min(highLeft, highCentre), highRight);
        const T third = std::min(x02, std::max(x01, x10));
        out[e] = std::min(std::max(third, lo), hi);
    }
}

} // namespace

// Each type is built for the baseline processor and for AVX2, chosen when the program loads
// (the attribute takes whole functions, so the three types are spelled by one macro).
#define ORVEK_RANK_ROWS(T)                                                                                  \
    [[gnu::target_clones("avx2", "default")]] void FourthOfNineRow(const T* up, const T* at, const T* down,  \
                                                                   T* out, size_t first, size_t end,         \
                                                                   size_t step, T lo, T hi, T* scratch)      \
    {                                                                                                       \
        FourthOfNine(up, at, down, out, first, end, step, lo, hi, scratch);                                 \
    }                                                                                                       \
    [[gnu::target_clones("avx2", "default")]] void ThirdOfSixRow(const T* near, const T* far, T* out,        \
                                                                 size_t first, size_t end, size_t step, T lo, \
                                                                 T hi)                                       \
    {                                                                                                       \
        ThirdOfSix(near, far, out, first, end, step, lo, hi);                                               \
    }

ORVEK_RANK_ROWS(uint8_t)
ORVEK_RANK_ROWS(uint16_t)
ORVEK_RANK_ROWS(int16_t)
#undef ORVEK_RANK_ROWS

} // namespace filtering
