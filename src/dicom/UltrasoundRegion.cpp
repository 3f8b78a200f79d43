#include "dicom/UltrasoundRegion.h"

UltrasoundRegion::UltrasoundRegion(CDicomTag* item, double aspectRatio)
    : m_pItem(item), m_dAspectRatio(aspectRatio)
{
}

UltrasoundRegion::~UltrasoundRegion() = default;

UltrasoundRegionList::~UltrasoundRegionList() = default;

void UltrasoundRegionList::Clear()
{
    m_Regions.clear();
}
