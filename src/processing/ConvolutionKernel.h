#pragma once
// A kernel set for ImageFilter::ApplyKernels and ApplyKernelsInSequence: up to 7 x 7 integer
// kernels with a divisor and an offset each, applied one after another (combine mode 0) or
// combined by a statistic of their responses, with an optional threshold against the previous
// value. The caller owns the record and its arrays; the filters only read them.
//
// Cell layout: each kernel is a 7 x 7 grid whose cell 7 * (dx + 3) + (dy + 3) weighs the pixel
// at horizontal offset dx and vertical offset dy (-3 <= dx, dy <= 3): one step to the right in
// the image moves seven cells. A kernel of radius r uses the cells with |dx|, |dy| <= r, centred
// on cell 24. Kernel k occupies cells 49 k .. 49 k + 48.
#include <cstdint>

struct ConvolutionKernel {
    enum Combine : unsigned {
        kSequence = 0,
        kMean = 1,
        kGeometricMean = 2,
        kHarmonicMean = 3,
        kMinimum = 4,
        kMedian = 5,
        kMaximum = 6,
        kRootSumOfSquares = 7,  // any other value combines to 0
    };
    enum Threshold : unsigned {
        kNoThreshold = 0,
        kRiseAbove = 1,  // replace only when the new value exceeds the previous one by more than e
        kBelow = 2,      // replace only when the new value minus the previous one is below e
    };
    static constexpr int kCellsPerKernel = 49;
    static constexpr int kGridSide = 7;

    static constexpr int CellIndex(int dx, int dy) { return kGridSide * (dx + 3) + (dy + 3); }

    int m_nRadius = 1;               // 1 (3 x 3), 2 (5 x 5) or 3 (7 x 7)
    int m_nCount = 0;                // kernels K
    unsigned m_nCombine = kSequence;
    const int* m_pCells = nullptr;   // K x 49 weights
    const int* m_pDivisors = nullptr;
    const int* m_pOffsets = nullptr;
    unsigned m_nThresholdMode = kNoThreshold;
    int m_nThresholdPercent = 0;     // of hi - lo
};
