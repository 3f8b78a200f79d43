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

#include "platform/CpuClones.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// Tells GCC that a loop's iterations are independent; clang has no pragma of the same meaning,
// so it builds these loops as written.
#if defined(__clang__)
#define ORVEK_IVDEP
#else
#define ORVEK_IVDEP _Pragma("GCC ivdep")
#endif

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
    [[ORVEK_CPU_CLONES]] void FourthOfNineRow(const T* up, const T* at, const T* down,                       \
                                              T* out, size_t first, size_t end,                              \
                                              size_t step, T lo, T hi, T* scratch)                           \
    {                                                                                                       \
        FourthOfNine(up, at, down, out, first, end, step, lo, hi, scratch);                                 \
    }                                                                                                       \
    [[ORVEK_CPU_CLONES]] void ThirdOfSixRow(const T* near, const T* far, T* out,                             \
                                            size_t first, size_t end, size_t step, T lo,                      \
                                            T hi)                                                            \
    {                                                                                                       \
        ThirdOfSix(near, far, out, first, end, step, lo, hi);                                               \
    }

ORVEK_RANK_ROWS(uint8_t)
ORVEK_RANK_ROWS(uint16_t)
ORVEK_RANK_ROWS(int16_t)
#undef ORVEK_RANK_ROWS

// ---------------------------------------------------------------------------------------------
// Radius 2: sorted columns merged by comparator networks.
//
// The networks are built when compiling: wire j * H + i carries the i-th smallest of window
// column j. Each column is sorted, and the window's sorted columns are merged by Batcher's
// odd-even merge (columns split in halves, 5 as 2 + (1 + 2)); the wire that ends at the wanted
// rank is read. Only that wire is used, so the compiler drops every step that does not lead to
// it (the 5 x 5 window needs 124 minimum or maximum steps, where its 101 whole exchanges
// would take 202).
namespace {

constexpr int kMaxWires = 25;

struct Exchange {
    int low;   // takes the smaller value
    int high;  // takes the larger value
};

struct WireList {
    int wire[kMaxWires] = {};
    int size = 0;
    constexpr void Push(int w) { wire[size++] = w; }
};

struct Network {
    Exchange steps[160] = {};
    int count = 0;
    WireList order;  // the wires from the smallest value to the largest
    constexpr void Add(int low, int high) { steps[count++] = {low, high}; }
};

// Merges two sorted wire lists of any lengths; returns the merged order.
constexpr WireList Merge(const WireList& a, const WireList& b, Network& net)
{
    if (a.size == 0)
        return b;
    if (b.size == 0)
        return a;
    if (a.size == 1 && b.size == 1) {
        net.Add(a.wire[0], b.wire[0]);
        return WireList{{a.wire[0], b.wire[0]}, 2};
    }
    WireList aEven, aOdd, bEven, bOdd;
    for (int i = 0; i < a.size; ++i)
        (i % 2 ? aOdd : aEven).Push(a.wire[i]);
    for (int i = 0; i < b.size; ++i)
        (i % 2 ? bOdd : bEven).Push(b.wire[i]);
    const WireList even = Merge(aEven, bEven, net);
    const WireList odd = Merge(aOdd, bOdd, net);
    WireList merged;
    merged.Push(even.wire[0]);
    for (int k = 0; k < odd.size || k + 1 < even.size; ++k) {
        if (k < odd.size && k + 1 < even.size) {
            net.Add(odd.wire[k], even.wire[k + 1]);
            merged.Push(odd.wire[k]);
            merged.Push(even.wire[k + 1]);
        } else if (k < odd.size) {
            merged.Push(odd.wire[k]);
        } else {
            merged.Push(even.wire[k + 1]);
        }
    }
    return merged;
}

// Sorts the groups [first, end) of sorted wire lists by merging halves.
constexpr WireList MergeGroups(const WireList* groups, int first, int end, Network& net)
{
    if (end - first == 1)
        return groups[first];
    const int half = first + (end - first) / 2;
    return Merge(MergeGroups(groups, first, half, net), MergeGroups(groups, half, end, net), net);
}

// Sorts wires 0 .. H - 1 (one column); the order says which wire ends with which rank.
template <int H>
constexpr Network ColumnSort()
{
    Network net;
    WireList single[H];
    for (int i = 0; i < H; ++i)
        single[i].Push(i);
    net.order = MergeGroups(single, 0, H, net);
    return net;
}

// The (n / 2)-th smallest of H rows by W columns whose columns are sorted.
template <int H, int W>
constexpr Network WindowRank()
{
    Network net;
    WireList columns[W];
    for (int j = 0; j < W; ++j)
        for (int i = 0; i < H; ++i)
            columns[j].Push(j * H + i);
    net.order = MergeGroups(columns, 0, W, net);
    return net;
}

template <int H>
constexpr Network kColumnSort = ColumnSort<H>();
template <int H, int W>
constexpr Network kWindowRank = WindowRank<H, W>();

// Runs a network on the values v, unrolled with constant indices (so v lives in registers and
// the steps that do not lead to a used wire vanish).
template <int kLow, int kHigh, typename T>
[[gnu::always_inline]] inline void ExchangeAt(T* v)
{
    const T a = v[kLow];
    const T b = v[kHigh];
    v[kLow] = std::min(a, b);
    v[kHigh] = std::max(a, b);
}
template <const Network& kNet, typename T, size_t... I>
[[gnu::always_inline]] inline void Run(T* v, std::index_sequence<I...>)
{
    (ExchangeAt<kNet.steps[I].low, kNet.steps[I].high>(v), ...);
}
template <const Network& kNet, typename T>
[[gnu::always_inline]] inline void Run(T* v)
{
    Run<kNet>(v, std::make_index_sequence<size_t(kNet.count)>{});
}

// The i-th of five pointers; i is a constant once the loops over it are unrolled, so each
// access goes through a parameter the compiler knows apart from the others.
template <typename P>
[[gnu::always_inline]] inline P Pick(int i, P p0, P p1, P p2, P p3, P p4)
{
    return i == 0 ? p0 : i == 1 ? p1 : i == 2 ? p2 : i == 3 ? p3 : p4;
}

// The sorted columns: sorted[i][e] is the i-th smallest of the H rows' samples e. The row
// pointers are parameters so that the compiler knows them apart and the loop vectorises.
template <int H, typename T>
[[gnu::always_inline]] inline void SortColumns(const T* __restrict r0, const T* __restrict r1, const T* __restrict r2,
                                               const T* __restrict r3, const T* __restrict r4, T* __restrict s0,
                                               T* __restrict s1, T* __restrict s2, T* __restrict s3, T* __restrict s4,
                                               size_t count)
{
ORVEK_IVDEP  // more pointers than the compiler checks for overlap; the row's own are apart
    for (size_t e = 0; e < count; ++e) {
        T v[H];
        for (int i = 0; i < H; ++i)
            v[i] = Pick(i, r0, r1, r2, r3, r4)[e];
        Run<kColumnSort<H>>(v);
        for (int i = 0; i < H; ++i)
            Pick(i, s0, s1, s2, s3, s4)[e] = v[kColumnSort<H>.order.wire[i]];
    }
}

// The rank of the W-column window whose leftmost column is element at of the sorted columns.
template <int H, int W, typename T>
[[gnu::always_inline]] inline T WindowAt(const T* __restrict s0, const T* __restrict s1, const T* __restrict s2,
                                         const T* __restrict s3, const T* __restrict s4, size_t at, size_t step)
{
    T v[H * W];
    for (int j = 0; j < W; ++j)
        for (int i = 0; i < H; ++i)
            v[j * H + i] = Pick(i, s0, s1, s2, s3, s4)[at + size_t(j) * step];
    Run<kWindowRank<H, W>>(v);
    return v[kWindowRank<H, W>.order.wire[H * W / 2 - 1]];
}

// The whole 5-column windows of elements [first, end).
template <int H, typename T>
[[gnu::always_inline]] inline void WholeWindows(const T* __restrict s0, const T* __restrict s1, const T* __restrict s2,
                                                const T* __restrict s3, const T* __restrict s4, T* __restrict out,
                                                size_t first, size_t end, size_t step, T lo, T hi)
{
ORVEK_IVDEP  // as in SortColumns
    for (size_t e = first; e < end; ++e)
        out[e] = std::min(std::max(WindowAt<H, 5>(s0, s1, s2, s3, s4, e - 2 * step, step), lo), hi);
}

template <int H, typename T>
[[gnu::always_inline]] inline void RadiusTwoRow(const T* const rows[5], T* out, size_t width, size_t step, T lo, T hi,
                                                T* scratch)
{
    const size_t elements = width * step;
    T* const sorted[5] = {scratch, scratch + elements, scratch + 2 * elements, scratch + (H > 3 ? 3 : 0) * elements,
                          scratch + (H > 4 ? 4 : 0) * elements};
    SortColumns<H>(rows[0], rows[1], rows[2], rows[H > 3 ? 3 : 0], rows[H > 4 ? 4 : 0], sorted[0], sorted[1], sorted[2],
                   sorted[3], sorted[4], elements);
    WholeWindows<H>(sorted[0], sorted[1], sorted[2], sorted[3], sorted[4], out, 2 * step, elements - 2 * step, step, lo,
                    hi);
    // The first two and last two pixels: windows of 3 and 4 columns.
    auto clipped = [&](auto columns, size_t at) {
        constexpr int W = decltype(columns)::value;
        return std::min(std::max(WindowAt<H, W>(sorted[0], sorted[1], sorted[2], sorted[3], sorted[4], at, step), lo), hi);
    };
    using Three = std::integral_constant<int, 3>;
    using Four = std::integral_constant<int, 4>;
    for (size_t c = 0; c < step; ++c) {
        const size_t last = (width - 1) * step + c;
        out[c] = clipped(Three{}, c);
        out[step + c] = clipped(Four{}, c);
        out[last - step] = clipped(Four{}, last - 3 * step);
        out[last] = clipped(Three{}, last - 2 * step);
    }
}

template <typename T>
[[gnu::always_inline]] inline void RadiusTwo(const T* const rows[5], int rowCount, T* out, size_t width, size_t step, T lo,
                                             T hi, T* scratch)
{
    if (rowCount == 5)
        RadiusTwoRow<5>(rows, out, width, step, lo, hi, scratch);
    else if (rowCount == 4)
        RadiusTwoRow<4>(rows, out, width, step, lo, hi, scratch);
    else
        RadiusTwoRow<3>(rows, out, width, step, lo, hi, scratch);
}

} // namespace

#define ORVEK_RADIUS_TWO_ROWS(T)                                                                            \
    [[ORVEK_CPU_CLONES]] void MedianOfRadiusTwoRow(const T* const rows[5], int rowCount,                      \
                                                   T* out, size_t width, size_t step,                        \
                                                   T lo, T hi, T* scratch)                                   \
    {                                                                                                       \
        RadiusTwo(rows, rowCount, out, width, step, lo, hi, scratch);                                       \
    }

ORVEK_RADIUS_TWO_ROWS(uint8_t)
ORVEK_RADIUS_TWO_ROWS(uint16_t)
ORVEK_RADIUS_TWO_ROWS(int16_t)
#undef ORVEK_RADIUS_TWO_ROWS

} // namespace filtering
