/*
 * Checks how MCImage changes pixel depth, how it reduces true colour to a 256-entry table, and
 * what the built-in palettes contain. Small pictures, mostly a single row, are built with known
 * samples, converted, and compared with literal results worked out by hand. The static conversions
 * hand back a separate buffer or null, while the ConvertTo members replace the image's own buffer
 * and return its size, or 0 when they cannot convert. Table-driven cases cover the regular
 * conversions, and single tests cover refusals, unchanged depths and edge values. The quantiser
 * tests send each picture through both the 8-bit and the 16-bit output and require equal tables
 * and indexes before looking at the values.
 */
#include "ImageFixtures.h"
#include "pixel/BuiltinPalettes.h"

#include <gtest/gtest.h>

#include <set>

using namespace imagefixtures;

namespace {

// ---------------------------------------------------------------------------------------------
// Window grey mapping of 16-bit samples

struct WindowCase {
    // Also becomes the suffix of the generated test's name, so it must be unique within the suite
    // and hold only letters, digits or underscores.
    const char* name;
    bool isSigned;
    // Extreme, zero and negative values are allowed here; they reach the conversion exactly as
    // written.
    int centre, width;
    std::vector<std::pair<int, int>> levels;  // sample -> grey
};

// Each listed sample becomes one pixel of a one-row picture, so a single case checks a whole set
// of points on the mapping.
class WindowGreyTest : public testing::TestWithParam<WindowCase> {};

// Every conversion that maps grey samples through the window gives the same levels.
TEST_P(WindowGreyTest, MapsSamplesThroughTheWindow)
{
    const WindowCase& c = GetParam();
    std::vector<int> samples;
    for (const auto& level : c.levels)
        samples.push_back(level.first);
    const int n = int(samples.size());
    // Signed cases start their range at -32768, so negative samples such as -49 lie inside it.
    MCImage image = Grey16(n, 1, samples, c.isSigned, c.isSigned ? -32768 : 0, 65535, c.centre, c.width);
    // The window is written straight into the header as well, so the conversions read the case's
    // exact numbers whatever the helper did with them.
    image.m_pBuffer->windowCentre = c.centre;
    image.m_pBuffer->windowWidth = c.width;

    // All four conversions read the same source header, so a difference between them comes from
    // the conversion and not from the input.
    BufferPtr grey8(MCImage::WindowToGrey8Buffer(image.m_pBuffer));
    BufferPtr rgb24(MCImage::Rgb24From16Buffer(image.m_pBuffer));
    BufferPtr rgb32(MCImage::Rgb32From16Buffer(image.m_pBuffer));
    BufferPtr indexed(MCImage::ToIndexed16Buffer(image.m_pBuffer));
    // Stops the test here if a conversion returned null, because the loop below reads through all
    // four pointers.
    ASSERT_TRUE(grey8 && rgb24 && rgb32 && indexed);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "sample " << samples[size_t(i)]);
        const int want = c.levels[size_t(i)].second;
        EXPECT_EQ(Byte(grey8.get(), i, 0), want);
        for (int component = 0; component < 3; ++component) {
            EXPECT_EQ(Byte(rgb24.get(), i, 0, component), want);
            EXPECT_EQ(Byte(rgb32.get(), i, 0, component), want);
        }
        // The 16-bit source has no fourth component to carry over, so the result must hold 0
        // there.
        EXPECT_EQ(Byte(rgb32.get(), i, 0, 3), 0);
        // The indexed form stores the grey level itself as the index, not the original sample:
        // sample 1000 in the first case is stored as 127.
        EXPECT_EQ(Sample16(indexed.get(), i, 0), want);
    }
}

// The bounds are inclusive: centre 1000 with width 200 runs from 901 to 1100. Sample 1000 lies 99
// steps above the bottom of a span of 199, and 99 x 255 / 199 = 126.9 gives 127. For the signed
// case the bounds are -49 and 50, and sample 0 gives 49 x 255 / 99 = 126.2, so 126.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowGreyTest,
    testing::Values(
        WindowCase{"Centre1000Width200", false, 1000, 200,
                   {{0, 0}, {850, 0}, {901, 0}, {1000, 127}, {1100, 255}, {1200, 255}, {65535, 255}}},
        // Width 0 and 1 give lo = centre + 1 and hi = centre: the mapping runs backwards.
        WindowCase{"WidthZeroRunsBackwards", false, 100, 0, {{0, 255}, {50, 255}, {100, 255}, {101, 0}, {200, 0}}},
        WindowCase{"WidthOneRunsBackwards", false, 100, 1, {{0, 255}, {100, 255}, {101, 0}, {4000, 0}}},
        // A negative width would wrap to a huge unsigned half; it counts as 1.
        WindowCase{"NegativeWidthCountsAsOne", false, 100, -2, {{0, 255}, {100, 255}, {101, 0}, {4000, 0}}},
        WindowCase{"SignedSamples", true, 0, 100, {{-32768, 0}, {-49, 0}, {0, 126}, {50, 255}, {32767, 255}}},
        // A window far beyond the 32-bit range of its bounds neither wraps nor crashes.
        WindowCase{"ExtremeWindow", false, INT32_MAX, INT32_MAX, {{0, 0}, {65535, 0}}},
        WindowCase{"ExtremeNegativeCentre", true, INT32_MIN, INT32_MAX, {{-32768, 255}, {32767, 255}}}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// 16-bit indexed sources

MCImage IndexedSixteen(const std::vector<uint16_t>& values)
{
    // Three parallel arrays form a three-entry table: index 0 is red, 1 is green and 2 is blue.
    const uint8_t red[] = {255, 0, 0}, green[] = {0, 255, 0}, blue[] = {0, 0, 255};
    return MCImage(values.data(), int(values.size()), 1, 3, red, green, blue);
}

TEST(DepthConversionTest, IndexedSixteenBitSamplesBeyondTheTableTakeTheLastEntry)
{
    // Index 2 is the last valid one; 3 is just past the table and 65535 is the largest a sample
    // can hold.
    MCImage image = IndexedSixteen({0, 1, 2, 3, 65535});
    BufferPtr grey(MCImage::WindowToGrey8Buffer(image.m_pBuffer));
    BufferPtr rgb(MCImage::Rgb24From16Buffer(image.m_pBuffer));
    ASSERT_TRUE(grey && rgb);
    // Primaries turn into their luma: 0.299, 0.587 and 0.114 of 255 round to 76, 150 and 29. The
    // last two pixels repeat blue's 29 because their indexes are clamped to entry 2.
    const int wantGrey[] = {76, 150, 29, 29, 29};
    const std::vector<uint8_t> wantColour[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 255}, {0, 0, 255}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Byte(grey.get(), i, 0), wantGrey[i]) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Byte(rgb.get(), i, 0, c), wantColour[i][size_t(c)]) << i;
    }
    // An indexed image with no table at all reads as black rather than outside the block.
    image.m_pBuffer->paletteEntries = 0;
    // With zero entries there is no last entry to clamp to, so even index 0 has to be handled
    // separately.
    BufferPtr noTable(MCImage::Rgb24From16Buffer(image.m_pBuffer));
    ASSERT_TRUE(noTable);
    EXPECT_EQ(Byte(noTable.get(), 0, 0, 0), 0);
    // Indexed sources stay as they are when asked for an indexed 16-bit image.
    image.m_pBuffer->paletteEntries = 3;
    // The entry count has to be restored before this call, since the comparison below covers the
    // whole block, header and table included.
    BufferPtr same(MCImage::ToIndexed16Buffer(image.m_pBuffer));
    ASSERT_TRUE(same);
    EXPECT_EQ(std::memcmp(same.get(), image.m_pBuffer, size_t(image.m_nBufferSize)), 0);
}

// ---------------------------------------------------------------------------------------------
// Conversions between the depths, through the in-place members

MCImage ColourTable8()
{
    // Pixels 0..2 index a red, a green and a blue entry (fourth byte 9).
    MCImage image = Indexed8(3, 1, {0, 1, 2}, {{255, 0, 0, 9}, {0, 255, 0, 9}, {0, 0, 255, 9}});
    return image;
}

// Pairs a picture with one in-place conversion and the header and pixels it must leave behind.
struct MemberCase {
    const char* name;
    // A function rather than a finished image, because the conversion changes the image in place
    // and each test needs a fresh one.
    MCImage (*source)();
    // A pointer to member, so one test body can run every conversion; the returned value is the
    // new buffer size in bytes.
    int64_t (MCImage::*convert)();
    HeaderWant want;
    std::vector<int> wantValues;  // samples or bytes, row-major, channels interleaved
};

// Flattens a buffer into integers so that pictures of any depth can be compared with a literal
// list. A 16-bit buffer gives one value per pixel, while the others give bits / 8 bytes per pixel,
// so three 24-bit pixels give nine values. For an indexed picture these are the indexes, not the
// colours.
std::vector<int> ValuesOf(const ImageBuffer* buffer)
{
    std::vector<int> values;
    const int64_t count = imagebuffer::PixelCount(buffer);
    // Pixels are addressed as if they formed one long row, which fits the one-row pictures used
    // here.
    if (buffer->bits == 16) {
        for (int64_t i = 0; i < count; ++i)
            values.push_back(Sample16(buffer, int(i), 0));
    } else {
        const uint8_t* p = MCImage::GetBufferPixels(buffer);
        for (int64_t i = 0; i < count * (buffer->bits / 8); ++i)
            values.push_back(p[i]);
    }
    return values;
}

MCImage Rgb24Primaries() { return Colour(3, 1, 24, {255, 0, 0, 0, 255, 0, 0, 0, 255}); }
// The fourth bytes 40, 50 and 60 differ from each other and from 0, so a result shows whether they
// were kept, dropped or mixed up.
MCImage Rgb32Primaries() { return Colour(3, 1, 32, {255, 0, 0, 40, 0, 255, 0, 50, 0, 0, 255, 60}); }
// The samples sit at the bottom, centre and top of the window, so they map to 0, 127 and 255.
MCImage Grey16Ramp() { return Grey16(3, 1, {901, 1000, 1100}, false, 0, 4095, 1000, 200); }

class ConversionMemberTest : public testing::TestWithParam<MemberCase> {};

TEST_P(ConversionMemberTest, ConvertsPixelsAndHeader)
{
    const MemberCase& c = GetParam();
    MCImage image = c.source();
    // The buffer may be replaced by this call, so the header pointer is taken only afterwards.
    const int64_t size = (image.*c.convert)();
    const ImageBuffer* h = image.m_pBuffer;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(size, image.m_nBufferSize);
    // The size is checked three ways: as returned, as stored in the image, and as computed from
    // the new header.
    EXPECT_EQ(size, MCImage::GetBufferSize(h));
    ExpectHeader(h, c.want);
    EXPECT_EQ(ValuesOf(h), c.wantValues);
}

// Grey and monochrome differ for colour sources: grey keeps the depth and writes the luma into all
// three channels, while monochrome shrinks to one byte per pixel. The 16-bit results made from
// other depths expect 127 in the header where the rest expect 128. IndexedOf24 gives 2, 1, 0
// because the quantiser sorts its table by 0xRRGGBB, which puts blue first, then green, then red.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionMemberTest,
    testing::Values(
        MemberCase{"GreyOf16", Grey16Ramp, &MCImage::ConvertToGrey, {8, 0, 128, 256, 0, 255}, {0, 127, 255}},
        MemberCase{"GreyOf24Desaturates", Rgb24Primaries, &MCImage::ConvertToGrey, {24, 4, 128, 256, 0, 255},
                   {76, 76, 76, 150, 150, 150, 29, 29, 29}},
        MemberCase{"GreyOf32KeepsFourthByte", Rgb32Primaries, &MCImage::ConvertToGrey, {32, 5, 128, 256, 0, 255},
                   {76, 76, 76, 40, 150, 150, 150, 50, 29, 29, 29, 60}},
        MemberCase{"SixteenOf8", ColourTable8, &MCImage::ConvertTo16Bit, {16, 2, 127, 256, 0, 255}, {76, 150, 29}},
        MemberCase{"SixteenOf24", Rgb24Primaries, &MCImage::ConvertTo16Bit, {16, 2, 127, 256, 0, 255}, {76, 150, 29}},
        MemberCase{"SixteenOf32", Rgb32Primaries, &MCImage::ConvertTo16Bit, {16, 2, 127, 256, 0, 255}, {76, 150, 29}},
        MemberCase{"Rgb24Of8", ColourTable8, &MCImage::ConvertToRgb24, {24, 4, 128, 256, 0, 255},
                   {255, 0, 0, 0, 255, 0, 0, 0, 255}},
        MemberCase{"Rgb24Of16", Grey16Ramp, &MCImage::ConvertToRgb24, {24, 4, 128, 256, 0, 255},
                   {0, 0, 0, 127, 127, 127, 255, 255, 255}},
        MemberCase{"Rgb24Of32", Rgb32Primaries, &MCImage::ConvertToRgb24, {24, 4, 128, 256, 0, 255},
                   {255, 0, 0, 0, 255, 0, 0, 0, 255}},
        MemberCase{"Rgb32Of8CarriesTheEntryFourthByte", ColourTable8, &MCImage::ConvertToRgb32, {32, 5, 128, 256, 0,
                   255}, {255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9}},
        MemberCase{"Rgb32Of16", Grey16Ramp, &MCImage::ConvertToRgb32, {32, 5, 128, 256, 0, 255},
                   {0, 0, 0, 0, 127, 127, 127, 0, 255, 255, 255, 0}},
        MemberCase{"Rgb32Of24", Rgb24Primaries, &MCImage::ConvertToRgb32, {32, 5, 128, 256, 0, 255},
                   {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}},
        MemberCase{"MonochromeOf24", Rgb24Primaries, &MCImage::ConvertToMonochrome, {8, 0, 128, 256, 0, 255},
                   {76, 150, 29}},
        MemberCase{"MonochromeOf32", Rgb32Primaries, &MCImage::ConvertToMonochrome, {8, 0, 128, 256, 0, 255},
                   {76, 150, 29}},
        MemberCase{"IndexedOf16", Grey16Ramp, &MCImage::ConvertToIndexed, {16, 3, 128, 256, 0, 255}, {0, 127, 255}},
        MemberCase{"IndexedOf24", Rgb24Primaries, &MCImage::ConvertToIndexed, {8, 1, 128, 256, 0, 255}, {2, 1, 0}}),
    [](const testing::TestParamInfo<MemberCase>& info) { return std::string(info.param.name); });

TEST(DepthConversionTest, UnchangedDepthsReturnTheirSize)
{
    MCImage grey8 = Indexed8(2, 1, {3, 4});
    // Keeping the old pointer shows that a conversion to the depth already held does not swap the
    // buffer.
    ImageBuffer* before = grey8.m_pBuffer;
    EXPECT_EQ(grey8.ConvertToGrey(), grey8.m_nBufferSize);
    EXPECT_EQ(grey8.m_pBuffer, before);

    MCImage grey16 = Grey16Ramp();
    before = grey16.m_pBuffer;
    EXPECT_EQ(grey16.ConvertTo16Bit(), grey16.m_nBufferSize);
    EXPECT_EQ(grey16.m_pBuffer, before);

    MCImage rgb24 = Rgb24Primaries();
    EXPECT_EQ(rgb24.ConvertToRgb24(), rgb24.m_nBufferSize);
    MCImage rgb32 = Rgb32Primaries();
    EXPECT_EQ(rgb32.ConvertToRgb32(), rgb32.m_nBufferSize);

    // A default-constructed image has nothing to convert, and every member must report that as
    // size 0 instead of failing.
    MCImage empty;
    EXPECT_EQ(empty.ConvertToGrey(), 0);
    EXPECT_EQ(empty.ConvertToRgb24(), 0);
    EXPECT_EQ(empty.ConvertToMonochrome(), 0);
    EXPECT_EQ(empty.ConvertToIndexed(), 0);
}

TEST(DepthConversionTest, MonochromeOfAColourTableKeepsIndexesAndInstallsTheRamp)
{
    // The pixels start out showing red, green and blue. Afterwards the same indexes 0, 1 and 2
    // show near-black greys, so this conversion does not preserve brightness when the table is
    // coloured.
    MCImage image = ColourTable8();
    ASSERT_GT(image.ConvertToMonochrome(), 0);
    EXPECT_EQ(ValuesOf(image.m_pBuffer), (std::vector<int>{0, 1, 2}));
    for (int i : {0, 1, 2, 255})
        EXPECT_EQ(TableEntry(image.m_pBuffer, i), (std::vector<uint8_t>{uint8_t(i), uint8_t(i), uint8_t(i), 0}));

    // Grey 8-bit and 16-bit sources are duplicated as they are, range and flags included.
    MCImage signed16 = Grey16(2, 1, {-7, 9}, true, -7, 9, 3, 4);
    // Taken before the conversion, to serve as the reference for the byte-by-byte comparison.
    const MCImage before(signed16);
    ASSERT_GT(signed16.ConvertToMonochrome(), 0);
    EXPECT_EQ(std::memcmp(signed16.m_pBuffer, before.m_pBuffer, size_t(before.m_nBufferSize)), 0);
}

TEST(DepthConversionTest, DuplicatesKeepThePixelAspectOtherResultsDoNot)
{
    MCImage rgb = Rgb24Primaries();
    // A ratio other than the default makes it visible whether the header was copied or built anew.
    rgb.m_pBuffer->pixelAspectRatio = 2.0;
    BufferPtr desaturated(MCImage::DesaturateBuffer(rgb.m_pBuffer));
    BufferPtr grey16(MCImage::Grey16FromRgb24Buffer(rgb.m_pBuffer));
    // Desaturating keeps the 24-bit layout and works on a duplicate, so the ratio survives; the
    // 16-bit result gets a fresh header with 0.0.
    EXPECT_EQ(desaturated->pixelAspectRatio, 2.0);
    EXPECT_EQ(grey16->pixelAspectRatio, 0.0);
}

TEST(DepthConversionTest, EightBitToIndexedSixteenCarriesTheTable)
{
    MCImage image = ColourTable8();
    BufferPtr indexed(MCImage::ToIndexed16Buffer(image.m_pBuffer));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->bits, 16);
    EXPECT_EQ(indexed->kind, kImageKindIndexed16);
    EXPECT_EQ(indexed->paletteEntries, 256u);
    EXPECT_EQ(TableEntry(indexed.get(), 1), (std::vector<uint8_t>{0, 255, 0, 9}));
    // The source named colours for entries 0 to 2 only; an entry beyond them holds the grey ramp
    // and is carried over too.
    EXPECT_EQ(TableEntry(indexed.get(), 200), (std::vector<uint8_t>{200, 200, 200, 0}));
    EXPECT_EQ(ValuesOf(indexed.get()), (std::vector<int>{0, 1, 2}));
}

TEST(DepthConversionTest, StaticFormsRefuseOtherDepthsAndLeaveTheSource)
{
    MCImage grey16 = Grey16Ramp();
    MCImage rgb24 = Rgb24Primaries();
    // Reference copy for the comparison further down, which shows that a refused call leaves its
    // source untouched.
    const MCImage before(rgb24);
    EXPECT_EQ(MCImage::WindowToGrey8Buffer(rgb24.m_pBuffer), nullptr);
    EXPECT_EQ(MCImage::DesaturateBuffer(grey16.m_pBuffer), nullptr);
    EXPECT_EQ(MCImage::Rgb24FromRgb32Buffer(rgb24.m_pBuffer), nullptr);
    EXPECT_EQ(MCImage::QuantizeTo8Buffer(grey16.m_pBuffer), nullptr);
    EXPECT_EQ(MCImage::Grey16From8Buffer(nullptr), nullptr);
    EXPECT_EQ(MCImage::To8BitBuffer(nullptr), nullptr);
    EXPECT_EQ(std::memcmp(rgb24.m_pBuffer, before.m_pBuffer, size_t(before.m_nBufferSize)), 0);

    // A header whose pixel area is smaller than its size claims is refused, not over-read.
    rgb24.m_pBuffer->width = 1000;
    // The block was built for 3 pixels, 9 bytes of colour, but the header now asks for 1000
    // pixels, which would be 3000 bytes.
    EXPECT_EQ(MCImage::Rgb32FromRgb24Buffer(rgb24.m_pBuffer), nullptr);
    // The member form reports the same refusal as size 0 rather than as a null pointer.
    EXPECT_EQ(rgb24.ConvertToGrey(), 0);
}

TEST(DepthConversionTest, ApplyPaletteTableConvertsAndCopiesTheEntries)
{
    // Filled with multiples of 7 modulo 256, so entry 0 is 0, 7, 14, 21 and neighbouring bytes
    // differ. Fourth bytes are not zero, so the comparison also notices if they are cleared.
    uint8_t table[kPaletteTableBytes];
    for (int i = 0; i < kPaletteTableBytes; ++i)
        table[i] = uint8_t(i * 7);
    MCImage rgb32 = Rgb32Primaries();
    BufferPtr applied(MCImage::ApplyPaletteTableBuffer(rgb32.m_pBuffer, table));
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->bits, 8);
    EXPECT_EQ(std::memcmp(MCImage::GetBufferTable(applied.get()), table, kPaletteTableBytes), 0);
    // Without a table there is nothing to apply, so the call must return null even though the
    // picture is valid.
    EXPECT_EQ(MCImage::ApplyPaletteTableBuffer(rgb32.m_pBuffer, nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Colour quantiser

uint32_t ColourAt(const std::vector<uint8_t>& table, int entry)
{
    // Packs an entry as 0xRRGGBB and leaves out its fourth byte; a test that cares about that byte
    // reads the table directly.
    return (uint32_t(table[size_t(entry) * 4]) << 16) | (uint32_t(table[size_t(entry) * 4 + 1]) << 8) |
           table[size_t(entry) * 4 + 2];
}

// Copies the table out, so the result stays usable after the buffer is released. The buffer must
// have a table of at least kPaletteTableBytes.
std::vector<uint8_t> TableOf(const ImageBuffer* buffer)
{
    const uint8_t* t = MCImage::GetBufferTable(buffer);
    return std::vector<uint8_t>(t, t + kPaletteTableBytes);
}

// A 24-bit picture with one pixel per listed colour (colour as 0xRRGGBB).
MCImage PictureOf(const std::vector<uint32_t>& colours, int bits = 24)
{
    const int stride = bits / 8;
    std::vector<uint8_t> bytes(colours.size() * size_t(stride));
    for (size_t i = 0; i < colours.size(); ++i) {
        bytes[i * stride + 0] = uint8_t(colours[i] >> 16);
        bytes[i * stride + 1] = uint8_t(colours[i] >> 8);
        bytes[i * stride + 2] = uint8_t(colours[i]);
        // In 32-bit pictures the fourth byte follows the pixel's position, so equal colours at
        // different positions usually differ there. A quantiser that counted it would find too
        // many colours.
        if (stride == 4)
            bytes[i * stride + 3] = uint8_t(i);
    }
    return Colour(int(colours.size()), 1, bits, bytes);
}

// Both quantiser outputs give the same table and indexes.
struct Quantized {
    // Four bytes per entry: red, green, blue and the fourth byte.
    std::vector<uint8_t> table;
    // One table index per pixel, in picture order.
    std::vector<int> indexes;
};

// Quantises to both depths, requires them to agree, and returns the 8-bit result to stand for
// both.
Quantized QuantizeBoth(const MCImage& image)
{
    BufferPtr eight(MCImage::QuantizeTo8Buffer(image.m_pBuffer));
    BufferPtr sixteen(MCImage::QuantizeTo16Buffer(image.m_pBuffer));
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // so the null check is reported here and acted on below.
    EXPECT_TRUE(eight && sixteen);
    if (!eight || !sixteen)
        return {};
    EXPECT_EQ(eight->bits, 8);
    EXPECT_EQ(eight->kind, kImageKindIndexed8);
    EXPECT_EQ(eight->paletteEntries, 256u);
    EXPECT_EQ(sixteen->bits, 16);
    EXPECT_EQ(sixteen->kind, kImageKindIndexed16);
    EXPECT_EQ(sixteen->paletteEntries, 256u);
    EXPECT_EQ(TableOf(eight.get()), TableOf(sixteen.get()));
    EXPECT_EQ(ValuesOf(eight.get()), ValuesOf(sixteen.get()));
    return {TableOf(eight.get()), ValuesOf(eight.get())};
}

struct QuantizeCase {
    const char* name;
    // At most 256, the number of table entries, so that every colour can be listed exactly.
    int distinct;  // distinct colours, spread over the cube in a scrambled order
    int bits;
};

class ExactQuantizeTest : public testing::TestWithParam<QuantizeCase> {};

TEST_P(ExactQuantizeTest, ListsTheColoursInOrderAndPadsWithTheRamp)
{
    const QuantizeCase& c = GetParam();
    std::vector<uint32_t> colours;
    // Green equals i, which keeps the colours distinct, while red jumps about: i = 1 gives
    // 0xEF010D and i = 2 gives 0xDE021A. The picture is therefore not already in table order.
    for (int i = 0; i < c.distinct; ++i)
        colours.push_back((uint32_t((i * 7919) % 256) << 16) | (uint32_t(i) << 8) | uint32_t((i * 13) & 255));
    std::vector<uint32_t> picture(colours);
    picture.insert(picture.end(), colours.rbegin(), colours.rend());  // each colour twice

    const Quantized q = QuantizeBoth(PictureOf(picture, c.bits));
    // Ascending 0xRRGGBB is the order the table must have, whatever order the pixels came in.
    std::vector<uint32_t> sorted(colours);
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < c.distinct; ++k) {
        ASSERT_EQ(ColourAt(q.table, k), sorted[size_t(k)]) << k;
        ASSERT_EQ(q.table[size_t(k) * 4 + 3], 0);
    }
    // Unused entries hold the grey of their own position: with three colours, entry 3 is 0x030303.
    // With 256 colours this loop has nothing to check.
    for (int k = c.distinct; k < 256; ++k)
        ASSERT_EQ(ColourAt(q.table, k), uint32_t(k) * 0x010101u) << k;
    // Looks each index up in the table instead of comparing indexes, so every pixel must get back
    // exactly its own colour.
    for (size_t i = 0; i < picture.size(); ++i)
        ASSERT_EQ(ColourAt(q.table, q.indexes[i]), picture[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactQuantizeTest,
                         testing::Values(QuantizeCase{"Exactly256", 256, 24}, QuantizeCase{"Few", 3, 24},
                                         QuantizeCase{"Exactly256FromRgb32", 256, 32}),
                         [](const testing::TestParamInfo<QuantizeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ColourQuantizerTest, FourthByteDoesNotMakeAColour)
{
    // Two pixels of the same colour with different fourth bytes are one colour.
    const Quantized q = QuantizeBoth(Colour(2, 1, 32, {1, 2, 3, 10, 1, 2, 3, 20}));
    EXPECT_EQ(ColourAt(q.table, 0), 0x010203u);
    // Entry 1 already holds ramp padding, which shows that only one colour was counted.
    EXPECT_EQ(ColourAt(q.table, 1), 0x010101u);
    EXPECT_EQ(q.indexes, (std::vector<int>{0, 0}));
}

TEST(ColourQuantizerTest, ManyColoursInOneCellShareItsLowerCorner)
{
    // 257 colours, all with red 16..31, green 32..47, blue 48..63: one histogram bin.
    std::vector<uint32_t> colours;
    // Red and green run through all 16 x 16 pairs with blue 48, then i = 256 starts over with blue
    // 49. That is one colour more than the table can list, so the quantiser has to fall back on
    // bins.
    for (int i = 0; i < 257; ++i)
        colours.push_back((uint32_t(16 + i % 16) << 16) | (uint32_t(32 + (i / 16) % 16) << 8) | uint32_t(48 + i / 256));
    ASSERT_EQ(std::set<uint32_t>(colours.begin(), colours.end()).size(), 257u);

    const Quantized q = QuantizeBoth(PictureOf(colours));
    // One picked bin; every further pick is bin 0, and the sorted picks put it last.
    for (int k = 0; k < 255; ++k)
        ASSERT_EQ(ColourAt(q.table, k), 0u) << k;
    // A bin is represented by the lowest value of its cell in each channel, (16, 32, 48), and not
    // by an average of its pixels.
    EXPECT_EQ(ColourAt(q.table, 255), 0x102030u);
    EXPECT_EQ(q.indexes, std::vector<int>(257, 255));
}

TEST(ColourQuantizerTest, KeepsTheMostPopulousBinsAndMapsTheRestToTheNearest)
{
    // 300 occupied bins: bins 0..255 (red cell 0) hold two colours each, bins 256..299
    // (red cell 1) one colour each. The 256 picks are bins 0..255; a bin (1, g, b) lies
    // nearest to (0, g, b) at distance 16.
    std::vector<uint32_t> colours;
    // Bins are numbered with four bits per channel, red highest. Bin 299 is 0x12B, so it gives red
    // 16, green 32, blue 176; shade moves red by one and stays inside the same bin.
    auto colourOf = [](int bin, int shade) {
        return (uint32_t((bin >> 8) * 16 + shade) << 16) | (uint32_t(((bin >> 4) & 15) * 16) << 8) |
               uint32_t((bin & 15) * 16);
    };
    for (int bin = 0; bin < 300; ++bin) {
        colours.push_back(colourOf(bin, 0));
        if (bin < 256)
            colours.push_back(colourOf(bin, 1));
    }
    const Quantized q = QuantizeBoth(PictureOf(colours));
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(ColourAt(q.table, k), colourOf(k, 0)) << k;
    // Walks the pixels in the order they were added: two for each of the first 256 bins, one for
    // each later bin.
    size_t i = 0;
    for (int bin = 0; bin < 300; ++bin) {
        // Dropping red cell 1 to 0 subtracts 256: bin 299 lands on entry 43, which has the same
        // green and blue.
        const int want = bin < 256 ? bin : bin - 256;
        ASSERT_EQ(q.indexes[i++], want) << bin;
        if (bin < 256) {
            ASSERT_EQ(q.indexes[i++], want) << bin;
        }
    }
}

TEST(ColourQuantizerTest, ALonelyColourFarAwayGetsItsOwnEntry)
{
    // 257 colours in one cell plus a single white pixel: two picks, 254 zeros before them.
    std::vector<uint32_t> colours;
    // The same crowded cell as in the test above, number 0x123 when counted with four bits per
    // channel.
    for (int i = 0; i < 257; ++i)
        colours.push_back((uint32_t(16 + i % 16) << 16) | (uint32_t(32 + (i / 16) % 16) << 8) | uint32_t(48 + i / 256));
    colours.push_back(0xFFFFFF);
    const Quantized q = QuantizeBoth(PictureOf(colours));
    EXPECT_EQ(ColourAt(q.table, 253), 0u);
    EXPECT_EQ(ColourAt(q.table, 254), 0x102030u);
    // White falls into the last bin, 4095, whose lower corner is 0xF0F0F0, so the table does not
    // hold pure white.
    EXPECT_EQ(ColourAt(q.table, 255), 0xF0F0F0u);
    // The picks are sorted by bin number: 254 zeros, then the crowded bin at 254, then white's at
    // 255.
    EXPECT_EQ(q.indexes.back(), 255);
    EXPECT_EQ(q.indexes.front(), 254);
}

TEST(ColourQuantizerTest, SortPaletteBinsComparesSigned)
{
    int16_t bins[256];
    // Starts in descending order, so the sort has to move nearly every element.
    for (int i = 0; i < 256; ++i)
        bins[i] = int16_t(255 - i);
    // Read as unsigned, -3 would be 65533 and end up last; a signed comparison puts it first. 4095
    // is the highest bin number.
    bins[7] = -3;
    bins[100] = 4095;
    SortPaletteBins(bins);
    EXPECT_EQ(bins[0], -3);
    EXPECT_EQ(bins[255], 4095);
    EXPECT_TRUE(std::is_sorted(bins, bins + 256));
}

// ---------------------------------------------------------------------------------------------
// Built-in palettes

struct PaletteRow {
    // The row's position in the table is the palette id, so the order matters as much as the text.
    const char* name;
    int rows[5][3];  // entries 0, 64, 128, 192, 255
};

TEST(BuiltinPalettesTest, NamesAndRowsMatchTheTable)
{
    const PaletteRow table[kBuiltinPaletteCount] = {
        {"Grayscale", {{0, 0, 0}, {64, 64, 64}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}}},
        {"Blackbody", {{0, 0, 0}, {192, 0, 0}, {255, 129, 0}, {255, 255, 66}, {255, 255, 255}}},
        {"Cardiac", {{72, 192, 0}, {0, 68, 255}, {99, 0, 165}, {235, 104, 0}, {71, 191, 0}}},
        {"Fiveramp", {{0, 0, 0}, {0, 65, 0}, {130, 130, 0}, {195, 0, 0}, {255, 255, 255}}},
        {"Flow", {{32, 200, 255}, {16, 19, 252}, {3, 0, 0}, {255, 5, 0}, {255, 255, 255}}},
        {"Fusion16", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
        {"GE Color", {{0, 0, 0}, {1, 126, 128}, {129, 1, 252}, {255, 129, 3}, {255, 255, 255}}},
        {"Grayrain", {{0, 0, 0}, {0, 64, 255}, {0, 255, 128}, {192, 255, 0}, {255, 255, 255}}},
        {"Hotiron", {{0, 0, 0}, {127, 0, 0}, {255, 0, 0}, {255, 128, 3}, {255, 255, 255}}},
        {"Nih", {{0, 0, 0}, {0, 5, 255}, {7, 255, 5}, {255, 110, 0}, {171, 0, 0}}},
        {"Spectrum", {{255, 0, 255}, {0, 65, 255}, {0, 255, 125}, {195, 255, 0}, {255, 0, 0}}},
        {"Slope", {{0, 0, 8}, {0, 255, 252}, {8, 255, 0}, {255, 126, 0}, {255, 0, 0}}},
    };
    // Sample positions matching the five columns of each row; 255 stands in for 256, which would
    // be past the end.
    const int entries[5] = {0, 64, 128, 192, 255};
    for (int id = 0; id < kBuiltinPaletteCount; ++id) {
        const BuiltinPalette& palette = g_BuiltinPalettes[size_t(id)];
        SCOPED_TRACE(palette.name);
        EXPECT_STREQ(palette.name, table[id].name);
        // The name is checked twice, once in the palette record and once through the lookup
        // function.
        EXPECT_EQ(BuiltinPaletteName(id), QString::fromLatin1(table[id].name));
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(palette.table[entries[r] * 4 + c], table[id].rows[r][c]) << "entry " << entries[r];
        }
        // The fourth byte must be 0 in all 256 entries, not just the five sampled ones.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(palette.table[i * 4 + 3], 0) << i;
    }
    // Ids just below and just above the valid range 0 to 11 give an empty name rather than an
    // out-of-range read.
    EXPECT_EQ(BuiltinPaletteName(-1), QString());
    EXPECT_EQ(BuiltinPaletteName(12), QString());
}

// Covers entries the five sampled rows cannot show. Fusion16, for instance, has bands of 16
// entries, and 0, 64, 128 and 192 are all the black start of a band, so its ramps appear only at
// an entry such as 71.
TEST(BuiltinPalettesTest, RuleBasedEntriesBetweenTheRows)
{
    struct { int id, entry, r, g, b; } cases[] = {
        {0, 77, 77, 77, 77},
        {1, 100, 255, 45, 0},     // green (85, 0)..(170, 255): trunc(255 x 15 / 85)
        {3, 152, 250, 250, 0},    // Fiveramp peaks right before the drop
        {3, 153, 0, 0, 0},
        {5, 16 * 4 + 7, 14, 44, 74},  // Fusion16 band 4, j = 7: trunc(top x 7 / 15)
        {5, 16 * 5, 0, 0, 0},     // every band starts at black
        {6, 63, 0, 127, 126},     // GE Color: green knot (63, 127), blue trunc(255 x 63 / 127)
        {7, 17, 17, 17, 17},      // Grayrain between its coloured entries
        {7, 240, 255, 79, 0},
        {8, 191, 255, 126, 0},
        {10, 51, 0, 0, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "palette " << c.id << " entry " << c.entry);
        // Each entry takes four bytes, so entry 71 starts at byte 284.
        const uint8_t* entry = g_BuiltinPalettes[size_t(c.id)].table + c.entry * 4;
        EXPECT_EQ(entry[0], c.r);
        EXPECT_EQ(entry[1], c.g);
        EXPECT_EQ(entry[2], c.b);
    }
}

} // namespace
