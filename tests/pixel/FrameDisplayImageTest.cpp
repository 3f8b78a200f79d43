/*
 * Checks how stored pixel values become 24-bit pictures: the window arithmetic alone, then
 * full-size display images, then 128 x 128 thumbnails. Most tests build a small file in memory,
 * ask it for the picture of frame 0 and compare single pixels with levels worked out by hand. The
 * last test also saves its files and loads them back on demand, so the same rules are checked
 * through the disk path. Returned display images and thumbnails belong to the caller, hence the
 * unique_ptr around them.
 */
#include "FrameFileBuilder.h"

#include "pixel/DicomFile.h"
#include "pixel/BuiltinPalettes.h"
#include "pixel/FrameDisplayImage.h"
#include "pixel/MCImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using framefiles::ImageLayout;
using framefiles::MakeFile;
using framefiles::Words;
using testdata::Element;

namespace {

using Rgb = std::array<int, 3>;

// Reads three bytes per pixel from rows packed without padding, so the image must be 24-bit and
// the point inside it; nothing here checks either. The index is widened to 64 bits before
// multiplying.
Rgb PixelAt(const MCImage& image, int x, int y)
{
    const uint8_t* p = MCImage::GetBufferPixels(image.m_pBuffer) + (int64_t(y) * image.GetWidth() + x) * 3;
    return {p[0], p[1], p[2]};
}

Rgb Grey(int level)
{
    return {level, level, level};
}

// Leaves bitsStored at 0, so all 16 bits count as stored. Values pass through Words, which keeps
// their low 16 bits; negative ones need pixelRepresentation 1 to be read back as negative. The
// tags in extra are deleted by MakeFile, so callers must not keep them.
std::unique_ptr<CDicomFile> Grey16File(uint16_t columns, uint16_t rows, const std::vector<int>& values,
                                       std::vector<CDicomTag*> extra = {}, const char* photometric = "MONOCHROME2",
                                       uint16_t pixelRepresentation = 0)
{
    ImageLayout layout;
    layout.columns = columns;
    layout.rows = rows;
    layout.bitsAllocated = 16;
    layout.photometric = photometric;
    layout.pixelRepresentation = pixelRepresentation;
    auto file = MakeFile(layout, std::move(extra));
    framefiles::AddNativeFrames(*file, {Words(values)});
    file->m_bOnDemand = true;
    return file;
}

} // namespace

// For an ordinary window the limits are centre - width / 2 + 1 and centre + width / 2 + 1: 40/400
// gives -159 and 241. Between them the level is (value - lower) * 255 / (upper - lower), rounded,
// so 41 gives 200 * 255 / 400 = 127.5, hence 128. Values outside the limits are held at 0 or 255.
TEST(DisplayWindow, LimitsAndLevels)
{
    struct Level {
        int64_t value;
        int level;
    };
    struct Case {
        const char* name;
        int32_t centre, width, minimum, maximum;
        int64_t lower, upper;
        std::vector<Level> levels;
    };
    // The middle three cases keep the limits apart and in touch with the value range. Width 0 puts
    // both at 101, so the upper one moves to 102. Centre 5000 would start at 4951, but the lower
    // limit is held to 254, one below the maximum; centre -500 would end at -494, but the upper
    // limit is raised to 1, one above the minimum.
    const Case cases[] = {
        {"CT window", 40, 400, -1024, 3071, -159, 241, {{-159, 0}, {241, 255}, {41, 128}, {-1024, 0}, {3071, 255}}},
        {"zero width", 100, 0, 0, 4095, 101, 102, {{101, 0}, {50, 0}, {102, 255}, {4000, 255}}},
        {"lower limit below the maximum", 5000, 100, 0, 255, 254, 5051, {{254, 0}, {255, 0}}},
        {"upper limit above the minimum", -500, 10, 0, 255, -504, 1, {{-504, 0}, {1, 255}}},
        {"8-bit default", 127, 256, 0, 255, 0, 256, {{0, 0}, {128, 128}, {255, 254}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CDisplayWindow window(c.centre, c.width, c.minimum, c.maximum);
        EXPECT_EQ(window.Lower(), c.lower);
        EXPECT_EQ(window.Upper(), c.upper);
        for (const Level& l : c.levels) {
            EXPECT_EQ(window.Level8(l.value), l.level) << l.value;
            EXPECT_EQ(window.Level16(l.value), l.level) << l.value;
        }
    }
}

// With the default 8-bit window 127/256, the limits are 0 and 256, so 255 only reaches level 254.
// MONOCHROME1 then inverts the levels: 0 becomes 255 and 254 becomes 1, not 0.
TEST(FrameDisplayImage, MonochromeOneEightBitShowsZeroAsWhite)
{
    ImageLayout layout;
    layout.columns = 2;
    layout.rows = 1;
    layout.photometric = "MONOCHROME1";
    auto file = MakeFile(layout);
    framefiles::AddNativeFrames(*file, {framefiles::Bytes({0, 255})});
    std::unique_ptr<MCImage> display(file->GetFrameDisplayImage(0));
    ASSERT_TRUE(display && display->m_pBuffer);
    EXPECT_EQ(display->m_pBuffer->bits, 24);
    EXPECT_EQ(PixelAt(*display, 0, 0), Grey(255));
    EXPECT_EQ(PixelAt(*display, 1, 0), Grey(1));
}

TEST(FrameDisplayImage, PaddingShowsBlackEvenUnderMonochromeOne)
{
    // Padding lies outside the frame's value range (it is left out of it); it must not take
    // the level of the range's lower end, which MONOCHROME1 shows white.
    auto file = Grey16File(3, 1, {-2000, -100, 300}, {Element(0x0028, 0x0120, "SS", Words({-2000}))},
                           "MONOCHROME1", 1);
    std::unique_ptr<MCImage> display(file->GetFrameDisplayImage(0));
    ASSERT_TRUE(display && display->m_pBuffer);
    EXPECT_EQ(PixelAt(*display, 0, 0), Grey(0));
    EXPECT_EQ(PixelAt(*display, 1, 0), Grey(255));
    // The highest value lands on level 254 before inversion, as in the 8-bit case, so 1 is
    // expected here. That also tells it apart from the padding pixel, which is exactly 0.
    EXPECT_EQ(PixelAt(*display, 2, 0), Grey(1));
}

TEST(FrameDisplayImage, BuiltInPaletteOfAGreyImage)
{
    auto file = Grey16File(2, 1, {0, 4095});
    // The file keeps ownership of this image, unlike the display image below. The palette number
    // has to be set on it before the display image is requested, because that request picks it up
    // from there.
    MCImage* image = file->GetFrameImage(0);
    ASSERT_NE(image, nullptr);
    image->m_nPalette = 3;
    std::unique_ptr<MCImage> display(file->GetFrameDisplayImage(0));
    ASSERT_TRUE(display && display->m_pBuffer);
    // Table entries are four bytes apart with the colour in the first three. The value 4095 is the
    // top of the frame's range and maps to level 255, so it must show entry 255.
    const uint8_t* last = g_BuiltinPalettes[3].table + 255 * 4;
    EXPECT_EQ(PixelAt(*display, 1, 0), (Rgb{last[0], last[1], last[2]}));
}

// The tables hold three entries, so index 2 is the last one and 60000 must look the same.
// Comparing with index 1 as well rules out a result where all pixels share one colour.
TEST(FrameDisplayImage, SixteenBitPaletteValuesPastTheTableTakeItsLastEntry)
{
    auto file = framefiles::Palette16Row({2, 1, 60000});
    std::unique_ptr<MCImage> display(file->GetFrameDisplayImage(0));
    ASSERT_TRUE(display && display->m_pBuffer);
    EXPECT_EQ(PixelAt(*display, 2, 0), PixelAt(*display, 0, 0));
    EXPECT_NE(PixelAt(*display, 2, 0), PixelAt(*display, 1, 0));
}

TEST(FrameDisplayImage, FramesWithoutImageGiveNothing)
{
    // A 2 x 2 frame of 16-bit samples needs 8 bytes and gets 4. Index 5 below lies past the single
    // frame and must give null too.
    auto file = Grey16File(2, 2, {1, 2});  // too short for its frame
    EXPECT_EQ(file->GetFrameDisplayImage(0), nullptr);
    EXPECT_EQ(file->GetFrameThumbnail(0), nullptr);
    EXPECT_EQ(file->GetFrameThumbnail(5), nullptr);
}

// Scaling 512 x 256 to a width of 128 gives 64 rows, and (128 - 64) / 2 = 32 leaves the picture in
// rows 32 to 95. The probes sit on both sides of each edge.
TEST(FrameThumbnail, WideFrameIsCentredOnBlack)
{
    std::vector<int> values(512 * 256, 4095);
    values[0] = 0;  // so that 4095 is the top of the window
    auto file = Grey16File(512, 256, values);
    std::unique_ptr<MCImage> thumbnail(file->GetFrameThumbnail(0));
    ASSERT_TRUE(thumbnail && thumbnail->m_pBuffer);
    EXPECT_EQ(thumbnail->GetWidth(), 128);
    EXPECT_EQ(thumbnail->GetHeight(), 128);
    for (int y : {0, 31, 96, 127})
        EXPECT_EQ(PixelAt(*thumbnail, 64, y), Grey(0)) << y;
    for (int y : {32, 64, 95})
        EXPECT_EQ(PixelAt(*thumbnail, 64, y), Grey(255)) << y;
    // On demand, a thumbnail pass keeps no decoded frame.
    EXPECT_EQ(file->PeekFrameImage(0), nullptr);
}

// At this scale the width would be 128 / 300, less than one pixel, so it has to be held at 1. The
// margin is then (128 - 1) / 2 = 63, which is the column tested. The single 0 sits in the last
// row, far from the probed one, and only widens the value range.
TEST(FrameThumbnail, ThinFrameKeepsAColumn)
{
    std::vector<int> values(300, 4095);
    values[299] = 0;
    auto file = Grey16File(1, 300, values);
    std::unique_ptr<MCImage> thumbnail(file->GetFrameThumbnail(0));
    ASSERT_TRUE(thumbnail && thumbnail->m_pBuffer);
    EXPECT_EQ(thumbnail->GetWidth(), 128);
    EXPECT_EQ(PixelAt(*thumbnail, 63, 64), Grey(255));  // one column, centred
    EXPECT_EQ(PixelAt(*thumbnail, 62, 64), Grey(0));
    EXPECT_EQ(PixelAt(*thumbnail, 64, 64), Grey(0));
}

// Thumbnails of files on disk, decoded on demand: placement and the windowed levels.
TEST(FrameThumbnail, EightBitSixteenBitAndColourFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Probe {
        int x, y;
        Rgb colour;
    };
    struct Case {
        const char* name;
        std::unique_ptr<CDicomFile> file;
        std::vector<Probe> probes;
    };
    std::vector<Case> cases;

    {   // 64 x 32 grey, left half 0, right half 255, default window: a 128 x 64 band.
        ImageLayout layout;
        layout.columns = 64;
        layout.rows = 32;
        auto file = MakeFile(layout);
        QByteArray pixels;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                pixels.append(char(x < 32 ? 0 : 255));
        framefiles::AddNativeFrames(*file, {pixels});
        // The frame is doubled in size, so column 100 comes from source column 50 in the bright
        // half. The default window turns 255 into 254, which separates picture from a plain white
        // fill.
        cases.push_back({"8-bit", std::move(file),
                         {{10, 10, Grey(0)}, {10, 40, Grey(0)}, {100, 40, Grey(254)}, {100, 100, Grey(0)},
                          {100, 31, Grey(0)}, {100, 32, Grey(254)}, {100, 95, Grey(254)}, {100, 96, Grey(0)}}});
    }
    {   // 32 x 64 CT, window 40/400 in HU: top half at the centre (128), bottom half above it.
        // With slope 1 and intercept -1024, 1065 becomes 41 HU, which the window maps to 128, and
        // 4000 becomes 2976, above the upper limit 241. Doubling gives a 64 x 128 band in columns
        // 32 to 95.
        std::vector<int> values;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x)
                values.push_back(y < 32 ? 1065 : 4000);
        ImageLayout layout;
        layout.columns = 32;
        layout.rows = 64;
        layout.bitsAllocated = 16;
        layout.bitsStored = 12;
        auto file = MakeFile(layout, {testdata::Text(0x0028, 0x1050, "DS", "40"),
                                    testdata::Text(0x0028, 0x1051, "DS", "400"),
                                    testdata::Text(0x0028, 0x1052, "DS", "-1024"),
                                    testdata::Text(0x0028, 0x1053, "DS", "1")});
        framefiles::AddNativeFrames(*file, {Words(values)});
        cases.push_back({"16-bit", std::move(file),
                         {{31, 20, Grey(0)}, {32, 20, Grey(128)}, {95, 20, Grey(128)}, {96, 20, Grey(0)},
                          {64, 100, Grey(255)}, {127, 100, Grey(0)}}});
    }
    {   // 48 x 48 RGB of one colour: the whole canvas.
        ImageLayout layout;
        layout.columns = 48;
        layout.rows = 48;
        layout.samples = 3;
        layout.photometric = "RGB";
        auto file = MakeFile(layout);
        QByteArray pixels;
        // The explicit length 3 appends exactly one pixel per pass. Colour bytes go through the
        // 8-bit default window as well: 250 * 255 / 256 rounds to 249, while 10 and 128 come out
        // unchanged.
        for (int i = 0; i < 48 * 48; ++i)
            pixels.append("\x0A\x80\xFA", 3);
        framefiles::AddNativeFrames(*file, {pixels});
        cases.push_back({"colour", std::move(file), {{0, 0, {10, 128, 249}}, {127, 127, {10, 128, 249}}}});
    }

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".dcm"));
        ASSERT_TRUE(framefiles::Save(*c.file, path));
        // A fresh object is loaded from the path, so nothing decoded or set on the in-memory file
        // can reach the result.
        CDicomFile loaded;
        ASSERT_TRUE(loaded.LoadOnDemand(path, false));
        std::unique_ptr<MCImage> thumbnail(loaded.GetFrameThumbnail(0));
        ASSERT_TRUE(thumbnail && thumbnail->m_pBuffer);
        EXPECT_EQ(thumbnail->m_pBuffer->bits, 24);
        EXPECT_EQ(thumbnail->GetWidth(), 128);
        EXPECT_EQ(thumbnail->GetHeight(), 128);
        for (const Probe& p : c.probes)
            EXPECT_EQ(PixelAt(*thumbnail, p.x, p.y), p.colour) << p.x << "," << p.y;
        EXPECT_EQ(loaded.PeekFrameImage(0), nullptr);
    }
}
