// RLE encoding: PackBits rows, fragment layouts, and whole data sets decoded back through the
// file's own RLE decoder.
#include "EncoderTestSupport.h"

#include "pixel/PixelEncoders.h"
#include "pixel/RleCodec.h"

#include "platform/MallocBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace encodertest;

namespace {

using framefiles::kRle;

std::vector<uint8_t> Encoded(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out;
    EncodeRleRow(row.data(), uint32_t(row.size()), out);
    return out;
}

std::vector<uint8_t> Repeat(uint8_t value, size_t count)
{
    return std::vector<uint8_t>(count, value);
}

std::vector<uint8_t> Distinct(size_t count)
{
    std::vector<uint8_t> row(count);
    for (size_t i = 0; i < count; ++i)
        row[i] = uint8_t(i);
    return row;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

uint32_t Word(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

using Block = MallocPtr<uint8_t>;

// The bytes segment s of a fragment decodes to (it runs to the next offset or the end).
std::vector<uint8_t> DecodeSegment(const uint8_t* fragment, uint32_t length, int s, size_t bytes)
{
    const uint32_t count = Word(fragment);
    const uint32_t begin = Word(fragment + 4 + 4 * s);
    const uint32_t end = s + 1 < int(count) ? Word(fragment + 8 + 4 * s) : length;
    std::vector<uint8_t> out(bytes);
    EXPECT_EQ(UnpackBits(fragment + begin, end - begin, out.data(), bytes), bytes) << "segment " << s;
    return out;
}

} // namespace

TEST(RleEncoder, RowRuns)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        std::vector<uint8_t> expected;
    };
    const std::vector<uint8_t> distinct130 = Distinct(130);
    const std::vector<Case> cases = {
        {"replicate then lone byte", {5, 5, 7}, {0xFF, 5, 0x00, 7}},
        {"replicate then lone byte (7 7 5)", {7, 7, 5}, {0xFF, 7, 0x00, 5}},
        {"literal to the end", {1, 2, 3}, {0x02, 1, 2, 3}},
        {"one byte", {9}, {0x00, 9}},
        {"two different bytes", {1, 2}, {0x01, 1, 2}},
        {"literal then replicate", {1, 2, 2}, {0x00, 1, 0xFF, 2}},
        {"200 equal bytes: 128 and 72", Repeat(4, 200), {0x81, 4, 0xB9, 4}},
        {"129 equal bytes leave a lone one", Repeat(6, 129), {0x81, 6, 0x00, 6}},
        {"128 different bytes in one literal", Distinct(128), Concat({{0x7F}, Distinct(128)})},
        {"130 different bytes: 127 and 3",
         distinct130,
         Concat({{0x7E},
                 std::vector<uint8_t>(distinct130.begin(), distinct130.begin() + 127),
                 {0x02},
                 std::vector<uint8_t>(distinct130.begin() + 127, distinct130.end())})},
        {"empty row", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encoded(c.row), c.expected) << c.name;
}

TEST(RleEncoder, RowsDecodeBackExactly)
{
    // Rows of every width up to 300 with runs and literals of every length mixed.
    uint32_t seed = 7;
    for (uint32_t width = 1; width <= 300; ++width) {
        std::vector<uint8_t> row(width);
        for (uint32_t i = 0; i < width; ++i) {
            seed = seed * 1103515245u + 12345u;
            row[i] = (seed >> 16) % 3 == 0 ? uint8_t(seed >> 24) : (i ? row[i - 1] : 0);
        }
        const std::vector<uint8_t> encoded = Encoded(row);
        std::vector<uint8_t> decoded(width + 16, 0xEE);
        // The stream of one row yields exactly that row and nothing beyond it.
        EXPECT_EQ(UnpackBits(encoded.data(), encoded.size(), decoded.data(), decoded.size()), width);
        decoded.resize(width);
        EXPECT_EQ(decoded, row) << "width " << width;
    }
}

TEST(RleEncoder, FragmentLayouts)
{
    // 16-bit values: the high bytes first, then the low bytes.
    {
        MCImage image = Grey16(3, 2, {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0xFF00});
        uint32_t length = 0;
        Block fragment(EncodeRleFragment(image.m_pBuffer, false, &length));
        ASSERT_TRUE(fragment);
        EXPECT_EQ(Word(fragment.get()), 2u);
        EXPECT_EQ(Word(fragment.get() + 4), 64u);
        EXPECT_GT(Word(fragment.get() + 8), 64u);
        for (int s = 2; s < 15; ++s)
            EXPECT_EQ(Word(fragment.get() + 4 + 4 * s), 0u);
        EXPECT_EQ(DecodeSegment(fragment.get(), length, 0, 6), (std::vector<uint8_t>{1, 3, 5, 7, 9, 0xFF}));
        EXPECT_EQ(DecodeSegment(fragment.get(), length, 1, 6), (std::vector<uint8_t>{2, 4, 6, 8, 10, 0}));
    }
    // Three planes, one segment each, as the colour-by-plane frame holds them.
    {
        const std::vector<uint8_t> planes = {1, 1, 1, 1, 2, 3, 4, 5, 9, 9, 8, 8};
        MCImage image = Rgb24(2, 2, planes);
        uint32_t length = 0;
        Block fragment(EncodeRleFragment(image.m_pBuffer, true, &length));
        ASSERT_TRUE(fragment);
        EXPECT_EQ(Word(fragment.get()), 3u);
        EXPECT_EQ(Word(fragment.get() + 4), 64u);
        EXPECT_EQ(DecodeSegment(fragment.get(), length, 0, 4), (std::vector<uint8_t>{1, 1, 1, 1}));
        EXPECT_EQ(DecodeSegment(fragment.get(), length, 1, 4), (std::vector<uint8_t>{2, 3, 4, 5}));
        EXPECT_EQ(DecodeSegment(fragment.get(), length, 2, 4), (std::vector<uint8_t>{9, 9, 8, 8}));
    }
    // One segment of rows; each row is encoded on its own, so a run never joins two rows.
    {
        MCImage image = Grey8(2, 2, {4, 4, 4, 4});
        uint32_t length = 0;
        Block fragment(EncodeRleFragment(image.m_pBuffer, false, &length));
        ASSERT_TRUE(fragment);
        EXPECT_EQ(Word(fragment.get()), 1u);
        ASSERT_EQ(length, 68u);
        EXPECT_EQ(std::vector<uint8_t>(fragment.get() + 64, fragment.get() + 68), (std::vector<uint8_t>{0xFF, 4, 0xFF, 4}));
    }
    // An odd total gets one zero byte.
    {
        MCImage image = Grey8(2, 1, {1, 2});
        uint32_t length = 0;
        Block fragment(EncodeRleFragment(image.m_pBuffer, false, &length));
        ASSERT_TRUE(fragment);
        ASSERT_EQ(length, 68u);
        EXPECT_EQ(std::vector<uint8_t>(fragment.get() + 64, fragment.get() + 68), (std::vector<uint8_t>{0x01, 1, 2, 0}));
    }
    // A pixel area too small for three planes is refused.
    {
        MCImage image = Grey8(2, 2, {1, 2, 3, 4});
        uint32_t length = 0;
        EXPECT_EQ(EncodeRleFragment(image.m_pBuffer, true, &length), nullptr);
        EXPECT_EQ(EncodeRleFragment(nullptr, false, &length), nullptr);
    }
}

TEST(RleEncoder, DataSetsRoundTripThroughTheDecoder)
{
    // Colour is stored as three 8-bit planes with Planar Configuration 1, whatever depth the data
    // set had; colour photometrics other than RGB and YBR_FULL become YBR_FULL; Bits Allocated 12
    // is stored as 16-bit values.
    struct Case {
        const char* name;
        DataSetCase input;
        // What the data set says afterwards.
        QByteArray photometricAfter;
        int bitsAllocatedAfter;
        int planarAfter;  // -1: no (0028,0006)
        double minimumPsnr;  // 0: exact
    };
    const Case cases[] = {
        {"MONOCHROME2 8-bit", {8, 8, 0, 1, "MONOCHROME2", kRle}, "MONOCHROME2 ", 8, -1, 0},
        {"MONOCHROME1 8-bit keeps one sample", {8, 8, 0, 1, "MONOCHROME1", kRle}, "MONOCHROME1 ", 8, -1, 0},
        {"16-bit unsigned", {16, 16, 0, 1, "MONOCHROME2", kRle}, "MONOCHROME2 ", 16, -1, 0},
        {"16-bit signed", {16, 16, 1, 1, "MONOCHROME2", kRle}, "MONOCHROME2 ", 16, -1, 0},
        {"Bits Allocated 12", {12, 12, 0, 1, "MONOCHROME2", kRle}, "MONOCHROME2 ", 16, -1, 0},
        {"RGB stays RGB, by planes", {8, 8, 0, 3, "RGB", kRle}, "RGB ", 8, 1, 0},
        {"16-bit RGB is stored as bytes", {16, 16, 0, 3, "RGB", kRle}, "RGB ", 8, 1, 0},
        // YBR_FULL truncates on the way in and the way back rounds: a few levels apart at most.
        {"YBR_FULL stays", {8, 8, 0, 3, "YBR_FULL", kRle}, "YBR_FULL", 8, 1, 40},
        {"YBR_FULL_422 becomes YBR_FULL", {8, 8, 0, 3, "YBR_FULL_422", kRle}, "YBR_FULL", 8, 1, 40},
        {"YBR_PARTIAL_422 becomes YBR_FULL", {8, 8, 0, 3, "YBR_PARTIAL_422", kRle}, "YBR_FULL", 8, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoundTrip(c.input, c.minimumPsnr, EncodeRlePixelData, [&c](const CDicomHeader& dataSet) {
            EXPECT_EQ(Stored(dataSet, 0x0028, 0x0004), c.photometricAfter);
            EXPECT_EQ(UShort(dataSet, 0x0028, 0x0100), c.bitsAllocatedAfter);
            EXPECT_EQ(dataSet.m_nBitsAllocated, c.bitsAllocatedAfter);
            EXPECT_EQ(UShort(dataSet, 0x0028, 0x0006), c.planarAfter);
            if (c.planarAfter >= 0) {
                EXPECT_EQ(dataSet.m_nPlanarConfiguration, c.planarAfter);
            }
        });
    }
}

TEST(RleEncoder, FramesOfAnotherSizeAreResampled)
{
    const ImageLayout layout{.columns = 8, .rows = 6, .frames = 2, .syntax = kRle};
    auto file = MakeDataSet(layout);
    FrameImages images;
    images.Add(Grey8(8, 6, Repeat(40, 48)));
    images.Add(Grey8(3, 2, Repeat(90, 6)));  // uniform: any resampling keeps the level
    MCImage* second = DecodeThroughFile(*file, EncodeRlePixelData(file.get(), images.Data()), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetWidth(), 8);
    EXPECT_EQ(second->GetHeight(), 6);
    EXPECT_EQ(Samples(second), std::vector<int>(48, 90));
}

TEST(RleEncoder, PaletteColourKeepsIndicesAndWritesTables)
{
    const ImageLayout layout{.columns = 4, .rows = 2, .photometric = "PALETTE COLOR", .syntax = kRle};
    auto file = MakeDataSet(layout);
    const PalettePicture picture;
    FrameImages images;
    images.Add(picture.Image());
    std::unique_ptr<CDicomTag7FE0> element(EncodeRlePixelData(file.get(), images.Data()));
    ExpectEncapsulated(element.get(), 1);
    const QByteArray fragment = Item(element.get(), 1);
    std::vector<uint8_t> decoded(8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(fragment.constData());
    EXPECT_EQ(UnpackBits(bytes + 64, uint64_t(fragment.size()) - 64, decoded.data(), 8), 8u);
    EXPECT_EQ(decoded, picture.indices);
    // The tables give the picture's colours (16-bit entries, the colour in the high byte).
    for (int k = 0; k < 3; ++k) {
        const QByteArray table = Stored(*file, 0x0028, uint16_t(0x1201 + k));
        ASSERT_GE(table.size(), 8) << k;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(uint8_t(table[i * 2 + 1]), picture.colours[size_t(i)][size_t(k)]) << k << " " << i;
    }
}

TEST(RleEncoder, RefusalsLeaveTheDataSetAsItWas)
{
    struct Case {
        const char* name;
        uint16_t bits;
        uint16_t samples;
        const char* photometric;
        bool nullSecondImage;
    };
    const Case cases[] = {
        // RLE colour holds three planes: a fourth sample has nowhere to go.
        {"four samples", 8, 4, "ARGB", false},
        {"two samples", 8, 2, "MONOCHROME2", false},
        {"Bits Allocated 32", 32, 1, "MONOCHROME2", false},
        {"a frame without image", 8, 3, "YBR_FULL_422", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageLayout layout{
            .bitsAllocated = c.bits, .samples = c.samples, .photometric = c.photometric, .frames = 2,
            .syntax = kRle};
        auto file = MakeDataSet(layout);
        const FrameImages images =
            TwoFrames(Rgb24(4, 4, BytePattern(4, 4, 3, 1)), Rgb24(4, 4, BytePattern(4, 4, 3, 2)), c.nullSecondImage);
        ExpectRefused(*file, images, EncodeRlePixelData);
        EXPECT_EQ(file->m_nPlanarConfiguration, 0);
    }
    EXPECT_EQ(EncodeRlePixelData(nullptr, nullptr), nullptr);
}
