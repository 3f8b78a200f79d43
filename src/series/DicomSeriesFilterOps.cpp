// The filter and intensity operations of a series (range operations, SeriesOperation.h) and its
// palette. Each filter runs on the frame's image within the frame's selection region.
#include "series/DicomSeries.h"

#include "pixel/MCImage.h"
#include "processing/ConvolutionKernel.h"
#include "processing/ImageFilter.h"
#include "series/SeriesOperation.h"

#include <array>

namespace {

// The frame body of a filter: the call on a filter object built on the frame's image and its
// selection region.
template <typename Call>
seriesop::ImageChange OnFrame(Call call)
{
    return [call](CDicomFrame& frame, MCImage& image) { return call(ImageFilter::ImageFilterMasked(&image, &frame.m_Region)); };
}

// The filters leave an on-demand series as it is: it keeps no history to undo them with. The
// parameters are captured by the call and only read by the bodies.
template <typename Call>
void RunFilter(CDicomSeries& series, FrameScope scope, Call call)
{
    if (!series.m_bOnDemand)
        seriesop::RunRangeOperation(series, scope, OnFrame(call));
}

// A 3 x 3 kernel applied once: the centre weight, -1 at the listed neighbours (dx, dy), and the
// divisor (the sum of the weights, so that flat areas keep their values).
struct SharpeningKernel {
    std::array<int, ConvolutionKernel::kCellsPerKernel> cells{};
    int divisor = 1;
    int offset = 0;
    ConvolutionKernel kernel;

    SharpeningKernel(int centre, std::initializer_list<std::pair<int, int>> negative, int divisorValue)
        : divisor(divisorValue)
    {
        cells[size_t(ConvolutionKernel::CellIndex(0, 0))] = centre;
        for (const auto& [dx, dy] : negative)
            cells[size_t(ConvolutionKernel::CellIndex(dx, dy))] = -1;
        kernel.m_nRadius = 1;
        kernel.m_nCount = 1;
        kernel.m_nCombine = ConvolutionKernel::kSequence;
        kernel.m_pCells = cells.data();
        kernel.m_pDivisors = &divisor;
        kernel.m_pOffsets = &offset;
        kernel.m_nThresholdMode = ConvolutionKernel::kNoThreshold;
        kernel.m_nThresholdPercent = 0;
    }
    SharpeningKernel(const SharpeningKernel&) = delete;
    SharpeningKernel& operator=(const SharpeningKernel&) = delete;
};

const std::initializer_list<std::pair<int, int>> kEdgeNeighbours = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

const ConvolutionKernel& SharpenKernel()
{
    static const SharpeningKernel k(7, kEdgeNeighbours, 3);
    return k.kernel;
}

const ConvolutionKernel& SharpenMoreKernel()
{
    static const SharpeningKernel k(6, kEdgeNeighbours, 2);
    return k.kernel;
}

// Seven of the eight neighbours: the pixel below the centre weighs nothing.
const ConvolutionKernel& EnhanceFocusKernel()
{
    static const SharpeningKernel k(15, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}}, 8);
    return k.kernel;
}

} // namespace

void CDicomSeries::Blur(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyMean(1); });
}

void CDicomSeries::BlurMore(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyMean(2); });
}

void CDicomSeries::GaussianBlur(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyGaussianBlur(1.0); });
}

void CDicomSeries::Sharpen(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyKernels(SharpenKernel()); });
}

void CDicomSeries::SharpenMore(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyKernels(SharpenMoreKernel()); });
}

void CDicomSeries::EnhanceFocus(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyKernels(EnhanceFocusKernel()); });
}

void CDicomSeries::Laplacian(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyLaplacian(); });
}

void CDicomSeries::Prewitt(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyPrewitt(); });
}

void CDicomSeries::Sobel(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplySobel(); });
}

void CDicomSeries::Kirsch(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyKirsch(); });
}

void CDicomSeries::EnhanceEdgesLaplacian(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyLaplacianEnhance(); });
}

void CDicomSeries::EnhanceEdgesPrewitt(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyPrewittEnhance(); });
}

void CDicomSeries::EnhanceEdgesSobel(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplySobelEnhance(); });
}

void CDicomSeries::EnhanceEdgesKirsch(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) { return f.ApplyKirschEnhance(); });
}

void CDicomSeries::Smooth(FrameScope scope, int radius)
{
    RunFilter(*this, scope, [radius](const ImageFilter& f) { return f.ApplyMean(radius); });
}

void CDicomSeries::LocalAverage(FrameScope scope, int radius, int threshold)
{
    RunFilter(*this, scope, [=](const ImageFilter& f) { return f.ApplyLocalAveraging(radius, threshold); });
}

void CDicomSeries::UnsharpMask(FrameScope scope, int radius, int amountPercent, int threshold)
{
    RunFilter(*this, scope, [=](const ImageFilter& f) { return f.ApplyUnsharpMask(radius, amountPercent, threshold); });
}

void CDicomSeries::AdjustEdgeEnhancement(FrameScope scope, int amountPercent)
{
    RunFilter(*this, scope, [=](const ImageFilter& f) { return f.ApplyEdgeEnhance(amountPercent); });
}

void CDicomSeries::MinMask(FrameScope scope, int radius)
{
    RunFilter(*this, scope, [radius](const ImageFilter& f) { return f.ApplyMinimum(radius); });
}

void CDicomSeries::MedianMask(FrameScope scope, int radius)
{
    RunFilter(*this, scope, [radius](const ImageFilter& f) { return f.ApplyMedian(radius); });
}

void CDicomSeries::MaxMask(FrameScope scope, int radius)
{
    RunFilter(*this, scope, [radius](const ImageFilter& f) { return f.ApplyMaximum(radius); });
}

void CDicomSeries::DustAndScratches(FrameScope scope, int radius, int threshold)
{
    RunFilter(*this, scope, [=](const ImageFilter& f) { return f.ApplyDustAndScratches(radius, threshold); });
}

void CDicomSeries::SimpleMask(FrameScope scope, const ConvolutionKernel* kernel)
{
    if (!kernel)
        return;
    RunFilter(*this, scope, [kernel](const ImageFilter& f) { return f.ApplyKernels(*kernel); });
}

// One history entry: the blurred image is only a step towards the result.
void CDicomSeries::LaplacianOfGaussian(FrameScope scope)
{
    RunFilter(*this, scope, [](const ImageFilter& f) -> std::unique_ptr<MCImage> {
        std::unique_ptr<MCImage> blurred = f.ApplyGaussianBlur(1.0);
        if (!blurred)
            return nullptr;
        return ImageFilter::ImageFilterMasked(blurred.get(), f.m_pMask).ApplyLaplacian();
    });
}

// Runs on on-demand series too: the inverted frames are written back into their files.
void CDicomSeries::InvertIntensity(FrameScope scope)
{
    seriesop::RunRangeOperation(*this, scope, OnFrame([](const ImageFilter& f) { return f.ApplyInvert(); }));
}

void CDicomSeries::SetPalette(int palette)
{
    m_nPalette = palette;
    const auto apply = [palette](CDicomFrame* frame) {
        MCImage* image = frame ? frame->GetImage() : nullptr;
        if (!image)
            return;
        image->m_nPalette = palette;
        frame->m_nPalette = palette;
        frame->DropDisplayBitmap();
    };
    if (GetFrameCount() < 2) {
        apply(GetCurrentFrame());
        return;
    }
    for (int i = 0; i < GetFrameCount(); ++i)
        apply(GetFrame(i));
}
