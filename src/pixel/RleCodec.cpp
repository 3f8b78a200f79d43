/*
 * Expands run-length coded DICOM frames into raw pixels. CDicomFile::DecodeRleFrame fetches a
 * frame's fragment and shape, and RleDecoder unpacks it into a fresh zeroed block that is then
 * handed to the caller's frame object. Bits Allocated and the outcome of ReadHeader choose between
 * interleaving two byte planes, laying planes end to end, and reading a single stream. ReadHeader
 * has to succeed before the plane decoders run, because they subtract and add segment offsets
 * without checking them again.
 */
#include "pixel/RleCodec.h"

#include "pixel/DicomFile.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/FrameDecoder.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kHeaderBytes = 64;

// PackBits into every stride-th byte of out (capacity counts those bytes). 16-bit planes go
// straight into their byte of each value, so no plane needs a buffer of its own.
template <unsigned Stride>
uint64_t UnpackBitsStrided(const uint8_t* stream, uint64_t length, uint8_t* out, uint64_t capacity)
{
    uint64_t produced = 0;
    uint64_t p = 0;
    while (p < length && produced < capacity) {
        // The signed reading selects the kind of run: 0x02 copies three bytes, 0xFE is -2 and
        // repeats one byte three times.
        const int n = int8_t(stream[p]);
        uint64_t run = 0;
        if (n >= 0) {
            run = uint64_t(n) + 1;
            // The last literal byte sits at p + run, so that index must lie inside the stream.
            // With p = 0 and n = 2, at least 4 bytes are needed; a shorter stream drops the whole
            // run, not just its missing tail.
            if (p + run >= length)
                break;
            const uint64_t kept = std::min(run, capacity - produced);
            if constexpr (Stride == 1) {
                std::memcpy(out + produced, stream + p + 1, kept);
            } else {
                for (uint64_t k = 0; k < kept; ++k)
                    out[(produced + k) * Stride] = stream[p + 1 + k];
            }
            p += run + 1;
        } else if (n != -128) {
            run = uint64_t(1 - n);
            if (p + 1 >= length)
                break;
            const uint64_t kept = std::min(run, capacity - produced);
            const uint8_t value = stream[p + 1];
            if constexpr (Stride == 1) {
                std::memset(out + produced, value, kept);
            } else {
                for (uint64_t k = 0; k < kept; ++k)
                    out[(produced + k) * Stride] = value;
            }
            p += 2;
        } else {
            p += 1;
        }
        // Counts the full run even when only part of it was kept, so produced can pass capacity;
        // that ends the loop, and the return value is clamped for it.
        produced += run;
    }
    return std::min(produced, capacity);
}

} // namespace

uint64_t UnpackBits(const uint8_t* stream, uint64_t length, uint8_t* out, uint64_t capacity)
{
    if (!stream || !out)
        return 0;
    return UnpackBitsStrided<1>(stream, length, out, capacity);
}

RleDecoder::RleDecoder(const RleFrameGeometry& geometry) : m_Geometry(geometry)
{
    // Decode8 casts this to unsigned, where a negative count would turn into a huge number of
    // planes.
    m_Geometry.samplesPerPixel = std::max(m_Geometry.samplesPerPixel, 1);
}

bool RleDecoder::ReadHeader(const uint8_t* fragment, uint64_t length, Header* header)
{
    if (length < kHeaderBytes)
        return false;
    header->count = byteorder::LoadLE32(fragment);
    if (header->count < 1 || header->count > 15)
        return false;
    uint64_t previous = kHeaderBytes;
    for (uint32_t k = 0; k < 15; ++k) {
        header->offsets[k] = byteorder::LoadLE32(fragment + 4 + 4 * k);
        // Offsets past the count are stored but not checked, so HasSegment and SegmentEnd stop at
        // count.
        if (k >= header->count)
            continue;
        const uint64_t offset = header->offsets[k];
        // Only later segments may be absent. A zero first offset falls through and fails the range
        // test below, so offsets[0] is usable whenever this returns true.
        if (offset == 0 && k > 0)
            continue;
        // An offset equal to length passes and gives an empty segment. Rising order keeps every
        // end minus start from wrapping below zero.
        if (offset < previous || offset > length)
            return false;
        previous = offset;
    }
    return true;
}

bool RleDecoder::HasSegment(const Header& header, uint32_t index)
{
    return index < header.count && header.offsets[index] != 0;
}

uint64_t RleDecoder::SegmentEnd(const Header& header, uint32_t index, uint64_t length)
{
    // Absent segments are skipped: with offsets 64, 0, 300, segment 0 ends at 300.
    for (uint32_t k = index + 1; k < header.count; ++k)
        if (header.offsets[k] != 0)
            return header.offsets[k];
    return length;
}

bool RleDecoder::Decode(const uint8_t* fragment, uint64_t length, uint8_t* out) const
{
    if (!fragment || !out)
        return false;
    Header header;
    const bool plausible = ReadHeader(fragment, length, &header);
    if (m_Geometry.bitsAllocated == 16)
        return plausible && Decode16(fragment, length, header, out);
    if (m_Geometry.bitsAllocated != 8)
        return false;
    // Short 8-bit data still counts as success; the bytes not produced keep what the caller put in
    // out.
    if (plausible)
        Decode8(fragment, length, header, out);
    else
        UnpackBits(fragment, length, out, m_Geometry.frameSize);
    return true;
}

bool RleDecoder::Decode16(const uint8_t* fragment, uint64_t length, const Header& header,
                          uint8_t* out) const
{
    if (header.count != 2 || !HasSegment(header, 1))
        return false;
    // Values are little endian: the high-byte plane fills the odd bytes.
    const uint64_t values = std::min(m_Geometry.pixelCount, m_Geometry.frameSize / 2);
    const uint64_t highStart = header.offsets[0];
    const uint64_t lowStart = header.offsets[1];
    // For the value 0x1234, this pass writes 0x12 to out[1] and the next writes 0x34 to out[0].
    UnpackBitsStrided<2>(fragment + highStart, lowStart - highStart, out + 1, values);
    UnpackBitsStrided<2>(fragment + lowStart, length - lowStart, out, values);
    return true;
}

void RleDecoder::Decode8(const uint8_t* fragment, uint64_t length, const Header& header,
                         uint8_t* out) const
{
    const uint64_t plane = m_Geometry.pixelCount;
    const uint64_t frameSize = m_Geometry.frameSize;
    const uint32_t samples = uint32_t(m_Geometry.samplesPerPixel);
    bool everyPlane = samples > 1;
    for (uint32_t j = 1; j < samples && everyPlane; ++j)
        everyPlane = HasSegment(header, j);

    if (!everyPlane) {
        // One stream for the whole frame: grey data, or colour written as a single segment.
        const uint64_t start = header.offsets[0];
        // Colour lacking a plane's segment is read through to the fragment's end, ignoring any
        // later offsets.
        const uint64_t end = samples > 1 ? length : SegmentEnd(header, 0, length);
        UnpackBits(fragment + start, end - start, out, frameSize);
        return;
    }
    for (uint32_t j = 0; j < samples; ++j) {
        const uint64_t planeStart = uint64_t(j) * plane;
        // A frame buffer smaller than all planes together cuts off the last planes instead of
        // being overrun.
        if (planeStart >= frameSize)
            break;
        const uint64_t start = header.offsets[j];
        const uint64_t end = SegmentEnd(header, j, length);
        UnpackBits(fragment + start, end - start, out + planeStart,
                   std::min(plane, frameSize - planeStart));
    }
}

uint8_t* RleDecoder::DecodeToNewBuffer(const uint8_t* fragment, uint64_t length) const
{
    // Asks for at least one byte, since calloc may return null for zero and that would look like a
    // failed allocation.
    auto* out = static_cast<uint8_t*>(std::calloc(m_Geometry.frameSize ? m_Geometry.frameSize : 1, 1));
    if (!out)
        return nullptr;
    if (!Decode(fragment, length, out)) {
        std::free(out);
        return nullptr;
    }
    return out;
}

bool CDicomFile::DecodeRleFrame(uint32_t frame, CodecFrame& decoded) const
{
    CFrameStream stream;
    if (!GetEncapsulatedFrame(frame, stream))
        return false;
    const FrameShape shape = GetFrameShape();
    RleFrameGeometry geometry;
    geometry.pixelCount = shape.pixelCount;
    geometry.bitsAllocated = shape.bitsAllocated;
    geometry.samplesPerPixel = int(shape.samplesPerPixel);
    geometry.frameSize = shape.frameBytes;
    uint8_t* pixels = RleDecoder(geometry).DecodeToNewBuffer(stream.Data(), stream.Size());
    if (!pixels)
        return false;
    decoded.Adopt(pixels, geometry.frameSize);
    return true;
}
