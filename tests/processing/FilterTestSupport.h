#pragma once
// Images, regions and the table of every filter shared by the filter tests.
#include "pixel/MCImage.h"
#include "pixel/MCRegion.h"
#include "processing/ConvolutionKernel.h"
#include "processing/ImageFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace filtertest {

using ImagePtr = std::unique_ptr<MCImage>;

// An 8-bit grey image from values, row-major.
inline MCImage Grey8(int width, int height, const std::vector<int>& values)
{
    std::vector<uint8_t> bytes(values.begin(), values.end());
    bytes.resize(size_t(width) * size_t(height));
    return MCImage(bytes.data(), width, height, 8, false, 0, 0, 0, 0);
}

// A 16-bit image from values with its header range (the raw-pixel constructor keeps the range
// of signed images as given).
inline MCImage Grey16(int width, int height, const std::vector<int>& values, bool isSigned, int minimum, int maximum)
{
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 2);
    for (size_t i = 0; i < values.size() && i * 2 < bytes.size(); ++i) {
        const uint16_t word = uint16_t(values[i]);
        bytes[i * 2] = uint8_t(word & 0xFF);
        bytes[i * 2 + 1] = uint8_t(word >> 8);
    }
    MCImage image(bytes.data(), width, height, 16, isSigned, minimum, maximum, 0, 0);
    image.m_pBuffer->minimum = minimum;
    image.m_pBuffer->maximum = maximum;
    return image;
}

// A 24- or 32-bit image from interleaved bytes.
inline MCImage Colour(int width, int height, int bits, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> padded(bytes);
    padded.resize(size_t(width) * size_t(height) * size_t(bits / 8));
    return MCImage(padded.data(), width, height, uint8_t(bits), false, 0, 0, 0, 0);
}

inline int Value(const MCImage& image, int x, int y, int c = 0)
{
    const ImageBuffer* b = image.m_pBuffer;
    const uint8_t* p = MCImage::GetBufferPixels(b) + (int64_t(y) * b->width + x) * (b->bits / 8);
    if (b->bits == 16) {
        const uint16_t word = uint16_t(p[0] | (p[1] << 8));
        return b->isSigned ? int(int16_t(word)) : int(word);
    }
    return p[c];
}

inline std::vector<int> Row(const MCImage& image, int y)
{
    std::vector<int> row;
    for (int x = 0; x < image.GetWidth(); ++x)
        row.push_back(Value(image, x, y));
    return row;
}

inline bool SamePixels(const MCImage& a, const MCImage& b)
{
    return a.m_pBuffer && b.m_pBuffer && a.m_pBuffer->pixelBytes == b.m_pBuffer->pixelBytes &&
           std::memcmp(a.GetPixels(), b.GetPixels(), a.m_pBuffer->pixelBytes) == 0;
}

// A noisy image of each depth (16-bit values inside a CT-like range), seeded so runs repeat.
MCImage NoiseImage(int bits, bool isSigned, int width, int height, uint32_t seed = 7);

// A region whose mask bytes are set directly (also bytes a finished region never holds).
class CraftedRegion : public MCRegion {
public:
    CraftedRegion(int width, int height, const std::function<uint8_t(int x, int y)>& cell);
};

// One entry per filter with its parameters, as the tables run them.
struct NamedFilter {
    std::string name;
    std::function<ImagePtr(const ImageFilter&)> run;
    bool readsOwnResults = false;  // later passes read earlier output (Gaussian, kernel sequences)
};
const std::vector<NamedFilter>& AllFilters();

// A kernel set held with its cell arrays.
struct KernelSet {
    std::vector<int> cells;
    std::vector<int> divisors;
    std::vector<int> offsets;
    ConvolutionKernel kernel;

    KernelSet(int radius, unsigned combine, std::vector<std::vector<int>> grids, std::vector<int> divs,
              std::vector<int> offs = {}, unsigned thresholdMode = 0, int thresholdPercent = 0);
    // A grid from a (2r+1) x (2r+1) picture written as rows (dy) of columns (dx).
    static std::vector<int> Grid(int radius, const std::vector<std::vector<int>>& rows);
};

} // namespace filtertest
