/*
 * Queues element changes as raw value bytes, each entry with its own copy, and replays them into a
 * data set in call order; a failed insertion ends the replay with the earlier changes already
 * made.
 */
#include "pixel/PixelModuleEdits.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <cstring>

void CPixelModuleEdits::SetShort(uint16_t group, uint16_t element, uint16_t value)
{
    // Low byte first: 0x0102 is queued as 02 01.
    m_Edits.push_back({group, element, {uint8_t(value & 0xFF), uint8_t(value >> 8)}});
}

void CPixelModuleEdits::SetText(uint16_t group, uint16_t element, const char* text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    m_Edits.push_back({group, element, std::vector<uint8_t>(bytes, bytes + std::strlen(text))});
}

bool CPixelModuleEdits::Apply(CDicomHeader& dataSet) const
{
    for (const Edit& edit : m_Edits) {
        CDicomTag tag(edit.group, edit.element, static_cast<uint32_t>(edit.value.size()), edit.value.data());
        if (!dataSet.InsertTag(&tag))
            return false;
    }
    return true;
}
