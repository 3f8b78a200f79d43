/*
 * Holds the tree of patients, studies, series and images together: building, copying, clearing and
 * looking up. Each level owns its children and points back at its parent, and questions about the
 * patient, the study or the base folder climb those pointers, giving an empty string where a
 * parent is missing. Assign copies a whole branch under the receiving object. Series stay ordered
 * by number as they are added, and image sizes that are not known are estimated from a file header
 * only when the total is asked for.
 */
#include "series/DicomDirRecords.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"
#include "series/RecordOrder.h"

#include <climits>
#include <utility>

namespace {

// The decimal number at the start of a series-number text (leading blanks and a sign allowed,
// ending at the first other character); 0 without one, clamped to the int range.
int LeadingInteger(const QString& text)
{
    // For example " -12a" gives -12, while "a12" and "" give 0.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Pinning the value at 2147483648 after every digit keeps a long text from overflowing.
        // The one above INT_MAX is needed so that a negative number can still reach INT_MIN:
        // "-9999999999" ends as -2147483648 and "9999999999" as 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    return static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

} // namespace

// --- Patient

CDicomDirPatient::CDicomDirPatient(CDicomDir* parent, const CDirectoryRecord* record)
    : m_pRecord(record), m_strBaseFolder(parent ? parent->GetBaseFolder() : QString())
{
}

CDicomDirPatient::~CDicomDirPatient() = default;

// The folder taken from the parent when the patient was constructed; a patient made without a
// parent starts with an empty one.
QString CDicomDirPatient::GetBaseFolder() const
{
    return m_strBaseFolder;
}

// The base folder and the directory record stay, so a cleared patient still belongs to the same
// folder.
void CDicomDirPatient::Clear()
{
    m_Studies.clear();
    m_strPatientName.clear();
    m_strPatientId.clear();
}

// The source must be another object, because Clear runs before anything is read from it. The base
// folder is not copied: image paths in the copy resolve under the receiving patient's folder.
void CDicomDirPatient::Assign(const CDicomDirPatient& source)
{
    Clear();
    m_strPatientName = source.m_strPatientName;
    m_strPatientId = source.m_strPatientId;
    for (const auto& study : source.m_Studies) {
        if (!study)
            continue;
        // The copy hangs under this patient and gets no directory record, so it holds no pointer
        // to the record behind the source study.
        auto copy = std::make_unique<CDicomDirStudy>(this, nullptr);
        copy->Assign(*study);
        m_Studies.push_back(std::move(copy));
    }
}

// --- Study

CDicomDirStudy::CDicomDirStudy(CDicomDirPatient* parent, const CDirectoryRecord* record)
    : m_pRecord(record), m_pParent(parent)
{
}

CDicomDirStudy::~CDicomDirStudy() = default;

QString CDicomDirStudy::GetPatientName() const
{
    return m_pParent ? m_pParent->GetPatientName() : QString();
}

QString CDicomDirStudy::GetBaseFolder() const
{
    return m_pParent ? m_pParent->GetBaseFolder() : QString();
}

CDicomDirSeries* CDicomDirStudy::GetSeries(uint32_t index) const
{
    return index < m_Series.size() ? m_Series[index].get() : nullptr;
}

// Takes ownership and ignores null. The series number must be set beforehand, since the order is
// worked out now; it is compared as a number, so "10" comes after "9".
void CDicomDirStudy::AddSeriesSorted(std::unique_ptr<CDicomDirSeries> series)
{
    if (!series)
        return;
    m_Series.push_back(std::move(series));
    PlaceLastInOrder(m_Series, [](const std::unique_ptr<CDicomDirSeries>& entry) {
        return LeadingInteger(entry->m_strSeriesNumber);
    });
}

void CDicomDirStudy::Clear()
{
    m_Series.clear();
    m_strStudyDate.clear();
    m_strStudyId.clear();
    m_strStudyInstanceUid.clear();
    m_strStudyDescription.clear();
}

void CDicomDirStudy::Assign(const CDicomDirStudy& source)
{
    Clear();
    m_strStudyDate = source.m_strStudyDate;
    m_strStudyId = source.m_strStudyId;
    m_strStudyInstanceUid = source.m_strStudyInstanceUid;
    m_strStudyDescription = source.m_strStudyDescription;
    for (const auto& series : source.m_Series) {
        if (!series)
            continue;
        auto copy = std::make_unique<CDicomDirSeries>(this, nullptr);
        copy->Assign(*series);
        // Added only after Assign has given the copy its series number, which decides its place.
        AddSeriesSorted(std::move(copy));
    }
}

// --- Series

CDicomDirSeries::CDicomDirSeries(CDicomDirStudy* parent, const CDirectoryRecord* record)
    : m_pRecord(record), m_pParent(parent)
{
}

CDicomDirSeries::~CDicomDirSeries() = default;

QString CDicomDirSeries::GetPatientName() const
{
    return m_pParent ? m_pParent->GetPatientName() : QString();
}

QString CDicomDirSeries::GetStudyDate() const
{
    return m_pParent ? m_pParent->GetStudyDate() : QString();
}

QString CDicomDirSeries::GetStudyDescription() const
{
    return m_pParent ? m_pParent->GetStudyDescription() : QString();
}

QString CDicomDirSeries::GetBaseFolder() const
{
    return m_pParent ? m_pParent->GetBaseFolder() : QString();
}

QString CDicomDirSeries::GetImagePath(uint32_t index) const
{
    return index < m_Images.size() ? m_Images[index]->m_strFilePath : QString();
}

QString CDicomDirSeries::GetImageType(uint32_t index) const
{
    return index < m_Images.size() ? m_Images[index]->m_strImageType : QString();
}

void CDicomDirSeries::SetImageType(uint32_t index, const QString& text)
{
    if (index < m_Images.size())
        m_Images[index]->m_strImageType = text;
}

void CDicomDirSeries::ComputeTotalSize()
{
    // A total other than 0 is taken as final. A result of 0 is not remembered as done, so the next
    // call tries again.
    if (m_nTotalSize != 0)
        return;
    CImageFiles files(GetBaseFolder());
    uint64_t estimate = 0;
    uint64_t total = 0;
    for (const auto& image : m_Images) {
        if (image->m_nSize == 0) {
            // One header stands for all images of unknown size, which saves opening every file. If
            // the first of three images fails to load, the second gives 300 and the third already
            // has 500, the sizes become 0, 300 and 500 and the total 800.
            if (estimate == 0) {
                CDicomFile file;
                if (files.LoadHeader(file, image->m_strFilePath))
                    estimate = file.m_nEstimatedMemorySize;
            }
            image->m_nSize = estimate;
        }
        total += image->m_nSize;
    }
    m_nTotalSize = total;
}

void CDicomDirSeries::AddImageRecord(const QString& path, int32_t instanceNumber,
                                     const CDicomHeader* record)
{
    AddImageRecord(path, instanceNumber, record ? CDirectoryRecord::OfDataSet(*record) : nullptr);
}

void CDicomDirSeries::AddImageRecord(const QString& path, int32_t instanceNumber,
                                     std::shared_ptr<const CDirectoryRecord> record)
{
    auto image = std::make_unique<CDicomDirImage>(this);
    if (record) {
        // The size has to be read before the next line moves the record away.
        image->m_nSize = record->EstimatedMemorySize();
        image->m_pRecordDataSet = std::move(record);
    }
    image->m_strFilePath = path;
    image->m_nInstanceNumber = instanceNumber;
    // Images stay in the order of the calls; unlike AddImage, nothing is sorted here and the total
    // size is not updated, which leaves the sum to ComputeTotalSize.
    m_Images.push_back(std::move(image));
}

// Resetting the total to 0 lets ComputeTotalSize work again for new images, and an empty image
// list makes the next AddImage define the series afresh. Parent and directory record are kept.
void CDicomDirSeries::Clear()
{
    m_Images.clear();
    m_TemplateElements.clear();
    m_strSeriesInstanceUid.clear();
    m_strSeriesNumber.clear();
    m_strFrameOfReferenceUid.clear();
    m_strSeriesDescription.clear();
    m_strModality.clear();
    m_nRows = m_nColumns = 0;
    m_nBitsAllocated = m_nBitsStored = m_nHighBit = 0;
    m_nTotalSize = 0;
}

void CDicomDirSeries::Assign(const CDicomDirSeries& source)
{
    Clear();
    m_strSeriesInstanceUid = source.m_strSeriesInstanceUid;
    m_strSeriesNumber = source.m_strSeriesNumber;
    m_strFrameOfReferenceUid = source.m_strFrameOfReferenceUid;
    m_strSeriesDescription = source.m_strSeriesDescription;
    m_strModality = source.m_strModality;
    m_nRows = source.m_nRows;
    m_nColumns = source.m_nColumns;
    m_nBitsAllocated = source.m_nBitsAllocated;
    m_nBitsStored = source.m_nBitsStored;
    m_nHighBit = source.m_nHighBit;
    m_nTotalSize = source.m_nTotalSize;
    // The images are already in the source's order, so they are appended without sorting.
    for (const auto& image : source.m_Images) {
        auto copy = std::make_unique<CDicomDirImage>(this);
        copy->Assign(*image);
        m_Images.push_back(std::move(copy));
    }
    // With the template elements copied too, the copy accepts and refuses further files by the
    // same values as its source.
    for (const auto& element : source.m_TemplateElements)
        m_TemplateElements.push_back(std::make_unique<CDicomTag>(*element));
}

// --- Image

CDicomDirImage::CDicomDirImage(CDicomDirSeries* parent) : m_pParent(parent) {}

CDicomDirImage::~CDicomDirImage() = default;

// The parent is left alone, so the image goes on belonging to the series that created it.
void CDicomDirImage::Assign(const CDicomDirImage& source)
{
    m_strFilePath = source.m_strFilePath;
    m_nInstanceNumber = source.m_nInstanceNumber;
    m_nSize = source.m_nSize;
    m_strImageType.clear(); // filled again by the series loader
    // The image gets the result of the record's Copy, or null when the source has no record.
    m_pRecordDataSet = source.m_pRecordDataSet ? source.m_pRecordDataSet->Copy() : nullptr;
}
