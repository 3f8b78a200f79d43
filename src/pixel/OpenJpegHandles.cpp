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
