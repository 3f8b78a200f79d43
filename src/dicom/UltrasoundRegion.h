#pragma once
// The calibrated areas of an ultrasound picture, decoded from the items of the Sequence of
// Ultrasound Regions (0018,6011). Each region stays linked to (but does not own) its item.
#include <cstdint>
#include <memory>
#include <vector>

class CDicomTag;
class CDicomHeader;

class UltrasoundRegion {
public:
    UltrasoundRegion(CDicomTag* item, double aspectRatio);
    virtual ~UltrasoundRegion();

    CDicomTag* m_pItem = nullptr;  // not owned
    double m_dAspectRatio = 0;

    uint16_t m_nRegionSpatialFormat = 0;
    uint16_t m_nRegionDataType = 0;
    uint32_t m_nRegionFlags = 0;
    uint32_t m_nRegionLocationMinX0 = 0;
    uint32_t m_nRegionLocationMinY0 = 0;
    uint32_t m_nRegionLocationMaxX1 = 0;
    uint32_t m_nRegionLocationMaxY1 = 0;
    int32_t m_nReferencePixelX0 = 0;
    int32_t m_nReferencePixelY0 = 0;
    uint16_t m_nPhysicalUnitsXDirection = 0;
    uint16_t m_nPhysicalUnitsYDirection = 0;
    double m_dReferencePixelPhysicalValueX = 0;
    double m_dReferencePixelPhysicalValueY = 0;
    double m_dPhysicalDeltaX = 0;
    double m_dPhysicalDeltaY = 0;
    uint32_t m_nTransducerFrequency = 0;
    uint32_t m_nPulseRepetitionFrequency = 0;
    double m_dDopplerCorrectionAngle = 0;
    double m_dSteeringAngle = 0;
    int32_t m_nDopplerSampleVolumeXPosition = 0;
    int32_t m_nDopplerSampleVolumeYPosition = 0;
    int32_t m_nTMLinePositionX0 = 0;
    int32_t m_nTMLinePositionY0 = 0;
    int32_t m_nTMLinePositionX1 = 0;
    int32_t m_nTMLinePositionY1 = 0;
    uint16_t m_nPixelComponentOrganization = 0;
    uint32_t m_nPixelComponentMask = 0;
    uint32_t m_nPixelComponentRangeStart = 0;
    uint32_t m_nPixelComponentRangeStop = 0;
    uint16_t m_nPixelComponentPhysicalUnits = 0;
    uint16_t m_nPixelComponentDataType = 0;
    uint32_t m_nNumberOfTableBreakPoints = 0;
    std::vector<uint32_t> m_TableOfXBreakPoints;
    std::vector<double> m_TableOfYBreakPoints;
    uint32_t m_nNumberOfTableEntries = 0;
    std::vector<uint32_t> m_TableOfPixelValues;
    std::vector<float> m_TableOfParameterValues;
};

class UltrasoundRegionList {
public:
    UltrasoundRegionList() = default;
    UltrasoundRegionList(const UltrasoundRegionList&) = delete;
    UltrasoundRegionList& operator=(const UltrasoundRegionList&) = delete;
    virtual ~UltrasoundRegionList();

    // Deletes every region.
    void Clear();

    std::vector<std::unique_ptr<UltrasoundRegion>> m_Regions;  // in item order
};
