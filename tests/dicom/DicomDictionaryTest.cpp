/*
 * Checks the DICOM dictionary at three levels: the table of rows, the map that leads from a tag to
 * its row, and the lookups of name and VR that use it. Where several rows share a tag, the first
 * one has to answer, so the map has fewer entries than the table has rows. The tests share one
 * global dictionary, and several compare its size to show that lookups, reloads and threads leave
 * it unchanged. The last test compares the table with the output of a separate probe program.
 */
#include "dicom/DicomDictionary.h"

#include "TestSupport.h"

#include <QByteArrayList>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kRows = 2236;
// Seven fewer than the rows, because seven rows repeat an earlier tag: (0002,0000) and
// (0002,0001), (0028,0400) to (0028,0403), and (0018,9022). A row added to the table changes
// kRows, but this number only if its tag is new.
constexpr size_t kDistinctTags = 2229;

// Builds the map's key independently of the dictionary's code. Modality, (0008,0060), gives 0x0060
// * 65536 + 0x0008 = 0x00600008. Keys therefore sort by element first and by group second, unlike
// the table.
uint32_t Key(uint16_t group, uint16_t element)
{
    return uint32_t(group) + uint32_t(element) * 65536u;
}

// Taken while static objects are built, before main: the dictionary must answer by then,
// whichever file's initialisers run first.
struct StaticTimeLookup {
    QString name = LookupTagName(0x0010, 0x0010);
    QString vr = LookupTagVR(0x0010, 0x0010);
    uint32_t rowCount = g_DicomDictionary.m_nRowCount;
    size_t keys = g_DicomDictionary.m_Map.size();
};
// C++ leaves open the order in which different source files initialise their static objects. This
// one can get answers only if the dictionary is set up by its first use and does not wait for its
// own file's turn.
const StaticTimeLookup g_staticTimeLookup;

TEST(DicomDictionary, AnswersStaticInitialisers)
{
    EXPECT_EQ(g_staticTimeLookup.name, QStringLiteral("Patient's Name"));
    EXPECT_EQ(g_staticTimeLookup.vr, QStringLiteral("PN"));
    EXPECT_EQ(g_staticTimeLookup.rowCount, kRows);
    EXPECT_EQ(g_staticTimeLookup.keys, kDistinctTags);
}

// The names are UTF-16, so that a typographic character is compared as one code point whatever
// encoding the table uses. Empty texts stand for a tag that the dictionary does not know.
struct LookupCase {
    uint16_t group;
    uint16_t element;
    const char* vr;
    const char16_t* name;
};

const LookupCase kLookups[] = {
    {0x0010, 0x0010, "PN", u"Patient's Name"},
    {0x0008, 0x0060, "CS", u"Modality"},
    {0x0002, 0x0000, "UL", u"Group Length"},
    {0x0008, 0x0000, "UL", u"Group Length"},
    {0x0002, 0x0001, "OB", u"File Meta Information Version"},
    // Two rows share a tag: the first one answers.
    {0x0028, 0x0400, "LO", u"Transform Label"},
    {0x0028, 0x0403, "LO", u"Sequence of Compressed Data"},
    {0x0018, 0x9022, "CS", u"Blood Signal Nulling"},
    // Choices of VR: the first VR answers, the second never does.
    {0x7FE0, 0x0010, "OB", u"Frame Data"},
    {0x0028, 0x0104, "SS", u"Smallest Valid Pixel Value"},
    {0x0028, 0x0106, "US", u"Smallest Image Pixel Value"},
    {0x5000, 0x3000, "OW", u"Curve Data"},
    {0x6000, 0x3000, "OW", u"Overlay Data"},
    {0x5400, 0x1010, "OB", u"Waveform Data"},
    {0x0020, 0x3401, "CS", u"Modifying Device ID"},
    {0x0020, 0x3402, "CS", u"Modified Image ID"},
    // Typographic characters widen to their own code points.
    {0x0010, 0x2203, "CS", u"Patient\u2019s Sex Neutered"},
    {0x0040, 0x1102, "ST", u"Person\u2019s Address"},
    {0x0018, 0x8150, "DS", u"Exposure Time in \u00b5S"},
    {0x0018, 0x8151, "DS", u"X-Ray Tube Current in \u00b5A"},
    {0x0020, 0x9251, "FD", u"R \u2013 R Interval Time Measured"},
    {0x6000, 0x1100, "US", u"Overlay Descriptor \u2013 Gray"},
    {0x6000, 0x1203, "US", u"Overlays \u2013 Blue"},
    // Outside the table: private groups, repeating groups the caller has not mapped,
    // elements the table does not hold, delimiters.
    {0x0009, 0x0010, "", u""},
    {0x6002, 0x3000, "", u""},
    {0x5402, 0x1010, "", u""},
    {0x0012, 0x0000, "", u""},
    {0x0010, 0x0011, "", u""},
    {0xFFFE, 0xE000, "", u""},
    {0x0000, 0x0000, "", u""},
};

TEST(DicomDictionary, LooksUpNameAndVR)
{
    for (const LookupCase& c : kLookups) {
        SCOPED_TRACE(QString::asprintf("(%04X,%04X)", c.group, c.element).toStdString());
        EXPECT_EQ(LookupTagVR(c.group, c.element), QString::fromLatin1(c.vr));
        EXPECT_EQ(LookupTagName(c.group, c.element), QString::fromUtf16(c.name));
    }
}

// A map's index operator would insert an entry for each unknown key. The second round would meet
// anything the first had left behind, and the size is compared at the end.
TEST(DicomDictionary, UnknownTagsAddNothingToTheMap)
{
    ASSERT_EQ(g_DicomDictionary.m_Map.size(), kDistinctTags);
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(LookupTagVR(0x0009, 0x0010).isEmpty());
        EXPECT_TRUE(LookupTagName(0x0009, 0x0010).isEmpty());
        EXPECT_TRUE(LookupTagName(0x6002, 0x3000).isEmpty());
    }
    EXPECT_EQ(g_DicomDictionary.m_Map.size(), kDistinctTags);
}

// The map's key puts the group in the low half, and each key maps to the first of its rows.
TEST(DicomDictionary, MapHoldsTheFirstRowOfEveryTag)
{
    const CDicomDictionary& dictionary = g_DicomDictionary;
    EXPECT_EQ(dictionary.m_nRowCount, kRows);
    // The map's entries point into the table. The comparison at the end of this test is one of
    // addresses, so it needs both sides to use the same table.
    ASSERT_EQ(dictionary.m_pRows, g_DicomDictionaryTable);
    ASSERT_EQ(dictionary.m_Map.count(0x00600008u), 1u);
    EXPECT_STREQ(dictionary.m_Map.at(0x00600008u)->name, "Modality");

    std::map<uint32_t, const CDictionaryRow*> first;
    for (uint32_t i = 0; i < dictionary.m_nRowCount; ++i) {
        const CDictionaryRow& row = dictionary.m_pRows[i];
        // An existing key is left alone, which keeps the first row: for (0028,0400) that is
        // Transform Label, and the later Rows For Nth Order Coefficients is passed over.
        first.try_emplace(Key(row.group, row.element), &row);
    }
    EXPECT_EQ(first.size(), kDistinctTags);
    EXPECT_EQ(dictionary.m_Map, first);
}

// Loading again must neither add entries nor let a later row replace the first. A second instance
// has a map of its own, yet the maps are equal because both point to the same rows.
TEST(DicomDictionary, ReloadingAndOtherInstancesLeaveTheSameDictionary)
{
    EXPECT_TRUE(LoadDictionary());
    EXPECT_TRUE(LoadDictionary());
    EXPECT_EQ(g_DicomDictionary.m_Map.size(), kDistinctTags);
    EXPECT_EQ(g_DicomDictionary.m_nRowCount, kRows);
    EXPECT_EQ(LookupTagName(0x0028, 0x0400), QStringLiteral("Transform Label"));

    const CDicomDictionary other;
    EXPECT_EQ(other.m_Map, g_DicomDictionary.m_Map);
    // The global name and the function have to give the same object; with two objects, a reload of
    // one would not reach users of the other.
    EXPECT_EQ(&g_DicomDictionary, &DicomDictionaryInstance());
}

// Looks no further than the field's own size. The text functions used on a row read up to a
// terminator, so this has to be asserted before they run.
bool IsTerminated(const char* text, size_t capacity)
{
    return std::memchr(text, '\0', capacity) != nullptr;
}

// What the rest of the program relies on, whether or not the registry check can run: groups
// ascend and stay together, texts are terminated, every VR is one the program knows, the
// reserved bytes are zero and just the 24 elements with a choice of VR keep a second one.
TEST(DicomDictionary, TableRowsAreWellFormed)
{
    static const std::set<std::string> knownVRs = {
        "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "OB",
        "OW", "PN", "SH", "SL", "SQ", "SS", "ST", "TM", "UI", "UL", "UN", "US", "UT"};
    std::set<uint16_t> finishedGroups;
    int rowsWithSecondVR = 0;
    for (uint32_t i = 0; i < kRows; ++i) {
        const CDictionaryRow& row = g_DicomDictionaryTable[i];
        SCOPED_TRACE(QString::asprintf("row %u (%04X,%04X)", i, row.group, row.element)
                         .toStdString());
        // When the group changes, the one just left is marked as finished, and a later row of that
        // group fails the check below. Elements within a group are not checked for order, as they
        // may step back: (0002,0001) is followed by (0002,0000) near the start.
        if (i > 0 && g_DicomDictionaryTable[i - 1].group != row.group) {
            EXPECT_LT(g_DicomDictionaryTable[i - 1].group, row.group);
            finishedGroups.insert(g_DicomDictionaryTable[i - 1].group);
        }
        EXPECT_EQ(finishedGroups.count(row.group), 0u);
        ASSERT_TRUE(IsTerminated(row.name, sizeof row.name));
        ASSERT_TRUE(IsTerminated(row.vr, sizeof row.vr));
        ASSERT_TRUE(IsTerminated(row.altVR, sizeof row.altVR));
        EXPECT_GT(std::strlen(row.name), 0u);
        EXPECT_EQ(knownVRs.count(row.vr), 1u) << row.vr;
        // An empty second VR means that the element has no choice, so only a text that is present
        // is counted and compared with the known ones.
        if (row.altVR[0]) {
            ++rowsWithSecondVR;
            EXPECT_EQ(knownVRs.count(row.altVR), 1u) << row.altVR;
        }
        if (row.element == 0) {
            EXPECT_STREQ(row.name, "Group Length");
            EXPECT_STREQ(row.vr, "UL");
        }
        for (uint8_t byte : row.reserved)
            EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(rowsWithSecondVR, 24);
}

TEST(DicomDictionary, TableHoldsItsRepeatedRowsInPlace)
{
    const CDictionaryRow* rows = g_DicomDictionaryTable;
    // The first two rows come again directly after themselves, so the meta group's rows start
    // 0000, 0001, 0000, 0001, 0002.
    const uint32_t expectedStart[][2] = {
        {0x0002, 0x0000}, {0x0002, 0x0001}, {0x0002, 0x0000}, {0x0002, 0x0001}, {0x0002, 0x0002}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].group, expectedStart[i][0]);
        EXPECT_EQ(rows[i].element, expectedStart[i][1]);
    }

    const char* transform[] = {"Transform Label", "Transform Version Number",
                               "Number of Transform Steps", "Sequence of Compressed Data",
                               "Details of Coefficients", "Rows For Nth Order Coefficients",
                               "Columns For Nth Order Coefficients", "Coefficient Coding",
                               "Coefficient Coding Pointers"};
    const char* transformVR[] = {"LO", "LO", "US", "LO", "AT", "US", "US", "LO", "AT"};
    // The numbers start again after 0404: nine rows share five tags, and the last four rows are
    // hidden from the lookups by the first four.
    const uint16_t transformElement[] = {0x0400, 0x0401, 0x0402, 0x0403, 0x0404,
                                         0x0400, 0x0401, 0x0402, 0x0403};
    uint32_t start = 0;
    while (start < kRows && !(rows[start].group == 0x0028 && rows[start].element == 0x0400))
        ++start;
    // If the tag is not found, start equals kRows and the assertion fails before the loop can read
    // past the table. It also covers a block that begins too near the end.
    ASSERT_LE(start + 9, kRows);
    for (int i = 0; i < 9; ++i) {
        const CDictionaryRow& row = rows[start + i];
        EXPECT_EQ(row.group, 0x0028);
        EXPECT_EQ(row.element, transformElement[i]);
        EXPECT_STREQ(row.name, transform[i]);
        EXPECT_STREQ(row.vr, transformVR[i]);
    }

    int bloodSignalNulling = 0;
    for (uint32_t i = 0; i < kRows; ++i)
        bloodSignalNulling += rows[i].group == 0x0018 && rows[i].element == 0x9022;
    EXPECT_EQ(bloodSignalNulling, 2);

    EXPECT_EQ(rows[kRows - 1].group, 0x7FE0);
    EXPECT_EQ(rows[kRows - 1].element, 0x0010);
    EXPECT_STREQ(rows[kRows - 1].altVR, "OW");
}

// Elements are built on several threads at once: the lookups must give every thread the same
// answers and leave the map as it was.
TEST(DicomDictionary, ConcurrentLookupsAgree)
{
    // The expected answers are collected on one thread first. For a repeated tag they are those of
    // its first row, so the table's own texts would not do here.
    std::vector<QString> names, vrs;
    for (uint32_t i = 0; i < kRows; ++i) {
        const CDictionaryRow& row = g_DicomDictionaryTable[i];
        names.push_back(LookupTagName(row.group, row.element));
        vrs.push_back(LookupTagVR(row.group, row.element));
    }
    // Each thread writes only to its own counter, so no lock is needed, and the counters are read
    // after all threads have been joined.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                for (uint32_t i = 0; i < kRows; ++i) {
                    const CDictionaryRow& row = g_DicomDictionaryTable[i];
                    mismatches[t] += LookupTagName(row.group, row.element) != names[i];
                    mismatches[t] += LookupTagVR(row.group, row.element) != vrs[i];
                    // Mixes in tags of a private group that the table does not hold. If a miss
                    // inserted an entry, the threads would be changing the map while others read
                    // it, and the size check at the end would see the extra keys.
                    mismatches[t] += !LookupTagName(0x0009, uint16_t(i)).isEmpty();
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
    EXPECT_EQ(g_DicomDictionary.m_Map.size(), kDistinctTags);
}

TEST(DicomDictionary, ProbePrintsEveryRowInStoredOrder)
{
    REQUIRE_PROBE();
    QByteArray out;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("dict")}, &out), 0);
    ASSERT_TRUE(out.endsWith('\n'));
    // Without its last newline the output splits into exactly one piece per row; otherwise an
    // empty piece would follow and the count would be one too high.
    out.chop(1);
    const QByteArrayList lines = out.split('\n');
    ASSERT_EQ(lines.size(), qsizetype(kRows));
    for (uint32_t i = 0; i < kRows; ++i) {
        const CDictionaryRow& row = g_DicomDictionaryTable[i];
        // The columns are tag, VR, second VR and name, separated by tabs. An empty second VR keeps
        // its column, so two tabs stand next to each other.
        const QByteArray expected =
            QString::asprintf("%04X,%04X\t", row.group, row.element).toLatin1() + row.vr + '\t'
            + row.altVR + '\t' + row.name;
        ASSERT_EQ(lines[i], expected) << "row " << i;
    }
    EXPECT_EQ(lines[2235], QByteArray("7FE0,0010\tOB\tOW\tFrame Data"));
    // The probe prints the names in UTF-8: the bytes E2 80 99 are the apostrophe U+2019 that the
    // lookup test expects for the same tag.
    EXPECT_TRUE(lines.contains(QByteArray("0010,2203\tCS\t\tPatient\xE2\x80\x99s Sex Neutered")));
    EXPECT_TRUE(lines.contains(QByteArray("6000,1100\tUS\t\tOverlay Descriptor \xE2\x80\x93 Gray")));
}

} // namespace
