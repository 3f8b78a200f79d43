#pragma once
// What a JPEG 2000 code stream declares in its image and tile size marker segment (SIZ), read by
// ourselves before the JPEG 2000 library sees the stream. The library builds a structure for
// every declared tile while it reads the header, so a few hundred bytes that declare a huge
// image in tens of thousands of tiles would cost it gigabytes before any size of ours is
// checked: such a stream is refused from these fields.
#include <cstdint>

struct Jpeg2000StreamHeader {
    bool inJp2File = false;     // the code stream is the contents of a JP2 file's jp2c box
    uint32_t components = 0;    // Csiz
    uint64_t width = 0;         // component 0 once decoded
    uint64_t height = 0;
    uint64_t samples = 0;       // of all components once decoded
    uint64_t tiles = 0;         // the tile grid over the image area
    uint64_t bytesAfterSiz = 0; // of the code stream, past the SIZ segment
};

// A tile needs at least its start-of-tile-part (12 bytes) and start-of-data (2 bytes) markers.
constexpr uint64_t kMinJpeg2000BytesPerTile = 14;
// Tile indices are 16-bit, 65534 the highest.
constexpr uint64_t kMaxJpeg2000Tiles = 65535;

// Reads the SIZ segment of a bare code stream (which starts with SOC and SIZ) or of the first
// code stream box of a JP2 file (a signature box first, then boxes up to jp2c). False when the
// bytes are neither, or the segment is cut short or inconsistent (an empty image area, an empty
// tile, a tile grid that does not cover the image, no components, a zero subsampling).
bool ReadJpeg2000StreamHeader(const uint8_t* data, uint64_t length, Jpeg2000StreamHeader* header);

// Whether the library may be given the stream: no more tiles than its bytes can hold (nor than
// kMaxJpeg2000Tiles), and at most maxSampleBytes of 32-bit samples decoded.
bool Jpeg2000StreamIsBounded(const Jpeg2000StreamHeader& header, uint64_t maxSampleBytes);
