// Native frames from frame images: the preparation every write-back shares (size, depth,
// layout) and the builders of the native pixel-data element, one per photometric
// interpretation.
#include "pixel/PixelWriteBack.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PackedFrames.h"
#include "dicom/Photometric.h"
#include "pixel/EncodedFragments.h"
#include "pixel/MCImage.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Two places depend on this: StoredFrameSize demands Bits Allocated 8 for these layouts, and
// StoredFrameBytes::Make converts them through MakeLayoutBuffer. A colour layout left out here
// would have its prepared pixels handed out unconverted.
bool IsColourLayout(StoredLayout layout)
{
    switch (layout) {
    case StoredLayout::Rgb:
    case StoredLayout::Argb:
    case StoredLayout::Rgba:
    case StoredLayout::Cmyk:
    case StoredLayout::YbrFull:
    case StoredLayout::YbrFull422:
    case StoredLayout::YbrPartial422:
        return true;
    default:
        return false;
    }
}

bool HasSize(const MCImage& image, uint32_t columns, uint32_t rows)
{
    return uint32_t(image.GetWidth()) == columns && uint32_t(image.GetHeight()) == rows;
}

// Installs another buffer in the image (the image takes it over); false for null.
bool Install(MCImage& image, ImageBuffer* buffer)
{
    if (!buffer)
        return false;
    image = MCImage(buffer);
    return image.m_pBuffer != nullptr;
}

// Indices of the width the data set stores: 8-bit indices are widened (same table) for Bits
// Allocated 16; wider indices cannot be narrowed to 8 bits.
bool MatchIndexWidth(MCImage& image, int bitsAllocated)
{
    const int bits = image.m_pBuffer ? image.m_pBuffer->bits : 0;
    if (bits == bitsAllocated)
        return true;
    if (bits == 8 && bitsAllocated == 16)
        return Install(image, MCImage::ToIndexed16Buffer(image.m_pBuffer));
    return false;
}

// Brings the pixels only to the depth the layout conversion starts from, not to the layout itself:
// the YBR forms become 24-bit RGB here and CMYK 32-bit RGB, and MakeLayoutBuffer turns them into
// their components later.
bool ConvertDepth(MCImage& image, StoredLayout layout, int bitsAllocated)
{
    switch (layout) {
    case StoredLayout::Grey8:
    case StoredLayout::Grey16:
        return ConvertToStoredGrey(image, layout == StoredLayout::Grey8);
    case StoredLayout::Rgb:
    case StoredLayout::YbrFull:
    case StoredLayout::YbrFull422:
    case StoredLayout::YbrPartial422:
        return image.ConvertToRgb24() != 0;
    case StoredLayout::Argb:
    case StoredLayout::Rgba:
    case StoredLayout::Cmyk:
        return image.ConvertToRgb32() != 0;
    case StoredLayout::Indexed:
        // ConvertToIndexed is not told a width, so the width is matched afterwards: an 8-bit
        // result is widened for Bits Allocated 16, while a 16-bit one fails for Bits Allocated 8.
        return image.ConvertToIndexed() != 0 && MatchIndexWidth(image, bitsAllocated);
    case StoredLayout::None:
        break;
    }
    return false;
}

// PrepareFrameImage checks its result against this, so it must agree with ConvertDepth case by
// case. Grey16 is 16 even for Bits Allocated 12, because the packing happens only in
// MakeStoredFrame.
int ExpectedDepth(StoredLayout layout, int bitsAllocated)
{
    switch (layout) {
    case StoredLayout::Grey8: return 8;
    case StoredLayout::Grey16: return 16;
    case StoredLayout::Rgb:
    case StoredLayout::YbrFull:
    case StoredLayout::YbrFull422:
    case StoredLayout::YbrPartial422: return 24;
    case StoredLayout::Argb:
    case StoredLayout::Rgba:
    case StoredLayout::Cmyk: return 32;
    case StoredLayout::Indexed: return bitsAllocated;
    case StoredLayout::None: break;
    }
    return 0;
}

} // namespace

ImageBuffer* MakeLayoutBuffer(const ImageBuffer* buffer, StoredLayout layout, int planar)
{
    switch (layout) {
    case StoredLayout::Rgb: return MCImage::RgbLayoutBuffer(buffer, planar);
    case StoredLayout::Argb: return MCImage::ArgbLayoutBuffer(buffer, planar);
    case StoredLayout::Rgba: return MCImage::RgbaLayoutBuffer(buffer, planar);
    case StoredLayout::Cmyk: return MCImage::CmykLayoutBuffer(buffer, planar);
    case StoredLayout::YbrFull: return MCImage::YbrFullLayoutBuffer(buffer, planar);
    case StoredLayout::YbrFull422: return MCImage::YbrFull422LayoutBuffer(buffer, 0);
    case StoredLayout::YbrPartial422: return MCImage::YbrPartial422LayoutBuffer(buffer, 0);
    default: return nullptr;
    }
}

namespace {

// The builders' common loop: a copy of every image, prepared, laid out and appended.
bool BuildFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData,
                 StoredLayout layout)
{
    if (!source || !pixelData)
        return false;
    const uint64_t frameSize = StoredFrameSize(*source, layout);
    // Size 0 covers an empty frame, a layout that does not go with Bits Allocated and a frame
    // beyond 32 bits. More images than frames are accepted; the surplus is not read.
    if (frameSize == 0 || images.size() < source->m_nFrames)
        return false;
    const int planar = source->m_nPlanarConfiguration != 0 ? 1 : 0;
    for (uint32_t i = 0; i < source->m_nFrames; ++i) {
        if (!images[i] || !images[i]->m_pBuffer)
            return false;
        // Preparation converts and resizes in place, so working on the caller's image would change
        // its depth and size.
        MCImage copy(*images[i]);
        if (!PrepareFrameImage(copy, layout, *source, false))
            return false;
        uint8_t* frame = MakeStoredFrame(copy, layout, planar, source->m_nBitsAllocated, frameSize);
        if (!frame)
            return false;
        // The current frame count as index appends the frame. The buffer is not freed here, as it
        // now belongs to the element, and the cast loses nothing because StoredFrameSize returns
        // at most 0xFFFFFFFF.
        pixelData->SetFrame(pixelData->GetFrameCount(), frame, uint32_t(frameSize));
    }
    return true;
}

} // namespace

// Bits Allocated counts for monochrome data only. An RGB data set with 16 bits still gets Rgb here
// and is turned down later, when StoredFrameSize returns 0 for it.
StoredLayout NativeLayoutFor(const CDicomHeader& dataSet)
{
    const CPhotometricQuery photometric(dataSet);
    if (photometric.IsMonochrome1() || photometric.IsMonochrome2()) {
        switch (dataSet.m_nBitsAllocated) {
        case 8: return StoredLayout::Grey8;
        case 12:
        case 16: return StoredLayout::Grey16;
        default: return StoredLayout::None;
        }
    }
    if (photometric.IsRgb())
        return StoredLayout::Rgb;
    if (photometric.IsArgb())
        return StoredLayout::Argb;
    if (photometric.IsRgba())
        return StoredLayout::Rgba;
    if (photometric.IsCmyk())
        return StoredLayout::Cmyk;
    if (photometric.IsYbrFull() || photometric.IsYbrIct())
        return StoredLayout::YbrFull;
    if (photometric.IsYbrFull422())
        return StoredLayout::YbrFull422;
    if (photometric.IsYbrPartial422())
        return StoredLayout::YbrPartial422;
    if (photometric.IsPaletteColor())
        return StoredLayout::Indexed;
    return StoredLayout::None;
}

// For 512 x 512 pixels, grey takes 262144 bytes with 8 bits, 393216 with 12 and 524288 with 16,
// and RGB takes 786432.
uint64_t StoredFrameSize(const CDicomHeader& dataSet, StoredLayout layout)
{
    // Widened before the multiplication, so that large dimensions do not wrap at 32 bits.
    const uint64_t pixels = uint64_t(dataSet.m_nRows) * dataSet.m_nColumns;
    const int bitsAllocated = dataSet.m_nBitsAllocated;
    uint64_t size = 0;
    if (IsColourLayout(layout) && bitsAllocated != 8)
        return 0;
    switch (layout) {
    case StoredLayout::Grey8:
    case StoredLayout::Grey16:
        if (bitsAllocated == 8 || bitsAllocated == 12 || bitsAllocated == 16)
            size = packedframes::BytesForBits(pixels * uint64_t(bitsAllocated));
        break;
    case StoredLayout::Rgb:
    case StoredLayout::YbrFull: size = 3 * pixels; break;
    case StoredLayout::Argb:
    case StoredLayout::Rgba:
    case StoredLayout::Cmyk: size = 4 * pixels; break;
    // Two bytes a pixel: the size by which the reader cuts 4:2:2 frames apart.
    case StoredLayout::YbrFull422:
    case StoredLayout::YbrPartial422: size = 2 * pixels; break;
    case StoredLayout::Indexed:
        // A negative value would become a huge factor in the cast to uint64_t.
        if (bitsAllocated > 0)
            size = packedframes::BytesForBits(uint64_t(dataSet.GetSamplesPerPixel()) * uint64_t(bitsAllocated) * pixels);
        break;
    case StoredLayout::None: break;
    }
    // Frame lengths are passed on as uint32_t, so a larger size becomes 0, which the builders
    // treat as failure, instead of being cut. 40000 x 40000 RGB pixels need 4800000000 bytes, more
    // than 4294967295, and give 0.
    return size <= 0xFFFFFFFFu ? size : 0;
}

bool PrepareFrameImage(MCImage& image, StoredLayout layout, const CDicomHeader& dataSet,
                       bool resizeFirst)
{
    if (!image.m_pBuffer || layout == StoredLayout::None)
        return false;
    const uint32_t columns = dataSet.m_nColumns;
    const uint32_t rows = dataSet.m_nRows;
    // Resize takes the dimensions as int, where values above 0x7FFFFFFF do not fit.
    if (columns == 0 || rows == 0 || columns > 0x7FFFFFFF || rows > 0x7FFFFFFF)
        return false;
    // Indices are resized with method 0 (nearest), since blending them would name unrelated
    // colours: the mean of indices 10 and 20 is 15, whose table entry need not lie between the
    // two.
    const int method = layout == StoredLayout::Indexed ? 0 : FrameResizeMethod(dataSet);
    // Runs on one side of the depth conversion only, as resizeFirst says. An image that already
    // has the right size is not resampled, so its values are not touched by this step.
    const auto fit = [&] { return HasSize(image, columns, rows) || image.Resize(int(columns), int(rows), method); };
    if (resizeFirst && !fit())
        return false;
    if (!ConvertDepth(image, layout, dataSet.m_nBitsAllocated))
        return false;
    if (!resizeFirst && !fit())
        return false;
    // The depth is checked even after every step has reported success, because the code that
    // stores the frame reads the pixels by it.
    return image.m_pBuffer && image.m_pBuffer->bits == ExpectedDepth(layout, dataSet.m_nBitsAllocated);
}

StoredFrameBytes::~StoredFrameBytes()
{
    // Null unless a colour layout was converted; grey and indexed bytes belong to the image and
    // are not freed here.
    std::free(m_pConverted);
}

// For grey and indexed layouts Data() points into the prepared image, which must outlive this
// object's use and keep its buffer. For colour layouts it points into the converted buffer, valid
// until the next Make or the destructor.
bool StoredFrameBytes::Make(const MCImage& prepared, StoredLayout layout, int planar)
{
    // Dropping the earlier result first means that a failed call leaves null data and size 0, not
    // the previous frame, and that the old buffer is not freed twice.
    std::free(m_pConverted);
    m_pConverted = nullptr;
    m_pData = nullptr;
    m_nSize = 0;
    const ImageBuffer* buffer = prepared.m_pBuffer;
    if (!buffer)
        return false;
    if (IsColourLayout(layout)) {
        ImageBuffer* converted = MakeLayoutBuffer(buffer, layout, planar);
        if (!converted)
            return false;
        m_pConverted = converted;
        buffer = converted;
    } else if (layout == StoredLayout::None) {
        return false;
    }
    m_pData = MCImage::GetBufferPixels(buffer);
    m_nSize = buffer->pixelBytes;
    return true;
}

uint8_t* MakeStoredFrame(const MCImage& prepared, StoredLayout layout, int planar,
                         int bitsAllocated, uint64_t frameSize)
{
    // The SIZE_MAX test matters where size_t is narrower than 64 bits: the casts below would cut
    // the size there.
    if (frameSize == 0 || frameSize > SIZE_MAX)
        return nullptr;
    const ImageBuffer* buffer = prepared.m_pBuffer;
    // Packed grey has its own path because the image holds 16-bit words, not the bytes to be
    // stored.
    if (layout == StoredLayout::Grey16 && bitsAllocated == 12) {
        const uint64_t pixels = buffer ? uint64_t(prepared.GetWidth()) * uint64_t(prepared.GetHeight()) : 0;
        // Checks both ends: the pixels must fill the frame, or the packer would pad it with zeros,
        // and the buffer must hold the two bytes per pixel that the packer reads. Four pixels fill
        // 6 frame bytes and need 8 image bytes.
        if (!buffer || buffer->bits != 16 || packedframes::BytesForBits(pixels * 12) < frameSize || buffer->pixelBytes < pixels * 2)
            return nullptr;
        auto* frame = static_cast<uint8_t*>(std::malloc(size_t(frameSize)));
        if (frame)
            PackSamples12(MCImage::GetBufferPixels(buffer), pixels, frame, frameSize);
        return frame;
    }
    StoredFrameBytes bytes;
    // The frame's size is the data set's; the bytes come from the converted image and never
    // from beyond it.
    if (!bytes.Make(prepared, layout, planar) || bytes.Size() < frameSize)
        return nullptr;
    // The frame needs its own memory: the converted buffer is freed with bytes on return, and grey
    // or indexed data still belongs to the image.
    auto* frame = static_cast<uint8_t*>(std::malloc(size_t(frameSize)));
    if (frame)
        std::memcpy(frame, bytes.Data(), size_t(frameSize));
    return frame;
}

// Samples 0x123 and 0x456 become the bytes 0x23, 0x61, 0x45: the middle byte holds the high four
// bits of the first sample below the low four bits of the second.
void PackSamples12(const uint8_t* words, uint64_t count, uint8_t* out, uint64_t outBytes)
{
    // Samples past the end read as 0, so the missing partner of an odd last pixel is not fetched
    // from beyond the buffer.
    const auto sample = [words, count](uint64_t i) -> uint32_t {
        return i < count ? uint32_t(byteorder::LoadLE16(words + 2 * i)) : 0;
    };
    for (uint64_t pair = 0; 3 * pair < outBytes; ++pair) {
        const uint32_t a = sample(2 * pair);
        const uint32_t b = sample(2 * pair + 1);
        // Bits above the low 12 are lost in both samples: the mask removes them from a, the cast
        // to a byte from b, so 0xF456 packs like 0x456.
        const uint8_t packed[3] = {uint8_t(a & 0xFF), uint8_t(((a >> 8) & 0x0F) | (b << 4)), uint8_t(b >> 4)};
        const uint64_t at = 3 * pair;
        // The last group is cut to the room left. With outBytes 4 the second pair writes one byte,
        // the low byte of the third sample.
        std::memcpy(out + at, packed, size_t(std::min<uint64_t>(3, outBytes - at)));
    }
}

// This builder and the colour ones below only fix the layout. None compares it with the source's
// photometric interpretation, so the right choice rests with the caller.
bool BuildRgbFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData)
{
    return BuildFrames(source, images, pixelData, StoredLayout::Rgb);
}

bool BuildArgbFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData)
{
    return BuildFrames(source, images, pixelData, StoredLayout::Argb);
}

bool BuildCmykFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData)
{
    return BuildFrames(source, images, pixelData, StoredLayout::Cmyk);
}

bool BuildYbrFullFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData)
{
    return BuildFrames(source, images, pixelData, StoredLayout::YbrFull);
}

bool BuildYbrFull422Frames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData)
{
    return BuildFrames(source, images, pixelData, StoredLayout::YbrFull422);
}

bool BuildYbrPartial422Frames(CDicomHeader* source, const FrameImageList& images,
                              CDicomTag7FE0* pixelData)
{
    return BuildFrames(source, images, pixelData, StoredLayout::YbrPartial422);
}

bool BuildMonochromeFrames(CDicomHeader* source, const FrameImageList& images,
                           CDicomTag7FE0* pixelData)
{
    if (!source || !pixelData)
        return false;
    const int bitsAllocated = source->m_nBitsAllocated;
    // Frames of less than one byte fail, even when there are 0 frames to build. The clamp keeps a
    // negative Bits Allocated from becoming a huge factor in the cast.
    if (uint64_t(source->m_nRows) * source->m_nColumns * uint64_t(std::max(bitsAllocated, 0)) <= 7)
        return false;
    // Decided before the width check, so 0 frames succeed even with a Bits Allocated of 32, which
    // would fail with a frame to store.
    if (source->m_nFrames == 0)
        return true;
    // Frames of any other width would be appended as nothing and the data set left short.
    if (bitsAllocated != 8 && bitsAllocated != 12 && bitsAllocated != 16)
        return false;
    return BuildFrames(source, images, pixelData,
                       bitsAllocated == 8 ? StoredLayout::Grey8 : StoredLayout::Grey16);
}

bool BuildPaletteColorFrames(CDicomHeader* source, const FrameImageList& images,
                             CDicomTag7FE0* pixelData)
{
    if (!source || !pixelData)
        return false;
    const uint64_t frameSize = StoredFrameSize(*source, StoredLayout::Indexed);
    if (frameSize == 0 || images.size() < source->m_nFrames)
        return false;
    // A failure at one frame leaves the images before it already indexed and resized, and its own
    // image possibly half converted.
    for (uint32_t i = 0; i < source->m_nFrames; ++i) {
        // The caller's images become the indexed images that are stored.
        if (!images[i] || !PrepareFrameImage(*images[i], StoredLayout::Indexed, *source, false))
            return false;
        uint8_t* frame = MakeStoredFrame(*images[i], StoredLayout::Indexed, 0, source->m_nBitsAllocated, frameSize);
        if (!frame)
            return false;
        pixelData->SetFrame(pixelData->GetFrameCount(), frame, uint32_t(frameSize));
    }
    // Comes after the loop, since the first image is sure to be indexed only once it has been
    // prepared. The tables go into source, not pixelData, and the indices of later frames are read
    // against them too. An empty image list passes null, so unlike BuildMonochromeFrames this
    // returns false for it.
    return WritePaletteColorLuts(source, images.empty() ? nullptr : images[0]);
}
