// The DICOMDIR tree control over a DICOMDIR made by an outside tool: the texts and records of
// every level (empty slots counted in the records, numbering from 1 but from 0 for images),
// the five-field series text without a folder, the caret on the first study, hidden levels.
#include "../common/TestSupport.h"
#include "../series/SeriesFixtures.h"

#include "series/DicomDir.h"
#include "series/DicomDirRecords.h"
#include "ui/MCTreeDicomDir.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct PlannedFile {
    const char* path;  // relative, '/' between folders
    const char* seriesUid;
    int seriesNumber;
    const char* description;
    int instance;
};

// Writes the files with one study's description and date, then a DICOMDIR by dcmmkdir.
bool WriteFilesAndDicomDir(const QTemporaryDir& folder, const std::vector<PlannedFile>& files)
{
    QStringList args = {QStringLiteral("-q"), QStringLiteral("+I"), QStringLiteral("+D"), QStringLiteral("DICOMDIR")};
    for (const PlannedFile& planned : files) {
        seriesfixtures::Slice slice;
        slice.seriesUid = planned.seriesUid;
        slice.seriesNumber = planned.seriesNumber;
        slice.description = planned.description;
        slice.instance = planned.instance;
        auto file = seriesfixtures::MakeSlice(slice);
        seriestest::SetText(*file, 0x0008, 0x1030, "HEAD STUDY");
        seriestest::SetText(*file, 0x0008, 0x0020, "20240102");
        seriestest::SetText(*file, 0x0008, 0x0030, "101500");
        const QString path = folder.filePath(QString::fromLatin1(planned.path));
        QDir().mkpath(QFileInfo(path).path());
        if (!seriestest::SaveAsPart10(*file, path))
            return false;
        args << QString::fromLatin1(planned.path);
    }
    QProcess run;
    run.setWorkingDirectory(folder.path());
    run.start(QStringLiteral("dcmmkdir"), args);
    return run.waitForFinished(30000) && run.exitCode() == 0;
}

// Every item's text in tree order, indented by level, with its record.
QStringList Listing(const MCTreeDicomDir& tree)
{
    QStringList lines;
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        const MCTreeDicomDirItem* r = tree.ItemRecord(item);
        lines << QStringLiteral("%1 [%2 %3 %4 %5 %6]").arg(item->text(0)).arg(r->level).arg(r->patient).arg(r->study).arg(r->series).arg(r->image);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i));
    return lines;
}

} // namespace

TEST(MCTreeDicomDirTest, TextsAndRecordsOfAnOutsideToolsDicomDir)
{
    REQUIRE_TOOLS("dcmmkdir");
    QTemporaryDir folder;
    ASSERT_TRUE(WriteFilesAndDicomDir(folder, {{"S1/IM001", "1.2.3.4.6.1", 1, "FIRST", 1},
                                               {"S1/IM002", "1.2.3.4.6.1", 1, "FIRST", 2},
                                               {"S2/IM001", "1.2.3.4.6.2", 2, "SECOND", 1}}));
    CDicomDir dir;
    dir.ReadDicomDir(folder.path() + QLatin1Char('/'), QStringLiteral("DICOMDIR"));
    ASSERT_EQ(dir.m_Patients.size(), 1u);
    const QString base = dir.m_Patients[0]->m_Studies.at(0)->GetBaseFolder();
    EXPECT_TRUE(base.startsWith(QDir(folder.path()).absolutePath())) << base.toStdString();
    MCTreeDicomDir tree;
    tree.SetDicomDir(&dir, true, true);
    EXPECT_EQ(Listing(tree), (QStringList{
                                 "DICOMDIR [0 0 0 0 0]",
                                 "Patient 1: FIXTURE^SERIES [1 0 0 0 0]",
                                 "Study 1: HEAD STUDY (20240102, " + base + ") [2 0 0 0 0]",
                                 // The tool's series records carry no description.
                                 "Series 1:  (CT, 2, S1\\) [3 0 0 0 0]",
                                 "Image 0: S1\\IM001 [4 0 0 0 0]",
                                 "Image 1: S1\\IM002 [4 0 0 0 1]",
                                 "Series 2:  (CT, 1, S2\\) [3 0 0 1 0]",
                                 "Image 0: S2\\IM001 [4 0 0 1 0]",
                             }));
    ASSERT_NE(tree.CurrentRecord(), nullptr);
    EXPECT_EQ(tree.CurrentRecord()->level, 2);
    EXPECT_TRUE(tree.topLevelItem(0)->child(0)->child(0)->isExpanded());
    EXPECT_FALSE(tree.topLevelItem(0)->child(0)->child(0)->child(0)->isExpanded());  // series stay collapsed

    // Series hidden: studies have no children; the caret is still on the first study.
    tree.SetDicomDir(&dir, false, false);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->child(0)->childCount(), 0);
    EXPECT_EQ(tree.CurrentRecord()->level, 2);
}

TEST(MCTreeDicomDirTest, EmptySlotsAreSkippedButCountedAndPathsWithoutFolder)
{
    CDicomDir dir;
    const struct {
        const char* name;
    } patients[] = {{"FIRST^P"}, {nullptr}, {"THIRD^P"}};
    for (const auto& p : patients) {
        if (!p.name) {
            dir.m_Patients.push_back(nullptr);
            continue;
        }
        auto patient = std::make_shared<CDicomDirPatient>(&dir, nullptr);
        patient->SetPatientName(QString::fromLatin1(p.name));
        dir.m_Patients.push_back(patient);
    }
    // The third patient: an empty study slot, then a study whose series' image has no folder.
    auto study = std::make_unique<CDicomDirStudy>(dir.m_Patients[2].get(), nullptr);
    study->SetStudyDescription(QStringLiteral("S"));
    auto series = std::make_unique<CDicomDirSeries>(study.get(), nullptr);
    series->SetSeriesDescription(QStringLiteral("PLAIN"));
    series->SetModality(QStringLiteral("MR"));
    auto image = std::make_unique<CDicomDirImage>(series.get());
    image->SetFilePath(QStringLiteral("IMAGE1"));
    series->m_Images.push_back(std::move(image));
    study->m_Series.push_back(std::move(series));
    dir.m_Patients[2]->m_Studies.push_back(nullptr);
    dir.m_Patients[2]->m_Studies.push_back(std::move(study));
    MCTreeDicomDir tree;
    tree.SetDicomDir(&dir, true, true);
    const QStringList lines = Listing(tree);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[1].startsWith("Patient 1: FIRST^P [1 0 "));
    EXPECT_TRUE(lines[2].startsWith("Patient 2: THIRD^P [1 2 "));
    EXPECT_TRUE(lines[3].startsWith("Study 1: S (, ")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith(") [2 2 1 0 0]"));
    EXPECT_EQ(lines[4], "Series 1: PLAIN (MR, 1) [3 2 1 0 0]");
    EXPECT_EQ(lines[5], "Image 0: IMAGE1 [4 2 1 0 0]");
    // Patient slot 0 has no study 0: no caret.
    EXPECT_EQ(tree.currentItem(), nullptr);

    CDicomDir empty;
    tree.SetDicomDir(&empty, true, true);
    EXPECT_EQ(Listing(tree), QStringList{"DICOMDIR (empty) [0 0 0 0 0]"});
    EXPECT_EQ(tree.currentItem(), nullptr);
    tree.SetDicomDir(nullptr, true, true);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}
