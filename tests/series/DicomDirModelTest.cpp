// The tree itself: selection, counting queries, series order, sizes and copies.
#include "SeriesTestFiles.h"
#include "series/DicomDir.h"
#include "series/RecordOrder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

namespace {

// Adds a series with images named IM0, IM1 and so on, placed in the study by its number.
CDicomDirSeries* AddSeries(CDicomDirStudy& study, const QString& number, int images)
{
    auto series = std::make_unique<CDicomDirSeries>(&study, nullptr);
    series->SetSeriesNumber(number);
    for (int i = 0; i < images; ++i)
        series->AddImageRecord(QStringLiteral("IM%1").arg(i), 0, nullptr);
    // Taken before the move, which empties the unique_ptr. The study owns the series from then on,
    // and the pointer stays good wherever in the list the series lands.
    CDicomDirSeries* raw = series.get();
    study.AddSeriesSorted(std::move(series));
    return raw;
}

// Patient 0 with studies of 2 series (the first empty) and 1 series; patient 1 with 1 study.
void BuildTree(CDicomDir& tree)
{
    // Counted through the whole tree, the studies S00, S01 and S10 are 0 to 2, and the series
    // numbered 1, 2, 7 and 7 are 0 to 3. The tests rely on these positions.
    for (int p = 0; p < 2; ++p) {
        auto patient = std::make_unique<CDicomDirPatient>(&tree, nullptr);
        patient->SetPatientName(QStringLiteral("P%1").arg(p));
        for (int s = 0; s < (p == 0 ? 2 : 1); ++s) {
            auto study = std::make_unique<CDicomDirStudy>(patient.get(), nullptr);
            study->SetStudyId(QStringLiteral("S%1%2").arg(p).arg(s));
            if (p == 0 && s == 0) {
                AddSeries(*study, QStringLiteral("1"), 0);
                AddSeries(*study, QStringLiteral("2"), 2);
            } else {
                AddSeries(*study, QStringLiteral("7"), 1);
            }
            // Moving the unique_ptr leaves the study itself in place, so the parent pointers that
            // its series hold remain valid.
            patient->m_Studies.push_back(std::move(study));
        }
        tree.m_Patients.push_back(std::move(patient));
    }
}

TEST(DicomDirModel, EmptyTreeAnswersNull)
{
    CDicomDir tree;
    EXPECT_EQ(tree.GetStudyByIndex(0), nullptr);
    EXPECT_EQ(tree.GetSeriesByIndex(0), nullptr);
    EXPECT_EQ(tree.GetCurrentSeries(), nullptr);
    BuildTree(tree);
    // A tree that has been filled and cleared must answer like a new one.
    tree.Clear();
    EXPECT_TRUE(tree.m_Patients.empty());
    EXPECT_EQ(tree.GetSeriesByIndex(0), nullptr);
    EXPECT_EQ(tree.GetCurrentSeries(), nullptr);
}

TEST(DicomDirModel, SelectsOnlySeriesWithImagesAndCountsInTreeOrder)
{
    CDicomDir tree;
    BuildTree(tree);
    EXPECT_EQ(tree.GetStudyByIndex(2)->GetStudyId(), QStringLiteral("S10"));
    EXPECT_EQ(tree.GetStudyByIndex(3), nullptr);
    EXPECT_EQ(tree.GetSeriesByIndex(1)->GetSeriesNumber(), QStringLiteral("2"));
    // The patient's name is reached from the series through its parent links, so this checks the
    // links as well as the count.
    EXPECT_EQ(tree.GetSeriesByIndex(3)->GetPatientName(), QStringLiteral("P1"));
    EXPECT_EQ(tree.GetSeriesByIndex(4), nullptr);
    EXPECT_EQ(tree.GetSeries(0, 2, 0), nullptr);
    EXPECT_EQ(tree.GetSeries(2, 0, 0), nullptr);

    ASSERT_TRUE(tree.SelectSeries(1, 0, 0));
    // Both refused selections must leave the current series as it was, which the checks after them
    // confirm.
    EXPECT_FALSE(tree.SelectSeries(0, 0, 0)); // no images
    EXPECT_FALSE(tree.SelectSeries(0, 0, 5));
    EXPECT_EQ(tree.GetCurrentSeries(), tree.GetSeries(1, 0, 0));
    EXPECT_EQ(tree.m_nCurrentPatient, 1u);

    CDicomDirSeries* series = tree.GetSeries(0, 0, 1);
    EXPECT_EQ(series->GetImagePath(1), QStringLiteral("IM1"));
    EXPECT_TRUE(series->GetImagePath(2).isEmpty());
    // The series has two images, so index 5 is out of range: the call must do nothing, as reading
    // past the end gives an empty string.
    series->SetImageType(5, QStringLiteral("X"));
    series->SetImageType(0, QStringLiteral("ORIGINAL"));
    EXPECT_EQ(series->GetImageType(0), QStringLiteral("ORIGINAL"));
    EXPECT_TRUE(series->GetImageType(2).isEmpty());
}

TEST(DicomDirModel, OrdersSeriesByTheirNumbers)
{
    CDicomDir tree;
    CDicomDirPatient patient(&tree, nullptr);
    CDicomDirStudy study(&patient, nullptr);
    // The keys are the leading whole numbers, not the text, or 10 would come before 2. A blank in
    // front and letters behind are passed over: " -3" counts as -3 and "+4x" as 4. The empty
    // number and "ABC" count as 0.
    for (const char* number : {"10", "9", "2", "", "ABC", " -3", "+4x", "1"})
        AddSeries(study, QString::fromLatin1(number), 0);
    // Null is ignored; the count of 8 below shows that no empty entry went in.
    study.AddSeriesSorted(nullptr);
    QStringList order;
    for (const auto& series : study.m_Series)
        order.append(series->GetSeriesNumber());
    ASSERT_EQ(order.size(), 8);
    EXPECT_EQ(order.first(), QStringLiteral(" -3"));
    EXPECT_EQ(QStringList(order.mid(1, 2)).size(), 2);
    // Both have the key 0, so they share places 1 and 2. Their order is left open here; the next
    // test settles how equal keys fall.
    EXPECT_TRUE(QStringList(order.mid(1, 2)).contains(QString()));
    EXPECT_TRUE(QStringList(order.mid(1, 2)).contains(QStringLiteral("ABC")));
    EXPECT_EQ(order.mid(3), QStringList({"1", "2", "+4x", "9", "10"}));
}

// The one-pass order gives what the pairwise swaps over the whole list give, equal keys too.
TEST(DicomDirModel, LinearPlacementEqualsThePairwiseSwaps)
{
    // A fixed seed, so each run tries the same lists and a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::pair<int, int>> fast, slow; // (key, identity)
        for (int n = 0; n < 30; ++n) {
            // Six keys for up to 30 records make many equal ones, and the second number tells
            // those apart.
            const std::pair<int, int> record{int(random() % 6), n};
            fast.push_back(record);
            PlaceLastInOrder(fast, [](const std::pair<int, int>& r) { return r.first; });
            slow.push_back(record);
            // The swaps don't keep equal keys in order. With keys 1, 2, 2' and a new 1', the first
            // 2 changes places with 1' and the result is 1, 1', 2', 2. A plain stable insertion
            // would give 1, 1', 2, 2' and fail, so PlaceLastInOrder has to reproduce this effect.
            for (size_t i = 0; i < slow.size(); ++i)
                for (size_t j = i + 1; j < slow.size(); ++j)
                    if (slow[i].first > slow[j].first)
                        std::swap(slow[i], slow[j]);
            ASSERT_EQ(fast, slow) << "round " << round << " record " << n;
        }
    }
}

TEST(DicomDirModel, TotalSizeOpensFilesOnlyUntilOneLoads)
{
    QTemporaryDir folder;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("IM2")), {}));
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("IM3")), {}));
    CDicomDir tree;
    // QTemporaryDir gives its path without a closing slash, while the base folder is expected to
    // end in one.
    tree.m_strBaseFolder = folder.path() + QLatin1Char('/');
    CDicomDirPatient patient(&tree, nullptr);
    CDicomDirStudy study(&patient, nullptr);
    CDicomDirSeries series(&study, nullptr);
    for (const char* path : {"IM1", "IM2", "IM3"}) // IM1 is missing
        series.AddImageRecord(QString::fromLatin1(path), 0, nullptr);
    // IM1 can't be opened and keeps the size 0. IM2 and IM3 end up with the same size, so the
    // total is twice that.
    series.ComputeTotalSize();
    ASSERT_GT(series.m_Images[1]->GetSize(), 0u);
    EXPECT_EQ(series.m_Images[0]->GetSize(), 0u);
    EXPECT_EQ(series.m_Images[2]->GetSize(), series.m_Images[1]->GetSize());
    EXPECT_EQ(series.m_nTotalSize, 2 * series.m_Images[1]->GetSize());

    // A cached total opens nothing: the files may go.
    QFile::remove(folder.filePath(QStringLiteral("IM2")));
    series.m_Images[0]->m_nSize = 0;
    series.ComputeTotalSize();
    EXPECT_EQ(series.m_Images[0]->GetSize(), 0u);
}

TEST(DicomDirModel, AssignCopiesDeeplyWithoutRecordLinks)
{
    CDicomDir source;
    source.m_strBaseFolder = QStringLiteral("/discs/one/");
    CDicomHeader record;
    // DICOM values have an even length, hence the blank after the five letters.
    seriestest::Put(record, 0x0004, 0x1430, "IMAGE ");
    // Goes in first, because the patient, study and series made below point to this record.
    source.m_DirectoryRecords.push_back(CDirectoryRecord::OfDataSet(record));
    auto patient = std::make_unique<CDicomDirPatient>(&source, source.m_DirectoryRecords[0].get());
    auto study = std::make_unique<CDicomDirStudy>(patient.get(), source.m_DirectoryRecords[0].get());
    auto series = std::make_unique<CDicomDirSeries>(study.get(), source.m_DirectoryRecords[0].get());
    series->SetSeriesNumber(QStringLiteral("4"));
    series->m_nRows = 512;
    series->m_TemplateElements.push_back(std::make_unique<CDicomTag>(0x0018, 0x0050));
    series->AddImageRecord(QStringLiteral("A\\IM1"), 0, &record);
    series->m_Images[0]->SetImageType(QStringLiteral("ORIGINAL"));
    study->AddSeriesSorted(std::move(series));
    patient->m_Studies.push_back(std::move(study));
    source.m_Patients.push_back(std::move(patient));
    ASSERT_TRUE(source.SelectSeries(0, 0, 0));

    CDicomDir copy;
    copy.Assign(source);
    EXPECT_EQ(copy.m_nCurrentPatient, 0u);
    EXPECT_EQ(copy.GetBaseFolder(), source.GetBaseFolder());
    ASSERT_EQ(copy.m_DirectoryRecords.size(), 1u);
    // The directory records are copied as new objects, not shared with the source.
    EXPECT_NE(copy.m_DirectoryRecords[0].get(), source.m_DirectoryRecords[0].get());
    const CDicomDirSeries* copied = copy.GetSeries(0, 0, 0);
    ASSERT_NE(copied, nullptr);
    // The links of the source tree point into its own records. Carried over, they would dangle
    // once the source is gone, so the copy has null at each level.
    EXPECT_EQ(copy.m_Patients[0]->m_pRecord, nullptr);
    EXPECT_EQ(copy.m_Patients[0]->m_Studies[0]->m_pRecord, nullptr);
    EXPECT_EQ(copied->m_pRecord, nullptr);
    EXPECT_EQ(copied->m_nRows, 512);
    EXPECT_EQ(copied->GetBaseFolder(), QStringLiteral("/discs/one/"));
    ASSERT_EQ(copied->m_TemplateElements.size(), 1u);
    const CDicomDirImage& image = *copied->m_Images[0];
    EXPECT_EQ(image.GetFilePath(), QStringLiteral("A\\IM1"));
    // The image type is not carried over, though the path is.
    EXPECT_TRUE(image.GetImageType().isEmpty());
    // Unlike the record links, the data set of an image is kept, as a separate copy that still
    // holds its elements.
    ASSERT_NE(image.m_pRecordDataSet, nullptr);
    EXPECT_NE(image.m_pRecordDataSet.get(), source.GetSeries(0, 0, 0)->m_Images[0]->m_pRecordDataSet.get());
    EXPECT_NE(image.m_pRecordDataSet->DataSet().FindTag(0x0004, 0x1430), nullptr);
}

} // namespace
