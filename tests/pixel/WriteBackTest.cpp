// Frame images written back into pixel data: the native frame builders, the palette tables, the
// whole-element rebuild, the one-frame re-encoding with its offset table, the frame image
// hand-over and saving, which must leave frames the user did not edit as they were stored.
#include "WriteBackFixtures.h"

#include "pixel/MCImage.h"
#include "pixel/PixelWriteBack.h"

#include <gtest/gtest.h>

#include <functional>

using namespace writeback;

namespace {

// The array must hold width times height bytes, one per pixel with no row padding. The value range
// 0 to 255 and the window 128/256 cover every 8-bit value, so tests can compare pixel bytes
// directly.
MCImage Grey8(int width, int height, const QByteArray& pixels)
{
    return MCImage(pixels.constData(), width, height, 8, false, 0, 255, 128, 256);
}

// Words turns each value into two bytes, low byte first. The range reaches 65535, so a test can
// hand over a value such as 0x123 and expect exactly that number in the stored frame.
MCImage FullRangeGrey16(int width, int height, const std::vector<int>& values)
{
    const QByteArray bytes = Words(values);
    return MCImage(bytes.constData(), width, height, 16, false, 0, 65535, 32768, 65536);
}

// With 24 bits the bytes are interleaved as red, green, blue for each pixel, so width times height
// times 3 bytes are needed.
MCImage Colour(int width, int height, int bits, const QByteArray& bytes)
{
    return MCImage(bytes.constData(), width, height, uint8_t(bits), false, 0, 255, 128, 256);
}

using FrameImageBuilder = bool (*)(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData);

// The bytes are copied out of the element, so a result can still be compared after the element has
// been rebuilt or released.
QByteArray FrameBytes(const CDicomTag7FE0& pixelData, uint32_t frame)
{
    return QByteArray(reinterpret_cast<const char*>(pixelData.GetFrameData(frame)), int(pixelData.GetFrameSize(frame)));
}

// A missing element and one that is not a CDicomTag7FE0 both give an empty array, so a test
// comparing bytes or sizes fails with a message instead of reading through a null pointer.
QByteArray StoredFrame(const CDicomHeader& header, uint32_t frame)
{
    const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(header.FindTag(0x7FE0, 0x0010));
    return pixelData ? FrameBytes(*pixelData, frame) : QByteArray();
}

// Every element of the groups a pixel-data rebuild may change, tag and value bytes.
std::vector<std::pair<uint32_t, QByteArray>> PixelModuleElements(const CDicomHeader& header)
{
    // Group and element are joined into one key, so (0028,1201) becomes 0x00281201. The elements
    // stay in the order of m_Tags, which means that comparing two results also notices an element
    // that was added, removed or moved.
    std::vector<std::pair<uint32_t, QByteArray>> elements;
    for (const CDicomTag* tag : header.m_Tags)
        if (tag->m_nGroup == 0x0002 || tag->m_nGroup == 0x0028 || tag->m_nGroup == 0x7FE0)
            elements.emplace_back(uint32_t(tag->m_nGroup) << 16 | tag->m_nElement, ValueOf(tag));
    return elements;
}

// Bytes rise by 7 and wrap at 256; seed 1 starts 29, 36, 43. As 7 is odd, 256 bytes in a row hold
// each value once, and different small seeds give different frames, so a mixed-up frame shows.
QByteArray Gradient(int count, int seed)
{
    return Bytes(count, [seed](int i) { return (i * 7 + seed * 29) & 0xFF; });
}

// Frame f is Gradient(count, f), which lets a test compute the expected bytes of a frame again
// instead of keeping them.
std::vector<QByteArray> GradientFrames(int frames, int count)
{
    std::vector<QByteArray> result;
    for (int f = 0; f < frames; ++f)
        result.push_back(Gradient(count, f));
    return result;
}

// The block made by SaveToMemory passes to WriteBlock, which frees it whether or not the file
// could be written. A failed save and a failed write both give an empty path.
QString SaveThroughMemory(CDicomFile& file, const QString& name)
{
    uint8_t* block = nullptr;
    uint64_t size = 0;
    if (!file.SaveToMemory(block, size))
        return {};
    return WriteBlock(name, block, size);
}

} // namespace

// --- Native frame builders

TEST(NativeFrameBuilderTest, TwelveBitsPackTwoPixelsIntoThreeBytes)
{
    struct Case {
        uint32_t columns;
        std::vector<int> values;
        QByteArray stored;
    };
    // Two 12-bit values share three bytes: 0x123 puts its low eight bits, 0x23, in the first byte
    // and its high digit 1 in the low half of the second. 0x456 adds its low digit 6 to the high
    // half, giving 0x61, and its remaining bits, 0x45, fill the third.
    const Case cases[] = {
        {2, {0x123, 0x456}, QByteArray("\x23\x61\x45", 3)},
        // An odd pixel count: the last pixel's high bits take the low half of a fifth byte.
        {3, {0x123, 0x456, 0x789}, QByteArray("\x23\x61\x45\x89\x07", 5)},
    };
    for (const Case& c : cases) {
        // The data set's own frame is all zeros, so the non-zero bytes expected below can only
        // come from the image.
        auto header = MakeNativeDataSet({.rows = 1, .columns = c.columns, .bitsAllocated = 12, .bitsStored = 12},
                          {QByteArray(c.stored.size(), 0)});
        MCImage image = FullRangeGrey16(int(c.columns), 1, c.values);
        CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
        ASSERT_TRUE(BuildMonochromeFrames(header.get(), {&image}, &pixelData)) << c.columns;
        EXPECT_EQ(FrameBytes(pixelData, 0), c.stored) << c.columns;
    }
}

TEST(NativeFrameBuilderTest, MonochromeNeedsEightTwelveOrSixteenBitsAllocated)
{
    MCImage image = Grey8(2, 2, QByteArray(4, 9));
    // The 16-byte frame is large enough for four pixels at each of these depths, even at 32 bits,
    // so it is the depth and not a short frame that has to cause the refusal.
    for (int bitsAllocated : {1, 10, 32}) {
        auto header = MakeNativeDataSet({.rows = 2, .columns = 2, .bitsAllocated = bitsAllocated, .bitsStored = 1},
                          {QByteArray(16, 0)});
        CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
        EXPECT_FALSE(BuildMonochromeFrames(header.get(), {&image}, &pixelData)) << bitsAllocated;
    }
    // No frames and no images is a valid build: it succeeds and leaves an element without frames.
    auto none = MakeNativeDataSet({.rows = 2, .columns = 2}, {});
    none->m_nFrames = 0;
    CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
    EXPECT_TRUE(BuildMonochromeFrames(none.get(), {}, &pixelData));
    EXPECT_EQ(pixelData.GetFrameCount(), 0u);
}

TEST(NativeFrameBuilderTest, PlanarRgbFrameHoldsTheRedThenGreenThenBluePlane)
{
    auto header = MakeNativeDataSet({.rows = 10, .columns = 10, .samples = 3, .planar = 1, .photometric = "RGB"},
                      {QByteArray(300, 0)});
    // Every pixel is (10, 20, 30). Sorting by plane therefore has to give 100 bytes of each value
    // in turn, while an interleaved result would repeat 10, 20, 30.
    MCImage image = Colour(10, 10, 24, Bytes(300, [](int i) { return 10 * (i % 3 + 1); }));
    CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
    ASSERT_TRUE(BuildRgbFrames(header.get(), {&image}, &pixelData));
    EXPECT_EQ(FrameBytes(pixelData, 0), QByteArray(100, 10) + QByteArray(100, 20) + QByteArray(100, 30));
    EXPECT_EQ(image.m_pBuffer->bits, 24) << "the builders work on a copy";
}

TEST(NativeFrameBuilderTest, ColourLayoutsHaveTheirFrameSizes)
{
    struct Case {
        const char* name;
        FrameImageBuilder builder;
        int samples;
        int bitsAllocated;
        uint32_t frameBytes;  // 0: refused
    };
    // The image has 4 x 2 = 8 pixels. Three samples take 24 bytes and four take 32; the 4:2:2
    // forms share the two colour samples between neighbouring pixels, which leaves two bytes a
    // pixel, or 16.
    const Case cases[] = {
        {"RGB", BuildRgbFrames, 3, 8, 24},
        {"ARGB", BuildArgbFrames, 4, 8, 32},
        {"CMYK", BuildCmykFrames, 4, 8, 32},
        {"YBR_FULL", BuildYbrFullFrames, 3, 8, 24},
        {"YBR_FULL_422", BuildYbrFull422Frames, 3, 8, 16},
        {"YBR_PARTIAL_422", BuildYbrPartial422Frames, 3, 8, 16},
        // Colour bytes under a 16-bit label would not read back.
        {"RGB 16", BuildRgbFrames, 3, 16, 0},
    };
    MCImage image = Colour(4, 2, 24, Gradient(24, 1));
    for (const Case& c : cases) {
        // The photometric interpretation stays at the layout's default in each case, so the layout
        // written is decided by the builder called and not by the data set's label.
        auto header = MakeNativeDataSet({.rows = 2, .columns = 4, .bitsAllocated = c.bitsAllocated, .samples = c.samples},
                          {QByteArray(int(c.frameBytes), 0)});
        CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
        EXPECT_EQ(c.builder(header.get(), {&image}, &pixelData), c.frameBytes != 0) << c.name;
        // For the refused case this also checks that no frame 0 was left behind in the element.
        EXPECT_EQ(pixelData.GetFrameSize(0), c.frameBytes) << c.name;
    }
}

TEST(NativeFrameBuilderTest, ImageOfAnotherSizeIsResizedToTheDataSet)
{
    auto header = MakeNativeDataSet({.rows = 4, .columns = 4}, {QByteArray(16, 0)});
    // All pixels are equal, so enlarging 2 x 2 to 4 x 4 gives 200 everywhere whichever way pixels
    // are interpolated.
    MCImage image = Grey8(2, 2, QByteArray(4, char(200)));
    CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
    ASSERT_TRUE(BuildMonochromeFrames(header.get(), {&image}, &pixelData));
    EXPECT_EQ(FrameBytes(pixelData, 0), QByteArray(16, char(200)));
}

TEST(NativeFrameBuilderTest, PaletteColourConvertsTheCallersImagesAndWritesTheTables)
{
    auto header = MakeNativeDataSet({.rows = 2, .columns = 2, .bitsAllocated = 16, .bitsStored = 16, .photometric = "PALETTE COLOR"},
                      {QByteArray(8, 0)});
    MCImage image = Grey8(2, 2, QByteArray("\x01\x02\x03\x04", 4));
    MCImage::GetBufferTable(image.m_pBuffer)[4 * 3] = 99;  // red of entry 3
    CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
    ASSERT_TRUE(BuildPaletteColorFrames(header.get(), {&image}, &pixelData));
    // Each index is widened from one byte to two with its value unchanged; scaling it to the
    // 16-bit range would point at other palette entries.
    EXPECT_EQ(FrameBytes(pixelData, 0), Words({1, 2, 3, 4}));
    EXPECT_EQ(image.m_pBuffer->bits, 16) << "indices of the data set's width, in the caller's image";
    // Entries are two bytes wide, so entry 3 starts at byte 6. The 8-bit colour 99 goes into the
    // high byte and the low byte is zero.
    EXPECT_EQ(ElementValue(*header, 0x0028, 0x1201).mid(6, 2), Words({99 << 8}));
}

// --- Palette tables

namespace {

// A PALETTE COLOR data set with 256-entry tables: red k, green 255 - k, blue 7, in 16-bit entries
// whose low bytes hold 0xAB (which an 8-bit colour table cannot say).
std::unique_ptr<CDicomFile> MakePaletteDataSet(int entryBits = 16)
{
    std::unique_ptr<CDicomFile> header =
        MakeNativeDataSet({.rows = 2, .columns = 2, .photometric = "PALETTE COLOR"}, {QByteArray(4, 0)});
    const std::function<int(int)> colours[3] = {[](int k) { return k; }, [](int k) { return 255 - k; },
                                                [](int) { return 7; }};
    for (uint16_t colour = 0; colour < 3; ++colour) {
        // The descriptor's three words are the number of entries, the first pixel value mapped and
        // the bits per entry. Colours 0, 1 and 2 use (0028,1101) to (0028,1103) here and
        // (0028,1201) to (0028,1203) for the data below.
        InsertValue(*header, 0x0028, uint16_t(0x1101 + colour), Words({256, 0, entryBits}));
        std::vector<int> entries;
        QByteArray bytes;
        for (int k = 0; k < 256; ++k) {
            entries.push_back(colours[colour](k) << 8 | 0xAB);
            bytes.append(char(colours[colour](k)));
        }
        // The same 256 colours take 512 bytes as 16-bit entries and 256 bytes as 8-bit ones. Red
        // entry 5 is 0x05AB in the first form and 0x05 in the second.
        InsertValue(*header, 0x0028, uint16_t(0x1201 + colour), entryBits == 16 ? Words(entries) : bytes);
    }
    InsertValue(*header, 0x0028, 0x1199, "1.2.3.4.99");
    // The tables were inserted after the data set had been built, so the header has to read its
    // palette fields from the elements now.
    header->ReadPaletteLut(header->m_Tags);
    return header;
}

// An 8-bit image whose colour table holds the data set's colours.
MCImage PaletteImage()
{
    MCImage image = Grey8(2, 2, QByteArray(4, 0));
    // Entries are four bytes apart, with red, green and blue in the first three; the fourth is
    // left as the image set it. The pixels are all index 0 because the palette tests look only at
    // the table.
    uint8_t* table = MCImage::GetBufferTable(image.m_pBuffer);
    for (int k = 0; k < 256; ++k) {
        table[4 * k] = uint8_t(k);
        table[4 * k + 1] = uint8_t(255 - k);
        table[4 * k + 2] = 7;
    }
    return image;
}

} // namespace

TEST(PaletteLutTest, TablesThatAlreadyGiveTheColoursStayUntouched)
{
    std::unique_ptr<CDicomFile> header = MakePaletteDataSet();
    const auto before = PixelModuleElements(*header);
    MCImage image = PaletteImage();
    EXPECT_TRUE(WritePaletteColorLuts(header.get(), &image));
    // The low bytes 0xAB are what makes this comparison telling: tables written again from 8-bit
    // colours would have zeros there, even though the colours shown would be the same.
    EXPECT_EQ(PixelModuleElements(*header), before);
}

TEST(PaletteLutTest, ChangedTableIsWrittenAgain)
{
    std::unique_ptr<CDicomFile> header = MakePaletteDataSet();
    MCImage image = PaletteImage();
    // Red of entry 5 goes from 5 to 200; this one difference is enough to have the tables written
    // again.
    MCImage::GetBufferTable(image.m_pBuffer)[4 * 5] = 200;
    ASSERT_TRUE(WritePaletteColorLuts(header.get(), &image));
    const QByteArray red = ElementValue(*header, 0x0028, 0x1201);
    ASSERT_EQ(red.size(), 512);
    EXPECT_EQ(red.mid(10, 2), Words({200 << 8}));
    // Entry 6 kept its colour but loses its low byte, from 0x06AB to 0x0600, since the whole table
    // is written from the image's 8-bit colours and not just the changed entry.
    EXPECT_EQ(red.mid(12, 2), Words({6 << 8}));
    EXPECT_EQ(ElementValue(*header, 0x0028, 0x1101), Words({256, 0, 16}));
    EXPECT_EQ(header->FindTag(0x0028, 0x1199), nullptr) << "the UID named the old palette";
    EXPECT_EQ(header->m_RedLutData.m_nLength, 512u) << "the pixel module follows the new tables";
}

TEST(PaletteLutTest, EightBitEntriesStayEightBits)
{
    std::unique_ptr<CDicomFile> header = MakePaletteDataSet(8);
    MCImage image = PaletteImage();
    // Offset 2 within an entry is blue, so entry 5 changes from 7 to 1. With one byte per entry it
    // is found at byte 5 of the blue table.
    MCImage::GetBufferTable(image.m_pBuffer)[4 * 5 + 2] = 1;
    ASSERT_TRUE(WritePaletteColorLuts(header.get(), &image));
    const QByteArray blue = ElementValue(*header, 0x0028, 0x1203);
    EXPECT_EQ(blue.size(), 256);
    EXPECT_EQ(blue[5], char(1));
    EXPECT_EQ(header->FindTag(0x0028, 0x1203)->GetTagVR(), QStringLiteral("OB"));
}

TEST(PaletteLutTest, MissingTablesAreWrittenWithSixteenBitEntries)
{
    auto header = MakeNativeDataSet({.rows = 2, .columns = 2, .photometric = "PALETTE COLOR"}, {QByteArray(4, 0)});
    MCImage image = PaletteImage();
    ASSERT_TRUE(WritePaletteColorLuts(header.get(), &image));
    for (uint16_t colour = 0; colour < 3; ++colour) {
        EXPECT_EQ(ElementValue(*header, 0x0028, uint16_t(0x1101 + colour)), Words({256, 0, 16}));
        EXPECT_EQ(ElementValue(*header, 0x0028, uint16_t(0x1201 + colour)).size(), 512);
        EXPECT_EQ(header->FindTag(0x0028, uint16_t(0x1201 + colour))->GetTagVR(), QStringLiteral("OW"));
    }
    // Green runs downwards as 255 - k, so entry 1, at byte 2, is 254. Checking green also shows
    // that the three tables are not copies of the red one.
    EXPECT_EQ(ElementValue(*header, 0x0028, 0x1202).mid(2, 2), Words({254 << 8}));
}

TEST(PaletteLutTest, OnlyPaletteColourDataSetsGetTables)
{
    auto header = MakeNativeDataSet({.rows = 2, .columns = 2}, {QByteArray(4, 0)});
    MCImage image = PaletteImage();
    EXPECT_FALSE(WritePaletteColorLuts(header.get(), &image));
    EXPECT_FALSE(WritePaletteColorLuts(header.get(), nullptr));
    // A refusal must not leave a table behind in a data set whose pixels are not palette indices.
    EXPECT_EQ(header->FindTag(0x0028, 0x1201), nullptr);
}

// --- Whole-element rebuild

TEST(CompressFramesTest, NativeTargetsAreStoredAsRgbArgbMonochromeOrPaletteColour)
{
    struct Case {
        const char* name;
        NativeImageLayout layout;
        int frameBytes;
        QByteArray photometric;
    };
    // The expected texts are the stored values, padded with a space to an even length. The frame
    // sizes are those of the source: the 4:2:2 frame has 8 pixels in 16 bytes and grows to 24
    // bytes once it is stored as RGB.
    const Case cases[] = {
        {"ybr422", {.rows = 2, .columns = 4, .samples = 3, .photometric = "YBR_FULL_422"}, 16, "RGB "},
        {"ybrfull", {.rows = 2, .columns = 2, .samples = 3, .photometric = "YBR_FULL"}, 12, "RGB "},
        {"cmyk", {.rows = 2, .columns = 2, .samples = 4, .photometric = "CMYK"}, 16, "ARGB"},
        {"mono1", {.rows = 2, .columns = 2, .photometric = "MONOCHROME1"}, 4, "MONOCHROME1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = WriteNativeFile(QString::fromLatin1(c.name) + ".dcm", c.layout, {Gradient(c.frameBytes, 3)});
        std::unique_ptr<CDicomFile> file = LoadDecoded(source);
        ASSERT_TRUE(file);
        // The images are copied before the rebuild, because they are the reference for what the
        // saved file has to show.
        const std::vector<QByteArray> shown = FramePixels(*file);
        ASSERT_TRUE(file->CompressFrames(file.get(), file->GetFrameImageList()));
        EXPECT_EQ(ElementValue(*file, 0x0028, 0x0004), c.photometric);
        // The sample count is read after the rebuild, so the size is checked against what the data
        // set now says about its pixels.
        const int samples = file->GetSamplesPerPixel();
        EXPECT_EQ(StoredFrame(*file, 0).size(), int(c.layout.rows * c.layout.columns) * samples);
        // What the viewer showed is what the saved file shows.
        std::unique_ptr<CDicomFile> saved = LoadDecoded(SaveThroughMemory(*file, QString::fromLatin1(c.name) + "_saved.dcm"));
        ASSERT_TRUE(saved);
        EXPECT_EQ(FramePixels(*saved), shown);
    }
}

TEST(CompressFramesTest, FailureLeavesTheDataSetAsItWas)
{
    const QString mono = WriteNativeFile("fail_mono.dcm", {.rows = 4, .columns = 4, .bitsAllocated = 16, .bitsStored = 11},
                                         GradientFrames(2, 32));
    const QString twoSamples = WriteNativeFile("fail_two.dcm", {.rows = 2, .columns = 2, .samples = 2}, {QByteArray(8, 1)});
    struct Case {
        const char* name;
        QString source;
        const char* syntax;
        bool dropImage;
    };
    // The failures come from different places: an image missing for the second frame, a bit depth
    // the encoder cannot take, a syntax without an encoder, and a sample count that no native
    // builder handles. The first one uses RLE so that only the missing image can stop it.
    const Case cases[] = {
        {"a frame without image", mono, kRle, true},
        {"no JPEG build for 11 bits", mono, kJpegLossless, false},
        {"JPEG-LS has no encoder", mono, kJpegLsLossless, false},
        {"two samples have no native form", twoSamples, kExplicitLittle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDicomFile> file = LoadDecoded(c.source);
        ASSERT_TRUE(file);
        if (c.dropImage) {
            file->DropFrameImage(1);
        }
        SetSyntax(*file, c.syntax);
        // The snapshot is taken after SetSyntax because it includes group 0002; taken earlier, the
        // new transfer syntax itself would count as a change.
        const auto before = PixelModuleElements(*file);
        EXPECT_FALSE(file->CompressFrames(file.get(), file->GetFrameImageList()));
        EXPECT_EQ(PixelModuleElements(*file), before);
        uint8_t* block = nullptr;
        uint64_t size = 0;
        // The data set now names a syntax for which no pixel data could be made, so saving has to
        // fail as well, and no block may be handed out that the caller would have to free.
        EXPECT_FALSE(file->SaveToMemory(block, size)) << "no file without its pixels";
        EXPECT_EQ(block, nullptr);
    }
}

// --- One frame re-encoded in place

namespace {

// The name becomes part of both the file names and the test name, so it has to be unique and made
// of letters, digits and underscores. The lossless flag chooses between an exact comparison and a
// signal-to-noise limit.
struct RecodeCase {
    const char* name;
    const char* syntax;
    bool lossless;
};

// The parameterised tests run under the name Syntaxes/RecodeFrameTest. The plain TESTs further
// down that use RecodeFrameTest as their suite name form a separate suite and get no parameter.
class RecodeFrameTest : public ::testing::TestWithParam<RecodeCase> {};

} // namespace

TEST_P(RecodeFrameTest, FrameTwoOfFiveChangesAloneAndTheOffsetTableFollows)
{
    const RecodeCase& c = GetParam();
    const QString source = WriteNativeFile(QString::fromLatin1(c.name) + "_five.dcm", {.rows = 16, .columns = 16},
                                           GradientFrames(5, 256));
    const QString encoded = EncodeFile(source, c.syntax, QString::fromLatin1(c.name) + "_five_enc.dcm");
    ASSERT_FALSE(encoded.isEmpty());
    // The pixel data is kept in memory because the test reads its fragments and RecodeFrame
    // replaces one of them; a file loaded with LoadDecoded has no pixel data element left to
    // change.
    std::unique_ptr<CDicomFile> file = LoadOnDemand(encoded, true);
    ASSERT_TRUE(file);
    const std::vector<QByteArray> before = Fragments(*file);
    ASSERT_EQ(before.size(), 5u);

    // Each row falls evenly from 255 to 120 in steps of 9. Such a smooth ramp survives the lossy
    // syntaxes well enough for the 30 dB limit below.
    const QByteArray edited = Bytes(256, [](int i) { return 255 - (i % 16) * 9; });
    MCImage image = Grey8(16, 16, edited);
    ASSERT_TRUE(file->RecodeFrame(2, &image));

    const std::vector<QByteArray> after = Fragments(*file);
    ASSERT_EQ(after.size(), 5u);
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(after[i], before[i]) << "fragment of frame " << i;
    EXPECT_NE(after[2], before[2]);
    EXPECT_EQ(after[2].size() % 2, 0);
    // Each offset counts the fragments before it plus 8 bytes of item header for each, so
    // fragments of 100 and 60 bytes put the following frames at 108 and 176. A frame that changes
    // its length therefore moves all later entries.
    const std::vector<uint32_t> table = OffsetTable(*file);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table, ExpectedOffsets(after));
    // Frame 3 is the first one behind the edited frame, so its offset has to move by exactly the
    // change in length of fragment 2, up or down.
    EXPECT_EQ(int64_t(table[3]) - ExpectedOffsets(before)[3], int64_t(after[2].size()) - before[2].size());

    // The saved file holds the new frame and the old ones.
    std::unique_ptr<CDicomFile> saved = LoadDecoded(SaveThroughMemory(*file, QString::fromLatin1(c.name) + "_five_saved.dcm"));
    ASSERT_TRUE(saved);
    // The untouched frames are compared with the encoded file and not with the source, since a
    // lossy syntax had already changed them before the edit.
    std::unique_ptr<CDicomFile> original = LoadDecoded(encoded);
    ASSERT_TRUE(original);
    for (uint32_t i : {0u, 1u, 3u, 4u})
        EXPECT_EQ(Pixels(saved->GetFrameImage(i)), Pixels(original->GetFrameImage(i))) << i;
    if (c.lossless)
        EXPECT_EQ(Pixels(saved->GetFrameImage(2)), edited);
    else
        EXPECT_GT(Psnr(Pixels(saved->GetFrameImage(2)), edited), 30.0);
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, RecodeFrameTest,
                         ::testing::Values(RecodeCase{"rle", kRle, true}, RecodeCase{"jpeg_lossless", kJpegLossless, true},
                                           RecodeCase{"jpeg_baseline", kJpegBaseline, false},
                                           RecodeCase{"j2k_lossless", kJpeg2000Lossless, true},
                                           RecodeCase{"j2k_lossy", kJpeg2000Lossy, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecodeRleFrameTest, RowsArePackBitsAndOddFragmentsArePadded)
{
    struct Case {
        QByteArray row;
        QByteArray segment;  // after the 64-byte header, padding included
    };
    // A control byte of 0xFF repeats the next byte twice, and a control byte n from 0 up is
    // followed by n + 1 literal bytes. So 07 07 05 becomes FF 07 and 00 05. The row 01 02 becomes
    // 01 01 02, three bytes, and needs a zero to reach an even length.
    const Case cases[] = {
        {QByteArray("\x07\x07\x05", 3), QByteArray("\xFF\x07\x00\x05", 4)},
        {QByteArray("\x01\x02", 2), QByteArray("\x01\x01\x02\x00", 4)},
        {QByteArray("\x09", 1), QByteArray("\x00\x09", 2)},
    };
    for (const Case& c : cases) {
        const int width = int(c.row.size());
        const QString name = QStringLiteral("rle_row_%1.dcm").arg(width);
        const QString encoded = EncodeFile(WriteNativeFile(name, {.rows = 1, .columns = uint32_t(width)}, {QByteArray(width, 0)}),
                                           kRle, QStringLiteral("enc_") + name);
        std::unique_ptr<CDicomFile> file = LoadOnDemand(encoded, true);
        ASSERT_TRUE(file);
        MCImage image = Grey8(width, 1, c.row);
        ASSERT_TRUE(file->RecodeFrame(0, &image));
        // The RLE header is sixteen 32-bit little-endian numbers: the count of segments, here 1,
        // and then their offsets. The only segment starts right behind the header, at 64, and
        // unused offsets are zero.
        QByteArray header(64, 0);
        header[0] = 1;
        header[4] = 64;
        ASSERT_EQ(Fragments(*file).size(), 1u);
        EXPECT_EQ(Fragments(*file)[0], header + c.segment) << width;
        EXPECT_EQ(Pixels(file->GetFrameImage(0)), c.row);
    }
}

TEST(RecodeFrameTest, FrameSpreadOverFragmentsBecomesOneFragment)
{
    const QString encoded = EncodeFile(WriteNativeFile("split.dcm", {.rows = 8, .columns = 8}, GradientFrames(2, 64)),
                                       kRle, "split_rle.dcm");
    std::unique_ptr<CDicomFile> file = LoadOnDemand(encoded, true);
    ASSERT_TRUE(file);
    // Frame 0 in two fragments, found through the offset table.
    CDicomTag* pixelData = file->FindTag(0x7FE0, 0x0010);
    const QByteArray whole = ValueOf(pixelData->m_Children[1]);
    // Fragments must have an even length, so the cut is rounded down to an even position: a
    // fragment of 70 bytes is split into 34 and 36.
    const int half = (whole.size() / 2) & ~1;
    auto* head = static_cast<uint8_t*>(std::malloc(size_t(half)));
    auto* tail = static_cast<uint8_t*>(std::malloc(size_t(whole.size() - half)));
    std::memcpy(head, whole.constData(), size_t(half));
    std::memcpy(tail, whole.constData() + half, size_t(whole.size() - half));
    pixelData->m_Children[1]->AttachValue(0, uint32_t(half), head);
    // The item goes straight into m_Children, so its parent is set by hand. Child 0 is the offset
    // table; after the insertion children 1 and 2 hold frame 0, and frame 1 has moved from child 2
    // to child 3.
    auto* second = new CDicomTag(0xFFFE, 0xE000);
    second->AttachValue(0, uint32_t(whole.size() - half), tail);
    second->m_pParent = pixelData;
    pixelData->m_Children.insert(pixelData->m_Children.begin() + 2, second);
    // The list names the child at which each frame starts. Without this step the table would still
    // have the offset from before the split, which lacks the 8 bytes of the additional item
    // header.
    ASSERT_TRUE(RewriteBasicOffsetTable(pixelData, std::vector<uint32_t>{1, 3}));
    const QByteArray frameOne = ValueOf(pixelData->m_Children[3]);
    ASSERT_EQ(Pixels(file->GetFrameImage(0)), Gradient(64, 0)) << "the split frame reads as one";
    file->ReleaseFrameImages();

    MCImage image = Grey8(8, 8, QByteArray(64, 42));
    ASSERT_TRUE(file->RecodeFrame(0, &image));
    const std::vector<QByteArray> fragments = Fragments(*file);
    // Fragments leaves out the offset table, so index 0 is the joined frame 0 and index 1 is frame
    // 1, whose bytes must be the same as before.
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_EQ(fragments[1], frameOne);
    EXPECT_EQ(OffsetTable(*file), ExpectedOffsets(fragments));
    EXPECT_EQ(Pixels(file->GetFrameImage(0)), QByteArray(64, 42));
    EXPECT_EQ(Pixels(file->GetFrameImage(1)), Gradient(64, 1));
}

TEST(RecodeFrameTest, NativeFrameKeepsItsPlaceAndSize)
{
    struct Case {
        const char* name;
        NativeImageLayout layout;
        int frameBytes;
        MCImage image;
    };
    // The frame sizes are 2 x 2 pixels at two bytes, or 8, and 6 x 1 pixels at two bytes, or 12.
    // Three bytes a pixel would need 18 in the second case and run past the frame's place.
    const Case cases[] = {
        // An 8-bit image into 16-bit frames is widened, never stored short.
        {"grey16", {.rows = 2, .columns = 2, .bitsAllocated = 16, .bitsStored = 16}, 8, Grey8(2, 2, QByteArray("\x01\x02\x03\x04", 4))},
        // 4:2:2 frames are two bytes a pixel; the converted layout must not spill over.
        {"ybr422", {.rows = 1, .columns = 6, .samples = 3, .photometric = "YBR_FULL_422"}, 12, Colour(6, 1, 24, QByteArray(18, char(128)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = WriteNativeFile(QString::fromLatin1(c.name) + "_native.dcm", c.layout,
                                               {Gradient(c.frameBytes, 1), Gradient(c.frameBytes, 2)});
        std::unique_ptr<CDicomFile> file = LoadOnDemand(source, true);
        ASSERT_TRUE(file);
        // RecodeFrame may convert the image it is given to the stored depth, so each case passes a
        // copy of its constant image.
        MCImage image = c.image;
        ASSERT_TRUE(file->RecodeFrame(1, &image));
        EXPECT_EQ(StoredFrame(*file, 0), Gradient(c.frameBytes, 1));
        EXPECT_EQ(StoredFrame(*file, 1).size(), c.frameBytes);
    }
    // This reads the file written by the first case of the loop above, so it has to come after it.
    // The edits in the loop were made in memory only, and the file still has its original frames.
    std::unique_ptr<CDicomFile> file = LoadOnDemand(TempPath("grey16_native.dcm"), true);
    MCImage image = Grey8(2, 2, QByteArray("\x01\x02\x03\x04", 4));
    ASSERT_TRUE(file->RecodeFrame(1, &image));
    EXPECT_EQ(StoredFrame(*file, 1), Words({1, 2, 3, 4}));
    EXPECT_EQ(image.m_pBuffer->bits, 16) << "the caller sees the stored depth";
}

TEST(RecodeFrameTest, MissingFramesAndSyntaxesWithoutEncoderAreRefused)
{
    const QString encoded = EncodeFile(WriteNativeFile("refuse.dcm", {.rows = 4, .columns = 4}, GradientFrames(2, 16)),
                                       kJpegLossless, "refuse_jpeg.dcm");
    std::unique_ptr<CDicomFile> file = LoadOnDemand(encoded, true);
    ASSERT_TRUE(file);
    MCImage image = Grey8(4, 4, QByteArray(16, 5));
    // Frames count from 0, so index 2 is one past the end of a two-frame file.
    EXPECT_FALSE(file->RecodeFrame(2, &image));
    EXPECT_FALSE(file->RecodeFrame(0, nullptr));
    const std::vector<QByteArray> before = Fragments(*file);
    // The stored frames stay JPEG while the data set now names a syntax without an encoder. The
    // refusal has to come before any fragment is touched.
    SetSyntax(*file, kJpegLsLossless);
    EXPECT_FALSE(file->RecodeFrame(0, &image));
    EXPECT_EQ(Fragments(*file), before);

    std::unique_ptr<CDicomFile> decoded = LoadDecoded(encoded);
    EXPECT_FALSE(decoded->RecodeFrame(0, &image)) << "decoded files hold no pixel data";
}

// --- Frame images handed over, and saving

TEST(SetFrameImageTest, DecodedFileTakesTheImageOver)
{
    std::unique_ptr<CDicomFile> file = LoadDecoded(WriteNativeFile("take.dcm", {.rows = 2, .columns = 2}, GradientFrames(2, 4)));
    ASSERT_TRUE(file);
    // A decoded file becomes the owner of the image and deletes it later, so it has to come from
    // new and must not be deleted here.
    auto* replacement = new MCImage(Grey8(2, 2, QByteArray(4, 3)));
    ASSERT_TRUE(file->SetFrameImage(1, replacement));
    EXPECT_EQ(file->PeekFrameImage(1), replacement);
    // Treating this as a replacement would delete the old image, which is the very one being set,
    // and leave the table pointing at freed memory.
    EXPECT_TRUE(file->SetFrameImage(1, replacement)) << "the same image again is no replacement";
    // This image is on the stack, which is fine only because a refused call does not take
    // ownership; the caller still has to dispose of an image that was not accepted.
    MCImage outside = Grey8(2, 2, QByteArray(4, 3));
    EXPECT_FALSE(file->SetFrameImage(2, &outside));
    EXPECT_EQ(Pixels(LoadDecoded(SaveThroughMemory(*file, "take_saved.dcm"))->GetFrameImage(1)), QByteArray(4, 3));
}

TEST(SetFrameImageTest, ImagesTakenOverAreLeftToTheirOwner)
{
    std::unique_ptr<CDicomFile> file = LoadDecoded(WriteNativeFile("taken.dcm", {.rows = 2, .columns = 2}, GradientFrames(2, 4)));
    ASSERT_TRUE(file);
    // As a series takes the images of a decoded file: the table goes on pointing at them.
    const std::unique_ptr<MCImage> first = file->TakeFrameImage(0);
    const std::unique_ptr<MCImage> second = file->TakeFrameImage(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(file->PeekFrameImage(1), second.get());
    EXPECT_EQ(file->TakeFrameImage(1), nullptr) << "an image is taken once";
    // The table still lists both images although the file no longer owns them, so these pointers
    // are valid only as long as the two unique_ptrs hold the images.
    EXPECT_EQ(file->GetFrameImageList(), (std::vector<MCImage*>{first.get(), second.get()}));
    auto* replacement = new MCImage(Grey8(2, 2, QByteArray(4, 3)));
    ASSERT_TRUE(file->SetFrameImage(0, replacement));
    EXPECT_EQ(file->PeekFrameImage(0), replacement);
    EXPECT_EQ(Pixels(first.get()), Gradient(4, 0)) << "the old image is still the owner's";
    file->Reset();  // deletes the replacement, and neither taken image
    EXPECT_EQ(Pixels(second.get()), Gradient(4, 1));
}

TEST(SetFrameImageTest, OnDemandFileWritesTheFrameIntoItsPixelData)
{
    // A single native frame left on disk by the memory-saving mode comes into memory to stay.
    std::unique_ptr<CDicomFile> file = LoadOnDemand(WriteNativeFile("ondemand.dcm", {.rows = 2, .columns = 2}, {Gradient(4, 1)}), false);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->FindTag(0x7FE0, 0x0010), nullptr);
    // An on-demand file encodes the image into its pixel data and does not keep it, so a stack
    // image can be passed here, unlike with a decoded file, which takes ownership.
    MCImage image = Grey8(2, 2, QByteArray("\x09\x08\x07\x06", 4));
    ASSERT_TRUE(file->SetFrameImage(0, &image));
    EXPECT_TRUE(file->m_bKeepPixelData);
    EXPECT_EQ(StoredFrame(*file, 0), QByteArray("\x09\x08\x07\x06", 4));
    EXPECT_EQ(file->PeekFrameImage(0), nullptr) << "the caller keeps its image";
    const QString saved = SaveThroughMemory(*file, "ondemand_saved.dcm");
    EXPECT_NE(file->FindTag(0x7FE0, 0x0010), nullptr) << "pixel data held in the data set stays";
    EXPECT_EQ(Pixels(LoadDecoded(saved)->GetFrameImage(0)), QByteArray("\x09\x08\x07\x06", 4));
}

TEST(SaveTest, UneditedLossyFramesKeepTheirStoredBytes)
{
    const QString encoded = EncodeFile(WriteNativeFile("lossy.dcm", {.rows = 16, .columns = 16}, GradientFrames(3, 256)),
                                       kJpegBaseline, "lossy_jpeg.dcm", 90);
    std::unique_ptr<CDicomFile> stored = LoadOnDemand(encoded, true);
    std::unique_ptr<CDicomFile> file = LoadDecoded(encoded);
    ASSERT_TRUE(stored && file);
    // The edit adds 40 and stops at 255, so 230 becomes 255 instead of wrapping to 14. The cast to
    // uint8_t below is needed because char can be signed and 200 would then count as -56.
    QByteArray brighter = Pixels(file->GetFrameImage(1));
    for (char& byte : brighter)
        byte = char(std::min(255, uint8_t(byte) + 40));
    ASSERT_TRUE(file->SetFrameImage(1, new MCImage(Grey8(16, 16, brighter))));

    std::unique_ptr<CDicomFile> saved = LoadOnDemand(SaveThroughMemory(*file, "lossy_saved.dcm"), true);
    ASSERT_TRUE(saved);
    // The reference is the fragments of the encoded file. Decoding frames 0 and 2 and compressing
    // them again would give other bytes and a further loss, which comparing the stored fragments
    // brings to light.
    const std::vector<QByteArray> before = Fragments(*stored);
    const std::vector<QByteArray> after = Fragments(*saved);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(OffsetTable(*saved), ExpectedOffsets(after));
    EXPECT_GT(Psnr(Pixels(saved->GetFrameImage(1)), brighter), 30.0);
}

TEST(SaveTest, PixelAspectResamplingIsNotWrittenBack)
{
    const QString source = WriteNativeFile("aspect.dcm", {.rows = 4, .columns = 4, .pixelAspect = "3\\2"}, GradientFrames(2, 16));
    std::unique_ptr<CDicomFile> file = LoadDecoded(source);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetFrameImage(0)->GetHeight(), 6) << "decoded with the aspect ratio applied";
    // The replacement has the displayed size, 4 wide and 6 high, or 24 bytes. The aspect ratio 3:2
    // stretches the four stored rows to six, and the save has to bring the image back to 4 x 4.
    ASSERT_TRUE(file->SetFrameImage(1, new MCImage(Grey8(4, 6, QByteArray(24, 77)))));
    std::unique_ptr<CDicomFile> saved = LoadOnDemand(SaveThroughMemory(*file, "aspect_saved.dcm"), true);
    ASSERT_TRUE(saved);
    EXPECT_EQ(StoredFrame(*saved, 0), Gradient(16, 0)) << "untouched frame as stored";
    EXPECT_EQ(StoredFrame(*saved, 1), QByteArray(16, 77)) << "edited frame at the data set's size";
    // A decoded file gets its pixel data element only for the duration of the save, whereas an
    // on-demand file that already holds one keeps it.
    EXPECT_EQ(file->FindTag(0x7FE0, 0x0010), nullptr) << "the rebuilt pixel data is dropped again";
}
