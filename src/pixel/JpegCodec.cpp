/*
 * Decodes one JPEG frame of a DICOM file through one of three library builds. A marker walk finds
 * the first frame header, whose precision and process pick the build; the caller's bit depth
 * serves only when no header can be read. The frame method gets layout and stream from the data
 * set, compares the header with the layout, allocates the pixels, decodes into them and hands them
 * to the CodecFrame.
 */
#include "pixel/JpegCodec.h"

#include "pixel/DicomFile.h"
#include "dicom/Photometric.h"
#include "pixel/CodecOutputLayout.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/FrameDecoder.h"

#include <QByteArray>

#include <cstdlib>

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kTem = 0x01;

bool IsRestartMarker(uint8_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// SOF0 to SOF15 without DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsLosslessFrameHeader(uint8_t marker)
{
    // These are the frame header codes whose low two bits are both set.
    return marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
}

uint32_t BigEndian16(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 8) | bytes[1];
}

} // namespace

bool ReadJpegStreamInfo(const uint8_t* data, uint64_t length, JpegStreamInfo* info)
{
    if (!data || !info || length < 4 || data[0] != kMarkerPrefix || data[1] != kSoi)
        return false;
    uint64_t position = 2;
    while (position < length) {
        // Bytes between segments are skipped, as the library skips them (with a warning).
        if (data[position] != kMarkerPrefix) {
            ++position;
            continue;
        }
        // Any number of fill bytes may precede a marker.
        while (position < length && data[position] == kMarkerPrefix)
            ++position;
        if (position >= length)
            return false;
        const uint8_t marker = data[position++];
        // A zero after the prefix is a stuffed data byte, and TEM and restart markers carry no
        // length; reading one here would misplace the walk.
        if (marker == 0x00 || marker == kTem || IsRestartMarker(marker))
            continue;
        if (marker == kSoi || marker == kEoi || marker == kSos)
            return false;
        if (length - position < 2)
            return false;
        const uint32_t segment = BigEndian16(data + position);
        // The length counts its own two bytes, so less than 2 is malformed. The upper bound keeps
        // the jump to the next segment within the buffer.
        if (segment < 2 || segment > length - position)
            return false;
        if (IsFrameHeader(marker)) {
            // Two length bytes, one of precision, two each of height and width and one of
            // component count make 8.
            if (segment < 8)
                return false;
            const uint8_t* header = data + position + 2;
            info->precision = header[0];
            info->height = BigEndian16(header + 1);
            info->width = BigEndian16(header + 3);
            info->components = header[5];
            info->lossless = IsLosslessFrameHeader(marker);
            return true;
        }
        // Position still stands on the length field, so adding 16 for a segment of 16 lands just
        // past it.
        position += segment;
    }
    return false;
}

JpegBuild ChooseJpegBuild(const JpegStreamInfo* info, int bits)
{
    if (info) {
        // A header with zero precision is refused outright, without falling back to bits.
        if (info->precision <= 0)
            return JpegBuild::None;
        if (info->lossless)
            return info->precision <= 8 ? JpegBuild::Bits8 : (info->precision <= 16 ? JpegBuild::Bits16 : JpegBuild::None);
        if (info->precision <= 8)
            return JpegBuild::Bits8;
        return info->precision <= 12 ? JpegBuild::Bits12 : JpegBuild::None;
    }
    switch (bits) {
    case 8:
    case 24:
    case 32:
        return JpegBuild::Bits8;
    case 12:
        return JpegBuild::Bits12;
    case 14:
    case 16:
        return JpegBuild::Bits16;
    // This includes 10, so DecodeJpegFrame passes Bits Allocated when Bits Stored is 10.
    default:
        return JpegBuild::None;
    }
}

bool DecodeJpegBuffer(const uint8_t* data, uint64_t length, int bits, JpegOutputFrame* output)
{
    if (!data || !output)
        return false;
    JpegStreamInfo info;
    const bool hasHeader = ReadJpegStreamInfo(data, length, &info);
    switch (ChooseJpegBuild(hasHeader ? &info : nullptr, bits)) {
    case JpegBuild::Bits8:
        return DecodeJpeg8(data, length, output);
    case JpegBuild::Bits12:
        return DecodeJpeg12(data, length, output);
    case JpegBuild::Bits16:
        return DecodeJpeg16(data, length, output);
    case JpegBuild::None:
        break;
    }
    return false;
}

bool CDicomFile::DecodeJpegFrame(uint32_t frame, CodecFrame& decoded) const
{
    CodecOutputLayout layout;
    CFrameStream stream;
    if (!CodecOutputLayout::ForEncapsulatedFrame(*this, frame, &layout, stream))
        return false;
    // A stream whose own header says it is another image is refused before anything is
    // allocated for it.
    JpegStreamInfo info;
    // An unreadable header does not fail here; the build's decoder compares size and components
    // itself before writing rows.
    if (ReadJpegStreamInfo(stream.Data(), stream.Size(), &info)
        && (info.width != layout.width || info.height != layout.height || info.components != layout.components))
        return false;

    auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(layout.bytes)));
    if (!pixels)
        return false;
    JpegOutputFrame output;
    output.pixels = pixels;
    output.size = layout.bytes;
    output.width = layout.width;
    output.height = layout.height;
    output.components = layout.components;
    output.sampleBytes = layout.sampleBytes;
    // Only a Photometric Interpretation that is there says RGB: without one, IsRgb guesses.
    output.storedAsRgb = CPhotometricQuery(*this).Stored() == Photometric::Rgb;
    // Bits Stored only picks the build of a stream without a readable frame header.
    int bits = m_nBitsStored == 10 ? m_nBitsAllocated : m_nBitsStored;
    // Lossless 12-bit data goes to the 16-bit build, the same choice ChooseJpegBuild makes from a
    // readable header.
    if (bits == 12 && qstricmp(CompressionName, "JPEG Lossless") == 0)
        bits = 16;
    // A failed decode may have written some rows, so the buffer is dropped and decoded stays
    // unchanged.
    if (!DecodeJpegBuffer(stream.Data(), stream.Size(), bits, &output)) {
        std::free(pixels);
        return false;
    }
    decoded.Adopt(pixels, layout.bytes);
    // False for grey and for lossless colour, which is left as stored.
    decoded.m_bColourConverted = output.colourIsRgb;
    return true;
}
