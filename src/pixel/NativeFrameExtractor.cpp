/*
 * Turns the bytes of one frame into 8-bit grey, three-sample or four-sample pixels, or into 16-bit
 * single-sample values. FromDataSet collects the layout, and the constructor chooses one 8-bit
 * rule from it; the size queries and the extraction both follow that rule, so they must be changed
 * together. Extract8 and Extract16 check the input length, allocate with malloc and hand over to
 * the Into variants, which repeat the checks for callers that bring their own buffer. An extractor
 * is not changed by extracting.
 */
#include "pixel/NativeFrameExtractor.h"

#include "dicom/DicomHeader.h"
#include "pixel/FrameDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint8_t ClampToByte(double value)
{
    // Truncation toward zero first, then the clamp: -0.5 gives 0 and 255.9 gives 255.
    const int truncated = static_cast<int>(value);
    return static_cast<uint8_t>(std::clamp(truncated, 0, 255));
}

uint8_t ClampToByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Uses the weights of YbrFullToRgb but takes no 128 off cb and cr. For y 100, cb 0 and cr 100 it
// gives 240, 28 and 100.
void IctToRgb(int y, int cb, int cr, uint8_t* rgb)
{
    rgb[0] = ClampToByte(y + 1.402 * cr);
    rgb[1] = ClampToByte(y - 0.34414 * cb - 0.71414 * cr);
    rgb[2] = ClampToByte(y + 1.772 * cb);
}

// The caller owns the block and releases it with free; null means that memory ran out.
uint8_t* Allocate(uint64_t size)
{
    // malloc(0) may return null; a frame without pixels still gets a block of its own.
    return static_cast<uint8_t*>(std::malloc(size ? size : 1));
}

PhotometricKind PhotometricOf(const CDicomHeader& dataSet)
{
    // The order of the native rules: it decides what an absent Photometric Interpretation is.
    if (dataSet.IsRgb())
        return PhotometricKind::Rgb;
    if (dataSet.IsArgb())
        return PhotometricKind::Argb;
    if (dataSet.IsYbrFull())
        return PhotometricKind::YbrFull;
    if (dataSet.IsYbrFull422())
        return PhotometricKind::YbrFull422;
    if (dataSet.IsYbrPartial422())
        return PhotometricKind::YbrPartial422;
    if (dataSet.IsYbrIct())
        return PhotometricKind::YbrIct;
    if (dataSet.IsCmyk())
        return PhotometricKind::Cmyk;
    if (dataSet.IsMonochrome1())
        return PhotometricKind::Monochrome1;
    if (dataSet.IsMonochrome2())
        return PhotometricKind::Monochrome2;
    if (dataSet.IsPaletteColor())
        return PhotometricKind::PaletteColor;
    // Other has no 8-bit rule for native, RLE or JPEG bytes, but JPEG 2000 still copies it as
    // three samples, and with one sample per pixel it can take the 16-bit path.
    return PhotometricKind::Other;
}

FrameBytesOrigin OriginOf(const CDicomHeader& dataSet)
{
    if (dataSet.IsJpegLossySyntax() || dataSet.IsJpegLosslessSyntax())
        return FrameBytesOrigin::Jpeg;
    if (dataSet.IsJpeg2000LosslessSyntax() || dataSet.IsJpeg2000LossySyntax())
        return FrameBytesOrigin::Jpeg2000;
    if (dataSet.IsRleSyntax())
        return FrameBytesOrigin::Rle;
    // Any syntax not matched above is handled as native bytes.
    return FrameBytesOrigin::Native;
}

// Palette colour counts as not coloured, because its pixels are single indices. HasRule16 relies
// on this to let such frames through.
bool IsColourKind(PhotometricKind kind)
{
    switch (kind) {
    case PhotometricKind::Rgb:
    case PhotometricKind::Argb:
    case PhotometricKind::YbrFull:
    case PhotometricKind::YbrFull422:
    case PhotometricKind::YbrPartial422:
    case PhotometricKind::YbrIct:
    case PhotometricKind::Cmyk:
        return true;
    default:
        return false;
    }
}

} // namespace

NativeFrameLayout NativeFrameLayout::FromDataSet(const CDicomHeader& dataSet)
{
    NativeFrameLayout layout;
    layout.rows = dataSet.m_nRows;
    layout.columns = dataSet.m_nColumns;
    layout.bitsAllocated = dataSet.m_nBitsAllocated;
    // A count of 0 is raised to 1, so it is handled as a single-sample image.
    layout.samplesPerPixel = std::max<int>(dataSet.m_nSamplesPerPixel, 1);
    layout.planarConfiguration = dataSet.m_nPlanarConfiguration;
    layout.photometric = PhotometricOf(dataSet);
    layout.origin = OriginOf(dataSet);
    return layout;
}

// y is an int because callers may pass it with the luma offset taken off, which can make it
// negative. The triple 76, 85, 255 gives 254.05, 0.10 and -0.20 before the clamp, so the pixel
// becomes 254, 0, 0.
void YbrFullToRgb(int y, int cb, int cr, uint8_t rgb[3])
{
    const double chromaBlue = cb - 128;
    const double chromaRed = cr - 128;
    rgb[0] = ClampToByte(y + 1.402 * chromaRed);
    rgb[1] = ClampToByte(y - 0.34414 * chromaBlue - 0.71414 * chromaRed);
    rgb[2] = ClampToByte(y + 1.772 * chromaBlue);
}

void ConvertYbrFullToRgb(uint8_t* triplets, uint64_t pixelCount)
{
    if (!triplets)
        return;
    for (uint64_t k = 0; k < pixelCount; ++k) {
        uint8_t* pixel = triplets + 3 * k;
        // Converting in place works because the three samples are passed by value, so all are read
        // before the first one is overwritten.
        YbrFullToRgb(pixel[0], pixel[1], pixel[2], pixel);
    }
}

// Returns a malloc block that the caller frees, or null if the allocation fails. With no samples
// it still asks for 2 bytes, so null keeps that one meaning.
uint16_t* UnpackPacked12(const uint8_t* packed, uint64_t packedBytes, uint64_t sampleCount)
{
    auto* values = static_cast<uint16_t*>(std::malloc(sampleCount ? sampleCount * 2 : 2));
    if (values)
        UnpackPacked12Into(packed, packedBytes, sampleCount, values);
    return values;
}

void UnpackPacked12Into(const uint8_t* packed, uint64_t packedBytes, uint64_t sampleCount,
                        uint16_t* values)
{
    // A null pointer counts as no bytes held, so every sample comes out as 0.
    const uint64_t held = packed ? packedBytes : 0;
    const auto byteAt = [packed, held](uint64_t index) -> int { return index < held ? packed[index] : 0; };
    // Whole pairs while all three bytes are held; the tail byte by byte, reading 0 past the end.
    const uint64_t pairs = sampleCount / 2;
    // Bounded by both the samples wanted and the bytes held, so the fast loop needs no checks of
    // its own.
    const uint64_t heldPairs = std::min(pairs, held / 3);
    for (uint64_t k = 0; k < heldPairs; ++k) {
        const uint8_t* b = packed + 3 * k;
        // Each three bytes hold two samples, with the middle byte shared: its low half tops the
        // first sample and its high half ends the second. Bytes 34 A2 7B in hex give 234 and 7BA.
        values[2 * k] = uint16_t(b[0] + 256 * (b[1] & 0x0F));
        values[2 * k + 1] = uint16_t(16 * b[2] + (b[1] >> 4));
    }
    // Handles the last sample of an odd count as well as samples whose bytes are partly or wholly
    // missing.
    for (uint64_t k = 2 * heldPairs; k < sampleCount; ++k) {
        const uint64_t at = 3 * (k / 2);
        if (k % 2 == 0)
            values[k] = uint16_t(byteAt(at) + 256 * (byteAt(at + 1) & 0x0F));
        else
            values[k] = uint16_t(16 * byteAt(at + 2) + (byteAt(at + 1) >> 4));
    }
}

NativeFrameExtractor::NativeFrameExtractor(const NativeFrameLayout& layout)
    : m_Layout(layout),
      m_nLumaOffset(layout.photometric == PhotometricKind::YbrPartial422 ? 16 : 0)
{
    // RLE segments hold one colour plane each, whatever the data set says.
    if (m_Layout.origin == FrameBytesOrigin::Rle)
        m_Layout.planarConfiguration = 1;
    // Must come after the planar configuration is forced for RLE, because the choice reads it from
    // m_Layout.
    m_Rule8 = ChooseRule8();
}

NativeFrameExtractor::Rule8 NativeFrameExtractor::ChooseRule8() const
{
    if (m_Layout.bitsAllocated != 8)
        return Rule8::None;
    if (m_Layout.origin == FrameBytesOrigin::Jpeg || m_Layout.origin == FrameBytesOrigin::Jpeg2000)
        return ChooseCompressedRule8();
    return ChooseNativeRule8();
}

bool NativeFrameExtractor::HasGreyLayout() const
{
    return m_Layout.photometric == PhotometricKind::Monochrome1
           || m_Layout.photometric == PhotometricKind::Monochrome2
           || m_Layout.photometric == PhotometricKind::PaletteColor;
}

// Grey layouts are copied whichever decoder produced them. JPEG 2000 is then decided by sample
// count alone, while JPEG depends on the photometric kind.
NativeFrameExtractor::Rule8 NativeFrameExtractor::ChooseCompressedRule8() const
{
    if (HasGreyLayout())
        return Rule8::CopyGrey;
    // The JPEG and JPEG 2000 decoders hand over interleaved samples, so Planar Configuration,
    // which the compressed syntaxes do not use, changes nothing. Only JPEG YBR_FULL colour that
    // the decoder left as stored still needs its conversion.
    if (m_Layout.origin == FrameBytesOrigin::Jpeg2000) {
        // Three samples per pixel at most: four-sample layouts have nothing to fill them.
        const bool fourSamples = m_Layout.photometric == PhotometricKind::Argb
                                 || m_Layout.photometric == PhotometricKind::Cmyk;
        return fourSamples ? Rule8::None : Rule8::CopyInterleaved3;
    }
    switch (m_Layout.photometric) {
    case PhotometricKind::YbrFull:
        // This is the one place where colourConverted matters: converting samples that the decoder
        // had already turned into RGB would distort their colours.
        return m_Layout.colourConverted ? Rule8::CopyInterleaved3 : Rule8::YbrFullInterleaved;
    case PhotometricKind::Rgb:
    case PhotometricKind::YbrFull422:
    case PhotometricKind::YbrPartial422:
        return Rule8::CopyInterleaved3;
    default:
        return Rule8::None;
    }
}

NativeFrameExtractor::Rule8 NativeFrameExtractor::ChooseNativeRule8() const
{
    // Any value other than 1 is treated as interleaved.
    const bool planar = m_Layout.planarConfiguration == 1;
    switch (m_Layout.photometric) {
    case PhotometricKind::Rgb:
        return planar ? Rule8::PlanarToInterleaved3 : Rule8::CopyInterleaved3;
    case PhotometricKind::Argb:
        return planar ? Rule8::ArgbPlanar : Rule8::ArgbInterleaved;
    case PhotometricKind::YbrFull:
        return planar ? Rule8::YbrFullPlanar : Rule8::YbrFullInterleaved;
    case PhotometricKind::YbrFull422:
    case PhotometricKind::YbrPartial422:
        // RLE planes are never subsampled.
        if (m_Layout.origin == FrameBytesOrigin::Rle)
            return Rule8::YbrFullPlanar;
        // Two pixels share one chroma pair: an odd row has no layout.
        if (m_Layout.columns % 2)
            return Rule8::None;
        return planar ? Rule8::Ybr422Planar : Rule8::Ybr422Interleaved;
    case PhotometricKind::YbrIct:
        return planar ? Rule8::IctPlanar : Rule8::IctInterleaved;
    case PhotometricKind::Cmyk:
        return planar ? Rule8::CmykPlanar : Rule8::CmykInterleaved;
    case PhotometricKind::Monochrome1:
    case PhotometricKind::Monochrome2:
    case PhotometricKind::PaletteColor:
        return Rule8::CopyGrey;
    case PhotometricKind::Other:
        break;
    }
    return Rule8::None;
}

// These pairs are what the length check and the allocation rest on, so they must match what
// Extract8Into reads and writes for each rule. In the 4:2:2 rules two pixels take 4 bytes and
// become two RGB triples, hence 2 in and 3 out: 262144 pixels need 524288 bytes and give 786432.
NativeFrameExtractor::RuleBytes NativeFrameExtractor::BytesPerPixel8() const
{
    switch (m_Rule8) {
    case Rule8::None:
        return {0, 0};
    case Rule8::CopyGrey:
        return {1, 1};
    case Rule8::Ybr422Interleaved:
    case Rule8::Ybr422Planar:
        return {2, 3};
    case Rule8::ArgbInterleaved:
    case Rule8::ArgbPlanar:
    case Rule8::CmykInterleaved:
    case Rule8::CmykPlanar:
        return {4, 4};
    default:
        return {3, 3};
    }
}

uint64_t NativeFrameExtractor::InputBytes8() const
{
    return BytesPerPixel8().input * m_Layout.PixelCount();
}

uint64_t NativeFrameExtractor::OutputBytes8() const
{
    return BytesPerPixel8().output * m_Layout.PixelCount();
}

bool NativeFrameExtractor::HasRule16() const
{
    // Only the first plane would be read: colour has no 16-bit layout.
    if (m_Layout.samplesPerPixel > 1 || IsColourKind(m_Layout.photometric))
        return false;
    return m_Layout.bitsAllocated == 8 || m_Layout.bitsAllocated == 12
           || m_Layout.bitsAllocated == 16;
}

uint64_t NativeFrameExtractor::InputBytes16() const
{
    if (!HasRule16())
        return 0;
    const uint64_t p = m_Layout.PixelCount();
    // An odd last sample is counted as one byte although its bits spread over two. Five samples
    // need 6 + 1 = 7 bytes, and if the frame ends there the unpacker reads the eighth as 0.
    if (m_Layout.bitsAllocated == 12)
        return p / 2 * 3 + p % 2;
    return p * (m_Layout.bitsAllocated / 8);
}

uint64_t NativeFrameExtractor::OutputBytes16() const
{
    // Every accepted depth is widened to two bytes per pixel.
    return HasRule16() ? 2 * m_Layout.PixelCount() : 0;
}

uint8_t* NativeFrameExtractor::Extract16(const uint8_t* bytes, uint64_t length,
                                         uint64_t* outputSize) const
{
    const uint64_t size = OutputBytes16();
    // Set before the checks, so a null result can come with a size other than 0. Callers must test
    // the pointer, not the size.
    if (outputSize)
        *outputSize = size;
    if (!bytes || !HasRule16() || length < InputBytes16())
        return nullptr;
    uint8_t* out = Allocate(size);
    if (out)
        Extract16Into(bytes, length, out);
    return out;
}

bool NativeFrameExtractor::Extract16Into(const uint8_t* bytes, uint64_t length, uint8_t* out) const
{
    if (!bytes || !out || !HasRule16() || length < InputBytes16())
        return false;
    const uint64_t p = m_Layout.PixelCount();
    // Values are written through a uint16_t pointer, so a caller's own buffer must be aligned for
    // it and hold OutputBytes16 bytes.
    auto* values = reinterpret_cast<uint16_t*>(out);
    if (m_Layout.bitsAllocated == 12) {
        UnpackPacked12Into(bytes, length, p, values);
    } else if (m_Layout.bitsAllocated == 16) {
        // The bytes are copied as they stand, so the samples keep their stored byte order, whereas
        // the other two depths are written in the machine's order.
        std::memcpy(out, bytes, OutputBytes16());
    } else {
        for (uint64_t k = 0; k < p; ++k)
            values[k] = bytes[k];
    }
    return true;
}

uint8_t* NativeFrameExtractor::Extract8(const uint8_t* bytes, uint64_t length,
                                        uint64_t* outputSize) const
{
    const uint64_t size = OutputBytes8();
    // As in Extract16, the size is reported even when the result is null.
    if (outputSize)
        *outputSize = size;
    if (!bytes || m_Rule8 == Rule8::None || length < InputBytes8())
        return nullptr;
    uint8_t* out = Allocate(size);
    if (out)
        Extract8Into(bytes, length, out);
    return out;
}

bool NativeFrameExtractor::Extract8Into(const uint8_t* bytes, uint64_t length, uint8_t* out) const
{
    if (!bytes || !out || m_Rule8 == Rule8::None || length < InputBytes8())
        return false;
    const uint64_t size = OutputBytes8();
    const uint64_t p = m_Layout.PixelCount();
    // These offsets hold for full planes of p samples. The 4:2:2 planar rule has half-size chroma
    // planes and works out its own, and plane3 is used only by four-sample layouts.
    const uint8_t* plane1 = bytes + p;
    const uint8_t* plane2 = bytes + 2 * p;
    const uint8_t* plane3 = bytes + 3 * p;
    switch (m_Rule8) {
    case Rule8::None:
        break;
    case Rule8::CopyGrey:
    // Both rules take in as many bytes as they give out, so the length check also covers this
    // copy.
    case Rule8::CopyInterleaved3:
        std::memcpy(out, bytes, size);
        break;
    case Rule8::PlanarToInterleaved3:
        for (uint64_t k = 0; k < p; ++k) {
            out[3 * k] = bytes[k];
            out[3 * k + 1] = plane1[k];
            out[3 * k + 2] = plane2[k];
        }
        break;
    case Rule8::ArgbInterleaved:
        for (uint64_t k = 0; k < p; ++k) {
            const uint8_t* in = bytes + 4 * k;
            uint8_t* pixel = out + 4 * k;
            // Alpha moves from first to last, giving R, G, B, A. It is saved before pixel[0] is
            // written, so the order would hold even with input and output in the same block.
            const uint8_t alpha = in[0];
            pixel[0] = in[1];
            pixel[1] = in[2];
            pixel[2] = in[3];
            pixel[3] = alpha;
        }
        break;
    case Rule8::ArgbPlanar:
        for (uint64_t k = 0; k < p; ++k) {
            uint8_t* pixel = out + 4 * k;
            pixel[0] = plane1[k];
            pixel[1] = plane2[k];
            pixel[2] = plane3[k];
            pixel[3] = bytes[k];
        }
        break;
    case Rule8::YbrFullInterleaved:
        for (uint64_t k = 0; k < p; ++k) {
            const uint8_t* in = bytes + 3 * k;
            // The offset is 0 for YBR_FULL. It is subtracted in these rules too because RLE frames
            // of the partial-range kind come through the planar one.
            YbrFullToRgb(in[0] - m_nLumaOffset, in[1], in[2], out + 3 * k);
        }
        break;
    case Rule8::YbrFullPlanar:
        for (uint64_t k = 0; k < p; ++k)
            YbrFullToRgb(bytes[k] - m_nLumaOffset, plane1[k], plane2[k], out + 3 * k);
        break;
    case Rule8::Ybr422Interleaved: {
        // Y0, Y1, Cb, Cr for every two pixels; rows are columns / 2 such groups.
        for (uint64_t k = 0; k < p; ++k) {
            // For k = 5 the group starts at byte 8; the pixel takes its luma from byte 9 and
            // shares the chroma in bytes 10 and 11 with pixel 4.
            const uint8_t* group = bytes + 4 * (k / 2);
            YbrFullToRgb(group[k % 2] - m_nLumaOffset, group[2], group[3], out + 3 * k);
        }
        break;
    }
    case Rule8::Ybr422Planar: {
        // A Y plane, then a Cb and a Cr plane of one sample per two pixels.
        const uint8_t* cbPlane = bytes + p;
        // p is even, because odd column counts were refused when the rule was chosen. With 8
        // pixels Cb fills bytes 8 to 11 and Cr 12 to 15, which is exactly the 2 bytes per pixel
        // required.
        const uint8_t* crPlane = bytes + p + p / 2;
        for (uint64_t k = 0; k < p; ++k)
            YbrFullToRgb(bytes[k] - m_nLumaOffset, cbPlane[k / 2], crPlane[k / 2], out + 3 * k);
        break;
    }
    case Rule8::IctInterleaved:
        for (uint64_t k = 0; k < p; ++k) {
            const uint8_t* in = bytes + 3 * k;
            IctToRgb(in[0], in[1], in[2], out + 3 * k);
        }
        break;
    case Rule8::IctPlanar:
        for (uint64_t k = 0; k < p; ++k)
            IctToRgb(int8_t(bytes[k]), int8_t(plane1[k]), int8_t(plane2[k]), out + 3 * k);
        break;
    case Rule8::CmykInterleaved:
        for (uint64_t k = 0; k < p; ++k) {
            const uint8_t* in = bytes + 4 * k;
            uint8_t* pixel = out + 4 * k;
            // Ink and black are both taken off 255, and the clamp catches sums beyond it: 50 with
            // black 30 gives 175, while 200 with black 100 gives -45 and so 0. The fourth byte is
            // filled with 0, keeping four bytes per pixel.
            pixel[0] = ClampToByte(255 - in[0] - in[3]);
            pixel[1] = ClampToByte(255 - in[1] - in[3]);
            pixel[2] = ClampToByte(255 - in[2] - in[3]);
            pixel[3] = 0;
        }
        break;
    case Rule8::CmykPlanar:
        for (uint64_t k = 0; k < p; ++k) {
            uint8_t* pixel = out + 4 * k;
            // The same sums as in the interleaved rule, with black read from the fourth plane.
            pixel[0] = ClampToByte(255 - bytes[k] - plane3[k]);
            pixel[1] = ClampToByte(255 - plane1[k] - plane3[k]);
            pixel[2] = ClampToByte(255 - plane2[k] - plane3[k]);
            pixel[3] = 0;
        }
        break;
    }
    return true;
}
