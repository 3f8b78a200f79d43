// Series loaded from a DICOMDIR tree: of a folder, and of a DICOMDIR file made by dcmmkdir
// (an outside tool); files in Instance Number order (record order when a file lacks it),
// records updated from the files, and the scout series of the study.
#include "../common/TestSupport.h"
#include "SeriesFixtures.h"

#include "series/DicomDir.h"
#include "series/DicomSeries.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <unistd.h>

using seriesfixtures::Slice;

namespace {

std::vector<Slice> Study(std::initializer_list<int> numbers, const char* mainDescription = "CHEST")
{
    std::vector<Slice> slices = seriesfixtures::Numbered(numbers);
    for (Slice& s : slices)
        s.description = mainDescription;
    Slice scout;
    scout.instance = 1;
    scout.seriesUid = "1.2.3.4.9";
    scout.seriesNumber = 2;
    scout.description = "SCOUT";
    scout.imageType = "ORIGINAL\\PRIMARY\\LOCALIZER";  // what a DICOMDIR without descriptions shows
    slices.push_back(scout);
    return slices;
}

// The (patient, study, series) indices of the series record with that UID, or -1s.
std::array<int, 3> FindSeries(const CDicomDir& tree, const QString& uid)
{
    for (size_t p = 0; p < tree.m_Patients.size(); ++p)
        for (size_t s = 0; s < tree.m_Patients[p]->m_Studies.size(); ++s)
            for (size_t r = 0; r < tree.m_Patients[p]->m_Studies[s]->m_Series.size(); ++r)
                if (tree.m_Patients[p]->m_Studies[s]->m_Series[r]->GetSeriesInstanceUid() == uid)
                    return {int(p), int(s), int(r)};
    return {-1, -1, -1};
}

std::vector<QString> FileNamesInOrder(const CDicomSeries& series)
{
    std::vector<QString> names;
    for (int i = 0; i < series.GetFrameCount(); ++i)
        names.push_back(series.GetFrameFile(i)->GetFileName());
    return names;
}

bool LoadSeries(CDicomSeries& series, const CDicomDir& tree, const char* uid)
{
    series.m_DicomDir.Assign(tree);
    const auto at = FindSeries(tree, QString::fromLatin1(uid));
    return at[0] >= 0 && series.LoadFromDicomDir(at[0], at[1], at[2]);
}

// A DICOMDIR of the folder's files made by dcmmkdir; false (the test skipped or failed by
// CI) when the tool is missing.
bool MakeDicomDir(const QTemporaryDir& folder, const QStringList& paths)
{
    if (!testsupport::ToolInstalled("dcmmkdir"))
        return false;
    QStringList args = {QStringLiteral("-q"), QStringLiteral("+I"), QStringLiteral("+D"), QStringLiteral("DICOMDIR")};
    for (const QString& path : paths)
        args.append(QFileInfo(path).fileName());
    QProcess run;
    run.setWorkingDirectory(folder.path());
    run.start(QStringLiteral("dcmmkdir"), args);
    return run.waitForFinished(30000) && run.exitCode() == 0 && QFileInfo::exists(folder.filePath(QStringLiteral("DICOMDIR")));
}

} // namespace

TEST(SeriesDicomDir, FolderSeriesInInstanceOrderWithItsScout)
{
    QTemporaryDir folder;
    const QStringList paths = seriesfixtures::WriteSeries(folder, Study({3, 1, 2}), false);
    CDicomDir tree;
    tree.CreateFromFolder(folder.path(), true, QString(), false);
    CDicomSeries series;
    ASSERT_TRUE(LoadSeries(series, tree, "1.2.3.4.6"));
    EXPECT_EQ(FileNamesInOrder(series), (std::vector<QString>{"IM002", "IM003", "IM001"}));
    EXPECT_TRUE(series.m_bFromRecords);
    EXPECT_EQ(series.GetFolder(), QDir(folder.path()).absolutePath() + QLatin1Char('/'));
    // The study's localizer series (same frame of reference) is the scout series.
    ASSERT_TRUE(series.m_pScoutSeries);
    EXPECT_EQ(series.m_pScoutSeries->GetFrameCount(), 1);
    EXPECT_EQ(series.m_pScoutSeries->GetDistinctFile(0)->GetFileName(), QStringLiteral("IM004"));

    // The scout series itself searches for none.
    CDicomSeries scout;
    ASSERT_TRUE(LoadSeries(scout, tree, "1.2.3.4.9"));
    EXPECT_EQ(scout.m_pScoutSeries, nullptr);

    // A series described as a scout (in capitals) is a localizer itself.
    QTemporaryDir described;
    seriesfixtures::WriteSeries(described, Study({1, 2}, "CHEST SCOUT VIEW"), false);
    CDicomDir describedTree;
    describedTree.CreateFromFolder(described.path(), true, QString(), false);
    CDicomSeries localizer;
    ASSERT_TRUE(LoadSeries(localizer, describedTree, "1.2.3.4.6"));
    EXPECT_EQ(localizer.m_pScoutSeries, nullptr);
}

TEST(SeriesDicomDir, DicomDirFileOfAnOutsideTool)
{
    REQUIRE_TOOLS("dcmmkdir");
    QTemporaryDir folder;
    const QStringList paths = seriesfixtures::WriteSeries(folder, Study({3, 1, 2}), false);
    ASSERT_TRUE(MakeDicomDir(folder, paths));
    CDicomDir tree;
    tree.ReadDicomDir(folder.path() + QLatin1Char('/'), QStringLiteral("DICOMDIR"));
    ASSERT_FALSE(tree.m_Patients.empty());
    CDicomSeries series;
    ASSERT_TRUE(LoadSeries(series, tree, "1.2.3.4.6"));
    EXPECT_EQ(FileNamesInOrder(series), (std::vector<QString>{"IM002", "IM003", "IM001"}));
    // Its records carry no Series Description: the scout is found by the Image Type of its file.
    ASSERT_TRUE(series.m_pScoutSeries);
    // The record takes the Frame of Reference UID of the files.
    EXPECT_EQ(series.m_DicomDir.GetCurrentSeries()->GetFrameOfReferenceUid(), QStringLiteral("1.2.3.4.5"));
}

// With one file lacking Instance Number the files stay in record order.
TEST(SeriesDicomDir, RecordOrderWhenANumberIsMissing)
{
    REQUIRE_TOOLS("dcmmkdir");
    std::vector<Slice> slices = Study({3, 1, 2});
    slices[1].instance = -1;
    QTemporaryDir folder;
    const QStringList paths = seriesfixtures::WriteSeries(folder, slices, false);
    ASSERT_TRUE(MakeDicomDir(folder, paths));
    CDicomDir tree;
    tree.ReadDicomDir(folder.path() + QLatin1Char('/'), QStringLiteral("DICOMDIR"));
    const auto at = FindSeries(tree, QStringLiteral("1.2.3.4.6"));
    ASSERT_GE(at[0], 0);
    const CDicomDirSeries* record = tree.GetSeries(uint32_t(at[0]), uint32_t(at[1]), uint32_t(at[2]));
    std::vector<QString> recordOrder;
    for (uint32_t k = 0; k < record->m_Images.size(); ++k)
        recordOrder.push_back(QFileInfo(record->GetImagePath(k).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
    CDicomSeries series;
    ASSERT_TRUE(LoadSeries(series, tree, "1.2.3.4.6"));
    EXPECT_EQ(FileNamesInOrder(series), recordOrder);
}

// A series whose files are all gone fails and leaves the series as it was.
TEST(SeriesDicomDir, MissingFilesLeaveTheSeriesAlone)
{
    QTemporaryDir folder;
    const QStringList paths = seriesfixtures::WriteSeries(folder, Study({1, 2}), false);
    CDicomDir tree;
    tree.CreateFromFolder(folder.path(), true, QString(), false);
    CDicomSeries series;
    ASSERT_TRUE(LoadSeries(series, tree, "1.2.3.4.9"));
    for (int k = 0; k < 2; ++k)
        QFile::remove(paths[k]);
    EXPECT_FALSE(LoadSeries(series, tree, "1.2.3.4.6"));
    EXPECT_EQ(series.GetFrameCount(), 1);
    EXPECT_FALSE(series.LoadFromDicomDir(5, 0, 0));
}

// A scout attach that finds no usable match keeps no scout: the old one is freed.
TEST(SeriesDicomDir, FailedScoutAttachKeepsNoScout)
{
    QTemporaryDir folder;
    const QStringList paths = seriesfixtures::WriteSeries(folder, Study({1, 2}), false);
    CDicomDir tree;
    tree.CreateFromFolder(folder.path(), true, QString(), false);
    CDicomSeries series;
    ASSERT_TRUE(LoadSeries(series, tree, "1.2.3.4.6"));
    ASSERT_TRUE(series.m_pScoutSeries);
    const auto at = FindSeries(tree, QStringLiteral("1.2.3.4.9"));
    const CDicomDirSeries* scoutRecord = series.m_DicomDir.GetSeries(uint32_t(at[0]), uint32_t(at[1]), uint32_t(at[2]));
    // The scout's file cut short: it matches by its header but does not load.
    QFile cut(paths[2]);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() - 50);
    cut.close();
    EXPECT_FALSE(series.AttachScoutSeries(scoutRecord));
    EXPECT_EQ(series.m_pScoutSeries, nullptr);
    EXPECT_FALSE(series.AttachScoutSeries(nullptr));

    CDicomSeries other;
    ASSERT_TRUE(LoadSeries(other, tree, "1.2.3.4.6"));
    EXPECT_TRUE(series.AttachScoutFromSeries(&other));
    EXPECT_FALSE(series.AttachScoutFromSeries(nullptr));
}

// Series opened from one tree share it: each keeps its own selection, the tree outlives the one
// read, and a holder that builds a new tree leaves the others' as they were.
TEST(SeriesDicomDir, SeriesShareTheTreeTheyWereOpenedFrom)
{
    QTemporaryDir folder;
    seriesfixtures::WriteSeries(folder, Study({1, 2}), false);
    CDicomSeries chest, scout;
    {
        CDicomDir tree;
        tree.CreateFromFolder(folder.path(), true, QString(), false);
        chest.m_DicomDir.Share(tree);
        scout.m_DicomDir.Share(tree);
        const auto chestAt = FindSeries(tree, QStringLiteral("1.2.3.4.6"));
        const auto scoutAt = FindSeries(tree, QStringLiteral("1.2.3.4.9"));
        ASSERT_TRUE(chest.LoadFromDicomDir(chestAt[0], chestAt[1], chestAt[2]));
        ASSERT_TRUE(scout.LoadFromDicomDir(scoutAt[0], scoutAt[1], scoutAt[2]));
    }
    ASSERT_EQ(chest.m_DicomDir.m_Patients.size(), 1u);
    EXPECT_EQ(chest.m_DicomDir.m_Patients[0].get(), scout.m_DicomDir.m_Patients[0].get());
    const CDicomDirSeries* chestRecord = chest.m_DicomDir.GetCurrentSeries();
    const CDicomDirSeries* scoutRecord = scout.m_DicomDir.GetCurrentSeries();
    ASSERT_TRUE(chestRecord && scoutRecord);
    EXPECT_EQ(chestRecord->GetSeriesInstanceUid(), QStringLiteral("1.2.3.4.6"));
    EXPECT_EQ(scoutRecord->GetSeriesInstanceUid(), QStringLiteral("1.2.3.4.9"));
    EXPECT_EQ(chestRecord->GetBaseFolder(), QDir(folder.path()).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(chestRecord->GetImagePath(1), QStringLiteral("IM002"));

    chest.m_DicomDir.CreateFromFile(folder.path(), QStringLiteral("IM003"));
    EXPECT_EQ(chest.m_DicomDir.GetSeriesByIndex(1), nullptr);
    ASSERT_NE(scout.m_DicomDir.GetSeriesByIndex(1), nullptr);
    EXPECT_EQ(scout.m_DicomDir.GetCurrentSeries(), scoutRecord);
    EXPECT_EQ(scoutRecord->GetImagePath(0), QStringLiteral("IM003"));
}

// A file that several records name, under its own name, another case of it or a second link,
// is loaded once; the extra records count as missing, so a DICOMDIR of thousands of records
// naming one file opens as that one file.
TEST(SeriesDicomDir, AFileNamedBySeveralRecordsLoadsOnce)
{
    QTemporaryDir folder;
    const QStringList paths = seriesfixtures::WriteSeries(folder, Study({1, 2}), false);
    ASSERT_EQ(::link(QFile::encodeName(paths[0]).constData(), QFile::encodeName(folder.filePath(QStringLiteral("IM009"))).constData()), 0);
    CDicomDir tree;
    tree.CreateFromFolder(folder.path(), true, QString(), false);
    const auto at = FindSeries(tree, QStringLiteral("1.2.3.4.6"));
    ASSERT_GE(at[0], 0);
    CDicomDirSeries* record = tree.GetSeries(uint32_t(at[0]), uint32_t(at[1]), uint32_t(at[2]));
    ASSERT_EQ(record->m_Images.size(), 3u);  // IM001, its second link IM009, IM002
    for (int k = 0; k < 500; ++k)
        record->AddImageRecord(k % 2 ? QStringLiteral("IM001") : QStringLiteral("im002"), 0, nullptr);
    CDicomSeries series;
    series.m_DicomDir.Share(tree);
    ASSERT_TRUE(series.LoadFromDicomDir(at[0], at[1], at[2]));
    EXPECT_EQ(series.GetFrameCount(), 2);
    EXPECT_EQ(series.GetFileCount(), 2);
    EXPECT_EQ(FileNamesInOrder(series), (std::vector<QString>{"IM001", "IM002"}));
}
