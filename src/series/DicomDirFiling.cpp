// Filing a loaded data set under the tree built from files: a patient takes a file whose name
// and ID equal its own, a study one whose date, ID, instance UID and description equal its
// own, a series one whose modality, instance UID, number, rows and columns equal its own and
// that agrees with every element of the series template. The data set's recorded file name
// is the image's path relative to the base folder.
#include "series/DicomDirRecords.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "series/RecordOrder.h"

#include <utility>

// Reads every compared value once per file, so that the same keys serve all the studies and series
// tried for it. Rows and columns are cast to the signed type that Matches compares with the
// series' own fields.
CFilingKeys::CFilingKeys(const CDicomHeader& dataSet)
    : patientName(dataSet.GetPatientName()), patientId(dataSet.GetPatientId()),
      studyDate(dataSet.GetStudyDate()), studyId(dataSet.GetStudyId()),
      studyInstanceUid(dataSet.GetStudyInstanceUid()), studyDescription(dataSet.GetStudyDescription()),
      modality(dataSet.GetModality()), seriesInstanceUid(dataSet.GetSeriesInstanceUid()),
      seriesNumber(dataSet.GetSeriesNumber()), rows(static_cast<int32_t>(dataSet.m_nRows)),
      columns(static_cast<int32_t>(dataSet.m_nColumns))
{
}

bool CDicomDirPatient::AddImage(const CDicomHeader& dataSet, const CDicomHeader* template_)
{
    return AddImage(dataSet, CFilingKeys(dataSet), template_);
}

bool CDicomDirPatient::AddImage(const CDicomHeader& dataSet, const CFilingKeys& keys,
                                const CDicomHeader* template_)
{
    // A patient without studies takes its name and ID from the file instead of comparing them, so
    // its first file is never refused.
    if (m_Studies.empty()) {
        m_strPatientName = keys.patientName;
        m_strPatientId = keys.patientId;
    } else {
        if (m_strPatientName != keys.patientName || m_strPatientId != keys.patientId)
            return false;
        // The first study that accepts the file ends the search. A study or series refuses before
        // it changes anything, so trying one that does not fit leaves no trace.
        for (const auto& study : m_Studies)
            if (study->AddImage(dataSet, keys, template_))
                return true;
    }
    // The new study is empty and therefore cannot refuse the file, which is why the result of its
    // AddImage is not looked at.
    auto study = std::make_unique<CDicomDirStudy>(this, nullptr);
    study->AddImage(dataSet, keys, template_);
    m_Studies.push_back(std::move(study));
    return true;
}

bool CDicomDirStudy::AddImage(const CDicomHeader& dataSet, const CDicomHeader* template_)
{
    return AddImage(dataSet, CFilingKeys(dataSet), template_);
}

bool CDicomDirStudy::AddImage(const CDicomHeader& dataSet, const CFilingKeys& keys,
                              const CDicomHeader* template_)
{
    if (m_Series.empty()) {
        m_strStudyDate = keys.studyDate;
        m_strStudyId = keys.studyId;
        m_strStudyInstanceUid = keys.studyInstanceUid;
        m_strStudyDescription = keys.studyDescription;
    } else {
        if (m_strStudyDate != keys.studyDate || m_strStudyId != keys.studyId
            || m_strStudyInstanceUid != keys.studyInstanceUid
            || m_strStudyDescription != keys.studyDescription)
            return false;
        // Once the study's own values match, the file is certain to be taken: either an existing
        // series accepts it or a new one is added below. False from this method therefore means
        // only that the study values differ.
        for (const auto& series : m_Series)
            if (series->AddImage(dataSet, keys, dataSet.m_nInstanceNumber, template_))
                return true;
    }
    AddNewSeries(dataSet, keys, template_);
    return true;
}

void CDicomDirStudy::AddNewSeries(const CDicomHeader& dataSet, const CFilingKeys& keys,
                                  const CDicomHeader* template_)
{
    auto series = std::make_unique<CDicomDirSeries>(this, nullptr);
    // The image must go in before the series is placed, because the first image sets the series
    // number that AddSeriesSorted orders by. A series placed while still empty would sort as
    // number 0.
    series->AddImage(dataSet, keys, dataSet.m_nInstanceNumber, template_);
    AddSeriesSorted(std::move(series));
}

// Compares against the values the first image left in the series, so it has a meaning only once
// the series holds an image.
bool CDicomDirSeries::Matches(const CDicomHeader& dataSet, const CFilingKeys& keys) const
{
    if (m_strModality != keys.modality || m_strSeriesInstanceUid != keys.seriesInstanceUid
        || m_strSeriesNumber != keys.seriesNumber || m_nRows != keys.rows
        || m_nColumns != keys.columns)
        return false;
    for (const auto& element : m_TemplateElements) {
        const CDicomTag* own = dataSet.FindTag(element->m_nGroup, element->m_nElement);
        // An element the data set lacks does not count as a difference. With a template of two
        // elements, a file that has just one of them matches if that one is equal.
        if (own && !CDicomTag::IsEqual(own, element.get()))
            return false;
    }
    return true;
}

bool CDicomDirSeries::AddImage(const CDicomHeader& dataSet, int32_t instanceNumber,
                               const CDicomHeader* template_)
{
    return AddImage(dataSet, CFilingKeys(dataSet), instanceNumber, template_);
}

bool CDicomDirSeries::AddImage(const CDicomHeader& dataSet, const CFilingKeys& keys,
                               int32_t instanceNumber, const CDicomHeader* template_)
{
    // The first image is taken unchecked, since the series has no values of its own yet. The
    // refusal comes before the total size or the image list is touched.
    if (!m_Images.empty() && !Matches(dataSet, keys))
        return false;
    auto image = std::make_unique<CDicomDirImage>(this);
    image->m_strFilePath = dataSet.GetFileName();
    image->m_nInstanceNumber = instanceNumber;
    image->m_nSize = dataSet.m_nEstimatedMemorySize;
    // Keeps the total in step with the images filed here. ComputeTotalSize leaves a total other
    // than 0 as it is.
    m_nTotalSize += image->m_nSize;
    if (!m_Images.empty()) {
        // Later images get their image type from the series loader.
        m_Images.push_back(std::move(image));
        SortImagesByInstanceNumber();
        return true;
    }
    // Reached for the first image only: it defines the series, and later images must match it.
    // Frame of reference, description and the bit fields are taken from it too, but Matches does
    // not compare them.
    m_strSeriesInstanceUid = keys.seriesInstanceUid;
    m_strSeriesNumber = keys.seriesNumber;
    m_strFrameOfReferenceUid = dataSet.GetFrameOfReferenceUid();
    m_strSeriesDescription = dataSet.GetSeriesDescription();
    m_strModality = keys.modality;
    m_nRows = keys.rows;
    m_nColumns = keys.columns;
    m_nBitsAllocated = static_cast<uint16_t>(dataSet.m_nBitsAllocated);
    m_nBitsStored = static_cast<uint16_t>(dataSet.m_nBitsStored);
    m_nHighBit = static_cast<uint16_t>(dataSet.m_nHighBit);
    // The series owns copies of the template's elements, so it does not depend on how long the
    // template lives. A null template leaves the list empty, and then the fixed keys alone decide.
    if (template_)
        for (const CDicomTag* element : template_->m_Tags)
            m_TemplateElements.push_back(std::make_unique<CDicomTag>(*element));
    image->m_strImageType = dataSet.GetImageType();
    m_Images.push_back(std::move(image));
    return true;
}

void CDicomDirSeries::SortImagesByInstanceNumber()
{
    PlaceLastInOrder(m_Images, [](const std::unique_ptr<CDicomDirImage>& image) {
        // The unsigned key puts negative instance numbers above all others: -1 becomes 4294967295,
        // while 0 and 5 stay as they are.
        return static_cast<uint32_t>(image->m_nInstanceNumber);
    });
}
