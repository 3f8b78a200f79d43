#pragma once
// Small image fixtures shared by the image-buffer tests.
#include "pixel/MCImage.h"
#include "pixel/MCImageInternal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace imagefixtures {

struct FreeBuffer {
    void operator()(ImageBuffer* buffer) const { std::free(buffer); }
};
using BufferPtr = std::unique_ptr<ImageBuffer, FreeBuffer>;

// A 16-bit image from samples (row-major), through the raw-pixels constructor.
inline MCImage Grey16(int width, int height, const std::vector<int>& samples, bool isSigned,
                      int minimum, int maximum, int centre = 0, int windowWidth = 0)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        imagebuffer::WriteSample16(bytes.data() + i * 2, samples[i]);
    return MCImage(bytes.data(), width, height, 16, isSigned, minimum, maximum, centre, windowWidth);
}

// A 24- or 32-bit image from interleaved bytes.
inline MCImage Colour(int width, int height, int bits, const std::vector<uint8_t>& bytes)
{
    return MCImage(bytes.data(), width, height, uint8_t(bits), false, 0, 0, 0, 0);
}

// An 8-bit image from pixel bytes, with an optional table of (red, green, blue) per entry.
inline MCImage Indexed8(int width, int height, const std::vector<uint8_t>& pixels,
                        const std::vector<std::vector<uint8_t>>& entries = {})
{
    MCImage image(pixels.data(), width, height, 8, false, 0, 0, 0, 0);
    uint8_t* table = MCImage::GetBufferTable(image.m_pBuffer);
    for (size_t i = 0; i < entries.size(); ++i)
        std::memcpy(table + i * 4, entries[i].data(), entries[i].size());
    return image;
}

inline int Sample16(const ImageBuffer* buffer, int x, int y)
{
    const uint8_t* p = MCImage::GetBufferPixels(buffer) + (int64_t(y) * buffer->width + x) * 2;
    return imagebuffer::ReadSample16(p, buffer->isSigned != 0);
}

// Byte c of pixel (x, y) of an 8-, 24- or 32-bit buffer.
inline int Byte(const ImageBuffer* buffer, int x, int y, int c = 0)
{
    const int bytesPerPixel = buffer->bits / 8;
    return MCImage::GetBufferPixels(buffer)[(int64_t(y) * buffer->width + x) * bytesPerPixel + c];
}

inline std::vector<uint8_t> TableEntry(const ImageBuffer* buffer, int index)
{
    const uint8_t* entry = MCImage::GetBufferTable(buffer) + index * 4;
    return {entry[0], entry[1], entry[2], entry[3]};
}

// The header fields most results are checked by.
struct HeaderWant {
    int bits, kind, centre, width, minimum, maximum;
};

inline void ExpectHeader(const ImageBuffer* h, const HeaderWant& want)
{
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->bits, want.bits);
    EXPECT_EQ(h->kind, want.kind);
    EXPECT_EQ(h->windowCentre, want.centre);
    EXPECT_EQ(h->windowWidth, want.width);
    EXPECT_EQ(h->minimum, want.minimum);
    EXPECT_EQ(h->maximum, want.maximum);
    EXPECT_EQ(h->isSigned, 0);
}

} // namespace imagefixtures
