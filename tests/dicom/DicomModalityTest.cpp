#include "dicom/DicomModality.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kSecondaryCaptureUid = "1.2.840.10008.5.1.4.1.1.7";

// A lookup by code (GetModalityId, GetModalityDescription) or, with a null code and an id,
// by id (GetModalityCode). Null expected texts mean a null answer.
struct ModalityCase {
    const char* code;
    int id;
    const char* expectedText;
    const char* expectedSopClassUid;
};

const ModalityCase kByCode[] = {
    {"ct", 2, "Computed Tomography", "1.2.840.10008.5.1.4.1.1.2"},
    {"RTSTRUCT", 27, "Radiotherapy Structure Set", "1.2.840.10008.5.1.4.1.1.481.3"},
    {"us", 5, "Ultrasound", "1.2.840.10008.5.1.4.1.1.6.1"},
    {"OT", 6, "Other", kSecondaryCaptureUid},
    {"SC", 7, "Secondary Capture", kSecondaryCaptureUid},
    {"RT", 24, "Radiotherapy Image", "1.2.840.10008.5.1.4.1.1.481.1"},
    {"rtimage", 25, "Radiotherapy Image", "1.2.840.10008.5.1.4.1.1.481.1"},
    {"RTDOSE", 26, "Radiotherapy Dose", "1.2.840.10008.5.1.4.1.1.481.2"},
    {"RtPlan", 28, "Radiotherapy Plan", "1.2.840.10008.5.1.4.1.1.481.5"},
    {"RTRECORD", 29, "RT Treatment Record", ""},
    {"ecg", 39, "Electrocardiography", ""},
    {"EPS", 40, "Cardiac Electrophysiology", ""},
    {"IVUS", 42, "Intravascular Ultrasound", ""},
    {"FS", 54, "Fundoscopy (retired)", ""},
    {"", 0, "", ""},                 // the empty code is row 0's
    {"XX", 0, nullptr, nullptr},
    {"C", 0, nullptr, nullptr},      // a prefix of a code is no code
    {"CTX", 0, nullptr, nullptr},
    {"RTIMAGES", 0, nullptr, nullptr},
    {"ECG ", 0, nullptr, nullptr},   // padding is the caller's to strip
    {"\xC3\x89S", 0, nullptr, nullptr},
};

const ModalityCase kById[] = {
    {nullptr, 54, "FS", ""},
    {nullptr, 0, "", ""},
    {nullptr, 25, "RTIMAGE", ""},
    {nullptr, 55, nullptr, nullptr},
    {nullptr, -1, nullptr, nullptr},
    {nullptr, 1000000, nullptr, nullptr},
};

void ExpectText(const char* actual, const char* expected)
{
    if (!expected) {
        EXPECT_EQ(actual, nullptr);
    } else {
        EXPECT_STREQ(actual, expected);
    }
}

TEST(DicomModality, LooksUpCodesAndIds)
{
    for (const ModalityCase& c : kByCode) {
        SCOPED_TRACE(std::string("code \"") + c.code + '"');
        const int id = CDicomModality::GetModalityId(c.code);
        EXPECT_EQ(id, c.id);
        ExpectText(CDicomModality::GetModalityDescription(c.code), c.expectedText);
        if (c.expectedSopClassUid) {
            EXPECT_STREQ(g_ModalityTable[size_t(id)].m_szSopClassUid, c.expectedSopClassUid);
        }
    }
    SCOPED_TRACE("null code");
    EXPECT_EQ(CDicomModality::GetModalityId(nullptr), 0);
    EXPECT_EQ(CDicomModality::GetModalityDescription(nullptr), nullptr);

    for (const ModalityCase& c : kById) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        ExpectText(CDicomModality::GetModalityCode(c.id), c.expectedText);
    }
}

// Readers walk the table row by row: ids are the row indices, every code leads back to its
// own row (no code shadows another), and the retired modalities are the last twelve.
TEST(DicomModality, TableRowsAreConsistent)
{
    ASSERT_EQ(g_ModalityTable.size(), 55u);
    EXPECT_STREQ(g_ModalityTable[0].m_szCode, "");
    EXPECT_STREQ(g_ModalityTable[0].m_szDescription, "");
    EXPECT_STREQ(g_ModalityTable[0].m_szSopClassUid, "");
    for (size_t i = 0; i < g_ModalityTable.size(); ++i) {
        const auto& row = g_ModalityTable[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(row.m_nId, int(i));
        EXPECT_EQ(CDicomModality::GetModalityId(row.m_szCode), int(i));
        EXPECT_EQ(std::strstr(row.m_szDescription, "(retired)") != nullptr, i >= 43);
        if (i > 0) {
            EXPECT_GT(std::strlen(row.m_szCode), 0u);
            EXPECT_GT(std::strlen(row.m_szDescription), 0u);
        }
    }
}

} // namespace
