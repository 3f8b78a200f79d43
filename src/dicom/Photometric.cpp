/*
 * Turns the text of a photometric element into an enum value and answers colour questions from it.
 * DecodePhotometric looks the text up in kNames, and CPhotometricQuery calls it once in its
 * constructor, where it also copies the figures used when the element is absent. The questions
 * read those copies, so later changes to the data set do not reach an existing query.
 */
#include "dicom/Photometric.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <QLatin1String>
#include <QString>
#include <optional>
#include <string_view>

namespace {

struct PhotometricName {
    const char* name;
    Photometric value;
};

// Both lookups in DecodePhotometric walk this table, so a new name needs its enum value and one
// row here.
constexpr PhotometricName kNames[] = {
    {"MONOCHROME1", Photometric::Monochrome1}, {"MONOCHROME2", Photometric::Monochrome2},
    {"PALETTE COLOR", Photometric::PaletteColor}, {"RGB", Photometric::Rgb},
    {"ARGB", Photometric::Argb}, {"RGBA", Photometric::Rgba},
    {"HSV", Photometric::Hsv}, {"CMYK", Photometric::Cmyk},
    {"YBR_FULL", Photometric::YbrFull}, {"YBR_FULL_422", Photometric::YbrFull422},
    {"YBR_PARTIAL_422", Photometric::YbrPartial422}, {"YBR_ICT", Photometric::YbrIct},
    {"YBR_RCT", Photometric::YbrRct},
};

} // namespace

Photometric DecodePhotometric(const CDicomTag* element)
{
    if (!element)
        return Photometric::Absent;
    // As CDicomTag::TrimmedTextIs compares: the shown ASCII text without its spaces, else the
    // display text trimmed.
    if (const std::optional<std::string_view> shown = element->ShownAsciiText(QString())) {
        const std::string_view text = TrimSpaces(*shown);
        for (const PhotometricName& row : kNames)
            if (text == row.name)
                return row.value;
        // A shown text that matches no row ends here; the display text below serves elements for
        // which ShownAsciiText yields nothing.
        return Photometric::Other;
    }
    const QString text = element->FormatTagValue(QString()).trimmed();
    for (const PhotometricName& row : kNames)
        if (text.compare(QLatin1String(row.name), Qt::CaseSensitive) == 0)
            return row.value;
    return Photometric::Other;
}

CPhotometricQuery::CPhotometricQuery(const CDicomHeader& dataSet)
    : m_Stored(DecodePhotometric(dataSet.FindTag(0x0028, 0x0004))),
      m_nSamplesPerPixel(dataSet.m_nSamplesPerPixel),
      m_nBitsAllocated(dataSet.m_nBitsAllocated),
      m_bHoldsBluePalette(dataSet.m_BlueLutData.m_pData != nullptr && dataSet.m_BlueLutData.m_nLength > 0)
{
}

bool CPhotometricQuery::IsRgb() const
{
    return m_Stored == Photometric::Absent ? m_nSamplesPerPixel == 3 : m_Stored == Photometric::Rgb;
}

bool CPhotometricQuery::IsArgb() const
{
    return m_Stored == Photometric::Absent ? m_nSamplesPerPixel == 4 : m_Stored == Photometric::Argb;
}

bool CPhotometricQuery::IsPaletteColor() const
{
    const bool singleSample = m_nSamplesPerPixel == 0 || m_nSamplesPerPixel == 1;
    // A stored value decides alone: RGB with a blue table is not palette colour.
    return m_Stored == Photometric::Absent ? singleSample && m_bHoldsBluePalette
                                           : m_Stored == Photometric::PaletteColor;
}

bool CPhotometricQuery::IsMonochrome2() const
{
    if (m_Stored != Photometric::Absent)
        return m_Stored == Photometric::Monochrome2;
    const bool singleSample = m_nSamplesPerPixel == 0 || m_nSamplesPerPixel == 1;
    // At 8 bits or fewer, one sample with a blue table is left to IsPaletteColor. Above 8 bits the
    // sample count is not looked at.
    return m_nBitsAllocated != 0 && (m_nBitsAllocated > 8 || (singleSample && !m_bHoldsBluePalette));
}
