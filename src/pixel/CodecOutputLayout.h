#pragma once
// The interleaved layout in which the JPEG and JPEG 2000 decoders hand over a frame: one or
// three samples per pixel, each one byte or one machine-order 16-bit word, filling the frame
// buffer that the data set describes exactly.
#include <cstdint>

class CDicomFile;
class CFrameStream;
struct FrameShape;

struct CodecOutputLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 1;   // 1 grey or palette index, 3 colour
    int sampleBytes = 1;  // Bits Allocated 8: 1; Bits Allocated 16: 2
    uint64_t bytes = 0;   // the frame buffer size

    // The layout of the frame: sample size from Bits Allocated (8 or 16 only), samples per
    // pixel from the frame buffer size (which counts three samples for single-sample data that
    // is neither monochrome nor palette colour). False when the frame fits neither (other Bits
    // Allocated, a size that is not 1 or 3 whole samples per pixel, no pixels, or a frame
    // larger than any image can be).
    static bool FromShape(const FrameShape& shape, CodecOutputLayout* layout);
    // The layout of the file's frames and the encoded bytes of one of them: false when the
    // frames have no such layout or the frame has no fragments with bytes.
    static bool ForEncapsulatedFrame(const CDicomFile& file, uint32_t frame, CodecOutputLayout* layout,
                                     CFrameStream& stream);
};
