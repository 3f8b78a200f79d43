/*
 * Translates between modality codes, numeric ids and descriptions by scanning one constant table.
 * The literal rows in kModalities are copied at compile time into g_ModalityTable, and the static
 * methods of CDicomModality read only that. Code lookups go through FindByCode, which ignores
 * ASCII case; the id lookup compares m_nId directly. Row 0 is the empty modality, so id 0 stands
 * both for it and for a code that was not found.
 */
#include "dicom/DicomModality.h"

// Included first so that the dictionary is built before the globals of this file and destroyed
// after them: dictionary, modality object, library object, then the table.
#include "dicom/DicomDictionary.h"

namespace {

struct ModalityText {
    const char* code;
    const char* description;
    const char* sopClassUid;
};

constexpr const char* kSecondaryCaptureUid = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char* kRtImageUid = "1.2.840.10008.5.1.4.1.1.481.1";

// A row's position becomes its id, so a row inserted in the middle renumbers every row after it:
// CT is 2 and MR is 3 only because of this order. More rows than kModalityCount do not compile;
// fewer do, and leave null pointers that turn into empty texts.
constexpr ModalityText kModalities[kModalityCount] = {
    {"", "", ""},
    {"CR", "Computed Radiography", "1.2.840.10008.5.1.4.1.1.1"},
    {"CT", "Computed Tomography", "1.2.840.10008.5.1.4.1.1.2"},
    {"MR", "Magnetic Resonance", "1.2.840.10008.5.1.4.1.1.4"},
    {"NM", "Nuclear Medicine", "1.2.840.10008.5.1.4.1.1.20"},
    {"US", "Ultrasound", "1.2.840.10008.5.1.4.1.1.6.1"},
    {"OT", "Other", kSecondaryCaptureUid},
    {"SC", "Secondary Capture", kSecondaryCaptureUid},
    {"SR", "Structured Reports", "1.2.840.10008.5.1.4.1.1.88.22"},
    {"PR", "Presentation State", "1.2.840.10008.5.1.4.1.1.11.1"},
    {"BI", "Biomagnetic imaging", ""},
    {"CD", "Color flow Doppler", ""},
    {"DD", "Duplex Doppler", ""},
    {"DG", "Diaphanography", ""},
    {"ES", "Endoscopy", ""},
    {"LS", "Laser surface scan", ""},
    {"MA", "Magnetic resonance angiography", ""},
    {"MS", "Magnetic resonance spectroscopy", ""},
    {"PT", "Positron emission tomography (PET)", ""},
    {"RG", "Radiographic imaging (conventional film/screen)", ""},
    {"ST", "Single-photon emission computed tomography (SPECT)", ""},
    {"TG", "Thermography", ""},
    {"XA", "X-Ray Angiography", "1.2.840.10008.5.1.4.1.1.12.1"},
    {"RF", "Radio Fluoroscopy", ""},
    {"RT", "Radiotherapy Image", kRtImageUid},
    {"RTIMAGE", "Radiotherapy Image", kRtImageUid},
    {"RTDOSE", "Radiotherapy Dose", "1.2.840.10008.5.1.4.1.1.481.2"},
    {"RTSTRUCT", "Radiotherapy Structure Set", "1.2.840.10008.5.1.4.1.1.481.3"},
    {"RTPLAN", "Radiotherapy Plan", "1.2.840.10008.5.1.4.1.1.481.5"},
    {"RTRECORD", "RT Treatment Record", ""},
    {"HC", "Hard Copy", ""},
    {"DX", "Digital Radiography", ""},
    {"MG", "Mammography", "1.2.840.10008.5.1.4.1.1.1.2.1"},
    {"IO", "Intra-oral Radiography", ""},
    {"PX", "Panoramic X-Ray", ""},
    {"GM", "General Microscopy", ""},
    {"SM", "Slide Microscopy", ""},
    {"XC", "External-camera Photography", ""},
    {"AU", "Audio", ""},
    {"ECG", "Electrocardiography", ""},
    {"EPS", "Cardiac Electrophysiology", ""},
    {"HD", "Hemodynamic Waveform", ""},
    {"IVUS", "Intravascular Ultrasound", ""},
    {"DS", "Digital Subtraction Angiography (retired)", ""},
    {"CF", "Cinefluorography (retired)", ""},
    {"DF", "Digital fluoroscopy (retired)", ""},
    {"VF", "Videofluorography (retired)", ""},
    {"AS", "Angioscopy (retired)", ""},
    {"CS", "Cystoscopy (retired)", ""},
    {"EC", "Echocardiography (retired)", ""},
    {"LP", "Laparoscopy (retired)", ""},
    {"FA", "Fluorescein angiography (retired)", ""},
    {"CP", "Culposcopy (retired)", ""},
    {"DM", "Digital microscopy (retired)", ""},
    {"FS", "Fundoscopy (retired)", ""},
};

// Each row's id is its index.
constexpr CModalityTable InitModalityTable()
{
    CModalityTable table;
    for (std::size_t i = 0; i < kModalityCount; ++i) {
        const ModalityText& text = kModalities[i];
        // CopyText cuts a text that does not fit, so a code keeps at most 23 characters and the
        // other two texts 128.
        table[i] = CDicomModality::CDicomModalityData(int(i), text.code, text.description,
                                                      text.sopClassUid);
    }
    return table;
}

// Codes are ASCII; the comparison must not follow the user's locale.
bool EqualsIgnoringCase(const char* a, const char* b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
    }
    return *a == *b;
}

// An empty code matches row 0, while null gives no row. Spaces count, so CT followed by a padding
// space finds nothing and must be trimmed by the caller first.
const CDicomModality::CDicomModalityData* FindByCode(const char* code)
{
    if (!code)
        return nullptr;
    for (const auto& row : g_ModalityTable) {
        if (EqualsIgnoringCase(row.m_szCode, code))
            return &row;
    }
    return nullptr;
}

} // namespace

CDicomModality::~CDicomModality() = default;

int CDicomModality::GetModalityId(const char* code)
{
    const CDicomModalityData* row = FindByCode(code);
    return row ? row->m_nId : 0;
}

const char* CDicomModality::GetModalityCode(int id)
{
    // Comparing ids instead of indexing means that a negative id or one past the last row, such as
    // 55, simply runs out of the loop and gives null.
    for (const auto& row : g_ModalityTable) {
        if (row.m_nId == id)
            return row.m_szCode;
    }
    return nullptr;
}

const char* CDicomModality::GetModalityDescription(const char* code)
{
    const CDicomModalityData* row = FindByCode(code);
    return row ? row->m_szDescription : nullptr;
}

// This platform needs nothing started for the library: host names and addresses come from
// POSIX calls that need no start-up, and pictures are drawn by Qt. The object keeps its place
// in the start-up and exit order all the same.
CDicomLib::CDicomLib() = default;
CDicomLib::~CDicomLib() = default;

CDicomModality g_DicomModality;
CDicomLib g_DicomLib;
// constinit makes the build fail if the table can no longer be computed at compile time, instead
// of letting it slip into start-up code that other static initialisers might run before.
constinit const CModalityTable g_ModalityTable = InitModalityTable();
