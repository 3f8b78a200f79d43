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

    // Clears the map and inserts every row of the static table in stored order; the first row
    // of a tag wins. Must not run while another thread looks tags up.
    bool Load();

    std::map<uint32_t, const CDictionaryRow*> m_Map; // key = group + element * 65536
    uint32_t m_nRowCount = 0;
    const CDictionaryRow* m_pRows = nullptr;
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
QString LookupTagVR(uint16_t group, uint16_t element);
QString LookupTagName(uint16_t group, uint16_t element);
