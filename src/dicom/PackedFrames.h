#pragma once
// Native frames whose size is not a whole number of bytes (packed 12-bit samples with an odd
// pixel count, say) follow one another at bit offsets in the stream: frame i starts at bit
// i x frame bits. Each frame buffer of the data set holds its frame moved to bit 0 and is
// rounded up to whole bytes, so that a frame can be shown on its own; writing joins the frames
// at their bit offsets again. Bits run from the lowest bit of each byte up, as packed samples
// are stored.
#include <cstdint>

class CDicomHeader;
class CDicomTag;

namespace packedframes {

// Whole bytes that hold the given number of bits.
constexpr uint64_t BytesForBits(uint64_t bits)
{
    return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

// Copies bytes bytes of the bits that start at bit shift (0-7) of source into target, reading
// at most sourceBytes bytes of source; bits past them read as 0.
void CopyFromBit(const uint8_t* source, uint64_t sourceBytes, unsigned shift, uint8_t* target,
                 uint64_t bytes);

// Adds the first bits bits of source into target (zero there) from bit offset bitOffset on.
void JoinAtBit(uint8_t* target, uint64_t bitOffset, const uint8_t* source, uint64_t bits);

// Whether the frames of a native pixel-data element are to be written at bit offsets: more
// than one frame, a frame size the data set gives in bits that are not whole bytes, and every
// frame buffer of the rounded-up size. (Frames not of that size are written one after another.)
bool IsJoinedAtBits(const CDicomHeader& header, const CDicomTag& pixelData);

} // namespace packedframes
