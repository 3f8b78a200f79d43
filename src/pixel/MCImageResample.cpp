// Resampling (nearest neighbour, bilinear, cubic B-spline) and the 128 x 128 thumbnail canvas.
// Destination rows run in parallel; each iteration writes only its own row.
#include "pixel/MCImage.h"
#include "pixel/MCImageInternal.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

using imagebuffer::BytesPerPixel;
using imagebuffer::WriteSample16;

constexpr int kThumbnailSide = 128;

// Runs body(row) for every row 0..rows - 1 on the task scheduler.
template <typename Body>
void ForEachRow(int rows, const Body& body)
{
    tbb::parallel_for(tbb::blocked_range<int>(0, rows), [&](const tbb::blocked_range<int>& range) {
        for (int y = range.begin(); y != range.end(); ++y)
            body(y);
    });
}

// Truncation toward zero of an interpolated value. The weights of both filters sum to 1 only up
// to rounding, so a flat area would come out one level low in places (99.99999999 -> 99); a
// guard far below one level but far above the rounding error keeps such values whole.
inline double TruncateInterpolated(double v)
{
    constexpr double kRoundingGuard = 1e-6;
    return std::trunc(v + std::copysign(kRoundingGuard, v));
}

// A clamp that tolerates lo > hi (hostile headers): the lower bound then wins.
inline double ClampTo(double v, double lo, double hi)
{
    if (v > hi)
        v = hi;
    if (v < lo)
        v = lo;
    return v;
}

bool IsResamplable(const ImageBuffer* source)
{
    return source && imagebuffer::HasConsistentSize(source) && source->width > 0 &&
           source->height > 0;
}

// The bounds results are clamped to: the source's range, within what a sample can hold.
struct SampleBounds {
    double lo;
    double hi;
};

SampleBounds BoundsOf(const ImageBuffer* source)
{
    double lo = source->minimum;
    double hi = source->maximum;
    const bool isSigned = source->isSigned != 0;
    const double floor = source->bits == 16 ? imagebuffer::Sample16Min(isSigned) : 0;
    const double ceiling = source->bits == 16 ? imagebuffer::Sample16Max(isSigned) : 255;
    lo = ClampTo(lo, floor, ceiling);
    hi = ClampTo(hi, floor, ceiling);
    return {lo, hi};
}

// Typed access to pixel rows: Channels values of type Sample per pixel (16-bit samples are
// little-endian words, as on every platform this program runs on).
static_assert(std::endian::native == std::endian::little);

template <typename Sample, int Channels>
struct PixelRows {
    const uint8_t* pixels;
    int64_t rowBytes;

    const uint8_t* Row(int y) const { return pixels + y * rowBytes; }

    static double At(const uint8_t* row, int x, int channel)
    {
        Sample value;
        std::memcpy(&value, row + (int64_t(x) * Channels + channel) * int64_t(sizeof(Sample)), sizeof value);
        return double(value);
    }

    // value is whole and inside the sample's range (the callers clamp it).
    static void Store(uint8_t* pixel, int channel, double value)
    {
        const Sample sample = Sample(value);
        std::memcpy(pixel + channel * int64_t(sizeof(Sample)), &sample, sizeof sample);
    }
};

// Runs Kernel<Sample, Channels> for the source's depth: one 16-bit sample (signed or not), or
// every byte of a 24- or 32-bit pixel interpolated separately.
template <template <typename, int> class Kernel, typename... Args>
ImageBuffer* DispatchByDepth(const ImageBuffer* source, Args&&... args)
{
    switch (source->bits) {
    case 16:
        if (source->isSigned)
            return Kernel<int16_t, 1>::Run(source, args...);
        return Kernel<uint16_t, 1>::Run(source, args...);
    case 24: return Kernel<uint8_t, 3>::Run(source, args...);
    case 32: return Kernel<uint8_t, 4>::Run(source, args...);
    default: return nullptr;
    }
}

ImageBuffer* FinishResult(ImageBuffer* result, const ImageBuffer* source)
{
    result->windowCentre = source->windowCentre;
    result->windowWidth = source->windowWidth;
    MCImage::UpdateMinMax(result);
    return result;
}

bool HasIndexedTable(const ImageBuffer* source)
{
    if (source->bits == 8)
        return MCImage::IsColorBuffer(source);
    return source->bits == 16 &&
           (source->kind == kImageKindIndexed8 || source->kind == kImageKindIndexed16);
}

// The 8-bit grey paths resample a 24-bit copy and bring the result back to 8-bit grey.
using ResampleFunction = ImageBuffer* (*)(const ImageBuffer*, int, int);

ImageBuffer* ResampleGrey8Through24(const ImageBuffer* source, int width, int height,
                                    ResampleFunction resample)
{
    ImageBuffer* wide = MCImage::Rgb24From8Buffer(source);
    if (!wide)
        return nullptr;
    ImageBuffer* resampled = resample(wide, width, height);
    std::free(wide);
    if (!resampled)
        return nullptr;
    ImageBuffer* result = MCImage::MonochromeBuffer(resampled);
    std::free(resampled);
    if (!result)
        return nullptr;
    result->isSigned = 0;
    return FinishResult(result, source);
}

// Source coordinate of a destination index: its integer part and fraction.
struct Tap {
    int index;
    double fraction;
};

std::vector<Tap> TapsOf(int destination, double scale, int sourceSize)
{
    std::vector<Tap> taps(static_cast<size_t>(destination));
    for (int i = 0; i < destination; ++i) {
        const double s = i * scale;
        const int index = std::min(int(std::trunc(s)), sourceSize - 1);
        taps[size_t(i)] = {index, s - index};
    }
    return taps;
}

// What every resampling method starts from: the result block (the common rules of
// CreateBufferLike), the scale factors and the bounds values are clamped to.
struct ResampleJob {
    ImageBuffer* result = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;
    double scaleX = 0;
    double scaleY = 0;
    SampleBounds bounds{};
    uint8_t* out = nullptr;
    int64_t outRowBytes = 0;

    bool Prepare(const ImageBuffer* source, int width, int height)
    {
        result = MCImage::CreateBufferLike(source, width, height);
        if (!result)
            return false;
        sourceWidth = source->width;
        sourceHeight = source->height;
        scaleX = double(unsigned(sourceWidth)) / double(unsigned(width));
        scaleY = double(unsigned(sourceHeight)) / double(unsigned(height));
        bounds = BoundsOf(source);
        out = MCImage::GetBufferPixels(result);
        outRowBytes = MCImage::GetRowBytes(result);
        return true;
    }
};

// The cubic B-spline: smooths and does not pass through the samples.
inline double CubicBSpline(double t)
{
    auto cube = [](double u) { return u > 0 ? u * u * u : 0.0; };
    return (cube(t + 2) - 4 * cube(t + 1) + 6 * cube(t) - 4 * cube(t - 1)) / 6;
}

template <typename Sample, int Channels>
struct BilinearKernel {
    static ImageBuffer* Run(const ImageBuffer* source, int width, int height)
    {
        ResampleJob job;
        if (!job.Prepare(source, width, height))
            return nullptr;
        using Rows = PixelRows<Sample, Channels>;
        const int W = job.sourceWidth;
        const int H = job.sourceHeight;
        const std::vector<Tap> columns = TapsOf(width, job.scaleX, W);
        const std::vector<Tap> rows = TapsOf(height, job.scaleY, H);
        const Rows in{MCImage::GetBufferPixels(source), MCImage::GetRowBytes(source)};
        const SampleBounds bounds = job.bounds;
        constexpr int kPixelBytes = int(sizeof(Sample)) * Channels;

        ForEachRow(height, [&](int y) {
            const int y0 = rows[size_t(y)].index;
            const double fy = rows[size_t(y)].fraction;
            const uint8_t* row0 = in.Row(y0);
            const uint8_t* row1 = in.Row(std::min(y0 + 1, H - 1));
            uint8_t* pixel = job.out + y * job.outRowBytes;
            for (int x = 0; x < width; ++x, pixel += kPixelBytes) {
                const int x0 = columns[size_t(x)].index;
                const int x1 = std::min(x0 + 1, W - 1);
                const double fx = columns[size_t(x)].fraction;
                const double w10 = (1 - fy) * fx;
                const double w00 = (1 - fy) * (1 - fx);
                const double w01 = (1 - fx) * fy;
                const double w11 = fx * fy;
                for (int c = 0; c < Channels; ++c) {
                    const double value = Rows::At(row0, x1, c) * w10 + Rows::At(row0, x0, c) * w00 +
                                         w01 * Rows::At(row1, x0, c) + w11 * Rows::At(row1, x1, c);
                    Rows::Store(pixel, c, ClampTo(TruncateInterpolated(value), bounds.lo, bounds.hi));
                }
            }
        });
        return FinishResult(job.result, source);
    }
};

ImageBuffer* BilinearSamples(const ImageBuffer* source, int width, int height)
{
    return DispatchByDepth<BilinearKernel>(source, width, height);
}

// One axis of the bicubic filter: for each destination index the four source indexes and
// weights. A tap outside the source is skipped: its weight is 0 (and its index is clamped only
// so that reading it stays inside), which adds exactly nothing to the sum.
struct CubicTaps {
    int index[4];
    double weight[4];
};

// Column weights are R(k - f), row weights R(f - j), as the filter multiplies them.
std::vector<CubicTaps> CubicTapsOf(int destination, double scale, int sourceSize, bool rows)
{
    std::vector<CubicTaps> taps(static_cast<size_t>(destination));
    for (int i = 0; i < destination; ++i) {
        const double s = i * scale;
        const int base = int(std::trunc(s));
        const double f = s - base;
        CubicTaps& t = taps[size_t(i)];
        for (int k = -1; k <= 2; ++k) {
            const int index = base + k;
            const bool inside = index >= 0 && index < sourceSize;
            t.index[k + 1] = std::clamp(index, 0, sourceSize - 1);
            t.weight[k + 1] = inside ? (rows ? CubicBSpline(f - k) : CubicBSpline(k - f)) : 0.0;
        }
    }
    return taps;
}

template <typename Sample, int Channels>
struct BicubicKernel {
    static ImageBuffer* Run(const ImageBuffer* source, int width, int height)
    {
        ResampleJob job;
        if (!job.Prepare(source, width, height))
            return nullptr;
        using Rows = PixelRows<Sample, Channels>;
        const std::vector<CubicTaps> columns = CubicTapsOf(width, job.scaleX, job.sourceWidth, false);
        const std::vector<CubicTaps> rows = CubicTapsOf(height, job.scaleY, job.sourceHeight, true);
        const Rows in{MCImage::GetBufferPixels(source), MCImage::GetRowBytes(source)};
        const SampleBounds bounds = job.bounds;
        constexpr int kPixelBytes = int(sizeof(Sample)) * Channels;

        ForEachRow(height, [&](int y) {
            const CubicTaps& ry = rows[size_t(y)];
            const uint8_t* sourceRows[4] = {in.Row(ry.index[0]), in.Row(ry.index[1]),
                                            in.Row(ry.index[2]), in.Row(ry.index[3])};
            uint8_t* pixel = job.out + y * job.outRowBytes;
            for (int x = 0; x < width; ++x, pixel += kPixelBytes) {
                const CubicTaps& rx = columns[size_t(x)];
                double sum[Channels] = {};
                // Rows outer, columns inner, each term weight x sample x weight added to the sum.
                for (int j = 0; j < 4; ++j) {
                    for (int k = 0; k < 4; ++k) {
                        for (int c = 0; c < Channels; ++c) {
                            sum[c] = rx.weight[k] * Rows::At(sourceRows[j], rx.index[k], c) * ry.weight[j] +
                                     sum[c];
                        }
                    }
                }
                for (int c = 0; c < Channels; ++c)
                    Rows::Store(pixel, c, TruncateInterpolated(ClampTo(sum[c], bounds.lo, bounds.hi)));
            }
        });
        return FinishResult(job.result, source);
    }
};

ImageBuffer* BicubicSamples(const ImageBuffer* source, int width, int height)
{
    return DispatchByDepth<BicubicKernel>(source, width, height);
}

} // namespace

ImageBuffer* MCImage::ResizeBuffer(const ImageBuffer* buffer, int width, int height, int method)
{
    switch (method) {
    case 0: return ResizeNearestBuffer(buffer, width, height);
    case 1: return ResizeBilinearBuffer(buffer, width, height);
    case 2: return ResizeBicubicBuffer(buffer, width, height);
    default: return nullptr;
    }
}

ImageBuffer* MCImage::ResizeNearestBuffer(const ImageBuffer* buffer, int width, int height)
{
    if (!IsResamplable(buffer) || width <= 0 || height <= 0)
        return nullptr;
    ResampleJob job;
    if (!job.Prepare(buffer, width, height))
        return nullptr;
    const int bytesPerPixel = BytesPerPixel(buffer->bits);
    std::vector<int64_t> columnOffsets(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const int column = std::min(int(std::trunc(x * job.scaleX + 0.5)), job.sourceWidth - 1);
        columnOffsets[size_t(x)] = int64_t(column) * bytesPerPixel;
    }
    const uint8_t* in = GetBufferPixels(buffer);
    const int64_t inRowBytes = GetRowBytes(buffer);

    // The pixel size as a constant lets each copy compile to a plain load and store.
    auto copyRows = [&](auto pixelBytes) {
        constexpr size_t kBytes = decltype(pixelBytes)::value;
        ForEachRow(height, [&](int y) {
            const int row = std::min(int(std::trunc(y * job.scaleY + 0.5)), job.sourceHeight - 1);
            const uint8_t* source = in + row * inRowBytes;
            uint8_t* destination = job.out + y * job.outRowBytes;
            for (int x = 0; x < width; ++x, destination += kBytes)
                std::memcpy(destination, source + columnOffsets[size_t(x)], kBytes);
        });
    };
    switch (bytesPerPixel) {
    case 1: copyRows(std::integral_constant<size_t, 1>()); break;
    case 2: copyRows(std::integral_constant<size_t, 2>()); break;
    case 3: copyRows(std::integral_constant<size_t, 3>()); break;
    default: copyRows(std::integral_constant<size_t, 4>()); break;
    }
    return FinishResult(job.result, buffer);
}

ImageBuffer* MCImage::ResizeBilinearBuffer(const ImageBuffer* buffer, int width, int height)
{
    if (!IsResamplable(buffer) || width <= 0 || height <= 0)
        return nullptr;
    if (HasIndexedTable(buffer))
        return ResizeNearestBuffer(buffer, width, height);
    if (buffer->bits == 8)
        return ResampleGrey8Through24(buffer, width, height, BilinearSamples);
    return BilinearSamples(buffer, width, height);
}

ImageBuffer* MCImage::ResizeBicubicBuffer(const ImageBuffer* buffer, int width, int height)
{
    if (!IsResamplable(buffer) || width <= 0 || height <= 0)
        return nullptr;
    if (buffer->bits < 24 && IsColorBuffer(buffer))
        return ResizeNearestBuffer(buffer, width, height);
    if (buffer->bits == 8)
        return ResampleGrey8Through24(buffer, width, height, BicubicSamples);
    return BicubicSamples(buffer, width, height);
}

ImageBuffer* MCImage::ThumbnailCanvasBuffer(const ImageBuffer* buffer)
{
    if (!buffer || !imagebuffer::HasConsistentSize(buffer))
        return nullptr;
    ImageBuffer* result = CreateBufferLike(buffer, kThumbnailSide, kThumbnailSide);
    if (!result)
        return nullptr;
    const int W = buffer->width;
    const int H = buffer->height;
    const int dx = (kThumbnailSide - W) / 2;
    const int dy = (kThumbnailSide - H) / 2;
    const int sourceX = dx < 0 ? -dx : 0;
    const int sourceY = dy < 0 ? -dy : 0;
    const int targetX = dx < 0 ? 0 : dx;
    const int targetY = dy < 0 ? 0 : dy;
    const int columns = std::min(W, kThumbnailSide);
    const int rows = std::min(H, kThumbnailSide);
    const int bytesPerPixel = BytesPerPixel(buffer->bits);
    const uint8_t* in = GetBufferPixels(buffer);
    uint8_t* out = GetBufferPixels(result);
    const int64_t inRowBytes = GetRowBytes(buffer);
    const int64_t outRowBytes = GetRowBytes(result);

    // 8-bit index 0 and black colour pixels are the zeroes the block starts with; a 16-bit
    // canvas takes the source's minimum.
    if (buffer->bits == 16) {
        const bool isSigned = buffer->isSigned != 0;
        const int background = std::clamp(buffer->minimum, imagebuffer::Sample16Min(isSigned),
                                          imagebuffer::Sample16Max(isSigned));
        ForEachRow(kThumbnailSide, [&](int y) {
            uint8_t* row = out + y * outRowBytes;
            for (int x = 0; x < kThumbnailSide; ++x)
                WriteSample16(row + x * 2, background);
        });
    }
    ForEachRow(rows, [&](int y) {
        std::memcpy(out + (targetY + y) * outRowBytes + int64_t(targetX) * bytesPerPixel,
                    in + (sourceY + y) * inRowBytes + int64_t(sourceX) * bytesPerPixel,
                    size_t(columns) * size_t(bytesPerPixel));
    });
    return FinishResult(result, buffer);
}

bool MCImage::Resize(int width, int height, int method)
{
    return ReplaceBuffer(ResizeBuffer(m_pBuffer, width, height, method));
}

bool MCImage::CenterOnThumbnailCanvas()
{
    return ReplaceBuffer(ThumbnailCanvasBuffer(m_pBuffer));
}
