#pragma once
// The RLE Lossless codec (transfer syntax 1.2.840.10008.1.2.5). A frame is one fragment: a
// 64-byte header (segment count, then fifteen segment offsets from the fragment's start, all
// unsigned 32-bit little endian) followed by the segments, each a PackBits stream holding one
// byte plane: one segment per sample for 8-bit data, and for 16-bit data the high bytes of
// every value, then the low bytes.
//
// Decoded layout (what the native extraction reads for RLE frames): 8-bit data as byte planes
// one after the other, rows x columns bytes each; 16-bit data as one little-endian value per
// pixel.
//
// The decoder keeps no state between calls: frames may be decoded at the same time.
#include <cstdint>

// What a fragment decodes to.
struct RleFrameGeometry {
    uint64_t pixelCount = 0;  // rows x columns: the bytes of one plane
    int bitsAllocated = 8;
    int samplesPerPixel = 1;  // 0 is counted as 1
    uint64_t frameSize = 0;   // bytes of the decoded frame buffer
};

// Decodes PackBits from stream[0, length) into out until capacity bytes are produced or the
// stream ends; returns the bytes produced. A header byte n of 0..127 copies the next n + 1
// bytes, -1..-127 repeats the next byte 1 - n times, -128 is skipped. A run the stream cannot
// complete ends it; output beyond capacity is dropped.
uint64_t UnpackBits(const uint8_t* stream, uint64_t length, uint8_t* out, uint64_t capacity);

class RleDecoder {
public:
    explicit RleDecoder(const RleFrameGeometry& geometry);

    // Decodes one fragment into out, which holds geometry.frameSize bytes and is zero-filled by
    // the caller; what a short or corrupt segment does not produce stays zero. False when the
    // frame cannot be decoded: Bits Allocated other than 8 and 16, a 16-bit fragment whose
    // header is implausible or does not name exactly 2 segments. An 8-bit fragment with an
    // implausible header is decoded as one PackBits stream from its first byte (a fragment
    // written without header).
    bool Decode(const uint8_t* fragment, uint64_t length, uint8_t* out) const;

    // Decode into a new zero-filled malloc'd block of geometry.frameSize bytes (the caller
    // frees it); null when decoding fails or memory runs out.
    uint8_t* DecodeToNewBuffer(const uint8_t* fragment, uint64_t length) const;

private:
    // The segment offsets of a header that is plausible: a count of 1 to 15 and every named,
    // non-zero offset within [64, fragment length] and not below the one before it. A zero
    // offset names an absent segment.
    struct Header {
        uint32_t count = 0;
        uint32_t offsets[15] = {};
    };
    static bool ReadHeader(const uint8_t* fragment, uint64_t length, Header* header);
    // Where the segment that starts at offsets[index] ends: the next non-zero offset, or the
    // fragment's end.
    static uint64_t SegmentEnd(const Header& header, uint32_t index, uint64_t length);
    static bool HasSegment(const Header& header, uint32_t index);

    bool Decode16(const uint8_t* fragment, uint64_t length, const Header& header, uint8_t* out) const;
    void Decode8(const uint8_t* fragment, uint64_t length, const Header& header, uint8_t* out) const;

    RleFrameGeometry m_Geometry;
};
