// What a data set says about the file behind it (its recorded path, its kind, the memory a
// full load will take) and the VOI LUT of its VOI LUT Sequence (0028,3010).
#include "dicom/DicomHeader.h"

#include "dicom/DicomTag.h"
#include "dicom/Photometric.h"
#include "dicom/TagQueries.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

// --- VOI LUT

namespace {

bool VrIsOneOf(const CDicomTag* element, std::initializer_list<const char*> vrs)
{
    const QString vr = element->GetTagVR();
    for (const char* candidate : vrs)
        if (vr == QLatin1String(candidate))
            return true;
    return false;
}

// The first item of (0028,3010) when it exists and has children.
const CDicomTag* VoiLutItem(const CDicomHeader& header, uint32_t index)
{
    const CDicomTag* sequence = header.FindTag(0x0028, 0x3010);
    if (!sequence || index >= sequence->m_Children.size())
        return nullptr;
    const CDicomTag* item = sequence->m_Children[index];
    return item && !item->m_Children.empty() ? item : nullptr;
}

} // namespace

bool CDicomHeader::HasVoiLut() const
{
    const CDicomTag* item = VoiLutItem(*this, 0);
    if (!item)
        return false;
    const CDicomTag* descriptor = FindChildTag(item, 0x0028, 0x3002);
    if (!descriptor || descriptor->GetLength() != 6 || !VrIsOneOf(descriptor, {"US", "SS"}))
        return false;
    const CDicomTag* data = FindChildTag(item, 0x0028, 0x3006);
    return data && VrIsOneOf(data, {"US", "SS", "OW"});
}

bool CDicomHeader::GetVoiLut(uint32_t itemIndex, std::vector<int32_t>& lut, int32_t& firstMapped) const
{
    if (!HasVoiLut())
        return false;
    lut.clear();
    const CDicomTag* item = VoiLutItem(*this, itemIndex);
    const CDicomTag* descriptor = FindChildTag(item, 0x0028, 0x3002);
    if (!descriptor || descriptor->GetLength() != 6 || descriptor->m_Data.GetHeldLength() < 6)
        return false;
    const uint16_t mapped = byteorder::LoadNative<uint16_t>(descriptor->m_Data.m_pValue + 2);
    if (VrIsOneOf(descriptor, {"US", "OW"}))
        firstMapped = mapped;
    else if (VrIsOneOf(descriptor, {"SS"}))
        firstMapped = static_cast<int16_t>(mapped);
    else
        return false;

    const CDicomTag* data = FindChildTag(item, 0x0028, 0x3006);
    if (!data)
        return false;
    bool isSigned;
    if (VrIsOneOf(data, {"US", "OW"}))
        isSigned = false;
    else if (VrIsOneOf(data, {"SS"}))
        isSigned = true;
    else
        return false;
    const uint32_t count = data->m_Data.GetHeldLength() / 2;
    lut.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t entry = byteorder::LoadNative<uint16_t>(data->m_Data.m_pValue + 2 * i);
        lut.push_back(isSigned ? static_cast<int16_t>(entry) : static_cast<int32_t>(entry));
    }
    return true;
}

// --- The file behind the data set

namespace {

// The samples a decoded pixel has by its colour model: 3 where IsRgb, IsHsv or one of the YBR
// predicates holds, else 4 where IsCmyk, IsArgb or IsRgba holds, else 1; the photometric
// interpretation decoded once for all of them.
int DecodedSamplesPerPixel(const CDicomHeader& header)
{
    const CPhotometricQuery photometric(header);
    if (photometric.IsRgb() || photometric.IsHsv() || photometric.IsYbrFull() || photometric.IsYbrFull422()
        || photometric.IsYbrPartial422() || photometric.IsYbrIct() || photometric.IsYbrRct())
        return 3;
    if (photometric.IsCmyk() || photometric.IsArgb() || photometric.IsRgba())
        return 4;
    return 1;
}

} // namespace

QString CDicomHeader::GetFileName() const { return m_strFileName; }
QString CDicomHeader::GetDirectory() const { return m_strDirectory; }
QString CDicomHeader::GetFilePath() const { return m_strFilePath; }

void CDicomHeader::DetectFileKind()
{
    if (m_strFileName.compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0 ||
        m_strFileName.compare(QLatin1String("DICOMDIR.OLD"), Qt::CaseInsensitive) == 0) {
        m_nFileKind = 3;
        return;
    }
    const CDicomTag* photometric = FindTag(0x0028, 0x0004);
    if (!photometric || (photometric->m_Data.m_nShortLength == 0 && photometric->m_Data.m_nLongLength == 0)) {
        const CDicomTag* waveform = FindTag(0x5400, 0x0100);
        if (waveform && waveform->GetLength() != 0) {
            m_nFileKind = 2;
            return;
        }
        const CDicomTag* records = FindTag(0x0004, 0x1220);
        if (records && records->GetLength() != 0) {
            m_nFileKind = 3;
            return;
        }
    }
    m_nFileKind = 1;
}

void CDicomHeader::EstimateMemorySize()
{
    // Wider than 32 bits throughout (saturating at the top): rows x columns x bytes of a hostile
    // header overflow 32 bits, and frames x that overflows 64.
    using Wide = unsigned __int128;
    const Wide pixels = static_cast<Wide>(m_nRows) * m_nColumns;
    const Wide frameBytes = pixels * static_cast<Wide>(std::max<int16_t>(m_nBitsAllocated, 0) / 8);
    Wide decodedBytes = frameBytes;
    const int samples = DecodedSamplesPerPixel(*this);
    if (samples == 3)
        decodedBytes = 3 * frameBytes;
    else if (samples == 4)
        decodedBytes = 4 * frameBytes;
    const Wide displayBytes = pixels * 3; // the 24-bit display bitmap of each frame
    const Wide estimate = static_cast<Wide>(m_nFileSize) + static_cast<Wide>(m_nFrames) * (displayBytes + decodedBytes);
    m_nEstimatedMemorySize = estimate > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(estimate);
}
