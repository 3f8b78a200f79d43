#pragma once
// Owning handles for the JPEG 2000 library's codecs and images, and the decoder set-up and
// sample copying that the frame codec and the picture loader share.
#include <openjpeg.h>

#include <cstdint>
#include <memory>

struct OpenJpegCodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct OpenJpegImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using OpenJpegCodec = std::unique_ptr<opj_codec_t, OpenJpegCodecDeleter>;
using OpenJpegImage = std::unique_ptr<opj_image_t, OpenJpegImageDeleter>;

// A decompressor for the format with the default parameters and the library's messages sent
// nowhere (failures are our return values, never text on the console); null when the library
// refuses. Strict mode makes a stream cut short fail instead of giving a partial picture.
OpenJpegCodec CreateQuietDecompressor(OPJ_CODEC_FORMAT format, bool strict);

// The first three components of a decoded image, count samples each, interleaved as R, G, B
// bytes (each sample cut to its low byte) into out, which holds 3 x count bytes.
void InterleaveRgb8(const opj_image_t& image, uint64_t count, uint8_t* out);
