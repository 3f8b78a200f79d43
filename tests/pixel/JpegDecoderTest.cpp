// The JPEG decoders of the three IJG builds: build choice by the stream's own frame header,
// exact lossless round trips, lossy colour, size checks that keep the caller's buffer safe,
// and broken streams that fail instead of decoding to black.
#include "FrameFileBuilder.h"
#include "JpegTestStreams.h"

#include "pixel/FrameDecoder.h"
#include "pixel/JpegCodec.h"
#include "pixel/MCImage.h"

#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Calls sample(x, y, c) row by row with the components innermost, so the samples are interleaved
// in the same order as a decoded frame and the two lists can be compared directly.
JpegTestPicture Picture(int width, int height, int components, const std::function<int(int, int, int)>& sample)
{
    JpegTestPicture picture;
    picture.width = width;
    picture.height = height;
    picture.components = components;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c)
                picture.samples.push_back(sample(x, y, c));
        }
    }
    return picture;
}

// Every value from 0 to maxValue in no order, for lossless streams.
JpegTestPicture Gradient(int width, int height, int components, int maxValue)
{
    return Picture(width, height, components, [maxValue](int x, int y, int c) {
        // The unsigned factor makes the product wrap modulo 2^32; the shift then drops the low 7
        // bits and the remainder brings the value into 0 to maxValue. With maxValue 255, the
        // sample at x = 0, y = 0, c = 1 is 53 times the factor, wrapped to 3246141861, shifted to
        // 25360483, and so 99. The value depends on nothing but the coordinates, so each run
        // encodes the same picture.
        return int(((x * 37 + y * 101 + c * 53) * 2654435761u >> 7) % uint32_t(maxValue + 1));
    });
}

// A smooth picture, for lossy streams whose errors stay small.
JpegTestPicture Smooth(int width, int height, int components, int maxValue)
{
    return Picture(width, height, components, [=](int x, int y, int c) {
        // For up to three components x + y + 4c is at most width + height + 6, below the divisor,
        // so no sample reaches maxValue. The last sample of a 32 x 24 colour picture with maxValue
        // 255 is 255 * (31 + 23 + 8) / 64 = 247.
        return (maxValue * (x + y + c * 4)) / (width + height + 8);
    });
}

// The pointer borrows the array's own memory, so the array must outlive each use of it and stay
// unmodified meanwhile.
const uint8_t* Bytes(const QByteArray& stream)
{
    return reinterpret_cast<const uint8_t*>(stream.constData());
}

// A frame buffer for a picture, filled with a marker byte so that untouched output shows.
struct TestFrame {
    // output.pixels points into this vector. The vector must not be resized after construction,
    // and a copied TestFrame would still have its output aimed at the buffer it was copied from.
    std::vector<uint8_t> buffer;
    JpegOutputFrame output;

    TestFrame(int width, int height, int components, int sampleBytes)
        : buffer(size_t(width) * height * components * sampleBytes, 0xAB)
    {
        output.pixels = buffer.data();
        // The size is in bytes: a 19 x 11 grey frame of 2-byte samples takes 418. The tests
        // allocate exactly the frame, so even one byte too many lands outside the vector, where a
        // memory checker can see it.
        output.size = buffer.size();
        output.width = uint32_t(width);
        output.height = uint32_t(height);
        output.components = components;
        output.sampleBytes = sampleBytes;
    }

    // The index counts samples, not bytes. Two-byte samples are read in the host's byte order,
    // through memcpy because a byte buffer gives no right to read it as uint16_t.
    int Sample(size_t index) const
    {
        if (output.sampleBytes == 1)
            return buffer[index];
        uint16_t value;
        std::memcpy(&value, buffer.data() + index * 2, 2);
        return value;
    }

    std::vector<int> Samples() const
    {
        std::vector<int> samples(buffer.size() / size_t(output.sampleBytes));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = Sample(i);
        return samples;
    }

    // Looks at the whole allocation, whatever output.size claims. A picture may contain 0xAB
    // itself, but a single byte of another value is enough to show that something was written.
    bool Untouched() const
    {
        for (uint8_t byte : buffer) {
            if (byte != 0xAB)
                return false;
        }
        return true;
    }
};

// Lists of different length return 1 << 30, far above the tolerances used here, so a decode with
// too few or too many samples cannot pass on the part that matches.
int LargestDifference(const std::vector<int>& a, const std::vector<int>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return a.size() == b.size() ? largest : 1 << 30;
}

// Picks the encoder by build, independently of the choice the decoder makes: a 12-bit lossless
// stream written by the 12-bit build is decoded by the 16-bit one. JpegBuild::None gives an empty
// array, which the callers' isEmpty checks would catch.
QByteArray Encode(JpegBuild build, const JpegTestPicture& picture, const JpegTestOptions& options)
{
    switch (build) {
    case JpegBuild::Bits8:
        return EncodeTestJpeg8(picture, options);
    case JpegBuild::Bits12:
        return EncodeTestJpeg12(picture, options);
    case JpegBuild::Bits16:
        return EncodeTestJpeg16(picture, options);
    case JpegBuild::None:
        break;
    }
    return {};
}

} // namespace

TEST(JpegStreamInfo, ReadsTheFrameHeaderOfEachProcess)
{
    struct Case {
        const char* name;
        JpegBuild encoder;
        JpegTestOptions options;
        int components;
        int precision;
        bool lossless;
    };
    // Options left at their defaults give a lossless stream, and naming a quality makes it lossy,
    // as the last column shows.
    const Case cases[] = {
        {"baseline grey", JpegBuild::Bits8, {.quality = 90}, 1, 8, false},
        {"baseline colour", JpegBuild::Bits8, {.quality = 90}, 3, 8, false},
        {"progressive", JpegBuild::Bits8, {.quality = 90, .progressive = true}, 1, 8, false},
        {"extended 12-bit", JpegBuild::Bits12, {.quality = 90}, 1, 12, false},
        {"lossless 8-bit", JpegBuild::Bits8, {}, 3, 8, true},
        {"lossless 12-bit", JpegBuild::Bits12, {}, 1, 12, true},
        {"lossless 16-bit", JpegBuild::Bits16, {}, 1, 16, true},
    };
    for (const Case& c : cases) {
        // The picture uses the full range of the precision, 0 to 4095 for 12 bits. Width and
        // height differ, so a reader that swapped them would fail.
        const QByteArray stream = Encode(c.encoder, Gradient(21, 13, c.components, (1 << c.precision) - 1), c.options);
        ASSERT_FALSE(stream.isEmpty()) << c.name;
        JpegStreamInfo info;
        ASSERT_TRUE(ReadJpegStreamInfo(Bytes(stream), uint64_t(stream.size()), &info)) << c.name;
        EXPECT_EQ(info.width, 21u) << c.name;
        EXPECT_EQ(info.height, 13u) << c.name;
        EXPECT_EQ(info.components, c.components) << c.name;
        EXPECT_EQ(info.precision, c.precision) << c.name;
        EXPECT_EQ(info.lossless, c.lossless) << c.name;
    }
}

TEST(JpegStreamInfo, SkipsWhatTheLibrarySkipsAndRefusesMalformedHeaders)
{
    // A lossless frame header: marker FF C3, a length of 11, precision 16, height 5, width 7 and
    // one component. The length counts itself but not the marker, hence 2 + 11 = 13 bytes. It is
    // passed explicitly because the header contains zero bytes, at which a C string would end.
    const std::string sof = std::string("\xFF\xC3\x00\x0B\x10\x00\x05\x00\x07\x01\x01\x11\x00", 13);
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
    };
    // In the fill-byte case substr(1) drops the header's own FF, because the run of FF bytes
    // before it already supplies one. A segment length includes its own two bytes, so 1 is
    // impossible, and 0x7FFF claims 32767 bytes where four remain. Where the valid header still
    // follows, as in the scan and EOI cases, the reader must have stopped before reaching it.
    const Case cases[] = {
        {"frame header after an APP segment", std::string("\xFF\xD8\xFF\xE0\x00\x04\xAA\xBB", 8) + sof, true},
        {"fill bytes and stray bytes before a marker", std::string("\xFF\xD8\x00\x12\xFF\xFF\xFF", 7) + sof.substr(1), true},
        {"no SOI", sof, false},
        {"scan before any frame header", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6) + sof, false},
        {"EOI before any frame header", std::string("\xFF\xD8\xFF\xD9", 4) + sof, false},
        {"segment longer than the stream", std::string("\xFF\xD8\xFF\xE0\x7F\xFF\x00\x00", 8), false},
        {"segment length below 2", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6) + sof, false},
        {"frame header too short", std::string("\xFF\xD8\xFF\xC0\x00\x05\x08\x00\x01", 9), false},
        {"cut inside a marker", std::string("\xFF\xD8\xFF", 3), false},
    };
    for (const Case& c : cases) {
        JpegStreamInfo info;
        const bool found = ReadJpegStreamInfo(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &info);
        EXPECT_EQ(found, c.found) << c.name;
        // The fields are compared when a header was both expected and found; otherwise the check
        // above has already reported the mismatch and info holds nothing to compare.
        if (found && c.found) {
            EXPECT_EQ(info.precision, 16) << c.name;
            EXPECT_EQ(info.width, 7u) << c.name;
            EXPECT_EQ(info.height, 5u) << c.name;
            EXPECT_TRUE(info.lossless) << c.name;
        }
    }
    // Both pointers are null while the length is not, so the length alone must not lead to a read.
    EXPECT_FALSE(ReadJpegStreamInfo(nullptr, 10, nullptr));
}

TEST(JpegBuildChoice, TheStreamsPrecisionDecidesAndBitsStoredIsOnlyTheFallback)
{
    struct Case {
        int precision;  // 0: no frame header
        bool lossless;
        int bits;
        JpegBuild build;
    };
    // Where the stream states a precision, bits has no say: precision 8 with 16 bits still picks
    // the 8-bit build. The rows with precision 0 leave bits to decide, and there 9 and 11 have no
    // build at all. The same 12-bit precision leads to two builds, depending on whether the
    // process is lossless.
    const Case cases[] = {
        {8, false, 16, JpegBuild::Bits8},   // an 8-bit baseline stream in a file saying 16 bits
        {12, false, 8, JpegBuild::Bits12},  // extended 12-bit
        {12, true, 12, JpegBuild::Bits16},  // 12-bit lossless goes to the 16-bit build
        {16, true, 12, JpegBuild::Bits16},  // a file saying 12 bits with a 16-bit stream
        {8, true, 16, JpegBuild::Bits8},
        {6, true, 16, JpegBuild::Bits8},
        {16, false, 16, JpegBuild::None},  // no lossy process is that wide
        {0, false, 8, JpegBuild::Bits8},
        {0, false, 24, JpegBuild::Bits8},
        {0, false, 32, JpegBuild::Bits8},
        {0, false, 12, JpegBuild::Bits12},
        {0, false, 14, JpegBuild::Bits16},
        {0, false, 16, JpegBuild::Bits16},
        {0, false, 9, JpegBuild::None},
        {0, false, 11, JpegBuild::None},
    };
    for (const Case& c : cases) {
        JpegStreamInfo info;
        info.precision = c.precision;
        info.lossless = c.lossless;
        // A null info stands for a stream without a readable frame header and is what switches the
        // choice to bits.
        EXPECT_EQ(ChooseJpegBuild(c.precision ? &info : nullptr, c.bits), c.build)
            << "precision " << c.precision << " lossless " << c.lossless << " bits " << c.bits;
    }
}

TEST(JpegDecoder, LosslessStreamsComeBackExactlyWhateverBitsStoredSays)
{
    struct Case {
        const char* name;
        JpegBuild encoder;
        int precision;
        int components;
        int predictor;
        int sampleBytes;
        // Each value is handed to the decoder as its bits argument. Most disagree with the stream,
        // such as 8 for a 12-bit stream, and the result must be the same as with a correct value.
        int misleadingBits;  // what a mislabelled file would pass as Bits Stored
    };
    const Case cases[] = {
        {"8-bit grey", JpegBuild::Bits8, 8, 1, 1, 1, 16},
        {"8-bit RGB", JpegBuild::Bits8, 8, 3, 1, 1, 12},
        {"8-bit grey into a 16-bit frame", JpegBuild::Bits8, 8, 1, 1, 2, 16},
        {"12-bit grey", JpegBuild::Bits12, 12, 1, 1, 2, 8},
        {"16-bit grey", JpegBuild::Bits16, 16, 1, 1, 2, 12},
        {"16-bit grey, predictor 2", JpegBuild::Bits16, 16, 1, 2, 2, 16},
        {"16-bit grey, predictor 4", JpegBuild::Bits16, 16, 1, 4, 2, 16},
        {"16-bit grey, predictor 7", JpegBuild::Bits16, 16, 1, 7, 2, 16},
        {"8-bit grey, predictor 6", JpegBuild::Bits8, 8, 1, 6, 1, 8},
    };
    for (const Case& c : cases) {
        const JpegTestPicture picture = Gradient(19, 11, c.components, (1 << c.precision) - 1);
        JpegTestOptions options;
        // Predictor 1 works from the sample to the left, while the higher ones also or instead use
        // the row above, so these cases cover the state a decoder keeps from one row to the next.
        options.predictor = c.predictor;
        const QByteArray stream = Encode(c.encoder, picture, options);
        ASSERT_FALSE(stream.isEmpty()) << c.name;
        TestFrame frame(picture.width, picture.height, c.components, c.sampleBytes);
        ASSERT_TRUE(DecodeJpegBuffer(Bytes(stream), uint64_t(stream.size()), c.misleadingBits, &frame.output)) << c.name;
        // Compares the values themselves, so 8-bit samples in a 2-byte frame must be widened and
        // not scaled: 200 has to come back as 200.
        EXPECT_EQ(frame.Samples(), picture.samples) << c.name;
        // Lossless colour is handed over as stored: the data set says what it is.
        EXPECT_FALSE(frame.output.colourIsRgb) << c.name;
    }
}

TEST(JpegDecoder, LossyStreamsDecodeCloseToTheirPictures)
{
    struct Case {
        const char* name;
        JpegBuild encoder;
        JpegTestOptions options;
        int components;
        int maxValue;
        // The largest error allowed for a single sample, in the sample's own units: 4 of 255 for
        // 8-bit grey and 40 of 4095 for 12-bit. Colour coded as YCbCr gets more room than colour
        // kept as RGB, since the conversion there and back adds its own error.
        int tolerance;
    };
    const Case cases[] = {
        {"baseline grey", JpegBuild::Bits8, {.quality = 95}, 1, 255, 4},
        {"baseline YCbCr colour", JpegBuild::Bits8, {.quality = 95}, 3, 255, 12},
        {"baseline colour coded as RGB", JpegBuild::Bits8, {.quality = 95, .keepRgb = true}, 3, 255, 6},
        {"progressive grey", JpegBuild::Bits8, {.quality = 95, .progressive = true}, 1, 255, 4},
        {"restart intervals", JpegBuild::Bits8, {.quality = 95, .restartRows = 1}, 1, 255, 4},
        {"extended 12-bit grey", JpegBuild::Bits12, {.quality = 95}, 1, 4095, 40},
    };
    for (const Case& c : cases) {
        const JpegTestPicture picture = Smooth(32, 24, c.components, c.maxValue);
        const QByteArray stream = Encode(c.encoder, picture, c.options);
        ASSERT_FALSE(stream.isEmpty()) << c.name;
        // A stream that says how its colour is stored (these carry a JFIF or an Adobe marker)
        // decodes alike whatever the data set claims.
        for (bool storedAsRgb : {false, true}) {
            // The 12-bit case needs two bytes per sample; a byte frame would be refused, as the
            // size checks further down require.
            TestFrame frame(picture.width, picture.height, c.components, c.maxValue > 255 ? 2 : 1);
            frame.output.storedAsRgb = storedAsRgb;
            // The bits argument is 8 even for the 12-bit stream, so that case succeeds because the
            // stream's own header picks the build.
            ASSERT_TRUE(DecodeJpegBuffer(Bytes(stream), uint64_t(stream.size()), 8, &frame.output)) << c.name;
            EXPECT_LE(LargestDifference(frame.Samples(), picture.samples), c.tolerance) << c.name << storedAsRgb;
            // Lossy colour always leaves as R, G, B, converted by the library when it was YCbCr.
            EXPECT_EQ(frame.output.colourIsRgb, c.components == 3) << c.name;
        }
    }
}

TEST(JpegDecoder, NoBuildDecodesAStreamWiderThanItsSamples)
{
    // A 12-bit lossy stream needs the 12-bit build, a 16-bit lossless stream the 16-bit one;
    // narrower builds refuse them rather than truncate their samples.
    const JpegTestPicture picture = Smooth(16, 16, 1, 4095);
    // The builds are called directly from here on, without the choice DecodeJpegBuffer makes, so
    // each one's own refusal is what gets tested. The frame has two bytes per sample and would
    // hold the data, which leaves the stream's precision as the reason to refuse.
    const QByteArray extended = EncodeTestJpeg12(picture, {.quality = 90});
    TestFrame frame(16, 16, 1, 2);
    EXPECT_TRUE(DecodeJpeg12(Bytes(extended), uint64_t(extended.size()), &frame.output));
    EXPECT_FALSE(DecodeJpeg8(Bytes(extended), uint64_t(extended.size()), &frame.output));

    const JpegTestPicture wide = Gradient(16, 16, 1, 65535);
    const QByteArray lossless = EncodeTestJpeg16(wide, {});
    TestFrame wideFrame(16, 16, 1, 2);
    // The two refusals come before the successful decode into the same frame, so the comparison at
    // the end also shows that a refused attempt does not spoil the next one.
    EXPECT_FALSE(DecodeJpeg8(Bytes(lossless), uint64_t(lossless.size()), &wideFrame.output));
    EXPECT_FALSE(DecodeJpeg12(Bytes(lossless), uint64_t(lossless.size()), &wideFrame.output));
    ASSERT_TRUE(DecodeJpeg16(Bytes(lossless), uint64_t(lossless.size()), &wideFrame.output));
    EXPECT_EQ(wideFrame.Samples(), wide.samples);
}

TEST(JpegDecoder, AStreamThatDoesNotFitTheFrameIsRefusedWithoutWriting)
{
    // At 20 x 10 with one byte per sample the picture needs 200 bytes. The cases below change one
    // thing at a time from that, so each refusal has a single cause.
    const JpegTestPicture grey = Gradient(20, 10, 1, 255);
    const QByteArray stream = EncodeTestJpeg8(grey, {});
    const QByteArray wide = EncodeTestJpeg12(Gradient(20, 10, 1, 4095), {});
    struct Case {
        const char* name;
        const QByteArray* stream;
        int width;
        int height;
        int components;
        int sampleBytes;
        uint64_t size;  // 0: exactly the frame
    };
    const Case cases[] = {
        {"wider frame", &stream, 21, 10, 1, 1, 0},
        {"narrower frame", &stream, 19, 10, 1, 1, 0},
        {"taller frame", &stream, 20, 11, 1, 1, 0},
        {"shorter frame", &stream, 20, 9, 1, 1, 0},
        {"colour frame for a grey stream", &stream, 20, 10, 3, 1, 0},
        {"buffer smaller than the frame", &stream, 20, 10, 1, 1, 199},
        {"12-bit samples into a byte frame", &wide, 20, 10, 1, 1, 0},
        {"sample size of 3 bytes", &stream, 20, 10, 1, 3, 0},
    };
    for (const Case& c : cases) {
        TestFrame frame(c.width, c.height, c.components, c.sampleBytes);
        // Lowers the claimed size alone. The vector keeps its 200 bytes, so a decoder that ignored
        // the claim of 199 would fill the last byte and Untouched would show it.
        if (c.size)
            frame.output.size = c.size;
        EXPECT_FALSE(DecodeJpegBuffer(Bytes(*c.stream), uint64_t(c.stream->size()), 8, &frame.output)) << c.name;
        // The refusal has to come before the first row is written, so shape, sample size and
        // buffer size must be checked from the header and not found out during decoding.
        EXPECT_TRUE(frame.Untouched()) << c.name;
    }
}

TEST(JpegDecoder, BrokenStreamsFailRatherThanDecodeToBlack)
{
    const JpegTestPicture picture = Smooth(24, 16, 3, 255);
    // The cuts below are taken relative to the size of these streams, so they stay meaningful when
    // a library change alters the compressed length.
    const QByteArray lossy = EncodeTestJpeg8(picture, {.quality = 90});
    const QByteArray progressive = EncodeTestJpeg8(picture, {.quality = 90, .progressive = true});
    const QByteArray lossless = EncodeTestJpeg16(Gradient(24, 16, 1, 65535), {});
    struct Case {
        const char* name;
        QByteArray stream;
        int components;
        int sampleBytes;
    };
    // FF DA is the start-of-scan marker, so cutting there keeps the tables and the frame header
    // but no image data. The last two cases have no frame header, which sends them through the
    // fallback on bits; the build it picks must then fail by itself.
    const Case cases[] = {
        {"baseline cut in its scan", lossy.left(lossy.size() * 2 / 3), 3, 1},
        {"progressive cut before its last scan", progressive.left(progressive.size() - 40), 3, 1},
        {"lossless cut in its scan", lossless.left(lossless.size() / 2), 1, 2},
        {"headers only", lossy.left(lossy.indexOf("\xFF\xDA")), 3, 1},
        {"not a JPEG stream", QByteArray(300, 'x'), 3, 1},
        {"SOI alone", QByteArray("\xFF\xD8", 2), 3, 1},
    };
    for (const Case& c : cases) {
        TestFrame frame(24, 16, c.components, c.sampleBytes);
        // Unlike the size checks above, this looks at the result alone: rows decoded before the
        // break may already be in the buffer, so a caller must not use the frame after a failure.
        EXPECT_FALSE(DecodeJpegBuffer(Bytes(c.stream), uint64_t(c.stream.size()), 8, &frame.output)) << c.name;
    }
    TestFrame frame(24, 16, 3, 1);
    // A valid pointer with length 0 and a null pointer with length 100 are separate cases, since a
    // check of one does not cover the other.
    EXPECT_FALSE(DecodeJpegBuffer(Bytes(lossy), 0, 8, &frame.output));
    EXPECT_FALSE(DecodeJpegBuffer(nullptr, 100, 8, &frame.output));
}

TEST(JpegDecoder, OnlyTheClosingMarkerEndsAStream)
{
    const JpegTestPicture picture = Gradient(17, 9, 1, 65535);
    const QByteArray stream = EncodeTestJpeg16(picture, {});
    // The next step removes two bytes, which is the closing marker and nothing else just because
    // this holds. All the image data stays, so the missing marker is the one reason for the
    // failure expected there.
    ASSERT_TRUE(stream.endsWith("\xFF\xD9"));
    // Without its closing marker a stream cannot be told from one cut short.
    const QByteArray open = stream.left(stream.size() - 2);
    TestFrame frame(17, 9, 1, 2);
    EXPECT_FALSE(DecodeJpegBuffer(Bytes(open), uint64_t(open.size()), 16, &frame.output));

    // Bytes after the closing marker (a fragment padded to even length) change nothing.
    const QByteArray padded = stream + QByteArray(1, '\0');
    // A new frame, so the exact comparison cannot be met by samples that the failed attempt left
    // behind.
    TestFrame paddedFrame(17, 9, 1, 2);
    ASSERT_TRUE(DecodeJpegBuffer(Bytes(padded), uint64_t(padded.size()), 16, &paddedFrame.output));
    EXPECT_EQ(paddedFrame.Samples(), picture.samples);
}

TEST(JpegDecoder, EveryTruncationAndByteFlipEndsCleanly)
{
    // Run under the sanitizers this proves the source and the error exit safe: no read past the
    // stream, no write past the frame, whatever the library makes of the bytes.
    const QByteArray streams[] = {
        EncodeTestJpeg8(Smooth(16, 8, 3, 255), {.quality = 80}),
        EncodeTestJpeg8(Smooth(16, 8, 1, 255), {.quality = 80, .progressive = true}),
        EncodeTestJpeg12(Smooth(16, 8, 1, 4095), {.quality = 80}),
        EncodeTestJpeg16(Gradient(16, 8, 1, 65535), {}),
        EncodeTestJpeg8(Gradient(16, 8, 3, 255), {}),
    };
    for (const QByteArray& stream : streams) {
        ASSERT_FALSE(stream.isEmpty());
        JpegStreamInfo info;
        ASSERT_TRUE(ReadJpegStreamInfo(Bytes(stream), uint64_t(stream.size()), &info));
        // Follows the rule of the decoder: precisions above 8 need two bytes per sample. An
        // unsuitable size would make every decode fail at the size check, and the loops below
        // would no longer reach the library's decoding.
        const int sampleBytes = info.precision > 8 ? 2 : 1;
        int failures = 0;
        // Runs from the empty stream to the one lacking just its last byte. That makes
        // stream.size() cuts, and all of them must fail, so the count of failures has to equal the
        // size.
        for (qsizetype cut = 0; cut < stream.size(); ++cut) {
            const QByteArray shorter = stream.left(cut);
            TestFrame frame(16, 8, info.components, sampleBytes);
            failures += DecodeJpegBuffer(Bytes(shorter), uint64_t(shorter.size()), 8, &frame.output) ? 0 : 1;
        }
        EXPECT_EQ(failures, stream.size()) << "a stream cut short decoded";
        for (qsizetype at = 0; at < stream.size(); ++at) {
            // The masks flip the lowest bit, the highest bit and all bits. For a byte of 0x11 that
            // gives 0x10, 0x91 and 0xEE, so lengths and dimensions change by a little in one case
            // and by a lot in another.
            for (const uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
                // A fresh copy for each mask keeps the damage to one byte at a time; changing it
                // leaves the original stream as it was.
                QByteArray flipped = stream;
                flipped[at] = char(uint8_t(flipped[at]) ^ mask);
                TestFrame frame(16, 8, info.components, sampleBytes);
                // The result is ignored on purpose. A flipped byte in the image data can still
                // give a decodable stream with other samples, so neither outcome is wrong; what
                // counts is that the call returns without touching memory outside the stream and
                // the frame.
                DecodeJpegBuffer(Bytes(flipped), uint64_t(flipped.size()), 8, &frame.output);
            }
        }
    }
}

TEST(JpegDecoder, StreamsDecodeInParallelWithTheirOwnState)
{
    const JpegTestPicture picture = Gradient(40, 30, 1, 65535);
    const QByteArray good = EncodeTestJpeg16(picture, {});
    const QByteArray broken = good.left(good.size() / 2);
    constexpr int kDecodes = 64;
    // The elements are ints because several threads write neighbouring ones at once, which is
    // allowed for separate objects but would race in a vector<bool>, where they share bytes. -1
    // marks a decode that did not run, as it matches neither expected value.
    std::vector<int> results(kDecodes, -1);
    std::vector<std::vector<int>> samples(kDecodes);
    // Good and broken streams alternate, so the error exit of one decode can run while others are
    // in the middle of theirs. Each iteration has its own frame and writes just its own index,
    // while the two streams are shared and read-only. The expectations wait until the loop has
    // ended.
    tbb::parallel_for(0, kDecodes, [&](int i) {
        const QByteArray& stream = i % 2 ? broken : good;
        TestFrame frame(40, 30, 1, 2);
        results[size_t(i)] = DecodeJpegBuffer(Bytes(stream), uint64_t(stream.size()), 16, &frame.output) ? 1 : 0;
        samples[size_t(i)] = frame.Samples();
    });
    for (int i = 0; i < kDecodes; ++i) {
        EXPECT_EQ(results[size_t(i)], i % 2 ? 0 : 1) << i;
        if (i % 2 == 0) {
            EXPECT_EQ(samples[size_t(i)], picture.samples) << i;
        }
    }
}

// --- The frame decoder of a data set: fragments, the data set's shape, and the colour flag.

namespace {

using framefiles::kJpegExtended;
using framefiles::kJpegLossless;

// A stream cut into fragments of even length, the last one padded as a data set stores it.
std::vector<QByteArray> Fragments(QByteArray stream, int parts)
{
    // The padding is added to the whole stream before it is cut, and the parameter is a copy, so
    // the caller's array keeps its length.
    if (stream.size() % 2)
        stream.append('\0');
    std::vector<QByteArray> fragments;
    // Clearing the lowest bit rounds the step down to an even number and the last part takes what
    // remains. A stream of 1000 bytes in three parts has 1000 / 3 = 333, so a step of 332 and
    // fragments of 332, 332 and 336. Since total and step are even, the last part is even too.
    const qsizetype step = (stream.size() / parts) & ~qsizetype(1);
    for (int part = 0; part < parts; ++part)
        fragments.push_back(part + 1 < parts ? stream.mid(part * step, step) : stream.mid(part * step));
    return fragments;
}

// m_nSize counts bytes, so it is divided by the sample size to get the number of samples. The
// decoded frame must hold data: m_pData is read without a check, which is why callers assert
// success first.
std::vector<int> FrameSamples(const CodecFrame& decoded, int sampleBytes)
{
    std::vector<int> samples(decoded.m_nSize / uint64_t(sampleBytes));
    for (size_t i = 0; i < samples.size(); ++i) {
        if (sampleBytes == 1) {
            samples[i] = decoded.m_pData[i];
            continue;
        }
        uint16_t value;
        std::memcpy(&value, decoded.m_pData + i * 2, 2);
        samples[i] = value;
    }
    return samples;
}

framefiles::ImageLayout LayoutOf(int columns, int rows, int bitsAllocated, int bitsStored, int samples,
                           const char* photometric, const char* syntax, uint32_t frames = 1)
{
    // The casts are required because braces reject an implicit narrowing from int to uint16_t.
    // They also let the tables above and below use plain numbers.
    return {.columns = uint16_t(columns), .rows = uint16_t(rows), .bitsAllocated = uint16_t(bitsAllocated),
            .bitsStored = uint16_t(bitsStored), .samples = uint16_t(samples), .photometric = photometric,
            .frames = frames, .syntax = syntax};
}

} // namespace

TEST(JpegFrameDecoder, FramesSpreadOverSeveralFragmentsDecodeWhole)
{
    const JpegTestPicture first = Gradient(24, 20, 1, 65535);
    // A different range and a different predictor set the second frame apart from the first, so
    // handing out the wrong frame cannot go unnoticed.
    const JpegTestPicture second = Gradient(24, 20, 1, 4000);
    const std::vector<QByteArray> firstParts = Fragments(EncodeTestJpeg16(first, {}), 3);
    const std::vector<QByteArray> secondParts = Fragments(EncodeTestJpeg16(second, {.predictor = 5}), 2);
    std::vector<QByteArray> all = firstParts;
    all.insert(all.end(), secondParts.begin(), secondParts.end());
    // Offsets count from the first item after the table, and each item has 8 bytes of tag and
    // length ahead of its data. With three fragments of 332, 332 and 336 bytes the second frame
    // would start at 1000 + 3 * 8 = 1024.
    uint32_t secondOffset = 0;
    for (const QByteArray& part : firstParts)
        secondOffset += uint32_t(part.size()) + 8;

    struct Case {
        const char* name;
        uint32_t frames;
        QByteArray offsetTable;
        std::vector<QByteArray> fragments;
    };
    // The last case has the same five fragments as the one before but an empty table, so the
    // border between the frames has to be found from the closing marker at the end of the third
    // fragment.
    const Case cases[] = {
        {"one frame in three fragments", 1, {}, firstParts},
        {"two frames by the offset table", 2, testdata::Numbers<uint32_t>({0u, secondOffset}), all},
        {"two frames by their end markers", 2, {}, all},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDicomFile> file =
            framefiles::MakeFile(LayoutOf(24, 20, 16, 16, 1, "MONOCHROME2", kJpegLossless, c.frames));
        framefiles::AddFragments(*file, c.offsetTable, c.fragments);
        for (uint32_t frame = 0; frame < c.frames; ++frame) {
            CodecFrame decoded;
            ASSERT_TRUE(file->DecodeJpegFrame(frame, decoded)) << c.name << ", frame " << frame;
            // The size is that of one frame, 24 * 20 * 2 = 960 bytes, however many fragments or
            // frames the file holds.
            EXPECT_EQ(decoded.m_nSize, 24u * 20u * 2u) << c.name;
            EXPECT_EQ(FrameSamples(decoded, 2), (frame == 0 ? first : second).samples) << c.name << ", frame " << frame;
        }
    }
}

TEST(JpegFrameDecoder, TheStreamMustHaveTheShapeTheDataSetDescribes)
{
    const JpegTestPicture grey16 = Gradient(16, 12, 1, 65535);
    const QByteArray lossless16 = EncodeTestJpeg16(grey16, {});
    const JpegTestPicture grey8 = Smooth(16, 12, 1, 255);
    const QByteArray baseline8 = EncodeTestJpeg8(grey8, {.quality = 100});
    const QByteArray extended12 = EncodeTestJpeg12(Smooth(16, 12, 1, 4095), {.quality = 90});
    const JpegTestPicture rgb = Gradient(16, 12, 3, 255);
    const QByteArray losslessRgb = EncodeTestJpeg8(rgb, {});
    const QByteArray lossyColour = EncodeTestJpeg8(Smooth(16, 12, 3, 255), {.quality = 90});
    struct Case {
        const char* name;
        framefiles::ImageLayout layout;
        const QByteArray* stream;
        bool decodes;
        // True when the library has already turned the samples into R, G, B, so that a later step
        // does not convert them again. Among these cases that applies to the lossy colour stream;
        // lossless colour is passed on as stored.
        bool colourConverted;
    };
    // Each layout is set against a stream that is valid by itself, so a failure comes from the
    // mismatch. Bits Stored may disagree with the stream, but rows, columns, component count and
    // sample width may not. With Samples per Pixel 0 the frame is still expected to hold three
    // components for RGB.
    const Case cases[] = {
        // Mislabelled files: the stream's own precision picks the build.
        {"16-bit stream, Bits Stored 12", LayoutOf(16, 12, 16, 12, 1, "MONOCHROME2", kJpegLossless), &lossless16, true, false},
        {"16-bit stream, Bits Stored 11", LayoutOf(16, 12, 16, 11, 1, "MONOCHROME2", kJpegLossless), &lossless16, true, false},
        {"8-bit stream, Bits Allocated 16", LayoutOf(16, 12, 16, 12, 1, "MONOCHROME2", kJpegExtended), &baseline8, true, false},
        {"12-bit stream, Bits Stored 10", LayoutOf(16, 12, 16, 10, 1, "MONOCHROME2", kJpegExtended), &extended12, true, false},
        {"lossless RGB", LayoutOf(16, 12, 8, 8, 3, "RGB", kJpegLossless), &losslessRgb, true, false},
        {"lossy YBR_FULL_422", LayoutOf(16, 12, 8, 8, 3, "YBR_FULL_422", framefiles::kJpegBaseline), &lossyColour, true, true},
        {"colour without Samples per Pixel", LayoutOf(16, 12, 8, 8, 0, "RGB", kJpegLossless), &losslessRgb, true, false},
        // Streams of another shape fail the frame.
        {"more rows than the stream", LayoutOf(16, 13, 16, 16, 1, "MONOCHROME2", kJpegLossless), &lossless16, false, false},
        {"fewer columns than the stream", LayoutOf(15, 12, 16, 16, 1, "MONOCHROME2", kJpegLossless), &lossless16, false, false},
        {"colour data set, grey stream", LayoutOf(16, 12, 8, 8, 3, "RGB", kJpegLossless), &baseline8, false, false},
        {"grey data set, colour stream", LayoutOf(16, 12, 8, 8, 1, "MONOCHROME2", kJpegLossless), &losslessRgb, false, false},
        {"12-bit stream, 8-bit frame", LayoutOf(16, 12, 8, 8, 1, "MONOCHROME2", kJpegExtended), &extended12, false, false},
        {"Bits Allocated 12", LayoutOf(16, 12, 12, 12, 1, "MONOCHROME2", kJpegLossless), &lossless16, false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDicomFile> file = framefiles::MakeFile(c.layout);
        // One part means no cutting, but the call still pads an odd stream to even length.
        framefiles::AddFragments(*file, {}, Fragments(*c.stream, 1));
        CodecFrame decoded;
        EXPECT_EQ(file->DecodeJpegFrame(0, decoded), c.decodes) << c.name;
        // Ties the pointer to the result: a failed decode must leave no buffer behind that a
        // caller could take for a frame.
        EXPECT_EQ(decoded.m_pData != nullptr, c.decodes) << c.name;
        if (c.decodes) {
            EXPECT_EQ(decoded.m_nSize, file->GetFrameBufferSize()) << c.name;
            EXPECT_EQ(decoded.m_bColourConverted, c.colourConverted) << c.name;
        }
    }
}

TEST(JpegFrameDecoder, AMissingOrBrokenStreamIsAFailureNotABlackFrame)
{
    const QByteArray stream = EncodeTestJpeg16(Gradient(16, 12, 1, 65535), {});
    struct Case {
        const char* name;
        std::vector<QByteArray> fragments;
        uint32_t frame;
    };
    const Case cases[] = {
        {"stream cut short", {stream.left(stream.size() / 2)}, 0},
        {"garbage", {QByteArray(400, '\x11')}, 0},
        {"no fragment for the frame", {stream}, 1},
        {"empty fragment", {QByteArray()}, 0},
    };
    for (const Case& c : cases) {
        // The layout announces two frames. Frame 1 is therefore within the count in the case that
        // has a single fragment, and the failure must come from the missing data and not from a
        // range check on the index.
        std::unique_ptr<CDicomFile> file = framefiles::MakeFile(LayoutOf(16, 12, 16, 16, 1, "MONOCHROME2", kJpegLossless, 2));
        framefiles::AddFragments(*file, {}, c.fragments);
        CodecFrame decoded;
        EXPECT_FALSE(file->DecodeJpegFrame(c.frame, decoded)) << c.name;
        EXPECT_EQ(decoded.m_pData, nullptr) << c.name;
    }
    // No fragments are added to this file, so it describes an image but has no stream to look for.
    std::unique_ptr<CDicomFile> withoutPixelData = framefiles::MakeFile(LayoutOf(16, 12, 16, 16, 1, "MONOCHROME2", kJpegLossless));
    CodecFrame decoded;
    EXPECT_FALSE(withoutPixelData->DecodeJpegFrame(0, decoded));
}

TEST(JpegFrameDecoder, YbrFullColourIsConvertedOnceWhateverTheProcess)
{
    // Lossy: the library converts YCbCr itself, so the image is close to the R, G, B encoded.
    const JpegTestPicture rgb = Smooth(16, 16, 3, 255);
    std::unique_ptr<CDicomFile> lossy =
        framefiles::MakeFile(LayoutOf(16, 16, 8, 8, 3, "YBR_FULL", framefiles::kJpegBaseline));
    framefiles::AddFragments(*lossy, {}, Fragments(EncodeTestJpeg8(rgb, {.quality = 95}), 1));
    // Goes through the image path and not DecodeJpegFrame, because what is tested is whether the
    // later colour step respects the conversion the decoder has already made.
    MCImage* image = lossy->GetFrameImage(0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 16);
    // Copies 16 * 16 * 3 = 768 values in one run, which relies on the rows lying next to each
    // other without padding, at 48 bytes each.
    std::vector<int> pixels(image->GetPixels(), image->GetPixels() + rgb.samples.size());
    EXPECT_LE(LargestDifference(pixels, rgb.samples), 12);

    // Lossless: the samples are stored as Y, Cb, Cr and converted after decoding.
    JpegTestPicture ycbcr;
    ycbcr.width = 2;
    ycbcr.height = 1;
    ycbcr.components = 3;
    // Two pixels as Y, Cb, Cr. The first has neutral chroma and must stay grey at 128. In the
    // second, Cr is 127 above neutral: red is 255 + 1.402 * 127, clamped to 255, green is 255 -
    // 0.714 * 127 = 164, and blue stays 255 because Cb is neutral.
    ycbcr.samples = {128, 128, 128, 255, 128, 255};
    std::unique_ptr<CDicomFile> lossless = framefiles::MakeFile(LayoutOf(2, 1, 8, 8, 3, "YBR_FULL", kJpegLossless));
    framefiles::AddFragments(*lossless, {}, Fragments(EncodeTestJpeg8(ycbcr, {}), 1));
    image = lossless->GetFrameImage(0);
    ASSERT_NE(image, nullptr);
    const std::vector<int> converted(image->GetPixels(), image->GetPixels() + 6);
    // A missing conversion would leave 128 as the fifth value instead of 164, and a second one
    // would change the result again, so the exact match proves a single pass.
    EXPECT_EQ(converted, (std::vector<int>{128, 128, 128, 255, 164, 255}));
}
