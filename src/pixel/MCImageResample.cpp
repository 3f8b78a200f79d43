// Resampling (nearest neighbour, bilinear, cubic B-spline) and the 128 x 128 thumbnail canvas.
// Destination rows run in parallel; each iteration writes only its own row.
#include "pixel/MCImage.h"
#include "pixel/MCImageInternal.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using imagebuffer::BytesPerPixel;
using imagebuffer::ReadSample16;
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

// Accessors of one channel of a pixel as a number, for 16-bit samples and colour bytes alike.
struct ChannelReader {
    const uint8_t* pixels;
    int64_t rowBytes;
    int bytesPerPixel;
    bool wide;      // one 16-bit sample per pixel
    bool isSigned;

    double At(int x, int y, int channel) const
    {
        const uint8_t* p = pixels + y * rowBytes + int64_t(x) * bytesPerPixel;
        return wide ? double(ReadSample16(p, isSigned)) : double(p[channel]);
    }
};

ChannelReader ReaderOf(const ImageBuffer* source)
{
    return {MCImage::GetBufferPixels(source), MCImage::GetRowBytes(source), source->bits / 8,
            source->bits == 16, source->isSigned != 0};
}

// Channels interpolated separately: one 16-bit sample, or every byte of a colour pixel.
int ChannelsOf(const ImageBuffer* source)
{
    return source->bits == 16 ? 1 : source->bits / 8;
}

inline void StoreChannel(uint8_t* pixel, int channel, bool wide, double value)
{
    if (wide)
        WriteSample16(pixel, int(value));
    else
        pixel[channel] = uint8_t(value);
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

// The cubic B-spline: smooths and does not pass through the samples.
inline double CubicBSpline(double t)
{
    auto cube = [](double u) { return u > 0 ? u * u * u : 0.0; };
    return (cube(t + 2) - 4 * cube(t + 1) + 6 * cube(t) - 4 * cube(t - 1)) / 6;
}

ImageBuffer* BilinearColour(const ImageBuffer* source, int width, int height)
{
    ImageBuffer* result = MCImage::CreateBufferLike(source, width, height);
    if (!result)
        return nullptr;
    const int W = source->width;
    const int H = source->height;
    const double scaleX = double(unsigned(W)) / double(unsigned(width));
    const double scaleY = double(unsigned(H)) / double(unsigned(height));
    const std::vector<Tap> columns = TapsOf(width, scaleX, W);
    const std::vector<Tap> rows = TapsOf(height, scaleY, H);
    const ChannelReader in = ReaderOf(source);
    const SampleBounds bounds = BoundsOf(source);
    const int channels = ChannelsOf(source);
    const int bytesPerPixel = source->bits / 8;
    uint8_t* out = MCImage::GetBufferPixels(result);
    const int64_t outRowBytes = MCImage::GetRowBytes(result);

    ForEachRow(height, [&](int y) {
        const int y0 = rows[size_t(y)].index;
        const int y1 = std::min(y0 + 1, H - 1);
        const double fy = rows[size_t(y)].fraction;
        uint8_t* pixel = out + y * outRowBytes;
        for (int x = 0; x < width; ++x, pixel += bytesPerPixel) {
            const int x0 = columns[size_t(x)].index;
            const int x1 = std::min(x0 + 1, W - 1);
            const double fx = columns[size_t(x)].fraction;
            for (int c = 0; c < channels; ++c) {
                const double value = in.At(x1, y0, c) * ((1 - fy) * fx) +
                                     in.At(x0, y0, c) * ((1 - fy) * (1 - fx)) +
                                     (1 - fx) * fy * in.At(x0, y1, c) +
                                     fx * fy * in.At(x1, y1, c);
                StoreChannel(pixel, c, in.wide, ClampTo(std::trunc(value), bounds.lo, bounds.hi));
            }
        }
    });
    return FinishResult(result, source);
}

// One axis of the bicubic filter: for each destination index, the first tap's source index
// and the four weights; taps outside the source carry weight 0 and are skipped.
struct CubicTaps {
    int first;        // source index of tap -1
    double weight[4];
    bool inside[4];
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
        t.first = base - 1;
        for (int k = -1; k <= 2; ++k) {
            const int index = base + k;
            t.inside[k + 1] = index >= 0 && index < sourceSize;
            t.weight[k + 1] = rows ? CubicBSpline(f - k) : CubicBSpline(k - f);
        }
    }
    return taps;
}

ImageBuffer* BicubicSamples(const ImageBuffer* source, int width, int height)
{
    ImageBuffer* result = MCImage::CreateBufferLike(source, width, height);
    if (!result)
        return nullptr;
    const int W = source->width;
    const int H = source->height;
    const double scaleX = double(unsigned(W)) / double(unsigned(width));
    const double scaleY = double(unsigned(H)) / double(unsigned(height));
    const std::vector<CubicTaps> columns = CubicTapsOf(width, scaleX, W, false);
    const std::vector<CubicTaps> rows = CubicTapsOf(height, scaleY, H, true);
    const ChannelReader in = ReaderOf(source);
    const SampleBounds bounds = BoundsOf(source);
    const int channels = ChannelsOf(source);
    const int bytesPerPixel = source->bits / 8;
    uint8_t* out = MCImage::GetBufferPixels(result);
    const int64_t outRowBytes = MCImage::GetRowBytes(result);

    ForEachRow(height, [&](int y) {
        const CubicTaps& ry = rows[size_t(y)];
        uint8_t* pixel = out + y * outRowBytes;
        for (int x = 0; x < width; ++x, pixel += bytesPerPixel) {
            const CubicTaps& rx = columns[size_t(x)];
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (int j = 0; j < 4; ++j) {
                    if (!ry.inside[j])
                        continue;
                    const int sy = ry.first + j;
                    for (int k = 0; k < 4; ++k) {
                        if (rx.inside[k])
                            sum = rx.weight[k] * in.At(rx.first + k, sy, c) * ry.weight[j] + sum;
                    }
                }
                StoreChannel(pixel, c, in.wide, std::trunc(ClampTo(sum, bounds.lo, bounds.hi)));
            }
        }
    });
    return FinishResult(result, source);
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
    ImageBuffer* result = CreateBufferLike(buffer, width, height);
    if (!result)
        return nullptr;
    const int W = buffer->width;
    const int H = buffer->height;
    const double scaleX = double(unsigned(W)) / double(unsigned(width));
    const double scaleY = double(unsigned(H)) / double(unsigned(height));
    const int bytesPerPixel = BytesPerPixel(buffer->bits);
    std::vector<int64_t> columnOffsets(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const int column = std::min(int(std::trunc(x * scaleX + 0.5)), W - 1);
        columnOffsets[size_t(x)] = int64_t(column) * bytesPerPixel;
    }
    const uint8_t* in = GetBufferPixels(buffer);
    uint8_t* out = GetBufferPixels(result);
    const int64_t inRowBytes = GetRowBytes(buffer);
    const int64_t outRowBytes = GetRowBytes(result);

    ForEachRow(height, [&](int y) {
        const int row = std::min(int(std::trunc(y * scaleY + 0.5)), H - 1);
        const uint8_t* source = in + row * inRowBytes;
        uint8_t* destination = out + y * outRowBytes;
        for (int x = 0; x < width; ++x, destination += bytesPerPixel)
            std::memcpy(destination, source + columnOffsets[size_t(x)], size_t(bytesPerPixel));
    });
    return FinishResult(result, buffer);
}

ImageBuffer* MCImage::ResizeBilinearBuffer(const ImageBuffer* buffer, int width, int height)
{
    if (!IsResamplable(buffer) || width <= 0 || height <= 0)
        return nullptr;
    if (HasIndexedTable(buffer))
        return ResizeNearestBuffer(buffer, width, height);
    if (buffer->bits == 8)
        return ResampleGrey8Through24(buffer, width, height, BilinearColour);
    return BilinearColour(buffer, width, height);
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
