/*
 * Checks how stored or decoded frame bytes become plain 8-bit and 16-bit buffers. A
 * NativeFrameLayout says how the bytes are arranged and where they came from; NativeFrameExtractor
 * picks its rule from that, compares the input length with what the rule reads, and returns a new
 * block, or null where there is no rule or too few bytes. The tests start with layouts built by
 * hand, go on to layouts and palette tables read from a CDicomHeader, and end with frames
 * requested through a CDicomFile. Small helpers hold inputs and results in owning blocks and turn
 * results into vectors of int, so that expectations are plain lists.
 */
#include "pixel/NativeFrameExtractor.h"

#include "FrameFileBuilder.h"
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "pixel/FrameDecoder.h"

#include "platform/MallocBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Block = MallocPtr<uint8_t>;

// The defaults describe native, interleaved data of three 8-bit samples, so a colour case names
// only its size and photometric. Grey and palette cases must pass a sample count of 1, and ARGB
// and CMYK cases 4, because nothing here derives the count from the photometric.
NativeFrameLayout Layout(uint32_t columns, uint32_t rows, PhotometricKind photometric,
                         int planar = 0, FrameBytesOrigin origin = FrameBytesOrigin::Native,
                         int bitsAllocated = 8, int samples = 3)
{
    NativeFrameLayout layout;
    layout.columns = columns;
    layout.rows = rows;
    layout.photometric = photometric;
    layout.planarConfiguration = planar;
    layout.origin = origin;
    layout.bitsAllocated = bitsAllocated;
    layout.samplesPerPixel = samples;
    return layout;
}

// Takes the layout by value and marks the copy as colour the decoder has already turned into RGB,
// so that a table entry can wrap a Layout call in place.
NativeFrameLayout Converted(NativeFrameLayout layout)
{
    layout.colourConverted = true;
    return layout;
}

// The input in a heap block of exactly its own size, so that a read past it shows under the
// address sanitizer.
Block HeapCopy(const std::vector<uint8_t>& bytes)
{
    // An empty input still gets a block of one byte, because malloc(0) may return null and the
    // callee would then see a null pointer instead of an empty buffer.
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    return Block(block);
}

// Runs the 8-bit extraction on a tight copy of the input and widens the bytes to int. A null
// result comes back as an empty vector; a test that must tell a refusal from an empty output
// passes refused, which is set from the pointer itself.
std::vector<int> Extract8(const NativeFrameLayout& layout, const std::vector<uint8_t>& input,
                          bool* refused = nullptr)
{
    Block in = HeapCopy(input);
    uint64_t size = 0;
    Block out(NativeFrameExtractor(layout).Extract8(in.get(), input.size(), &size));
    if (refused)
        *refused = !out;
    // Must come before the vector is built: a refusal can leave size at the length the rule would
    // give, as ReportsTheOutputSize shows, so reading size bytes from a null block would crash.
    if (!out)
        return {};
    return std::vector<int>(out.get(), out.get() + size);
}

// The 16-bit counterpart of Extract8: the block holds two bytes a sample, and the result has one
// int for each sample. A refusal gives an empty vector.
std::vector<int> Extract16(const NativeFrameLayout& layout, const std::vector<uint8_t>& input)
{
    Block in = HeapCopy(input);
    uint64_t size = 0;
    Block out(NativeFrameExtractor(layout).Extract16(in.get(), input.size(), &size));
    if (!out)
        return {};
    // The reported size counts bytes, not samples: three samples report 6 and give three values
    // here.
    std::vector<int> values(size / 2);
    for (size_t k = 0; k < values.size(); ++k) {
        uint16_t value = 0;
        // Copied with memcpy because the block is typed as bytes; the two bytes are joined in the
        // byte order of the host.
        std::memcpy(&value, out.get() + 2 * k, 2);
        values[k] = value;
    }
    return values;
}

} // namespace

// Pins the arithmetic of a single pixel before the layout tests rely on it. The order of the steps
// shows in the numbers: a result is cut to a whole number, not rounded, and held within 0 to 255.
TEST(NativeExtraction, YbrFullConversionTruncatesThenClamps)
{
    struct Case {
        int y, cb, cr;
        std::vector<int> rgb;
    };
    // In the second case R is 255 + 1.402 * 127, about 433, and clamps to 255, while G is 255 -
    // 0.714 * 127, about 164.3, and becomes 164. In the last case Cb lies 128 below its centre: G
    // gains about 44.05 and becomes 54, and B falls far below 0.
    const Case cases[] = {
        {128, 128, 128, {128, 128, 128}},
        {255, 128, 255, {255, 164, 255}},
        {0, 128, 0, {0, 91, 0}},  // R = -179.4 clamps to 0, G = 91.4 truncates
        {10, 0, 128, {10, 54, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + " " + std::to_string(c.cb) + " " + std::to_string(c.cr));
        uint8_t rgb[3] = {};
        YbrFullToRgb(c.y, c.cb, c.cr, rgb);
        EXPECT_EQ(std::vector<int>(rgb, rgb + 3), c.rgb);
    }
    // The second argument of the in-place form counts pixels, not bytes: six bytes are two pixels,
    // and they must match what the single-pixel function gives.
    uint8_t triplets[6] = {128, 128, 128, 255, 128, 255};
    ConvertYbrFullToRgb(triplets, 2);
    EXPECT_EQ(std::vector<int>(triplets, triplets + 6), (std::vector<int>{128, 128, 128, 255, 164, 255}));
}

// Two pixels, one row, for every rule of the 8-bit layout.
TEST(NativeExtraction, EightBitRulesByOriginPhotometricAndPlanarConfiguration)
{
    using P = PhotometricKind;
    using O = FrameBytesOrigin;
    // One layout with its two-pixel input and the bytes expected from Extract8. Three-sample
    // colour comes out as R, G, B; four-sample layouts come out with four bytes a pixel.
    struct Case {
        const char* name;
        NativeFrameLayout layout;
        std::vector<uint8_t> input;
        std::vector<int> expected;
    };
    // ARGB moves its first sample to the end, so 9, 1, 2, 3 gives 1, 2, 3, 9. YBR_ICT chroma is
    // centred on 0, not 128: Y 100, Cb 10, Cr 20 gives R 128.04, G 82.28 and B 117.72, each
    // truncated. CMYK subtracts ink and K from 255 and clamps: C 200 with K 100 gives 0, M 0 with
    // K 100 gives 155, and the fourth byte is 0.
    const Case cases[] = {
        {"grey", Layout(2, 1, P::Monochrome2, 0, O::Native, 8, 1), {7, 9}, {7, 9}},
        {"MONOCHROME1", Layout(2, 1, P::Monochrome1, 0, O::Native, 8, 1), {7, 9}, {7, 9}},
        {"palette indices", Layout(2, 1, P::PaletteColor, 0, O::Native, 8, 1), {3, 250}, {3, 250}},
        {"RGB interleaved", Layout(2, 1, P::Rgb), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"RGB planar", Layout(2, 1, P::Rgb, 1), {255, 255, 0, 0, 0, 0}, {255, 0, 0, 255, 0, 0}},
        {"ARGB interleaved", Layout(2, 1, P::Argb, 0, O::Native, 8, 4), {9, 1, 2, 3, 8, 4, 5, 6},
         {1, 2, 3, 9, 4, 5, 6, 8}},
        {"ARGB planar", Layout(2, 1, P::Argb, 1, O::Native, 8, 4), {9, 8, 1, 4, 2, 5, 3, 6},
         {1, 2, 3, 9, 4, 5, 6, 8}},
        {"YBR_FULL interleaved", Layout(2, 1, P::YbrFull), {128, 128, 128, 255, 128, 255},
         {128, 128, 128, 255, 164, 255}},
        {"YBR_FULL planar", Layout(2, 1, P::YbrFull, 1), {128, 255, 128, 128, 128, 255},
         {128, 128, 128, 255, 164, 255}},
        // Y0 Y1 Cb Cr: both pixels share the chroma pair.
        {"YBR_FULL_422", Layout(2, 1, P::YbrFull422), {100, 200, 128, 128},
         {100, 100, 100, 200, 200, 200}},
        {"YBR_FULL_422 chroma", Layout(2, 1, P::YbrFull422), {128, 255, 128, 255},
         {255, 37, 128, 255, 164, 255}},
        {"YBR_PARTIAL_422 takes 16 off Y", Layout(2, 1, P::YbrPartial422), {116, 216, 128, 128},
         {100, 100, 100, 200, 200, 200}},
        // The standard allows no planar 4:2:2: its planes are read as a Y plane and two
        // half-width chroma planes.
        {"YBR_FULL_422 planes", Layout(2, 1, P::YbrFull422, 1), {128, 255, 128, 255},
         {255, 37, 128, 255, 164, 255}},
        {"YBR_ICT interleaved", Layout(2, 1, P::YbrIct), {100, 0, 0, 100, 10, 20},
         {100, 100, 100, 128, 82, 117}},
        // Planes are read as signed bytes: 246 is -10.
        {"YBR_ICT planar", Layout(2, 1, P::YbrIct, 1), {100, 100, 0, 246, 0, 0},
         {100, 100, 100, 100, 103, 82}},
        {"CMYK interleaved", Layout(2, 1, P::Cmyk, 0, O::Native, 8, 4), {200, 0, 0, 100, 0, 0, 0, 0},
         {0, 155, 155, 0, 255, 255, 255, 0}},
        {"CMYK planar", Layout(2, 1, P::Cmyk, 1, O::Native, 8, 4), {200, 0, 0, 0, 0, 0, 100, 0},
         {0, 155, 155, 0, 255, 255, 255, 0}},
        // RLE frames hold planes whatever Planar Configuration says, and planes at full size.
        {"RLE RGB", Layout(2, 1, P::Rgb, 0, O::Rle), {255, 255, 0, 0, 0, 0}, {255, 0, 0, 255, 0, 0}},
        {"RLE YBR_FULL_422", Layout(2, 1, P::YbrFull422, 0, O::Rle), {128, 255, 128, 128, 128, 255},
         {128, 128, 128, 255, 164, 255}},
        {"JPEG grey", Layout(2, 1, P::Monochrome2, 0, O::Jpeg, 8, 1), {7, 9}, {7, 9}},
        // The codecs hand over interleaved R, G, B: nothing is converted or reordered again.
        {"JPEG RGB", Layout(2, 1, P::Rgb, 0, O::Jpeg), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"JPEG RGB labelled planar", Layout(2, 1, P::Rgb, 1, O::Jpeg), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        // Lossless YBR_FULL colour is handed over as stored and converted here; colour the
        // decoder converted itself is not converted twice.
        {"JPEG YBR_FULL as stored", Layout(2, 1, P::YbrFull, 1, O::Jpeg), {128, 128, 128, 255, 128, 255},
         {128, 128, 128, 255, 164, 255}},
        {"JPEG YBR_FULL converted", Converted(Layout(2, 1, P::YbrFull, 0, O::Jpeg)), {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 4, 5, 6}},
        {"JPEG YBR_FULL_422", Converted(Layout(2, 1, P::YbrFull422, 0, O::Jpeg)), {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 4, 5, 6}},
        {"JPEG 2000 colour", Layout(2, 1, P::YbrIct, 0, O::Jpeg2000), {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 4, 5, 6}},
        {"JPEG 2000 labelled planar", Layout(2, 1, P::Rgb, 1, O::Jpeg2000), {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 4, 5, 6}},
        {"JPEG 2000 palette", Layout(2, 1, P::PaletteColor, 0, O::Jpeg2000, 8, 1), {3, 4}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal would show here as an empty vector, which no case expects, so comparing the
        // values also proves that the layout was accepted.
        EXPECT_EQ(Extract8(c.layout, c.input), c.expected);
    }
}

// Covers layouts that Extract8 must refuse for what they are, not for their length: a photometric
// without a rule, a four-sample or YBR_ICT label the codec routes do not take, a depth other than
// 8 bits, or an odd row of 4:2:2.
TEST(NativeExtraction, EightBitLayoutsWithoutRuleGiveNothing)
{
    using P = PhotometricKind;
    using O = FrameBytesOrigin;
    // 64 bytes are more than a two-pixel or six-pixel frame could need, so a null result cannot
    // come from the length check.
    const std::vector<uint8_t> plenty(64, 1);
    struct Case {
        const char* name;
        NativeFrameLayout layout;
    };
    const Case cases[] = {
        {"unknown photometric", Layout(2, 1, P::Other)},
        {"JPEG CMYK", Layout(2, 1, P::Cmyk, 0, O::Jpeg, 8, 4)},
        {"JPEG ARGB", Layout(2, 1, P::Argb, 0, O::Jpeg, 8, 4)},
        {"JPEG YBR_ICT", Layout(2, 1, P::YbrIct, 0, O::Jpeg)},
        {"JPEG 2000 ARGB", Layout(2, 1, P::Argb, 0, O::Jpeg2000, 8, 4)},
        {"JPEG 2000 CMYK", Layout(2, 1, P::Cmyk, 1, O::Jpeg2000, 8, 4)},
        {"16 bits allocated", Layout(2, 1, P::Monochrome2, 0, O::Native, 16, 1)},
        {"12 bits allocated", Layout(2, 1, P::Monochrome2, 0, O::Native, 12, 1)},
        // Two pixels share a chroma pair: an odd row has no sound layout.
        {"YBR_FULL_422 odd columns", Layout(3, 2, P::YbrFull422)},
        {"YBR_PARTIAL_422 odd columns", Layout(1, 4, P::YbrPartial422, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeFrameExtractor extractor(c.layout);
        // Starts at a value no rule would report, so that the 0 expected below proves the
        // extractor wrote it. Without a rule there is no output size; a short input for a known
        // rule is different and still reports one.
        uint64_t size = 99;
        EXPECT_EQ(extractor.Extract8(plenty.data(), plenty.size(), &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
    // A null input is refused even when the stated length of 6 would be enough, and the size
    // pointer may be null too.
    EXPECT_EQ(NativeFrameExtractor(Layout(2, 1, P::Rgb)).Extract8(nullptr, 6, nullptr), nullptr);
}

// A frame shorter than its layout reads (a truncated file) is refused; one of exactly the
// needed size is read without a byte beyond it, and a longer one (odd-length padding) is fine.
TEST(NativeExtraction, InputLengthIsCheckedForEveryRule)
{
    using P = PhotometricKind;
    using O = FrameBytesOrigin;
    // Frames of 4 by 3 pixels have an even width, which the 4:2:2 rules need, and 12 pixels make
    // the byte counts easy to check.
    const NativeFrameLayout layouts[] = {
        Layout(4, 3, P::Monochrome2, 0, O::Native, 8, 1), Layout(4, 3, P::Rgb),
        Layout(4, 3, P::Rgb, 1), Layout(4, 3, P::Argb, 0, O::Native, 8, 4),
        Layout(4, 3, P::Argb, 1, O::Native, 8, 4), Layout(4, 3, P::YbrFull),
        Layout(4, 3, P::YbrFull, 1), Layout(4, 3, P::YbrFull422), Layout(4, 3, P::YbrFull422, 1),
        Layout(4, 3, P::YbrPartial422), Layout(4, 3, P::YbrIct), Layout(4, 3, P::YbrIct, 1),
        Layout(4, 3, P::Cmyk, 0, O::Native, 8, 4), Layout(4, 3, P::Cmyk, 1, O::Native, 8, 4),
        Layout(4, 3, P::Rgb, 0, O::Rle), Layout(4, 3, P::YbrFull, 0, O::Jpeg),
        Layout(4, 3, P::Rgb, 1, O::Jpeg2000),
    };
    // Entries match layouts by position, so the two lists must be changed together. Twelve pixels
    // take 12 bytes of grey, 36 of three samples and 48 of four; 4:2:2 takes 24, which is 12 of Y
    // and 6 each of Cb and Cr.
    const uint64_t expectedInput[] = {12, 36, 36, 48, 48, 36, 36, 24, 24, 24, 36, 36, 48, 48, 36, 36, 36};
    for (size_t i = 0; i < std::size(layouts); ++i) {
        SCOPED_TRACE(i);
        const NativeFrameExtractor extractor(layouts[i]);
        const uint64_t needed = extractor.InputBytes8();
        EXPECT_EQ(needed, expectedInput[i]);
        bool refused = false;
        // The input is tried one byte short, exact and one byte long. All bytes hold the same
        // value, so only the length differs between the runs, and the exact-size heap copy lets
        // the address sanitizer see a read past the end.
        Extract8(layouts[i], std::vector<uint8_t>(needed - 1, 60), &refused);
        EXPECT_TRUE(refused);
        const std::vector<int> exact = Extract8(layouts[i], std::vector<uint8_t>(needed, 60), &refused);
        EXPECT_FALSE(refused);
        EXPECT_EQ(exact.size(), extractor.OutputBytes8());
        // The spare byte must change neither the values nor the output length, which follows from
        // the layout and not from the input.
        EXPECT_EQ(Extract8(layouts[i], std::vector<uint8_t>(needed + 1, 60)), exact);
    }
}

// Covers the three depths the 16-bit route takes: 8 bits widened, 16 bits read with the low byte
// first, and 12 bits unpacked from pairs of samples in three bytes.
TEST(NativeExtraction, SixteenBitLayout)
{
    using P = PhotometricKind;
    using O = FrameBytesOrigin;
    // Widening keeps every value.
    EXPECT_EQ(Extract16(Layout(3, 1, P::Monochrome2, 0, O::Native, 8, 1), {200, 0, 255}),
              (std::vector<int>{200, 0, 255}));
    // The bytes 0x34, 0x12 give 0x1234. MONOCHROME1 values are not inverted here: 0xFFFF stays
    // 0xFFFF.
    EXPECT_EQ(Extract16(Layout(2, 1, P::Monochrome1, 0, O::Native, 16, 1), {0x34, 0x12, 0xFF, 0xFF}),
              (std::vector<int>{0x1234, 0xFFFF}));
    // Packed 12-bit pairs: 0x34 0x12 0xAB holds 0x234 and 0xAB1.
    EXPECT_EQ(Extract16(Layout(2, 1, P::Monochrome2, 0, O::Native, 12, 1), {0x34, 0x12, 0xAB}),
              (std::vector<int>{0x234, 0xAB1}));
    // Packing runs on across rows: four samples fill six bytes, and the second row starts at the
    // fourth byte.
    EXPECT_EQ(Extract16(Layout(2, 2, P::PaletteColor, 0, O::Native, 12, 1),
                        {0x34, 0x12, 0xAB, 0xFF, 0xFF, 0xFF}),
              (std::vector<int>{0x234, 0xAB1, 0xFFF, 0xFFF}));
    // An unknown photometric of one sample is still shown as grey values.
    EXPECT_EQ(Extract16(Layout(1, 1, P::Other, 0, O::Native, 16, 1), {1, 2}), (std::vector<int>{0x201}));
}

TEST(NativeExtraction, SixteenBitLayoutRefusesColourOtherDepthsAndShortInput)
{
    using P = PhotometricKind;
    using O = FrameBytesOrigin;
    const std::vector<uint8_t> plenty(64, 1);
    struct Case {
        const char* name;
        NativeFrameLayout layout;
        // The length handed to the extractor, which may be less than the 64 bytes really there.
        // The short cases state one byte too few: 3 of 4 for two 16-bit samples, 1 of 2 for 8-bit
        // ones and 2 of 3 for a packed pair.
        uint64_t length;
    };
    const Case cases[] = {
        // Colour has no 16-bit layout: taking the first plane would show mixed components.
        {"16-bit RGB", Layout(2, 1, P::Rgb, 0, O::Native, 16, 3), 64},
        {"16-bit YBR_FULL planar", Layout(2, 1, P::YbrFull, 1, O::Native, 16, 3), 64},
        {"three samples labelled grey", Layout(2, 1, P::Monochrome2, 0, O::Native, 16, 3), 64},
        {"8-bit ARGB", Layout(2, 1, P::Argb, 0, O::Rle, 8, 4), 64},
        {"8-bit CMYK", Layout(2, 1, P::Cmyk, 0, O::Jpeg, 8, 4), 64},
        {"32 bits allocated", Layout(2, 1, P::Monochrome2, 0, O::Native, 32, 1), 64},
        {"1 bit allocated", Layout(2, 1, P::Monochrome2, 0, O::Native, 1, 1), 64},
        {"short 16-bit", Layout(2, 1, P::Monochrome2, 0, O::Native, 16, 1), 3},
        {"short 8-bit", Layout(2, 1, P::Monochrome2, 0, O::Native, 8, 1), 1},
        {"short packed 12-bit", Layout(2, 1, P::Monochrome2, 0, O::Native, 12, 1), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NativeFrameExtractor(c.layout).Extract16(plenty.data(), c.length, nullptr), nullptr);
    }
}

// The size counts output bytes, which need not match the input: twelve packed 12-bit samples are
// read from 18 bytes and written as 24, while planar ARGB keeps its 48.
TEST(NativeExtraction, ReportsTheOutputSize)
{
    // 48 bytes are just what the ARGB layout reads and more than the packed one needs, so one
    // buffer serves both; stating 47 makes the ARGB input one byte short.
    const std::vector<uint8_t> input(48, 0);
    uint64_t size = 0;
    Block grey(NativeFrameExtractor(Layout(4, 3, PhotometricKind::Monochrome2, 0, FrameBytesOrigin::Native, 12, 1))
                   .Extract16(input.data(), input.size(), &size));
    EXPECT_EQ(size, 24u);
    Block argb(NativeFrameExtractor(Layout(4, 3, PhotometricKind::Argb, 1, FrameBytesOrigin::Native, 8, 4))
                   .Extract8(input.data(), input.size(), &size));
    EXPECT_EQ(size, 48u);
    // Refused for a short input, but the size is still that of the rule.
    Block shortArgb(NativeFrameExtractor(Layout(4, 3, PhotometricKind::Argb, 1, FrameBytesOrigin::Native, 8, 4))
                        .Extract8(input.data(), 47, &size));
    EXPECT_EQ(shortArgb, nullptr);
    EXPECT_EQ(size, 48u);
}

// The unpacker by itself never refuses, unlike Extract16, which turns a short packed frame away
// first. It returns room for all the samples asked for and fills in 0 for the bits it has no input
// for.
TEST(NativeExtraction, PackedTwelveBitReadsNothingBeyondItsInput)
{
    struct Case {
        std::vector<uint8_t> packed;
        uint64_t samples;
        std::vector<int> expected;
    };
    // Bytes the input does not hold read as 0.
    const Case cases[] = {
        {{0x34, 0x12, 0xAB, 0xCD, 0x0E}, 3, {0x234, 0xAB1, 0xECD}},
        {{0x34, 0x12, 0xAB, 0xCD}, 3, {0x234, 0xAB1, 0x0CD}},
        {{0x34, 0x12, 0xAB}, 3, {0x234, 0xAB1, 0x000}},
        {{0x34, 0x12}, 2, {0x234, 0x001}},
        {{0xCD}, 1, {0x0CD}},
        {{0xCD}, 4, {0x0CD, 0, 0, 0}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.packed.size() << " bytes, " << c.samples << " samples");
        Block in = HeapCopy(c.packed);
        MallocPtr<uint16_t> values(UnpackPacked12(in.get(), c.packed.size(), c.samples));
        // Holds for the case of no samples as well: the result is an empty block, not null.
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(std::vector<int>(values.get(), values.get() + c.samples), c.expected);
    }
    // A null input reads as holding no bytes, whatever length is stated, so both samples are 0.
    MallocPtr<uint16_t> none(UnpackPacked12(nullptr, 3, 2));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(std::vector<int>(none.get(), none.get() + 2), (std::vector<int>{0, 0}));
}

// --- The layout of a data set

namespace {

// Makes an element holding the characters of the text without a terminating zero. Padding is up to
// the caller, which is why many values in the tables end in a space.
CDicomTag* TextElement(uint16_t group, uint16_t element, const char* text)
{
    const QByteArray bytes(text);
    auto* value = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(value, bytes.constData(), bytes.size());
    auto* tag = new CDicomTag(group, element);
    tag->AttachValue(uint16_t(bytes.size()), 0, value);
    return tag;
}

// Makes an element of 16-bit values in the byte order of the host. The attached length counts
// bytes, so a palette descriptor of three values has length 6.
CDicomTag* ShortElement(uint16_t group, uint16_t element, std::initializer_list<uint16_t> values)
{
    auto* value = static_cast<uint8_t*>(std::malloc(values.size() * 2));
    size_t k = 0;
    for (uint16_t v : values) {
        std::memcpy(value + 2 * k, &v, 2);
        ++k;
    }
    auto* tag = new CDicomTag(group, element);
    tag->AttachValue(uint16_t(values.size() * 2), 0, value);
    return tag;
}

// A data set of the elements in (group, element) order, its pixel module read from them.
void Fill(CDicomHeader& dataSet, std::initializer_list<CDicomTag*> elements)
{
    for (CDicomTag* element : elements)
        dataSet.m_Tags.push_back(element);
    // Both reads go over the whole list collected so far, so a data set can be filled in several
    // calls and its state is complete after the last one. The callers must add elements in
    // ascending order across those calls as well.
    dataSet.ReadPixelModule(dataSet.m_Tags);
    dataSet.ReadPaletteLut(dataSet.m_Tags);
}

} // namespace

TEST(NativeExtraction, LayoutOfADataSet)
{
    struct Case {
        const char* syntax;      // null: no (0002,0010)
        const char* photometric; // null: no (0028,0004)
        uint16_t samples;
        PhotometricKind kind;
        FrameBytesOrigin origin;
    };
    // The text values keep the padding space a file would hold, so the match has to ignore it:
    // "RGB " is Rgb. An unrecognised name such as HSV becomes Other and does not fall back on the
    // sample count, which is used only when the element is absent.
    const Case cases[] = {
        {"1.2.840.10008.1.2.1", "MONOCHROME2 ", 1, PhotometricKind::Monochrome2, FrameBytesOrigin::Native},
        {"1.2.840.10008.1.2.5", "RGB ", 3, PhotometricKind::Rgb, FrameBytesOrigin::Rle},
        {"1.2.840.10008.1.2.4.50", "YBR_FULL_422", 3, PhotometricKind::YbrFull422, FrameBytesOrigin::Jpeg},
        {"1.2.840.10008.1.2.4.70", "PALETTE COLOR ", 1, PhotometricKind::PaletteColor, FrameBytesOrigin::Jpeg},
        {"1.2.840.10008.1.2.4.91", "YBR_ICT ", 3, PhotometricKind::YbrIct, FrameBytesOrigin::Jpeg2000},
        {"1.2.840.10008.1.2.2", "YBR_PARTIAL_422 ", 3, PhotometricKind::YbrPartial422, FrameBytesOrigin::Native},
        {"1.2.840.10008.1.2.4.80", "CMYK", 4, PhotometricKind::Cmyk, FrameBytesOrigin::Native},
        {nullptr, "MONOCHROME1 ", 1, PhotometricKind::Monochrome1, FrameBytesOrigin::Native},
        {nullptr, "HSV ", 3, PhotometricKind::Other, FrameBytesOrigin::Native},
        // Without the element, the sample count decides.
        {nullptr, nullptr, 3, PhotometricKind::Rgb, FrameBytesOrigin::Native},
        {nullptr, nullptr, 4, PhotometricKind::Argb, FrameBytesOrigin::Native},
        {nullptr, nullptr, 1, PhotometricKind::Monochrome2, FrameBytesOrigin::Native},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.syntax ? c.syntax : "-") + " " + (c.photometric ? c.photometric : "-"));
        CDicomHeader dataSet;
        if (c.syntax)
            Fill(dataSet, {TextElement(0x0002, 0x0010, c.syntax)});
        Fill(dataSet, {ShortElement(0x0028, 0x0002, {c.samples})});
        if (c.photometric)
            Fill(dataSet, {TextElement(0x0028, 0x0004, c.photometric)});
        // Rows and columns differ, 3 and 5, so that a mix-up of the two would show below.
        Fill(dataSet, {ShortElement(0x0028, 0x0006, {1}), ShortElement(0x0028, 0x0010, {3}),
                       ShortElement(0x0028, 0x0011, {5}), ShortElement(0x0028, 0x0100, {8})});
        const NativeFrameLayout layout = NativeFrameLayout::FromDataSet(dataSet);
        EXPECT_EQ(layout.photometric, c.kind);
        EXPECT_EQ(layout.origin, c.origin);
        EXPECT_EQ(layout.rows, 3u);
        EXPECT_EQ(layout.columns, 5u);
        EXPECT_EQ(layout.bitsAllocated, 8);
        EXPECT_EQ(layout.samplesPerPixel, c.samples);
        EXPECT_EQ(layout.planarConfiguration, 1);
    }
}

// --- Palette colour

namespace {

// A PALETTE COLOR data set with three 8-bit tables; descriptors {entries, first, bits}.
void FillPalette(CDicomHeader& dataSet, const std::vector<uint16_t> descriptors[3],
                 const std::vector<uint8_t> tables[3], uint16_t pixelRepresentation = 0)
{
    Fill(dataSet, {TextElement(0x0028, 0x0004, "PALETTE COLOR "),
                   ShortElement(0x0028, 0x0103, {pixelRepresentation})});
    // Descriptors for all three colours go in before the first table, which keeps the elements in
    // ascending order: 0x1101 to 0x1103, then 0x1201 to 0x1203. An empty vector leaves its element
    // out, so a colour can be without a table.
    for (int colour = 0; colour < 3; ++colour) {
        if (descriptors[colour].empty())
            continue;
        const std::vector<uint16_t>& d = descriptors[colour];
        Fill(dataSet, {ShortElement(0x0028, uint16_t(0x1101 + colour), {d[0], d[1], d[2]})});
    }
    for (int colour = 0; colour < 3; ++colour) {
        if (tables[colour].empty())
            continue;
        const std::vector<uint8_t>& t = tables[colour];
        auto* value = static_cast<uint8_t*>(std::malloc(t.size()));
        std::memcpy(value, t.data(), t.size());
        auto* tag = new CDicomTag(0x0028, uint16_t(0x1201 + colour));
        tag->AttachValue(uint16_t(t.size()), 0, value);
        Fill(dataSet, {tag});
    }
}

// The three tables of a 16-bit palette image, freed with the test.
struct Tables16 {
    int count = 0;
    MallocPtr<uint8_t> red;
    MallocPtr<uint8_t> green;
    MallocPtr<uint8_t> blue;

    // Takes over the three blocks only when the lookup could make them. On false the pointers keep
    // what they held.
    bool MakeFrom(const PaletteColorLookup& lookup)
    {
        uint8_t* made[3] = {};
        if (!lookup.MakeTables16(&count, &made[0], &made[1], &made[2]))
            return false;
        red.reset(made[0]);
        green.reset(made[1]);
        blue.reset(made[2]);
        return true;
    }
};

} // namespace

TEST(NativeExtraction, PaletteHonoursEachColoursFirstMappedValue)
{
    // Red maps values 10..13, green 0..3, blue has no table.
    const std::vector<uint16_t> descriptors[3] = {{4, 10, 8}, {4, 0, 8}, {}};
    // Each colour's entries lie in a range of their own, so a wrong value shows which table it
    // came from.
    const std::vector<uint8_t> tables[3] = {{100, 101, 102, 103}, {200, 201, 202, 203}, {}};
    CDicomHeader dataSet;
    FillPalette(dataSet, descriptors, tables);
    const PaletteColorLookup lookup(dataSet);

    uint8_t table[1024];
    // The filler makes an unwritten byte visible: blue without a table and the fourth byte of an
    // entry must have been set to 0, not left alone.
    std::memset(table, 0xEE, sizeof table);
    lookup.FillTable8(table);
    struct Entry {
        int value;
        std::vector<int> colour;
    };
    // Values below the first mapped one take the first entry, values past the table the last.
    const Entry entries[] = {
        {0, {100, 200, 0, 0}},  {2, {100, 202, 0, 0}},   {9, {100, 203, 0, 0}}, {10, {100, 203, 0, 0}},
        {12, {102, 203, 0, 0}}, {13, {103, 203, 0, 0}}, {255, {103, 203, 0, 0}},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.value);
        EXPECT_EQ(std::vector<int>(table + 4 * e.value, table + 4 * e.value + 4), e.colour);
    }

    Tables16 t;
    ASSERT_TRUE(t.MakeFrom(lookup));
    // Up to the last mapped value; the image gives every larger sample the last entry.
    EXPECT_EQ(t.count, 14);
    EXPECT_EQ(t.red.get()[0], 100);
    EXPECT_EQ(t.red.get()[11], 101);
    EXPECT_EQ(t.red.get()[13], 103);
    EXPECT_EQ(t.green.get()[1], 201);
    EXPECT_EQ(t.green.get()[13], 203);
    EXPECT_EQ(t.blue.get()[5], 0);
}

TEST(NativeExtraction, PaletteOfSignedValuesAndWithoutTables)
{
    // First mapped value -2 (signed data): stored -2 is entry 0.
    const std::vector<uint16_t> descriptors[3] = {{3, uint16_t(-2), 8}, {3, uint16_t(-2), 8}, {3, uint16_t(-2), 8}};
    const std::vector<uint8_t> tables[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    CDicomHeader dataSet;
    FillPalette(dataSet, descriptors, tables, 1);
    const PaletteColorLookup lookup(dataSet);
    EXPECT_EQ(lookup.Component(0, -2), 1);
    EXPECT_EQ(lookup.Component(0, -1), 2);
    EXPECT_EQ(lookup.Component(2, 0), 9);
    // Far below the first mapped value, so it takes green's first entry.
    EXPECT_EQ(lookup.Component(1, -300), 4);
    uint8_t table[1024];
    lookup.FillTable8(table);
    EXPECT_EQ(table[4 * 0xFE], 1);  // the byte 0xFE is -2
    EXPECT_EQ(table[4 * 0x7F], 3);
    Tables16 t;
    ASSERT_TRUE(t.MakeFrom(lookup));
    // Signed samples index the tables by their stored 16-bit pattern, so negative values lie in
    // the upper half and the tables must span all 65536 patterns: -2 is found at 0xFFFE and -1 at
    // 0xFFFF.
    EXPECT_EQ(t.count, 65536);
    EXPECT_EQ(t.red.get()[0xFFFE], 1);
    EXPECT_EQ(t.red.get()[0xFFFF], 2);
    EXPECT_EQ(t.red.get()[0x8000], 1);  // -32768 lies below the table
    EXPECT_EQ(t.blue.get()[5], 9);

    CDicomHeader grey;
    Fill(grey, {TextElement(0x0028, 0x0004, "PALETTE COLOR ")});
    const PaletteColorLookup none(grey);
    // Fills the buffer with colours first, so that index 7 holds red's last entry, 3. The 0
    // expected afterwards then proves that a lookup without tables overwrites the buffer.
    lookup.FillTable8(table);
    none.FillTable8(table);
    EXPECT_EQ(table[4 * 7], 0);
    Tables16 nothing;
    EXPECT_FALSE(nothing.MakeFrom(none));
}

// --- The file object's members

namespace {

// The size is read once the call that fills it has run.
std::vector<int> BlockValues(uint8_t* block, const uint64_t& size)
{
    // Owns the block from here, so it is freed on return. The size comes in by reference because
    // the order in which arguments are evaluated is not fixed: a copy could be taken before the
    // extracting call had set it.
    Block owned(block);
    return block ? std::vector<int>(block, block + size) : std::vector<int>();
}

// Replaces frame 0 of the native pixel data with a buffer of exactly these bytes.
void SetExactFrame(CDicomFile& file, const QByteArray& bytes)
{
    auto* pixelData = dynamic_cast<CDicomTag7FE0*>(file.FindTag(0x7FE0, 0x0010));
    // A fatal assertion only leaves this helper, not the test that called it.
    ASSERT_NE(pixelData, nullptr);
    // Only the frame's bytes change; rows, columns and depth stay as they were, so the frame can
    // be made shorter than its layout needs. The extra byte for an empty frame keeps malloc from
    // being asked for 0.
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(bytes.size()) + (bytes.isEmpty() ? 1 : 0)));
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    pixelData->SetFrame(0, buffer, uint32_t(bytes.size()));
}

} // namespace

TEST(NativeExtraction, NativeFramesOfAFile)
{
    using framefiles::Bytes;
    using framefiles::Words;
    framefiles::ImageLayout rgb;
    rgb.columns = 2;
    rgb.rows = 1;
    rgb.samples = 3;
    rgb.photometric = "RGB";
    // Adds Planar Configuration 1, so the six bytes are planes: R 255 255, G 0 0, B 0 0, which is
    // two red pixels.
    std::unique_ptr<CDicomFile> file = framefiles::MakeFile(rgb, {testdata::Element(0x0028, 0x0006, "US", framefiles::Short(1))});
    framefiles::AddNativeFrames(*file, {Bytes({255, 255, 0, 0, 0, 0})});
    uint64_t size = 0;
    EXPECT_EQ(BlockValues(file->GetNativeFrame8(0, &size), size), (std::vector<int>{255, 0, 0, 255, 0, 0}));
    // The file has a single frame, so index 1 is out of range: the result is null and the size
    // goes back to 0 from the 6 of the call before.
    EXPECT_EQ(file->GetNativeFrame8(1, &size), nullptr);
    EXPECT_EQ(size, 0u);
    // 8-bit data has a 16-bit route only for grey.
    EXPECT_EQ(file->GetNativeFrame16(0, &size), nullptr);
    // A frame cut short (a truncated file) is refused, not read past its end.
    SetExactFrame(*file, Bytes({255, 255, 0, 0, 0}));
    EXPECT_EQ(file->GetNativeFrame8(0, &size), nullptr);

    framefiles::ImageLayout grey;
    grey.columns = 2;
    grey.rows = 1;
    grey.bitsAllocated = 16;
    file = framefiles::MakeFile(grey);
    EXPECT_EQ(file->GetNativeFrame16(0, &size), nullptr);  // no pixel data
    framefiles::AddNativeFrames(*file, {Words({0x1234, 7})});
    EXPECT_EQ(file->GetNativeFrame8(0, &size), nullptr);  // not 8 bits allocated
    // The file object returns 16-bit frames as bytes with the size in bytes, so 0x1234 shows as
    // 0x34, 0x12 and two samples make four values.
    EXPECT_EQ(BlockValues(file->GetNativeFrame16(0, &size), size), (std::vector<int>{0x34, 0x12, 7, 0}));
    // One word where the layout needs two: 2 bytes of the 4.
    SetExactFrame(*file, Words({0x1234}));
    EXPECT_EQ(file->GetNativeFrame16(0, &size), nullptr);
}

// The file needs no pixel data here: codec output is passed in directly, and the file gives only
// the layout and the transfer syntax that sets its origin.
TEST(NativeExtraction, CodecOutputOfAFileByItsTransferSyntax)
{
    framefiles::ImageLayout layout;
    layout.columns = 2;
    layout.rows = 1;
    layout.samples = 3;
    layout.photometric = "YBR_FULL";
    layout.syntax = "1.2.840.10008.1.2.4.70";  // JPEG lossless: colour handed over as stored
    std::unique_ptr<CDicomFile> file = framefiles::MakeFile(layout);
    const std::vector<uint8_t> ycbcr = {128, 128, 128, 255, 128, 255};
    uint64_t size = 0;
    EXPECT_EQ(BlockValues(file->ExtractFrame8(ycbcr.data(), ycbcr.size(), &size), size),
              (std::vector<int>{128, 128, 128, 255, 164, 255}));
    // The last argument says that the decoder has already converted the colour, so the same bytes
    // pass through unchanged instead of being converted a second time.
    EXPECT_EQ(BlockValues(file->ExtractFrame8(ycbcr.data(), ycbcr.size(), &size, true), size),
              (std::vector<int>(ycbcr.begin(), ycbcr.end())));
    EXPECT_EQ(file->ExtractFrame8(ycbcr.data(), ycbcr.size() - 1, &size), nullptr);
}

// Colour and layouts without a rule give the frame no image: never grey made of mixed samples.
TEST(NativeExtraction, FramesWithoutLayoutGetNoImage)
{
    struct Case {
        const char* name;
        uint16_t columns;
        uint16_t bits;
        uint16_t samples;
        const char* photometric;
    };
    const Case cases[] = {
        {"16-bit RGB", 2, 16, 3, "RGB"},
        {"16-bit YBR_FULL", 2, 16, 3, "YBR_FULL"},
        {"YBR_FULL_422 of odd columns", 3, 8, 3, "YBR_FULL_422"},
        {"HSV", 2, 8, 3, "HSV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        framefiles::ImageLayout layout;
        layout.columns = c.columns;
        layout.rows = 2;
        layout.bitsAllocated = c.bits;
        layout.samples = c.samples;
        layout.photometric = c.photometric;
        std::unique_ptr<CDicomFile> file = framefiles::MakeFile(layout);
        // Three full samples for each pixel, so no image can be missing for want of bytes: 24 for
        // the 16-bit cases, and 18 for the odd 4:2:2 one, more than its subsampled form would
        // hold.
        framefiles::AddNativeFrames(*file, {QByteArray(int(c.columns) * 2 * c.samples * (c.bits / 8), '\x40')});
        // Set so that the frame is decoded when GetFrameImage asks for it, which puts the refusal
        // inside the call being tested.
        file->m_bDecodeOnLoad = false;
        file->m_bOnDemand = true;
        EXPECT_EQ(file->GetFrameImage(0), nullptr);
    }
}
