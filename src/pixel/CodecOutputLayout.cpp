/*
 * Derives the layout of a decoded frame from the data set's frame description. FromShape fills the
 * layout after its last check, so a false result from it leaves the layout untouched;
 * ForEncapsulatedFrame goes on to fetch the encoded bytes once the shape has passed.
 */
#include "pixel/CodecOutputLayout.h"

#include "pixel/DicomFile.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/FrameDecoder.h"
#include "pixel/MCImage.h"

bool CodecOutputLayout::FromShape(const FrameShape& shape, CodecOutputLayout* layout)
{
    if (!layout || (shape.bitsAllocated != 8 && shape.bitsAllocated != 16))
        return false;
    // Widened before multiplying, so the product cannot wrap at 32 bits.
    const uint64_t pixels = uint64_t(shape.columns) * uint64_t(shape.rows);
    if (pixels == 0 || shape.frameBytes == 0 || shape.frameBytes > uint64_t(kMaxImagePixelBytes))
        return false;
    const uint64_t sampleBytes = uint64_t(shape.bitsAllocated) / 8;
    const uint64_t perComponent = pixels * sampleBytes;
    if (shape.frameBytes % perComponent != 0)
        return false;
    // 512 x 512 pixels of 16 bits take 524288 bytes per component, so a frame of 1572864 bytes has
    // 3.
    const uint64_t components = shape.frameBytes / perComponent;
    if (components != 1 && components != 3)
        return false;
    layout->width = shape.columns;
    layout->height = shape.rows;
    layout->components = int(components);
    layout->sampleBytes = int(sampleBytes);
    layout->bytes = shape.frameBytes;
    return true;
}

bool CodecOutputLayout::ForEncapsulatedFrame(const CDicomFile& file, uint32_t frame, CodecOutputLayout* layout,
                                             CFrameStream& stream)
{
    return FromShape(file.GetFrameShape(), layout) && file.GetEncapsulatedFrame(frame, stream) && !stream.IsEmpty();
}
