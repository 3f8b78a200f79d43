// The native extraction members of the file object: they read the data set's layout and the
// pixel-data element and write nothing, so frames may be extracted at the same time.
#include "pixel/DicomFile.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/NativeFrameExtractor.h"

namespace {

NativeFrameExtractor ExtractorFor(const CDicomFile& file, bool colourConverted)
{
    // The layout read from the data set cannot tell whether a decoder has already converted the
    // colours, so the caller's flag is added here.
    NativeFrameLayout layout = NativeFrameLayout::FromDataSet(file);
    layout.colourConverted = colourConverted;
    return NativeFrameExtractor(layout);
}

} // namespace

// length must not be null. When the element is absent or of another class, *length is left as it
// was, so callers start it at 0.
const uint8_t* NativeFrameBytes(const CDicomHeader& dataSet, uint32_t frame, uint64_t* length)
{
    const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(dataSet.FindTag(0x7FE0, 0x0010));
    if (!pixelData)
        return nullptr;
    *length = pixelData->GetFrameSize(frame);
    return pixelData->GetFrameData(frame);
}

uint8_t* CDicomFile::GetNativeFrame8(uint32_t frame, uint64_t* sizeOut) const
{
    // Zeroed first, so the early null returns report size 0. The block returned comes from malloc
    // and the caller frees it.
    if (sizeOut)
        *sizeOut = 0;
    if (m_nBitsAllocated != 8)
        return nullptr;
    uint64_t length = 0;
    const uint8_t* bytes = NativeFrameBytes(*this, frame, &length);
    return bytes ? ExtractFrame8(bytes, length, sizeOut) : nullptr;
}

uint8_t* CDicomFile::GetNativeFrame16(uint32_t frame, uint64_t* sizeOut) const
{
    if (sizeOut)
        *sizeOut = 0;
    // Bit depth is not tested here, because the extractor itself accepts 8, 12 and 16.
    uint64_t length = 0;
    const uint8_t* bytes = NativeFrameBytes(*this, frame, &length);
    return bytes ? ExtractFrame16(bytes, length, sizeOut) : nullptr;
}

uint8_t* CDicomFile::ExtractFrame8(const uint8_t* frame, uint64_t length, uint64_t* sizeOut,
                                   bool colourConverted) const
{
    return ExtractorFor(*this, colourConverted).Extract8(frame, length, sizeOut);
}

uint8_t* CDicomFile::ExtractFrame16(const uint8_t* frame, uint64_t length, uint64_t* sizeOut) const
{
    // The flag has no effect here, since colour layouts are refused for 16-bit output.
    return ExtractorFor(*this, false).Extract16(frame, length, sizeOut);
}
