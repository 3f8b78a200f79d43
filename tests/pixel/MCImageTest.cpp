/*
 * Checks MCImage and its static buffer helpers by reading the raw block behind each image: a
 * header, then an optional colour table, then pixels. Table-driven cases feed constructors and
 * UpdateMinMax and compare the derived range, window and kind with expected numbers, while plain
 * tests cover conversion, copying, adoption, layout and refusals. Blocks returned as bare pointers
 * belong to the caller, so the tests wrap them, free them or hand them to an image. The
 * red-green-blue to grey table is process-wide state built on first need, which is why the tests
 * about its first build run in a child process.
 */
#include "ImageFixtures.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tbb/parallel_for.h>
#include <thread>
#include <vector>

using namespace imagefixtures;

namespace {

// One raw-constructor call and the header it must yield. A centre and width that are both 0 mean
// that no window was given, so the constructor derives one from the final range.
struct RawCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold just letters, digits or underscores.
    const char* name;
    uint8_t bits;
    bool isSigned;
    int minimum, maximum, centre, width;
    int wantMinimum, wantMaximum, wantCentre, wantWidth, wantKind;
};

class RawConstructorTest : public testing::TestWithParam<RawCase> {};

TEST_P(RawConstructorTest, DerivesRangeWindowAndKind)
{
    // The 3 by 2 size is fixed, so the cases vary depth, sign, range and window alone. Null pixels
    // are enough because these header values come from the arguments, not from a scan.
    const RawCase& c = GetParam();
    MCImage image(nullptr, 3, 2, c.bits, c.isSigned, c.minimum, c.maximum, c.centre, c.width);
    const ImageBuffer* h = image.m_pBuffer;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->minimum, c.wantMinimum);
    EXPECT_EQ(h->maximum, c.wantMaximum);
    EXPECT_EQ(h->windowCentre, c.wantCentre);
    EXPECT_EQ(h->windowWidth, c.wantWidth);
    EXPECT_EQ(h->kind, c.wantKind);
    EXPECT_EQ(h->inverted, 0);
    // Rows carry no padding: six pixels at 24 bits need 6 * 3 = 18 bytes, although a row is then 9
    // bytes, not a multiple of 4.
    EXPECT_EQ(h->pixelBytes, uint32_t(6 * (c.bits / 8)));
    // The size cached in the image must equal the one computed from the header, since other code
    // copies whole blocks by the cached number.
    EXPECT_EQ(image.m_nBufferSize, MCImage::GetBufferSize(h));
    EXPECT_EQ(image.m_nPalette, 0);
}

// Expected derived windows fit width = maximum - minimum + 1 and centre = (minimum + maximum) / 2
// + 1: 1000..3000 gives width 2001 and centre 2001. Unsigned 16-bit ranges ending at or below 255
// widen to 0..255, so 3..200 becomes 0..255, while signed -5..7 stays. A minimum above the maximum
// falls back to 0, so 5000..3000 becomes 0..3000. Other depths ignore the given range. A window
// counts as given when either number is nonzero, so centre 0 with width 5 is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawConstructorTest,
    testing::Values(
        RawCase{"Unsigned16BelowByteRange", 16, false, 3, 200, 0, 0, 0, 255, 128, 256, 2},
        RawCase{"Unsigned16NoWindow", 16, false, 1000, 3000, 0, 0, 1000, 3000, 2001, 2001, 2},
        RawCase{"Signed16NoWindow", 16, true, -1000, 1000, 0, 0, -1000, 1000, 1, 2001, 2},
        RawCase{"Unsigned16MaximumIs255", 16, false, 100, 255, 0, 0, 0, 255, 128, 256, 2},
        RawCase{"Unsigned16MinimumAboveMaximum", 16, false, 5000, 3000, 0, 0, 0, 3000, 1501, 3001, 2},
        RawCase{"Unsigned16KeepsGivenWindow", 16, false, 0, 4095, 40, 80, 0, 4095, 40, 80, 2},
        RawCase{"Signed16KeepsRangeBelowByte", 16, true, -5, 7, 0, 0, -5, 7, 2, 13, 2},
        RawCase{"Grey8IgnoresRange", 8, false, 10, 20, 0, 0, 0, 255, 128, 256, 0},
        RawCase{"Grey8KeepsGivenWindow", 8, false, 10, 20, 40, 80, 0, 255, 40, 80, 0},
        RawCase{"Grey8CentreOnlyIsAWindow", 8, false, 0, 0, 0, 5, 0, 255, 0, 5, 0},
        RawCase{"Rgb24", 24, false, 7, 9, 0, 0, 0, 255, 128, 256, 4},
        RawCase{"Rgb32", 32, false, 7, 9, 0, 0, 0, 255, 128, 256, 5}),
    [](const testing::TestParamInfo<RawCase>& info) { return std::string(info.param.name); });

TEST(MCImageTest, NullPixelsGiveAZeroPictureOfTheRequestedSize)
{
    MCImage image(nullptr, 5, 4, 24, false, 0, 0, 0, 0);
    ASSERT_EQ(image.GetWidth(), 5);
    ASSERT_EQ(image.GetHeight(), 4);
    const uint8_t* p = image.GetPixels();
    // Three bytes per pixel with no row padding, so 60 bytes cover the whole picture.
    for (int i = 0; i < 5 * 4 * 3; ++i)
        ASSERT_EQ(p[i], 0) << i;
    // The 8-bit constructor carries the grey ramp.
    MCImage grey(nullptr, 2, 2, 8, false, 0, 0, 0, 0);
    // Table entries are four bytes, three equal components and a zero, so index 200 shows as grey
    // 200.
    EXPECT_EQ(TableEntry(grey.m_pBuffer, 200), (std::vector<uint8_t>{200, 200, 200, 0}));
}

// A freed image's block is kept for the next one of its size: whatever the old image held,
// the new one is what its constructor says, header and table included.
TEST(MCImageTest, AnImageMadeAfterOneIsFreedStartsClean)
{
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)}) {
        const int side = 256;
        {
            // The first image is signed and has its own range and window, so leftovers in any of
            // those fields would differ from what the second constructor must write.
            auto* old = new MCImage(nullptr, side, side, bits, true, -5, 5, 7, 9);
            // Overwrites header, table and pixels alike, so a field the next constructor forgets
            // to set reads as set bits instead of a lucky zero.
            std::memset(static_cast<void*>(old->m_pBuffer), 0xFF, size_t(old->m_nBufferSize));
            delete old;
        }
        MCImage image(nullptr, side, side, bits, false, 0, 0, 0, 0);
        const ImageBuffer* h = image.m_pBuffer;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->inverted, 0);
        EXPECT_EQ(h->isSigned, 0);
        EXPECT_EQ(h->planar, 0);
        EXPECT_EQ(h->pixelAspectRatio, 0.0);
        // The requested range is 0..0, and both depths must still end at 255: 8 bits ignores the
        // range, and unsigned 16 bits widens one that lies within a byte.
        EXPECT_EQ(h->maximum, 255);
        const uint8_t* p = image.GetPixels();
        EXPECT_TRUE(std::all_of(p, p + h->pixelBytes, [](uint8_t v) { return v == 0; })) << int(bits);
        if (bits == 8) {
            EXPECT_EQ(TableEntry(h, 17), (std::vector<uint8_t>{17, 17, 17, 0}));
        }
    }
}

TEST(MCImageTest, RawConstructorCopiesPixelsAndKeepsUnsupportedDepthsAsKindZero)
{
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
    MCImage image(pixels.data(), 3, 2, 8, false, 0, 0, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + 6), pixels);

    // At 12 bits the bytes per pixel come from whole-number division, 12 / 8 = 1, so the 3 by 2
    // picture still gets a 6-byte block and kind 0 instead of a refusal.
    MCImage odd(pixels.data(), 3, 2, 12, false, 0, 0, 0, 0);
    ASSERT_NE(odd.m_pBuffer, nullptr);
    EXPECT_EQ(odd.m_pBuffer->kind, 0);
    EXPECT_EQ(odd.m_pBuffer->pixelBytes, 6u);
    // Operations refuse the depth and leave the image as it was.
    ImageBuffer* before = odd.m_pBuffer;
    EXPECT_EQ(odd.ConvertToRgb24(), 0);
    // The same pointer means the refused conversion neither replaced nor freed the block, so the
    // caller may go on using the image.
    EXPECT_EQ(odd.m_pBuffer, before);
}

// Samples for the component constructor and the header it must find by scanning them, since this
// constructor takes no range argument.
struct ScanCase {
    const char* name;
    std::vector<uint16_t> values;
    int wantMinimum, wantMaximum, wantCentre, wantWidth;
};

class ComponentConstructorTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ComponentConstructorTest, ScansTheValueRange)
{
    const ScanCase& c = GetParam();
    // Lays the samples out as one row. Zero entries with null component tables select a plain
    // 16-bit grey image instead of an indexed one, and an empty list makes a picture of width 0.
    MCImage image(c.values.data(), int(c.values.size()), 1, 0, nullptr, nullptr, nullptr);
    const ImageBuffer* h = image.m_pBuffer;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, kImageKindGrey16);
    EXPECT_EQ(h->minimum, c.wantMinimum);
    EXPECT_EQ(h->maximum, c.wantMaximum);
    EXPECT_EQ(h->windowCentre, c.wantCentre);
    EXPECT_EQ(h->windowWidth, c.wantWidth);
    for (size_t i = 0; i < c.values.size(); ++i)
        EXPECT_EQ(Sample16(h, int(i), 0), c.values[i]);
}

// The scan follows the unsigned rule of the raw constructor: 3, 200 and 17 stay within a byte and
// give 0..255, while 300 and 400 keep their own range with centre 351 and width 101. Without
// samples there is nothing to scan, and the range is again 0..255.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentConstructorTest,
    testing::Values(ScanCase{"AllBelowByteRange", {3, 200, 17}, 0, 255, 128, 256},
                    ScanCase{"WideRange", {3000, 1000, 2000}, 1000, 3000, 2001, 2001},
                    ScanCase{"MaximumIs255", {100, 255}, 0, 255, 128, 256},
                    ScanCase{"NarrowAboveByte", {300, 400}, 300, 400, 351, 101},
                    ScanCase{"NoPixels", {}, 0, 255, 128, 256}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(MCImageTest, ComponentConstructorWithEntriesBuildsAnIndexedImage)
{
    const uint16_t values[] = {0, 1, 2, 1};
    const uint8_t red[] = {10, 20, 30}, green[] = {11, 21, 31}, blue[] = {12, 22, 32};
    MCImage image(values, 2, 2, 3, red, green, blue);
    const ImageBuffer* h = image.m_pBuffer;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, kImageKindIndexed16);
    EXPECT_EQ(h->paletteEntries, 3u);
    EXPECT_EQ(h->windowCentre, 128);
    EXPECT_EQ(h->windowWidth, 256);
    // With a colour table the samples are indices, not intensities, so their range is not scanned:
    // minimum and maximum stay 0 although the values run from 0 to 2.
    EXPECT_EQ(h->minimum, 0);
    EXPECT_EQ(h->maximum, 0);
    EXPECT_EQ(TableEntry(h, 2), (std::vector<uint8_t>{30, 31, 32, 0}));
    // Three entries of four bytes put 12 bytes of table between header and pixels, so the pixel
    // offset depends on the entry count and is not a constant.
    EXPECT_EQ(MCImage::GetPixelOffset(h), int64_t(sizeof(ImageBuffer)) + 12);
    EXPECT_EQ(Sample16(h, 1, 1), 1);
    EXPECT_TRUE(image.HasColorPalette());
}

TEST(MCImageTest, PlatformPictureBecomesRgb24)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(10, 20, 30, 255));
    picture.setPixel(1, 0, qRgba(200, 100, 50, 255));
    MCImage image(picture);
    const ImageBuffer* h = image.m_pBuffer;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->bits, 24);
    EXPECT_EQ(h->kind, kImageKindRgb24);
    EXPECT_EQ(h->windowCentre, 128);
    EXPECT_EQ(h->windowWidth, 256);
    // The bytes come out in red, green, blue order whatever order the 32-bit source pixels use in
    // memory, and the alpha value is dropped.
    EXPECT_EQ(std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + 6),
              (std::vector<uint8_t>{10, 20, 30, 200, 100, 50}));

    // Braces are needed here: with parentheses the line would declare a function. A null picture
    // leaves the image without a block, and the accessors must then answer 0 or null.
    MCImage empty{QImage()};
    EXPECT_EQ(empty.m_pBuffer, nullptr);
    EXPECT_EQ(empty.m_nBufferSize, 0);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetPixels(), nullptr);
}

// The grey level of one colour through a grey conversion of a one-pixel picture (which builds
// the table when it is the first to need it).
int ConvertedGrey(uint8_t red, uint8_t green, uint8_t blue)
{
    const uint8_t pixel[3] = {red, green, blue};
    MCImage image(pixel, 1, 1, 24, false, 0, 0, 0, 0);
    // MonochromeBuffer hands over a new block that must be released with std::free, not delete,
    // hence the custom deleter.
    std::unique_ptr<ImageBuffer, decltype(&std::free)> grey(MCImage::MonochromeBuffer(image.m_pBuffer), &std::free);
    // No grey level is negative, so -1 marks a failed conversion and cannot match an expected
    // value.
    return grey ? MCImage::GetBufferPixels(grey.get())[0] : -1;
}

TEST(MCImageTest, GreyTableWeighsTheComponents)
{
    // Weights are 0.299, 0.587 and 0.114, rounded to nearest: (10, 20, 30) gives 2.99 + 11.74 +
    // 3.42 = 18.15, hence 18, and pure green gives 149.685, hence 150.
    struct { uint8_t r, g, b, grey; } cases[] = {
        {255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 29}, {0, 0, 0, 0},
        {10, 20, 30, 18}, {0, 36, 12, 22}};  // the last: a tie (22.5 exactly) that double arithmetic rounds down
    for (const auto& c : cases)
        EXPECT_EQ(ConvertedGrey(c.r, c.g, c.b), c.grey) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    // The conversions above must have built the table; the assertion stops the test here if they
    // did not, before the loops read it directly.
    ASSERT_TRUE(g_RgbToGreyTableBuilt.load());
    // Every entry against the definition, computed here the plain way.
    int64_t wrong = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                // The grouping and order of the additions are part of the definition. Double sums
                // depend on them, and a tie such as (0, 36, 12) could land on 23 instead of 22 if
                // the terms were regrouped.
                const double grey = std::trunc(((r * 0.299 + g * 0.587) + b * 0.114) + 0.5);
                const auto want = uint8_t(std::clamp(grey, 0.0, 255.0));
                // Mismatches are counted and checked once, because an expectation per entry could
                // print some 16.7 million failures.
                wrong += MCImage::TableGrey(uint8_t(r), uint8_t(g), uint8_t(b)) != want ? 1 : 0;
            }
    EXPECT_EQ(wrong, 0);
    // Equal components must map to themselves, so grey pixels survive the conversion unchanged
    // despite the rounding of three weighted terms.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(MCImage::TableGrey(uint8_t(v), uint8_t(v), uint8_t(v)), v);
}

// The checks below need a process whose table is not built yet: they run in a fresh one.
class GreyTableStartTest : public testing::Test {
protected:
    // The threadsafe style starts the test program again for the death-test statement instead of
    // just forking. A forked child would inherit a table that an earlier test had built in this
    // process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GreyTableStartTest, GreyImagesNeverBuildTheTable)
{
    // The child reports through its exit code: 1 if making, copying, adopting or windowing these
    // images built the table, 0 otherwise. The 24-bit image is included because merely creating a
    // colour picture must not build it either. The empty pattern accepts any error output.
    EXPECT_EXIT(
        {
            MCImage grey16(nullptr, 4, 4, 16, false, 0, 4095, 0, 0);
            MCImage grey8(nullptr, 4, 4, 8, false, 0, 0, 0, 0);
            MCImage copy(grey16);
            MCImage adopted(MCImage::CreateGrey16Buffer(4, 4));
            MCImage colour(nullptr, 4, 4, 24, false, 0, 0, 0, 0);
            std::free(MCImage::WindowToGrey8Buffer(grey16.m_pBuffer));
            std::exit(g_RgbToGreyTableBuilt.load() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// The first conversions run at once on several threads and inside a parallel loop (whose
// waiting threads could otherwise come back into the initialisation that is filling the table
// in parallel): every one sees the finished table.
TEST_F(GreyTableStartTest, FirstBuildIsSafeFromThreadsAndParallelLoops)
{
    // Four threads each run 64 conversions of pure red, which must give 76. A thread that read a
    // half-filled table would get another level and raise the counter. Exit code 0 needs both a
    // zero count and a table marked as built.
    EXPECT_EXIT(
        {
            std::atomic<int> wrong{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t)
                threads.emplace_back([&wrong] {
                    // The comparison adds 1 for a wrong level, and the -1 of a failed conversion
                    // counts as wrong too. The counter is atomic because the loop bodies run on
                    // several threads.
                    tbb::parallel_for(0, 64, [&wrong](int) { wrong += ConvertedGrey(255, 0, 0) != 76; });
                });
            for (auto& thread : threads)
                thread.join();
            std::exit(wrong.load() == 0 && g_RgbToGreyTableBuilt.load() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MCImageTest, LuminanceRoundsInSinglePrecisionAndCaps)
{
    // The primaries and white must agree with the levels expected of the grey table, so a caller
    // gets the same result for them by either route.
    EXPECT_EQ(MCImage::Luminance(255, 0, 0), 76);
    EXPECT_EQ(MCImage::Luminance(0, 255, 0), 150);
    EXPECT_EQ(MCImage::Luminance(0, 0, 255), 29);
    EXPECT_EQ(MCImage::Luminance(255, 255, 255), 255);
}

TEST(MCImageTest, CopyKeepsThePaletteIndexAdoptionResetsIt)
{
    MCImage original(nullptr, 2, 2, 16, false, 0, 4095, 0, 0);
    original.m_nPalette = 7;
    // Set straight in the block, so it shows below whether copying and adoption carry header
    // fields that no constructor argument supplies.
    original.m_pBuffer->pixelAspectRatio = 1.5;
    MCImage copy(original);
    EXPECT_EQ(copy.m_nPalette, 7);
    // A copy must own a separate block; with a shared one, both destructors would release the same
    // memory.
    ASSERT_NE(copy.m_pBuffer, original.m_pBuffer);
    EXPECT_EQ(copy.m_nBufferSize, original.m_nBufferSize);
    EXPECT_EQ(std::memcmp(copy.m_pBuffer, original.m_pBuffer, size_t(copy.m_nBufferSize)), 0);

    // DuplicateBuffer takes null when the size is not wanted. The new image takes over the
    // returned block, and since the palette index lives in the image and not in the block, it
    // starts at 0 again.
    MCImage adopted(MCImage::DuplicateBuffer(original.m_pBuffer, nullptr));
    EXPECT_EQ(adopted.m_nPalette, 0);
    EXPECT_EQ(adopted.m_pBuffer->pixelAspectRatio, 1.5);
    EXPECT_EQ(adopted.m_nBufferSize, original.m_nBufferSize);

    MCImage assigned;
    assigned = original;
    EXPECT_EQ(assigned.m_nPalette, 7);
    EXPECT_EQ(assigned.m_nBufferSize, original.m_nBufferSize);

    // The cast picks the constructor that adopts a block. Adopting null gives an empty image with
    // size 0.
    MCImage empty(static_cast<ImageBuffer*>(nullptr));
    EXPECT_EQ(empty.m_nBufferSize, 0);
    EXPECT_EQ(empty.m_nPalette, 0);
}

TEST(MCImageTest, ColourClassificationOfBuffers)
{
    MCImage grey8 = Indexed8(2, 1, {0, 1});
    // The second colour, (9, 9, 10), is off grey by a single step of blue, and that must be enough
    // for the image to count as colour.
    MCImage colour8 = Indexed8(2, 1, {0, 1}, {{0, 0, 0}, {9, 9, 10}});
    MCImage grey16 = Grey16(2, 1, {0, 1}, false, 0, 0);
    MCImage indexed16(nullptr, 2, 1, 16, false, 0, 0, 0, 0);
    // Just the kind is changed on a plain 16-bit image, yet it must then count as colour, indexed
    // and having a table. At this depth the kind field decides.
    indexed16.m_pBuffer->kind = kImageKindIndexed16;
    MCImage rgb24(nullptr, 1, 1, 24, false, 0, 0, 0, 0);
    MCImage rgb32(nullptr, 1, 1, 32, false, 0, 0, 0, 0);

    struct { const char* name; const ImageBuffer* buffer; bool colour, grey, table, indexed; } cases[] = {
        {"grey8", grey8.m_pBuffer, false, true, false, false},
        {"colour8", colour8.m_pBuffer, true, false, true, true},
        {"grey16", grey16.m_pBuffer, false, true, false, false},
        {"indexed16", indexed16.m_pBuffer, true, false, true, true},
        {"rgb24", rgb24.m_pBuffer, true, false, false, false},
        {"rgb32", rgb32.m_pBuffer, true, false, false, false},
        {"null", nullptr, false, false, false, false},
    };
    // Grey and colour exclude each other for real buffers, but null is neither, so code must not
    // take "not colour" to mean grey.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MCImage::IsColorBuffer(c.buffer), c.colour);
        EXPECT_EQ(MCImage::IsGreyBuffer(c.buffer), c.grey);
        EXPECT_EQ(MCImage::HasPaletteTable(c.buffer), c.table);
        EXPECT_EQ(MCImage::IsIndexedBuffer(c.buffer), c.indexed);
    }
    EXPECT_TRUE(colour8.HasColorPalette());
    EXPECT_FALSE(grey8.HasColorPalette());
    EXPECT_FALSE(rgb24.HasColorPalette());
}

TEST(MCImageTest, BufferHelpersAcceptNull)
{
    EXPECT_EQ(MCImage::GetBufferPixels(nullptr), nullptr);
    EXPECT_EQ(MCImage::GetBufferTable(nullptr), nullptr);
    EXPECT_EQ(MCImage::GetPixelOffset(nullptr), 0);
    EXPECT_EQ(MCImage::GetBufferSize(nullptr), 0);
    EXPECT_EQ(MCImage::GetRowBytes(nullptr), 0);
    // Starts at a nonzero value to show that a refused duplication still writes 0 to the size,
    // leaving the caller no stale number.
    int64_t size = 99;
    EXPECT_EQ(MCImage::DuplicateBuffer(nullptr, &size), nullptr);
    EXPECT_EQ(size, 0);
    uint8_t table[kPaletteTableBytes];
    EXPECT_FALSE(MCImage::CopyPaletteTable(nullptr, table));
    // There is no result to compare; the call just has to return without touching the null block.
    MCImage::UpdateMinMax(nullptr);
}

TEST(MCImageTest, LayoutOfTheBlock)
{
    MCImage rgb(nullptr, 5, 3, 24, false, 0, 0, 0, 0);
    // Five pixels of three bytes make 15, not rounded up to 16, so code that walks rows must step
    // by GetRowBytes and not assume alignment.
    EXPECT_EQ(MCImage::GetRowBytes(rgb.m_pBuffer), 15);
    EXPECT_EQ(MCImage::GetPixelOffset(rgb.m_pBuffer), int64_t(sizeof(ImageBuffer)));
    EXPECT_EQ(rgb.m_nBufferSize, int64_t(sizeof(ImageBuffer)) + 45);
    MCImage grey(nullptr, 5, 3, 8, false, 0, 0, 0, 0);
    // An 8-bit block holds 256 entries of four bytes before its pixels, which is the 1024 added
    // here; the 24-bit block above has no table.
    EXPECT_EQ(MCImage::GetPixelOffset(grey.m_pBuffer), int64_t(sizeof(ImageBuffer)) + 1024);
    EXPECT_EQ(grey.GetPixels(), reinterpret_cast<uint8_t*>(grey.m_pBuffer) + sizeof(ImageBuffer) + 1024);
}

// Samples are held as int so that one list type serves signed and unsigned cases; a nonzero entry
// count turns the buffer into one with a colour table.
struct MinMaxCase {
    const char* name;
    std::vector<int> samples;
    bool isSigned;
    uint32_t paletteEntries;
    int wantMinimum, wantMaximum;
};

class UpdateMinMaxTest : public testing::TestWithParam<MinMaxCase> {};

TEST_P(UpdateMinMaxTest, RescansSixteenBitSamples)
{
    const MinMaxCase& c = GetParam();
    BufferPtr buffer(imagebuffer::Allocate(int(c.samples.size()), 1, 16, c.paletteEntries));
    ASSERT_TRUE(buffer);
    buffer->isSigned = c.isSigned;
    for (size_t i = 0; i < c.samples.size(); ++i)
        imagebuffer::WriteSample16(MCImage::GetBufferPixels(buffer.get()) + i * 2, c.samples[i]);
    // Starts from an inverted, implausible range, so a rescan that leaves either field alone
    // cannot pass.
    buffer->minimum = 12345;
    buffer->maximum = -12345;
    MCImage::UpdateMinMax(buffer.get());
    EXPECT_EQ(buffer->minimum, c.wantMinimum);
    EXPECT_EQ(buffer->maximum, c.wantMaximum);
}

// Unsigned samples within a byte give 0..255, so 10 and 20 are reported as 0..255, but signed ones
// keep 10..20. With table entries the samples are not scanned, and 3000 and 1000 still give
// 0..255, as does a buffer without samples.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateMinMaxTest,
    testing::Values(MinMaxCase{"Wide", {3000, 1000}, false, 0, 1000, 3000},
                    MinMaxCase{"BelowByteRaisedTo255", {10, 20}, false, 0, 0, 255},
                    MinMaxCase{"NarrowAboveByte", {300, 400}, false, 0, 300, 400},
                    MinMaxCase{"Signed", {-5, 7}, true, 0, -5, 7},
                    MinMaxCase{"SignedBelowByteNotRaised", {10, 20}, true, 0, 10, 20},
                    MinMaxCase{"WithTable", {3000, 1000}, false, 4, 0, 255},
                    MinMaxCase{"NoSamples", {}, false, 0, 0, 255}),
    [](const testing::TestParamInfo<MinMaxCase>& info) { return std::string(info.param.name); });

TEST(MCImageTest, UpdateMinMaxOfOtherDepthsIsTheByteRange)
{
    MCImage rgb(nullptr, 1, 1, 24, false, 0, 0, 0, 0);
    // Wrong values are planted first so that the check proves both fields are written, not just
    // left as the constructor set them.
    rgb.m_pBuffer->minimum = 3;
    rgb.m_pBuffer->maximum = 4;
    MCImage::UpdateMinMax(rgb.m_pBuffer);
    EXPECT_EQ(rgb.m_pBuffer->minimum, 0);
    EXPECT_EQ(rgb.m_pBuffer->maximum, 255);
}

struct BlankCase {
    ImageBuffer* (*create)(int, int);
    HeaderWant want;
    int64_t tableBytes;
};

TEST(MCImageTest, BlankBuffers)
{
    // The 16-bit row expects zeros for window and range: a blank grey buffer leaves them for the
    // caller to fill, unlike the raw constructor, which widens an empty range to 0..255.
    const BlankCase cases[] = {
        {MCImage::CreateGrey8Buffer, {8, 0, 128, 256, 0, 255}, 1024},
        {MCImage::CreateGrey16Buffer, {16, 2, 0, 0, 0, 0}, 0},
        {MCImage::CreateRgb24Buffer, {24, 4, 128, 256, 0, 255}, 0},
        {MCImage::CreateRgb32Buffer, {32, 5, 128, 256, 0, 255}, 0},
    };
    for (const BlankCase& c : cases) {
        const int bits = c.want.bits;
        SCOPED_TRACE(bits);
        BufferPtr buffer(c.create(7, 3));
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->width, 7);
        EXPECT_EQ(buffer->height, 3);
        ExpectHeader(buffer.get(), c.want);
        EXPECT_EQ(buffer->pixelBytes, uint32_t(7 * 3 * bits / 8));
        EXPECT_EQ(buffer->pixelAspectRatio, 0.0);
        EXPECT_EQ(MCImage::GetPaletteTableBytes(buffer.get()), c.tableBytes);
        const uint8_t* pixels = MCImage::GetBufferPixels(buffer.get());
        for (uint32_t i = 0; i < buffer->pixelBytes; ++i)
            ASSERT_EQ(pixels[i], 0);

        // CreateBlankImage chooses the layout from the depth alone, so its size must match that of
        // the buffer made by the creator for that depth.
        std::unique_ptr<MCImage> image(CreateBlankImage(7, 3, bits));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->m_pBuffer->bits, bits);
        EXPECT_EQ(image->m_nBufferSize, MCImage::GetBufferSize(buffer.get()));
    }
    BufferPtr grey(MCImage::CreateGrey8Buffer(1, 1));
    EXPECT_EQ(grey->paletteEntries, 256u);
    EXPECT_EQ(TableEntry(grey.get(), 77), (std::vector<uint8_t>{77, 77, 77, 0}));
    // An unsupported depth yields no image at all here, whereas the raw constructor still makes a
    // block for 12 bits.
    EXPECT_EQ(CreateBlankImage(2, 2, 12), nullptr);
}

// Sizes whose 32-bit products would wrap, or whose area exceeds the cap, are refused.
TEST(MCImageTest, RefusesNegativeAndOversizedDimensions)
{
    // 46341 squared is 2147488281, just past the signed 32-bit limit, and 65536 squared wraps to 0
    // in 32 bits. 32768 by 32769 is 1073774592, which still fits, so for 8-bit pixels it is the
    // area cap that must refuse it.
    struct { int width, height; } sizes[] = {
        {-1, 5}, {5, -1}, {46341, 46341}, {65536, 65536}, {32768, 32769}, {INT32_MAX, INT32_MAX}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        // The wrapper frees the block if one is made after all, so a failing case does not leak.
        EXPECT_EQ(BufferPtr(MCImage::CreateGrey8Buffer(s.width, s.height)), nullptr);
        EXPECT_EQ(BufferPtr(MCImage::CreateGrey16Buffer(s.width, s.height)), nullptr);
        EXPECT_EQ(BufferPtr(MCImage::CreateRgb24Buffer(s.width, s.height)), nullptr);
        EXPECT_EQ(BufferPtr(MCImage::CreateRgb32Buffer(s.width, s.height)), nullptr);
        EXPECT_EQ(MCImage(nullptr, s.width, s.height, 32, false, 0, 0, 0, 0).m_pBuffer, nullptr);
        // A single sample stands behind sizes that claim far more, so the constructor must refuse
        // before it scans or copies the values.
        const uint16_t sample = 0;
        EXPECT_EQ(MCImage(&sample, s.width, s.height, 0, nullptr, nullptr, nullptr).m_pBuffer, nullptr);
    }
    // A colour table beyond one entry per 16-bit value is refused too.
    EXPECT_EQ(BufferPtr(imagebuffer::Allocate(1, 1, 16, int64_t(kMaxPaletteEntries) + 1)), nullptr);
    // An empty picture is a valid block.
    BufferPtr empty(MCImage::CreateRgb24Buffer(0, 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pixelBytes, 0u);
}

TEST(MCImageTest, CopyPaletteTableOnlyFromEightBits)
{
    MCImage colour8 = Indexed8(1, 1, {0}, {{1, 2, 3}});
    uint8_t table[kPaletteTableBytes] = {};
    ASSERT_TRUE(MCImage::CopyPaletteTable(colour8.m_pBuffer, table));
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[2], 3);
    // Byte 20 starts entry 5. Indexed8 was given one colour, and the entries beyond it keep the
    // grey ramp, so entry 5 reads 5.
    EXPECT_EQ(table[5 * 4], 5);
    MCImage grey16 = Grey16(1, 1, {0}, false, 0, 0);
    EXPECT_FALSE(MCImage::CopyPaletteTable(grey16.m_pBuffer, table));
}

TEST(MCImageTest, SetPaletteTableConvertsToEightBitsAndInstalls)
{
    uint8_t table[kPaletteTableBytes];
    // Descending bytes make entry 0 read 255, 254, 253, 252, which matches neither the grey ramp
    // nor a zeroed table, so the later comparison proves that the given table was installed.
    for (int i = 0; i < kPaletteTableBytes; ++i)
        table[i] = uint8_t(255 - i % 256);

    // A window of centre 2048 and width 4096 spans the whole 0..4095 range, so the conversion to 8
    // bits must send the two samples to the ends, 0 and 255.
    MCImage grey16 = Grey16(2, 1, {0, 4095}, false, 0, 4095, 2048, 4096);
    ASSERT_TRUE(grey16.SetPaletteTable(table));
    const ImageBuffer* h = grey16.m_pBuffer;
    EXPECT_EQ(h->bits, 8);
    EXPECT_EQ(Byte(h, 0, 0), 0);
    EXPECT_EQ(Byte(h, 1, 0), 255);
    EXPECT_EQ(std::memcmp(MCImage::GetBufferTable(h), table, kPaletteTableBytes), 0);
    EXPECT_EQ(grey16.m_nBufferSize, MCImage::GetBufferSize(h));

    MCImage rgb = Colour(2, 1, 24, {9, 9, 9, 200, 0, 0});
    ASSERT_TRUE(rgb.SetPaletteTable(table));
    EXPECT_EQ(rgb.m_pBuffer->kind, kImageKindIndexed8);
    EXPECT_EQ(Byte(rgb.m_pBuffer, 1, 0), 1);  // second colour in (red, green, blue) order

    MCImage odd(nullptr, 2, 2, 12, false, 0, 0, 0, 0);
    EXPECT_FALSE(odd.SetPaletteTable(table));
    // A failed conversion here drops the block, unlike the refused ConvertToRgb24, which keeps it.
    // After a false result the image is empty, and pointers taken from it earlier must not be
    // used.
    EXPECT_EQ(odd.m_pBuffer, nullptr);
    EXPECT_EQ(odd.m_nBufferSize, 0);
}

TEST(MCImageTest, BufferLikeTakesTableKindWindowAndSixteenBitFlags)
{
    MCImage colour8 = Indexed8(2, 2, {0, 1, 2, 3}, {{5, 6, 7}});
    colour8.m_pBuffer->inverted = 1;
    colour8.m_pBuffer->windowCentre = 40;
    colour8.m_pBuffer->windowWidth = 80;
    BufferPtr like8(MCImage::CreateBufferLike(colour8.m_pBuffer, 3, 1));
    ASSERT_TRUE(like8);
    EXPECT_EQ(TableEntry(like8.get(), 0), (std::vector<uint8_t>{5, 6, 7, 0}));
    // At 8 bits the window and table are carried over but the inverted flag is not, although the
    // source has it set.
    EXPECT_EQ(like8->inverted, 0);
    EXPECT_EQ(like8->windowCentre, 40);
    EXPECT_EQ(like8->windowWidth, 80);
    EXPECT_EQ(like8->pixelBytes, 3u);

    const uint16_t values[] = {0, 1};
    const uint8_t red[] = {1, 2}, green[] = {3, 4}, blue[] = {5, 6};
    MCImage indexed16(values, 2, 1, 2, red, green, blue);
    indexed16.m_pBuffer->isSigned = 1;
    indexed16.m_pBuffer->inverted = 1;
    BufferPtr like16(MCImage::CreateBufferLike(indexed16.m_pBuffer, 4, 5));
    ASSERT_TRUE(like16);
    EXPECT_EQ(like16->width, 4);
    EXPECT_EQ(like16->height, 5);
    // The new size rules the allocation: 4 * 5 samples of two bytes are 40, while the entry count
    // of 2 comes from the source.
    EXPECT_EQ(like16->pixelBytes, 40u);
    EXPECT_EQ(like16->paletteEntries, 2u);
    EXPECT_EQ(like16->kind, kImageKindIndexed16);
    // At 16 bits both flags are carried over, since the sign decides how the stored samples are
    // read.
    EXPECT_EQ(like16->isSigned, 1);
    EXPECT_EQ(like16->inverted, 1);
    EXPECT_EQ(TableEntry(like16.get(), 1), (std::vector<uint8_t>{2, 4, 6, 0}));
    // The last sample of the larger picture is zero: the source lends its format, not its pixels.
    EXPECT_EQ(Sample16(like16.get(), 3, 4), 0);
}

} // namespace
