/*
 * Moves frames between bit offsets in a packed stream and buffers of their own, and decides when
 * frames are to be joined that way. CopyFromBit takes a frame out and JoinAtBit puts one back.
 * Joining ORs bits in, which is why the target has to be zero beforehand.
 */
#include "dicom/PackedFrames.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag7FE0.h"

namespace packedframes {

void CopyFromBit(const uint8_t* source, uint64_t sourceBytes, unsigned shift, uint8_t* target,
                 uint64_t bytes)
{
    const auto byteAt = [source, sourceBytes](uint64_t index) -> unsigned {
        return index < sourceBytes ? source[index] : 0u;
    };
    shift &= 7;
    for (uint64_t k = 0; k < bytes; ++k)
        target[k] = shift == 0 ? uint8_t(byteAt(k))
                               : uint8_t((byteAt(k) >> shift) | (byteAt(k + 1) << (8 - shift)));
}

void JoinAtBit(uint8_t* target, uint64_t bitOffset, const uint8_t* source, uint64_t bits)
{
    uint8_t* at = target + bitOffset / 8;
    const unsigned shift = unsigned(bitOffset % 8);
    const uint64_t whole = bits / 8;
    const unsigned rest = unsigned(bits % 8);
    for (uint64_t k = 0; k <= whole; ++k) {
        unsigned byte = k < whole ? source[k] : (rest ? source[k] & ((1u << rest) - 1) : 0u);
        // Skipping zero matters on the last pass: with no remaining bits, at[whole] may lie past
        // the target.
        if (byte == 0)
            continue;
        byte <<= shift;
        at[k] |= uint8_t(byte);
        // The next byte is touched only when bits spill into it. A 12-bit frame AB 0C joined at
        // bit 12 has shift 4: AB puts B0 into byte 1 and 0A into byte 2, then 0C adds C0 there,
        // giving CA.
        if (byte > 0xFF)
            at[k + 1] |= uint8_t(byte >> 8);
    }
}

bool IsJoinedAtBits(const CDicomHeader& header, const CDicomTag& pixelData)
{
    const auto* frames = dynamic_cast<const CDicomTag7FE0*>(&pixelData);
    if (!frames || frames->GetFrameCount() < 2)
        return false;
    const uint64_t bits = header.GetNativeFrameBits();
    if (bits % 8 == 0)
        return false;
    for (uint32_t i = 0; i < frames->GetFrameCount(); ++i)
        if (frames->GetFrameSize(i) != BytesForBits(bits))
            return false;
    return true;
}

} // namespace packedframes
