/*
 * Sets up JPEG 2000 decompressors, bounds what they may decode and packs their output as RGB
 * bytes. The order matters: CreateQuietDecompressor comes first, the caller then reads the header,
 * PrepareBoundedDecode judges that header before any decoding, and InterleaveRgb8 works on the
 * decoded image.
 */
#include "pixel/OpenJpegHandles.h"

namespace {

void DropMessage(const char*, void*) {}

uint64_t CeilDiv(uint64_t value, uint64_t divisor)
{
    // Rounds up, so 5 / 2 gives 3; in 64 bits the sum cannot overflow for the 32-bit header fields
    // passed in.
    return (value + divisor - 1) / divisor;
}


// Whether the code stream's default coding style applies a component transform, which the
// library leaves out when it decodes only some components.
bool HasComponentTransform(opj_codec_t* codec)
{
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    // Without the information a transform is assumed, which makes the caller decode every
    // component.
    if (!info)
        return true;
    const bool transform = info->m_default_tile_info.mct != 0;
    opj_destroy_cstr_info(&info);
    return transform;
}

} // namespace

OpenJpegCodec CreateQuietDecompressor(OPJ_CODEC_FORMAT format, bool strict)
{
    OpenJpegCodec codec(opj_create_decompress(format));
    if (!codec)
        return nullptr;
    // The handlers are installed before the decoder is set up, so messages from the set-up are
    // dropped too.
    opj_set_info_handler(codec.get(), DropMessage, nullptr);
    opj_set_warning_handler(codec.get(), DropMessage, nullptr);
    opj_set_error_handler(codec.get(), DropMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return nullptr;
    if (strict && !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE))
        return nullptr;
    return codec;
}

bool DeclaredComponentSize(const opj_image_t& header, const opj_image_comp_t& component, uint64_t* width,
                           uint64_t* height)
{
    // A zero step would divide by zero, and a reversed area would wrap the unsigned differences
    // below. For x0 = 1, x1 = 6 and dx = 2 the width is 3 - 1 = 2.
    if (component.dx == 0 || component.dy == 0 || header.x1 <= header.x0 || header.y1 <= header.y0)
        return false;
    *width = CeilDiv(header.x1, component.dx) - CeilDiv(header.x0, component.dx);
    *height = CeilDiv(header.y1, component.dy) - CeilDiv(header.y0, component.dy);
    // A non-empty area can still miss every sample of a coarse component: x0 = 1, x1 = 2, dx = 2
    // gives 1 - 1 = 0.
    return *width > 0 && *height > 0;
}

bool PrepareBoundedDecode(opj_codec_t* codec, OPJ_CODEC_FORMAT format, const opj_image_t& header, OPJ_UINT32 used)
{
    if (!codec || !header.comps || header.numcomps == 0 || header.numcomps > kMaxJpeg2000Components
        || used == 0 || used > header.numcomps)
        return false;
    const bool onlyUsed = used < header.numcomps && format == OPJ_CODEC_J2K && !HasComponentTransform(codec);
    // When the library cannot be restricted, the unused components are decoded as well and count
    // towards the limit.
    const OPJ_UINT32 decoded = onlyUsed ? used : header.numcomps;
    uint64_t bytes = 0;
    for (OPJ_UINT32 c = 0; c < decoded; ++c) {
        uint64_t width = 0;
        uint64_t height = 0;
        if (!DeclaredComponentSize(header, header.comps[c], &width, &height))
            return false;
        // Each side is below 2^32, so the product cannot overflow.
        bytes += width * height * sizeof(OPJ_INT32);
        // The limit itself is allowed: four components of 8192 x 8192 take 2^28 bytes each and
        // just fit.
        if (bytes > kMaxJpeg2000DecodedBytes)
            return false;
    }
    if (onlyUsed) {
        OPJ_UINT32 indices[kMaxJpeg2000Components];
        for (OPJ_UINT32 c = 0; c < used; ++c)
            indices[c] = c;
        if (!opj_set_decoded_components(codec, used, indices, OPJ_FALSE))
            return false;
    }
    return true;
}

// The image must have at least three components with count samples each; nothing is checked here.
// Samples are not clamped: 256 becomes 0 and -1 becomes 255.
void InterleaveRgb8(const opj_image_t& image, uint64_t count, uint8_t* out)
{
    const OPJ_INT32* red = image.comps[0].data;
    const OPJ_INT32* green = image.comps[1].data;
    const OPJ_INT32* blue = image.comps[2].data;
    for (uint64_t i = 0; i < count; ++i) {
        out[i * 3 + 0] = uint8_t(red[i]);
        out[i * 3 + 1] = uint8_t(green[i]);
        out[i * 3 + 2] = uint8_t(blue[i]);
    }
}
