// JPEG encoding: streams of each build and process decoded back with the JPEG decoder, and
// whole data sets decoded back through the file's own decoder.
#include "EncoderTestSupport.h"

#include "pixel/JpegCodec.h"
#include "pixel/PixelEncoders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace encodertest;

namespace {

using framefiles::kJpegExtended;
using framefiles::kJpegLossless;

// Interleaved samples as the encoder takes them: bytes, or 16-bit machine-order words.
std::vector<uint8_t> Input(const std::vector<int>& samples, int sampleBytes)
{
    // One entry per byte: three two-byte samples give a buffer of six, and sample i starts at byte
    // i * sampleBytes.
    std::vector<uint8_t> bytes(samples.size() * size_t(sampleBytes));
    for (size_t i = 0; i < samples.size(); ++i) {
        if (sampleBytes == 1) {
            bytes[i] = uint8_t(samples[i]);
        } else {
            // The narrowing keeps the low 16 bits, so 0x1234 and 0xF0FF reach the encoder whole,
            // with bits above the twelfth still set. The word is copied bytewise because the
            // buffer is a byte vector.
            const auto word = uint16_t(samples[i]);
            std::memcpy(bytes.data() + i * 2, &word, 2);
        }
    }
    return bytes;
}

// The stream decoded with the build its precision picks, as integers; empty when it fails.
std::vector<int> Decode(const encodertest::EncodedStream& stream, int width, int height, int components, int sampleBytes)
{
    // The decoder writes into this vector through the frame, so the size must match the picture:
    // 37 x 23 with three one-byte components is 2553 bytes. The vector has to outlive the call, as
    // the frame holds a bare pointer into it.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(components) * size_t(sampleBytes));
    JpegOutputFrame frame;
    frame.pixels = pixels.data();
    frame.size = pixels.size();
    frame.width = uint32_t(width);
    frame.height = uint32_t(height);
    frame.components = components;
    frame.sampleBytes = sampleBytes;
    // The depth passed follows the sample size, not the stream's precision: a 12-bit stream is
    // asked for as 16 and comes back in two-byte words.
    if (!DecodeJpegBuffer(stream.data, stream.length, sampleBytes == 1 ? 8 : 16, &frame))
        return {};
    std::vector<int> samples(pixels.size() / size_t(sampleBytes));
    for (size_t i = 0; i < samples.size(); ++i) {
        // For one-byte samples this widening is already the result. For two-byte samples it is a
        // placeholder, which the copy from offset i * 2 replaces.
        uint16_t word = pixels[i];
        if (sampleBytes == 2)
            std::memcpy(&word, pixels.data() + i * 2, 2);
        samples[i] = word;
    }
    return samples;
}

// Ss and Al of the first scan header: the predictor and the point transform of a lossless scan.
bool FirstScan(const encodertest::EncodedStream& stream, int* predictor, int* pointTransform)
{
    const uint8_t* p = stream.data;
    // The walk starts behind the two-byte start-of-image marker, which has no length field, and
    // then goes from segment to segment until it meets a start-of-scan marker.
    uint32_t at = 2;
    while (at + 4 <= stream.length) {
        // A segment has to begin with 0xFF. Another byte means the chain of lengths no longer
        // leads to markers, and the search ends without touching the outputs.
        if (p[at] != 0xFF)
            return false;
        const uint8_t marker = p[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker. A segment of
        // length 17 therefore moves the walk on by 2 + 17 = 19 bytes.
        const uint32_t length = uint32_t(p[at + 2]) << 8 | p[at + 3];
        if (marker == 0xDA) {
            const uint32_t components = p[at + 4];
            // The component count is followed by two bytes per component, then Ss, Se and a byte
            // shared by Ah and Al. With one component Ss is at + 7 and the shared byte at + 9; Al
            // is its low half, hence the mask.
            const uint32_t ss = at + 5 + components * 2;
            if (ss + 2 >= stream.length)
                return false;
            *predictor = p[ss];
            *pointTransform = p[ss + 2] & 0x0F;
            return true;
        }
        at += 2 + length;
    }
    return false;
}

JpegStreamInfo Info(const encodertest::EncodedStream& stream)
{
    JpegStreamInfo info;
    // The check is non-fatal because the fatal gtest macros need a function returning void. A
    // stream that cannot be read fails the test, yet the caller still gets an info to compare.
    EXPECT_TRUE(ReadJpegStreamInfo(stream.data, stream.length, &info));
    return info;
}

} // namespace

TEST(JpegEncoder, StreamsOfEachBuildAndProcess)
{
    // Lossless streams come back exactly; lossy bounds are for quality 96 on smooth content with
    // a little noise (measured: 45 dB grey, 41 dB colour, 69 dB for 12 bits), with room for
    // another build of the library.
    struct Case {
        const char* name;
        // The depth given to the encoder, which can differ from the stream's: 24 means three 8-bit
        // samples, and 14 yields a stream of precision 16.
        int bits;
        // Zero asks for the lossless process. A positive value asks for the lossy one, which the
        // 16-bit row shows is not always what comes out.
        int quality;
        int components;
        int sampleBytes;
        // The upper limit handed to Pattern and also the peak handed to Psnr, so both have to
        // speak of the same range.
        int maximum;
        bool lossless;  // the stream's process
        int precision;  // the stream's sample precision
        double minimumPsnr;  // lossy streams
    };
    const Case cases[] = {
        {"8-bit grey lossless", 8, 0, 1, 1, 255, true, 8, 0},
        {"8-bit R, G, B lossless", 24, 0, 3, 1, 255, true, 8, 0},
        {"12-bit lossless", 12, 0, 1, 2, 4095, true, 12, 0},
        {"14-bit lossless through the 16-bit build", 14, 0, 1, 2, 16383, true, 16, 0},
        {"16-bit lossless", 16, 0, 1, 2, 65535, true, 16, 0},
        {"8-bit grey baseline", 8, 96, 1, 1, 255, false, 8, 40},
        {"8-bit colour baseline", 24, 96, 3, 1, 255, false, 8, 36},
        {"12-bit extended", 12, 96, 1, 2, 4095, false, 12, 60},
        // The 16-bit build has the lossless process only: a quality is not a reason to fail.
        {"16-bit with a quality is written lossless", 16, 96, 1, 2, 65535, true, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = 37, height = 23;  // odd sizes: no block or pair alignment to lean on
        // Colour is built as a wider grey picture: with three components a row has 37 * 3 = 111
        // samples, which the encoder then reads as interleaved R, G, B.
        const std::vector<int> samples = Pattern(width * c.components, height, c.maximum, 3);
        const std::vector<uint8_t> input = Input(samples, c.sampleBytes);
        encodertest::EncodedStream stream;
        ASSERT_TRUE(EncodeJpegBuffer(input.data(), width, height, c.bits, c.quality, &stream.data, &stream.length));
        const JpegStreamInfo info = Info(stream);
        EXPECT_EQ(info.lossless, c.lossless);
        EXPECT_EQ(info.precision, c.precision);
        EXPECT_EQ(info.components, c.components);
        const std::vector<int> decoded = Decode(stream, width, height, c.components, c.sampleBytes);
        if (c.lossless) {
            int predictor = -1, pointTransform = -1;
            // The scan header is checked as well as the pixels. A point transform above zero would
            // drop low bits before coding, so zero is a condition for the exact comparison below;
            // predictor 1 takes the left neighbour.
            ASSERT_TRUE(FirstScan(stream, &predictor, &pointTransform));
            EXPECT_EQ(predictor, 1);
            EXPECT_EQ(pointTransform, 0);
            EXPECT_EQ(decoded, samples);
        } else {
            EXPECT_GE(Psnr(samples, decoded, c.maximum), c.minimumPsnr);
        }
    }
}

TEST(JpegEncoder, InputFormsOfTheBuffer)
{
    // 32-bit pixels: R, G, B encoded, the fourth byte left out.
    {
        // Two by two pixels whose fourth bytes, 99 down to 96, do not occur among the colours, so
        // a reader that steps by three bytes instead of four shows up in the decoded values.
        const std::vector<uint8_t> rgba = {10, 20, 30, 99, 40, 50, 60, 98, 70, 80, 90, 97, 1, 2, 3, 96};
        encodertest::EncodedStream stream;
        ASSERT_TRUE(EncodeJpegBuffer(rgba.data(), 2, 2, 32, 0, &stream.data, &stream.length));
        EXPECT_EQ(Info(stream).components, 3);
        EXPECT_EQ(Decode(stream, 2, 2, 3, 1), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3}));
    }
    // 12-bit samples: the low 12 bits are what the build takes.
    {
        // 0x1234 comes back as 0x234 and 0xF0FF as 0x0FF: at this level the upper four bits are
        // cut off, not clamped. Clamping is expected only of EncodeJpegPixelData, tested further
        // down.
        const std::vector<uint8_t> input = Input({0x1234, 0xF0FF, 0x0FFF, 0}, 2);
        encodertest::EncodedStream stream;
        ASSERT_TRUE(EncodeJpegBuffer(input.data(), 2, 2, 12, 0, &stream.data, &stream.length));
        EXPECT_EQ(Decode(stream, 2, 2, 1, 2), (std::vector<int>{0x234, 0x0FF, 0xFFF, 0}));
    }
    // A one-pixel picture.
    {
        // With no neighbour to predict from, lossless JPEG starts at half the range: the single
        // difference coded is 77 - 128 = -51.
        const std::vector<uint8_t> input = {77};
        encodertest::EncodedStream stream;
        ASSERT_TRUE(EncodeJpegBuffer(input.data(), 1, 1, 8, 0, &stream.data, &stream.length));
        EXPECT_EQ(Decode(stream, 1, 1, 1, 1), std::vector<int>{77});
    }
}

TEST(JpegEncoder, RefusesWhatNoBuildServes)
{
    const std::vector<uint8_t> input(64 * 2, 1);
    // These are depths of the raw buffer call. 10 is refused here, although a data set with Bits
    // Stored 10 is accepted, because EncodeJpegPixelData picks a stream depth of 16 or 12 for it.
    for (int bits : {0, 1, 9, 10, 11, 15, 17, 48}) {
        // The address of the loop variable serves as a recognisable non-null value and is not
        // dereferenced. Together with 1234 it proves that a refusal leaves both outputs unwritten,
        // which null and zero could not tell from a reset.
        uint8_t* data = reinterpret_cast<uint8_t*>(&bits);
        uint32_t length = 1234;
        EXPECT_FALSE(EncodeJpegBuffer(input.data(), 8, 8, bits, 0, &data, &length)) << bits;
        EXPECT_EQ(data, reinterpret_cast<uint8_t*>(&bits));
        EXPECT_EQ(length, 1234u);
    }
    uint8_t* data = nullptr;
    uint32_t length = 0;
    // Each of these calls has one bad argument and is otherwise valid: no input, zero width,
    // negative height, negative quality. The refusal can then only come from that argument.
    EXPECT_FALSE(EncodeJpegBuffer(nullptr, 8, 8, 8, 0, &data, &length));
    EXPECT_FALSE(EncodeJpegBuffer(input.data(), 0, 8, 8, 0, &data, &length));
    EXPECT_FALSE(EncodeJpegBuffer(input.data(), 8, -1, 8, 0, &data, &length));
    EXPECT_FALSE(EncodeJpegBuffer(input.data(), 8, 8, 8, -5, &data, &length));
    // Beyond the format's largest dimension the library refuses; the error comes back as false.
    const std::vector<uint8_t> wide(70000, 3);
    // A JPEG frame header stores width and height in 16 bits, so 70000 cannot be written. Unlike
    // the cases above, this one fails inside the library, after encoding has been set up.
    EXPECT_FALSE(EncodeJpegBuffer(wide.data(), 70000, 1, 8, 0, &data, &length));
    // The pointer is still null after all five calls, so a failed encode hands the caller no
    // buffer to free.
    EXPECT_EQ(data, nullptr);
}

TEST(JpegEncoder, DataSetsRoundTripThroughTheDecoder)
{
    struct Case {
        const char* name;
        DataSetCase input;
        int quality;
        // What the data set says afterwards.
        QByteArray expectedPhotometric;
        // Compared with the Transfer Syntax UID in the file meta group. It can differ from the
        // syntax the case started with, as the 16-bit row with a quality goes from extended to
        // lossless.
        QByteArray expectedSyntax;
        int expectedBitsStored;
        double minimumPsnr;  // 0: exact
    };
    // The using-declarations at the top bring in only the extended and lossless names, so baseline
    // gets a local short one.
    constexpr const char* kBaseline = framefiles::kJpegBaseline;
    const Case cases[] = {
        {"8-bit lossless", {8, 8, 0, 1, "MONOCHROME2", kJpegLossless}, 0, "MONOCHROME2 ", kJpegLossless, 8, 0},
        {"MONOCHROME1 stays one grey sample", {8, 8, 0, 1, "MONOCHROME1", kJpegLossless}, 0, "MONOCHROME1 ",
         kJpegLossless, 8, 0},
        {"12-bit lossless", {16, 12, 0, 1, "MONOCHROME2", kJpegLossless}, 0, "MONOCHROME2 ", kJpegLossless, 12, 0},
        {"16-bit lossless", {16, 16, 0, 1, "MONOCHROME2", kJpegLossless}, 0, "MONOCHROME2 ", kJpegLossless, 16, 0},
        {"16-bit signed lossless", {16, 16, 1, 1, "MONOCHROME2", kJpegLossless}, 0, "MONOCHROME2 ",
         kJpegLossless, 16, 0},
        {"Bits Stored 14 becomes 16", {16, 14, 0, 1, "MONOCHROME2", kJpegLossless}, 0, "MONOCHROME2 ",
         kJpegLossless, 16, 0},
        {"colour lossless is R, G, B", {8, 8, 0, 3, "RGB", kJpegLossless}, 0, "RGB ", kJpegLossless, 8, 0},
        // The library has no four-component colour input: the data set becomes three samples.
        {"four samples become R, G, B", {8, 8, 0, 4, "ARGB", kJpegLossless}, 0, "RGB ", kJpegLossless, 8, 0},
        // Above 12 bits the lossy process does not exist: the stream is lossless, and so is the label.
        {"16-bit with a quality is lossless", {16, 16, 0, 1, "MONOCHROME2", kJpegExtended}, 90, "MONOCHROME2 ",
         kJpegLossless, 16, 0},
        {"12-bit lossy", {16, 12, 0, 1, "MONOCHROME2", kJpegExtended}, 96, "MONOCHROME2 ", kJpegExtended, 12, 60},
        {"8-bit lossy", {8, 8, 0, 1, "MONOCHROME2", kBaseline}, 96, "MONOCHROME2 ", kBaseline, 8, 40},
        {"colour lossy is YBR_FULL_422", {8, 8, 0, 3, "RGB", kBaseline}, 96, "YBR_FULL_422", kBaseline, 8, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first lambda does the encoding, the second looks at the attributes the encoder left
        // in the data set. The pixel comparison is governed by minimumPsnr.
        ExpectRoundTrip(
            c.input, c.minimumPsnr,
            [&c](CDicomHeader* dataSet, MCImage* const* images) { return EncodeJpegPixelData(dataSet, images, c.quality); },
            [&c](const CDicomHeader& dataSet) {
                // DICOM text values have even length, so the table carries the padding:
                // MONOCHROME2 has 11 characters and gains a space, RGB likewise, while
                // YBR_FULL_422 has 12 and needs none.
                EXPECT_EQ(Stored(dataSet, 0x0028, 0x0004), c.expectedPhotometric);
                EXPECT_EQ(Stored(dataSet, 0x0002, 0x0010), c.expectedSyntax);
                EXPECT_EQ(UShort(dataSet, 0x0028, 0x0101), c.expectedBitsStored);
                // Samples per Pixel follows the stream, not the input: a four-sample data set must
                // say 3 afterwards, or readers would expect a component the stream does not hold.
                EXPECT_EQ(UShort(dataSet, 0x0028, 0x0002), c.input.samples >= 3 ? 3 : 1);
                // Planar Configuration is 0, interleaved, for colour. For grey the expected -1 is
                // no possible 16-bit unsigned value and stands for an absent attribute.
                EXPECT_EQ(UShort(dataSet, 0x0028, 0x0006), c.input.samples >= 3 ? 0 : -1);
            });
    }
}

TEST(JpegEncoder, TheBitsOfTheDataSetChooseTheStream)
{
    struct Case {
        const char* name;
        uint16_t bitsAllocated;
        uint16_t bitsStored;
        // The same 10 stored bits lead to different streams: quality 0 gives precision 16
        // lossless, quality 90 gives precision 12 lossy.
        int quality;
        int streamPrecision;
        bool lossless;
        // The attributes have to describe what the stream decodes to: High Bit is Bits Stored
        // minus one, and Bits Allocated is 8 or 16, so an allocation of 12 becomes 16.
        int bitsAllocatedAfter, bitsStoredAfter, highBitAfter;
    };
    const Case cases[] = {
        {"Bits Stored 10 lossless", 16, 10, 0, 16, true, 16, 16, 15},
        {"Bits Stored 10 lossy", 16, 10, 90, 12, false, 16, 12, 11},
        {"Bits Allocated 12", 12, 12, 0, 12, true, 16, 12, 11},
        // An 8-bit stream decodes to bytes: Bits Allocated follows.
        {"Bits Stored 8 in 16 bits", 16, 8, 0, 8, true, 8, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data set is labelled lossless in each case, even the one expecting a lossy stream:
        // the process follows from quality and depth, not from the label already present.
        const ImageLayout layout{
            .bitsAllocated = c.bitsAllocated, .bitsStored = c.bitsStored, .syntax = kJpegLossless};
        auto file = MakeDataSet(layout);
        FrameImages images;
        // No pixels are compared here, only the stream header and the attributes, so one pattern
        // serves the 8-bit case too.
        images.Add(Grey16(4, 4, Pattern(4, 4, 1000, 2)));
        // The encoder returns the new pixel data element without attaching it to the data set, so
        // the test owns it and must delete it.
        std::unique_ptr<CDicomTag7FE0> element(EncodeJpegPixelData(file.get(), images.Data(), c.quality));
        ASSERT_NE(element, nullptr);
        // Item 0 of encapsulated pixel data is the offset table; the first frame's stream is item
        // 1.
        const QByteArray fragment = Item(element.get(), 1);
        JpegStreamInfo info;
        ASSERT_TRUE(ReadJpegStreamInfo(reinterpret_cast<const uint8_t*>(fragment.constData()), uint64_t(fragment.size()), &info));
        EXPECT_EQ(info.precision, c.streamPrecision);
        EXPECT_EQ(info.lossless, c.lossless);
        EXPECT_EQ(UShort(*file, 0x0028, 0x0100), c.bitsAllocatedAfter);
        EXPECT_EQ(UShort(*file, 0x0028, 0x0101), c.bitsStoredAfter);
        EXPECT_EQ(UShort(*file, 0x0028, 0x0102), c.highBitAfter);
    }
}

TEST(JpegEncoder, TwelveBitValuesBeyondTheirRangeAreHeldAtIt)
{
    // An edit (a sharpening filter, say) may overshoot the 12 bits the data set stores. Signed
    // values are stored as 12-bit two's complement, the form the stream holds.
    struct Case {
        // Pixel Representation: 0 for unsigned samples, 1 for two's complement. It also decides
        // whether the test image is made signed.
        uint16_t representation;
        std::vector<int> values;
        std::vector<int> stored;
    };
    // Unsigned 4100 becomes 4095, where merely keeping 12 bits would turn it into 4, white into
    // black. Signed -3000 is held at -2048, stored as 0x800; -1 is 0xFFF; 5000 is held at 2047,
    // 0x7FF.
    const Case cases[] = {
        {0, {0, 4095, 4100, 65535}, {0, 4095, 4095, 4095}},
        {1, {-3000, -1, 2047, 5000}, {0x800, 0xFFF, 0x7FF, 0x7FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.representation);
        const ImageLayout layout{
            .columns = 4, .rows = 1, .bitsAllocated = 16, .bitsStored = 12,
            .pixelRepresentation = c.representation, .syntax = kJpegLossless};
        auto file = MakeDataSet(layout);
        FrameImages images;
        images.Add(Grey16(4, 1, c.values, c.representation != 0));
        std::unique_ptr<CDicomTag7FE0> element(EncodeJpegPixelData(file.get(), images.Data(), 0));
        ASSERT_NE(element, nullptr);
        // The clamping must happen on a copy: the image belongs to the caller, who may go on
        // editing it with the values it had.
        EXPECT_EQ(Samples(images[0]), c.values) << "the caller's image keeps its values";
        const QByteArray fragment = Item(element.get(), 1);
        encodertest::EncodedStream stream;
        stream.length = uint32_t(fragment.size());
        // The fragment is copied into a buffer of the stream's own, so that Info and Decode can
        // read it like one returned by EncodeJpegBuffer.
        stream.data = static_cast<uint8_t*>(std::malloc(fragment.size()));
        std::memcpy(stream.data, fragment.constData(), size_t(fragment.size()));
        EXPECT_EQ(Info(stream).precision, 12);
        EXPECT_EQ(Decode(stream, 4, 1, 1, 2), c.stored);
    }
}

TEST(JpegEncoder, AFragmentIsTheStreamPaddedToEvenLength)
{
    // Patterns until both an odd and an even stream length have been seen.
    bool seen[2] = {false, false};
    // The compressed length cannot be chosen directly, so the seed varies until both parities have
    // turned up. The check after the loop fails the test if 63 seeds did not suffice, instead of
    // passing with one case untested.
    for (uint32_t seed = 1; seed < 64 && !(seen[0] && seen[1]); ++seed) {
        const ImageLayout layout{.columns = 13, .rows = 7, .syntax = kJpegLossless};
        auto file = MakeDataSet(layout);
        const std::vector<int> values = Pattern(13, 7, 255, seed);
        // The pattern stays within 255, so the narrowing to bytes loses nothing and both encoders
        // below get the same pixels.
        const std::vector<uint8_t> bytes(values.begin(), values.end());
        FrameImages images;
        images.Add(Grey8(13, 7, bytes));
        std::unique_ptr<CDicomTag7FE0> element(EncodeJpegPixelData(file.get(), images.Data(), 0));
        ASSERT_NE(element, nullptr);
        encodertest::EncodedStream stream;
        // The same picture goes through the buffer call with the same depth and quality. Its
        // output, before padding, is the reference for the fragment, so both paths must produce
        // identical bytes.
        ASSERT_TRUE(EncodeJpegBuffer(bytes.data(), 13, 7, 8, 0, &stream.data, &stream.length));
        QByteArray expected(reinterpret_cast<const char*>(stream.data), qsizetype(stream.length));
        seen[stream.length % 2] = true;
        // DICOM fragments have even length: a stream of 101 bytes is stored as 102 with one zero
        // at the end, while one of 100 is stored unchanged.
        if (stream.length % 2)
            expected.append('\0');
        EXPECT_EQ(Item(element.get(), 1), expected) << "seed " << seed;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST(JpegEncoder, PaletteColourBecomesThreeSamples)
{
    const ImageLayout layout{.columns = 4, .rows = 2, .photometric = "PALETTE COLOR", .syntax = kJpegLossless};
    auto file = MakeDataSet(layout);
    const PalettePicture picture;
    FrameImages images;
    images.Add(picture.Image());
    // The encoder runs while the arguments are evaluated, so the data set already carries the new
    // attributes when DecodeThroughFile starts to work with the element.
    MCImage* decoded = DecodeThroughFile(*file, EncodeJpegPixelData(file.get(), images.Data(), 0), 0);
    EXPECT_EQ(UShort(*file, 0x0028, 0x0002), 3);
    EXPECT_EQ(Stored(*file, 0x0028, 0x0004), QByteArray("RGB "));
    // The indices must be looked up in the palette before encoding; the decoded samples are
    // compared with the colours, not with the indices.
    EXPECT_EQ(Samples(decoded), picture.Rgb());
}

TEST(JpegEncoder, ManyFramesEncodeInParallelEachWithItsOwnPicture)
{
    const ImageLayout layout{
        .columns = 33, .rows = 17, .bitsAllocated = 16, .bitsStored = 16, .frames = 48,
        .syntax = kJpegLossless};
    auto file = MakeDataSet(layout);
    FrameImages images;
    std::vector<std::vector<int>> originals;
    for (uint32_t f = 0; f < layout.frames; ++f) {
        // Seeds run from 1000 to 1799 in steps of 17, giving each frame its own picture. A stream
        // stored in another frame's place would then fail the comparison by index below.
        originals.push_back(Pattern(33, 17, 60000, 1000 + f * 17));
        images.Add(Grey16(33, 17, originals.back()));
    }
    CDicomTag7FE0* element = EncodeJpegPixelData(file.get(), images.Data(), 0);
    ExpectEncapsulated(element, layout.frames);
    // Attaching makes the file decode from the new element; the loop after it would compare
    // nothing useful if this failed, so the check is fatal.
    ASSERT_TRUE(file->AttachTag(element));
    for (uint32_t f = 0; f < layout.frames; ++f)
        EXPECT_EQ(Samples(file->GetFrameImage(f)), originals[f]) << "frame " << f;
}

TEST(JpegEncoder, FailuresLeaveTheDataSetAsItWas)
{
    struct Case {
        const char* name;
        // 9 and 11 are refused although 10, 12, 14 and 16 are accepted elsewhere in these tests:
        // the accepted depths are not a continuous range.
        uint16_t bitsStored;
        uint16_t samples;
        // The gap is in the second of two frames, so the encoder meets it with a usable first
        // frame at hand and must still return nothing.
        bool nullSecondImage;
        int quality;
    };
    const Case cases[] = {
        // A 16-bit data set would change its syntax and bits on success: none of it may stay.
        {"a frame without image", 16, 1, true, 90},
        {"Bits Stored 11 has no build", 11, 1, false, 0},
        {"Bits Stored 9 has no build", 9, 1, false, 0},
        {"two samples", 16, 2, false, 0},
        {"a negative quality", 12, 1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageLayout layout{
            .bitsAllocated = 16, .bitsStored = c.bitsStored, .samples = c.samples, .frames = 2,
            .syntax = kJpegExtended};
        auto file = MakeDataSet(layout);
        // Values up to 400 fit into 9 bits, whose largest is 511, so the samples themselves give
        // no reason to refuse.
        const FrameImages images =
            TwoFrames(Grey16(4, 4, Pattern(4, 4, 400, 1)), Grey16(4, 4, Pattern(4, 4, 400, 2)), c.nullSecondImage);
        ExpectRefused(*file, images, [&c](CDicomHeader* dataSet, MCImage* const* frames) {
            return EncodeJpegPixelData(dataSet, frames, c.quality);
        });
    }
    // Without a data set the encoder must return null before it looks at the images, which are
    // null here too.
    EXPECT_EQ(EncodeJpegPixelData(nullptr, nullptr, 0), nullptr);
}
