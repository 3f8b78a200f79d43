#include "pixel/OpenJpegHandles.h"

namespace {

void DropMessage(const char*, void*) {}

} // namespace

OpenJpegCodec CreateQuietDecompressor(OPJ_CODEC_FORMAT format, bool strict)
{
    OpenJpegCodec codec(opj_create_decompress(format));
    if (!codec)
        return nullptr;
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
