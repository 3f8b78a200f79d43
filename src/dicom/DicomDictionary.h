#pragma once
// The data dictionary: names and VRs of the standard data elements, built once from a table
// compiled into the program and read-only afterwards (lookups are safe on any thread).
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

struct CDictionaryRow {
    uint16_t group;      // a repeating group is stored under its first group (5000, 6000, 5400)
    uint16_t element;
    char name[128];      // UTF-8, NUL-terminated, as the standard writes it
    char vr[3];
    char altVR[3];       // the second VR of a choice (US or SS, OB or OW); never returned by lookups
    uint8_t reserved[4];
};

class CDicomDictionary {
public:
    CDicomDictionary();
    virtual ~CDicomDictionary();

    // Clears the map and inserts every row of the static table in stored order; the first row
    // of a tag wins. Must not run while another thread looks tags up.
    bool Load();

    // The VR and name of a mapped row as texts built once by Load and shared by every copy.
    struct TagTexts {
        QString vr;
        QString name;
    };
    // The texts of the tag's row; null when the map has none.
    const TagTexts* FindTexts(uint16_t group, uint16_t element) const
    {
        if (m_Slots.empty())
            return nullptr;
        const uint32_t key = uint32_t(group) | uint32_t(element) << 16;
        for (uint32_t slot = SlotOf(key);; slot = (slot + 1) & m_nSlotMask) {
            const Slot& probe = m_Slots[slot];
            if (!probe.taken)
                return nullptr;
            if (probe.key == key)
                return &probe.texts;
        }
    }

    std::map<uint32_t, const CDictionaryRow*> m_Map; // key = group + element * 65536
    uint32_t m_nRowCount = 0;
    const CDictionaryRow* m_pRows = nullptr;

private:
    // An open-addressing index over the keys of m_Map (the lookups of every element a file
    // holds come here, and a tree walk per lookup is the larger part of their cost). A slot
    // holds its texts, so that a lookup reads one place in memory.
    void BuildIndex();
    uint32_t SlotOf(uint32_t key) const { return (key * 0x9E3779B1u >> 16) & m_nSlotMask; }

    struct Slot {
        uint32_t key = 0;
        bool taken = false;
        TagTexts texts;
    };
    std::vector<Slot> m_Slots;
    uint32_t m_nSlotMask = 0;
};

// The static table in its stored order, generated into DicomDictionaryTable.cpp by
// scripts/gen_dictionary.py. Code reads it through g_DicomDictionary.m_pRows.
inline constexpr uint32_t kDicomDictionaryRowCount = 2236;
extern const CDictionaryRow g_DicomDictionaryTable[kDicomDictionaryRowCount];

// The one dictionary, built on first use (thread-safe) and destroyed at exit after every static
// object built later. Static initialisation order across files is unspecified, so the global is
// an inline reference: every file that includes this header binds it before its own static
// objects, and static initialisers anywhere may use it.
CDicomDictionary& DicomDictionaryInstance();
inline CDicomDictionary& g_DicomDictionary = DicomDictionaryInstance();

// Rebuilds g_DicomDictionary's map from the static table; the first row of a tag wins.
bool LoadDictionary();
// The VR / name of the tag's row, or the empty text. Repeating groups are not mapped here.
// Lookups go through the instance function, which builds the dictionary on first use, so they
// work from any static initialiser.
inline QString LookupTagVR(uint16_t group, uint16_t element)
{
    const CDicomDictionary::TagTexts* texts = DicomDictionaryInstance().FindTexts(group, element);
    return texts ? texts->vr : QString();
}
inline QString LookupTagName(uint16_t group, uint16_t element)
{
    const CDicomDictionary::TagTexts* texts = DicomDictionaryInstance().FindTexts(group, element);
    return texts ? texts->name : QString();
}
