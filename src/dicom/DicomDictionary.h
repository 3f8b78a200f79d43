#pragma once
// The data dictionary: names and VRs of the standard data elements, built once from a table
// compiled into the program and read-only afterwards (lookups are safe on any thread).
#include <QString>
#include <cstdint>
#include <map>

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

    std::map<uint32_t, const CDictionaryRow*> m_Map; // key = group + element * 65536
    uint32_t m_nRowCount = 0;
    const CDictionaryRow* m_pRows = nullptr;
};

extern CDicomDictionary g_DicomDictionary;

// Rebuilds g_DicomDictionary's map from the static table; the first row of a tag wins.
bool LoadDictionary();
// The VR / name of the tag's row, or the empty text. Repeating groups are not mapped here.
QString LookupTagVR(uint16_t group, uint16_t element);
QString LookupTagName(uint16_t group, uint16_t element);
