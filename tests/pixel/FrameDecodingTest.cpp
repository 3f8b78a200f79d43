/*
 * Checks how stored pixel data becomes frame images, from the arithmetic of value range and
 * display window up to files saved and loaded again. Most of the decoding tests build a file in
 * memory with MakeFile, add native frames or encapsulated fragments, set its mode flags and then
 * decode through GetFrameImage or DecodeAllFrames. What they compare is the image's buffer and the
 * range, window and frame count the file keeps beside it. The mode flags steer what happens to
 * images and pixel data, so tests that change them do so before the call that decodes. The
 * grouping tests work one level lower, on the fragments of the pixel data element.
 */
#include "FrameFileBuilder.h"

#include "pixel/DicomFile.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/FrameDecoder.h"
#include "pixel/MCImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using framefiles::Bytes;
using framefiles::ImageLayout;
using framefiles::MakeFile;
using framefiles::Words;
using testdata::Element;

namespace {

// Joins two bytes, low byte first, and lets the buffer's own isSigned decide how the word reads:
// bytes 30 F8 give 0xF830, which is 63536 unsigned and -2000 signed. The index is not checked, so
// it has to stay below width x height.
int Sample16(const MCImage& image, int index)
{
    const uint8_t* p = MCImage::GetBufferPixels(image.m_pBuffer) + index * 2;
    const auto word = uint16_t(p[0] | (p[1] << 8));
    return image.m_pBuffer->isSigned ? int(int16_t(word)) : int(word);
}

// Reads width x height samples in one run, so it fits 16-bit buffers with one sample a pixel and
// no gap between rows.
std::vector<int> Samples16(const MCImage& image)
{
    std::vector<int> values;
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
        values.push_back(Sample16(image, i));
    return values;
}

// The length comes from the buffer's pixelBytes and not from width and height, so comparing the
// result with a full list of pixels also checks the size the buffer claims.
std::vector<int> Bytes8(const MCImage& image)
{
    const uint8_t* p = MCImage::GetBufferPixels(image.m_pBuffer);
    return std::vector<int>(p, p + image.m_pBuffer->pixelBytes);
}

// An image that counts its destruction, to see who deletes frame images.
struct CountedImage : MCImage {
    // The counter is borrowed. Tests declare it ahead of the file and the images, so that it is
    // still there when the last image is destroyed.
    explicit CountedImage(int* deaths) : MCImage(CreateGrey8Buffer(2, 2)), m_pDeaths(deaths) {}
    ~CountedImage() override { ++*m_pDeaths; }
    int* m_pDeaths;
};

// Fields not set here keep the defaults of ImageLayout. A test that needs signed samples, another
// photometric interpretation or a compressed syntax changes the returned layout before it calls
// MakeFile.
ImageLayout Grey16(uint16_t columns, uint16_t rows, uint32_t frames = 1)
{
    ImageLayout layout;
    layout.columns = columns;
    layout.rows = rows;
    layout.bitsAllocated = 16;
    layout.frames = frames;
    return layout;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Window and range

TEST(FrameWindow, FromRange)
{
    // The range is given as max, then min, in the argument order of WindowFromRange. The table of
    // the 16-bit range test further down has min first.
    struct Case {
        const char* name;
        int32_t max, min;
        WindowSettings settings;
        CWindowState expected;
    };
    WindowSettings none;
    // A window is given in rescaled units and must be taken back to stored ones: (40 + 1024) / 1 =
    // 1064 for the centre, and 400 / 1 for the width, which the intercept does not touch.
    WindowSettings ct{true, 40, 400, true, 1, -1024};
    // The centre lies beyond the limits for 0 to 4095, so the middle of the range, 2047, replaces
    // it. The width of 400 is usable and stays.
    WindowSettings farCentre{true, 100000, 400, false, 1, 0};
    // Here the roles are swapped: the centre 2000 stays, while the width 10000 exceeds the limit
    // of 2 x 4096 = 8192 and falls back to the whole range, 4096.
    WindowSettings wide{true, 2000, 10000, false, 1, 0};
    // The slope divides both numbers: centre 1000 / 2 = 500, width 400 / 2 = 200.
    WindowSettings slope2{true, 1000, 400, true, 2, 0};
    WindowSettings slopeZero{true, 1000, 400, true, 0, 0};
    // Taking this centre to stored units gives about 1e309, more than a double can hold, and the
    // width becomes 2e18, more than an int32_t can hold. The limits therefore have to be applied
    // before the conversion to an integer, which is undefined for such values.
    WindowSettings hostile{true, 2000000000, 2000000000, true, 1e-9, -1e300};
    // The expected limits follow from the range: the centre may run from min to 2 x max, the width
    // from 0 to twice the number of values. For -1000 to 1000 that is 2001 values, so the centre
    // runs from -1000 to 2000 and the width up to 4002. A range as small as 3 to 40 is first
    // widened to 0 to 255, which gives 510 and 512.
    const Case cases[] = {
        {"8-bit without window", 255, 0, none, {127, 127, 0, 510, 256, 256, 0, 512}},
        {"small range widens to bytes", 40, 3, none, {127, 127, 0, 510, 256, 256, 0, 512}},
        {"CT window to stored units", 4095, 0, ct, {1064, 1064, 0, 8190, 400, 400, 0, 8192}},
        {"centre far outside", 4095, 0, farCentre, {2047, 2047, 0, 8190, 400, 400, 0, 8192}},
        {"width over twice the range", 4095, 0, wide, {2000, 2000, 0, 8190, 4096, 4096, 0, 8192}},
        {"signed range", 1000, -1000, none, {0, 0, -1000, 2000, 2001, 2001, 0, 4002}},
        {"slope 2", 4095, 0, slope2, {500, 500, 0, 8190, 200, 200, 0, 8192}},
        {"slope 0 is 1", 4095, 0, slopeZero, {1000, 1000, 0, 8190, 400, 400, 0, 8192}},
        {"hostile numbers stay in range", 4095, 0, hostile, {2047, 2047, 0, 8190, 4096, 4096, 0, 8192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CWindowState w = WindowFromRange(c.max, c.min, c.settings);
        EXPECT_EQ(w.m_nCenter, c.expected.m_nCenter);
        EXPECT_EQ(w.m_nDefaultCenter, c.expected.m_nDefaultCenter);
        EXPECT_EQ(w.m_nCenterMin, c.expected.m_nCenterMin);
        EXPECT_EQ(w.m_nCenterMax, c.expected.m_nCenterMax);
        EXPECT_EQ(w.m_nWidth, c.expected.m_nWidth);
        EXPECT_EQ(w.m_nDefaultWidth, c.expected.m_nDefaultWidth);
        EXPECT_EQ(w.m_nWidthMin, c.expected.m_nWidthMin);
        EXPECT_EQ(w.m_nWidthMax, c.expected.m_nWidthMax);
    }
}

// Covers the rules that turn 16-bit samples into a range: padding is left out, the file's smallest
// and largest values may narrow the result, and an unsigned range that ends at or below 255
// becomes 0 to 255. Signed ranges are not widened.
TEST(FrameWindow, Range16)
{
    struct Case {
        const char* name;
        std::vector<int> values;
        RangeSettings settings;
        int32_t min, max;
    };
    RangeSettings unsignedPlain;
    RangeSettings signedPlain;
    signedPlain.isSigned = true;
    RangeSettings signedPadding = signedPlain;
    signedPadding.padding = -2000;
    RangeSettings zeroPadding;
    // A padding of 0 is a real setting, different from having none: with it the zeros in {0, 0,
    // 600, 900} are skipped and the minimum is 600, while without it a 0 counts as a sample.
    zeroPadding.padding = 0;
    RangeSettings stale;
    // These limits cut the range and not the samples: a scan that finds 0 to 3000 reports 0 to
    // 1000.
    stale.smallest = 0;
    stale.largest = 1000;
    RangeSettings zeros;
    // A pair of zeros carries no information. Taken literally it would squeeze the range 0 to 3000
    // down to nothing, so the pair is passed over.
    zeros.smallest = 0;
    zeros.largest = 0;
    RangeSettings negativeUnsigned;
    // With the low limit at 65535 and the high one at 2000 the two cross. The result has to close
    // up at 2000 and must not come out with its minimum above its maximum.
    negativeUnsigned.smallest = -1;  // read as 65535
    negativeUnsigned.largest = 2000;
    // The cases near the ends of the number range guard the start values of a scan. If 65535 stood
    // for "no sample seen yet", a frame whose one real sample is 65535 would look like pure
    // padding. With no usable sample at all the answer is 0 to 0 for signed data and 0 to 255 for
    // unsigned data.
    const Case cases[] = {
        {"unsigned full", {0, 4095, 17}, unsignedPlain, 0, 4095},
        {"unsigned below 255 widens", {10, 100}, unsignedPlain, 0, 255},
        {"unsigned 255 starts at 0", {40, 255}, unsignedPlain, 0, 255},
        {"unsigned above bytes", {300, 500}, unsignedPlain, 300, 500},
        {"signed keeps its range", {-5, 3}, signedPlain, -5, 3},
        {"signed padding left out", {-2000, -1000, 500, -2000}, signedPadding, -1000, 500},
        {"zero padding left out", {0, 0, 600, 900}, zeroPadding, 600, 900},
        {"smallest and largest narrow", {0, 500, 3000}, stale, 0, 1000},
        {"zero smallest and largest ignored", {0, 500, 3000}, zeros, 0, 3000},
        {"negative limits of unsigned data", {0, 500, 3000}, negativeUnsigned, 2000, 2000},
        {"signed all padding", {-2000, -2000}, signedPadding, 0, 0},
        {"unsigned all padding", {0, 0}, zeroPadding, 0, 255},
        {"no samples", {}, unsignedPlain, 0, 255},
        {"signed extremes", {-32768, 32767, 0}, signedPlain, -32768, 32767},
        {"unsigned top value", {65535, 300}, unsignedPlain, 300, 65535},
        {"only the top value besides padding", {0, 65535, 0}, zeroPadding, 65535, 65535},
        {"signed padding beside the extremes", {-2000, 32767, -32768}, signedPadding, -32768, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast keeps the low 16 bits, so -2000 is stored as 0xF830 and 65535 as 0xFFFF. The
        // signedness comes from the settings alone.
        std::vector<uint16_t> words;
        for (int v : c.values)
            words.push_back(uint16_t(v));
        // The scan has to leave its input as it was. The copy is compared afterwards, which would
        // show padding or out-of-limit samples being overwritten.
        const std::vector<uint16_t> before = words;
        const PixelRange range = ScanRange16(words.data(), words.size(), c.settings);
        EXPECT_EQ(range.minimum, c.min);
        EXPECT_EQ(range.maximum, c.max);
        EXPECT_EQ(range.isSigned, c.settings.isSigned);
        EXPECT_EQ(words, before);
    }
}

// Frame-sized scans (whole vector blocks and a tail) against a plain one, both sample forms,
// with and without padding.
TEST(FrameWindow, Range16OfLongFramesMatchesAPlainScan)
{
    // Seven samples more than 512 x 512 = 262144, a power of two, so blocks of eight or more
    // samples cannot cover the whole array and some are left for the tail.
    std::vector<uint16_t> words(512 * 512 + 7);
    // A fixed seed gives the same samples on each run. The unsigned multiplication wraps by
    // definition, and the high half of the state is used because the low bits of such a generator
    // repeat after a short cycle. The samples lie from 1000 to 3999.
    uint32_t state = 12345;
    for (uint16_t& word : words) {
        state = state * 1103515245u + 12345u;
        word = uint16_t(1000 + (state >> 16) % 3000);
    }
    words[100] = 40;      // the smallest, inside the vector blocks
    words.back() = 4999;  // the largest, in the tail
    words[7] = 0xF830;    // padding (-2000) where it is the padding
    // The four rounds expect different ends. With padding, both sample forms give 40 to 4999.
    // Without it the word 0xF830 counts: unsigned it is the maximum, 63536, and signed it is the
    // minimum, -2000. The padding is set to -2000 even for unsigned samples, so it has to be
    // matched by its 16 bits and not by its signed value.
    for (const bool isSigned : {false, true}) {
        for (const bool padded : {false, true}) {
            RangeSettings settings;
            settings.isSigned = isSigned;
            if (padded)
                settings.padding = -2000;
            int32_t low = INT32_MAX;
            int32_t high = INT32_MIN;
            for (const uint16_t word : words) {
                if (padded && word == 0xF830)
                    continue;
                const int32_t v = isSigned ? int32_t(int16_t(word)) : int32_t(word);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            const PixelRange range = ScanRange16(words.data(), words.size(), settings);
            EXPECT_EQ(range.minimum, low) << isSigned << padded;
            EXPECT_EQ(range.maximum, high) << isSigned << padded;
            // The scan that copies on the way: the same range and the samples unchanged.
            std::vector<uint16_t> copy(words.size(), 0xABCD);
            // The target was filled with 0xABCD, a value that does not occur in the source, so a
            // block or a tail sample that was not copied shows up in the comparison.
            const PixelRange copied = CopyAndScanRange16(words.data(), copy.data(), words.size(), settings);
            EXPECT_EQ(copied.minimum, low);
            EXPECT_EQ(copied.maximum, high);
            EXPECT_TRUE(copy == words);
        }
    }
}

// For 8-bit data neither the samples nor the padding move the range: the smallest sample here is
// 7, and it is also the padding in the second round, yet the answer stays 0 to 255.
TEST(FrameWindow, EightBitRangeIsAlwaysTheByteRange)
{
    RangeSettings padded;
    padded.padding = 7;
    const uint8_t bytes[] = {7, 20, 30};
    for (const RangeSettings& settings : {RangeSettings{}, padded}) {
        const PixelRange range = ScanRange8(bytes, sizeof bytes, settings);
        EXPECT_EQ(range.minimum, 0);
        EXPECT_EQ(range.maximum, 255);
        EXPECT_FALSE(range.isSigned);
    }
}

// The VR settles the sign when it is US or SS. With another VR the length and the attribute
// decide: two bytes are unsigned for padding and for the largest value but signed for the
// smallest, and four bytes of padding are a signed 32-bit number. A length that fits no number,
// such as 3, gives no value.
TEST(FrameWindow, PixelValueAttributesByVrAndLength)
{
    struct Case {
        const char* name;
        uint16_t element;
        const char* vr;
        QByteArray bytes;
        // A pointer to member lets a single table drive the three getters, which share this
        // signature.
        bool (CDicomFile::*getter)(int&) const;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"padding US", 0x0120, "US", Words({0xF830}), &CDicomFile::GetPixelPaddingValue, 0xF830},
        {"padding SS", 0x0120, "SS", Words({-2000}), &CDicomFile::GetPixelPaddingValue, -2000},
        {"padding 2 bytes other VR", 0x0120, "OB", Words({0xF830}), &CDicomFile::GetPixelPaddingValue, 0xF830},
        {"padding 4 bytes", 0x0120, "OB", testdata::Numbers<int32_t>({-70000}), &CDicomFile::GetPixelPaddingValue, -70000},
        {"padding 3 bytes", 0x0120, "OB", QByteArray("\1\2\3", 3), &CDicomFile::GetPixelPaddingValue, std::nullopt},
        {"padding empty", 0x0120, "US", QByteArray(), &CDicomFile::GetPixelPaddingValue, std::nullopt},
        {"smallest 2 bytes other VR signed", 0x0106, "OB", Words({0xFFFE}), &CDicomFile::GetSmallestPixelValue, -2},
        {"smallest retired fallback", 0x0104, "US", Words({12}), &CDicomFile::GetSmallestPixelValue, 12},
        {"largest 2 bytes other VR unsigned", 0x0107, "OB", Words({0xFFFE}), &CDicomFile::GetLargestPixelValue, 0xFFFE},
        {"largest SS", 0x0107, "SS", Words({-3}), &CDicomFile::GetLargestPixelValue, -3},
        {"largest retired fallback", 0x0105, "US", Words({900}), &CDicomFile::GetLargestPixelValue, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDicomFile file;
        // The element made here is destroyed when the statement ends, so the file has to hold a
        // copy of its own.
        file.StoreTagCopy(std::unique_ptr<CDicomTag>(Element(0x0028, c.element, c.vr, c.bytes)).get());
        // None of the cases expects 12345, so a getter that returns true without writing its
        // result is caught.
        int value = 12345;
        ASSERT_EQ((file.*c.getter)(value), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(value, *c.expected);
        }
    }
    CDicomFile empty;
    int value = 0;
    EXPECT_FALSE(empty.GetPixelPaddingValue(value));
}

// ---------------------------------------------------------------------------------------------
// Depth and frame sizes

TEST(FrameDecoding, DisplayDepthAndFrameBufferSize)
{
    struct Case {
        uint16_t bitsAllocated;
        const char* photometric;
        uint16_t samples;
        int depth;
        uint64_t frameBytes;  // of a 4 x 4 frame
    };
    // Depth and frame size are separate answers. Twelve-bit samples are stored packed, 16 x 12 / 8
    // = 24 bytes, but shown at depth 16. RGB with 16 bits keeps depth 16 and takes 16 x 3 x 2 = 96
    // bytes. HSV counts as three samples even where the header says one, hence 48 bytes, and
    // sixteen 1-bit pixels fill 2 bytes.
    const Case cases[] = {
        {8, "MONOCHROME2", 1, 8, 16},  {8, "MONOCHROME1", 1, 8, 16},   {8, "PALETTE COLOR", 1, 8, 16},
        {8, "RGB", 3, 24, 48},         {8, "YBR_FULL", 3, 24, 48},     {8, "YBR_FULL_422", 3, 24, 48},
        {8, "ARGB", 4, 32, 64},        {8, "CMYK", 4, 32, 64},         {8, "HSV", 1, 24, 48},
        {12, "MONOCHROME2", 1, 16, 24}, {16, "MONOCHROME2", 1, 16, 32}, {16, "RGB", 3, 16, 96},
        {32, "MONOCHROME2", 1, 32, 64}, {1, "MONOCHROME2", 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.photometric) + " " + std::to_string(c.bitsAllocated));
        ImageLayout layout;
        layout.bitsAllocated = c.bitsAllocated;
        layout.photometric = c.photometric;
        layout.samples = c.samples;
        // The size is asked for in two ways, from GetFrameBufferSize and from the frame shape.
        // Both must agree, or a buffer would be made by one measure and filled by the other.
        const auto file = MakeFile(layout);
        EXPECT_EQ(FrameImageDepth(*file), c.depth);
        EXPECT_EQ(file->GetFrameBufferSize(), c.frameBytes);
        EXPECT_EQ(file->GetFrameShape().frameBytes, c.frameBytes);
    }
}

// Names are matched without regard to case. The JPEG2000 and JPEG-LS names also begin with JPEG,
// so a plain test for that prefix would send them to the wrong decoder.
TEST(FrameDecoding, CodecByCompressionName)
{
    struct Case {
        const char* name;
        FrameCodec codec;
    };
    const Case cases[] = {
        {"NONE", FrameCodec::Native},          {"unknown", FrameCodec::Native},
        {"RLE", FrameCodec::Rle},              {"jpeg", FrameCodec::Jpeg},
        {"JPEG Lossless", FrameCodec::Jpeg},   {"JPEG2000 Lossless", FrameCodec::Jpeg2000},
        {"JPEG2000 LOSSY", FrameCodec::Jpeg2000}, {"JPEG-LS Lossless", FrameCodec::Unsupported},
        {"JPEG-LS Lossy", FrameCodec::Unsupported}, {"", FrameCodec::Unsupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameCodecFor(c.name), c.codec) << c.name;
    // A missing name is accepted as input and answered with Unsupported, so callers need not test
    // the pointer first.
    EXPECT_EQ(FrameCodecFor(nullptr), FrameCodec::Unsupported);
}

// ---------------------------------------------------------------------------------------------
// Frame images

TEST(FrameDecoding, EightBitGreyFrame)
{
    // The default layout is one 4 x 4 frame of 8-bit grey, which is why sixteen values fill it and
    // frame 1 does not exist.
    auto file = MakeFile(ImageLayout{});
    const std::vector<int> pixels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 200};
    framefiles::AddNativeFrames(*file, {Bytes(pixels)});
    file->m_bOnDemand = true;
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(image->m_pBuffer->bits, 8);
    EXPECT_EQ(Bytes8(*image), pixels);
    EXPECT_EQ(image->m_pBuffer->minimum, 0);
    EXPECT_EQ(image->m_pBuffer->maximum, 255);
    // The range is the byte range whatever the samples are, so without a window in the header the
    // centre is 255 / 2 = 127 and the width 256.
    EXPECT_EQ(image->m_pBuffer->windowCentre, 127);
    EXPECT_EQ(image->m_pBuffer->windowWidth, 256);
    EXPECT_EQ(image->m_pBuffer->inverted, 0);
    // Decoding a frame also leaves its range and window in the file itself, so these fields
    // describe the frame decoded last.
    EXPECT_EQ(file->m_nMinValue, 0);
    EXPECT_EQ(file->m_nMaxValue, 255);
    EXPECT_EQ(file->m_Window.m_nCenterMax, 510);
    EXPECT_EQ(file->m_Window.m_nWidthMax, 512);
    EXPECT_EQ(file->GetFrameImage(0), image);  // cached
    EXPECT_EQ(file->GetFrameImage(1), nullptr);
}

TEST(FrameDecoding, SixteenBitCtFrameTakesItsWindowInStoredUnits)
{
    // The elements are, in order, window centre, window width, rescale intercept and rescale
    // slope. The centre becomes (40 + 1024) / 1 = 1064 in stored units, and both the buffer and
    // the file must hold that number.
    auto file = MakeFile(Grey16(2, 2), {testdata::Text(0x0028, 0x1050, "DS", "40"), testdata::Text(0x0028, 0x1051, "DS", "400"),
                                        testdata::Text(0x0028, 0x1052, "DS", "-1024"), testdata::Text(0x0028, 0x1053, "DS", "1")});
    framefiles::AddNativeFrames(*file, {Words({0, 1000, 2000, 4095})});
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(image->m_pBuffer->bits, 16);
    EXPECT_EQ(Samples16(*image), (std::vector<int>{0, 1000, 2000, 4095}));
    EXPECT_EQ(image->m_pBuffer->windowCentre, 1064);
    EXPECT_EQ(image->m_pBuffer->windowWidth, 400);
    EXPECT_EQ(image->m_pBuffer->minimum, 0);
    EXPECT_EQ(image->m_pBuffer->maximum, 4095);
    EXPECT_EQ(file->m_nMaxValue, 4095);
    EXPECT_EQ(file->m_Window.m_nCenter, 1064);
}

TEST(FrameDecoding, StaleSmallestAndLargestNeverChangeSamples)
{
    // The header claims a largest value of 1000 while one sample is 3000. The claim sets the
    // reported maximum, and the sample must come through as 3000.
    auto file = MakeFile(Grey16(2, 2), {Element(0x0028, 0x0106, "US", Words({0})),
                                        Element(0x0028, 0x0107, "US", Words({1000}))});
    framefiles::AddNativeFrames(*file, {Words({0, 500, 1000, 3000})});
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(Samples16(*image), (std::vector<int>{0, 500, 1000, 3000}));
    EXPECT_EQ(image->m_pBuffer->maximum, 1000);
}

TEST(FrameDecoding, SignedPaddingAndMonochrome1)
{
    // MONOCHROME1 is carried as the inverted flag, with the samples left as stored. The padding of
    // -2000 is skipped for the range, which becomes -100 to 300, but it stays in the pixels.
    ImageLayout layout = Grey16(2, 2);
    layout.pixelRepresentation = 1;
    layout.photometric = "MONOCHROME1";
    auto file = MakeFile(layout, {Element(0x0028, 0x0120, "SS", Words({-2000}))});
    framefiles::AddNativeFrames(*file, {Words({-2000, -100, 300, -2000})});
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(image->m_pBuffer->isSigned, 1);
    EXPECT_EQ(image->m_pBuffer->inverted, 1);
    EXPECT_EQ(image->m_pBuffer->minimum, -100);
    EXPECT_EQ(image->m_pBuffer->maximum, 300);
    EXPECT_EQ(Samples16(*image), (std::vector<int>{-2000, -100, 300, -2000}));
}

TEST(FrameDecoding, PackedTwelveBitFramesShowAsSixteenBitValues)
{
    ImageLayout layout;
    layout.columns = 2;
    layout.rows = 1;
    layout.bitsAllocated = 12;
    auto file = MakeFile(layout);
    // Two 12-bit pixels share three bytes. The first takes 0x34 and the low half of 0x12 above it,
    // giving 0x234. The second takes the high half of 0x12 below 0xAB, giving 0xAB1.
    framefiles::AddNativeFrames(*file, {Bytes({0x34, 0x12, 0xAB})});
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(image->m_pBuffer->bits, 16);
    EXPECT_EQ(Samples16(*image), (std::vector<int>{0x234, 0xAB1}));
}

TEST(FrameDecoding, BitsAllocatedWithoutRouteGiveNoImage)
{
    for (uint16_t bits : {uint16_t(32), uint16_t(1)}) {
        SCOPED_TRACE(bits);
        ImageLayout layout;
        layout.bitsAllocated = bits;
        auto file = MakeFile(layout);
        // The frame gets as many bytes as the file asks for, so the refusal comes from the bit
        // depth and not from missing data.
        framefiles::AddNativeFrames(*file, {QByteArray(int(file->GetFrameBufferSize()), '\x05')});
        EXPECT_EQ(file->GetFrameImage(0), nullptr);
        EXPECT_FALSE(file->DecodeFrame(0));
    }
}

TEST(FrameDecoding, ShortNativeFrameGivesNoImage)
{
    auto file = MakeFile(Grey16(4, 4));
    // A 4 x 4 frame of 16-bit samples needs 32 bytes and gets 6. The frame is refused as a whole
    // and not filled up.
    framefiles::AddNativeFrames(*file, {Words({1, 2, 3})});
    EXPECT_EQ(file->GetFrameImage(0), nullptr);
}

// A header may describe a frame far larger than any image (or than the machine's memory) over
// a few bytes of RLE data: no such frame is decoded, and nothing of its size is allocated
// (the sanitizer build would abort on the allocation).
TEST(FrameDecoding, FramesTooLargeForAnImageAreNotDecoded)
{
    struct Case {
        const char* name;
        uint16_t columns, rows, bits, samples;
    };
    // The first case asks for 65535 x 65535 x 3 x 2 bytes, nearly 26 thousand million, and the
    // second for 512 x 512 x 2 x 65535, over 34 thousand million. Neither fits in 32 bits, so the
    // size has to be worked out in a wider type before it is compared with a limit.
    const Case cases[] = {
        {"65535 x 65535 16-bit RGB", 65535, 65535, 16, 3},
        {"65535 samples a pixel", 512, 512, 16, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLayout layout = Grey16(c.columns, c.rows);
        layout.syntax = framefiles::kRle;
        layout.bitsAllocated = c.bits;
        layout.samples = c.samples;
        layout.photometric = c.samples == 3 ? "RGB" : "MONOCHROME2";
        auto file = MakeFile(layout);
        framefiles::AddFragments(*file, {}, {framefiles::RleFragment({QByteArray(4, 1)})});
        EXPECT_EQ(file->GetFrameImage(0), nullptr);
    }
}

TEST(FrameDecoding, PaletteColourTableHonoursFirstMappedValueAndEntryCount)
{
    // 200 entries from stored value 10: red = entry index, green = 255 - index, no blue table.
    QByteArray red;
    QByteArray green;
    for (int i = 0; i < 200; ++i) {
        red.append(char(i));
        green.append(char(255 - i));
    }
    ImageLayout layout;
    layout.photometric = "PALETTE COLOR";
    // Each descriptor holds the number of entries, the first stored value mapped and the bits of
    // an entry. Blue has a descriptor but no data, so its column is expected to be 0.
    auto file = MakeFile(layout, {Element(0x0028, 0x1101, "US", Words({200, 10, 8})),
                                Element(0x0028, 0x1102, "US", Words({200, 10, 8})),
                                Element(0x0028, 0x1103, "US", Words({200, 10, 8})),
                                Element(0x0028, 0x1201, "OW", red), Element(0x0028, 0x1202, "OW", green)});
    // The pixels do not matter here, since the test reads the colour table directly.
    framefiles::AddNativeFrames(*file, {QByteArray(16, '\0')});
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(image->m_nPalette, -1);
    const uint8_t* table = MCImage::GetBufferTable(image->m_pBuffer);
    ASSERT_NE(table, nullptr);
    struct Entry {
        int value, red, green;
    };
    // The entry used is the value minus 10, held within 0 to 199. Value 11 gives entry 1 and 209
    // gives entry 199, with green 255 - 199 = 56. Values 0 and 255 lie outside the mapped span and
    // take the first and the last entry.
    for (const Entry& e : {Entry{0, 0, 255}, Entry{10, 0, 255}, Entry{11, 1, 254}, Entry{209, 199, 56},
                           Entry{255, 199, 56}}) {
        SCOPED_TRACE(e.value);
        // An entry takes four bytes, with red, green and blue first in that order.
        EXPECT_EQ(table[e.value * 4 + 0], e.red);
        EXPECT_EQ(table[e.value * 4 + 1], e.green);
        EXPECT_EQ(table[e.value * 4 + 2], 0);
    }
}

TEST(FrameDecoding, SixteenBitPaletteFrameIsIndexed)
{
    // The largest index in the row is 2, so the table needs at least three entries. The byte read
    // at 2 x 4 is the red of that last one.
    auto file = framefiles::Palette16Row({1, 2});
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(image->m_pBuffer->kind, kImageKindIndexed16);
    EXPECT_GE(image->m_pBuffer->paletteEntries, 3u);
    EXPECT_EQ(MCImage::GetBufferTable(image->m_pBuffer)[2 * 4], 0xFF);
    EXPECT_EQ(file->m_Window.m_nCenter, 127);
}

// ---------------------------------------------------------------------------------------------
// Decoding every frame

namespace {

// A 16-bit file of `frames` frames whose frame f holds f * 100 + pixel index.
std::unique_ptr<CDicomFile> CountingFrames(uint32_t frames, std::vector<CDicomTag*> extra = {})
{
    auto file = MakeFile(Grey16(4, 3, frames), std::move(extra));
    std::vector<QByteArray> buffers;
    for (uint32_t f = 0; f < frames; ++f) {
        // The 300 keeps samples above 255, where an unsigned range is not widened to bytes. Frame
        // 0 runs from 300 to 311 and frame 36 from 3900 to 3911, so a frame's range tells which
        // frame it is.
        std::vector<int> values;
        for (int i = 0; i < 12; ++i)
            values.push_back(int(f) * 100 + i + 300);
        buffers.push_back(Words(values));
    }
    framefiles::AddNativeFrames(*file, buffers);
    return file;
}

} // namespace

TEST(FrameDecodingAll, ParallelDecodeMatchesOneByOne)
{
    const uint32_t frames = 37;
    auto all = CountingFrames(frames);
    auto single = CountingFrames(frames);
    // With this flag off, DecodeAllFrames leaves the pixel data element in place, as the last
    // check of the test confirms.
    all->m_bDecodeOnLoad = false;
    ASSERT_TRUE(all->DecodeAllFrames());
    single->m_bOnDemand = true;
    for (uint32_t f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        // PeekFrameImage hands back what is in the table without decoding, so it shows that
        // DecodeAllFrames did the work. GetFrameImage decodes when the entry is empty.
        const MCImage* a = all->PeekFrameImage(f);
        const MCImage* b = single->GetFrameImage(f);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(Samples16(*a), Samples16(*b));
        EXPECT_EQ(a->m_pBuffer->minimum, int(f) * 100 + 300);
    }
    // The file keeps the range and window of the last frame.
    EXPECT_EQ(all->m_nMinValue, int(frames - 1) * 100 + 300);
    // The frames decode in parallel and may finish in any order, yet the file has to end with the
    // values of frame 36, here 3911. The other file reaches the same state because its loop asks
    // for that frame last.
    EXPECT_EQ(all->m_nMaxValue, int(frames - 1) * 100 + 311);
    EXPECT_EQ(all->m_Window.m_nCenter, single->m_Window.m_nCenter);
    EXPECT_NE(all->FindTag(0x7FE0, 0x0010), nullptr);  // not in decode-on-load mode
}

TEST(FrameDecodingAll, DecodeOnLoadDropsPixelDataOnlyWhenEveryFrameDecodes)
{
    // The flag m_bDecodeOnLoad is already on in a file from MakeFile. In that mode the images
    // replace the pixel data, which may therefore go only once no frame needs it any more.
    auto complete = CountingFrames(3);
    ASSERT_TRUE(complete->DecodeAllFrames());
    EXPECT_EQ(complete->FindTag(0x7FE0, 0x0010), nullptr);
    EXPECT_TRUE(complete->m_bDecodeOnLoad);
    for (uint32_t f = 0; f < 3; ++f)
        EXPECT_NE(complete->PeekFrameImage(f), nullptr);

    // Frame 2 has no fragment: every image goes, the pixel data stays, frames decode on demand.
    ImageLayout layout;
    layout.frames = 3;
    layout.syntax = framefiles::kRle;
    auto partial = MakeFile(layout);
    const QByteArray plane(16, '\x09');
    framefiles::AddFragments(*partial, {}, {framefiles::RleFragment({plane}), framefiles::RleFragment({plane})});
    // A frame that cannot be decoded does not make the call fail. The outcome shows in the flags,
    // which now say that images are made on demand from pixel data that is kept.
    ASSERT_TRUE(partial->DecodeAllFrames());
    EXPECT_NE(partial->FindTag(0x7FE0, 0x0010), nullptr);
    EXPECT_FALSE(partial->m_bDecodeOnLoad);
    EXPECT_TRUE(partial->m_bOnDemand);
    EXPECT_TRUE(partial->m_bKeepPixelData);
    // Frame 0 had good data, so the empty entry shows that its image was dropped together with the
    // rest. Asking for frame 1 then decodes it again from the kept pixel data.
    EXPECT_EQ(partial->PeekFrameImage(0), nullptr);
    ASSERT_NE(partial->GetFrameImage(1), nullptr);
    EXPECT_EQ(Bytes8(*partial->GetFrameImage(1)), std::vector<int>(16, 9));
    EXPECT_EQ(partial->GetFrameImage(2), nullptr);
}

TEST(FrameDecodingAll, JpegLsFramesGetNoImageButTheLoadGoesOn)
{
    ImageLayout layout;
    layout.frames = 2;
    layout.syntax = framefiles::kJpegLsLossless;
    auto file = MakeFile(layout);
    // Each fragment holds just the start and end markers of a JPEG stream. The codec is
    // unsupported, so no frame gets an image, and the pixel data has to stay because nothing has
    // replaced it.
    framefiles::AddFragments(*file, {}, {QByteArray("\xFF\xD8\xFF\xD9", 4), QByteArray("\xFF\xD8\xFF\xD9", 4)});
    EXPECT_TRUE(file->DecodeAllFrames());
    EXPECT_EQ(file->GetFrameImage(0), nullptr);
    EXPECT_EQ(file->GetFrameImage(1), nullptr);
    EXPECT_TRUE(file->m_bOnDemand);
    EXPECT_NE(file->FindTag(0x7FE0, 0x0010), nullptr);
}

TEST(FrameDecodingAll, NoFramesKeepsThePixelData)
{
    // With no rows and no frames there is nothing to decode. The call still succeeds, but that
    // success must not be taken as leave to drop the pixel data.
    ImageLayout layout;
    layout.rows = 0;
    layout.frames = 0;
    auto file = MakeFile(layout);
    framefiles::AddNativeFrames(*file, {QByteArray(4, '\1')});
    ASSERT_EQ(file->m_nFrames, 0u);
    EXPECT_TRUE(file->DecodeAllFrames());
    EXPECT_NE(file->FindTag(0x7FE0, 0x0010), nullptr);
}

TEST(FrameDecodingAll, FirstFrameOnlyDecodesFrameZeroAndKeepsThePixelData)
{
    // The file is in decode-on-load mode, but two of its three frames are left undecoded, so the
    // pixel data must outlive the call.
    auto file = CountingFrames(3);
    file->m_bFirstFrameOnly = true;
    ASSERT_TRUE(file->DecodeAllFrames());
    EXPECT_NE(file->PeekFrameImage(0), nullptr);
    EXPECT_EQ(file->PeekFrameImage(1), nullptr);
    EXPECT_NE(file->FindTag(0x7FE0, 0x0010), nullptr);
}

// The ratio is vertical to horizontal pixel size, with a backslash between the two values. The
// frame is 4 x 3: a ratio of 2 to 1 doubles the height to 6 and 1 to 2 doubles the width to 8, so
// the image grows and no samples are dropped. The on-demand route leaves it at 4 x 3.
TEST(FrameDecodingAll, PixelAspectRatioResamplesOnlyTheBulkRoute)
{
    struct Case {
        const char* ratio;
        int width, height;
    };
    for (const Case& c : {Case{"2\\1", 4, 6}, Case{"1\\2", 8, 3}, Case{"1\\1", 4, 3}}) {
        SCOPED_TRACE(c.ratio);
        auto bulk = CountingFrames(1, {testdata::Text(0x0028, 0x0034, "IS", c.ratio)});
        bulk->m_bDecodeOnLoad = false;
        ASSERT_TRUE(bulk->DecodeAllFrames());
        ASSERT_NE(bulk->PeekFrameImage(0), nullptr);
        EXPECT_EQ(bulk->PeekFrameImage(0)->GetWidth(), c.width);
        EXPECT_EQ(bulk->PeekFrameImage(0)->GetHeight(), c.height);

        auto onDemand = CountingFrames(1, {testdata::Text(0x0028, 0x0034, "IS", c.ratio)});
        ASSERT_NE(onDemand->GetFrameImage(0), nullptr);
        EXPECT_EQ(onDemand->GetFrameImage(0)->GetWidth(), 4);
        EXPECT_EQ(onDemand->GetFrameImage(0)->GetHeight(), 3);
    }
}

TEST(FrameDecodingAll, JpegWithFewerFragmentsThanFramesGoesOnWithThoseItHolds)
{
    ImageLayout layout;
    layout.frames = 10;
    layout.syntax = framefiles::kJpegBaseline;
    auto file = MakeFile(layout);
    // Each of the five fragments has its start and end marker but no picture between them, so the
    // new count rests on the number of fragments. It must reach both m_nFrames and the Number of
    // Frames element, or a later read of the header would bring back 10.
    std::vector<QByteArray> fragments(5, QByteArray("\xFF\xD8\x00\x00\xFF\xD9", 6));
    framefiles::AddFragments(*file, {}, fragments);
    EXPECT_TRUE(file->DecodeAllFrames());
    EXPECT_EQ(file->m_nFrames, 5u);
    const CDicomTag* count = file->FindTag(0x0028, 0x0008);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetNumberFromText(), 5);
}

TEST(FrameDecodingAll, ReleaseAndResetDeleteOnlyOwnedImagesOfTheWholeTable)
{
    int deaths = 0;
    {
        auto file = CountingFrames(3);
        file->m_bOnDemand = true;
        // This puts a decoded image into entry 0, so the adoption that follows has to replace an
        // image and not merely fill an empty entry.
        ASSERT_NE(file->GetFrameImage(0), nullptr);
        for (uint32_t f = 0; f < 3; ++f)
            ASSERT_TRUE(file->AdoptFrameImage(f, std::make_unique<CountedImage>(&deaths)));
        EXPECT_FALSE(file->AdoptFrameImage(3, std::make_unique<CountedImage>(&deaths)));
        EXPECT_EQ(deaths, 1) << "an image for no entry is deleted";
        // The frame count may change after the table was made; the table keeps its size.
        file->m_nFrames = 1;
        // The count is 1 by now, but the table still has three entries. Reset has to go by the
        // table: three more deaths on top of the refused image make 4, while going by the count
        // would leave two images behind.
        file->Reset();
        EXPECT_EQ(deaths, 4);
        EXPECT_EQ(file->GetFrameTableSize(), 0u);
    }
    deaths = 0;
    auto file = CountingFrames(2);
    // This file is not in on-demand mode, which is what makes the entry keep pointing at an image
    // after it has been taken.
    ASSERT_NE(file->GetFrameImage(0), nullptr);
    ASSERT_TRUE(file->AdoptFrameImage(0, std::make_unique<CountedImage>(&deaths)));
    // Ownership moves to the caller while the entry keeps a plain pointer. The release that
    // follows must clear that pointer without deleting the image, or the unique_ptr would delete
    // it a second time.
    const std::unique_ptr<MCImage> kept = file->TakeFrameImage(0);
    EXPECT_EQ(file->PeekFrameImage(0), kept.get()) << "a decoded file still points at a taken image";
    file->ReleaseFrameImages();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(file->PeekFrameImage(0), nullptr);
    // Releasing the images also switches the mode: the pixel data is now the one source for them,
    // so it must be kept and frames decode on demand.
    EXPECT_TRUE(file->m_bOnDemand && file->m_bKeepPixelData && !file->m_bDecodeOnLoad);
    // On demand a taken image leaves its entry empty: the next request decodes again.
    const std::unique_ptr<MCImage> taken = file->TakeFrameImage(1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(file->PeekFrameImage(1), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Fragments to frames

namespace {

// The size counts the fill bytes without the marker. Size 4 with a marker gives 6 bytes, and size
// 3 with marker and pad byte gives 6 as well, the even length an item needs.
QByteArray Fragment(char fill, int size, bool endMarker, bool pad = false)
{
    QByteArray bytes(size, fill);
    if (endMarker) {
        bytes.append("\xFF\xD9", 2);
        if (pad)
            bytes.append('\0');
    }
    return bytes;
}

// Entries are 32-bit offsets counted from the first byte after the table's own item, so the first
// frame is expected at 0.
QByteArray OffsetTable(std::initializer_list<uint32_t> entries)
{
    return testdata::Numbers<uint32_t>(entries);
}

} // namespace

TEST(FragmentGrouping, FramesFromFragments)
{
    const QByteArray a = Fragment('a', 6, false);
    const QByteArray aEnd = Fragment('a', 4, true);
    const QByteArray bEnd = Fragment('b', 4, true);
    const QByteArray c = Fragment('c', 8, false);
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        const char* name;
        uint32_t frames;
        QByteArray table;
        std::vector<QByteArray> fragments;
        Ranges expected;
    };
    // An item is an 8-byte header and its value, so the third fragment begins at 14 + 14 = 28.
    const uint32_t second = 8 + 6 + 8 + 6;  // items of a and aEnd
    // The cases fix an order of rules. One frame takes everything, and as many fragments as frames
    // pair off. Otherwise the offset table is used if it starts at 0, rises and points at item
    // starts: 14 is the start of the second fragment and is accepted, 10 falls inside the first
    // and is not. Next come the end markers, where the last frame takes what remains if its marker
    // is missing. Failing all that, each frame gets one fragment and the surplus is left out.
    const Case cases[] = {
        {"one frame takes every fragment", 1, {}, {a, a, c}, {{1, 3}}},
        {"one fragment a frame", 3, {}, {a, c, a}, {{1, 1}, {2, 2}, {3, 3}}},
        {"fewer fragments than frames", 3, {}, {a, c}, {{1, 1}, {2, 2}}},
        {"by the offset table", 2, OffsetTable({0, second}), {a, aEnd, c, bEnd}, {{1, 2}, {3, 4}}},
        {"offset table wins over markers", 2, OffsetTable({0, 14}), {a, aEnd, c, bEnd}, {{1, 1}, {2, 4}}},
        {"by end markers", 2, {}, {a, aEnd, c, bEnd}, {{1, 2}, {3, 4}}},
        {"end marker before a pad byte", 2, {}, {a, Fragment('x', 3, true, true), bEnd}, {{1, 2}, {3, 3}}},
        {"offset table off a fragment start", 2, OffsetTable({0, 10}), {a, aEnd, c, bEnd}, {{1, 2}, {3, 4}}},
        {"offset table not from 0", 2, OffsetTable({4, second}), {aEnd, a, bEnd}, {{1, 1}, {2, 3}}},
        {"offset table out of order", 2, OffsetTable({second, 0}), {a, aEnd, bEnd}, {{1, 2}, {3, 3}}},
        {"last frame without its marker", 2, {}, {aEnd, a, c}, {{1, 1}, {2, 3}}},
        {"no way to group", 2, {}, {a, c, a}, {{1, 1}, {2, 2}}},
        {"more markers than frames", 2, {}, {aEnd, bEnd, aEnd}, {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDicomFile file;
        framefiles::AddFragments(file, c.table, c.fragments);
        // The first child of the pixel data element is the offset table, so fragment numbers in
        // the ranges start at 1 and both ends are inclusive.
        const CDicomTag* pixelData = file.FindTag(0x7FE0, 0x0010);
        const std::vector<FragmentRange> ranges = CFragmentGrouping::Group(pixelData, c.frames);
        Ranges got;
        for (const FragmentRange& r : ranges)
            got.emplace_back(r.first, r.last);
        EXPECT_EQ(got, c.expected);
        // The loop goes one past the last frame. FindFrame must agree with Group on every range
        // and report false for frames that got no fragments, as for the third frame when there are
        // two fragments.
        for (uint32_t f = 0; f <= c.frames; ++f) {
            FragmentRange range;
            const bool found = CFragmentGrouping::FindFrame(pixelData, c.frames, f, range);
            ASSERT_EQ(found, f < ranges.size()) << "frame " << f;
            if (found) {
                EXPECT_EQ(std::make_pair(range.first, range.last), c.expected[f]);
            }
        }
    }
    EXPECT_TRUE(CFragmentGrouping::Group(nullptr, 2).empty());
}

TEST(FragmentGrouping, StreamJoinsTheFragmentsOfAFrame)
{
    CDicomFile file;
    framefiles::AddFragments(file, {}, {QByteArray("ab"), QByteArray(), QByteArray("cdef")});
    const CDicomTag* pixelData = file.FindTag(0x7FE0, 0x0010);
    CFrameStream joined;
    // The empty item in the middle adds nothing and does not spoil the range, whereas the same
    // item asked for by itself is refused below.
    ASSERT_TRUE(joined.Assign(pixelData, FragmentRange{1, 3}));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(joined.Data()), qsizetype(joined.Size())), "abcdef");
    CFrameStream single;
    ASSERT_TRUE(single.Assign(pixelData, FragmentRange{3, 3}));
    // A single fragment is used where it lies, so the stream must not be used after the file that
    // holds the element has gone.
    EXPECT_EQ(single.Data(), pixelData->m_Children[3]->m_Data.m_pValue);  // no copy
    CFrameStream refused;
    EXPECT_FALSE(refused.Assign(pixelData, FragmentRange{2, 2}));  // a fragment without value
    EXPECT_FALSE(refused.Assign(pixelData, FragmentRange{3, 4}));  // past the last fragment
    EXPECT_FALSE(refused.Assign(pixelData, FragmentRange{0, 1}));  // the offset table
    EXPECT_TRUE(refused.IsEmpty());
}

TEST(FragmentGrouping, SplitRleFrameDecodesWhole)
{
    ImageLayout layout;
    layout.syntax = framefiles::kRle;
    auto file = MakeFile(layout);
    QByteArray plane;
    for (int i = 0; i < 16; ++i)
        plane.append(char(i * 3));
    const QByteArray fragment = framefiles::RleFragment({plane});
    // An RLE frame starts with a 64-byte header, and the cut at 40 falls inside it. Neither piece
    // can be decoded alone, so the image comes out right only if the two are joined before the
    // header is read.
    framefiles::AddFragments(*file, {}, {fragment.left(40), fragment.mid(40)});
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_NE(image, nullptr);
    std::vector<int> expected;
    for (int i = 0; i < 16; ++i)
        expected.push_back(i * 3);
    EXPECT_EQ(Bytes8(*image), expected);
}

// ---------------------------------------------------------------------------------------------
// The on-demand reload of a single native frame

TEST(FrameDecodingFiles, SingleNativeFrameIsReadAgainFromTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("one.dcm"));
    auto source = MakeFile(Grey16(2, 2));
    framefiles::AddNativeFrames(*source, {Words({5, 6, 7, 8})});
    ASSERT_TRUE(framefiles::Save(*source, path));

    CDicomFile file;
    // After this load the pixel data element is absent, so each request for the frame has to fetch
    // its bytes from the saved file, which must still be at its path.
    ASSERT_TRUE(file.LoadOnDemand(path, false));
    ASSERT_EQ(file.FindTag(0x7FE0, 0x0010), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const MCImage* image = file.GetFrameImage(0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Samples16(*image), (std::vector<int>{5, 6, 7, 8}));
        EXPECT_EQ(file.FindTag(0x7FE0, 0x0010), nullptr);
        // The samples 5 to 8 lie below 255, so the range is widened and the maximum is 255 and not
        // 8.
        EXPECT_EQ(file.m_nMaxValue, 255);
        file.ReleaseFrameImages();
        // ReleaseFrameImages turns m_bKeepPixelData on, so the flag is cleared after that call.
        // The second pass then reads the file again under the same conditions as the first.
        file.m_bKeepPixelData = false;
    }
}

// A file may declare far more frames than its pixel data holds. Every load goes on with those
// the data can supply (so no frame table of billions of entries is made), and keeps the
// declared count when the data holds it, even where only the first frame was read.
TEST(FrameDecodingFiles, DeclaredFramesBeyondThePixelDataAreNotCounted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    enum class Data { RleFragment, NativeWithoutRows, NoPixelData, NativeFrames };
    struct Case {
        const char* name;
        Data data;
        uint32_t declared;
        uint32_t counted;  // by every load
        uint32_t countedFirstFrame;
    };
    // Where the data cannot supply the declared frames the count drops to 1 and not to 0, even
    // with no pixel data at all. The last case is the opposite check: a true count of 3 must
    // survive.
    const Case cases[] = {
        {"RLE, one fragment", Data::RleFragment, 2000000000u, 1, 1},
        {"native without rows", Data::NativeWithoutRows, 2000000000u, 1, 1},
        {"no pixel data", Data::NoPixelData, 2000000000u, 1, 1},
        {"three native frames, three declared", Data::NativeFrames, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLayout layout = Grey16(2, 2, c.declared);
        if (c.data == Data::RleFragment)
            layout.syntax = framefiles::kRle;
        if (c.data == Data::NativeWithoutRows)
            layout.rows = 0;
        auto source = MakeFile(layout);
        switch (c.data) {
        case Data::RleFragment:
            // A 16-bit sample is stored as two byte planes, and a 2 x 2 frame has four pixels,
            // hence two planes of four bytes in one fragment.
            framefiles::AddFragments(*source, {}, {framefiles::RleFragment({QByteArray(4, 1), QByteArray(4, 2)})});
            break;
        case Data::NativeWithoutRows: framefiles::AddNativeFrames(*source, {QByteArray(8, 3)}); break;
        case Data::NoPixelData: break;
        case Data::NativeFrames:
            framefiles::AddNativeFrames(*source, {Words({1, 2, 3, 4}), Words({5, 6, 7, 8}), Words({9, 10, 11, 12})});
            break;
        }
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".dcm"));
        ASSERT_TRUE(framefiles::Save(*source, path));

        for (const bool decodeAll : {false, true}) {
            CDicomFile file;
            ASSERT_TRUE(file.Load(path, decodeAll)) << decodeAll;
            EXPECT_EQ(file.m_nFrames, c.counted) << decodeAll;
            // Called for its effect on the frame table. The image is not checked, since some of
            // these files hold no frame that can be decoded.
            file.GetFrameImage(0);
            EXPECT_LE(file.GetFrameTableSize(), c.counted) << decodeAll;
        }
        CDicomFile onDemand;
        ASSERT_TRUE(onDemand.LoadOnDemand(path, true));
        EXPECT_EQ(onDemand.m_nFrames, c.counted);
        // The count stays as it was set when the pixel module is read again.
        const CDicomTag* count = onDemand.FindTag(0x0028, 0x0008);
        ASSERT_NE(count, nullptr);
        // The corrected count must also stand in the element itself, or the next pass over the
        // header would restore the declared number.
        EXPECT_EQ(uint32_t(count->GetNumberFromText()), c.counted);
        CDicomFile first;
        ASSERT_TRUE(first.LoadFirstFrame(path));
        // For the file with three native frames this must still be 3: reading a single frame says
        // nothing against the others, so the shorter read must not lower the count.
        EXPECT_EQ(first.m_nFrames, c.countedFirstFrame);
    }
}
