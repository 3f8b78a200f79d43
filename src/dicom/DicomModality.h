#pragma once
// The modality table, the program's catalogue of modality codes (id, code, description and the
// storage SOP class UID where one is known), and the library object that holds the platform
// services of the DICOM library for the life of the process.
#include <array>
#include <cstddef>

class CDicomModality {
public:
    // One row of the table; the texts are NUL-terminated.
    class CDicomModalityData {
        // Declared before the constructors that use it: clang needs the definition in place to
        // evaluate the constant initialisation of the table.
    private:
        // Copies at most N - 1 characters, so every text stays terminated.
        template <std::size_t N>
        static constexpr void CopyText(char (&target)[N], const char* text)
        {
            for (std::size_t i = 0; text && text[i] && i + 1 < N; ++i)
                target[i] = text[i];
        }

    public:
        constexpr CDicomModalityData() = default;
        constexpr CDicomModalityData(int id, const char* code, const char* description,
                                     const char* sopClassUid)
            : m_nId(id)
        {
            CopyText(m_szCode, code);
            CopyText(m_szDescription, description);
            CopyText(m_szSopClassUid, sopClassUid);
        }
        constexpr virtual ~CDicomModalityData() {}

        int m_nId = 0;                 // equals the row index
        char m_szCode[24] = {};        // as written in (0008,0060)
        char m_szDescription[129] = {};
        char m_szSopClassUid[129] = {}; // empty when the table gives none

    };

    CDicomModality() = default;
    virtual ~CDicomModality();

    // The id of the first row whose code equals the argument ignoring (ASCII) case; 0 for null,
    // an empty code (row 0) or an unknown code.
    static int GetModalityId(const char* code);
    // The code of the row with that id (the empty code for id 0); null when no row has it.
    static const char* GetModalityCode(int id);
    // The description of the first row whose code equals the argument ignoring case; null for
    // null or an unknown code.
    static const char* GetModalityDescription(const char* code);
};

inline constexpr std::size_t kModalityCount = 55;
using CModalityTable = std::array<CDicomModality::CDicomModalityData, kModalityCount>;

// 55 rows, row 0 empty, rows 43 to 54 the retired modalities. Built at compile time (by
// InitModalityTable in DicomModality.cpp), so it is filled before any dynamic initialisation
// runs and static initialisers in any file may read it; read-only for the life of the program.
extern const CModalityTable g_ModalityTable;

extern CDicomModality g_DicomModality;

// Holds the platform services the DICOM library needs from start-up to exit.
class CDicomLib {
public:
    CDicomLib();
    virtual ~CDicomLib();
};

extern CDicomLib g_DicomLib;
