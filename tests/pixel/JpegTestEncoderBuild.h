// The test encoder of one IJG build, included by JpegTestStreams8/12/16.cpp right after their
// build's jpeglib.h and jerror.h. The library leaves errors through longjmp to RunEncode, which
// owns nothing with a destructor; the output vector lives with its caller.
#include "JpegTestStreams.h"

#include "pixel/JpegBuildErrors.h"

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace {

// The manager has to stay the first member: the library keeps only a pointer to it, and the
// callbacks cast that pointer back to the whole struct.
struct TestDestination {
    jpeg_destination_mgr manager;
    std::vector<uint8_t>* bytes;
    JOCTET block[4096];
};

// Marks the whole block as free. It runs at the start and again after each flush.
void TestInitDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TestDestination*>(cinfo->dest);
    destination->manager.next_output_byte = destination->block;
    destination->manager.free_in_buffer = sizeof destination->block;
}

boolean TestEmptyDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TestDestination*>(cinfo->dest);
    // The library calls this when the block is full and expects all of it to be taken, so the
    // entire 4096 bytes are appended without consulting free_in_buffer.
    destination->bytes->insert(destination->bytes->end(), destination->block,
                               destination->block + sizeof destination->block);
    TestInitDestination(cinfo);
    return TRUE;
}

void TestTermDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TestDestination*>(cinfo->dest);
    // Only the filled part is left to write: with 4000 bytes still free, the last 96 are appended.
    const size_t used = sizeof destination->block - destination->manager.free_in_buffer;
    destination->bytes->insert(destination->bytes->end(), destination->block, destination->block + used);
}

struct TestEncodeState {
    jpeg_compress_struct cinfo;
    JpegErrorRecord error;
    TestDestination destination;
    const JpegTestPicture* picture;
    const JpegTestOptions* options;
};

bool RunEncode(TestEncodeState* state)
{
    j_compress_ptr cinfo = &state->cinfo;
    cinfo->err = InstallJpegErrorExit(&state->error);
    // The jump target is set before the compressor is created, so errors in creation land here
    // too. Destroying is then still valid, because the caller zeroed the state.
    if (setjmp(state->error.context)) {
        jpeg_destroy_compress(&state->cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    state->destination.manager.init_destination = TestInitDestination;
    state->destination.manager.empty_output_buffer = TestEmptyDestination;
    state->destination.manager.term_destination = TestTermDestination;
    cinfo->dest = &state->destination.manager;

    const JpegTestPicture& picture = *state->picture;
    const JpegTestOptions& options = *state->options;
    cinfo->image_width = JDIMENSION(picture.width);
    cinfo->image_height = JDIMENSION(picture.height);
    cinfo->input_components = picture.components;
    // jpeg_set_defaults derives the stream's colour space from this field, so it must be set
    // first.
    cinfo->in_color_space = picture.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(cinfo);
    if (options.quality == 0) {
        jpeg_simple_lossless(cinfo, options.predictor, 0);
    } else {
        jpeg_set_quality(cinfo, options.quality, FALSE);
        // The defaults turn RGB into YCbCr; this undoes it. It comes before the progression
        // script, which depends on the colour space.
        if (options.keepRgb)
            jpeg_set_colorspace(cinfo, JCS_RGB);
        if (options.progressive)
            jpeg_simple_progression(cinfo);
    }
    cinfo->restart_in_rows = options.restartRows;
    jpeg_start_compress(cinfo, TRUE);
    const JDIMENSION rowSamples = JDIMENSION(picture.width * picture.components);
    // The row comes from the library's image pool, so an error jump leaves no vector undestroyed;
    // the pool goes with the compressor.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, rowSamples, 1);
    while (cinfo->next_scanline < cinfo->image_height) {
        // Rows follow each other without gaps: at width 10 with three components, row 2 starts at
        // sample 60.
        const size_t first = size_t(cinfo->next_scanline) * rowSamples;
        for (JDIMENSION i = 0; i < rowSamples; ++i)
            row[0][i] = JSAMPLE(picture.samples[first + i]);
        jpeg_write_scanlines(cinfo, row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

QByteArray EncodeWithThisBuild(const JpegTestPicture& picture, const JpegTestOptions& options)
{
    std::vector<uint8_t> bytes;
    TestEncodeState state{};
    state.destination.bytes = &bytes;
    state.picture = &picture;
    state.options = &options;
    // After a failure, bytes already flushed are dropped and the result is empty.
    if (!RunEncode(&state))
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace
