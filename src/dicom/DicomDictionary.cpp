#include "dicom/DicomDictionary.h"

#include <cstring>

namespace {

uint32_t DictionaryKey(uint16_t group, uint16_t element)
{
    return uint32_t(group) | uint32_t(element) << 16;
}

// Lookups go through the instance function, never through the reference, so that they work
// from static initialisers of files that do not include the header.
const CDictionaryRow* FindRow(uint16_t group, uint16_t element)
{
    const auto& map = DicomDictionaryInstance().m_Map;
    const auto found = map.find(DictionaryKey(group, element));
    return found == map.end() ? nullptr : found->second;
}

} // namespace

CDicomDictionary::CDicomDictionary()
{
    Load();
}

CDicomDictionary::~CDicomDictionary() = default;

bool CDicomDictionary::Load()
{
    m_Map.clear();
    m_nRowCount = kDicomDictionaryRowCount;
    m_pRows = g_DicomDictionaryTable;
    for (uint32_t i = 0; i < m_nRowCount; ++i) {
        const CDictionaryRow& row = m_pRows[i];
        m_Map.try_emplace(DictionaryKey(row.group, row.element), &row);
    }
    return true;
}

CDicomDictionary& DicomDictionaryInstance()
{
    static CDicomDictionary dictionary;
    return dictionary;
}

bool LoadDictionary()
{
    return DicomDictionaryInstance().Load();
}

QString LookupTagVR(uint16_t group, uint16_t element)
{
    const CDictionaryRow* row = FindRow(group, element);
    return row ? QString::fromLatin1(row->vr, qsizetype(strnlen(row->vr, sizeof row->vr)))
               : QString();
}

QString LookupTagName(uint16_t group, uint16_t element)
{
    const CDictionaryRow* row = FindRow(group, element);
    return row ? QString::fromUtf8(row->name, qsizetype(strnlen(row->name, sizeof row->name)))
               : QString();
}
