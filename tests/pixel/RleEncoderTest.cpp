// RLE encoding: PackBits rows, fragment layouts, and whole data sets decoded back through the
// file's own RLE decoder.
#include "EncoderTestSupport.h"

#include "pixel/PixelEncoders.h"
#include "pixel/RleCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace encodertest;

namespace {

constexpr const char* kRle = framefiles::kRle;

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

struct FreeBlock {
    void operator()(uint8_t* block) const { std::free(block); }
};
using Block = std::unique_ptr<uint8_t, FreeBlock>;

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
    struct Case {
        const char* name;
        ImageSpec spec;
        bool colour;
        int maximum;
        bool isSigned;
        // What the data set says afterwards.
        const char* photometric;
        int bitsAllocated;
        int planar;  // -1: no (0028,0006)
    };
    auto spec = [](uint16_t bits, uint16_t samples, const char* photometric, uint16_t representation = 0) {
        ImageSpec s;
        s.columns = 9;
        s.rows = 5;
        s.bitsAllocated = bits;
        s.samples = samples;
        s.photometric = photometric;
        s.pixelRepresentation = representation;
        s.frames = 3;
        s.syntax = kRle;
        return s;
    };
    const Case cases[] = {
        {"MONOCHROME2 8-bit", spec(8, 1, "MONOCHROME2"), false, 255, false, "MONOCHROME2 ", 8, -1},
        {"MONOCHROME1 8-bit keeps one sample", spec(8, 1, "MONOCHROME1"), false, 255, false, "MONOCHROME1 ", 8, -1},
        {"16-bit unsigned", spec(16, 1, "MONOCHROME2"), false, 65535, false, "MONOCHROME2 ", 16, -1},
        {"16-bit signed", spec(16, 1, "MONOCHROME2", 1), false, 2000, true, "MONOCHROME2 ", 16, -1},
        {"RGB stays RGB, by planes", spec(8, 3, "RGB"), true, 255, false, "RGB ", 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = MakeDataSet(c.spec);
        FrameImages images;
        std::vector<std::vector<int>> originals;
        for (uint32_t f = 0; f < c.spec.frames; ++f) {
            if (c.colour) {
                std::vector<uint8_t> bytes = BytePattern(9, 5, 3, 100 + f);
                originals.emplace_back(bytes.begin(), bytes.end());
                images.Add(Rgb24(9, 5, bytes));
            } else if (c.spec.bitsAllocated == 8) {
                std::vector<int> values = Pattern(9, 5, c.maximum, 100 + f);
                originals.push_back(values);
                images.Add(Grey8(9, 5, std::vector<uint8_t>(values.begin(), values.end())));
            } else {
                std::vector<int> values = Pattern(9, 5, c.maximum, 100 + f);
                if (c.isSigned)
                    for (int& v : values)
                        v -= 1000;
                originals.push_back(values);
                images.Add(Grey16(9, 5, values, c.isSigned));
            }
        }
        CDicomTag7FE0* element = EncodeRlePixelData(file.get(), images.Data());
        ExpectEncapsulated(element, 3);
        EXPECT_EQ(Stored(*file, 0x0028, 0x0004), QByteArray(c.photometric));
        EXPECT_EQ(UShort(*file, 0x0028, 0x0100), c.bitsAllocated);
        EXPECT_EQ(UShort(*file, 0x0028, 0x0006), c.planar);
        ASSERT_TRUE(file->AttachTag(element));
        for (uint32_t f = 0; f < 3; ++f)
            EXPECT_EQ(Samples(file->GetFrameImage(f)), originals[f]) << "frame " << f;
    }
}

TEST(RleEncoder, PixelModuleFollowsTheStoredForm)
{
    // Colour photometrics other than RGB and YBR_FULL become YBR_FULL; 16-bit colour is
    // stored as bytes; Bits Allocated 12 is stored as 16-bit values.
    struct Case {
        uint16_t bits;
        uint16_t samples;
        const char* photometric;
        QByteArray expectedPhotometric;
        int expectedBits;
    };
    const Case cases[] = {
        {8, 3, "YBR_FULL_422", "YBR_FULL", 8},
        {8, 3, "YBR_PARTIAL_422", "YBR_FULL", 8},
        {8, 3, "YBR_FULL", "YBR_FULL", 8},
        {16, 3, "RGB", "RGB ", 8},
        {12, 1, "MONOCHROME2", "MONOCHROME2 ", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photometric);
        ImageSpec spec;
        spec.bitsAllocated = c.bits;
        spec.samples = c.samples;
        spec.photometric = c.photometric;
        spec.syntax = kRle;
        auto file = MakeDataSet(spec);
        FrameImages images;
        if (c.samples == 3)
            images.Add(Rgb24(4, 4, BytePattern(4, 4, 3, 5)));
        else
            images.Add(Grey16(4, 4, Pattern(4, 4, 4095, 5)));
        std::unique_ptr<CDicomTag7FE0> element(EncodeRlePixelData(file.get(), images.Data()));
        ExpectEncapsulated(element.get(), 1);
        EXPECT_EQ(Stored(*file, 0x0028, 0x0004), c.expectedPhotometric);
        EXPECT_EQ(UShort(*file, 0x0028, 0x0100), c.expectedBits);
        EXPECT_EQ(file->m_nBitsAllocated, c.expectedBits);
        if (c.samples == 3) {
            EXPECT_EQ(UShort(*file, 0x0028, 0x0006), 1);
            EXPECT_EQ(file->m_nPlanarConfiguration, 1);
        }
    }
}

TEST(RleEncoder, YbrFullFramesDecodeToTheirColours)
{
    ImageSpec spec;
    spec.columns = 6;
    spec.rows = 4;
    spec.samples = 3;
    spec.photometric = "YBR_FULL_422";
    spec.syntax = kRle;
    auto file = MakeDataSet(spec);
    FrameImages images;
    const std::vector<uint8_t> bytes = BytePattern(6, 4, 3, 9);
    images.Add(Rgb24(6, 4, bytes));
    MCImage* decoded = DecodeThroughFile(*file, EncodeRlePixelData(file.get(), images.Data()), 0);
    const std::vector<int> samples = Samples(decoded);
    ASSERT_EQ(samples.size(), bytes.size());
    // YBR_FULL truncates on the way in; the way back rounds: a few levels apart at most.
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_NEAR(samples[i], bytes[i], 3) << "byte " << i;
}

TEST(RleEncoder, FramesOfAnotherSizeAreResampled)
{
    ImageSpec spec;
    spec.columns = 8;
    spec.rows = 6;
    spec.frames = 2;
    spec.syntax = kRle;
    auto file = MakeDataSet(spec);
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
    ImageSpec spec;
    spec.columns = 4;
    spec.rows = 2;
    spec.photometric = "PALETTE COLOR";
    spec.syntax = kRle;
    auto file = MakeDataSet(spec);
    FrameImages images;
    const std::vector<uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};
    MCImage* image = images.Add(Grey8(4, 2, indices));
    uint8_t* table = MCImage::GetBufferTable(image->m_pBuffer);
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    for (int i = 0; i < 4; ++i)
        std::memcpy(table + i * 4, colours[i], 3);
    std::unique_ptr<CDicomTag7FE0> element(EncodeRlePixelData(file.get(), images.Data()));
    ExpectEncapsulated(element.get(), 1);
    const QByteArray fragment = Item(element.get(), 1);
    std::vector<uint8_t> decoded(8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(fragment.constData());
    EXPECT_EQ(UnpackBits(bytes + 64, uint64_t(fragment.size()) - 64, decoded.data(), 8), 8u);
    EXPECT_EQ(decoded, indices);
    EXPECT_NE(file->FindTag(0x0028, 0x1201), nullptr);
    EXPECT_NE(file->FindTag(0x0028, 0x1203), nullptr);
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
        ImageSpec spec;
        spec.bitsAllocated = c.bits;
        spec.samples = c.samples;
        spec.photometric = c.photometric;
        spec.frames = 2;
        spec.syntax = kRle;
        auto file = MakeDataSet(spec);
        FrameImages images;
        images.Add(Rgb24(4, 4, BytePattern(4, 4, 3, 1)));
        if (c.nullSecondImage)
            images.AddNull();
        else
            images.Add(Rgb24(4, 4, BytePattern(4, 4, 3, 2)));
        const DataSetSnapshot before(*file);
        EXPECT_EQ(EncodeRlePixelData(file.get(), images.Data()), nullptr);
        EXPECT_TRUE(before.Matches(*file));
        EXPECT_EQ(file->m_nPlanarConfiguration, 0);
    }
    EXPECT_EQ(EncodeRlePixelData(nullptr, nullptr), nullptr);
}
