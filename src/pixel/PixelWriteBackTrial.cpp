// A trial store of one frame image under a pixel module that is about to be written, so that
// an edit the frames cannot follow is refused before it reaches the data set.
#include "pixel/PixelWriteBack.h"

#include "dicom/DicomHeader.h"
#include "pixel/EncodedFragments.h"
#include "pixel/MCImage.h"
#include "pixel/MCImageInternal.h"

#include <cstdint>
#include <vector>

namespace {

// Whether every grey value of the image, in the 16-bit form it is stored from, lies in the range
// of bitsStored bits, signed or not.
bool GreyValuesFit(const MCImage& image, int bitsStored, bool isSigned)
{
    if (bitsStored < 1 || bitsStored > 16)
        return false;
    MCImage stored(image);
    if (!ConvertToStoredGrey(stored, false))
        return false;
    const ImageBuffer* buffer = stored.m_pBuffer;
    const int64_t lo = isSigned ? -(int64_t(1) << (bitsStored - 1)) : 0;
    const int64_t hi = isSigned ? (int64_t(1) << (bitsStored - 1)) - 1 : (int64_t(1) << bitsStored) - 1;
    const uint8_t* samples = MCImage::GetBufferPixels(buffer);
    const int64_t count = int64_t(buffer->width) * buffer->height;
    for (int64_t i = 0; i < count; ++i) {
        const int value = imagebuffer::ReadSample16(samples + i * 2, buffer->isSigned != 0);
        if (value < lo || value > hi)
            return false;
    }
    return true;
}

} // namespace

bool StoresFrameImage(const CDicomHeader& dataSet, const MCImage& image)
{
    if (!image.m_pBuffer)
        return false;
    CDicomHeader trial(&dataSet);
    trial.RemoveTag(0x7FE0, 0x0010);
    // Without a path the trial never reads the file it came from for unedited frames.
    trial.m_strFilePath.clear();
    trial.m_nFrames = 1;
    MCImage copy(image);
    const std::vector<MCImage*> images = {&copy};
    if (!trial.CompressFrames(&trial, images))
        return false;
    if (NativeLayoutFor(dataSet) != StoredLayout::Grey16)
        return true;
    return GreyValuesFit(image, dataSet.m_nBitsStored, dataSet.IsSignedPixelRepresentation());
}
