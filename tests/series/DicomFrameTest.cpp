// The state of one frame: window limits, image changes and what they reset, the edit history,
// burned-in overlays and region statistics.
#include "../pixel/FrameFileBuilder.h"
#include "SeriesTestData.h"

#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "series/DicomFrame.h"

#include <gtest/gtest.h>

namespace {

MCImage* Grey16(int width, int height, int value, int minimum, int maximum)
{
    std::vector<uint16_t> words(size_t(width * height), uint16_t(value));
    auto* image = new MCImage(words.data(), width, height, 16, false, minimum, maximum, (minimum + maximum) / 2,
                              maximum - minimum + 1);
    image->m_pBuffer->minimum = minimum;
    image->m_pBuffer->maximum = maximum;
    return image;
}

// A decoded frame of a one-frame 16-bit file made in memory; the frame owns the image.
struct FrameFixture {
    std::unique_ptr<CDicomFile> file = framefiles::MakeFile({8, 8, 16});
    std::unique_ptr<CDicomHeader> snapshot = std::make_unique<CDicomHeader>(file.get());
    std::unique_ptr<CDicomFrame> frame;
    explicit FrameFixture(bool onDemand = false, MCImage* image = Grey16(8, 8, 100, 0, 4095))
    {
        frame = std::make_unique<CDicomFrame>(file.get(), 0, snapshot.get(), image, 0, onDemand);
        if (onDemand)
            delete image;  // on-demand frames only read size and window from it
    }
};

} // namespace

TEST(DicomFrame, WindowOfANewFrameAndItsLimits)
{
    const CDicomFrame empty(nullptr, 0, nullptr, nullptr, 0, false);
    EXPECT_EQ(empty.m_nCenter, 128);
    EXPECT_EQ(empty.m_nCenterMax, 255);
    EXPECT_EQ(empty.m_nWidthMax, 256);

    FrameFixture f;
    CDicomFrame& frame = *f.frame;
    EXPECT_EQ(frame.m_nCenterMin, 0);
    EXPECT_EQ(frame.m_nCenterMax, 4095);
    EXPECT_EQ(frame.m_nWidthMin, 1);
    EXPECT_EQ(frame.m_nWidthMax, 2 * 4095 + 1);
    EXPECT_EQ(frame.m_nCenter, 2047);
    ASSERT_TRUE(frame.BuildDisplayBitmap());
    frame.SetWindow(5000, 10);  // the centre lies outside, the width inside
    EXPECT_EQ(frame.m_nCenter, 2047);
    EXPECT_EQ(frame.m_nWidthValue, 10);
    EXPECT_EQ(frame.GetImage()->m_pBuffer->windowWidth, 10);
    EXPECT_EQ(frame.GetDisplayBitmap(), nullptr);
    frame.SetWindow(100, 0);
    EXPECT_EQ(frame.m_nCenter, 100);
    EXPECT_EQ(frame.m_nWidthValue, 10);
}

TEST(DicomFrame, AnImageOfAnotherSizeResetsWhatDependsOnTheSize)
{
    FrameFixture f;
    CDicomFrame& frame = *f.frame;
    frame.AddRoiStatistics(1, 1, 2, 2, true);
    frame.m_KeptRegions.push_back(std::make_unique<MCRegion>(8, 8));
    frame.GetImage()->m_nPalette = 4;
    MCImage* same = Grey16(8, 8, 7, 0, 4095);
    frame.SetImage(same);
    frame.PushHistory(same, nullptr);
    EXPECT_EQ(frame.m_Statistics.size(), 1u);
    EXPECT_EQ(frame.m_KeptRegions.size(), 1u);
    EXPECT_EQ(same->m_nPalette, 4);
    MCImage* larger = Grey16(16, 4, 7, 0, 4095);
    frame.SetImage(larger);
    frame.PushHistory(larger, nullptr);
    EXPECT_TRUE(frame.m_Statistics.empty());
    EXPECT_TRUE(frame.m_KeptRegions.empty());
    EXPECT_EQ(frame.m_Region.GetWidth(), 16);
    EXPECT_EQ(frame.m_Annotations.m_nFrameWidth, 16);
    EXPECT_FALSE(frame.SetImage(nullptr));
}

TEST(DicomFrame, UndoAndRedoWalkTheHistory)
{
    FrameFixture f;
    CDicomFrame& frame = *f.frame;
    MCImage* atLoad = frame.GetImage();
    // Two operations; only the second changed this frame's image.
    frame.PushHistory(nullptr, nullptr);
    MCImage* changed = Grey16(8, 8, 9, 0, 4095);
    frame.SetImage(changed);
    frame.PushHistory(changed, nullptr);
    frame.Undo();
    EXPECT_EQ(frame.GetImage(), atLoad);  // the nearest earlier image is the one at load
    frame.Undo();
    EXPECT_EQ(frame.GetImage(), atLoad);
    EXPECT_EQ(frame.GetHistoryPosition(), 0);
    frame.Undo();  // nothing before entry 0
    EXPECT_EQ(frame.GetHistoryPosition(), 0);
    frame.Redo();
    frame.Redo();
    EXPECT_EQ(frame.GetImage(), changed);
    frame.Redo();
    EXPECT_EQ(frame.GetHistoryPosition(), 2);
    // A new operation after an undo drops the entries past the position.
    frame.Undo();
    MCImage* other = Grey16(8, 8, 11, 0, 4095);
    frame.SetImage(other);
    frame.PushHistory(other, nullptr);
    EXPECT_EQ(frame.GetHistoryCount(), 3);
    frame.ResetHistory();
    EXPECT_EQ(frame.GetHistoryCount(), 1);
    EXPECT_EQ(frame.GetImage(), other);
}

// An undo makes the data set equal to a header only when the undone operation changed it; an
// edit made outside the history (the header editor) survives undoing an image operation.
TEST(DicomFrame, UndoRestoresAHeaderOnlyWhenTheOperationChangedIt)
{
    FrameFixture f;
    CDicomFrame& frame = *f.frame;
    seriestest::SetText(*f.file, 0x0010, 0x0010, "EDITED^OUTSIDE");
    MCImage* changed = Grey16(8, 8, 9, 0, 4095);
    frame.SetImage(changed);
    frame.PushHistory(changed, nullptr);
    frame.Undo();
    EXPECT_EQ(f.file->GetPatientName(), QStringLiteral("EDITED^OUTSIDE"));

    // An operation that changed the header: undoing it returns to the header before it.
    frame.Redo();
    seriestest::SetText(*f.file, 0x0008, 0x103E, "AFTER");
    auto* after = new CDicomHeader(f.file.get());
    frame.PushHistory(nullptr, after);
    frame.Undo();
    EXPECT_EQ(f.file->FindTag(0x0008, 0x103E), nullptr);
    EXPECT_EQ(f.file->FindTag(0x0010, 0x0010), nullptr);  // the load snapshot had neither
    frame.Redo();
    EXPECT_EQ(f.file->GetSeriesDescription(), QStringLiteral("AFTER"));
}

TEST(DicomFrame, OnDemandFramesKeepNoHistory)
{
    FrameFixture f(true);
    CDicomFrame& frame = *f.frame;
    EXPECT_EQ(frame.m_nWidth, 8);
    EXPECT_EQ(frame.GetHistoryCount(), 0);
    frame.PushHistory(nullptr, nullptr);
    frame.Undo();
    EXPECT_EQ(frame.GetHistoryCount(), 0);
    EXPECT_EQ(frame.GetHistoryPosition(), -1);
}

// Overlay bits are painted on the display bitmap: only graphics planes, and a plane with an
// Image Frame Origin only on that frame.
TEST(DicomFrame, OverlaysBurnedIn)
{
    auto makeFile = [](const char* type, int origin) {
        std::vector<bool> bits(16, false);
        bits[0] = true;       // (0, 0)
        bits[4 + 2] = true;   // (2, 1)
        std::vector<CDicomTag*> extra = {
            testdata::Element(0x6000, 0x0010, "US", framefiles::Short(4)),
            testdata::Element(0x6000, 0x0011, "US", framefiles::Short(4)),
            testdata::Element(0x6000, 0x0040, "CS", framefiles::TextBytes(type)),
            testdata::Element(0x6000, 0x3000, "OW", seriestest::PackBits(bits)),
        };
        if (origin)
            extra.push_back(testdata::Element(0x6000, 0x0051, "US", framefiles::Short(uint16_t(origin))));
        return framefiles::MakeFile({8, 8, 8}, extra);
    };
    struct Case {
        const char* type;
        int origin;
        int frameNumber;
        bool drawn;
    };
    for (const Case& c : {Case{"G", 0, 0, true}, Case{"R", 0, 0, false}, Case{"G", 3, 2, true}, Case{"G", 3, 0, false}}) {
        auto file = makeFile(c.type, c.origin);
        std::vector<uint8_t> black(64, 0);
        auto* image = new MCImage(black.data(), 8, 8, 8, false, 0, 255, 128, 256);
        CDicomFrame frame(file.get(), 0, nullptr, image, c.frameNumber, false);
        frame.BuildBitmapWithOverlays(c.frameNumber, 0x0080FF);  // red 0xFF, green 0x80
        ASSERT_TRUE(frame.GetDisplayBitmap());
        const QImage& bitmap = *frame.GetDisplayBitmap();
        const uint8_t* p = bitmap.constScanLine(1) + 2 * 3;
        EXPECT_EQ(p[2] == 0xFF && p[1] == 0x80 && p[0] == 0, c.drawn) << c.type << " origin " << c.origin;
        EXPECT_EQ(bitmap.constScanLine(0)[2] == 0xFF, c.drawn);
        EXPECT_EQ(bitmap.constScanLine(1)[2], 0);  // (0, 1) is clear
    }
}

TEST(DicomFrame, RegionStatistics)
{
    auto file = framefiles::MakeFile({8, 8, 16}, {testdata::Text(0x0028, 0x1052, "DS", "-1024 "),
                                                  testdata::Text(0x0028, 0x1053, "DS", "2 "),
                                                  testdata::Text(0x0028, 0x0030, "DS", "0.5\\0.25")});
    file->ReadPixelSpacing();
    CDicomFrame frame(file.get(), 0, nullptr, Grey16(8, 8, 600, 0, 4095), 0, false);
    frame.AddRoiStatistics(3, 4, 0, 0, false);
    ASSERT_EQ(frame.m_Statistics.size(), 1u);
    const CRoiStatistics ellipse = frame.m_Statistics[0];
    EXPECT_EQ((std::array{ellipse.left, ellipse.top, ellipse.right, ellipse.bottom}), (std::array{3, 4, 3, 4}));
    frame.AddRoiStatistics(0, 0, 3, 3, true);
    const CRoiStatistics& rect = frame.m_Statistics[1];
    EXPECT_EQ(rect.id, ellipse.id + 1);
    EXPECT_GT(rect.pixelCount, 0);
    EXPECT_DOUBLE_EQ(rect.minimum, 600 * 2 - 1024);
    EXPECT_DOUBLE_EQ(rect.mean, 600 * 2 - 1024);
    EXPECT_DOUBLE_EQ(rect.area, rect.pixelCount * 0.5 * 0.25 / 100);
    frame.RemoveRoiStatistics(ellipse);
    ASSERT_EQ(frame.m_Statistics.size(), 1u);
    EXPECT_EQ(frame.m_Statistics[0].rectangle, 1);
}
