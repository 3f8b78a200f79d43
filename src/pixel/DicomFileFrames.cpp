// The frame image cache of CDicomFile: the table of decoded frame images, the decoding of one
// frame or of all frames (in parallel), the value range and window of the last decode, and
// the pixel value attributes those read.
#include "pixel/DicomFile.h"

#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PackedFrames.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/FrameDecoder.h"
#include "pixel/MCImage.h"
#include "platform/ByteOrder.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace {

// How a pixel value attribute of another VR reads a 2-byte value.
enum class TwoByteForm { Unsigned, Signed };

// A pixel value attribute: US unsigned 16-bit, SS signed 16-bit; any other VR by its length
// (2 bytes as the form says, 4 bytes signed 32-bit).
bool ReadPixelValue(const CDicomTag* element, TwoByteForm twoBytes, int& value)
{
    if (!element)
        return false;
    const uint32_t length = element->m_Data.GetHeldLength();
    const uint8_t* bytes = element->m_Data.m_pValue;
    const QString vr = element->GetTagVR();
    if (vr == QLatin1String("US") || vr == QLatin1String("SS")) {
        if (length < 2)
            return false;
        value = vr == QLatin1String("US") ? int(byteorder::LoadNative<uint16_t>(bytes)) : int(byteorder::LoadNative<int16_t>(bytes));
        return true;
    }
    if (length == 2) {
        value = twoBytes == TwoByteForm::Unsigned ? int(byteorder::LoadNative<uint16_t>(bytes)) : int(byteorder::LoadNative<int16_t>(bytes));
        return true;
    }
    if (length == 4) {
        value = byteorder::LoadNative<int32_t>(bytes);
        return true;
    }
    return false;
}

bool IsNoneCompression(const char* name)
{
    return FrameCodecFor(name) == FrameCodec::Native;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pixel value attributes and frame sizes

bool CDicomFile::GetPixelPaddingValue(int& value) const
{
    return ReadPixelValue(FindTag(0x0028, 0x0120), TwoByteForm::Unsigned, value);
}

bool CDicomFile::GetSmallestPixelValue(int& value) const
{
    const CDicomTag* element = FindTag(0x0028, 0x0106);
    if (!element)
        element = FindTag(0x0028, 0x0104);
    return ReadPixelValue(element, TwoByteForm::Signed, value);
}

bool CDicomFile::GetLargestPixelValue(int& value) const
{
    const CDicomTag* element = FindTag(0x0028, 0x0107);
    if (!element)
        element = FindTag(0x0028, 0x0105);
    return ReadPixelValue(element, TwoByteForm::Unsigned, value);
}

uint64_t CDicomFile::GetFrameBufferSize() const
{
    const uint64_t bits = m_nBitsAllocated > 0 ? uint64_t(m_nBitsAllocated) : 0;
    const uint64_t samples = m_nSamplesPerPixel > 0 ? uint64_t(m_nSamplesPerPixel) : 1;
    uint64_t size = uint64_t(m_nRows) * m_nColumns * bits * samples / 8;
    if (samples == 1 && !IsMonochrome1() && !IsMonochrome2() && !IsPaletteColor())
        size *= 3;
    return size;
}

FrameShape CDicomFile::GetFrameShape() const
{
    FrameShape shape;
    shape.columns = m_nColumns;
    shape.rows = m_nRows;
    shape.samplesPerPixel = m_nSamplesPerPixel > 0 ? uint32_t(m_nSamplesPerPixel) : 1;
    shape.bitsAllocated = m_nBitsAllocated;
    shape.bitsStored = m_nBitsStored;
    shape.isSigned = IsSignedPixelRepresentation();
    shape.pixelCount = uint64_t(m_nRows) * m_nColumns;
    shape.frameBytes = GetFrameBufferSize();
    return shape;
}

bool CDicomFile::GetEncapsulatedFrame(uint32_t frame, CFrameStream& stream) const
{
    const CDicomTag* pixelData = FindTag(0x7FE0, 0x0010);
    FragmentRange range;
    return pixelData && CFragmentGrouping::FindFrame(pixelData, m_nFrames, frame, range)
           && stream.Assign(pixelData, range);
}

// ---------------------------------------------------------------------------------------------
// Range and window

void CDicomFile::ScanMinMax8(const uint8_t* bytes, uint64_t byteCount, int32_t& max, int32_t& min,
                             bool& isSigned)
{
    const PixelRange range = ScanRange8(bytes, byteCount, ReadRangeSettings(*this));
    max = range.maximum;
    min = range.minimum;
    isSigned = range.isSigned;
    m_nMinValue = min;
    m_nMaxValue = max;
}

void CDicomFile::ScanMinMax16(const uint16_t* values, uint64_t byteCount, int32_t& max,
                              int32_t& min, bool& isSigned)
{
    const PixelRange range = ScanRange16(values, byteCount / 2, ReadRangeSettings(*this));
    max = range.maximum;
    min = range.minimum;
    isSigned = range.isSigned;
    m_nMinValue = min;
    m_nMaxValue = max;
}

void CDicomFile::SetWindowFromRange(int32_t max, int32_t min)
{
    m_Window = WindowFromRange(max, min, ReadWindowSettings(*this));
}

// ---------------------------------------------------------------------------------------------
// The frame image table

void CDicomFile::LimitFramesToPixelData()
{
    uint64_t held = 1;  // without pixel data (or a description of its frames) nothing more
    if (const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(FindTag(0x7FE0, 0x0010))) {
        const uint64_t frameSize = packedframes::BytesForBits(GetNativeFrameBits());
        if (!pixelData->m_Children.empty())
            held = pixelData->m_Children.size() - 1;  // each frame takes a fragment at least
        else if ((pixelData->GetFrameCount() != 0 || m_bNativePixelDataDeferred) && frameSize != 0)
            held = std::max<uint64_t>(pixelData->GetFrameCount(), pixelData->GetLength() / frameSize);
    }
    held = std::max<uint64_t>(held, 1);
    if (m_nFrames <= held)
        return;
    // As a JPEG file that holds fewer frames than it declares goes on with those it holds.
    CDicomTag count(0x0028, 0x0008, QString::number(held), QString());
    count.NormalizeTagValue();
    InsertTag(&count);
    m_nFrames = uint32_t(held);
}

bool CDicomFile::MakeFrameTable(uint32_t entries)
{
    DeleteFrameImages();
    try {
        m_FrameImages.resize(entries);
    } catch (const std::bad_alloc&) {
        m_FrameImages.clear();
        return false;
    }
    return true;
}

MCImage* CDicomFile::EntryImage(uint32_t frame) const
{
    return frame < m_FrameImages.size() ? m_FrameImages[frame].Image() : nullptr;
}

void CDicomFile::OwnFrameImage(uint32_t frame, MCImage* image)
{
    FrameImageEntry& entry = m_FrameImages[frame];
    entry.owned.reset(image);
    entry.takenOver = nullptr;
}

void CDicomFile::DropFrameImage(uint32_t frame)
{
    if (frame < m_FrameImages.size())
        OwnFrameImage(frame, nullptr);
}

MCImage* CDicomFile::PeekFrameImage(uint32_t frame) const
{
    return EntryImage(frame);
}

std::vector<MCImage*> CDicomFile::GetFrameImageList() const
{
    std::vector<MCImage*> images;
    images.reserve(m_FrameImages.size());
    for (const FrameImageEntry& entry : m_FrameImages)
        images.push_back(entry.Image());
    return images;
}

MCImage* CDicomFile::GetFrameImage(uint32_t frame)
{
    if (m_FrameImages.empty() && (m_nFrames == 0 || !MakeFrameTable(m_nFrames)))
        return nullptr;
    if (frame >= m_nFrames || frame >= m_FrameImages.size())
        return nullptr;
    if (!EntryImage(frame))
        DecodeFrame(frame);
    return EntryImage(frame);
}

std::unique_ptr<MCImage> CDicomFile::TakeFrameImage(uint32_t frame)
{
    if (!GetFrameImage(frame))
        return nullptr;
    FrameImageEntry& entry = m_FrameImages[frame];
    if (!entry.owned)
        return nullptr;  // another caller holds it
    std::unique_ptr<MCImage> taken = std::move(entry.owned);
    entry.takenOver = m_bOnDemand ? nullptr : taken.get();
    return taken;
}

bool CDicomFile::AdoptFrameImage(uint32_t frame, std::unique_ptr<MCImage> image)
{
    if (m_FrameImages.empty() && !MakeFrameTable(m_nFrames))
        return false;
    if (frame >= m_FrameImages.size())
        return false;
    OwnFrameImage(frame, image.release());
    return true;
}

void CDicomFile::StoreFrameResult(uint32_t frame, FrameImageResult& result)
{
    if (!result.image)
        return;
    OwnFrameImage(frame, result.image);
    result.image = nullptr;
    if (result.scanned) {
        m_nMinValue = result.range.minimum;
        m_nMaxValue = result.range.maximum;
    }
    m_Window = result.window;
    if (result.jpeg2000Format >= 0)
        m_nJpeg2000Format = result.jpeg2000Format;
}

bool CDicomFile::DecodeFrame(uint32_t frame)
{
    if (m_FrameImages.empty() || m_nFrames == 0 || frame >= m_nFrames
        || frame >= m_FrameImages.size())
        return false;
    if (EntryImage(frame))
        return true;  // never replace (and so leak or free) an image a caller may hold
    if (IsNoneCompression(CompressionName) && m_bOnDemand && !m_bKeepPixelData
        && !FindTag(0x7FE0, 0x0010))
        return DecodeNativeFrameFromFile(frame);
    FrameImageResult result = CFrameDecoder(*this).Decode(frame);
    StoreFrameResult(frame, result);
    return EntryImage(frame) != nullptr;
}

// The pixel data of a single native frame was dropped at load: read the file again and decode
// the frame from that copy, leaving this data set as it is.
bool CDicomFile::DecodeNativeFrameFromFile(uint32_t frame)
{
    CDicomFile reread;
    if (!reread.Load(m_strFilePath, false) || !reread.FindTag(0x7FE0, 0x0010))
        return false;
    FrameImageResult result = CFrameDecoder(reread).Decode(frame);
    StoreFrameResult(frame, result);
    return EntryImage(frame) != nullptr;
}

void CDicomFile::ReleaseFrameImages()
{
    m_bDecodeOnLoad = false;
    m_bKeepPixelData = true;
    m_bOnDemand = true;
    for (uint32_t frame = 0; frame < GetFrameTableSize(); ++frame)
        DropFrameImage(frame);
}

bool CDicomFile::DecodeAllFrames()
{
    DeleteFrameImages();
    // A JPEG file whose pixel data holds fewer frames than it declares goes on with the frames
    // it holds.
    if (FrameCodecFor(CompressionName) == FrameCodec::Jpeg && !m_bFirstFrameOnly && m_nFrames > 1) {
        const size_t held = CFragmentGrouping::Group(FindTag(0x7FE0, 0x0010), m_nFrames).size();
        if (held > 0 && held < m_nFrames) {
            CDicomTag count(0x0028, 0x0008, QString::number(held), QString());
            count.NormalizeTagValue();
            InsertTag(&count);
        }
    }
    const uint32_t frames = m_bFirstFrameOnly ? 1 : m_nFrames;
    if (m_nFrames > 0 && MakeFrameTable(m_nFrames) && FrameCodecFor(CompressionName) != FrameCodec::Unsupported) {
        const CFrameDecoder decoder(*this);
        std::vector<FrameImageResult> results(frames);
        tbb::parallel_for(tbb::blocked_range<uint32_t>(0, frames, 1),
                          [&](const tbb::blocked_range<uint32_t>& range) {
                              for (uint32_t i = range.begin(); i != range.end(); ++i)
                                  results[i] = decoder.Decode(i);
                          });
        // In frame order, so that the range and window are those of the last frame decoded.
        for (uint32_t i = 0; i < frames; ++i)
            StoreFrameResult(i, results[i]);
        CorrectPixelAspect();
    }
    if (m_bDecodeOnLoad)
        CheckCompletion(frames);
    return true;
}

void CDicomFile::CorrectPixelAspect()
{
    const double ratio = m_dPixelAspect;
    if (ratio == 0 || ratio == 1 || !std::isfinite(ratio) || ratio < 0)
        return;
    const int method = IsPaletteColor() ? 0 : 1;
    tbb::parallel_for(size_t(0), m_FrameImages.size(), [&](size_t i) {
        MCImage* image = m_FrameImages[i].Image();
        if (!image || !image->m_pBuffer || image->m_pBuffer->pixelAspectRatio != 0)
            return;
        const double width = image->m_pBuffer->width;
        const double height = image->m_pBuffer->height;
        const double newWidth = ratio > 1 ? width : std::trunc(width / ratio + 0.5);
        const double newHeight = ratio > 1 ? std::trunc(height * ratio + 0.5) : height;
        if (newWidth < 1 || newHeight < 1 || newWidth * newHeight > double(kMaxImagePixelBytes))
            return;  // a ratio no image can follow: the frame keeps its own shape
        ImageBuffer* resized = MCImage::ResizeBuffer(image->m_pBuffer, int(newWidth), int(newHeight), method);
        if (!resized)
            return;
        image->AdoptBuffer(resized);
    });
}

// In decode-on-load mode the images replace the pixel data only when every frame has one;
// otherwise the file keeps its pixel data and goes on decoding on demand.
void CDicomFile::CheckCompletion(uint32_t frames)
{
    bool complete = true;
    for (uint32_t i = 0; i < frames; ++i) {
        const MCImage* image = GetFrameImage(i);
        if (!image || !image->m_pBuffer || !image->GetPixels()) {
            complete = false;
            break;
        }
    }
    if (!complete) {
        ReleaseFrameImages();
        m_bDecodeOnLoad = false;
    } else if (frames > 0 && !m_bFirstFrameOnly) {
        RemoveTag(0x7FE0, 0x0010);
    }
}
