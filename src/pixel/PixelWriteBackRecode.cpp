// Re-encoding one frame inside the existing pixel data (the memory-saving on-demand mode keeps
// no frame images, so an edited frame goes straight back into (7FE0,0010)), and the Basic
// Offset Table that the fragments' new lengths move.
#include "pixel/PixelWriteBack.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/EncodedFragments.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/MCImage.h"
#include "pixel/PixelEncoders.h"
#include "platform/MallocBlock.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using BufferHolder = MallocPtr<ImageBuffer>;

// Replaces the fragments of one frame by a single fragment that takes over `data`, and
// rewrites the offset table for the fragments' new places. A frame spread over several
// fragments becomes one fragment. False (data freed, nothing changed) when the frame has no
// fragment.
bool ReplaceFrameFragments(CDicomTag* pixelData, uint32_t frames, uint32_t frame, uint8_t* data,
                           uint32_t length)
{
    const std::vector<FragmentRange> ranges = CFragmentGrouping::Group(pixelData, frames);
    if (frame >= ranges.size()) {
        std::free(data);
        return false;
    }
    const FragmentRange replaced = ranges[frame];
    pixelData->m_Children[replaced.first]->AttachValue(0, length, data);
    const uint32_t removed = replaced.last - replaced.first;
    for (uint32_t index = replaced.last; index > replaced.first; --index) {
        delete pixelData->m_Children[index];
        pixelData->m_Children.erase(pixelData->m_Children.begin() + index);
    }
    std::vector<uint32_t> firstFragments;
    firstFragments.reserve(ranges.size());
    for (uint32_t i = 0; i < ranges.size(); ++i)
        firstFragments.push_back(i > frame ? ranges[i].first - removed : ranges[i].first);
    return RewriteBasicOffsetTable(pixelData, firstFragments);
}

// Pads an encoder's output and makes it the frame's fragment; false when there is none.
bool StoreEncodedFrame(CDicomTag* pixelData, uint32_t frames, uint32_t frame, uint8_t* data,
                       uint32_t length)
{
    if (!PadToEvenLength(data, length)) {
        std::free(data);
        return false;
    }
    return ReplaceFrameFragments(pixelData, frames, frame, data, length);
}

// The precision a JPEG stream of the data set's monochrome frames is written with: the IJG
// builds have 8, 12 and 16 bits.
int JpegGreyBits(int bitsStored)
{
    if (bitsStored <= 8)
        return 8;
    return bitsStored <= 12 ? 12 : 16;
}

bool IsSingleSampleGrey(const CDicomHeader& dataSet)
{
    return dataSet.GetSamplesPerPixel() == 1 && (dataSet.IsMonochrome1() || dataSet.IsMonochrome2());
}

} // namespace

bool RewriteBasicOffsetTable(CDicomTag* pixelData, const std::vector<uint32_t>& firstFragments)
{
    if (!pixelData || pixelData->m_Children.empty())
        return true;
    CDicomTag* table = pixelData->m_Children[0];
    const uint32_t tableLength = table->GetLength();
    if (tableLength == 0 || tableLength == kUndefinedLength)
        return true;
    // Offset of each fragment from the first one.
    std::vector<uint64_t> positions(pixelData->m_Children.size() + 1, 0);
    for (size_t index = 1; index < pixelData->m_Children.size(); ++index) {
        const uint32_t length = pixelData->m_Children[index]->GetLength();
        positions[index + 1] = positions[index] + (length == kUndefinedLength ? 0 : length) + 8;
    }
    auto* entries = static_cast<uint8_t*>(std::malloc(std::max<size_t>(firstFragments.size() * 4, 1)));
    if (!entries)
        return false;
    for (size_t i = 0; i < firstFragments.size(); ++i) {
        const uint32_t fragment = firstFragments[i];
        const uint64_t offset = fragment >= 1 && fragment < positions.size() ? positions[fragment] : 0;
        if (offset > 0xFFFFFFFFu) {
            std::free(entries);
            return false;
        }
        for (int byte = 0; byte < 4; ++byte)
            entries[4 * i + byte] = uint8_t(offset >> (8 * byte));
    }
    table->AttachValue(0, uint32_t(firstFragments.size() * 4), entries);
    return true;
}

bool RewriteBasicOffsetTable(CDicomTag* pixelData, uint32_t frames)
{
    std::vector<uint32_t> firstFragments(frames);
    for (uint32_t i = 0; i < frames; ++i)
        firstFragments[i] = i + 1;
    return RewriteBasicOffsetTable(pixelData, firstFragments);
}

bool CDicomHeader::RecodeFrame(uint32_t frame, MCImage* image)
{
    CDicomTag* pixelData = FindTag(0x7FE0, 0x0010);
    if (frame >= m_nFrames || !pixelData || !image || !image->m_pBuffer)
        return false;
    // No encoder serves JPEG-LS; native bytes in its fragments would make the file unreadable.
    if (IsJpegLsLosslessSyntax() || IsJpegLsLossySyntax())
        return false;
    if (!IsUncompressedSyntax()) {
        pixelData->m_Data.m_nLongLength = kUndefinedLength;
        if (IsJpegLossySyntax())
            return RecodeJpegFrame(pixelData, frame, image);
        if (IsJpegLosslessSyntax())
            return RecodeJpegLosslessFrame(pixelData, frame, image);
        if (IsJpeg2000LossySyntax())
            return RecodeJpeg2000LossyFrame(pixelData, frame, image);
        if (IsJpeg2000LosslessSyntax())
            return RecodeJpeg2000LosslessFrame(pixelData, frame, image);
        if (IsRleSyntax())
            return RecodeRleFrame(pixelData, frame, image);
        return false;
    }

    auto* native = dynamic_cast<CDicomTag7FE0*>(pixelData);
    const StoredLayout layout = NativeLayoutFor(*this);
    // The new frame takes exactly the place of the old one, or the frames after it would move.
    const uint32_t frameSize = native ? native->GetFrameSize(frame) : 0;
    if (frameSize == 0 || !PrepareFrameImage(*image, layout, *this, true))
        return false;
    uint8_t* bytes = MakeStoredFrame(*image, layout, m_nPlanarConfiguration != 0 ? 1 : 0,
                                     m_nBitsAllocated, frameSize);
    if (!bytes)
        return false;
    native->SetFrame(frame, bytes, frameSize);
    return true;
}

namespace {

// The JPEG stream of one frame (lossy with the data set's quality, or lossless).
bool EncodeJpegFrame(CDicomHeader& dataSet, MCImage& image, bool lossless, uint8_t** data,
                     uint32_t* length)
{
    StoredLayout layout = StoredLayout::None;
    int bits = 0;
    if (IsSingleSampleGrey(dataSet)) {
        bits = JpegGreyBits(dataSet.m_nBitsStored);
        layout = bits == 8 ? StoredLayout::Grey8 : StoredLayout::Grey16;
    } else if (dataSet.GetSamplesPerPixel() == 3) {
        bits = 24;
        layout = StoredLayout::Rgb;
    }
    if (layout == StoredLayout::None || !PrepareFrameImage(image, layout, dataSet, true))
        return false;
    // Lossless colour of a YBR_FULL data set is stored as Y, Cb, Cr; every other stream takes
    // the image's own interleaved samples (the lossy process makes its own YCbCr).
    BufferHolder ybr;
    const uint8_t* pixels = image.GetPixels();
    if (lossless && layout == StoredLayout::Rgb && dataSet.IsYbrFull()) {
        ybr.reset(MakeLayoutBuffer(image.m_pBuffer, StoredLayout::YbrFull, 0));
        if (!ybr)
            return false;
        pixels = MCImage::GetBufferPixels(ybr.get());
    }
    // Only the lossless process holds more than 12 bits.
    int quality = lossless || bits > 12 ? 0 : std::min<int>(dataSet.m_nCompressionQuality, 100);
    return EncodeJpegBuffer(pixels, image.GetWidth(), image.GetHeight(), bits, quality, data, length);
}

bool EncodeJpeg2000Frame(CDicomHeader& dataSet, MCImage& image, bool lossless, uint8_t** data,
                         uint32_t* length)
{
    Jpeg2000Frame frame;
    StoredLayout layout = StoredLayout::None;
    if (IsSingleSampleGrey(dataSet)) {
        layout = dataSet.m_nBitsAllocated == 8 ? StoredLayout::Grey8 : StoredLayout::Grey16;
        frame.precision = layout == StoredLayout::Grey8 ? 8 : 16;
        frame.isSigned = layout == StoredLayout::Grey16 && dataSet.IsSignedPixelRepresentation();
    } else if (dataSet.GetSamplesPerPixel() == 3) {
        layout = StoredLayout::Rgb;
        frame.components = 3;
    }
    if (layout == StoredLayout::None || !PrepareFrameImage(image, layout, dataSet, true))
        return false;
    frame.pixels = image.GetPixels();
    frame.width = image.GetWidth();
    frame.height = image.GetHeight();
    const int rate = lossless ? 100 : dataSet.m_nCompressionQuality;
    return EncodeJpeg2000Buffer(frame, rate, dataSet.m_nJpeg2000Format, data, length);
}

} // namespace

namespace {

using FrameEncoder = bool (*)(CDicomHeader& dataSet, MCImage& image, bool lossless, uint8_t** data,
                              uint32_t* length);

bool RecodeEncodedFrame(CDicomHeader& dataSet, CDicomTag* pixelData, uint32_t frame,
                        MCImage* image, FrameEncoder encode, bool lossless)
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!pixelData || !image || !encode(dataSet, *image, lossless, &data, &length))
        return false;
    return StoreEncodedFrame(pixelData, dataSet.m_nFrames, frame, data, length);
}

} // namespace

bool CDicomHeader::RecodeJpegFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image)
{
    return RecodeEncodedFrame(*this, pixelData, frame, image, EncodeJpegFrame, false);
}

bool CDicomHeader::RecodeJpegLosslessFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image)
{
    return RecodeEncodedFrame(*this, pixelData, frame, image, EncodeJpegFrame, true);
}

bool CDicomHeader::RecodeJpeg2000LossyFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image)
{
    return RecodeEncodedFrame(*this, pixelData, frame, image, EncodeJpeg2000Frame, false);
}

bool CDicomHeader::RecodeJpeg2000LosslessFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image)
{
    return RecodeEncodedFrame(*this, pixelData, frame, image, EncodeJpeg2000Frame, true);
}

bool CDicomHeader::RecodeRleFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image)
{
    if (!pixelData || !image)
        return false;
    // RLE holds 8- or 16-bit byte planes; colour always as three planes.
    StoredLayout layout = StoredLayout::None;
    if (IsSingleSampleGrey(*this) && (m_nBitsAllocated == 8 || m_nBitsAllocated == 16))
        layout = m_nBitsAllocated == 8 ? StoredLayout::Grey8 : StoredLayout::Grey16;
    else if (GetSamplesPerPixel() == 1 && IsPaletteColor() && (m_nBitsAllocated == 8 || m_nBitsAllocated == 16))
        layout = StoredLayout::Indexed;
    else if (GetSamplesPerPixel() == 3 && IsRgb())
        layout = StoredLayout::Rgb;
    else if (GetSamplesPerPixel() == 3 && IsYbrFull())
        layout = StoredLayout::YbrFull;
    if (layout == StoredLayout::None || !PrepareFrameImage(*image, layout, *this, true))
        return false;
    const bool colour = layout == StoredLayout::Rgb || layout == StoredLayout::YbrFull;
    BufferHolder planes;
    if (colour) {
        planes.reset(MakeLayoutBuffer(image->m_pBuffer, layout, 1));
        if (!planes)
            return false;
    }
    uint32_t length = 0;
    uint8_t* fragment = EncodeRleFragment(colour ? planes.get() : image->m_pBuffer, colour, &length);
    if (!fragment)
        return false;
    return StoreEncodedFrame(pixelData, m_nFrames, frame, fragment, length);
}
