// Files of a DICOMDIR series read ahead of its load: the series a load builds from them is the
// one it builds reading every file itself, whether the prefetch has read all, some or none of
// them; what no load takes is freed.
#include "SeriesFixtures.h"

#include "pixel/MCImage.h"
#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"
#include "series/DicomSeries.h"
#include "series/FilePrefetch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One row per frame: its file's name and its image's bytes.
std::vector<std::pair<QString, QByteArray>> FramesOf(const CDicomSeries& series)
{
    std::vector<std::pair<QString, QByteArray>> frames;
    for (int i = 0; i < series.GetFrameCount(); ++i) {
        const MCImage* image = series.GetFrame(i)->m_pImage;
        const uint8_t* pixels = image ? image->GetPixels() : nullptr;
        const qsizetype bytes = image ? qsizetype(image->GetWidth()) * image->GetHeight() * 2 : 0;
        frames.emplace_back(series.GetFrameFile(i)->GetFileName(),
                            pixels ? QByteArray(reinterpret_cast<const char*>(pixels), bytes) : QByteArray());
    }
    return frames;
}

struct PrefetchFolder {
    QTemporaryDir folder;
    CDicomDir tree;
    QStringList paths;  // as the load resolves them, in record order
    QString junkPath;

    // Twelve numbered slices, filed in the tree, then the fourth overwritten with junk (its
    // record stays: its read fails).
    PrefetchFolder()
    {
        std::vector<seriesfixtures::Slice> slices = seriesfixtures::Numbered({7, 3, 12, 1, 9, 2, 11, 5, 10, 4, 8, 6});
        for (seriesfixtures::Slice& slice : slices) {
            slice.columns = 64;
            slice.rows = 48;
        }
        const QStringList written = seriesfixtures::WriteSeries(folder, slices, false);
        tree.CreateFromFolder(folder.path(), true, QString(), false);
        junkPath = written[3];
        QFile junk(junkPath);
        if (junk.open(QIODevice::WriteOnly | QIODevice::Truncate))
            junk.write("not a DICOM file");
        if (const CDicomDirSeries* record = tree.GetSeries(0, 0, 0))
            paths = ResolveDistinctFiles(FileSetFolder(tree.GetBaseFolder()), *record);
    }

    std::vector<std::pair<QString, QByteArray>> Load(CFilePrefetch* prefetch)
    {
        CDicomSeries series;
        series.m_DicomDir.Share(tree);
        EXPECT_TRUE(series.LoadFromDicomDir(0, 0, 0, prefetch));
        return FramesOf(series);
    }
};

} // namespace

TEST(FilePrefetch, TheSeriesLoadedThroughItIsTheSeriesLoadedWithout)
{
    PrefetchFolder fixture;
    ASSERT_EQ(fixture.paths.size(), 12);
    const auto expected = fixture.Load(nullptr);
    ASSERT_EQ(expected.size(), 11u);  // the junk file is skipped

    {
        // Every file read ahead before the load asks.
        CFilePrefetch all(fixture.paths, 3);
        all.WaitUntilRead();
        EXPECT_EQ(fixture.Load(&all), expected);
    }
    {
        // The load catches up with a single thread: some files come from it, the rest the load
        // reads itself.
        CFilePrefetch some(fixture.paths, 1);
        EXPECT_EQ(fixture.Load(&some), expected);
    }
    {
        // Only part of the series was prefetched, a path twice.
        CFilePrefetch part(fixture.paths.mid(5, 3) + fixture.paths.mid(5, 1), 2);
        part.WaitUntilRead();
        EXPECT_EQ(fixture.Load(&part), expected);
    }
}

TEST(FilePrefetch, EachFileIsTakenOnce)
{
    PrefetchFolder fixture;
    CFilePrefetch prefetch(fixture.paths, 2);
    prefetch.WaitUntilRead();
    EXPECT_FALSE(prefetch.Take(fixture.folder.filePath(QStringLiteral("IM999"))).has_value());
    const QString image = fixture.paths[0] == fixture.junkPath ? fixture.paths[1] : fixture.paths[0];
    std::optional<SeriesFileRead> first = prefetch.Take(image);
    ASSERT_TRUE(first.has_value());
    ASSERT_NE(first->file, nullptr);
    ASSERT_NE(first->headerCopy, nullptr);
    EXPECT_NE(first->file->PeekFrameImage(0), nullptr);  // decoded
    EXPECT_EQ(first->headerCopy->FindTag(0x7FE0, 0x0010), nullptr);
    EXPECT_FALSE(prefetch.Take(image).has_value());
    // The junk file was read and did not load.
    ASSERT_TRUE(fixture.paths.contains(fixture.junkPath));
    std::optional<SeriesFileRead> junk = prefetch.Take(fixture.junkPath);
    ASSERT_TRUE(junk.has_value());
    EXPECT_EQ(junk->file, nullptr);
}

TEST(FilePrefetch, EndsWhileReadingAndFreesWhatNoLoadTook)
{
    PrefetchFolder fixture;
    for (int threads : {1, 4}) {
        CFilePrefetch prefetch(fixture.paths, threads);
        // Ends at once: its threads stop after the file at hand (the sanitizer builds find any
        // frame left behind).
    }
    // Images taken from its pool outlive the prefetch.
    std::vector<std::pair<QString, QByteArray>> frames;
    {
        CDicomSeries series;
        series.m_DicomDir.Share(fixture.tree);
        {
            CFilePrefetch prefetch(fixture.paths, 2);
            prefetch.WaitUntilRead();
            ASSERT_TRUE(series.LoadFromDicomDir(0, 0, 0, &prefetch));
        }
        frames = FramesOf(series);
    }
    EXPECT_EQ(frames, fixture.Load(nullptr));
}
