// The directory record kept compactly: the data set it builds is the one its elements were
// given to, field for field, for the records of DICOMDIRs made by other toolkits (read both
// ways the reader reads) and for records built here with the elements a stream gives; the
// elements the compact form cannot describe keep their data set whole; values answer without
// a data set; copies are records of their own.
#include "DicomDirFixtures.h"
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/DicomFile.h"
#include "series/DicomDir.h"
#include "series/DirectoryRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <typeinfo>

namespace {

// The first field in which the two elements, or anything below them, differ ("" when none):
// tag, name, auxiliary text, own and guessed VR, both length fields, whether a value block is
// held, the held bytes, the value offset, the parent links and the children. Top-level elements
// are compared by class too; below them a data set's copies hold plain elements.
std::string Difference(const CDicomTag* a, const CDicomTag* b, const CDicomTag* parentA,
                       const CDicomTag* parentB, bool topLevel)
{
    if (!a || !b)
        return a == b ? std::string() : "a null element";
    char tag[16];
    std::snprintf(tag, sizeof tag, "(%04X,%04X)", a->m_nGroup, a->m_nElement);
    const std::string at = std::string(" of ") + tag;
    if (a->m_nGroup != b->m_nGroup || a->m_nElement != b->m_nElement)
        return "tag" + at;
    if (topLevel && typeid(*a) != typeid(*b))
        return "class" + at;
    if (a->m_strName != b->m_strName || a->m_strAuxText != b->m_strAuxText)
        return "name" + at;
    if (a->m_VR.m_strVR != b->m_VR.m_strVR || a->m_VR.m_strGuessedVR != b->m_VR.m_strGuessedVR)
        return "VR" + at;
    if (a->m_Data.m_nShortLength != b->m_Data.m_nShortLength || a->m_Data.m_nLongLength != b->m_Data.m_nLongLength)
        return "length" + at;
    if ((a->m_Data.m_pValue == nullptr) != (b->m_Data.m_pValue == nullptr))
        return "value block" + at;
    const uint32_t held = a->m_Data.GetHeldLength();
    if (held != b->m_Data.GetHeldLength() || (held && std::memcmp(a->m_Data.m_pValue, b->m_Data.m_pValue, held) != 0))
        return "value" + at;
    if (a->m_nValueOffset != b->m_nValueOffset)
        return "value offset" + at;
    if (a->m_pParent != parentA || b->m_pParent != parentB)
        return "parent" + at;
    if (a->m_Children.size() != b->m_Children.size())
        return "children" + at;
    for (size_t i = 0; i < a->m_Children.size(); ++i)
        if (std::string below = Difference(a->m_Children[i], b->m_Children[i], a, b, false); !below.empty())
            return below;
    return std::string();
}

std::string Difference(const CDicomHeader& a, const CDicomHeader& b)
{
    if (a.m_Tags.size() != b.m_Tags.size())
        return "element count";
    for (size_t i = 0; i < a.m_Tags.size(); ++i)
        if (std::string found = Difference(a.m_Tags[i], b.m_Tags[i], nullptr, nullptr, true); !found.empty())
            return found;
    return std::string();
}

// The directory record items of a DICOMDIR fixture.
std::vector<CDicomTag*>* Items(CDicomFile& file, const QString& name)
{
    if (!file.LoadDicomDir(dicomdirfixtures::Path(name) + QStringLiteral("/DICOMDIR")))
        return nullptr;
    CDicomTag* sequence = file.FindTag(0x0004, 0x1220);
    return sequence ? &sequence->m_Children : nullptr;
}

// Each record of the fixtures, read from a file the reader keeps (its elements copied in) and
// from one it reads itself (its elements moved in), builds the data set its elements make.
TEST(DirectoryRecord, FixtureRecordsBuildTheDataSetTheirElementsMake)
{
    REQUIRE_DICOMDIR_FIXTURES();
    for (const char* name : {"dcmmkdir", "gdcmgendir", "unordered", "lower"}) {
        SCOPED_TRACE(name);
        const QString folder = dicomdirfixtures::Path(QString::fromLatin1(name));
        // References made as the reader's two forms fill a data set: copies, and the elements
        // themselves.
        CDicomFile copied, moved, kept;
        std::vector<CDicomTag*>* copiedItems = Items(copied, QString::fromLatin1(name));
        std::vector<CDicomTag*>* movedItems = Items(moved, QString::fromLatin1(name));
        ASSERT_TRUE(copiedItems && movedItems && Items(kept, QString::fromLatin1(name)));
        std::vector<std::unique_ptr<CDicomHeader>> copies, moves;
        for (CDicomTag* item : *copiedItems) {
            copies.push_back(std::make_unique<CDicomHeader>());
            for (const CDicomTag* element : item->m_Children)
                copies.back()->InsertPlainTag(element);
        }
        for (CDicomTag* item : *movedItems) {
            moves.push_back(std::make_unique<CDicomHeader>());
            for (CDicomTag* element : item->m_Children)
                moves.back()->AttachTag(element);
            item->m_Children.clear();
        }

        CDicomDir fromKept, fromFile;
        fromKept.ReadDicomDirFile(folder, kept);
        fromFile.ReadDicomDir(folder, QStringLiteral("DICOMDIR"));
        ASSERT_EQ(fromKept.m_DirectoryRecords.size(), copies.size());
        ASSERT_EQ(fromFile.m_DirectoryRecords.size(), moves.size());
        ASSERT_GT(copies.size(), 10u);
        // The tree is built without keeping a data set of any record.
        for (const auto& record : fromFile.m_DirectoryRecords)
            EXPECT_FALSE(record->HoldsDataSet());
        for (size_t i = 0; i < copies.size(); ++i) {
            EXPECT_EQ(Difference(fromKept.m_DirectoryRecords[i]->DataSet(), *copies[i]), "") << "record " << i;
            EXPECT_EQ(Difference(fromFile.m_DirectoryRecords[i]->DataSet(), *moves[i]), "") << "record " << i;
        }
    }
}

// Takes a malloc'd copy of the bytes as the element's value (a value block even for none).
void Give(CDicomTag* element, const QByteArray& bytes, uint32_t longLength = 0)
{
    auto* value = static_cast<uint8_t*>(std::malloc(size_t(bytes.size()) + 1));
    std::memcpy(value, bytes.constData(), size_t(bytes.size()));
    element->AttachValue(longLength ? 0 : uint16_t(bytes.size()), longLength, value);
}

// An element as a stream gives it: tag, value offset and nothing else (no name, no VR).
CDicomTag* StreamElement(uint16_t group, uint16_t element, uint32_t valueOffset)
{
    auto* made = new CDicomTag();
    made->m_nGroup = group;
    made->m_nElement = element;
    made->m_nValueOffset = valueOffset;
    return made;
}

// Puts the child below the parent as the reader does (no VR guessed).
void Adopt(CDicomTag* parent, CDicomTag* child)
{
    child->m_pParent = parent;
    parent->m_Children.push_back(child);
}

// A record of what streams give: dictionary elements, a private one without VR, one with a
// guessed VR only, an empty value with and without a value block, a value in the 32-bit field,
// and a sequence of undefined length whose items hold nested elements, an icon's pixel data and
// nothing; the data set's own upkeep adds the group lengths.
void StreamRecord(CDicomHeader& record)
{
    const QByteArray type("IMAGE ");
    record.AttachTag(new CDicomTag(0x0004, 0x1430, uint32_t(type.size()), reinterpret_cast<const uint8_t*>(type.constData())));
    CDicomTag* creator = StreamElement(0x0009, 0x0010, 400);
    Give(creator, "ACME");
    record.AttachTag(creator);
    CDicomTag* opaque = StreamElement(0x0009, 0x1010, 420);
    Give(opaque, QByteArray("\x01\x00\xFF\x7F", 4));
    record.AttachTag(opaque);
    CDicomTag* guessed = StreamElement(0x0009, 0x1011, 440);
    guessed->m_VR.m_strGuessedVR = QStringLiteral("LO");
    Give(guessed, "TEXT", 4);
    record.AttachTag(guessed);
    CDicomTag* emptyBlock = StreamElement(0x0008, 0x1030, 460);
    Give(emptyBlock, QByteArray());
    emptyBlock->SetVR(QStringLiteral("LO"));
    record.AttachTag(emptyBlock);
    record.AttachTag(StreamElement(0x0008, 0x103E, 470));

    CDicomTag* sequence = StreamElement(0x0088, 0x0200, 480);
    sequence->SetVR(QStringLiteral("SQ"));
    sequence->m_Data.m_nLongLength = kUndefinedLength;
    CDicomTag* icon = StreamElement(0xFFFE, 0xE000, 488);
    icon->m_Data.m_nLongLength = kUndefinedLength;
    CDicomTag* rows = StreamElement(0x0028, 0x0010, 496);
    rows->SetVR(QStringLiteral("US"));
    Give(rows, QByteArray("\x40\x00", 2));
    Adopt(icon, rows);
    auto* pixels = new CDicomTag7FE0(0x7FE0, 0x0010);
    pixels->SetVR(QStringLiteral("OB"));
    Give(pixels, QByteArray(16, '\x22'), 16);
    Adopt(icon, pixels);
    Adopt(sequence, icon);
    Adopt(sequence, StreamElement(0xFFFE, 0xE000, 520));
    record.AttachTag(sequence);
}

struct WholeCase {
    const char* what;
    std::function<void(CDicomHeader&)> add;
};

// The compact form describes the stream record: the record builds an equal data set of its
// own. Each element it cannot describe keeps the data set given, itself.
TEST(DirectoryRecord, KeepsCompactlyWhatItCanDescribeAndTheDataSetWholeOtherwise)
{
    {
        auto given = std::make_unique<CDicomHeader>();
        StreamRecord(*given);
        CDicomHeader reference;
        StreamRecord(reference);
        ASSERT_NE(reference.FindTag(0x0004, 0x0000), nullptr); // the upkeep's group length
        const auto record = CDirectoryRecord::OfElements(std::move(given));
        EXPECT_FALSE(record->HoldsDataSet());
        const CDicomHeader& built = record->DataSet();
        EXPECT_TRUE(record->HoldsDataSet());
        EXPECT_EQ(Difference(built, reference), "");
        EXPECT_EQ(&record->DataSet(), &built); // built once, then kept
    }
    const std::vector<WholeCase> wholeCases = {
        {"top-level pixel data",
         [](CDicomHeader& record) {
             CDicomTag* pixels = StreamElement(0x7FE0, 0x0010, 600);
             Give(pixels, QByteArray(4, '\x01'));
             record.AttachTag(pixels); // held as a pixel-data element
         }},
        {"a name other than the dictionary's",
         [](CDicomHeader& record) {
             CDicomTag* named = StreamElement(0x0010, 0x0010, 600);
             named->m_strName = QStringLiteral("Name");
             record.AttachTag(named);
         }},
        {"an auxiliary text",
         [](CDicomHeader& record) {
             CDicomTag* noted = StreamElement(0x0010, 0x0020, 600);
             noted->m_strAuxText = QStringLiteral("note");
             record.AttachTag(noted);
         }},
        {"a VR of a character outside ASCII",
         [](CDicomHeader& record) {
             CDicomTag* odd = StreamElement(0x0009, 0x1012, 600);
             odd->m_VR.m_strVR = QStringLiteral("\u00C9X");
             record.AttachTag(odd);
         }},
        {"a VR of three characters",
         [](CDicomHeader& record) {
             CDicomTag* odd = StreamElement(0x0009, 0x1013, 600);
             odd->m_VR.m_strGuessedVR = QStringLiteral("OBX");
             record.AttachTag(odd);
         }},
        {"a null child",
         [](CDicomHeader& record) {
             CDicomTag* sequence = StreamElement(0x0009, 0x1014, 600);
             sequence->SetVR(QStringLiteral("SQ"));
             CDicomTag* item = StreamElement(0xFFFE, 0xE000, 608);
             Adopt(sequence, item);
             record.AttachTag(sequence);
             item->m_Children.push_back(nullptr); // after the upkeep, which does not expect one
         }},
    };
    for (const WholeCase& wholeCase : wholeCases) {
        SCOPED_TRACE(wholeCase.what);
        auto given = std::make_unique<CDicomHeader>();
        StreamRecord(*given);
        wholeCase.add(*given);
        const CDicomHeader* address = given.get();
        const auto record = CDirectoryRecord::OfElements(std::move(given));
        EXPECT_TRUE(record->HoldsDataSet());
        EXPECT_EQ(&record->DataSet(), address);
    }
    // The data set whole keeps its class of pixel data.
    auto given = std::make_unique<CDicomHeader>();
    wholeCases[0].add(*given);
    const auto record = CDirectoryRecord::OfElements(std::move(given));
    EXPECT_NE(dynamic_cast<const CDicomTag7FE0*>(record->DataSet().FindTag(0x7FE0, 0x0010)), nullptr);
    EXPECT_EQ(CDirectoryRecord::OfElements(nullptr), nullptr);
}

// Values of top-level elements, alike in both forms and without a data set being built.
TEST(DirectoryRecord, AnswersTopLevelValuesInBothForms)
{
    auto compact = std::make_unique<CDicomHeader>();
    StreamRecord(*compact);
    auto whole = std::make_unique<CDicomHeader>();
    StreamRecord(*whole);
    CDicomTag* noted = StreamElement(0x0010, 0x0020, 600);
    noted->m_strAuxText = QStringLiteral("note");
    whole->AttachTag(noted);
    for (const auto& record : {CDirectoryRecord::OfElements(std::move(compact)), CDirectoryRecord::OfElements(std::move(whole))}) {
        EXPECT_EQ(record->Value(0x0004, 0x1430), std::string_view("IMAGE "));
        EXPECT_EQ(record->Value(0x0009, 0x1010), std::string_view("\x01\x00\xFF\x7F", 4));
        EXPECT_EQ(record->Value(0x0009, 0x1011), std::string_view("TEXT")); // length in the 32-bit field
        EXPECT_EQ(record->Value(0x0008, 0x1030), std::string_view());
        EXPECT_EQ(record->Value(0x0008, 0x103E), std::string_view());
        EXPECT_EQ(record->Value(0x0088, 0x0200), std::string_view()); // undefined length
        EXPECT_EQ(record->Value(0x0010, 0x0010), std::nullopt);
        EXPECT_EQ(record->Value(0x0028, 0x0010), std::nullopt); // only below the top level
        EXPECT_EQ(record->EstimatedMemorySize(), 0u);
    }
}

// A copy is a record of its own with the same data set; a data set's estimate goes with it.
TEST(DirectoryRecord, CopiesAreRecordsOfTheirOwn)
{
    auto given = std::make_unique<CDicomHeader>();
    StreamRecord(*given);
    const auto record = CDirectoryRecord::OfElements(std::move(given));
    const auto copy = record->Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(&copy->DataSet(), &record->DataSet());
    EXPECT_EQ(Difference(copy->DataSet(), record->DataSet()), "");

    CDicomHeader estimated;
    StreamRecord(estimated);
    estimated.m_nEstimatedMemorySize = 70000;
    const auto whole = CDirectoryRecord::OfDataSet(estimated);
    EXPECT_EQ(whole->EstimatedMemorySize(), 70000u);
    EXPECT_NE(&whole->Copy()->DataSet(), &whole->DataSet());
    CDicomDirSeries series(nullptr, nullptr);
    series.AddImageRecord(QStringLiteral("IM1"), 0, &estimated);
    EXPECT_EQ(series.m_Images[0]->GetSize(), 70000u);
}

} // namespace
