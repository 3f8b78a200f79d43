#pragma once
// The filter object of one call: a source image, an optional selection and the rectangle of
// pixels processed (always the whole image). Every Apply operation returns a new image owned
// by the caller (null without a source or when the copy cannot be made) and never changes the
// source; see README.md for which file holds which family.
#include "pixel/MCRegion.h"

#include <memory>

class MCImage;
struct ConvolutionKernel;

class ImageFilter {
public:
    // No selection: every pixel is processed. A null image leaves the area at 0, 0, 0, 0.
    explicit ImageFilter(MCImage* image);
    // With a selection, kept only when it has boundary points and does not cover every pixel
    // (an empty region, or one covering the whole image, means the whole image).
    ImageFilter(MCImage* image, MCRegion* region);
    static ImageFilter ImageFilterMasked(MCImage* image, MCRegion* region) { return ImageFilter(image, region); }

    // A copy of the source (same buffer and palette index); null without a source or memory.
    std::unique_ptr<MCImage> CopySource() const;

    // --- smoothing (SmoothingFilters.cpp)
    std::unique_ptr<MCImage> ApplyMean(int radius) const;
    std::unique_ptr<MCImage> ApplyLocalAveraging(int radius, int threshold) const;
    std::unique_ptr<MCImage> ApplyUnsharpMask(int radius, int amountPercent, int threshold) const;
    std::unique_ptr<MCImage> ApplyGaussianBlur(double sigma) const;

    // --- rank (RankFilters.cpp)
    std::unique_ptr<MCImage> ApplyMinimum(int radius) const;
    std::unique_ptr<MCImage> ApplyMedian(int radius) const;
    std::unique_ptr<MCImage> ApplyMaximum(int radius) const;
    std::unique_ptr<MCImage> ApplyDustAndScratches(int radius, int threshold) const;

    // --- edge detection and enhancement (EdgeFilters.cpp)
    std::unique_ptr<MCImage> ApplyLaplacian() const;
    std::unique_ptr<MCImage> ApplyKirsch() const;
    std::unique_ptr<MCImage> ApplySobel() const;
    std::unique_ptr<MCImage> ApplyPrewitt() const;
    std::unique_ptr<MCImage> ApplyLaplacianEnhance() const;
    std::unique_ptr<MCImage> ApplyKirschEnhance() const;
    std::unique_ptr<MCImage> ApplySobelEnhance() const;
    std::unique_ptr<MCImage> ApplyPrewittEnhance() const;
    std::unique_ptr<MCImage> ApplyEdgeEnhance(int amountPercent) const;

    // --- kernel convolution (ConvolutionFilters.cpp) and inversion (InvertFilter.cpp)
    std::unique_ptr<MCImage> ApplyKernels(const ConvolutionKernel& kernel) const;
    std::unique_ptr<MCImage> ApplyKernelsInSequence(const ConvolutionKernel& kernel) const;
    std::unique_ptr<MCImage> ApplyInvert() const;

    MCImage* m_pSource = nullptr;  // read only, not owned
    MCRegion* m_pMask = nullptr;   // null: every pixel is processed; not owned
    RegionRect m_rcArea;           // inclusive; always the whole image
};
