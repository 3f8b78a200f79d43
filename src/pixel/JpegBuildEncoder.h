// The encoder of one IJG build. Not a header of its own: JpegEncode8.cpp, JpegEncode12.cpp and
// JpegEncode16.cpp each include it right after their build's jpeglib.h and jerror.h, so the
// same code is compiled once per build with that build's JSAMPLE (8, 12 or 16 bits wide).
// Everything here has internal linkage, one copy per translation unit.
//
// The library reports errors through the shared error exit (JpegBuildErrors.h), which leaves
// through longjmp back to the setjmp in RunEncode. Nothing that needs a destructor lives in
// RunEncode, and its whole state is reached through one pointer to memory of its caller, so the
// jump neither skips a destructor nor finds a stale register copy.
#include "pixel/JpegBuildErrors.h"
#include "pixel/PixelEncoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The block the library writes into before it is appended to the output.
constexpr size_t kDestinationBlockBytes = 4096;

// The in-memory destination: the library fills a block of the image pool, which is appended to
// a growing malloc'd output whenever it is full and once more at the end.
struct MemoryDestination {
    jpeg_destination_mgr manager;  // first: the library hands back a pointer to it
    JOCTET* block;
    uint8_t* output;    // malloc'd, owned until handed over
    uint64_t length;    // bytes of output in use
    uint64_t capacity;  // bytes allocated at output
};

MemoryDestination* DestinationOf(j_compress_ptr cinfo)
{
    return reinterpret_cast<MemoryDestination*>(cinfo->dest);
}

void FailOutOfMemory(j_compress_ptr cinfo)
{
    cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
}

void AppendToOutput(j_compress_ptr cinfo, const JOCTET* bytes, size_t count)
{
    MemoryDestination* destination = DestinationOf(cinfo);
    if (count == 0)
        return;
    // A fragment's length is 32 bits: a longer stream cannot be stored.
    if (destination->length + count >= std::numeric_limits<uint32_t>::max())
        FailOutOfMemory(cinfo);
    const uint64_t needed = destination->length + count;
    if (needed > destination->capacity) {
        const uint64_t capacity = std::max<uint64_t>(needed, destination->capacity * 2);
        auto* grown = static_cast<uint8_t*>(std::realloc(destination->output, size_t(capacity)));
        if (!grown)
            FailOutOfMemory(cinfo);
        destination->output = grown;
        destination->capacity = capacity;
    }
    std::memcpy(destination->output + destination->length, bytes, count);
    destination->length = needed;
}

void InitMemoryDestination(j_compress_ptr cinfo)
{
    MemoryDestination* destination = DestinationOf(cinfo);
    destination->block = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kDestinationBlockBytes * sizeof(JOCTET)));
    destination->manager.next_output_byte = destination->block;
    destination->manager.free_in_buffer = kDestinationBlockBytes;
}

boolean MemoryDestEmptyBuffer(j_compress_ptr cinfo)
{
    MemoryDestination* destination = DestinationOf(cinfo);
    AppendToOutput(cinfo, destination->block, kDestinationBlockBytes);
    destination->manager.next_output_byte = destination->block;
    destination->manager.free_in_buffer = kDestinationBlockBytes;
    return TRUE;
}

void MemoryDestTerminate(j_compress_ptr cinfo)
{
    MemoryDestination* destination = DestinationOf(cinfo);
    AppendToOutput(cinfo, destination->block, kDestinationBlockBytes - destination->manager.free_in_buffer);
}

struct BuildEncodeState {
    jpeg_compress_struct cinfo;
    JpegErrorRecord error;
    MemoryDestination destination;
    const uint8_t* pixels;
    int width;
    int height;
    int components;
    int pixelStride;  // bytes per input pixel
    int quality;
};

// Input row k in the build's samples: 8-bit pixels whose stride is their component count are
// handed over as they are, every other row is copied into the scratch row (16-bit samples
// read from machine-order words, the 12-bit build taking their low 12 bits; a fourth byte of
// 32-bit pixels dropped).
JSAMPROW InputRow(const BuildEncodeState& state, int k, JSAMPROW scratch)
{
    const uint64_t width = uint64_t(state.width);
    const uint8_t* row = state.pixels + uint64_t(k) * width * uint64_t(state.pixelStride);
    if constexpr (sizeof(JSAMPLE) == 1) {
        if (state.pixelStride == state.components)
            return const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(row));
        for (uint64_t x = 0; x < width; ++x)
            for (int c = 0; c < state.components; ++c)
                scratch[x * uint64_t(state.components) + uint64_t(c)] = JSAMPLE(row[x * uint64_t(state.pixelStride) + uint64_t(c)]);
    } else {
        constexpr unsigned kMask = BITS_IN_JSAMPLE == 12 ? 0x0FFFu : 0xFFFFu;
        for (uint64_t x = 0; x < width; ++x) {
            uint16_t value = 0;
            std::memcpy(&value, row + x * 2, 2);
            scratch[x] = JSAMPLE(value & kMask);
        }
    }
    return scratch;
}

bool RunEncode(BuildEncodeState* state)
{
    j_compress_ptr cinfo = &state->cinfo;
    cinfo->err = InstallJpegErrorExit(&state->error);
    if (setjmp(state->error.context)) {
        std::free(state->destination.output);
        state->destination.output = nullptr;
        jpeg_destroy_compress(&state->cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);

    state->destination.manager.init_destination = InitMemoryDestination;
    state->destination.manager.empty_output_buffer = MemoryDestEmptyBuffer;
    state->destination.manager.term_destination = MemoryDestTerminate;
    cinfo->dest = &state->destination.manager;

    cinfo->image_width = static_cast<JDIMENSION>(state->width);
    cinfo->image_height = static_cast<JDIMENSION>(state->height);
    cinfo->input_components = state->components;
    cinfo->in_color_space = state->components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(cinfo);
    if (state->quality > 0) {
        jpeg_set_quality(cinfo, state->quality, TRUE);
    } else {
        // Colour is stored as it comes, without a colour transform or subsampling: the
        // decoders take lossless colour streams as R, G, B.
        if (state->components == 3)
            jpeg_set_colorspace(cinfo, JCS_RGB);
        jpeg_simple_lossless(cinfo, 1, 0);
    }
    jpeg_start_compress(cinfo, TRUE);

    const auto rowSamples = static_cast<JDIMENSION>(state->width * state->components);
    JSAMPARRAY scratch = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, rowSamples, 1);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = InputRow(*state, int(cinfo->next_scanline), scratch[0]);
        if (jpeg_write_scanlines(cinfo, &row, 1) != 1) {
            std::free(state->destination.output);
            state->destination.output = nullptr;
            jpeg_destroy_compress(cinfo);
            return false;
        }
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

// The entry point of the build, checks first.
bool EncodeWithThisBuild(const uint8_t* pixels, int width, int height, int components,
                         int pixelStride, int quality, uint8_t** data, uint32_t* length)
{
    if (!pixels || !data || !length || width <= 0 || height <= 0 || quality < 0)
        return false;
    if (components != 1 && components != 3)
        return false;
    if (sizeof(JSAMPLE) > 1 && (components != 1 || pixelStride != 2))
        return false;
    if (sizeof(JSAMPLE) == 1 && pixelStride != components && !(components == 3 && pixelStride == 4))
        return false;
    // The row length in samples must fit the library's dimension type.
    if (uint64_t(width) * uint64_t(components) > std::numeric_limits<JDIMENSION>::max() / 2)
        return false;
    BuildEncodeState state{};
    state.pixels = pixels;
    state.width = width;
    state.height = height;
    state.components = components;
    state.pixelStride = pixelStride;
    state.quality = quality;
    if (!RunEncode(&state))
        return false;
    if (!state.destination.output || state.destination.length == 0) {
        std::free(state.destination.output);
        return false;
    }
    *data = state.destination.output;
    *length = static_cast<uint32_t>(state.destination.length);
    return true;
}

} // namespace
