// Collecting the candidate files of a folder and filing them into the tree.
#include "SeriesTestFiles.h"
#include "TestSupport.h"
#include "series/DicomDir.h"
#include "series/FileNames.h"
#include "series/ReportText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// Hands back the names in the order the collection holds them, so comparisons with it check order
// as well as content. The result of CollectFolder is dropped here: a folder with nothing to take
// shows up as an empty list.
QStringList Collected(const QString& folder, bool recursive = true)
{
    CFileNames names;
    names.CollectFolder(folder, recursive);
    return QStringList(names.m_Names.begin(), names.m_Names.end());
}

TEST(FolderCollection, TakesCandidateNamesByTheirExtension)
{
    QTemporaryDir folder;
    // Seven of these twelve are taken. No extension, a bare dot, DCM, CT, nema2 and the numbers 1
    // and 002 pass; the number 000 does not, so being numeric is not enough. DICOMDIR has no
    // extension either, yet it is left out by its name.
    for (const char* name : {"IM0001", "A.1", "B.002", "SCAN.DCM", "D.nema2", "E.CT", "F.", "G.000",
                             "H.txt", "I.jpeg", "dicomdir.old", "DICOMDIR"})
        testsupport::Touch(folder.filePath(QString::fromLatin1(name)));
    // IM0001 is taken at the top but not below S.A, a folder with a dot in its name, while X.DCM
    // with an extension of its own is taken there. The expected list below therefore has one entry
    // from S.A and none from DICOMDIR.OLD.
    testsupport::Touch(folder.filePath(QStringLiteral("S.A/IM0001")));
    testsupport::Touch(folder.filePath(QStringLiteral("S.A/X.DCM")));
    testsupport::Touch(folder.filePath(QStringLiteral("DICOMDIR.OLD/IM0001")));
    EXPECT_EQ(Collected(folder.path()),
              QStringList({"A.1", "B.002", "D.nema2", "E.CT", "F.", "IM0001", "SCAN.DCM", "S.A\\X.DCM"}));
    // Without recursion the eight names lose S.A\X.DCM, which leaves seven.
    EXPECT_EQ(Collected(folder.path(), false).size(), 7);
}

TEST(FolderCollection, VisitsFilesBeforeSubFoldersInOrdinalOrder)
{
    QTemporaryDir folder;
    for (const char* name : {"B/IM1", "a/IM1", "A/IM1", "A/C/IM1", "ZZ", "im2", "IM3"})
        testsupport::Touch(folder.filePath(QString::fromLatin1(name)));
    // Files come before sub-folders and are sorted without regard to case: im2 stands before IM3,
    // although a small i has the higher code. Folders are sorted by code, so a comes after B. Each
    // folder is finished with its own sub-folders before the next one starts, hence A\C\IM1 before
    // B\IM1.
    EXPECT_EQ(Collected(folder.path()),
              QStringList({"im2", "IM3", "ZZ", "A\\IM1", "A\\C\\IM1", "B\\IM1", "a\\IM1"}));
}

TEST(FolderCollection, EmptyOrMissingFoldersGiveNothing)
{
    QTemporaryDir folder;
    testsupport::Touch(folder.filePath(QStringLiteral("DICOMDIR")));
    testsupport::Touch(folder.filePath(QStringLiteral("DICOMDIR.OLD")));
    CFileNames names;
    // Both files are refused by name, so a folder that is not empty still gives false and an empty
    // list.
    EXPECT_FALSE(names.CollectFolder(folder.path(), true));
    EXPECT_TRUE(names.m_Names.empty());
    EXPECT_FALSE(names.CollectFolder(folder.filePath(QStringLiteral("MISSING")), true));
    // AddUnique returns true for a duplicate as well, so its result does not tell whether the list
    // grew; the count does. A, A and a give two entries, because case counts.
    EXPECT_TRUE(names.AddUnique(QStringLiteral("A")));
    EXPECT_TRUE(names.AddUnique(QStringLiteral("A")));
    EXPECT_TRUE(names.AddUnique(QStringLiteral("a")));
    EXPECT_EQ(names.GetCount(), 2u);
    // Index 2 is one past the last of two entries and gives an empty string.
    EXPECT_TRUE(names.GetAt(2).isEmpty());
}

// A link back to the folder, a loop of links and a FIFO: the scan ends, skips them all and
// never opens the FIFO (which would block).
TEST(FolderCollection, SurvivesLinkLoopsAndFifos)
{
    QTemporaryDir folder;
    // The one real image lies beside the link back to the top, so following that link would find
    // it again as SUB\LOOP\SUB\IM1 and so on.
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("SUB/IM1")), {}));
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(QStringLiteral("SUB/LOOP"))));
    // L1 points to L2 before L2 exists, which a symbolic link allows; the next line closes the
    // loop, and neither name leads to a file.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("L2")), folder.filePath(QStringLiteral("L1"))));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("L1")), folder.filePath(QStringLiteral("L2"))));
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("PIPE"))).constData(), 0600), 0);
    CDicomDir tree;
    tree.CreateFromFolder(folder.path(), true, QString(), false);
    ASSERT_EQ(tree.m_Patients.size(), 1u);
    EXPECT_EQ(tree.GetSeries(0, 0, 0)->GetImagePath(0), QStringLiteral("SUB\\IM1"));
    EXPECT_EQ(tree.GetSeries(0, 0, 0)->m_Images.size(), 1u);
    // A FIFO named in a list is not opened either.
    CFileNames names;
    names.AddUnique(QStringLiteral("PIPE"));
    // The empty tree below also shows that the call starts afresh: the patient filed by
    // CreateFromFolder above is gone.
    tree.AddFilesToDicomDir(names, QString());
    EXPECT_TRUE(tree.m_Patients.empty());
}

TEST(FolderCollection, GroupsByPatientStudyAndSeriesKeys)
{
    QTemporaryDir folder;
    // The same record is changed from file to file, and each change is taken back before the next.
    // A2, A3 and A4 thus differ from A1 in one key each: study description, rows and patient ID.
    seriestest::ImageFile image;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("A1")), image));
    image.studyDescription = QStringLiteral("OTHER"); // a study of its own
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("A2")), image));
    image.studyDescription = QStringLiteral("CHEST");
    image.rows = 4; // same series UID, other rows: a series of its own
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("A3")), image));
    image.rows = 2;
    image.patientId = QStringLiteral("P2");
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("A4")), image));
    testsupport::Touch(folder.filePath(QStringLiteral("A5"))); // not DICOM
    CDicomDir tree;
    tree.CreateFromFolder(folder.path(), false, QString(), false);
    // The base folder is kept with a closing slash.
    EXPECT_EQ(tree.GetBaseFolder(), folder.path() + QLatin1Char('/'));
    ASSERT_EQ(tree.m_Patients.size(), 2u);
    ASSERT_EQ(tree.m_Patients[0]->m_Studies.size(), 2u);
    // A1 and A3 share the first study as two series, A2 is the second study and A4 the second
    // patient.
    EXPECT_EQ(tree.m_Patients[0]->m_Studies[0]->m_Series.size(), 2u);
    EXPECT_EQ(tree.m_Patients[0]->m_Studies[1]->GetStudyDescription(), QStringLiteral("OTHER"));
    EXPECT_EQ(tree.m_Patients[1]->GetPatientId(), QStringLiteral("P2"));
    const CDicomDirSeries* first = tree.GetSeries(0, 0, 0);
    EXPECT_EQ(first->m_nRows, 2);
    EXPECT_EQ(first->m_nBitsStored, 12);
    EXPECT_EQ(first->GetImageType(0), QStringLiteral("ORIGINAL\\PRIMARY"));
    EXPECT_GT(first->m_nTotalSize, 0u);
    // The first series holds A1 alone, so its total equals the size of that one image.
    EXPECT_EQ(first->m_nTotalSize, first->m_Images[0]->GetSize());
}

TEST(FolderCollection, OrdersImagesByUnsignedInstanceNumber)
{
    QTemporaryDir folder;
    seriestest::ImageFile image;
    const char* numbers[] = {"3", "1", "-1", "2"};
    for (int i = 0; i < 4; ++i) {
        image.instanceNumber = QString::fromLatin1(numbers[i]);
        ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("IM%1").arg(i)), image));
    }
    CDicomDir tree;
    tree.CreateFromFolder(folder.path(), false, QString(), false);
    const CDicomDirSeries* series = tree.GetSeries(0, 0, 0);
    ASSERT_EQ(series->m_Images.size(), 4u);
    QList<int> order;
    for (const auto& entry : series->m_Images)
        order.append(entry->GetInstanceNumber());
    // As an unsigned number -1 is the largest value and goes last; a signed sort would put it
    // first. The files come out as IM1, IM3, IM0, IM2, which is why IM0 is found at index 2 below.
    EXPECT_EQ(order, QList<int>({1, 2, 3, -1}));
    // Only the first image of a series takes its image type from the file.
    EXPECT_FALSE(series->GetImageType(2).isEmpty()); // IM0, the first filed
    EXPECT_TRUE(series->GetImageType(0).isEmpty());
}

TEST(FolderCollection, SeriesTemplateSplitsFilesThatDisagree)
{
    QTemporaryDir folder;
    CDicomHeader templateSet;
    seriestest::Put(templateSet, 0x0018, 0x0050, "5");
    templateSet.m_bHasMeta = false;
    templateSet.m_bGroupLength = false;
    // The template lies outside the images folder, so the scan cannot collect it as an image.
    const QString templatePath = folder.filePath(QStringLiteral("template.bin"));
    ASSERT_TRUE(templateSet.SaveFile(templatePath));
    const QString images = folder.filePath(QStringLiteral("images"));
    // IM0 opens the series with 3, yet later files are held against the template's 5: IM1 and IM4
    // match, IM2 has no value and does not disagree, and IM3 with 2 goes to a series of its own.
    const char* thickness[] = {"3", "5", nullptr, "2", "5"};
    for (int i = 0; i < 5; ++i) {
        seriestest::ImageFile image;
        image.instanceNumber = QString::number(i + 1);
        if (thickness[i])
            image.extra.push_back({{0x0018, 0x0050}, thickness[i]});
        ASSERT_TRUE(seriestest::WriteImage(images + QStringLiteral("/IM%1").arg(i), image));
    }
    CDicomDir tree;
    tree.CreateFromFolder(images, false, templatePath, false);
    ASSERT_EQ(tree.m_Patients.size(), 1u);
    const auto& series = tree.m_Patients[0]->m_Studies[0]->m_Series;
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0]->m_Images.size() + series[1]->m_Images.size(), 5u);
    // The order of the two series is left open, so the larger one is picked by its size.
    const CDicomDirSeries* large = series[0]->m_Images.size() == 4 ? series[0].get() : series[1].get();
    ASSERT_EQ(large->m_Images.size(), 4u); // the first file (3) and those with 5 or none
    EXPECT_EQ(large->m_TemplateElements.size(), 1u);

    // The same five files without a template make one series, so the split above comes from the
    // template alone. A template file that is missing counts as none.
    tree.CreateFromFolder(images, false, QString(), false);
    EXPECT_EQ(tree.m_Patients[0]->m_Studies[0]->m_Series.size(), 1u);
    tree.CreateFromFolder(images, false, folder.filePath(QStringLiteral("missing")), false);
    EXPECT_EQ(tree.m_Patients[0]->m_Studies[0]->m_Series.size(), 1u);
}

TEST(FolderCollection, OneLevelUpRootsTheTreeAtTheParent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("Data/Study/SUB/IM1")), {}));
    CDicomDir tree;
    // The last argument moves the root to the parent: the base folder becomes Data/ and the image
    // paths gain the scanned folder's name, Study, in front.
    tree.CreateFromFolder(folder.filePath(QStringLiteral("Data/Study")), true, QString(), true);
    EXPECT_EQ(tree.GetBaseFolder(), folder.filePath(QStringLiteral("Data/")));
    ASSERT_EQ(tree.m_Patients.size(), 1u);
    EXPECT_EQ(tree.GetSeries(0, 0, 0)->GetImagePath(0), QStringLiteral("Study\\SUB\\IM1"));

    // Filing a single file roots the tree at that file's own folder and replaces what the tree
    // held.
    tree.CreateFromFile(folder.filePath(QStringLiteral("Data/Study/SUB")), QStringLiteral("IM1"));
    EXPECT_EQ(tree.GetBaseFolder(), folder.filePath(QStringLiteral("Data/Study/SUB/")));
    EXPECT_EQ(tree.GetSeries(0, 0, 0)->GetImagePath(0), QStringLiteral("IM1"));
}

// The report hook is a plain function without a context argument, so the texts are gathered in a
// global; a test has to clear it before use.
QStringList g_Reports;
void RecordReport(QString caption, QString text)
{
    g_Reports.append(caption + QLatin1Char('|') + text);
}

TEST(FolderCollection, ReportsEachCollectedAndAddedFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("SUB/IM1")), {}));
    testsupport::Touch(folder.filePath(QStringLiteral("SUB/IM0"))); // collected, not added
    g_Reports.clear();
    g_pfnSetReportText = RecordReport;
    CDicomDir tree;
    tree.CreateFromFolder(folder.path(), true, QString(), false);
    // The hook is taken off before the checks, as it would otherwise stay set for the tests that
    // follow. No ASSERT stands between setting and clearing it, since one that failed would leave
    // the test early.
    g_pfnSetReportText = nullptr;
    // Collecting reports a running count and the path below the folder. Adding reports the file's
    // place in the list, here 2, and its bare name; IM0, which is not filed, gives no report.
    EXPECT_EQ(g_Reports, QStringList({"Create DICOMDIR|Collect file (1) : \r\nSUB\\IM0",
                                      "Create DICOMDIR|Collect file (2) : \r\nSUB\\IM1",
                                      "Adding Files To DICOMDIR|Adding file (2):\r\nIM1"}));
}

} // namespace
