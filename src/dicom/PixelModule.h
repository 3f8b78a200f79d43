#pragma once
// The image pixel description of a data set (frame count, size, depths, samples, palette tables,
// window, rescale), mirrored from the data set's own top-level elements so that decoders,
// encoders, the series model and the views can read it directly as members. It owns no
// elements; only the three palette data blocks (malloc'd) are its own.
#include <cstdint>
#include <vector>

class CDicomTag;

// Window centre and width with the limits a window is accepted within, in stored pixel values.
struct CWindowState {
    int32_t m_nCenter = 0;
    int32_t m_nDefaultCenter = 0;
    int32_t m_nCenterMin = 0;
    int32_t m_nCenterMax = 0;
    int32_t m_nWidth = 0;
    int32_t m_nDefaultWidth = 0;
    int32_t m_nWidthMin = 0;
    int32_t m_nWidthMax = 0;
};

// A palette colour lookup table descriptor: number of entries and bits per entry.
struct CLutDescriptor {
    int32_t m_nEntries = 0;
    int16_t m_nBits = 0;
};

// One palette colour table as stored: malloc'd bytes owned by the pixel module.
struct CLutData {
    uint8_t* m_pData = nullptr;
    uint32_t m_nLength = 0;
};

class CPixelModule {
public:
    CPixelModule();
    CPixelModule(const CPixelModule&) = delete;
    CPixelModule& operator=(const CPixelModule&) = delete;
    virtual ~CPixelModule();

    // Frees the palette data and zeroes every member.
    void Clear();

    // Resets the compression name to "NONE", applies every element up to group 0028 and gives a
    // data set with rows but no frame count one frame. Members of absent elements keep their
    // values.
    void ReadPixelModule(const std::vector<CDicomTag*>& elements);
    // Applies one element (null ignored); elements the module does not mirror are ignored.
    void ReadPixelModuleElement(CDicomTag* element);
    // Reads the palette descriptors and data of group 0028; true when the red, green and blue
    // entry counts are equal (also when there is no palette at all).
    bool ReadPaletteLut(const std::vector<CDicomTag*>& elements);

    // A new malloc'd table of entry-count bytes (the caller frees it), or null when the colour
    // has no data or the allocation fails. 16-bit tables give their high bytes (their low bytes
    // when every high byte is 0).
    uint8_t* GetRedLut8() const;
    uint8_t* GetGreenLut8() const;
    uint8_t* GetBlueLut8() const;

    // Samples per pixel, 1 when absent.
    int GetSamplesPerPixel() const;
    // Stored value to modality value (truncated toward zero); unchanged without a rescale.
    int RescaleValue(int stored) const;
    // Stored width to modality width (absolute, truncated toward zero).
    int RescaleWidth(int stored) const;
    int GetRescaledWindowCenter() const;
    // Whether samples are signed (pixel representation 1 to 127).
    bool IsSignedPixelRepresentation() const;

    uint32_t m_nFrames = 0;
    int32_t m_nInstanceNumber = 0;
    uint32_t m_nRows = 0;
    uint32_t m_nColumns = 0;
    double m_dFrameTime = 0;  // milliseconds
    int16_t m_nBitsAllocated = 0;
    int16_t m_nBitsStored = 0;
    int16_t m_nHighBit = 0;
    int16_t m_nSamplesPerPixel = 0;  // 0 when absent
    double m_dPixelAspect = 0;       // first value / second value; 0 when unknown
    // "NONE", "JPEG", "JPEG Lossless", "JPEG-LS Lossless", "JPEG-LS Lossy", "JPEG2000 Lossless",
    // "JPEG2000 Lossy", "RLE" or "UNKNOWN"; compare case-insensitively.
    char CompressionName[48] = {};
    uint8_t m_nPlanarConfiguration = 0;
    int8_t m_nPixelRepresentation = 0;
    CLutDescriptor m_RedLutDescriptor;
    CLutDescriptor m_GreenLutDescriptor;
    CLutDescriptor m_BlueLutDescriptor;
    CLutData m_RedLutData;
    CLutData m_GreenLutData;
    CLutData m_BlueLutData;
    bool m_bHasWindow = false;
    CWindowState m_Window;
    bool m_bHasRescale = false;
    double m_dRescaleIntercept = 0;
    double m_dRescaleSlope = 0;  // 0 is stored as 1 when read
    int16_t m_nRescaleType = 0;

private:
    void SetCompressionNameFromSyntax(CDicomTag* element);
    void ReadPixelAspectRatio(CDicomTag* element);
    void AdjustPixelValueVR(CDicomTag* element) const;
};

// The first Window Center / Window Width of the list as an integer (IS or DS text), 0 when
// absent; read from the element values, whatever a pixel module holds.
int FindWindowCenter(const std::vector<CDicomTag*>& elements);
int FindWindowWidth(const std::vector<CDicomTag*>& elements);

// The compression name for a transfer syntax UID text ("UNKNOWN" when it is not listed).
const char* CompressionNameForSyntax(const char* uid);
