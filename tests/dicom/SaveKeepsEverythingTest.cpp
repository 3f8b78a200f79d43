// A save never drops an element or a byte it read: every reader fixture and a few odd data sets
// (group 0001 after the meta group, pixel data without a pixel module, nested private
// sequences, private items in implicit VR) are saved in their own syntax and in each native
// syntax, read back, and must hold the same elements with the same values. Implicit VR carries
// no VR, so there only tags and bytes count.
#include "FixtureFiles.h"
#include "OddDataSets.h"
#include "ReaderTestStream.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace odddatasets;

// --- What must survive a save.

// One line per element, depth first: tag, VR where both sides have one, the value bytes and the
// frames. Group lengths and sequence and item lengths are the writer's to recompute; the meta
// group is rebuilt when the syntax changes.
void Describe(const CDicomTag* element, int depth, bool withVR, std::vector<std::string>& lines)
{
    if (!element || (element->m_nElement == 0 && element->m_nGroup != 0xFFFE))
        return;
    char tag[32];
    std::snprintf(tag, sizeof tag, "%d (%04X,%04X) ", depth, element->m_nGroup, element->m_nElement);
    std::string line = tag;
    if (withVR) {
        // A UN sequence in a big-endian data set is written as the SQ it is.
        const QString vr = element->GetTagVR();
        line += (vr == QLatin1String("UN") && !element->m_Children.empty() ? QStringLiteral("SQ") : vr).toStdString() + " ";
    }
    line += readertest::ValueOf(element).toHex().toStdString();
    if (const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(element); pixelData && pixelData->m_Children.empty()) {
        // The length read, against a reader that keeps neither frames nor bytes.
        line += " length:" + std::to_string(pixelData->GetLength());
        for (uint32_t i = 0; i < pixelData->GetFrameCount(); ++i)
            line += " frame:" + QByteArray(reinterpret_cast<const char*>(pixelData->GetFrameData(i)), pixelData->GetFrameSize(i)).toHex().toStdString();
    }
    lines.push_back(line);
    for (const CDicomTag* child : element->m_Children)
        Describe(child, depth + 1, withVR, lines);
}

std::vector<std::string> Contents(const CDicomHeader& header, bool withVR, bool withMeta)
{
    std::vector<std::string> lines;
    for (const CDicomTag* element : header.m_Tags)
        if (element && (withMeta || element->m_nGroup != 0x0002))
            Describe(element, 0, withVR, lines);
    return lines;
}

struct Target {
    const char* name;
    const char* uid;  // null: the file's own syntax
    bool explicitVR;
};

const Target kTargets[] = {
    {"own", nullptr, true},
    {"implicit-le", "1.2.840.10008.1.2", false},
    {"explicit-le", "1.2.840.10008.1.2.1", true},
    {"explicit-be", "1.2.840.10008.1.2.2", true},
};

// The syntax changed as the header editor changes it: a new (0002,0010), after giving a data set
// without meta information a meta group.
void ChangeSyntax(CDicomHeader& header, const char* uid)
{
    if (!header.m_bHasMeta && !header.FindTag(0x0002, 0x0010))
        header.AddMetaInformation(QString::fromLatin1(uid));
    const CDicomTag syntax(0x0002, 0x0010, uint32_t(std::strlen(uid)), reinterpret_cast<const uint8_t*>(uid));
    header.InsertTag(&syntax);
}

bool HasFragments(const CDicomHeader& header)
{
    const CDicomTag* pixelData = header.FindTag(0x7FE0, 0x0010);
    return pixelData && !pixelData->m_Children.empty();
}

// Saves the file in every target syntax and compares what reads back with what was read.
void ExpectEverySaveKeepsEverything(const QString& input)
{
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        CDicomHeader header;
        ASSERT_TRUE(header.LoadFile(input, true));
        // Fragments are not re-encoded into native pixel data by a save.
        if (target.uid && HasFragments(header))
            continue;
        const bool withVR = header.m_bExplicitVR && target.explicitVR;
        const bool withMeta = !target.uid && header.m_bHasMeta;
        const std::vector<std::string> before = Contents(header, withVR, withMeta);
        if (target.uid)
            ChangeSyntax(header, target.uid);

        QTemporaryDir folder;
        const QString output = folder.filePath(QStringLiteral("saved.dcm"));
        ASSERT_TRUE(header.SaveFile(output));
        CDicomHeader reread;
        ASSERT_TRUE(reread.LoadFile(output, true));
        EXPECT_EQ(Contents(reread, withVR, withMeta), before);
    }
}

struct OddDataSet {
    const char* name;
    QByteArray (*bytes)();
};

const OddDataSet kOddDataSets[] = {
    {"Group0001AfterMeta", Group0001AfterMeta},
    {"PixelDataWithoutPixelModule", PixelDataWithoutPixelModule},
    {"NestedPrivateSequences", NestedPrivateSequences},
    {"ImplicitPrivateItemsDefined", [] { return ImplicitPrivateItems(ItemLengths::Defined); }},
    {"ImplicitPrivateItemsOuterUndefined", [] { return ImplicitPrivateItems(ItemLengths::OuterUndefined); }},
    {"ImplicitPrivateItemsUndefined", [] { return ImplicitPrivateItems(ItemLengths::Undefined); }},
};

class OddDataSetSaveTest : public ::testing::TestWithParam<OddDataSet> {};

TEST_P(OddDataSetSaveTest, EverySyntaxKeepsEveryElementAndByte)
{
    readertest::Files files;
    ExpectEverySaveKeepsEverything(files.Write(GetParam().bytes()));
}

INSTANTIATE_TEST_SUITE_P(Odd, OddDataSetSaveTest, ::testing::ValuesIn(kOddDataSets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FixtureSaveTest, EverySyntaxKeepsEveryElementAndByteOfEveryFixture)
{
    REQUIRE_FIXTURES();
    const QDir folder(fixtures::Folder());
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    int checked = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = folder.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("work.")))
            continue;
        SCOPED_TRACE(relative.toStdString());
        ExpectEverySaveKeepsEverything(path);
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// The odd data sets keep what makes them odd (a save that "kept" nothing would pass above).
TEST(OddDataSetSaveTest, TheOddPartsAreThereToBeKept)
{
    CDicomHeader group0001;
    ASSERT_TRUE(readertest::LoadBytes(group0001, Group0001AfterMeta()));
    ASSERT_NE(group0001.FindTag(0x0001, 0x1001), nullptr);
    EXPECT_EQ(group0001.FindTag(0x0001, 0x1001)->m_Children.size(), 1u);

    CDicomHeader pixels;
    ASSERT_TRUE(readertest::LoadBytes(pixels, PixelDataWithoutPixelModule()));
    EXPECT_EQ(readertest::ValueOf(pixels.FindTag(0x7FE0, 0x0010)), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10));
}

// The file object decodes every frame at load and drops the pixel data it decoded; pixel data
// without frames has nothing decoded in its place and must reach every save.
TEST(OddDataSetSaveTest, FileObjectSavesPixelDataWithoutFramesEveryTime)
{
    readertest::Files files;
    CDicomFile file;
    ASSERT_TRUE(file.Load(files.Write(PixelDataWithoutPixelModule()), true));
    for (const char* name : {"first.dcm", "second.dcm"}) {
        SCOPED_TRACE(name);
        const QString output = files.Folder() + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(file.SaveAs(output));
        CDicomHeader reread;
        ASSERT_TRUE(reread.LoadFile(output, true));
        EXPECT_EQ(readertest::ValueOf(reread.FindTag(0x7FE0, 0x0010)), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10));
    }
}

} // namespace
