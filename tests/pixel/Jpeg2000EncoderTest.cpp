// JPEG 2000 encoding: code streams checked by their markers and decoded back with the library,
// and whole data sets decoded back through the file's own decoder.
#include "EncoderTestSupport.h"

#include "pixel/Jpeg2000MemoryStream.h"
#include "pixel/PixelEncoders.h"

#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace encodertest;

namespace {

// DICOM transfer syntax UIDs: .90 is lossless only, while .91 also admits irreversible coding. The
// round-trip cases below pair the first with rate 100 and the second with lower rates.
constexpr const char* kJ2kLossless = "1.2.840.10008.1.2.4.90";
constexpr const char* kJ2kLossy = "1.2.840.10008.1.2.4.91";

// The stream decoded by the library: the components' samples interleaved; empty on failure.
std::vector<int> DecodeWithLibrary(const uint8_t* data, uint32_t length, OPJ_CODEC_FORMAT format)
{
    std::vector<int> samples;
    auto stream = Jpeg2000MemoryStream::CreateReader(data, length);
    opj_codec_t* codec = opj_create_decompress(format);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    // The calls must run in this order, since each needs what the one before it set up. The chain
    // stops at the first failure and leaves samples empty, so a comparison with the expected
    // samples fails without a separate error path.
    if (stream && codec && opj_setup_decoder(codec, &parameters) && opj_read_header(stream->Stream(), codec, &image)
        && opj_decode(codec, stream->Stream(), image) && opj_end_decompress(codec, stream->Stream())) {
        // The first component's size serves for all of them, which holds as long as no component
        // is subsampled. Widening to 64 bits first keeps the product of two 32-bit sizes from
        // wrapping.
        const uint64_t count = uint64_t(image->comps[0].w) * image->comps[0].h;
        for (uint64_t i = 0; i < count; ++i)
            for (uint32_t c = 0; c < image->numcomps; ++c)
                samples.push_back(image->comps[c].data[i]);
    }
    // Both destroy calls accept null, so they also run when the header was not read or the codec
    // could not be created.
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    return samples;
}

// What the COD marker segment of a code stream says.
struct CodingStyle {
    // -1 cannot come from the bytes read below, so a stream without a readable COD segment fails
    // each comparison instead of passing as 0.
    int layers = -1;
    int colourTransform = -1;  // 1: the components are transformed
    int wavelet = -1;          // 1: reversible 5/3, 0: irreversible 9/7
};

// Takes the first FF 52 pair in the bytes; in a JP2 file the search runs on past the boxes ahead
// of the code stream. A missing or cut segment returns the defaults.
CodingStyle ReadCodingStyle(const QByteArray& stream)
{
    CodingStyle style;
    const qsizetype at = stream.indexOf(QByteArray("\xFF\x52", 2));
    // The last byte read is cod[9], at offset 4 + 9 = 13 from the marker, so 14 bytes must be
    // present.
    if (at < 0 || at + 14 > stream.size())
        return style;
    const auto* cod = reinterpret_cast<const uint8_t*>(stream.constData()) + at + 4;  // past marker and length
    // Byte 0 is the coding style and byte 1 the progression order; the layer count follows as a
    // big-endian word, so 00 01 gives 1.
    style.layers = cod[2] << 8 | cod[3];
    style.colourTransform = cod[4];
    style.wavelet = cod[9];
    return style;
}

// Lays the values out as 16-bit words in the host's byte order. The cast keeps the low 16 bits, so
// a signed sample becomes its two's complement pattern: -32768 is stored as 0x8000 and -1 as
// 0xFFFF.
std::vector<uint8_t> WordBytes(const std::vector<int>& values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto word = uint16_t(values[i]);
        std::memcpy(bytes.data() + i * 2, &word, 2);
    }
    return bytes;
}

} // namespace

// The expected rates fit (100 - rate) / 10 - 0.1, held at zero from below: 96 gives 0.4 - 0.1 =
// 0.3 and 50 gives 5 - 0.1 = 4.9. 356 is 256 + 100, so its low byte is the lossless rate. 99 also
// gives 0 yet is not lossless, which is why flag and rate are checked separately.
TEST(Jpeg2000Encoder, LayerRateOfEachCompressionQuality)
{
    struct Case {
        int rate;
        bool lossless;
        float layerRate;
    };
    const Case cases[] = {
        {100, true, 0.0f},  {99, false, 0.0f}, {96, false, 0.3f}, {50, false, 4.9f},
        {0, false, 9.9f},   {356, true, 0.0f},  // only the low byte counts
        {200, false, 0.0f},                     // beyond 100: no limit, never a negative ratio
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLosslessJpeg2000Rate(c.rate), c.lossless) << c.rate;
        EXPECT_NEAR(Jpeg2000LayerRate(c.rate), c.layerRate, 1e-5) << c.rate;
    }
}

TEST(Jpeg2000Encoder, LosslessFramesComeBackExactly)
{
    struct Case {
        const char* name;
        int width, height, components, precision;
        bool isSigned;
        int format;
    };
    const Case cases[] = {
        {"8-bit grey", 37, 23, 1, 8, false, 0},
        {"16-bit unsigned", 37, 23, 1, 16, false, 0},
        {"16-bit signed", 37, 23, 1, 16, true, 0},
        {"R, G, B", 37, 23, 3, 8, false, 0},
        {"JP2 file", 37, 23, 1, 16, false, 2},
        // Smaller than the coarsest of the default resolutions.
        {"one pixel", 1, 1, 1, 8, false, 0},
        {"a strip", 40, 3, 3, 8, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern is made components times as wide as the frame, so each of its rows is one
        // row of interleaved samples, the order in which DecodeWithLibrary returns them.
        std::vector<int> samples = Pattern(c.width * c.components, c.height, c.precision == 8 ? 255 : 65535, 21);
        // Moves the range 0 to 65535 to -32768 to 32767, that of a signed 16-bit sample.
        if (c.isSigned)
            for (int& v : samples)
                v -= 32768;
        const std::vector<uint8_t> pixels =
            c.precision == 8 ? std::vector<uint8_t>(samples.begin(), samples.end()) : WordBytes(samples);
        Jpeg2000Frame frame;
        frame.pixels = pixels.data();
        frame.width = c.width;
        frame.height = c.height;
        frame.components = c.components;
        frame.precision = c.precision;
        frame.isSigned = c.isSigned;
        encodertest::EncodedStream stream;
        ASSERT_TRUE(EncodeJpeg2000Buffer(frame, 100, c.format, &stream.data, &stream.length));
        const QByteArray bytes = stream.Bytes();
        // A bare code stream opens with the SOC and SIZ markers, a JP2 file with its signature
        // box. The explicit lengths are needed because the box begins with zero bytes, at which a
        // plain C string would end.
        const QByteArray start = c.format == 2 ? QByteArray("\x00\x00\x00\x0CjP  ", 8) : QByteArray("\xFF\x4F\xFF\x51", 4);
        EXPECT_TRUE(bytes.startsWith(start));
        const CodingStyle style = ReadCodingStyle(bytes);
        EXPECT_EQ(style.layers, 1);
        EXPECT_EQ(style.wavelet, 1);
        EXPECT_EQ(style.colourTransform, c.components == 3 ? 1 : 0);
        // The library is told which container to expect, so the codec has to match the format that
        // was written.
        EXPECT_EQ(DecodeWithLibrary(stream.data, stream.length, c.format == 2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K), samples);
    }
}

TEST(Jpeg2000Encoder, LossyFramesUseTheIrreversibleTransforms)
{
    struct Case {
        int rate;
        int components;
        double minimumPsnr;
    };
    // Measured on this pattern: rate 96 (ratio 0.3, no effective limit) 55 dB grey and 50 dB
    // colour, rate 50 (4.9 : 1) 43 to 44 dB; the bounds leave room for another library build.
    const Case cases[] = {{96, 1, 50}, {96, 3, 45}, {50, 1, 38}, {50, 3, 38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", components " << c.components);
        const int width = 64, height = 48;
        const std::vector<int> samples = Pattern(width * c.components, height, 255, 5);
        const std::vector<uint8_t> pixels(samples.begin(), samples.end());
        // Precision and signedness keep the struct's defaults here, so these cases depend on the
        // defaults describing unsigned 8-bit samples.
        Jpeg2000Frame frame;
        frame.pixels = pixels.data();
        frame.width = width;
        frame.height = height;
        frame.components = c.components;
        encodertest::EncodedStream stream;
        ASSERT_TRUE(EncodeJpeg2000Buffer(frame, c.rate, 0, &stream.data, &stream.length));
        const CodingStyle style = ReadCodingStyle(stream.Bytes());
        EXPECT_EQ(style.wavelet, 0);
        EXPECT_EQ(style.colourTransform, c.components == 3 ? 1 : 0);
        EXPECT_GE(Psnr(samples, DecodeWithLibrary(stream.data, stream.length, OPJ_CODEC_J2K), 255), c.minimumPsnr);
        // At 4.9 : 1 the grey frame of 64 x 48 = 3072 bytes comes to about 627 bytes, and a
        // quarter allows 768; the slack covers headers and inexact rate control.
        if (c.rate == 50) {
            EXPECT_LE(stream.length, pixels.size() / 4);
        }
    }
}

TEST(Jpeg2000Encoder, RefusesFramesAndFormatsItCannotWrite)
{
    // 192 bytes hold an 8 x 8 frame of three 8-bit components. The 16-bit colour frame below would
    // need 384, so its refusal has to come before any pixel is read.
    const std::vector<uint8_t> pixels(64 * 3, 7);
    auto frame = [&](int components, int precision, int width) {
        Jpeg2000Frame f;
        f.pixels = pixels.data();
        f.width = width;
        f.height = 8;
        f.components = components;
        f.precision = precision;
        return f;
    };
    // Neither output may change on a refusal: the null pointer and the arbitrary 77 must survive
    // all the calls.
    uint8_t* data = nullptr;
    uint32_t length = 77;
    EXPECT_FALSE(EncodeJpeg2000Buffer(frame(1, 8, 8), 100, 1, &data, &length));  // no JPT encoder
    EXPECT_FALSE(EncodeJpeg2000Buffer(frame(1, 8, 8), 100, 5, &data, &length));
    // From here the format is valid and one property of the frame is not: two components, 16-bit
    // colour, a precision of 12, a width of zero.
    EXPECT_FALSE(EncodeJpeg2000Buffer(frame(2, 8, 8), 100, 0, &data, &length));
    EXPECT_FALSE(EncodeJpeg2000Buffer(frame(3, 16, 8), 100, 0, &data, &length));
    EXPECT_FALSE(EncodeJpeg2000Buffer(frame(1, 12, 8), 100, 0, &data, &length));
    EXPECT_FALSE(EncodeJpeg2000Buffer(frame(1, 8, 0), 100, 0, &data, &length));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 77u);
}

TEST(Jpeg2000Encoder, DataSetsRoundTripThroughTheDecoder)
{
    struct Case {
        const char* name;
        DataSetCase input;
        int rate;
        // What the data set says afterwards.
        int samplesAfter;
        // Compared with its padding: DICOM text values have even length, so the 11 characters of
        // MONOCHROME2 and the 7 of YBR_RCT are followed by one space.
        QByteArray photometricAfter;
        // The 12-bit case expects 16 here, so the encoder has to rewrite this element and not just
        // the pixel data.
        int bitsAllocatedAfter;
        double minimumPsnr;  // 0: exact
    };
    const Case cases[] = {
        // 8-bit grey stays one grey component: three components as YBR would flip MONOCHROME1.
        {"8-bit MONOCHROME2", {8, 8, 0, 1, "MONOCHROME2", kJ2kLossless}, 100, 1, "MONOCHROME2 ", 8, 0},
        {"8-bit MONOCHROME1", {8, 8, 0, 1, "MONOCHROME1", kJ2kLossless}, 100, 1, "MONOCHROME1 ", 8, 0},
        {"16-bit unsigned", {16, 16, 0, 1, "MONOCHROME2", kJ2kLossless}, 100, 1, "MONOCHROME2 ", 16, 0},
        {"16-bit signed", {16, 12, 1, 1, "MONOCHROME2", kJ2kLossless}, 100, 1, "MONOCHROME2 ", 16, 0},
        {"Bits Allocated 12", {12, 12, 0, 1, "MONOCHROME2", kJ2kLossless}, 100, 1, "MONOCHROME2 ", 16, 0},
        {"RGB lossless is YBR_RCT", {8, 8, 0, 3, "RGB", kJ2kLossless}, 100, 3, "YBR_RCT ", 8, 0},
        {"four samples become three components", {8, 8, 0, 4, "ARGB", kJ2kLossless}, 100, 3, "YBR_RCT ", 8, 0},
        {"RGB lossy is YBR_ICT", {8, 8, 0, 3, "RGB", kJ2kLossy}, 96, 3, "YBR_ICT ", 8, 45},
        // The label follows the transform that runs, whatever the data set said before.
        {"YBR_ICT written lossless is YBR_RCT", {8, 8, 0, 3, "YBR_ICT", kJ2kLossless}, 100, 3, "YBR_RCT ", 8, 0},
        {"16-bit lossy", {16, 16, 0, 1, "MONOCHROME2", kJ2kLossy}, 50, 1, "MONOCHROME2 ", 16, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoundTrip(
            c.input, c.minimumPsnr,
            [&c](CDicomHeader* dataSet, MCImage* const* images) { return EncodeJpeg2000PixelData(dataSet, images, c.rate); },
            [&c](const CDicomHeader& dataSet) {
                EXPECT_EQ(UShort(dataSet, 0x0028, 0x0002), c.samplesAfter);
                EXPECT_EQ(Stored(dataSet, 0x0028, 0x0004), c.photometricAfter);
                EXPECT_EQ(UShort(dataSet, 0x0028, 0x0100), c.bitsAllocatedAfter);
                // Planar Configuration must be 0, interleaved, for colour. -1 lies outside what an
                // unsigned 16-bit element can hold, so grey data sets are expected to have no
                // value here.
                EXPECT_EQ(UShort(dataSet, 0x0028, 0x0006), c.input.samples >= 3 ? 0 : -1);
            });
    }
}

TEST(Jpeg2000Encoder, FragmentsTakeTheFormatThatDecodedTheFile)
{
    struct Case {
        int format;
        QByteArray start;
    };
    const Case cases[] = {{0, QByteArray("\xFF\x4F\xFF\x51", 4)}, {2, QByteArray("\x00\x00\x00\x0CjP  ", 8)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const ImageLayout layout{.bitsAllocated = 16, .syntax = kJ2kLossless};
        auto file = MakeDataSet(layout);
        // The encoder receives no format argument and takes the container from this field, so it
        // must be set before the call.
        file->m_nJpeg2000Format = c.format;
        FrameImages images;
        const std::vector<int> values = Pattern(4, 4, 3000, 8);
        images.Add(Grey16(4, 4, values));
        CDicomTag7FE0* element = EncodeJpeg2000PixelData(file.get(), images.Data(), 100);
        ASSERT_NE(element, nullptr);
        // Item 0 is the offset table, so the first frame's stream starts at item 1.
        EXPECT_TRUE(Item(element, 1).startsWith(c.start));
        EXPECT_EQ(Samples(DecodeThroughFile(*file, element, 0)), values);
    }
}

TEST(Jpeg2000Encoder, FailuresLeaveTheDataSetAsItWas)
{
    struct Case {
        const char* name;
        uint16_t bitsAllocated;
        uint16_t samples;
        bool nullSecondImage;
        int format;
    };
    const Case cases[] = {
        // Colour data would change its photometric, samples and bits on success.
        {"a frame without image", 8, 3, true, 0},
        {"a format without encoder", 8, 3, false, 1},
        {"two samples", 8, 2, false, 0},
        {"Bits Allocated 32", 32, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three-sample cases are labelled RGB, which a lossy success would turn into YBR_ICT,
        // so a rewrite made before the failure would show.
        const ImageLayout layout{
            .bitsAllocated = c.bitsAllocated, .samples = c.samples,
            .photometric = c.samples == 3 ? "RGB" : "MONOCHROME2", .frames = 2, .syntax = kJ2kLossy};
        auto file = MakeDataSet(layout);
        file->m_nJpeg2000Format = c.format;
        // The null image is the second of two, so the first frame may already be encoded when the
        // failure shows; even then the data set must stay unchanged.
        const FrameImages images =
            TwoFrames(Rgb24(4, 4, BytePattern(4, 4, 3, 1)), Rgb24(4, 4, BytePattern(4, 4, 3, 2)), c.nullSecondImage);
        ExpectRefused(*file, images, [](CDicomHeader* dataSet, MCImage* const* frames) {
            return EncodeJpeg2000PixelData(dataSet, frames, 96);
        });
    }
    EXPECT_EQ(EncodeJpeg2000PixelData(nullptr, nullptr, 100), nullptr);
}
