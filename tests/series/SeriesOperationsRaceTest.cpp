// The whole-series operations with their bodies running side by side: a filter, a turn, undo and
// redo over the frames of one multi-frame file, decoded and on demand (where the frames write
// back into the file they share), and the data sets of many files rewritten at once. Small on purpose: the ThreadSanitizer build runs it to find
// data races between the bodies; here it checks that the results are those of frame-by-frame
// work.
#include "SeriesOperationsTestSupport.h"

#include "processing/ImageFilter.h"

#include <gtest/gtest.h>

using namespace seriesops;

namespace {

std::unique_ptr<CDicomSeries> MultiFrameSeries(const QTemporaryDir& folder, bool onDemand)
{
    seriesfixtures::Slice s;
    s.columns = s.rows = 24;
    s.frames = 12;
    s.instance = 1;
    s.value = [](int x, int y, int f) { return ((x * 5 + y * 11 + f * 3) % 23) * 30 + f; };
    auto series = LoadSeries(folder, {s}, onDemand);
    if (series) {
        series->m_FrameList.m_nRangeFirst = 0;
        series->m_FrameList.m_nRangeLast = series->GetFrameCount() - 1;
    }
    return series;
}

} // namespace

TEST(SeriesOperationsRace, FilterTurnUndoAndRedoOverOneFilesFrames)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = MultiFrameSeries(folder, false);
    ASSERT_TRUE(series);
    ASSERT_EQ(series->GetFrameCount(), 12);
    std::vector<std::vector<int>> original, expected;
    for (int i = 0; i < 12; ++i) {
        MCImage copy(*series->GetFrameImage(i));
        original.push_back(Pixels(&copy));
        std::unique_ptr<MCImage> blurred = ImageFilter(&copy).ApplyMean(1);
        MCImage turned(MCImage::Rotate90Buffer(blurred->m_pBuffer, 0));
        expected.push_back(Pixels(&turned));
    }
    series->Blur(FrameScope::FrameRange);
    series->RotateLeft();
    series->Undo();
    series->Undo();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(FramePixels(*series, i), original[size_t(i)]) << "frame " << i;
    series->Redo();
    series->Redo();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(FramePixels(*series, i), expected[size_t(i)]) << "frame " << i;
}

TEST(SeriesOperationsRace, OnDemandFramesWriteBackIntoTheirFile)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = MultiFrameSeries(folder, true);
    ASSERT_TRUE(series);
    series->InvertIntensity(FrameScope::FrameRange);
    series->Rotate180();
    std::vector<std::vector<int>> shown;
    for (int i = 0; i < 12; ++i)
        shown.push_back(FramePixels(*series, i));
    CDicomFile* file = series->GetFrameFile(0);
    for (int i = 0; i < 12; ++i) {
        // A fresh decode of the frame from the file's pixel data, owned here as a frame owns it.
        const std::unique_ptr<MCImage> stored = file->TakeFrameImage(uint32_t(i));
        EXPECT_EQ(Pixels(stored.get()), shown[size_t(i)]) << "frame " << i;
    }
}

TEST(SeriesOperationsRace, FilesRewrittenSideBySide)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(8, 16, 12));
    ASSERT_TRUE(series);
    series->RotateRight();
    series->FlipVertical();
    for (int k = 0; k < series->GetFileCount(); ++k) {
        EXPECT_EQ(series->GetDistinctFile(k)->m_nColumns, 12u);
        EXPECT_EQ(series->GetDistinctFile(k)->m_nRows, 16u);
    }
    series->Undo();
    series->Undo();
    for (int k = 0; k < series->GetFileCount(); ++k)
        EXPECT_EQ(series->GetDistinctFile(k)->m_nColumns, 16u);
    series->Redo();
    EXPECT_EQ(series->GetFrameImage(7)->GetWidth(), 12);
}
