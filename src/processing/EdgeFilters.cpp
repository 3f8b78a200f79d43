// Laplacian, Kirsch, Sobel and Prewitt, their fixed enhancements (0.9 of the pixel and 0.1 of
// the response) and the adjustable edge enhancement. The Laplacian works on every pixel with
// the 3 x 3 window clipped to the image; the gradient operators leave the first and last row
// and column as they are.
#include "processing/FilterFrame.h"
#include "processing/ImageFilter.h"
#include "processing/MagnitudeTable.h"
#include "processing/WindowSums.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

// The largest difference of opposite triples of the ring: D(k) = T(k) - T(k + 4), where T(k)
// sums the three ring neighbours from k on; the largest of the eight D(k) is the largest |D(k)|
// over k = 0 .. 3.
int KirschResponse(const Ring& q)
{
    const int t0 = q.n + q.ne + q.e, t1 = q.ne + q.e + q.se, t2 = q.e + q.se + q.s, t3 = q.se + q.s + q.sw;
    const int t4 = q.s + q.sw + q.w, t5 = q.sw + q.w + q.nw, t6 = q.w + q.nw + q.n, t7 = q.nw + q.n + q.ne;
    return std::max(std::max(std::abs(t0 - t4), std::abs(t1 - t5)), std::max(std::abs(t2 - t6), std::abs(t3 - t7)));
}

// The gradient magnitude of one image: from the shared table where the image's bounds are the
// table's and both components fit it, else computed.
template <typename L>
class Magnitude {
public:
    explicit Magnitude(const ValueRange& range)
        : m_range(range), m_bTable(!L::kIsWide && range.lo == 0 && range.hi == 255)
    {
        if (m_bTable)
            EnsureMagnitudeTable();
    }
    static bool InTable(const Gradient& g) { return !L::kIsWide && g.a <= 255 && g.b <= 255; }
    static double Root(const Gradient& g) { return std::sqrt(double(g.a) * g.a + double(g.b) * g.b); }
    // The table entry: the root clamped to the image's bounds.
    double Entry(const Gradient& g) const
    {
        return m_bTable ? g_MagnitudeTable[g.a * 256 + g.b] : ClampDouble(Root(g), m_range);
    }
    // The detectors' magnitude: clamped, as the table holds it, for every depth.
    double Clamped(const Gradient& g) const { return InTable(g) ? Entry(g) : ClampDouble(Root(g), m_range); }
    // The enhancements' response: the table entry where it applies, else the unclamped root.
    double Response(const Gradient& g) const { return InTable(g) ? Entry(g) : Root(g); }

private:
    ValueRange m_range;
    bool m_bTable;
};

// Calls compute(p, ring) for every channel of every pixel off the image border and stores what
// it returns; rows in parallel.
template <typename L, typename Compute>
void ForEachInnerPixel(const FilterFrame& frame, Compute&& compute)
{
    using Sample = typename L::Sample;
    constexpr int S = L::kStride;
    if (frame.width < 3 || frame.height < 3)
        return;
    ForEachRowBlock(frame.height, [&](int y0, int y1) {
        for (int y = std::max(y0, 1); y < std::min(y1, frame.height - 1); ++y) {
            const Sample* up = frame.SourceRow<Sample>(y - 1);
            const Sample* at = frame.SourceRow<Sample>(y);
            const Sample* down = frame.SourceRow<Sample>(y + 1);
            Sample* out = frame.ResultRow<Sample>(y);
            auto element = [&](size_t i) {
                const Ring ring{up[i],   up[i + S],   at[i + S], down[i + S],
                                down[i], down[i - S], at[i - S], up[i - S]};
                out[i] = Sample(compute(int(at[i]), ring));
            };
            if constexpr (S == L::kChannels) {
                // Every sample is a channel to process: one run over the inner elements.
                for (size_t i = S; i < size_t(frame.width - 1) * S; ++i)
                    element(i);
            } else {
                for (int x = 1; x < frame.width - 1; ++x)
                    for (int c = 0; c < L::kChannels; ++c)
                        element(size_t(x) * S + c);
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

// The Laplacian family: S - n p over the clipped 3 x 3 window plus 0.5, clamped; store(p, v)
// makes the stored value.
template <typename Store>
std::unique_ptr<MCImage> RunLaplacian(const ImageFilter& filter, Store&& store)
{
    return RunWindowFilter(filter, 1, [&](const FilterFrame& frame, auto layout, const auto* in, auto* out,
                                          const auto* sums, const int* counts) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        // Exact in double: the sums and counts of a 3 x 3 window are small integers.
        ForEachChannelElement<L>(frame.width, [&](size_t sample, size_t e) {
            const int p = in[sample];
            const double response = double(sums[e]) - double(counts[e]) * p;
            out[sample] = Sample(store(p, response + 0.5, frame.range));
        });
    });
}

} // namespace

std::unique_ptr<MCImage> ImageFilter::ApplyLaplacian() const
{
    return RunLaplacian(*this, [](int, double v, const ValueRange& range) { return ClampTruncate(v, range); });
}

std::unique_ptr<MCImage> ImageFilter::ApplyLaplacianEnhance() const
{
    return RunLaplacian(*this, [](int p, double v, const ValueRange& range) {
        return Blend(p, ClampDouble(v, range), range);
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyKirsch() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        ForEachInnerPixel<decltype(layout)>(frame, [&](int, const Ring& ring) {
            return ClampInteger(KirschResponse(ring), frame.range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyKirschEnhance() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        ForEachInnerPixel<decltype(layout)>(frame, [&](int p, const Ring& ring) {
            return Blend(p, KirschResponse(ring), frame.range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplySobel() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, [&](int, const Ring& ring) {
            return ClampTruncate(magnitude.Clamped(SobelGradient(ring)), frame.range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyPrewitt() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, [&](int, const Ring& ring) {
            return ClampTruncate(magnitude.Clamped(PrewittGradient(ring)), frame.range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplySobelEnhance() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, [&](int p, const Ring& ring) {
            const Gradient g = SobelGradient(ring);
            double response = magnitude.Response(g);
            // On 8-bit grey images the table entry enters as a whole number.
            if (!L::kIsWide && !L::kIsColour && Magnitude<L>::InTable(g))
                response = std::trunc(response);
            return Blend(p, response, frame.range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyPrewittEnhance() const
{
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, [&](int p, const Ring& ring) {
            return Blend(p, magnitude.Response(PrewittGradient(ring)), frame.range);
        });
    });
}

std::unique_ptr<MCImage> ImageFilter::ApplyEdgeEnhance(int amountPercent) const
{
    const double h = amountPercent / 100.0;
    return RunOnCopy(*this, [&](const FilterFrame& frame, auto layout) {
        using L = decltype(layout);
        const Magnitude<L> magnitude(frame.range);
        ForEachInnerPixel<L>(frame, [&](int p, const Ring& ring) {
            return ClampTruncate(magnitude.Response(PrewittGradient(ring)) * h + p * (1.0 - h), frame.range);
        });
    });
}
