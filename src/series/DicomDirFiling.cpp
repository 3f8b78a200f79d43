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

bool CDicomDirPatient::AddImage(const CDicomHeader& dataSet, const CDicomHeader* template_)
{
    if (m_Studies.empty()) {
        m_strPatientName = dataSet.GetPatientName();
        m_strPatientId = dataSet.GetPatientId();
    } else {
        if (m_strPatientName != dataSet.GetPatientName() || m_strPatientId != dataSet.GetPatientId())
            return false;
        for (const auto& study : m_Studies)
            if (study->AddImage(dataSet, template_))
                return true;
    }
    auto study = std::make_unique<CDicomDirStudy>(this, nullptr);
    study->AddImage(dataSet, template_);
    m_Studies.push_back(std::move(study));
    return true;
}

bool CDicomDirStudy::AddImage(const CDicomHeader& dataSet, const CDicomHeader* template_)
{
    if (m_Series.empty()) {
        m_strStudyDate = dataSet.GetStudyDate();
        m_strStudyId = dataSet.GetStudyId();
        m_strStudyInstanceUid = dataSet.GetStudyInstanceUid();
        m_strStudyDescription = dataSet.GetStudyDescription();
    } else {
        if (m_strStudyDate != dataSet.GetStudyDate() || m_strStudyId != dataSet.GetStudyId()
            || m_strStudyInstanceUid != dataSet.GetStudyInstanceUid()
            || m_strStudyDescription != dataSet.GetStudyDescription())
            return false;
        for (const auto& series : m_Series)
            if (series->AddImage(dataSet, dataSet.m_nInstanceNumber, template_))
                return true;
    }
    AddNewSeries(dataSet, template_);
    return true;
}

void CDicomDirStudy::AddNewSeries(const CDicomHeader& dataSet, const CDicomHeader* template_)
{
    auto series = std::make_unique<CDicomDirSeries>(this, nullptr);
    series->AddImage(dataSet, dataSet.m_nInstanceNumber, template_);
    AddSeriesSorted(std::move(series));
}

bool CDicomDirSeries::Matches(const CDicomHeader& dataSet) const
{
    if (m_strModality != dataSet.GetModality()
        || m_strSeriesInstanceUid != dataSet.GetSeriesInstanceUid()
        || m_strSeriesNumber != dataSet.GetSeriesNumber()
        || m_nRows != static_cast<int32_t>(dataSet.m_nRows)
        || m_nColumns != static_cast<int32_t>(dataSet.m_nColumns))
        return false;
    for (const auto& element : m_TemplateElements) {
        const CDicomTag* own = dataSet.FindTag(element->m_nGroup, element->m_nElement);
        if (own && !CDicomTag::IsEqual(own, element.get()))
            return false;
    }
    return true;
}

bool CDicomDirSeries::AddImage(const CDicomHeader& dataSet, int32_t instanceNumber,
                               const CDicomHeader* template_)
{
    auto image = std::make_unique<CDicomDirImage>(this);
    image->m_strFilePath = dataSet.GetFileName();
    image->m_nInstanceNumber = instanceNumber;
    image->m_nSize = dataSet.m_nEstimatedMemorySize;
    if (m_Images.empty()) {
        m_strSeriesInstanceUid = dataSet.GetSeriesInstanceUid();
        m_strSeriesNumber = dataSet.GetSeriesNumber();
        m_strFrameOfReferenceUid = dataSet.GetFrameOfReferenceUid();
        m_strSeriesDescription = dataSet.GetSeriesDescription();
        m_strModality = dataSet.GetModality();
        m_nRows = static_cast<int32_t>(dataSet.m_nRows);
        m_nColumns = static_cast<int32_t>(dataSet.m_nColumns);
        m_nBitsAllocated = static_cast<uint16_t>(dataSet.m_nBitsAllocated);
        m_nBitsStored = static_cast<uint16_t>(dataSet.m_nBitsStored);
        m_nHighBit = static_cast<uint16_t>(dataSet.m_nHighBit);
        if (template_)
            for (const CDicomTag* element : template_->m_Tags)
                m_TemplateElements.push_back(std::make_unique<CDicomTag>(*element));
        image->m_strImageType = dataSet.GetImageType();
        m_nTotalSize += image->m_nSize;
        m_Images.push_back(std::move(image));
        return true;
    }
    if (!Matches(dataSet))
        return false;
    // Later images get their image type from the series loader.
    m_nTotalSize += image->m_nSize;
    m_Images.push_back(std::move(image));
    SortImagesByInstanceNumber();
    return true;
}

void CDicomDirSeries::SortImagesByInstanceNumber()
{
    PlaceLastInOrder(m_Images, [](const std::unique_ptr<CDicomDirImage>& image) {
        return static_cast<uint32_t>(image->m_nInstanceNumber);
    });
}
