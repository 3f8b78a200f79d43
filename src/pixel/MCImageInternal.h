#pragma once
// Helpers shared by the MCImage source files: checked allocation of image blocks and access
// to 16-bit samples. Not part of the image's interface.
#include "pixel/MCImage.h"
#include <cstdint>

namespace imagebuffer {

// Bytes of one pixel for a supported depth, 0 otherwise.
inline int BytesPerPixel(int bits)
{
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32) ? bits / 8 : 0;
}

// Bytes of a pixel area, or -1 for negative sizes or an area beyond kMaxImagePixelBytes.
int64_t PixelAreaBytes(int width, int height, int bytesPerPixel);

// A zeroed block with the header's size fields set (width, height, bits, pixel bytes and, for
// 16 bits, tableEntries colour-table entries; 8 bits always get 256). Null for negative sizes,
// a pixel area beyond kMaxImagePixelBytes, a table beyond kMaxPaletteEntries or when calloc
// fails. Other header fields are 0.
ImageBuffer* Allocate(int width, int height, int bits, int64_t tableEntries = 0);

// Pixel count of a buffer in 64 bits.
inline int64_t PixelCount(const ImageBuffer* buffer)
{
    return int64_t(buffer->width) * int64_t(buffer->height);
}

// Whether the pixel area a header describes is consistent with its size fields, so loops over
// width x height stay inside the block.
bool HasConsistentSize(const ImageBuffer* buffer);

inline int ReadSample16(const uint8_t* p, bool isSigned)
{
    const uint16_t word = uint16_t(p[0] | (p[1] << 8));
    return isSigned ? int(int16_t(word)) : int(word);
}

inline void WriteSample16(uint8_t* p, int value)
{
    const uint16_t word = uint16_t(value);
    p[0] = uint8_t(word & 0xFF);
    p[1] = uint8_t(word >> 8);
}

// The representable range of a 16-bit sample.
inline int Sample16Min(bool isSigned) { return isSigned ? -32768 : 0; }
inline int Sample16Max(bool isSigned) { return isSigned ? 32767 : 65535; }

// Writes the grey ramp (entry i = i, i, i, 0) into a 256-entry table.
void FillGreyRamp(uint8_t* table);

} // namespace imagebuffer
