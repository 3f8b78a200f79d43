#pragma once
// The photometric interpretation (0028,0004) of a data set, decoded once into an enum, and the
// photometric questions of the data set answered from it. A data set without the element is
// judged by its pixel module (samples per pixel, bits allocated, a blue palette table), as each
// question says.
#include <cstdint>

class CDicomHeader;
class CDicomTag;

enum class Photometric : uint8_t {
    Absent,  // no (0028,0004)
    Monochrome1,
    Monochrome2,
    PaletteColor,
    Rgb,
    Argb,
    Rgba,
    Hsv,
    Cmyk,
    YbrFull,
    YbrFull422,
    YbrPartial422,
    YbrIct,
    YbrRct,
    Other,  // a value of none of the names above
};

// The element's trimmed value compared exactly (case matters) with the names; Absent for null.
Photometric DecodePhotometric(const CDicomTag* element);

// The answers of CDicomHeader::IsRgb and its family for a data set that does not change while
// they are asked; for code that asks several in a row.
class CPhotometricQuery {
public:
    explicit CPhotometricQuery(const CDicomHeader& dataSet);

    Photometric Stored() const { return m_Stored; }
    // Absent: three samples.
    bool IsRgb() const;
    // Absent: four samples.
    bool IsArgb() const;
    // Absent: one sample (or none recorded) and a blue palette table.
    bool IsPaletteColor() const;
    // Absent: bits allocated above 8, or one sample without a blue palette table.
    bool IsMonochrome2() const;
    // The others are false when absent.
    bool IsMonochrome1() const { return m_Stored == Photometric::Monochrome1; }
    bool IsHsv() const { return m_Stored == Photometric::Hsv; }
    bool IsCmyk() const { return m_Stored == Photometric::Cmyk; }
    bool IsRgba() const { return m_Stored == Photometric::Rgba; }
    bool IsYbrFull() const { return m_Stored == Photometric::YbrFull; }
    bool IsYbrFull422() const { return m_Stored == Photometric::YbrFull422; }
    bool IsYbrPartial422() const { return m_Stored == Photometric::YbrPartial422; }
    bool IsYbrIct() const { return m_Stored == Photometric::YbrIct; }
    bool IsYbrRct() const { return m_Stored == Photometric::YbrRct; }
    bool IsMonochrome() const { return IsMonochrome1() || IsMonochrome2(); }

private:
    Photometric m_Stored;
    int m_nSamplesPerPixel;
    int m_nBitsAllocated;
    bool m_bHoldsBluePalette;
};
