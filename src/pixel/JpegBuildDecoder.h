// The decoder of one IJG build. Not a header of its own: JpegDecode8.cpp, JpegDecode12.cpp and
// JpegDecode16.cpp each include it right after their build's jpeglib.h and jerror.h, so the
// same code is compiled once per build with that build's JSAMPLE (8, 12 or 16 bits wide) and
// its own entry points. Everything here has internal linkage, one copy per translation unit.
//
// The library reports errors through a callback that must not return; it leaves through
// longjmp back to the setjmp in RunDecode. Nothing that needs a destructor lives in RunDecode,
// and its whole state is reached through one pointer to memory of its caller, so the jump
// neither skips a destructor nor finds a stale register copy.
#include "pixel/JpegBuildErrors.h"
#include "pixel/JpegCodec.h"

#include <cstddef>
#include <cstring>

namespace {

// The memory source: the whole stream is one buffer, handed over at the start. A request for
// more is an error: the stream ended before its closing marker, so it was cut short (the
// library's own sources would make up a marker and let the image end in grey).
void InitMemorySource(j_decompress_ptr) {}

boolean FillMemorySource(j_decompress_ptr cinfo)
{
    cinfo->err->msg_code = JERR_INPUT_EOF;
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    return FALSE;
}

void SkipMemorySource(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    if (static_cast<unsigned long>(count) <= source->bytes_in_buffer) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<size_t>(count);
        return;
    }
    source->next_input_byte += source->bytes_in_buffer;
    source->bytes_in_buffer = 0;
    FillMemorySource(cinfo);
}

void TermMemorySource(j_decompress_ptr) {}

struct BuildDecodeState {
    jpeg_decompress_struct cinfo;
    JpegErrorRecord error;
    jpeg_source_mgr source;
    const uint8_t* data;
    uint64_t length;
    JpegOutputFrame* output;
};

bool OutputMatches(const jpeg_decompress_struct& cinfo, const JpegOutputFrame& output)
{
    return cinfo.output_width == output.width && cinfo.output_height == output.height
           && cinfo.output_components == output.components;
}

// The 8-bit build's samples into a frame of 16-bit samples.
void WidenRow(const JSAMPLE* row, uint64_t samples, uint8_t* target)
{
    for (uint64_t i = 0; i < samples; ++i) {
        const uint16_t wide = uint16_t(row[i]);
        std::memcpy(target + i * 2, &wide, 2);
    }
}

bool RunDecode(BuildDecodeState* state)
{
    j_decompress_ptr cinfo = &state->cinfo;
    cinfo->err = InstallJpegErrorExit(&state->error);
    if (setjmp(state->error.context)) {
        jpeg_destroy_decompress(&state->cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);

    state->source.next_input_byte = state->data;
    state->source.bytes_in_buffer = static_cast<size_t>(state->length);
    state->source.init_source = InitMemorySource;
    state->source.fill_input_buffer = FillMemorySource;
    state->source.skip_input_data = SkipMemorySource;
    state->source.resync_to_restart = jpeg_resync_to_restart;
    state->source.term_source = TermMemorySource;
    cinfo->src = &state->source;

    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // The lossless process does not check that the build is wide enough for the stream: a
    // narrower build would decode it into truncated samples.
    if (cinfo->data_precision > BITS_IN_JSAMPLE) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // Lossless colour is kept as stored: the library would otherwise take three components
    // for YCbCr and convert them. So is lossy colour that the data set says is RGB when the
    // stream itself says nothing (a JFIF marker, or an Adobe marker with transform 1, still
    // means YCbCr).
    const bool unmarkedRgb = state->output->storedAsRgb && cinfo->num_components == 3
                             && !cinfo->saw_JFIF_marker && !cinfo->saw_Adobe_marker;
    if (cinfo->process == JPROC_LOSSLESS) {
        cinfo->jpeg_color_space = cinfo->jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
        cinfo->out_color_space = cinfo->jpeg_color_space;
    } else if (unmarkedRgb) {
        cinfo->jpeg_color_space = JCS_RGB;
        cinfo->out_color_space = JCS_RGB;
    }
    // The size is checked before the library allocates anything for the image.
    jpeg_calc_output_dimensions(cinfo);
    JpegOutputFrame* output = state->output;
    if (!OutputMatches(*cinfo, *output)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    const bool rgb = cinfo->out_color_space == JCS_RGB && cinfo->process != JPROC_LOSSLESS;

    jpeg_start_decompress(cinfo);
    if (!OutputMatches(*cinfo, *output)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    const uint64_t rowSamples = uint64_t(cinfo->output_width) * uint64_t(cinfo->output_components);
    // Rows go straight into the frame when its samples are the build's own; only an 8-bit build
    // widening into 16-bit samples needs a row of its own.
    const bool direct = sizeof(JSAMPLE) == size_t(output->sampleBytes);
    JSAMPARRAY row = direct ? nullptr
                            : (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                          static_cast<JDIMENSION>(rowSamples), 1);
    const uint64_t rowBytes = rowSamples * uint64_t(output->sampleBytes);
    while (cinfo->output_scanline < cinfo->output_height) {
        const uint64_t rowIndex = cinfo->output_scanline;
        JSAMPROW target = direct ? reinterpret_cast<JSAMPROW>(output->pixels + rowIndex * rowBytes) : row[0];
        // The source never suspends, so a row that does not come is a fault of the stream.
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) {
            jpeg_destroy_decompress(cinfo);
            return false;
        }
        if (!direct)
            WidenRow(row[0], rowSamples, output->pixels + rowIndex * rowBytes);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    output->colourIsRgb = output->components > 1 && rgb;
    return true;
}

// The entry point of the build, checks first.
bool DecodeWithThisBuild(const uint8_t* data, uint64_t length, JpegOutputFrame* output)
{
    if (!data || length == 0 || !output || !output->pixels)
        return false;
    if (output->sampleBytes != 1 && output->sampleBytes != 2)
        return false;
    if (sizeof(JSAMPLE) > 1 && output->sampleBytes != 2)
        return false;
    if (output->components < 1 || output->width == 0 || output->height == 0
        || output->size < output->RequiredBytes())
        return false;
    BuildDecodeState state{};
    state.data = data;
    state.length = length;
    state.output = output;
    return RunDecode(&state);
}

} // namespace
