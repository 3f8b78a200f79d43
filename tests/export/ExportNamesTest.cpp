/*
 * Checks how export file names are derived from source paths and how the patient text for the
 * clipboard is put together. A base name comes from the path alone, while a CExportRunNames object
 * also remembers the names it gave, so the order of calls on it decides the results.
 */
#include "export/ExportNames.h"
#include "export/PatientData.h"

#include "../dicom/DataSetBuilder.h"

#include <gtest/gtest.h>

using namespace testdata;

// The ".45" of a UID counts as an extension and goes, while ".jpeg" and ".1234" are too long and
// stay. A path without a file name comes back whole.
TEST(ExportNames, BaseNameDropsTwoOrThreeCharacterExtensionsOnly)
{
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"/a/IMG0001.dcm", "IMG0001"}, {"IM1", "IM1"},          {"/d/1.2.840.113619.45", "1.2.840.113619"},
        {"scan.jpeg", "scan.jpeg"},    {"x.1234", "x.1234"},    {"/d.x/y.ab", "y"},
        {"name.", "name."},            {"/folder/", "/folder/"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetExportBaseName(QString::fromUtf8(c.path)), QString::fromUtf8(c.base)) << c.path;
}

TEST(ExportNames, OneRunNeverGivesTwoSourcesTheSameBase)
{
    CExportRunNames names;
    EXPECT_EQ(names.BaseFor(QStringLiteral("1.2.3.4.15")), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(names.BaseFor(QStringLiteral("1.2.3.4.16")), QStringLiteral("1.2.3.4.16"));
    // The same source asks again (its next frame): the name it had.
    EXPECT_EQ(names.BaseFor(QStringLiteral("1.2.3.4.15")), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(names.BaseFor(QStringLiteral("1.2.3.4.5")), QStringLiteral("1.2.3.4.5"));
    EXPECT_EQ(names.BaseFor(QStringLiteral("IM1.dcm")), QStringLiteral("IM1"));
    EXPECT_EQ(names.BaseFor(QStringLiteral("IM1.ima")), QStringLiteral("IM1.ima"));
    // Both the short and the full name are "IM1" here and already taken, so a number is added.
    EXPECT_EQ(names.BaseFor(QStringLiteral("IM1")), QStringLiteral("IM1_2"));
}

// Dates are cut by position: "202401" becomes "2024.01." with an empty day, while a dotted date
// stays as it is. The series description wins over the study description, and with both empty the
// line is left out.
TEST(PatientData, TextOfTheCurrentFileHeader)
{
    const struct {
        const char* birth;
        const char* study;
        const char* seriesDescription;
        const char* studyDescription;
        const char* expected;
    } cases[] = {
        {"19700102", "20240115", "AX T1", "HEAD",
         "Patient's name:\tDOE JOHN\r\nPatient ID:\tP7\r\nBirth Date:\t1970.01.02\r\n"
         "Study Date:\t2024.01.15\r\nDescription:\tAX T1"},
        {"", "2024.01.15", "", "HEAD",
         "Patient's name:\tDOE JOHN\r\nPatient ID:\tP7\r\nBirth Date:\t\r\n"
         "Study Date:\t2024.01.15\r\nDescription:\tHEAD"},
        {"1970", "202401", "", "",
         "Patient's name:\tDOE JOHN\r\nPatient ID:\tP7\r\nBirth Date:\t1970..\r\n"
         "Study Date:\t2024.01.\r\n"},
    };
    for (const auto& c : cases) {
        CDicomHeader header;
        Fill(header, {Text(0x0008, 0x0020, "DA", c.study), Text(0x0008, 0x1030, "LO", c.studyDescription),
                      Text(0x0008, 0x103E, "LO", c.seriesDescription), Text(0x0010, 0x0010, "PN", "DOE^JOHN"),
                      Text(0x0010, 0x0020, "LO", "P7"), Text(0x0010, 0x0030, "DA", c.birth)});
        EXPECT_EQ(PatientDataText(header), QString::fromUtf8(c.expected)) << c.birth << " " << c.study;
    }
}
