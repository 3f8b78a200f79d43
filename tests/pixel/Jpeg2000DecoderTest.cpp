// The JPEG 2000 fragment decoder: the order of formats tried and the one reported, the output
// layout of grey, signed and colour data, and fragments that do not fit the frame or are
// broken, which fail without writing past the frame.
#include "AddressSpace.h"
#include "FrameFileBuilder.h"

#include "pixel/CodecOutputLayout.h"
#include "pixel/FrameDecoder.h"
#include "pixel/Jpeg2000Codec.h"
#include "pixel/Jpeg2000MemoryStream.h"
#include "pixel/Jpeg2000StreamHeader.h"
#include "pixel/MCImage.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <openjpeg.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One component of a test image: its samples cover the whole image area unless subsampled.
struct TestComponent {
    // Significant bits per sample. Ramp shifts 1 by this number, so it has to stay well below the
    // width of an int; the tests use 8, 12, 13 and 16.
    int precision = 8;
    bool isSigned = false;
    // Distance between samples on the image grid, the same in both directions. Encode divides by
    // it, so it must not be 0; at 2 an image of 23 x 17 has a component of 12 x 9.
    int subsampling = 1;
    // Row by row, without padding. Encode reads as many values as the subsampled size calls for
    // and does not check the length, so a shorter vector would be read past its end.
    std::vector<int> samples;
};

// How Encode codes the components. The defaults, written {} in the tests, give a lossless bare
// code stream in one tile; the designated initialisers name just what differs, in the order of the
// fields here.
struct TestCoding {
    OPJ_CODEC_FORMAT format = OPJ_CODEC_J2K;
    bool lossy = false;  // the irreversible wavelet at a compression ratio of 8
    int tileSize = 0;    // square tiles of this size; 0: one tile
};

// Scattered but repeatable values rather than a rising ramp: the position is multiplied by an odd
// constant and reduced to the range of the precision. With seed 0 and 8 bits, x = 1, y = 0 gives 7
// * 40503 % 256 = 129, or 129 - 128 = 1 when signed. The product is unsigned, so that overflow
// wraps. Equal arguments give equal samples, which lets a test build its expected values a second
// time.
TestComponent Ramp(int width, int height, int precision, bool isSigned, int seed)
{
    TestComponent component;
    component.precision = precision;
    component.isSigned = isSigned;
    const int span = 1 << precision;
    const int lowest = isSigned ? -(span / 2) : 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            component.samples.push_back(lowest + int((uint32_t(x * 7 + y * 13 + seed) * 40503u) % uint32_t(span)));
    }
    return component;
}

// A diagonal gradient whose neighbours differ little, so that lossy coding stays close to it. The
// value stays within 8 bits while the seed is at most 18: at 40 x 32 with seed 12 the last sample
// is 255 * 82 / 88 = 237.
TestComponent Smooth(int width, int height, int seed)
{
    TestComponent component;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            component.samples.push_back((255 * (x + y + seed)) / (width + height + 16));
    }
    return component;
}

// The fragment the library's encoder makes of the components; empty on failure.
QByteArray Encode(int width, int height, const std::vector<TestComponent>& components, const TestCoding& coding)
{
    // One entry per component, and the vector has to live until opj_image_create has read it.
    std::vector<opj_image_cmptparm_t> parameters(components.size());
    bool subsampled = false;
    for (size_t c = 0; c < components.size(); ++c) {
        const TestComponent& component = components[c];
        opj_image_cmptparm_t& p = parameters[c];
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = OPJ_UINT32(component.subsampling);
        // Rounded up, as the library sizes a subsampled component: 17 rows at a subsampling of 2
        // are 9, not 8. The sample vectors of the subsampled tests are made to these sizes.
        p.w = OPJ_UINT32((width + component.subsampling - 1) / component.subsampling);
        p.h = OPJ_UINT32((height + component.subsampling - 1) / component.subsampling);
        p.prec = OPJ_UINT32(component.precision);
        p.sgnd = component.isSigned;
        subsampled = subsampled || component.subsampling != 1;
    }
    // Three or more components count as colour, so the five-component stream of the refusal test
    // is declared sRGB as well.
    const bool colour = components.size() >= 3;
    std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(
        opj_image_create(OPJ_UINT32(components.size()), parameters.data(), colour ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY),
        opj_image_destroy);
    if (!image)
        return {};
    // Creating the image sizes the components but not the image area, which the encoder needs. It
    // is given in full-resolution pixels, whatever the subsampling, and starts at 0, 0.
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (size_t c = 0; c < components.size(); ++c) {
        const opj_image_comp_t& target = image->comps[c];
        // The count comes from the component the library made, so a subsampled plane takes fewer
        // values than width * height.
        const size_t count = size_t(target.w) * target.h;
        for (size_t i = 0; i < count; ++i)
            target.data[i] = components[c].samples[i];
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // One quality layer, whose size is set by a compression ratio. A ratio of 0 puts no limit on
    // the layer, which together with the reversible wavelet keeps the lossless cases exact.
    settings.tcp_numlayers = 1;
    settings.cp_disto_alloc = 1;
    settings.tcp_rates[0] = coding.lossy ? 8.0f : 0.0f;
    settings.irreversible = coding.lossy;
    // Three resolutions mean two halvings, which suit the small test images: a side of 8 becomes 4
    // and then 2.
    settings.numresolution = 3;
    // The transform mixes the first three components sample by sample, so they must have the same
    // size. One subsampled component anywhere turns it off, even a fourth one.
    settings.tcp_mct = colour && !subsampled;
    if (coding.tileSize > 0) {
        settings.tile_size_on = OPJ_TRUE;
        settings.cp_tdx = settings.cp_tdy = coding.tileSize;
    }
    // Both may come back null. The null check stands first in the condition below, before the
    // library is handed either of them.
    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_compress(coding.format), opj_destroy_codec);
    std::unique_ptr<Jpeg2000MemoryStream> stream = Jpeg2000MemoryStream::CreateWriter();
    if (!codec || !stream || !opj_setup_encoder(codec.get(), &settings, image.get())
        || !opj_start_compress(codec.get(), image.get(), stream->Stream()) || !opj_encode(codec.get(), stream->Stream())
        || !opj_end_compress(codec.get(), stream->Stream()))
        return {};
    // The bytes are complete once opj_end_compress has succeeded, since that call writes the
    // closing marker and flushes the stream; the buffer is therefore taken after it.
    uint64_t size = 0;
    // The buffer now belongs to this function. QByteArray makes its own copy, after which the
    // buffer goes back through free, not delete.
    uint8_t* bytes = stream->TakeBuffer(&size);
    QByteArray fragment(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return fragment;
}

// The layout of a tightly packed frame, without row padding. Tests of mismatches change the
// arguments, or the byte count afterwards.
CodecOutputLayout Layout(int width, int height, int components, int sampleBytes)
{
    CodecOutputLayout layout;
    layout.width = uint32_t(width);
    layout.height = uint32_t(height);
    layout.components = components;
    layout.sampleBytes = sampleBytes;
    // The first factor is widened so that the whole product is computed in 64 bits: 65535 x 65535
    // with one byte per sample is 4,294,836,225, more than an int or a 32-bit unsigned can hold.
    layout.bytes = uint64_t(width) * height * components * sampleBytes;
    return layout;
}

// The decoded samples (bytes, or 16-bit words read as signed or unsigned); empty on failure.
std::vector<int> Decode(const QByteArray& fragment, const CodecOutputLayout& layout, int32_t* format = nullptr,
                        bool signedWords = false)
{
    // A null result becomes an empty vector, which is what the refusal tests look for. The format
    // is passed on as it is, so a caller can see whether a failed call wrote to it.
    uint8_t* output = DecodeJpeg2000Buffer(reinterpret_cast<const uint8_t*>(fragment.constData()),
                                           uint64_t(fragment.size()), layout, format);
    if (!output)
        return {};
    // The size follows from the layout and not from the fragment: 23 x 17 grey in 16 bits is 782
    // bytes and 391 samples.
    std::vector<int> samples(layout.bytes / uint64_t(layout.sampleBytes));
    for (size_t i = 0; i < samples.size(); ++i) {
        if (layout.sampleBytes == 1) {
            samples[i] = output[i];
            continue;
        }
        // Copied rather than read through a cast pointer, which avoids alignment and aliasing
        // trouble. The word is in the byte order of the host; 0x8000 reads as -32768 when signed
        // and as 32768 otherwise.
        uint16_t word;
        std::memcpy(&word, output + i * 2, 2);
        samples[i] = signedWords ? int(int16_t(word)) : int(word);
    }
    std::free(output);
    return samples;
}

// Expected colour output, pixel by pixel: the first sample of each component, then the second of
// each. Component 0 sets the count, so the others need at least as many samples and subsampled
// components cannot be passed. The mask keeps the low 8 bits.
std::vector<int> Interleaved(const std::vector<TestComponent>& components)
{
    std::vector<int> samples;
    for (size_t i = 0; i < components[0].samples.size(); ++i) {
        for (const TestComponent& component : components)
            samples.push_back(component.samples[i] & 0xFF);
    }
    return samples;
}

} // namespace

TEST(Jpeg2000Decoder, LosslessFragmentsComeBackInTheOutputLayoutWithTheirFormat)
{
    // Odd and unequal sides: swapped dimensions or rows padded to an even length would shift the
    // samples and show up in the comparison.
    constexpr int kWidth = 23;
    constexpr int kHeight = 17;
    const std::vector<TestComponent> rgb = {Ramp(kWidth, kHeight, 8, false, 0), Ramp(kWidth, kHeight, 8, false, 5),
                                            Ramp(kWidth, kHeight, 8, false, 9)};
    // What is encoded and what is asked for are separate here: the layout may have fewer
    // components than the stream, as in the last row, or 16-bit words for 12-bit samples.
    struct Case {
        const char* name;
        std::vector<TestComponent> components;
        OPJ_CODEC_FORMAT format;
        int layoutComponents;
        int sampleBytes;
        int32_t reported;
        std::vector<int> expected;
    };
    // The grey components have names because their samples serve twice, as input of the encoder
    // and as expected output.
    const TestComponent grey8 = Ramp(kWidth, kHeight, 8, false, 1);
    const TestComponent grey12 = Ramp(kWidth, kHeight, 12, false, 2);
    const TestComponent grey16 = Ramp(kWidth, kHeight, 16, false, 3);
    const Case cases[] = {
        {"8-bit grey code stream", {grey8}, OPJ_CODEC_J2K, 1, 1, kJpeg2000CodeStream, grey8.samples},
        {"8-bit grey in a JP2 file", {grey8}, OPJ_CODEC_JP2, 1, 1, kJpeg2000Jp2File, grey8.samples},
        {"12-bit grey into 16-bit words", {grey12}, OPJ_CODEC_J2K, 1, 2, kJpeg2000CodeStream, grey12.samples},
        {"16-bit grey in a JP2 file", {grey16}, OPJ_CODEC_JP2, 1, 2, kJpeg2000Jp2File, grey16.samples},
        {"RGB with the component transform", rgb, OPJ_CODEC_J2K, 3, 1, kJpeg2000CodeStream, Interleaved(rgb)},
        {"RGB in a JP2 file", rgb, OPJ_CODEC_JP2, 3, 1, kJpeg2000Jp2File, Interleaved(rgb)},
        {"a grey frame takes component 0 of a colour stream", rgb, OPJ_CODEC_J2K, 1, 1, kJpeg2000CodeStream,
         rgb[0].samples},
    };
    for (const Case& c : cases) {
        const QByteArray fragment = Encode(kWidth, kHeight, c.components, {.format = c.format});
        ASSERT_FALSE(fragment.isEmpty()) << c.name;
        // Set anew for each case, so that the format reported for the case before cannot pass for
        // this one.
        int32_t format = -7;
        EXPECT_EQ(Decode(fragment, Layout(kWidth, kHeight, c.layoutComponents, c.sampleBytes), &format), c.expected)
            << c.name;
        EXPECT_EQ(format, c.reported) << c.name;
    }
}

TEST(Jpeg2000Decoder, SignedSixteenBitValuesKeepTheirBitPatterns)
{
    TestComponent component;
    component.precision = 16;
    component.isSigned = true;
    // Both ends of the 16-bit range and the values around zero, where a wrong offset or a lost
    // sign changes the result. Eight values fill rows of eight, so each row is the same.
    const int values[] = {-32768, -2000, -1, 0, 1, 1000, 32767, -5};
    for (int i = 0; i < 8 * 8; ++i)
        component.samples.push_back(values[i % 8]);
    const QByteArray fragment = Encode(8, 8, {component}, {});
    ASSERT_FALSE(fragment.isEmpty());
    EXPECT_EQ(Decode(fragment, Layout(8, 8, 1, 2), nullptr, true), component.samples);
    // The same words read unsigned: the low 16 bits of each value.
    const std::vector<int> words = Decode(fragment, Layout(8, 8, 1, 2));
    // Asserted before the indexing below, which would read outside an empty vector. Samples 0 and
    // 2 were encoded as -32768 and -1.
    ASSERT_EQ(words.size(), 64u);
    EXPECT_EQ(words[0], 0x8000);
    EXPECT_EQ(words[2], 0xFFFF);
}

TEST(Jpeg2000Decoder, LossyColourDecodesCloseToItsPicture)
{
    // The seeds shift the three gradients against each other, so exchanged components would differ
    // from the picture.
    const std::vector<TestComponent> rgb = {Smooth(40, 32, 0), Smooth(40, 32, 6), Smooth(40, 32, 12)};
    for (const OPJ_CODEC_FORMAT format : {OPJ_CODEC_J2K, OPJ_CODEC_JP2}) {
        const QByteArray fragment = Encode(40, 32, rgb, {.format = format, .lossy = true});
        ASSERT_FALSE(fragment.isEmpty());
        const std::vector<int> decoded = Decode(fragment, Layout(40, 32, 3, 1));
        const std::vector<int> expected = Interleaved(rgb);
        // A failed decode gives an empty vector, and without this check the loop below would find
        // no difference and pass.
        ASSERT_EQ(decoded.size(), expected.size());
        int largest = 0;
        for (size_t i = 0; i < decoded.size(); ++i)
            largest = std::max(largest, std::abs(decoded[i] - expected[i]));
        // The irreversible wavelet and the compression do not give the samples back exactly, so
        // the largest single error is limited, to 12 of 255 levels. A limit on the average could
        // hide one badly wrong area.
        EXPECT_LE(largest, 12);
    }
}

TEST(Jpeg2000Decoder, FragmentsThatDoNotFitTheFrameAreRefused)
{
    // The fragments are sound in themselves. What makes the cases below fail is the layout they
    // are decoded into, or the number of components.
    const QByteArray grey = Encode(16, 12, {Ramp(16, 12, 8, false, 0)}, {});
    const QByteArray grey16 = Encode(16, 12, {Ramp(16, 12, 16, false, 0)}, {});
    // Chroma at half size in both directions, 8 x 6 samples for an image of 16 x 12.
    std::vector<TestComponent> subsampled = {Ramp(16, 12, 8, false, 0), Ramp(8, 6, 8, false, 1), Ramp(8, 6, 8, false, 2)};
    subsampled[1].subsampling = subsampled[2].subsampling = 2;
    const QByteArray chroma = Encode(16, 12, subsampled, {});
    // Five components are refused even for a grey frame, although such a frame otherwise takes
    // component 0 of a larger stream; a stream of four does decode in the test of the decoding
    // bound further down.
    std::vector<TestComponent> many(5, Ramp(16, 12, 8, false, 0));
    const QByteArray fiveComponents = Encode(16, 12, many, {});
    CodecOutputLayout wrongSize = Layout(16, 12, 1, 1);
    // The frame takes 16 * 12 = 192 bytes and the layout now claims 193, while its dimensions
    // still match the fragment.
    wrongSize.bytes += 1;
    struct Case {
        const char* name;
        // A pointer to one of the fragments above, which several rows share; they outlive the
        // table.
        const QByteArray* fragment;
        CodecOutputLayout layout;
    };
    const Case cases[] = {
        {"wider frame", &grey, Layout(17, 12, 1, 1)},
        {"narrower frame", &grey, Layout(15, 12, 1, 1)},
        {"taller frame", &grey, Layout(16, 13, 1, 1)},
        {"colour frame for one component", &grey, Layout(16, 12, 3, 1)},
        {"colour frame for subsampled chroma", &chroma, Layout(16, 12, 3, 1)},
        {"more components than an image has", &fiveComponents, Layout(16, 12, 1, 1)},
        {"16-bit colour", &grey16, Layout(16, 12, 3, 2)},
        {"a buffer size that is not the frame", &grey, wrongSize},
    };
    for (const Case& c : cases) {
        // An encoder failure would give an empty fragment, whose refusal would prove nothing about
        // the layout.
        ASSERT_FALSE(c.fragment->isEmpty()) << c.name;
        EXPECT_TRUE(Decode(*c.fragment, c.layout).empty()) << c.name;
    }
    // Subsampled chroma is still a grey frame's component 0.
    EXPECT_EQ(Decode(chroma, Layout(16, 12, 1, 1)), subsampled[0].samples);
}

TEST(Jpeg2000Decoder, NoFormatDecodesWhatIsNoJpeg2000Data)
{
    // A good fragment that fits the layout, so that in the call with length 0 the length alone is
    // the reason for the failure.
    const QByteArray fragment = Encode(8, 8, {Ramp(8, 8, 8, false, 0)}, {});
    const CodecOutputLayout layout = Layout(8, 8, 1, 1);
    int32_t format = -7;
    // A null pointer with a length that is not 0, then a valid pointer with length 0: neither may
    // be read.
    EXPECT_EQ(DecodeJpeg2000Buffer(nullptr, 10, layout, &format), nullptr);
    EXPECT_EQ(DecodeJpeg2000Buffer(reinterpret_cast<const uint8_t*>(fragment.constData()), 0, layout, &format), nullptr);
    // Bytes that begin neither a code stream nor a JP2 file, so the trial of the formats has to
    // end without a result.
    EXPECT_TRUE(Decode(QByteArray(200, '\x5A'), layout, &format).empty());
    // A JPEG stream is no JPEG 2000 fragment either.
    EXPECT_TRUE(Decode(QByteArray("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00\xFF\xD9", 17), layout,
                       &format)
                    .empty());
    // None of the four failed calls may touch the caller's format.
    EXPECT_EQ(format, -7);
}

TEST(Jpeg2000Decoder, EveryTruncationAndByteFlipEndsCleanly)
{
    const std::vector<TestComponent> rgb = {Ramp(12, 10, 8, false, 0), Ramp(12, 10, 8, false, 4),
                                            Ramp(12, 10, 8, false, 8)};
    // The fragment is held by value because the loops below cut and change copies of it.
    struct Case {
        QByteArray fragment;
        CodecOutputLayout layout;
    };
    // A small image keeps the fragments short, since each byte costs up to four decodes: one for
    // the cut and three for the flips. The rows cover both formats, lossless and lossy coding, and
    // colour and signed 16-bit output.
    const Case cases[] = {
        {Encode(12, 10, rgb, {}), Layout(12, 10, 3, 1)},
        {Encode(12, 10, rgb, {.format = OPJ_CODEC_JP2, .lossy = true}), Layout(12, 10, 3, 1)},
        {Encode(12, 10, {Ramp(12, 10, 16, true, 3)}, {.format = OPJ_CODEC_JP2}), Layout(12, 10, 1, 2)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.fragment.isEmpty());
        // The last two bytes are the end-of-codestream marker, which the library does not need.
        for (qsizetype cut = 0; cut < c.fragment.size() - 2; ++cut)
            EXPECT_TRUE(Decode(c.fragment.left(cut), c.layout).empty()) << "cut at " << cut;
        // The masks change the lowest bit, the highest bit and the whole byte, which turns
        // lengths, counts and markers into slightly and grossly wrong ones.
        for (qsizetype at = 0; at < c.fragment.size(); ++at) {
            for (const uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
                // A fresh copy for each flip, so that the stream differs from the good one in a
                // single byte.
                QByteArray flipped = c.fragment;
                flipped[at] = char(uint8_t(flipped[at]) ^ mask);
                // The result is not checked: a flip in the coded samples may still decode, to
                // other values. What counts is that the call returns and that its buffer, if there
                // is one, can be read to its full size and freed.
                Decode(flipped, c.layout);
            }
        }
    }
}

// --- The frame decoder of a data set.

namespace {

// The DICOM transfer syntax for lossless JPEG 2000, which LayoutOf gives to each data set of the
// frame tests, whether the fragment is a bare code stream or a JP2 file.
constexpr const char* kJpeg2000Lossless = "1.2.840.10008.1.2.4.90";

// Bits Stored and Pixel Representation keep the defaults of the builder; the test of the sign sets
// both afterwards.
framefiles::ImageLayout LayoutOf(int columns, int rows, int bitsAllocated, int samples, const char* photometric)
{
    return {.columns = uint16_t(columns), .rows = uint16_t(rows), .bitsAllocated = uint16_t(bitsAllocated),
            .samples = uint16_t(samples), .photometric = photometric, .syntax = kJpeg2000Lossless};
}

// DICOM items have an even length, so an odd fragment gets a zero byte after its end, which the
// decoder has to put up with. The argument is a copy and the caller's fragment stays as it was.
QByteArray Even(QByteArray fragment)
{
    if (fragment.size() % 2)
        fragment.append('\0');
    return fragment;
}

} // namespace

TEST(Jpeg2000FrameDecoder, FramesReportTheFormatThatDecodedThem)
{
    const std::vector<TestComponent> rgb = {Ramp(10, 8, 8, false, 0), Ramp(10, 8, 8, false, 3), Ramp(10, 8, 8, false, 6)};
    // Full 16-bit samples, so that the high byte of each word is tested as well.
    const TestComponent grey = Ramp(10, 8, 16, false, 1);
    const QByteArray colourJp2 = Even(Encode(10, 8, rgb, {.format = OPJ_CODEC_JP2}));
    const QByteArray greyJ2k = Even(Encode(10, 8, {grey}, {}));
    struct Case {
        const char* name;
        framefiles::ImageLayout layout;
        // The fragments of one frame, in order; the decoder has to join them before it decodes.
        std::vector<QByteArray> fragments;
        int32_t format;
        std::vector<int> expected;
        int sampleBytes;
    };
    // The last row cuts the code stream at half its size, rounded down to an even number, so both
    // parts are valid item lengths: 150 bytes would be cut at 74, into 74 and 76. The division
    // binds tighter than the mask.
    const Case cases[] = {
        {"RGB in a JP2 file", LayoutOf(10, 8, 8, 3, "RGB"), {colourJp2}, kJpeg2000Jp2File, Interleaved(rgb), 1},
        {"16-bit grey code stream", LayoutOf(10, 8, 16, 1, "MONOCHROME2"), {greyJ2k}, kJpeg2000CodeStream, grey.samples, 2},
        {"code stream in two fragments", LayoutOf(10, 8, 16, 1, "MONOCHROME2"),
         {greyJ2k.left(greyJ2k.size() / 2 & ~1), greyJ2k.mid(greyJ2k.size() / 2 & ~1)}, kJpeg2000CodeStream, grey.samples,
         2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDicomFile> file = framefiles::MakeFile(c.layout);
        framefiles::AddFragments(*file, {}, c.fragments);
        CodecFrame decoded;
        ASSERT_TRUE(file->DecodeJpeg2000Frame(0, decoded)) << c.name;
        EXPECT_EQ(decoded.m_nJpeg2000Format, c.format) << c.name;
        // The size reported for the frame has to be the one the file computes from its attributes,
        // since callers size their buffers by either.
        EXPECT_EQ(decoded.m_nSize, file->GetFrameBufferSize()) << c.name;
        std::vector<int> samples(decoded.m_nSize / uint64_t(c.sampleBytes));
        for (size_t i = 0; i < samples.size(); ++i) {
            // For 8-bit samples this byte is the whole value. For 16-bit ones it is replaced below
            // by the full word.
            uint16_t word = decoded.m_pData[i * c.sampleBytes];
            if (c.sampleBytes == 2)
                std::memcpy(&word, decoded.m_pData + i * 2, 2);
            samples[i] = word;
        }
        EXPECT_EQ(samples, c.expected) << c.name;
        // Three-sample frames have to report their colour as converted, so that it is not
        // converted a second time; grey frames report no conversion.
        EXPECT_EQ(decoded.m_bColourConverted, c.layout.samples == 3) << c.name;
    }

    // The file remembers the format of the frame it decoded, for a later re-encoding.
    std::unique_ptr<CDicomFile> file = framefiles::MakeFile(LayoutOf(10, 8, 8, 3, "RGB"));
    framefiles::AddFragments(*file, {}, {colourJp2});
    // The path a viewer takes: the image is made from the decoded frame, and the format reaches
    // the file on the way.
    MCImage* image = file->GetFrameImage(0);
    ASSERT_NE(image, nullptr);
    // 240 bytes are 10 * 8 pixels of three samples.
    EXPECT_EQ(std::vector<int>(image->GetPixels(), image->GetPixels() + 240), Interleaved(rgb));
    EXPECT_EQ(file->m_nJpeg2000Format, kJpeg2000Jp2File);
}

TEST(Jpeg2000FrameDecoder, FramesThatCannotBeShownInTheirLayoutFail)
{
    // A grey and a colour fragment of 10 x 8, both decodable. The rows below set them against
    // attributes they do not match, or take bytes away.
    const QByteArray grey16 = Even(Encode(10, 8, {Ramp(10, 8, 16, false, 1)}, {}));
    const QByteArray rgb = Even(Encode(10, 8, {Ramp(10, 8, 8, false, 0), Ramp(10, 8, 8, false, 1), Ramp(10, 8, 8, false, 2)}, {}));
    struct Case {
        const char* name;
        framefiles::ImageLayout layout;
        std::vector<QByteArray> fragments;
    };
    // The attributes fail in some rows, such as 12 bits allocated or a ninth row, and the fragment
    // in others. The last row has a frame without data, which must fail like the rest.
    const Case cases[] = {
        {"Bits Allocated 12", LayoutOf(10, 8, 12, 1, "MONOCHROME2"), {grey16}},
        {"16-bit colour", LayoutOf(10, 8, 16, 3, "RGB"), {rgb}},
        {"more rows than the fragment", LayoutOf(10, 9, 16, 1, "MONOCHROME2"), {grey16}},
        {"colour data set, grey fragment", LayoutOf(10, 8, 8, 3, "RGB"), {grey16}},
        {"fragment cut short", LayoutOf(10, 8, 16, 1, "MONOCHROME2"), {grey16.left(grey16.size() / 2)}},
        {"no fragment", LayoutOf(10, 8, 16, 1, "MONOCHROME2"), {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDicomFile> file = framefiles::MakeFile(c.layout);
        framefiles::AddFragments(*file, {}, c.fragments);
        CodecFrame decoded;
        EXPECT_FALSE(file->DecodeJpeg2000Frame(0, decoded)) << c.name;
        // A failed decode must leave nothing to show: no pixel pointer and a format of -1, which a
        // later re-encoding could otherwise take for a real one.
        EXPECT_EQ(decoded.m_pData, nullptr) << c.name;
        EXPECT_EQ(decoded.m_nJpeg2000Format, -1) << c.name;
    }
}

// The data set's Pixel Representation and Bits Stored read the samples where the code stream
// declares the other sign, as native values are read: -2000 in 13 bits called unsigned is 6192
// to the library, -2000 to the data set.
TEST(Jpeg2000FrameDecoder, TheDataSetsSignDecidesWhereTheStreamSaysOtherwise)
{
    // A signed 13-bit sample runs from -4096 to 4095, and both ends are here. The negative values
    // are the ones on which the two readings differ.
    const int values[] = {-4096, -2000, -1, 0, 1, 2000, 4095, -5};
    struct Case {
        const char* name;
        // The sign declared in the code stream; the two fields after it are what the data set
        // declares, and these decide the expected values.
        bool streamSigned;
        uint16_t pixelRepresentation;
        uint16_t bitsStored;
    };
    const Case cases[] = {
        {"unsigned stream, signed data set", false, 1, 13},
        {"signed stream, unsigned data set", true, 0, 13},
        {"signed stream, signed data set", true, 1, 13},
        {"unsigned stream, signed data set of Bits Stored 16", false, 1, 16},
    };
    for (const Case& c : cases) {
        TestComponent component;
        component.precision = 13;
        component.isSigned = c.streamSigned;
        std::vector<int> expected;
        for (int i = 0; i < 8 * 8; ++i) {
            const int value = values[i % 8];
            // The 13 bits as an unsigned number: -1 becomes 8191 and -4096 becomes 4096, while
            // 2000 stays as it is.
            const int pattern = value & 0x1FFF;
            component.samples.push_back(c.streamSigned ? value : pattern);
            // Signed in 13 bits the value comes back; unsigned, or signed in 16 bits (where
            // every 13-bit pattern is positive), the pattern.
            expected.push_back(c.pixelRepresentation == 1 && c.bitsStored == 13 ? value : pattern);
        }
        framefiles::ImageLayout layout = LayoutOf(8, 8, 16, 1, "MONOCHROME2");
        // Set after LayoutOf, which does not take them. Bits Allocated remains 16, so the samples
        // come out as 16-bit words in all rows.
        layout.bitsStored = c.bitsStored;
        layout.pixelRepresentation = c.pixelRepresentation;
        std::unique_ptr<CDicomFile> file = framefiles::MakeFile(layout);
        framefiles::AddFragments(*file, {}, {Even(Encode(8, 8, {component}, {}))});
        CodecFrame decoded;
        ASSERT_TRUE(file->DecodeJpeg2000Frame(0, decoded)) << c.name;
        // 8 * 8 samples of two bytes. The loop below reads 64 words and relies on it.
        ASSERT_EQ(decoded.m_nSize, 128u) << c.name;
        std::vector<int> samples(64);
        for (size_t i = 0; i < samples.size(); ++i) {
            int16_t word;
            std::memcpy(&word, decoded.m_pData + i * 2, 2);
            // A signed sample has to fill the whole word with its sign: -5 is expected as 0xFFFB,
            // not as its 13-bit pattern 0x1FFB, which would read as 8187.
            samples[i] = c.pixelRepresentation ? int(word) : int(uint16_t(word));
        }
        EXPECT_EQ(samples, expected) << c.name;
    }
}

// A stream with more components than the frame shows decodes the frame's components alone,
// with their values; one whose components would take more than the decoding bound is refused
// from its header, before the library maps memory for them.
TEST(Jpeg2000FrameDecoder, TheDecodingBoundCountsEveryComponent)
{
    // The fourth component is 5 x 4 because of the subsampling set below. It is decoded for
    // nothing, as the layout has three components, but it must not disturb them.
    std::vector<TestComponent> rgba = {Ramp(10, 8, 8, false, 0), Ramp(10, 8, 8, false, 3), Ramp(10, 8, 8, false, 6),
                                       Ramp(5, 4, 8, false, 9)};
    rgba[3].subsampling = 2; // alpha at half size, which also keeps the component transform off
    const QByteArray withAlpha = Even(Encode(10, 8, rgba, {}));
    ASSERT_FALSE(withAlpha.isEmpty());
    const std::vector<TestComponent> rgb(rgba.begin(), rgba.begin() + 3);
    EXPECT_EQ(Decode(withAlpha, Layout(10, 8, 3, 1)), Interleaved(rgb));

    // A 1024 x 1024 grey frame whose first component is subsampled 16 times over an image of
    // 16384 x 16384, where three more components are not: 3 GiB of library samples.
    std::vector<TestComponent> hostile(4);
    // Encoded small, at 64 x 64, where component 0 has 64 / 16 = 4 samples a side. The large size
    // is written into the header afterwards, so the test itself needs little memory.
    for (size_t c = 0; c < hostile.size(); ++c)
        hostile[c] = c == 0 ? Ramp(4, 4, 8, false, 0) : Ramp(64, 64, 8, false, int(c));
    hostile[0].subsampling = 16;
    QByteArray stream = Encode(64, 64, hostile, {});
    ASSERT_FALSE(stream.isEmpty());
    // The tile grows with the image, so the stream still declares one tile and its tile count is
    // no reason to refuse it. The value is written high byte first: 16384 is 00 00 40 00.
    // Component 0 now measures 16384 / 16 = 1024 a side and fits the frame asked for.
    for (int field : {8, 12, 24, 28}) // Xsiz, Ysiz, XTsiz, YTsiz of SIZ, which follows SOC
        for (int i = 0; i < 4; ++i)
            stream[field + i] = char((16384u >> (8 * (3 - i))) & 0xFF);
    // Taken just before the call. An empty result alone could also come from an allocation that
    // was tried and failed, so the growth of the address space is compared as well.
    const addressspace::Sizes before = addressspace::Sizes::Now();
    EXPECT_TRUE(Decode(stream, Layout(1024, 1024, 1, 1)).empty());
    EXPECT_FALSE(addressspace::Sizes::Now().GrewBeyond(before, 512)) << "the planes were allocated";
}

// --- The SIZ segment, read before the library sees a stream.

namespace {

// What the library itself reads from a stream's header: the oracle of our own SIZ reading.
struct LibraryHeader {
    // Stays false when the library refuses the header; the other fields then mean nothing.
    bool read = false;
    uint64_t width = 0;
    uint64_t height = 0;
    uint32_t components = 0;
    uint64_t tiles = 0;
};

// Goes as far as the main header and decodes no samples. The format has to be given, since this
// helper does not try one after the other.
LibraryHeader ReadWithLibrary(const QByteArray& bytes, OPJ_CODEC_FORMAT format)
{
    LibraryHeader result;
    std::unique_ptr<Jpeg2000MemoryStream> stream = Jpeg2000MemoryStream::CreateReader(
        reinterpret_cast<const uint8_t*>(bytes.constData()), uint64_t(bytes.size()));
    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_decompress(format), opj_destroy_codec);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    if (!stream || !codec || !opj_setup_decoder(codec.get(), &parameters)
        || !opj_read_header(stream->Stream(), codec.get(), &image))
        return result;
    // The image belongs to the caller once the header is read, and from here on it is freed on
    // both ways out.
    std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> owned(image, opj_image_destroy);
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec.get());
    if (!info)
        return result;
    result.read = true;
    // The size of component 0, which is the image size as long as that component is not
    // subsampled; this holds for the streams compared with it.
    result.width = image->comps[0].w;
    result.height = image->comps[0].h;
    result.components = image->numcomps;
    // Tiles across times tiles down, widened before the multiplication. The information has its
    // own release function, called once the numbers are copied.
    result.tiles = uint64_t(info->tw) * info->th;
    opj_destroy_cstr_info(&info);
    return result;
}

// A negative length stands for all bytes, so that 0 remains a real length for the cuts. A shorter
// length hides the rest of the bytes without copying them.
bool ReadHeader(const QByteArray& bytes, Jpeg2000StreamHeader* header, qsizetype length = -1)
{
    return ReadJpeg2000StreamHeader(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                    uint64_t(length < 0 ? bytes.size() : length), header);
}

// High byte first, as in the code stream: 41 is appended as 00 29. Bits above the low 16 are
// dropped.
void AppendBE16(QByteArray& bytes, uint32_t value)
{
    bytes.append(char(value >> 8 & 0xFF));
    bytes.append(char(value & 0xFF));
}

void AppendBE32(QByteArray& bytes, uint32_t value)
{
    AppendBE16(bytes, value >> 16);
    AppendBE16(bytes, value & 0xFFFF);
}

// A code stream of one 8-bit component that declares a width x height image in tiles of
// tileSize, with a main header the library accepts and a single tile-part holding one empty
// packet (all samples zero, 128 once level-shifted): 37 bytes after SIZ, whatever it declares.
QByteArray DeclaringStream(uint32_t width, uint32_t height, uint32_t tileSize)
{
    QByteArray bytes;
    AppendBE16(bytes, 0xFF4F); // SOC
    AppendBE16(bytes, 0xFF51); // SIZ
    // The segment length counts itself and the fixed fields, 38 bytes, and three more for each
    // component: 41 for one. A change of the component count below has to change it too.
    AppendBE16(bytes, 41);
    AppendBE16(bytes, 0);
    // Image size, image offset, tile size and tile offset, each as a horizontal and a vertical
    // value. With both offsets 0 the number of tiles is the size divided by the tile size, rounded
    // up.
    for (uint32_t field : {width, height, 0u, 0u, tileSize, tileSize, 0u, 0u})
        AppendBE32(bytes, field);
    AppendBE16(bytes, 1);
    // The precision is stored less one, so 7 means 8 bits, unsigned; the two ones are the
    // subsampling.
    bytes.append("\x07\x01\x01", 3);
    AppendBE16(bytes, 0xFF52); // COD: LRCP, one layer, no transform, no decomposition, 5-3 wavelet
    bytes.append("\x00\x0C\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 12);
    AppendBE16(bytes, 0xFF5C); // QCD: no quantisation, two guard bits
    bytes.append("\x00\x04\x40\x40", 4);
    AppendBE16(bytes, 0xFF90); // SOT of tile 0, then SOD, an empty packet and EOC
    // The tile-part length, 15, counts from the SOT marker: 12 bytes of this segment, 2 of SOD and
    // 1 of the packet. A longer packet would need a larger number here.
    bytes.append("\x00\x0A\x00\x00\x00\x00\x00\x0F\x00\x01", 10);
    AppendBE16(bytes, 0xFF93);
    bytes.append('\0');
    AppendBE16(bytes, 0xFFD9);
    return bytes;
}

} // namespace

TEST(Jpeg2000StreamHeader, ReadsWhatTheLibraryReads)
{
    // Chroma sizes rounded up from 23 x 17, as Encode computes them.
    std::vector<TestComponent> chroma = {Ramp(23, 17, 8, false, 0), Ramp(12, 9, 8, false, 1), Ramp(12, 9, 8, false, 2)};
    chroma[1].subsampling = chroma[2].subsampling = 2;
    struct Case {
        const char* name;
        QByteArray stream;
        OPJ_CODEC_FORMAT format;
    };
    // Both sides of 23 x 17 leave partial tiles, so the count has to round up: tiles of 8 give 3 *
    // 3 = 9, tiles of 5 give 5 * 4 = 20 and tiles of 16 give 2 * 2 = 4.
    const Case cases[] = {
        {"one tile, code stream", Encode(23, 17, {Ramp(23, 17, 8, false, 0)}, {}), OPJ_CODEC_J2K},
        {"tiles of 8, code stream", Encode(23, 17, {Ramp(23, 17, 12, false, 0)}, {.tileSize = 8}), OPJ_CODEC_J2K},
        {"tiles of 5, JP2 file", Encode(23, 17, {Ramp(23, 17, 16, true, 0)}, {.format = OPJ_CODEC_JP2, .tileSize = 5}),
         OPJ_CODEC_JP2},
        {"subsampled chroma in tiles, JP2 file", Encode(23, 17, chroma, {.format = OPJ_CODEC_JP2, .tileSize = 16}),
         OPJ_CODEC_JP2},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.stream.isEmpty()) << c.name;
        const LibraryHeader expected = ReadWithLibrary(c.stream, c.format);
        ASSERT_TRUE(expected.read) << c.name;
        Jpeg2000StreamHeader header;
        ASSERT_TRUE(ReadHeader(c.stream, &header)) << c.name;
        EXPECT_EQ(header.inJp2File, c.format == OPJ_CODEC_JP2) << c.name;
        EXPECT_EQ(header.width, expected.width) << c.name;
        EXPECT_EQ(header.height, expected.height) << c.name;
        EXPECT_EQ(header.components, expected.components) << c.name;
        EXPECT_EQ(header.tiles, expected.tiles) << c.name;
        // Streams from a real encoder must pass the check, also those of many small tiles, or good
        // files would be refused.
        EXPECT_TRUE(Jpeg2000StreamIsBounded(header, uint64_t(1) << 30)) << c.name;
        // Every cut inside the segment (or the boxes before it) fails cleanly.
        const qsizetype sizEnd = c.stream.size() - qsizetype(header.bytesAfterSiz);
        for (qsizetype cut = 0; cut < sizEnd; ++cut)
            EXPECT_FALSE(ReadHeader(c.stream, &header, cut)) << c.name << ", cut at " << cut;
    }
    // The tiled streams decode as before.
    EXPECT_EQ(Decode(cases[1].stream, Layout(23, 17, 1, 2)), Ramp(23, 17, 12, false, 0).samples);
    EXPECT_EQ(Decode(cases[3].stream, Layout(23, 17, 1, 1)), chroma[0].samples);
}

// Declared tiles need the bytes that back them: a stream of a few dozen bytes declaring tens of
// thousands of tiles is refused before the library builds its tile structures (about 17 KB each),
// as frame and as picture file; the same stream declaring what its bytes hold decodes.
TEST(Jpeg2000StreamHeader, StreamsDeclaringMoreTilesThanTheirBytesHoldAreRefused)
{
    // The three streams have the same length, with 37 bytes after SIZ, and differ just in the
    // numbers they declare.
    const QByteArray fair = DeclaringStream(16, 16, 16);
    const QByteArray tilesInKb = DeclaringStream(2000, 2000, 10);  // 40,000 tiles
    const QByteArray manyTiles = DeclaringStream(65535, 65535, 1); // 4.3e9 tiles
    struct Case {
        const char* name;
        QByteArray stream;
        uint64_t tiles;
        bool bounded;
    };
    // The last two rows enclose the limit. A tile-part takes at least 14 bytes, 12 for SOT and 2
    // for SOD: two tiles need 28 of the 37 bytes, three would need 42.
    const Case cases[] = {
        {"one tile", fair, 1, true},
        {"40,000 tiles", tilesInKb, 40000, false},
        {"every pixel a tile", manyTiles, uint64_t(65535) * 65535, false},
        {"as many tiles as the bytes can hold", DeclaringStream(8, 4, 4), 2, true},
        {"one tile more than the bytes can hold", DeclaringStream(12, 4, 4), 3, false},
    };
    for (const Case& c : cases) {
        Jpeg2000StreamHeader header;
        // Reading succeeds even for absurd declarations. The header reports what is declared, and
        // the bound check after it does the refusing.
        ASSERT_TRUE(ReadHeader(c.stream, &header)) << c.name;
        // The count must not wrap in 32 bits or be cut to a limit, or a huge declaration could
        // look like a small one.
        EXPECT_EQ(header.tiles, c.tiles) << c.name;
        EXPECT_EQ(Jpeg2000StreamIsBounded(header, uint64_t(1) << 30), c.bounded) << c.name;
    }
    // The library accepts the fair stream's header, so the refusals are ours.
    EXPECT_TRUE(ReadWithLibrary(fair, OPJ_CODEC_J2K).read);
    EXPECT_EQ(Decode(fair, Layout(16, 16, 1, 1)), std::vector<int>(256, 128));

    // The layouts below match the declared sizes, so a difference in size cannot be the reason for
    // the refusals. One measurement spans the two buffer decodes and the decode through the data
    // set.
    const addressspace::Sizes before = addressspace::Sizes::Now();
    EXPECT_TRUE(Decode(tilesInKb, Layout(2000, 2000, 1, 1)).empty());
    EXPECT_TRUE(Decode(manyTiles, Layout(65535, 65535, 1, 1)).empty());
    std::unique_ptr<CDicomFile> file = framefiles::MakeFile(LayoutOf(2000, 2000, 8, 1, "MONOCHROME2"));
    framefiles::AddFragments(*file, {}, {Even(tilesInKb)});
    CodecFrame decoded;
    EXPECT_FALSE(file->DecodeJpeg2000Frame(0, decoded));
    EXPECT_FALSE(addressspace::Sizes::Now().GrewBeyond(before, 64)) << "the library allocated for the tiles";
}

// The SIZ fields decide before the library: sizes that are not the frame's, too few components,
// more samples than the bound, and an image area or tile grid that is no image.
TEST(Jpeg2000StreamHeader, DeclarationsThatAreNoFrameAreRefused)
{
    // One change to the header, written high byte first over as many bytes as the field has.
    struct Field {
        int offset; // from the start of the stream
        uint32_t value;
        int bytes;
    };
    struct Case {
        const char* name;
        // Some rows need two changes to reach one rule. Without components the segment length has
        // to drop to 38, or the length would be refused first. For the first tile, an image from
        // 20 to 40 lies wholly beyond a tile that covers 0 to 16.
        std::vector<Field> fields;
        // False where the header itself makes no sense. A width of 17 is a valid image, so it
        // reads, and the refusal comes later because the frame has 16 columns.
        bool readable;
    };
    // SIZ fields: Xsiz 8, Ysiz 12, XOsiz 16, YOsiz 20, XTsiz 24, YTsiz 28, XTOsiz 32, YTOsiz 36,
    // Csiz 40, then Ssiz, XRsiz, YRsiz of component 0 at 42.
    const Case cases[] = {
        {"empty image area", {{16, 16, 4}}, false},
        {"zero tile width", {{24, 0, 4}}, false},
        {"tile grid past the image origin", {{16, 4, 4}, {32, 5, 4}}, false},
        {"first tile ends before the image", {{16, 20, 4}, {8, 40, 4}}, false},
        {"zero subsampling", {{43, 0, 1}}, false},
        {"segment length not the components'", {{4, 44, 2}}, false},
        {"no components", {{40, 0, 2}, {4, 38, 2}}, false},
        {"wider than the frame", {{8, 17, 4}}, true},
    };
    const QByteArray fair = DeclaringStream(16, 16, 16);
    for (const Case& c : cases) {
        // Each row starts from the good stream, so changes do not add up from one row to the next.
        QByteArray stream = fair;
        for (const Field& field : c.fields)
            for (int i = 0; i < field.bytes; ++i)
                stream[field.offset + i] = char(field.value >> (8 * (field.bytes - 1 - i)) & 0xFF);
        Jpeg2000StreamHeader header;
        EXPECT_EQ(ReadHeader(stream, &header), c.readable) << c.name;
        EXPECT_TRUE(Decode(stream, Layout(16, 16, 1, 1)).empty()) << c.name;
    }
    // A bare grey stream for a colour frame, and a stream whose samples pass the bound.
    EXPECT_TRUE(Decode(fair, Layout(16, 16, 3, 1)).empty());
    Jpeg2000StreamHeader header;
    // One tile, so the number of samples alone decides: 1.6e9 of them, against a bound of about
    // 1.07e9 bytes.
    const QByteArray huge = DeclaringStream(40000, 40000, 40000);
    ASSERT_TRUE(ReadHeader(huge, &header));
    EXPECT_EQ(header.samples, uint64_t(40000) * 40000);
    EXPECT_FALSE(Jpeg2000StreamIsBounded(header, uint64_t(1) << 30));
    // The bound counts four bytes for a sample, the size of the library's 32-bit integers: 6.4e9
    // bytes here. A stream that needs exactly the bound still passes.
    EXPECT_TRUE(Jpeg2000StreamIsBounded(header, uint64_t(40000) * 40000 * 4));
}

// --- The library's own threads, for files of fewer frames than cores.

TEST(Jpeg2000Threads, OneAndSeveralThreadsDecodeTheSame)
{
    // Without thread support the decodes below would run on one thread and agree without showing
    // anything.
    ASSERT_TRUE(opj_has_thread_support()) << "the JPEG 2000 library was built without threads";
    const std::vector<TestComponent> rgb = {Ramp(600, 300, 8, false, 0), Ramp(600, 300, 8, false, 4),
                                            Ramp(600, 300, 8, false, 9)};
    const TestComponent grey = Ramp(600, 300, 16, true, 2);
    struct Case {
        const char* name;
        QByteArray fragment;
        CodecOutputLayout layout;
    };
    // The first two rows have one tile, the last has 5 * 3 = 15 tiles of 128, so threads are tried
    // both within a tile and across tiles.
    const Case cases[] = {
        {"lossless 16-bit grey", Encode(600, 300, {grey}, {}), Layout(600, 300, 1, 2)},
        {"lossy colour", Encode(600, 300, rgb, {.lossy = true}), Layout(600, 300, 3, 1)},
        {"lossless grey in tiles of 128", Encode(600, 300, {grey}, {.tileSize = 128}), Layout(600, 300, 1, 2)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.fragment.isEmpty()) << c.name;
        // Decodes with the given number of threads and returns the raw bytes, empty on failure.
        // Freeing a null output is harmless.
        auto decode = [&](int threads) {
            uint8_t* output = DecodeJpeg2000Buffer(reinterpret_cast<const uint8_t*>(c.fragment.constData()),
                                                   uint64_t(c.fragment.size()), c.layout, nullptr, {}, threads);
            QByteArray bytes = output ? QByteArray(reinterpret_cast<const char*>(output), qsizetype(c.layout.bytes))
                                      : QByteArray();
            std::free(output);
            return bytes;
        };
        // The single-threaded result is the reference. Its size is asserted first, because two
        // failed decodes would both be empty and compare as equal.
        const QByteArray alone = decode(1);
        ASSERT_EQ(alone.size(), qsizetype(c.layout.bytes)) << c.name;
        // An even, an odd and a larger number of threads, so that the work is divided in different
        // ways. The lossy case must agree to the byte as well, not just closely.
        for (int threads : {2, 5, 16})
            EXPECT_EQ(decode(threads), alone) << c.name << ", " << threads << " threads";
    }
}

TEST(Jpeg2000Threads, IdleCoresAreSharedAmongTheFrames)
{
    struct Case {
        uint32_t frames;
        uint64_t pixels;
        int cores;
        int threads;
    };
    // The cores are divided by the frames and rounded down: 8 cores for 3 frames give 2 threads,
    // 15 for 4 give 3. The result does not fall below 1, not for 100 frames on 8 cores nor for 0
    // frames. Frames under 65536 pixels get one thread: 255 * 256 = 65280 stays at 1, while 256 *
    // 256 gets the 8 cores.
    const Case cases[] = {
        {1, 512 * 512, 8, 8},   {3, 512 * 512, 8, 2},  {4, 512 * 512, 15, 3},
        {8, 512 * 512, 8, 1},   {100, 512 * 512, 8, 1}, {1, 255 * 256, 8, 1},
        {1, 256 * 256, 8, 8},   {0, 512 * 512, 8, 1},  {2, 512 * 512, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Jpeg2000LibraryThreads(c.frames, c.pixels, c.cores), c.threads)
            << c.frames << " frames of " << c.pixels << " pixels on " << c.cores << " cores";
}
