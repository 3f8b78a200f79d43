#pragma once
// The one-line summary dicom-probe prints for an image: "WIDTH HEIGHT SAMPLES MIN MAX HASH".
#include <cstdint>
#include <string>

class MCImage;

namespace probe {

struct ImageDigest {
    int width = 0;
    int height = 0;
    int samplesPerPixel = 0;  // 1 for 8 and 16 bits, 3 for 24, 4 for 32
    int64_t minimum = 0;      // over every sample
    int64_t maximum = 0;
    uint64_t hash = 0;        // FNV-1a 64 over every sample as a 32-bit little-endian signed integer
};

// The digest of the image's samples, row-major with channels interleaved (16-bit samples
// signed or unsigned by the image's flag). False for an empty image or an unsupported depth.
bool DigestImage(const MCImage& image, ImageDigest* digest);

// "WIDTH HEIGHT SAMPLES MIN MAX HASH", the hash as 16 lower-case hex digits.
std::string FormatDigest(const ImageDigest& digest);

} // namespace probe
