#pragma once
// What every filter family shares (not part of the filter's interface): the pixel layouts of the
// four depths, the clamp range, the selection test, the result copy with its depth dispatch and
// the parallel loop over rows.
//
// The rules: the result starts as a copy of the source (header, table, pixels), so pixels a
// filter does not process keep their values; a filter body computes whole rows and then puts
// the unselected pixels of each row back from the source (RestoreUnselected), which keeps the
// selection test out of the hot loops. Colour bodies write channels 0 to 2 only, so the fourth
// byte of a 32-bit pixel stays as copied. Rows are independent, so their order (serial or in
// parallel) never changes a result.
#include "pixel/MCImage.h"
#include "pixel/MCRegion.h"
#include "platform/CpuClones.h"
#include "processing/ImageFilter.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

static_assert(std::endian::native == std::endian::little,
              "16-bit samples are read in place as little-endian words");

namespace filtering {

// One depth's storage: sample type, channels processed and samples per pixel.
template <typename SampleT, int ChannelsN, int StrideN>
struct PixelLayout {
    using Sample = SampleT;
    static constexpr int kChannels = ChannelsN;
    static constexpr int kStride = StrideN;
    static constexpr bool kIsColour = ChannelsN == 3;
    static constexpr bool kIsWide = sizeof(SampleT) == 2;
    static constexpr int kSampleMin = std::numeric_limits<SampleT>::min();
    static constexpr int kSampleMax = std::numeric_limits<SampleT>::max();
};
using Grey8Layout = PixelLayout<uint8_t, 1, 1>;
using Grey16Layout = PixelLayout<uint16_t, 1, 1>;
using SignedGrey16Layout = PixelLayout<int16_t, 1, 1>;
using Rgb24Layout = PixelLayout<uint8_t, 3, 3>;
using Rgb32Layout = PixelLayout<uint8_t, 3, 4>;

// Calls body(layout) for the buffer's depth (16 bits by its signed flag); false for any other
// depth.
template <typename Body>
bool DispatchLayout(const ImageBuffer* buffer, Body&& body)
{
    switch (buffer->bits) {
    case 8: body(Grey8Layout{}); return true;
    case 16:
        if (buffer->isSigned)
            body(SignedGrey16Layout{});
        else
            body(Grey16Layout{});
        return true;
    case 24: body(Rgb24Layout{}); return true;
    case 32: body(Rgb32Layout{}); return true;
    default: return false;
    }
}

// The bounds results are clamped to: the header's minimum and maximum, kept inside what a
// sample can hold (a hostile header must not let a clamped value wrap when it is stored) and
// never inverted (hi >= lo).
struct ValueRange {
    int lo = 0;
    int hi = 0;
};
ValueRange StorableRange(int32_t minimum, int32_t maximum, int sampleMin, int sampleMax);

// Clamp to [lo, hi], then truncation toward zero; a NaN gives lo. Written as selections, which
// compile without branches (filter responses on noisy images fall either side at random).
inline int ClampTruncate(double value, const ValueRange& range)
{
    const double lo = range.lo;
    const double hi = range.hi;
    double clamped = value > lo ? value : lo;
    clamped = clamped < hi ? clamped : hi;
    return int(clamped);
}
inline int ClampInteger(int64_t value, const ValueRange& range)
{
    const int64_t low = value > range.lo ? value : range.lo;
    return int(low < range.hi ? low : range.hi);
}
// The same for values known to fit an int (the 32-bit selections vectorise better).
inline int ClampInteger(int value, const ValueRange& range)
{
    const int low = value > range.lo ? value : range.lo;
    return low < range.hi ? low : range.hi;
}

// Whether an output pixel is processed: no region means every pixel; a region whose mask
// matches the image is read directly (bytes 255 and 128 are selected), anything else asks
// the region.
class Selection {
public:
    Selection(const MCRegion* region, int width, int height);
    bool IsWhole() const { return m_pRegion == nullptr; }
    bool Contains(int x, int y) const
    {
        if (!m_pRegion)
            return true;
        if (m_pMask) {
            const uint8_t cell = m_pMask[size_t(y) * size_t(m_nWidth) + size_t(x)];
            return cell == 255 || cell == 128;
        }
        return m_pRegion->Contains(x, y);
    }

private:
    const MCRegion* m_pRegion = nullptr;
    const uint8_t* m_pMask = nullptr;
    int m_nWidth = 0;
};

// The source and result of one filter call, with the facts every body reads.
struct FilterFrame {
    const ImageBuffer* source = nullptr;
    ImageBuffer* result = nullptr;
    const uint8_t* sourcePixels = nullptr;
    uint8_t* resultPixels = nullptr;
    int width = 0;
    int height = 0;
    int64_t rowBytes = 0;
    int bytesPerPixel = 0;
    ValueRange range;     // the clamp bounds of the common rule
    Selection selection{nullptr, 0, 0};

    template <typename Sample>
    const Sample* SourceRow(int y) const
    {
        return reinterpret_cast<const Sample*>(sourcePixels + int64_t(y) * rowBytes);
    }
    template <typename Sample>
    Sample* ResultRow(int y) const
    {
        return reinterpret_cast<Sample*>(resultPixels + int64_t(y) * rowBytes);
    }
    // Puts every unselected pixel of row y of target back from the source.
    void RestoreUnselected(uint8_t* targetPixels, int y) const;
    void RestoreUnselected(int y) const { RestoreUnselected(resultPixels, y); }
};

// Calls visit(sample, element) for every processed channel of a row of width pixels: sample is
// the index into the row's samples (x * stride + c), element the index among the processed
// channels (x * channels + c). Where every sample is processed the two are one run, which
// vectorises.
template <typename Layout, typename Visit>
inline void ForEachChannelElement(int width, Visit&& visit)
{
    if constexpr (Layout::kStride == Layout::kChannels) {
        const size_t elements = size_t(width) * Layout::kChannels;
        for (size_t e = 0; e < elements; ++e)
            visit(e, e);
    } else {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < Layout::kChannels; ++c)
                visit(size_t(x) * Layout::kStride + c, size_t(x) * Layout::kChannels + c);
    }
}

// Whether a buffer's size fields describe pixels the block really holds, at a supported depth
// and with a non-empty area.
bool IsFilterable(const ImageBuffer* buffer);

// The frame of a source and its result copy (same size and depth).
FilterFrame MakeFrame(const ImageBuffer* source, ImageBuffer* result, const MCRegion* mask);

// Runs body() built twice, for the baseline processor and for AVX2, the build chosen once when
// the program loads: body and what it calls are inlined into each build, so its element loops
// vectorise at the width the processor has. Results are the same bit for bit: integer steps
// are exact, and no floating-point step is fused or reordered (AVX2 brings no fused
// multiply-add). Compilers without clones of templates, and the instrumented test builds
// (platform/CpuClones.h), build the baseline alone.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(ORVEK_SINGLE_CPU_BUILD)
template <typename Body>
[[gnu::flatten, ORVEK_CPU_CLONES]] void RunWide(Body&& body)
{
    body();
}
#else
template <typename Body>
void RunWide(Body&& body)
{
    body();
}
#endif

// Runs body(y0, y1) over blocks of rows [y0, y1) in parallel, each block in the widest build
// (RunWide). Blocks hold at least 16 rows: a block starts by summing or binning the rows its
// windows reach above it, work that smaller blocks would repeat too often.
template <typename Body>
void ForEachRowBlock(int height, Body&& body)
{
    tbb::parallel_for(tbb::blocked_range<int>(0, height, 16), [&](const tbb::blocked_range<int>& rows) {
        RunWide([&] { body(rows.begin(), rows.end()); });
    });
}

// Copies height rows of rowBytes bytes, rows in parallel.
void CopyRows(uint8_t* target, const uint8_t* source, int64_t rowBytes, int height);

// The copy ImageFilter::CopySource makes, with the pixel rows copied in parallel (so the copy
// does not hold the parallel filters back); null without a source or memory.
std::unique_ptr<MCImage> CopySourceInParallel(const ImageFilter& filter);

// The common frame of a filter call: the copy of the source (null when there is none), left
// unchanged for an empty or unsupported image, else handed with its layout to
// body(frame, layout), which writes the processed pixels into it.
template <typename Body>
std::unique_ptr<MCImage> RunOnCopy(const ImageFilter& filter, Body&& body)
{
    std::unique_ptr<MCImage> copy = CopySourceInParallel(filter);
    if (!copy || !IsFilterable(filter.m_pSource->m_pBuffer))
        return copy;
    const FilterFrame frame = MakeFrame(filter.m_pSource->m_pBuffer, copy->m_pBuffer, filter.m_pMask);
    try {
        DispatchLayout(frame.source, [&](auto layout) { body(frame, layout); });
    } catch (const std::bad_alloc&) {
        // A table the body builds (taps, prepared kernels) could not be had; the copy may be
        // half filtered, so it is no result.
        return nullptr;
    }
    return copy;
}

} // namespace filtering
