#include "dicom/DicomDictionary.h"

#include "dicom/DicomVR.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

uint32_t DictionaryKey(uint16_t group, uint16_t element)
{
    return uint32_t(group) | uint32_t(element) << 16;
}

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

QString VRTextOf(const CDictionaryRow& row)
{
    const size_t length = strnlen(row.vr, sizeof row.vr);
    if (length == 2 && IsCapital(row.vr[0]) && IsCapital(row.vr[1]))
        return CapitalLetterVRText(row.vr[0], row.vr[1]);
    return QString::fromLatin1(row.vr, qsizetype(length));
}

// The names of the static table in UTF-16, each followed by a NUL, built once and never freed:
// the names handed out are views of it (copies count no references), and a copy may outlive
// any dictionary instance, a reload included.
class NameTexts {
public:
    NameTexts()
    {
        m_Offsets.reserve(kDicomDictionaryRowCount);
        for (const CDictionaryRow& row : g_DicomDictionaryTable) {
            const QString name =
                QString::fromUtf8(row.name, qsizetype(strnlen(row.name, sizeof row.name)));
            m_Offsets.push_back({m_Characters.size(), size_t(name.size())});
            m_Characters.append(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
            m_Characters.push_back(u'\0');
        }
    }

    // The name of the static table's row as a view of the characters.
    QString NameOf(const CDictionaryRow& row) const
    {
        const auto& [offset, size] = m_Offsets[size_t(&row - g_DicomDictionaryTable)];
        return QString::fromRawData(reinterpret_cast<const QChar*>(m_Characters.data() + offset),
                                    qsizetype(size));
    }

    static const NameTexts& Instance()
    {
        static const NameTexts* const names = new NameTexts;
        return *names;
    }

private:
    std::u16string m_Characters;
    std::vector<std::pair<size_t, size_t>> m_Offsets;  // per row: first character, size
};

QString NameTextOf(const CDictionaryRow& row)
{
    // Rows from elsewhere than the static table get a text of their own.
    if (&row < g_DicomDictionaryTable || &row >= g_DicomDictionaryTable + kDicomDictionaryRowCount)
        return QString::fromUtf8(row.name, qsizetype(strnlen(row.name, sizeof row.name)));
    return NameTexts::Instance().NameOf(row);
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
    BuildIndex();
    return true;
}

void CDicomDictionary::BuildIndex()
{
    // At most about two thirds of the slots are taken, so a probe ends after a few slots.
    uint32_t slots = 16;
    while (slots * 2 < 3 * m_Map.size())
        slots *= 2;
    m_nSlotMask = slots - 1;
    m_Slots.assign(slots, Slot{});
    for (const auto& [key, row] : m_Map) {
        uint32_t slot = SlotOf(key);
        while (m_Slots[slot].taken)
            slot = (slot + 1) & m_nSlotMask;
        m_Slots[slot] = {key, true, {VRTextOf(*row), NameTextOf(*row)}};
    }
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
