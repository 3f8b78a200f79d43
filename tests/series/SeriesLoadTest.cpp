// Series built from files: order of loading, frames and stacks, scouts, and what a load does
// with the user interface while it runs.
#include "SeriesFixtures.h"

#include "pixel/MCImage.h"
#include "series/DicomSeries.h"
#include "series/SeriesHooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tuple>

using seriesfixtures::Numbered;
using seriesfixtures::Slice;

namespace {

// Goes through the file of each frame, so a file with several frames contributes its number once
// per frame. A file without an Instance Number appears as 0, which InstanceNumberOrder relies on.
std::vector<int> InstanceOrder(const CDicomSeries& series)
{
    std::vector<int> order;
    for (int i = 0; i < series.GetFrameCount(); ++i)
        order.push_back(series.GetFrameFile(i)->m_nInstanceNumber);
    return order;
}

} // namespace

// With no frames, lookups give null and counts give 0, and clearing an already empty series is
// allowed. Callers may therefore ask without testing for an empty series first.
TEST(SeriesLoad, EmptySeries)
{
    CDicomSeries series;
    EXPECT_EQ(series.GetFrameCount(), 0);
    EXPECT_EQ(series.GetFrame(0), nullptr);
    EXPECT_EQ(series.GetCurrentFrame(), nullptr);
    EXPECT_EQ(series.FindAnnotation(1), nullptr);
    series.ClearSeries();
    EXPECT_EQ(series.GetStackFrameCount(), 0);
    // The last index of an empty series would be 0 - 1 = -1, and -1 is also what the index reads
    // when there is no current frame. A step to the end must not leave it at 0.
    series.GoLast();
    EXPECT_EQ(series.GetCurrentIndex(), -1);
    EXPECT_FALSE(series.LoadFiles({QStringLiteral("/nonexistent/a.dcm")}));
}

// Files load in Instance Number order; when one lacks the number, in the order given.
TEST(SeriesLoad, InstanceNumberOrder)
{
    // Both ways of loading must give the same order, pixels and stacks, so the same checks run
    // once with decoded frames and once with frames opened on demand.
    for (const bool onDemand : {false, true}) {
        QTemporaryDir folder;
        // The file names run IM001, IM002, IM003 while the numbers run 3, 1, 2, so an order taken
        // from the paths cannot pass for the sorted one.
        const QStringList paths = seriesfixtures::WriteSeries(folder, Numbered({3, 1, 2}));
        ASSERT_EQ(paths.size(), 3);
        CDicomSeries series;
        series.m_bOnDemand = onDemand;
        ASSERT_TRUE(series.LoadFiles(paths));
        EXPECT_EQ(InstanceOrder(series), (std::vector<int>{1, 2, 3}));
        for (int i = 0; i < 3; ++i) {
            const MCImage* image = series.GetFrameImage(i);
            ASSERT_TRUE(image);
            // Index 9 of an 8-pixel-wide image is pixel (1, 1), as 8 * 1 + 1 = 9. The fixture
            // stores 100 * number + 9 there: 109, 209 and 309 for frames 0, 1 and 2. A match shows
            // that the pixels moved with their file and not only the number.
            EXPECT_EQ(reinterpret_cast<const uint16_t*>(image->GetPixels())[9], (i + 1) * 100 + 9) << onDemand;
        }
        EXPECT_EQ(series.m_nMeasurementUnit, 1);
        ASSERT_TRUE(series.m_pThumbnail);
        // Three files of one frame each form a single stack. Both ends of a StackRange are
        // inclusive, so {0, 2} spans three frames.
        EXPECT_EQ(series.m_Stacks, (std::vector<StackRange>{{0, 2}}));

        std::vector<Slice> slices = Numbered({3, 1, 2});
        // This is the file that had number 1. One missing number turns sorting off for the whole
        // list: the expected 3, 0, 2 is the order of the paths, whereas sorting with the missing
        // number taken as 0 would give 0, 2, 3.
        slices[1].instance = -1;
        QTemporaryDir other;
        CDicomSeries unnumbered;
        ASSERT_TRUE(unnumbered.LoadFiles(seriesfixtures::WriteSeries(other, slices)));
        EXPECT_EQ(InstanceOrder(unnumbered), (std::vector<int>{3, 0, 2}));
    }
}

// Frames opened on demand know their size, window and limits before they decode: those of the
// same frames loaded whole.
TEST(SeriesLoad, OnDemandFramesTakeTheSizeAndWindowOfTheirFirstImage)
{
    QTemporaryDir folder;
    // The first slice has number 2 and gets two frames, the second has number 1 and gets one.
    // After sorting, frame 0 is the 6-column slice and frames 1 and 2 belong to the two-frame
    // file.
    std::vector<Slice> slices = Numbered({2, 1});
    slices[0].frames = 2;
    // The two frames have separate value ranges, 0 to 287 and 3000 to 3287 (40 * 7 + 7 = 287). A
    // window worked out from the second frame's own pixels would thus not match that of the first.
    slices[0].value = [](int x, int y, int f) { return 3000 * f + 40 * y + x; };
    slices[1].columns = 6;
    slices[1].rescale = "1\\-1024";
    const QStringList paths = seriesfixtures::WriteSeries(folder, slices);
    CDicomSeries whole, onDemand;
    onDemand.m_bOnDemand = true;
    ASSERT_TRUE(whole.LoadFiles(paths));
    ASSERT_TRUE(onDemand.LoadFiles(paths));
    ASSERT_EQ(onDemand.GetFrameCount(), 3);
    // Starts at 1 because frame 0 comes from the other file, which has its own width and rescale
    // and is compared after the loop.
    for (int i = 1; i < 3; ++i) {
        const CDicomFrame* a = whole.GetFrame(i);
        const CDicomFrame* b = onDemand.GetFrame(i);
        // The member is read directly, since GetFrameImage supplies an image in on-demand mode
        // too. The null shows that the sizes and windows compared below were known without a
        // decoded image.
        EXPECT_EQ(b->m_pImage, nullptr) << i;
        // Every frame of a file takes the size and window of the file's first frame.
        const CDicomFrame* first = whole.GetFrame(1);
        // The size is compared with the same frame of the whole series, but the window and its
        // limits with that series' frame 1, the first frame of the file.
        EXPECT_EQ(std::tuple(b->m_nWidth, b->m_nHeight, b->m_nCenter, b->m_nWidthValue, b->m_nCenterMin, b->m_nCenterMax, b->m_nWidthMax),
                  std::tuple(a->m_nWidth, a->m_nHeight, first->m_nCenter, first->m_nWidthValue, first->m_nCenterMin,
                             first->m_nCenterMax, first->m_nWidthMax))
            << i;
    }
    EXPECT_EQ(onDemand.GetFrame(0)->m_nWidth, 6);
    EXPECT_EQ(onDemand.GetFrame(0)->m_nCenterMax, whole.GetFrame(0)->m_nCenterMax);
}

// Missing and unreadable files are skipped; a list of which none loads fails and leaves the
// series as it was.
TEST(SeriesLoad, SkipsWhatDoesNotLoad)
{
    QTemporaryDir folder;
    QStringList paths = seriesfixtures::WriteSeries(folder, Numbered({1, 2}));
    const QString junk = QDir(folder.path()).filePath(QStringLiteral("junk.dcm"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a DICOM file at all");
    file.close();
    // The junk goes between the two good files, so the load has to carry on after a failure to
    // reach the second one.
    paths.insert(1, junk);
    paths.append(QDir(folder.path()).filePath(QStringLiteral("missing.dcm")));
    // Only regular files are read: a folder, and a pipe that no one writes (reading it would
    // wait for ever).
    paths.append(folder.path());
    const QString pipe = QDir(folder.path()).filePath(QStringLiteral("pipe.dcm"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // As the first entry the pipe is met before any good file. Opening a pipe for reading blocks
    // until someone opens it for writing, so the file type has to be checked before the open.
    paths.insert(0, pipe);
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(paths));
    EXPECT_EQ(series.GetFrameCount(), 2);
    EXPECT_FALSE(series.LoadFiles({pipe, folder.path()}));
    EXPECT_FALSE(series.LoadFiles({junk}));
    // The successful load had left 2 frames. After the two failed lists the count is 0, so a
    // caller cannot count on the earlier frames once LoadFiles returns false.
    EXPECT_EQ(series.GetFrameCount(), 0);
    EXPECT_FALSE(series.LoadFile(junk));
    EXPECT_EQ(series.GetFrameCount(), 0);
}

// Events served during a load exclude user input, so no command runs while frames are built.
TEST(SeriesLoad, PumpsWithoutUserInput)
{
    // GetSeriesHooks returns a reference to shared state, so a copy is kept here and assigned back
    // after the load. Otherwise later tests would run with this test's hook.
    SeriesHooks saved = GetSeriesHooks();
    std::vector<QEventLoop::ProcessEventsFlags> pumps;
    GetSeriesHooks().pumpMessages = [&](QEventLoop::ProcessEventsFlags flags) { pumps.push_back(flags); };
    QTemporaryDir folder;
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(seriesfixtures::WriteSeries(folder, Numbered({1, 2, 3}))));
    // Restored before pumps is examined: the hook holds a reference to that local vector, and a
    // failing ASSERT_FALSE leaves the function at once.
    GetSeriesHooks() = saved;
    // With an empty list the loop below would pass without having checked a single flag.
    ASSERT_FALSE(pumps.empty());
    for (const auto flags : pumps)
        EXPECT_TRUE(flags.testFlag(QEventLoop::ExcludeUserInputEvents));
}

// Positions are read for a frame's own number in its file, also after the order is inverted.
TEST(SeriesLoad, FramePositionsFollowTheFramesAfterInverting)
{
    // One file whose per-frame positions are z = 10, 11 and 12, with the frame number as the pixel
    // value.
    Slice s;
    s.frames = 3;
    s.z = 10;
    s.value = [](int, int, int f) { return f; };
    QTemporaryDir folder;
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(seriesfixtures::WriteSeries(folder, {s})));
    ASSERT_EQ(series.GetFrameCount(), 3);
    series.m_CoronalSeries.push_back(std::make_unique<CDicomSeries>());
    series.InvertFrameOrder();
    EXPECT_TRUE(series.m_CoronalSeries.empty());
    for (int i = 0; i < 3; ++i) {
        double x = 0, y = 0, z = 0;
        series.GetFramePosition(i, x, y, z);
        // After inverting, index 0 shows frame 2 of the file, at z = 10 + 2 = 12. Looking the
        // position up by the series index would give 10 instead.
        EXPECT_EQ(z, 12 - i);
        EXPECT_EQ(series.GetFrame(i)->m_nFrameNumber, 2 - i);
    }
    EXPECT_EQ(series.GetDistinctFile(0), series.GetFrameFile(0));
    EXPECT_EQ(series.GetFileCount(), 1);
}

TEST(SeriesLoad, SingleFileAndNavigation)
{
    QTemporaryDir folder;
    Slice s;
    s.frames = 4;
    const QStringList paths = seriesfixtures::WriteSeries(folder, {s});
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFile(paths[0]));
    EXPECT_EQ(series.GetFrameCount(), 4);
    series.SetCurrentIndex(4);  // equal to the count: nothing
    EXPECT_EQ(series.GetCurrentIndex(), 0);
    series.GoNext();
    series.GoNext();
    // Two steps from index 0. The steps past either end that follow stay at 3 and at 0: navigation
    // stops there and does not wrap round.
    EXPECT_EQ(series.GetCurrentIndex(), 2);
    series.GoLast();
    series.GoNext();
    EXPECT_EQ(series.GetCurrentIndex(), 3);
    series.GoFirst();
    series.GoPrevious();
    EXPECT_EQ(series.GetCurrentIndex(), 0);
    EXPECT_EQ(series.GetFolder(), folder.path() + QLatin1Char('/'));
}

TEST(SeriesLoad, ApplyTagToAllFilesSparesPerFileNumbers)
{
    QTemporaryDir folder;
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(seriesfixtures::WriteSeries(folder, Numbered({1, 2}))));
    const CDicomTag instance(0x0020, 0x0013, QStringLiteral("77"), QString());
    series.ApplyTagToAllFiles(&instance, true);
    // Instance Number tells the files apart, so the value 77 is refused even though the call asks
    // for all files. Had it been written, both frames would read 77.
    EXPECT_EQ(InstanceOrder(series), (std::vector<int>{1, 2}));
    const CDicomTag description(0x0008, 0x103E, QStringLiteral("ALL"), QString());
    series.ApplyTagToAllFiles(&description, true);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(series.GetDistinctFile(k)->GetSeriesDescription(), QStringLiteral("ALL"));
    // The same tag with false removes the element from the files; the value it carries does not
    // matter for that.
    series.ApplyTagToAllFiles(&description, false);
    EXPECT_EQ(series.GetDistinctFile(1)->FindTag(0x0008, 0x103E), nullptr);
}

// An ultrasound volume's stacks are the runs of the first Dimension Index Value; items past
// the frames name no frame.
TEST(SeriesLoad, UltrasoundStacks)
{
    // Builds a decoded file with one per-frame item for each entry of values, whatever the number
    // of frames. The two may differ on purpose, and values must not be empty because the first
    // item is extended below.
    auto build = [](std::vector<int> values, int frames) {
        framefiles::ImageLayout layout;
        layout.frames = uint32_t(frames);
        std::vector<CDicomTag*> items;
        for (int v : values) {
            // Only the first of the three index values varies, and that is the one stacks are
            // formed from.
            const QByteArray text = QByteArray::number(v) + "\\1\\1";
            items.push_back(testdata::Item({testdata::Sequence(
                0x0020, 0x9111, {testdata::Item({testdata::Text(0x0020, 0x9157, "UL", text.constData())})})}));
        }
        CDicomTag* perFrame = seriesfixtures::PerFrameSequence(items);
        // An ultrasound volume: per-frame positions in the volume's own frame of reference.
        CDicomTag* volumeItem = perFrame->m_Children[0];
        // Plane Position (Volume) is added to the first item only. Together with the modality US
        // this is enough for IsUltrasoundVolume, as the assertion on the first file shows.
        volumeItem->AppendChild(testdata::Sequence(
            0x0020, 0x930E, {testdata::Item({testdata::Text(0x0020, 0x9301, "FD", "0\\0\\0")})}));
        auto file = framefiles::MakeFile(layout);
        seriestest::SetText(*file, 0x0008, 0x0060, "US");
        seriestest::SetText(*file, 0x0028, 0x0030, "1\\1");
        seriestest::Put(*file, perFrame);
        file->ReadPixelSpacing();
        std::vector<QByteArray> pixels(size_t(frames), QByteArray(16, '\0'));
        framefiles::AddNativeFrames(*file, pixels);
        file->DecodeAllFrames();
        return file;
    };
    auto file = build({1, 1, 1, 2, 2, 3}, 6);
    ASSERT_TRUE(file->IsUltrasoundVolume());
    CDicomSeries series;
    // release() hands the file over, so the series owns it from here and the local pointer is
    // null.
    ASSERT_TRUE(series.BuildFromLoadedFile(file.release(), QString()));
    EXPECT_EQ(series.m_Stacks, (std::vector<StackRange>{{0, 2}, {3, 4}, {5, 5}}));
    series.SetCurrentIndex(4);
    // Index 4 lies in the second range {3, 4}, hence stack 1, which has 4 - 3 + 1 = 2 frames.
    EXPECT_EQ(series.m_nCurrentStack, 1);
    EXPECT_EQ(series.GetStackFrameCount(), 2);

    CDicomSeries clamped;
    // Six items for three frames: only the values 1, 1, 2 have a frame, giving {0, 1} and {2, 2}.
    // The value 3 appears only in items past the end and must not open a stack.
    ASSERT_TRUE(clamped.BuildFromLoadedFile(build({1, 1, 2, 2, 3, 3}, 3).release(), QString()));
    EXPECT_EQ(clamped.m_Stacks, (std::vector<StackRange>{{0, 1}, {2, 2}}));
    for (const StackRange& stack : clamped.m_Stacks)
        EXPECT_LT(stack.last, clamped.GetFrameCount());
}

TEST(SeriesLoad, FromBitmapAndFromMemory)
{
    // 4 x 3 pixels of three bytes each make 36 bytes, with rows of 12 bytes.
    std::vector<uint8_t> rgb(4 * 3 * 3, 200);
    MCImage picture(rgb.data(), 4, 3, 24, false, 0, 255, 128, 256);
    CDicomSeries series;
    ASSERT_TRUE(series.CreateFromBitmap(&picture, QStringLiteral("/tmp/picture.png")));
    ASSERT_EQ(series.GetFrameCount(), 1);
    const CDicomFile* file = series.GetDistinctFile(0);
    // A bitmap brings no DICOM identity, so the series has to supply SOP Instance, series and
    // study UIDs itself. Series and study are different levels and must not share one.
    EXPECT_TRUE(file->FindTag(0x0008, 0x0018));
    EXPECT_FALSE(file->GetSeriesInstanceUid().isEmpty());
    EXPECT_FALSE(file->GetStudyInstanceUid().isEmpty());
    EXPECT_NE(file->GetSeriesInstanceUid(), file->GetStudyInstanceUid());
    EXPECT_TRUE(series.m_pThumbnail);
    EXPECT_FALSE(series.CreateFromBitmap(nullptr, QString()));
}

// With the overlay layer on, a new series' thumbnail has the overlays burned in, in the
// overlay colour; with it off it shows the image alone.
TEST(SeriesLoad, ThumbnailWithOverlays)
{
    SeriesHooks saved = GetSeriesHooks();
    GetSeriesHooks().overlayColour = [] { return uint32_t(0x00FF00); };  // green
    for (const bool layerOn : {true, false}) {
        GetSeriesHooks().overlayLayerOn = [layerOn] { return layerOn; };
        std::vector<bool> bits(16, false);
        // Overlay bits run row by row, so (3, 1) in a plane 4 wide is bit 1 * 4 + 3 = 7. The image
        // itself is all zero, so any green in the thumbnail can only come from the overlay.
        bits[1 * 4 + 3] = true;  // (3, 1)
        auto file = framefiles::MakeFile({4, 4, 8}, {testdata::Element(0x6000, 0x0010, "US", framefiles::Short(4)),
                                                     testdata::Element(0x6000, 0x0011, "US", framefiles::Short(4)),
                                                     testdata::Element(0x6000, 0x0040, "CS", framefiles::TextBytes("G")),
                                                     testdata::Element(0x6000, 0x3000, "OW", seriestest::PackBits(bits))});
        framefiles::AddNativeFrames(*file, {QByteArray(16, '\0')});
        file->DecodeAllFrames();
        CDicomSeries series;
        ASSERT_TRUE(series.BuildFromLoadedFile(file.release(), QStringLiteral("/tmp/overlay.dcm")));
        ASSERT_TRUE(series.m_pThumbnail);
        // Row 1, then three pixels of three bytes each: byte 9 begins pixel (3, 1). Its second
        // byte is the green one.
        const uint8_t* marked = series.m_pThumbnail->constScanLine(1) + 3 * 3;
        EXPECT_EQ(marked[1], layerOn ? 0xFF : 0) << layerOn;  // green (blue, green, red order)
        EXPECT_EQ(series.m_pThumbnail->constScanLine(0)[1], 0);
    }
    GetSeriesHooks() = saved;
}
