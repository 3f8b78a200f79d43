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

// The most the library may hold for one decoded picture or frame: every component it decodes
// as 32-bit samples. A header declares sizes its few bytes need not back, so the total is
// checked from the header before anything is decoded.
constexpr uint64_t kMaxJpeg2000DecodedBytes = uint64_t(1) << 30;

// Colour and alpha: a stream with more components is refused, as no picture or frame shows them.
constexpr OPJ_UINT32 kMaxJpeg2000Components = 4;

// The width and height a component will have once decoded, from the image area of a header;
// false when it has none.
bool DeclaredComponentSize(const opj_image_t& header, const opj_image_comp_t& component, uint64_t* width,
                           uint64_t* height);

// Readies a decompressor whose header was read for decoding the first `used` components: the
// library is told to decode only those when it can do so without changing them (a code stream
// without a component transform, not a JP2 file, whose channel definitions the library would
// then leave out), and the bytes of what it will decode are checked against
// kMaxJpeg2000DecodedBytes. False, with nothing allocated, when the header declares no
// components, more than kMaxJpeg2000Components or fewer than used, a component without an area,
// or more bytes than the limit.
bool PrepareBoundedDecode(opj_codec_t* codec, OPJ_CODEC_FORMAT format, const opj_image_t& header, OPJ_UINT32 used);

// A decompressor for the format with the default parameters and the library's messages sent
// nowhere (failures are our return values, never text on the console); null when the library
// refuses. Strict mode makes a stream cut short fail instead of giving a partial picture.
OpenJpegCodec CreateQuietDecompressor(OPJ_CODEC_FORMAT format, bool strict);

// The first three components of a decoded image, count samples each, interleaved as R, G, B
// bytes (each sample cut to its low byte) into out, which holds 3 x count bytes.
void InterleaveRgb8(const opj_image_t& image, uint64_t count, uint8_t* out);
