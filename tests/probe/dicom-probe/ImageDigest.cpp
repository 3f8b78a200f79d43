/*
 * Reduces an image buffer to its size, sample range and a hash, so that two decodings can be
 * compared as one line of text. DigestImage checks the buffer, then widens each sample to 32 bits
 * and feeds it to the range and the hash; FormatDigest prints the result.
 */
#include "ImageDigest.h"

#include "pixel/MCImage.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace probe {

namespace {

constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr uint64_t kFnvPrime = 0x100000001b3ULL;

// Hashes the value, not its stored width: an 8-bit 255 goes in as FF 00 00 00, a signed 16-bit -1
// as FF FF FF FF. FNV-1a needs the XOR before the multiplication.
void HashSample(uint64_t* hash, int32_t sample)
{
    const auto bits = static_cast<uint32_t>(sample);
    for (int i = 0; i < 4; ++i) {
        *hash ^= (bits >> (8 * i)) & 0xFF;
        *hash *= kFnvPrime;
    }
}

} // namespace

bool DigestImage(const MCImage& image, ImageDigest* digest)
{
    const ImageBuffer* buffer = image.m_pBuffer;
    if (!buffer || buffer->width < 0 || buffer->height < 0)
        return false;
    int samples = 0;
    switch (buffer->bits) {
    case 8:
    case 16: samples = 1; break;
    case 24: samples = 3; break;
    case 32: samples = 4; break;
    default: return false;
    }
    const int64_t count = int64_t(buffer->width) * buffer->height * samples;
    const int bytesPerSample = buffer->bits == 16 ? 2 : 1;
    // Refuses a buffer too short for its dimensions before any pixel is read: 100 by 100 at 16
    // bits needs 20000 bytes.
    if (count * bytesPerSample > int64_t(buffer->pixelBytes))
        return false;

    const bool isSigned = buffer->bits == 16 && buffer->isSigned != 0;
    const uint8_t* pixels = MCImage::GetBufferPixels(buffer);
    ImageDigest result;
    result.width = buffer->width;
    result.height = buffer->height;
    result.samplesPerPixel = samples;
    result.hash = kFnvOffsetBasis;
    int64_t minimum = std::numeric_limits<int64_t>::max();
    int64_t maximum = std::numeric_limits<int64_t>::min();
    for (int64_t i = 0; i < count; ++i) {
        int32_t sample = 0;
        if (bytesPerSample == 2) {
            // Joins the bytes low first, whatever the host's byte order.
            const uint16_t word = uint16_t(pixels[i * 2] | (pixels[i * 2 + 1] << 8));
            sample = isSigned ? int32_t(int16_t(word)) : int32_t(word);
        } else {
            sample = pixels[i];
        }
        minimum = std::min<int64_t>(minimum, sample);
        maximum = std::max<int64_t>(maximum, sample);
        HashSample(&result.hash, sample);
    }
    // Without samples the limits still hold their starting extremes, so zero is reported.
    result.minimum = count > 0 ? minimum : 0;
    result.maximum = count > 0 ? maximum : 0;
    *digest = result;
    return true;
}

std::string FormatDigest(const ImageDigest& digest)
{
    return QString::asprintf("%d %d %d %lld %lld %016llx", digest.width, digest.height,
                             digest.samplesPerPixel, static_cast<long long>(digest.minimum),
                             static_cast<long long>(digest.maximum),
                             static_cast<unsigned long long>(digest.hash))
        .toStdString();
}

} // namespace probe
