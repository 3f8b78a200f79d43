/*
 * Locates a JPEG 2000 code stream in a buffer, bare or inside a JP2 file, and works out from its
 * SIZ segment the size, samples and tiles it declares, without decoding. The box search narrows
 * the buffer to a byte range, and the SIZ reader checks that range and fills the header struct.
 * The bounds test looks at that struct alone, so it needs a successful read first.
 */
#include "pixel/Jpeg2000StreamHeader.h"

#include "platform/ByteOrder.h"

#include <cstring>

namespace {

using byteorder::LoadBE16;
using byteorder::LoadBE32;
using byteorder::LoadBE64;

constexpr uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint32_t kCodeStreamBox = 0x6A703263; // "jp2c"

// The contents of the first jp2c box of a JP2 file: false when there is none.
bool FindCodeStreamBox(const uint8_t* data, uint64_t length, uint64_t* begin, uint64_t* end)
{
    if (length < sizeof kJp2Signature || std::memcmp(data, kJp2Signature, sizeof kJp2Signature) != 0)
        return false;
    uint64_t at = sizeof kJp2Signature;
    // Here at never exceeds length, so the subtraction cannot wrap; an accepted box has at least 8
    // bytes, so the walk always advances.
    while (length - at >= 8) {
        const uint64_t declared = LoadBE32(data + at);
        const uint32_t type = LoadBE32(data + at + 4);
        uint64_t headerBytes = 8;
        uint64_t boxBytes = declared;
        if (declared == 1) {
            if (length - at < 16)
                return false;
            headerBytes = 16;
            boxBytes = LoadBE64(data + at + 8);
        } else if (declared == 0) {
            boxBytes = length - at; // the last box runs to the end of the file
        }
        // Declared sizes 2 to 7 fail here, being smaller than the box header they include.
        if (boxBytes < headerBytes || boxBytes > length - at)
            return false;
        if (type == kCodeStreamBox) {
            *begin = at + headerBytes;
            *end = at + boxBytes;
            return true;
        }
        at += boxBytes;
    }
    return false;
}

uint64_t CeilDiv(uint64_t value, uint64_t divisor)
{
    // Rounds up: 5 over 2 gives (5 + 1) / 2 = 3.
    return (value + divisor - 1) / divisor;
}

// The SIZ segment of a code stream that starts at stream and holds length bytes.
bool ReadSiz(const uint8_t* stream, uint64_t length, Jpeg2000StreamHeader* header)
{
    constexpr uint64_t kFixedBytes = 4 + 38; // SOC, the SIZ marker and its fixed fields
    if (length < kFixedBytes || LoadBE16(stream) != 0xFF4F || LoadBE16(stream + 2) != 0xFF51)
        return false;
    const uint8_t* siz = stream + 4;
    const uint32_t segmentBytes = LoadBE16(siz);
    const uint32_t x1 = LoadBE32(siz + 4);
    const uint32_t y1 = LoadBE32(siz + 8);
    const uint32_t x0 = LoadBE32(siz + 12);
    const uint32_t y0 = LoadBE32(siz + 16);
    const uint32_t tileWidth = LoadBE32(siz + 20);
    const uint32_t tileHeight = LoadBE32(siz + 24);
    const uint32_t tileX0 = LoadBE32(siz + 28);
    const uint32_t tileY0 = LoadBE32(siz + 32);
    const uint32_t components = LoadBE16(siz + 36);
    // SOC and the SIZ marker, then the segment, whose length counts its own two bytes.
    const uint64_t sizEnd = 4 + uint64_t(segmentBytes);
    // Three components need 38 + 9 = 47 bytes, so the stream must hold 51. This keeps the
    // component loop inside the buffer.
    if (components == 0 || segmentBytes != 38 + 3 * components || length < sizEnd)
        return false;
    // The first tile must reach into the image; the sums are 64-bit so that they cannot wrap. As
    // tileX0 <= x0 < x1, the subtractions for the tile count stay positive.
    if (x1 <= x0 || y1 <= y0 || tileWidth == 0 || tileHeight == 0 || tileX0 > x0 || tileY0 > y0
        || uint64_t(tileX0) + tileWidth <= x0 || uint64_t(tileY0) + tileHeight <= y0)
        return false;
    uint64_t samples = 0;
    for (uint32_t c = 0; c < components; ++c) {
        const uint8_t* component = siz + 38 + 3 * c;
        const uint32_t dx = component[1];
        const uint32_t dy = component[2];
        if (dx == 0 || dy == 0)
            return false;
        // Both edges are rounded up before subtracting: x from 1 to 17 at step 2 gives 9 - 1 = 8
        // columns.
        const uint64_t width = CeilDiv(x1, dx) - CeilDiv(x0, dx);
        const uint64_t height = CeilDiv(y1, dy) - CeilDiv(y0, dy);
        if (c == 0) {
            header->width = width;
            header->height = height;
        }
        samples += width * height; // below 2^64: each side is below 2^32, components below 2^16
    }
    header->components = components;
    header->samples = samples;
    header->tiles = CeilDiv(uint64_t(x1) - tileX0, tileWidth) * CeilDiv(uint64_t(y1) - tileY0, tileHeight);
    header->bytesAfterSiz = length - sizEnd;
    return true;
}

} // namespace

bool ReadJpeg2000StreamHeader(const uint8_t* data, uint64_t length, Jpeg2000StreamHeader* header)
{
    if (!data || !header)
        return false;
    *header = {};
    // These defaults describe a bare stream and survive a failed search. A JP2 file without a jp2c
    // box is then read from byte 0, where its signature fails the SOC test.
    uint64_t begin = 0;
    uint64_t end = length;
    header->inJp2File = FindCodeStreamBox(data, length, &begin, &end);
    return ReadSiz(data + begin, end - begin, header);
}

bool Jpeg2000StreamIsBounded(const Jpeg2000StreamHeader& header, uint64_t maxSampleBytes)
{
    // With 1400 bytes after SIZ, at most 100 tiles pass.
    if (header.tiles > kMaxJpeg2000Tiles || header.tiles > header.bytesAfterSiz / kMinJpeg2000BytesPerTile)
        return false;
    // Dividing the limit avoids the overflow that multiplying samples by 4 could cause.
    return header.samples <= maxSampleBytes / 4;
}
