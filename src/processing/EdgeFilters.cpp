// Laplacian, Kirsch, Sobel and Prewitt, their fixed enhancements (0.9 of the pixel and 0.1 of
// the response) and the adjustable edge enhancement. The Laplacian works on every pixel with
// the 3 x 3 window clipped to the image; the gradient operators leave the first and last row
// and column as they are.
#include "processing/FilterFrame.h"
#include "processing/ImageFilter.h"
#include "processing/SquareRoots.h"
#include "processing/WindowSums.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

using namespace filtering;

namespace {

// Selections, which compile without branches (as ClampTruncate).
inline double ClampDouble(double value, const ValueRange& range)
{
    const double lo = range.lo;
    const double hi = range.hi;
    const double low = value > lo ? value : lo;
    return low < hi ? low : hi;
}

// The eight neighbours of one channel of a pixel, in ring order N, NE, E, SE, S, SW, W, NW.
struct Ring {
    int n, ne, e, se, s, sw, w, nw;
};

struct Gradient {
    int a;  // |vertical component|
    int b;  // |horizontal component|
};

Gradient SobelGradient(const Ring& q)
{
    return {std::abs(2 * (q.n - q.s) + q.nw + q.ne - q.sw - q.se),
            std::abs(2 * (q.w - q.e) + q.nw + q.sw - q.ne - q.se)};
}

Gradient PrewittGradient(const Ring& q)
{
    return {std::abs((q.nw + q.n + q.ne) - (q.sw + q.s + q.se)),
            std::abs((q.nw + q.w + q.sw) - (q.ne + q.e + q.se))};
}

// The same as objects that inline (a function pointer would be called through).
constexpr auto kSobel = [](const Ring& q) { return SobelGradient(q); };
constexpr auto kPrewitt = [](const Ring& q) { return PrewittGradient(q); };

// The largest difference of opposite triples of the ring: D(k) = T(k) - T(k + 4), where T(k)
// sums the three ring neighbours from k on; the largest of the eight D(k) is the largest |D(k)|
// over k = 0 .. 3.
int KirschResponse(const Ring& q)
{
    const int t0 = q.n + q.ne + q.e, t1 = q.ne + q.e + q.se, t2 = q.e + q.se + q.s, t3 = q.se + q.s + q.sw;
    const int t4 = q.s + q.sw + q.w, t5 = q.sw + q.w + q.nw, t6 = q.w + q.nw + q.n, t7 = q.nw + q.n + q.ne;
    return std::max(std::max(std::abs(t0 - t4), std::abs(t1 - t5)), std::max(std::abs(t2 - t6), std::abs(t3 - t7)));
}

// The gradient magnitude of one image, from the root of a^2 + b^2 (taken for a whole row,
// see ForEachInnerPixel). The entries of the shared magnitude table (the root clamped to the
// image's bounds, for components up to 255 of 8-bit and colour images) are computed here
// directly: they are the same values, and a clamp vectorises where a table lookup does not.
template <typename L>
class Magnitude {
public:
    explicit Magnitude(const ValueRange& range) : m_range(range) {}
    // Without a branch (an & of the comparisons), so the loops using it vectorise.
    static bool InTable(const Gradient& g) { return !L::kIsWide && ((g.a <= 255) & (g.b <= 255)); }
    // The detectors' magnitude: clamped, as the table holds it, for every depth.
    double Clamped(double root) const { return ClampDouble(root, m_range); }
    // The enhancements' response: the table entry where it applies (inTable: InTable of the
    // gradient), else the unclamped root.
    double Response(bool inTable, double root) const { return inTable ? ClampDouble(root, m_range) : root; }

private:
    ValueRange m_range;
};

// No gradient: ForEachInnerPixel takes no roots.
struct NoGradient {};

// Calls compute(p, ring, root, inTable) for every channel of every pixel off the image border
// and stores what it returns; rows in parallel. With a gradient function, root is the
// magnitude sqrt(a^2 + b^2) of gradientOf(ring) and inTable whether Magnitude::InTable holds
// for it: the squares and tests of a row are gathered first and the roots taken together
// (SquareRoots.h; std::sqrt in the loop would not vectorise, nor would the gradient made again
// beside the roots); with NoGradient they are 0 and false. compute and gradientOf should
// capture by value (they are copied per block).
template <typename L, typename GradientOf, typename Compute>
void ForEachInnerPixel(const FilterFrame& frame, GradientOf&& gradientOf, Compute&& compute)
{
    using Sample = typename L::Sample;
    constexpr int S = L::kStride;
    constexpr bool kRoots = !std::is_same_v<std::decay_t<GradientOf>, NoGradient>;
    if (frame.width < 3 || frame.height < 3)
        return;
    ForEachRowBlock(frame.height, [&](int y0, int y1) {
        // The block's own copies of the computation (whose captures are values) and of the
        // width: 8-bit stores could otherwise change them as far as the compiler knows, and the
        // loops would not vectorise.
        const std::decay_t<Compute> pixel = compute;
        const std::decay_t<GradientOf> gradient = gradientOf;
        const int width = frame.width;
        std::unique_ptr<double[]> rootRow;
        std::unique_ptr<uint8_t[]> tableRow;
        if constexpr (kRoots) {
            rootRow.reset(new (std::nothrow) double[size_t(width) * S]());
            tableRow.reset(new (std::nothrow) uint8_t[size_t(width) * S]());
            if (!rootRow || !tableRow)
                return;
        }
        double* __restrict roots = rootRow.get();
        uint8_t* __restrict inTable = tableRow.get();
        for (int y = std::max(y0, 1); y < std::min(y1, frame.height - 1); ++y) {
            const Sample* __restrict up = frame.SourceRow<Sample>(y - 1);
            const Sample* __restrict at = frame.SourceRow<Sample>(y);
            const Sample* __restrict down = frame.SourceRow<Sample>(y + 1);
            Sample* __restrict out = frame.ResultRow<Sample>(y);
            auto ringAt = [&](size_t i) {
                return Ring{up[i], up[i + S], at[i + S], down[i + S], down[i], down[i - S], at[i - S], up[i - S]};
            };
            auto visit = [&](auto&& element) {
                if constexpr (S == L::kChannels) {
                    // Every sample is a channel to process: one run over the inner elements.
                    const size_t end = size_t(width - 1) * S;
                    for (size_t i = S; i < end; ++i)
                        element(i);
                } else {
                    for (int x = 1; x < width - 1; ++x)
                        for (int c = 0; c < L::kChannels; ++c)
                            element(size_t(x) * S + c);
                }
            };
            if constexpr (kRoots) {
                visit([&](size_t i) {
                    const Gradient g = gradient(ringAt(i));
                    roots[i] = double(g.a) * g.a + double(g.b) * g.b;
                    if constexpr (!L::kIsWide)  // never in the table: nothing to keep
                        inTable[i] = uint8_t(Magnitude<L>::InTable(g));
                });
                SquareRootsInPlace(roots + S, size_t(width - 2) * S);
                visit([&](size_t i) {
                    out[i] = Sample(pixel(int(at[i]), ringAt(i), roots[i], !L::kIsWide && inTable[i] != 0));
                });
            } else {
                visit([&](size_t i) { out[i] = Sample(pixel(int(at[i]), ringAt(i), 0.0, false)); });
            }
            frame.RestoreUnselected(y);
        }
    });
}

// 0.9 of the pixel and 0.1 of the response, clamped and truncated.
inline int Blend(int p, double response, const ValueRange& range)
{
    return ClampTruncate(0.9 * p + 0.1 * response, range);
}

// The Laplacian family: S - n p over the clipped 3 x 3 window plus 0.5, clamped; store(p, R)
// makes the stored value from the exact integer R = S - n p.
template <typename Store>
std::unique_ptr<MCImage> RunLaplacian(const ImageFilter& filter, Store&& store)
{
    return RunWindowFilter(filter, 1, [&](const FilterFrame& frame, auto layout, const auto* in, auto* out,
                                          const auto* sums, const int* counts) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        // Exact in 32 bits: the sums and counts of a 3 x 3 window are small integers.
        const ValueRange range = frame.range;  // a local, which 8-bit stores cannot change
        ForEachChannelElement<L>(frame.width, [&](size_t sample, size_t e) {
            const int p = in[sample];
            out[sample] = Sample(store(p, int(sums[e]) - counts[e] * p, range));
        });
    });
}

} // namespace

std::unique_ptr<MCImage> ImageFilter::ApplyLaplacian() const
{
    // R + 0.5 clamped and truncated toward zero, in integers: R, or R + 1 below zero, clamped
    // (the bounds are whole numbers).
    return RunLaplacian(*this, [](int, int response, const ValueRange& range) {
        return ClampInteger(response + int(response < 0), range);
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyLaplacianEnhance() const
{
    return RunLaplacian(*this, [](int p, int response, const ValueRange& range) {
        return Blend(p, ClampDouble(double(response) + 0.5, range), range);
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyKirsch() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        ForEachInnerPixel<decltype(layout)>(frame, NoGradient{}, [range = frame.range](int, const Ring& ring, double, bool) {
            return ClampInteger(KirschResponse(ring), range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyKirschEnhance() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        ForEachInnerPixel<decltype(layout)>(frame, NoGradient{}, [range = frame.range](int p, const Ring& ring, double, bool) {
            return Blend(p, KirschResponse(ring), range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplySobel() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, kSobel, [range = frame.range, magnitude](int, const Ring&, double root, bool) {
            return ClampTruncate(magnitude.Clamped(root), range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyPrewitt() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, kPrewitt, [range = frame.range, magnitude](int, const Ring&, double root, bool) {
            return ClampTruncate(magnitude.Clamped(root), range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplySobelEnhance() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, kSobel, [range = frame.range, magnitude](int p, const Ring&, double root, bool inTable) {
            double response = magnitude.Response(inTable, root);
            // On 8-bit grey images the table entry enters as a whole number.
            if (!L::kIsWide && !L::kIsColour && inTable)
                response = std::trunc(response);
            return Blend(p, response, range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyPrewittEnhance() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, kPrewitt, [range = frame.range, magnitude](int p, const Ring&, double root, bool inTable) {
            return Blend(p, magnitude.Response(inTable, root), range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyEdgeEnhance(int amountPercent) const
{
    const double h = amountPercent / 100.0;
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, kPrewitt, [range = frame.range, magnitude, h](int p, const Ring&, double root, bool inTable) {
            return ClampTruncate(magnitude.Response(inTable, root) * h + p * (1.0 - h), range);
        });
    });
}
