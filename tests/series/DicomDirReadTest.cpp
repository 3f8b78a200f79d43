// Reading DICOMDIR files into the tree: record types, nesting by order and by offsets, records
// not in use, hostile file IDs and files cut short.
#include "SeriesTestFiles.h"
#include "pixel/DicomFile.h"
#include "series/DicomDir.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <functional>

namespace {

using seriestest::Image;
using seriestest::Patient;
using seriestest::Record;
using seriestest::Series;
using seriestest::Study;

// The tree as one text line per record, indented by level.
QStringList Shape(const CDicomDir& tree)
{
    QStringList lines;
    for (const auto& patient : tree.m_Patients) {
        lines.append(patient->GetPatientName());
        for (const auto& study : patient->m_Studies) {
            lines.append(QStringLiteral(" ") + study->GetStudyInstanceUid());
            for (const auto& series : study->m_Series) {
                lines.append(QStringLiteral("  ") + series->GetSeriesNumber());
                for (const auto& image : series->m_Images)
                    lines.append(QStringLiteral("   ") + image->GetFilePath());
            }
        }
    }
    return lines;
}

QStringList ReadShape(const std::vector<Record>& records)
{
    QTemporaryDir folder;
    EXPECT_TRUE(seriestest::WriteDicomDir(folder.filePath(QStringLiteral("DICOMDIR")), records));
    CDicomDir tree;
    tree.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    EXPECT_EQ(tree.GetBaseFolder(), folder.path() + QLatin1Char('/'));
    return Shape(tree);
}

TEST(DicomDirRead, RecognisesRecordTypesWithOneTrailingBlankInAnyCase)
{
    struct Case {
        QByteArray type;
        bool patient;
    } cases[] = {{"PATIENT", true}, {"patient ", true}, {"Patient", true},
                 {" PATIENT", false}, {"PATIENT  ", false}, {"PATIENTS", false}, {"", false}};
    for (const Case& c : cases) {
        Record record = Patient("DOE", "1");
        record.type = c.type;
        EXPECT_EQ(ReadShape({record}).size(), c.patient ? 1 : 0) << c.type.constData();
    }
    Record series = Series("1");
    series.type = "SERIES";
    Record image = Image("IM1");
    image.type = "image";
    EXPECT_EQ(ReadShape({Patient("DOE", "1"), Study("1.1"), series, image}),
              QStringList({"DOE", " 1.1", "  1", "   IM1"}));
}

TEST(DicomDirRead, TakesFileIdsPaddedWithBlankOrNul)
{
    EXPECT_EQ(ReadShape({Patient("A", "1"), Study("1.1"), Series("1"), Image("DIR1\\DIR2\\IM001"),
                         Image(QByteArray("DIR1\\DIR2\\IM002\0", 16))}),
              QStringList({"A", " 1.1", "  1", "   DIR1\\DIR2\\IM001", "   DIR1\\DIR2\\IM002"}));
}

TEST(DicomDirRead, DropsHostileFileIdsAndOtherRecordTypes)
{
    Record report = Image("SR1");
    report.type = "SR DOCUMENT";
    EXPECT_EQ(ReadShape({Patient("A", "1"), Study("1.1"), Series("1"), Image("..\\..\\etc\\passwd"),
                         Image("\\etc\\passwd"), Image("A\\\\B"), Image("A\\.\\B"), Image("OK"), report,
                         Image("")}),
              QStringList({"A", " 1.1", "  1", "   OK"}));
}

// IDs that pass the syntax rules but reach outside through a link open nothing there: the
// outside file would give the series a size.
TEST(DicomDirRead, OpensNoFileOutsideTheBaseFolder)
{
    QTemporaryDir outside;
    QTemporaryDir folder;
    ASSERT_TRUE(seriestest::WriteImage(outside.filePath(QStringLiteral("SECRET")), {}));
    ASSERT_TRUE(QFile::link(outside.path(), folder.filePath(QStringLiteral("LINK"))));
    ASSERT_TRUE(seriestest::WriteDicomDir(folder.filePath(QStringLiteral("DICOMDIR")),
                                          {Patient("A", "1"), Study("1.1"), Series("1"), Image("LINK\\SECRET"),
                                           Image("link\\secret"), Image("..\\SECRET")}));
    CDicomDir tree;
    tree.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    CDicomDirSeries* series = tree.GetSeries(0, 0, 0);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->m_Images.size(), 2u);
    series->ComputeTotalSize();
    EXPECT_EQ(series->m_nTotalSize, 0u);
}

// A new patient ends the current study and series, a new study the current series: records
// that follow without their own parent are dropped instead of landing in another branch.
TEST(DicomDirRead, ANewRecordEndsTheLevelsBelowIt)
{
    EXPECT_EQ(ReadShape({Series("9"), Patient("A", "1"), Study("1.1"), Series("1"), Image("IM1"),
                         Patient("B", "2"), Series("2"), Image("IM2"), Study("2.1"), Image("IM3"),
                         Series("3", "1.2.4"), Image("IM4"), Series("1", "1.2.5"), Image("IM5")}),
              QStringList({"A", " 1.1", "  1", "   IM1", "B", " 2.1", "  1", "   IM5", "  3", "   IM4"}));
}

TEST(DicomDirRead, SkipsRecordsNotInUseWithWhatLiesBelowThem)
{
    Record oldPatient = Patient("OLD", "9");
    oldPatient.inUse = 0;
    Record oldImage = Image("GONE");
    oldImage.inUse = 0;
    Record noFlag = Image("KEPT");
    noFlag.inUse = -1;
    EXPECT_EQ(ReadShape({Patient("A", "1"), Study("1.1"), Series("1"), oldImage, noFlag, oldPatient,
                         Study("9.1"), Series("1"), Image("ORPHAN")}),
              QStringList({"A", " 1.1", "  1", "   KEPT"}));
}

// Rewrites the offsets of a written DICOMDIR to link the records as links says (record index
// -> next and lower record index, -1 for none), using the item positions the reader reports.
bool LinkRecords(const QString& path, int firstRoot, const std::vector<std::pair<int, int>>& links,
                 std::function<uint32_t(uint32_t)> twist = nullptr)
{
    CDicomHeader header;
    if (!header.LoadDicomDir(path))
        return false;
    CDicomTag* sequence = header.FindTag(0x0004, 0x1220);
    std::vector<uint32_t> starts;
    for (CDicomTag* item : sequence->m_Children)
        starts.push_back(item->m_nValueOffset - 8);
    const auto at = [&](int index) { return index < 0 ? 0u : (twist ? twist(starts[index]) : starts[index]); };
    const auto set = [](CDicomTag* element, uint32_t value) { std::memcpy(element->m_Data.m_pValue, &value, 4); };
    set(header.FindTag(0x0004, 0x1200), at(firstRoot));
    for (size_t i = 0; i < links.size(); ++i) {
        CDicomTag* item = sequence->m_Children[i];
        for (CDicomTag* element : item->m_Children) {
            if (element->m_nGroup == 0x0004 && element->m_nElement == 0x1400)
                set(element, at(links[i].first));
            if (element->m_nGroup == 0x0004 && element->m_nElement == 0x1420)
                set(element, at(links[i].second));
        }
    }
    return header.SaveFile(path);
}

// Level by level: P1 P2 S1 S2 SE1 SE2 IM1 IM2, linked by offsets.
const std::vector<Record> kLevelByLevel = {Patient("P1", "1"), Patient("P2", "2"), Study("1.1"), Study("2.1"),
                                           Series("1"), Series("2"), Image("IM1"), Image("IM2")};
const std::vector<std::pair<int, int>> kLinks = {{1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 6}, {-1, 7}, {-1, -1}, {-1, -1}};

TEST(DicomDirRead, FollowsOffsetsWhenTheyFormASoundTree)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("DICOMDIR"));
    ASSERT_TRUE(seriestest::WriteDicomDir(path, kLevelByLevel));
    ASSERT_TRUE(LinkRecords(path, 0, kLinks));
    CDicomDir tree;
    tree.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    EXPECT_EQ(Shape(tree), QStringList({"P1", " 1.1", "  1", "   IM1", "P2", " 2.1", "  2", "   IM2"}));
    EXPECT_EQ(tree.m_DirectoryRecords.size(), 8u);
    EXPECT_EQ(tree.m_Patients[1]->m_pRecord, tree.m_DirectoryRecords[1].get());
}

TEST(DicomDirRead, FallsBackToRecordOrderWhenOffsetsAreUnsound)
{
    // By order every study lies under P2, every series under study 2.1, every image under
    // series 2.
    const QStringList byOrder = {"P1", "P2", " 1.1", " 2.1", "  1", "  2", "   IM1", "   IM2"};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("DICOMDIR"));
    // Into the middle of records.
    ASSERT_TRUE(seriestest::WriteDicomDir(path, kLevelByLevel));
    ASSERT_TRUE(LinkRecords(path, 0, kLinks, [](uint32_t start) { return start + 2; }));
    CDicomDir tree;
    tree.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    EXPECT_EQ(Shape(tree), byOrder);
    // A loop: the second patient leads back to the first.
    std::vector<std::pair<int, int>> loop = kLinks;
    loop[1].first = 0;
    ASSERT_TRUE(seriestest::WriteDicomDir(path, kLevelByLevel));
    ASSERT_TRUE(LinkRecords(path, 0, loop));
    tree.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    EXPECT_EQ(Shape(tree), byOrder);
    // A record in use that no chain reaches.
    std::vector<std::pair<int, int>> unreached = kLinks;
    unreached[5].second = -1;
    ASSERT_TRUE(seriestest::WriteDicomDir(path, kLevelByLevel));
    ASSERT_TRUE(LinkRecords(path, 0, unreached));
    tree.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    EXPECT_EQ(Shape(tree), byOrder);
}

TEST(DicomDirRead, OpensAFileWhoseLastRecordRunsPastTheEnd)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("DICOMDIR"));
    ASSERT_TRUE(seriestest::WriteDicomDir(path, {Patient("A", "1"), Study("1.1"), Series("1"),
                                                 Image("IM1"), Image("IM2")}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 14)); // into IM2's file ID
    file.close();
    CDicomDir tree;
    tree.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    EXPECT_EQ(Shape(tree), QStringList({"A", " 1.1", "  1", "   IM1"}));

    tree.ReadDicomDir(folder.path(), QStringLiteral("MISSING"));
    EXPECT_TRUE(tree.m_Patients.empty());
    EXPECT_EQ(tree.GetBaseFolder(), folder.path() + QLatin1Char('/'));
}

TEST(DicomDirRead, SortsSeriesByNumberAndKeepsImagesInRecordOrder)
{
    EXPECT_EQ(ReadShape({Patient("A", "1"), Study("1.1"), Series("3"), Image("B"), Image("A"), Series("1"), Image("C")}),
              QStringList({"A", " 1.1", "  1", "   C", "  3", "   B", "   A"}));
}

// The images share their directory record (a tree of many records holds each once); the
// caller's file keeps every item and element it had.
TEST(DicomDirRead, ReadsAFileAlreadyLoadedAndSharesEachRecordWithItsImage)
{
    CDicomFile file;
    seriestest::BuildDicomDir(file, {Patient("A", "1"), Study("1.1"), Series("1"), Image("IM1")});
    CDicomDir tree;
    tree.ReadDicomDirFile(QStringLiteral("/media/disc"), file);
    EXPECT_EQ(tree.GetBaseFolder(), QStringLiteral("/media/disc/"));
    ASSERT_EQ(Shape(tree).size(), 4);
    const CDicomDirImage& image = *tree.GetSeries(0, 0, 0)->m_Images[0];
    ASSERT_NE(image.m_pRecordDataSet, nullptr);
    EXPECT_EQ(image.m_pRecordDataSet.get(), tree.m_DirectoryRecords[3].get());
    EXPECT_EQ(image.GetInstanceNumber(), 0);
    EXPECT_EQ(image.GetSize(), 0u);
    const CDicomTag* sequence = file.FindTag(0x0004, 0x1220);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->m_Children.size(), 4u);
    for (const CDicomTag* item : sequence->m_Children)
        EXPECT_FALSE(item->m_Children.empty());
}

} // namespace

namespace {

// Every cut of a DICOMDIR and a sweep of damaged bytes (offsets pointing anywhere, lengths
// running past the end): the reader never fails loudly and files what it can.
TEST(DicomDirRead, SurvivesCutAndDamagedFiles)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("DICOMDIR"));
    ASSERT_TRUE(seriestest::WriteDicomDir(path, kLevelByLevel));
    ASSERT_TRUE(LinkRecords(path, 0, kLinks));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    const QString damaged = folder.filePath(QStringLiteral("DAMAGED"));
    const auto readBack = [&](const QByteArray& content) {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        CDicomDir tree;
        tree.ReadDicomDir(folder.path(), QStringLiteral("DAMAGED"));
        size_t images = 0;
        for (const auto& patient : tree.m_Patients)
            for (const auto& study : patient->m_Studies)
                for (const auto& series : study->m_Series)
                    images += series->m_Images.size();
        EXPECT_LE(images, 2u);
    };
    for (qsizetype length = 0; length < bytes.size(); length += 3)
        readBack(bytes.left(length));
    for (qsizetype at = 132; at < bytes.size(); at += 5)
        for (char value : {'\x00', '\xff', '\x80'}) {
            QByteArray changed = bytes;
            changed[at] = value;
            readBack(changed);
        }
}

} // namespace
