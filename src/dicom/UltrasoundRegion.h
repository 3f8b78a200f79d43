#pragma once
// The calibrated areas of an ultrasound picture, decoded from the items of the Sequence of
// Ultrasound Regions (0018,6011). Each region stays linked to (but does not own) its item: when
// the picture is turned, mirrored or cropped the item's coordinates are rewritten to follow the
// pixels, and the region reads its item again.
#include "platform/RegionRect.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDicomTag;
class CDicomHeader;

class UltrasoundRegion {
public:
    UltrasoundRegion(CDicomTag* item, double aspectRatio);
    virtual ~UltrasoundRegion();

    // (Re)reads every value from the item, then corrects the copies for non-square pixels
    // (the item keeps its values).
    void Read();
    // Region Location X0, Y0, X1, Y1; true when the region is at least one pixel wide and high.
    bool GetRect(RegionRect& rect) const;
    // Rewrite the item for a turn of the picture by 90 degrees (the width, or the height, before
    // the turn), or for a crop to the inclusive rectangle; then Read.
    void RotateLeft(uint32_t width);
    void RotateRight(uint32_t height);
    void Crop(const RegionRect& rect);
    // Rewrite the item for a half turn or a mirror of the picture (its size before); then Read.
    void Rotate180(uint32_t width, uint32_t height);
    void FlipHorizontal(uint32_t width);
    void FlipVertical(uint32_t height);

    CDicomTag* m_pItem = nullptr;  // not owned
    double m_dAspectRatio = 0;     // the data set's pixel aspect ratio; 0 when it gives none

    uint16_t m_nRegionSpatialFormat = 0;
    uint16_t m_nRegionDataType = 0;
    uint32_t m_nRegionFlags = 0;
    uint32_t m_nRegionLocationMinX0 = 0;
    uint32_t m_nRegionLocationMinY0 = 0;
    uint32_t m_nRegionLocationMaxX1 = 0;
    uint32_t m_nRegionLocationMaxY1 = 0;
    int32_t m_nReferencePixelX0 = 0;
    int32_t m_nReferencePixelY0 = 0;
    uint16_t m_nPhysicalUnitsXDirection = 0;  // 3: centimetres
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

private:
    void ClearValues();
    // Mirrors the X pairs (horizontal) or the Y pairs of the item across the extent.
    void MirrorAxis(bool horizontal, uint32_t extent);
    void StoreValue(const CDicomTag& element);
    void StoreTable(const CDicomTag& element);
    void CorrectAspect();
};

class UltrasoundRegionList {
public:
    UltrasoundRegionList() = default;
    UltrasoundRegionList(const UltrasoundRegionList&) = delete;
    UltrasoundRegionList& operator=(const UltrasoundRegionList&) = delete;
    virtual ~UltrasoundRegionList();

    // Deletes every region.
    void Clear();

    // For an ultrasound data set (Modality US, any case): Fill from its (0018,6011) with its
    // pixel aspect ratio. Any other data set leaves the list as it is.
    void Build(const CDicomHeader& header);
    // Deletes every region, then one region per item of the sequence (null: none) that has
    // elements, in item order.
    void Fill(CDicomTag* sequence, double aspectRatio);

    // Rewrite every region's item for a transform of the picture (its size before), then Read.
    void Rotate180(uint32_t width, uint32_t height);
    void FlipHorizontal(uint32_t width);
    void FlipVertical(uint32_t height);

    uint32_t GetCount() const { return static_cast<uint32_t>(m_Regions.size()); }
    // The region at the index, null past the end.
    UltrasoundRegion* GetAt(uint32_t index) const;

    std::vector<std::unique_ptr<UltrasoundRegion>> m_Regions;  // in item order
};
