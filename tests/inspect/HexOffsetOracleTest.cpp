// The offsets of the hexadecimal viewers' element tree against an outside reader: every tag
// offset equals the one dicom3tools' dcdump prints, the ranges describe the bytes, frame
// entries follow one another through the pixel data, and the written copy's offsets are those
// of a file saved from the same data set.
#include "HexFixtures.h"
#include "HexTreeChecks.h"
#include "TestSupport.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/HexTagTree.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using TagAt = std::string; // "OFFSET (GGGG,EEEE)"


// dcdump -v, its reading pass: an element's line begins with "@0xOFFSET" (with its position in
// its parent) before the tag; pixel data of undefined length is announced with its offset,
// then its items follow and its tag is printed after them. Delimiters print an offset without
// a tag (items) or as E0DD lines; both are left out, and so are warnings about tags. Sorted by offset, which is tree order.
std::vector<TagAt> DcdumpOffsets(const QString& path, QString* error)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("dcdump"));
    if (tool.isEmpty()) {
        *error = QStringLiteral("dcdump (dicom3tools) is not installed");
        return {};
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {QStringLiteral("-v"), path});
    process.waitForFinished(30000);
    QString text = QString::fromLatin1(process.readAll());
    text = text.section(QStringLiteral("******** As read"), 0, 0);
    static const QRegularExpression token(
        QStringLiteral("@0x([0-9a-f]{8})(?:,0x[0-9a-f]{8} of 0x[0-9a-f]{8})?: |(?:^|(?<=: ))\\(0x([0-9a-f]{4}),0x([0-9a-f]{4})\\)(?=[^\\n]*VR=<)"),
        QRegularExpression::MultilineOption);
    std::vector<uint32_t> pending;
    std::vector<std::pair<uint32_t, QString>> found;
    for (auto match = token.globalMatch(text); match.hasNext();) {
        const auto next = match.next();
        if (!next.captured(1).isEmpty()) {
            pending.push_back(next.captured(1).toUInt(nullptr, 16));
            continue;
        }
        if (pending.empty())
            continue;
        const uint32_t offset = pending.back();
        pending.pop_back();
        const QString tag = QStringLiteral("(%1,%2)").arg(next.captured(2).toUpper(), next.captured(3).toUpper());
        if (tag != QLatin1String("(FFFE,E0DD)") && tag != QLatin1String("(FFFE,E00D)"))
            found.emplace_back(offset, tag);
    }
    std::sort(found.begin(), found.end());
    std::vector<TagAt> tags;
    for (const auto& [offset, tag] : found)
        tags.push_back(std::to_string(offset) + ' ' + tag.toStdString());
    if (tags.empty())
        *error = QStringLiteral("dcdump printed no elements: ") + text.left(400);
    return tags;
}

QByteArray Probe(const QStringList& args)
{
    QByteArray out;
    QByteArray err;
    EXPECT_EQ(testsupport::RunProbe(args, &out, &err), 0) << err.toStdString();
    return out;
}

// The probe's tag offsets of every node but the frame entries (which are no elements of the
// file), in tree order.
std::vector<TagAt> ProbeOffsets(const QByteArray& output)
{
    std::vector<TagAt> tags;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 4 || fields[3].startsWith("(0000,"))
            continue;
        tags.push_back(fields[0].toStdString() + ' ' + fields[3].toStdString());
    }
    return tags;
}

class HexOffsetOracle : public testing::TestWithParam<const char*> {};

TEST_P(HexOffsetOracle, TagOffsetsAreThoseDcdumpPrints)
{
    HEX_FIXTURE(path, GetParam());
    QString error;
    const std::vector<TagAt> expected = DcdumpOffsets(path, &error);
    if (expected.empty()) {
        if (error.contains(QLatin1String("not installed")))
            SKIP_OR_FAIL_WITHOUT_TOOL(error.toStdString());
        FAIL() << error.toStdString();
    }
    EXPECT_EQ(ProbeOffsets(Probe({QStringLiteral("offsets"), path})), expected);
}

TEST_P(HexOffsetOracle, RangesDescribeTheFileBytes)
{
    HEX_FIXTURE(path, GetParam());
    CDicomFile file;
    ASSERT_TRUE(file.Load(path, false));
    CHexTagTree::AddFrameEntries(file);
    CHexTagTree tree;
    tree.Build(file, file.m_nFrames);
    ExpectTreeDescribesBytes(tree, file, hexfixtures::FileBytes(path));
}

TEST_P(HexOffsetOracle, WrittenOffsetsAreThoseOfTheSavedFile)
{
    HEX_FIXTURE(path, GetParam());
    const QString saved = hexfixtures::ScratchFolder() + QStringLiteral("/saved-") + QString::fromLatin1(GetParam());
    Probe({QStringLiteral("rewrite"), path, saved});
    const QByteArray written = Probe({QStringLiteral("offsets"), path, QStringLiteral("written")});
    EXPECT_FALSE(written.isEmpty());
    EXPECT_EQ(written, Probe({QStringLiteral("offsets"), saved}));
    QString error;
    const std::vector<TagAt> expected = DcdumpOffsets(saved, &error);
    if (!expected.empty()) {
        EXPECT_EQ(ProbeOffsets(written), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HexOffsetOracle,
                         testing::Values("implicit.dcm", "undefined.dcm", "big.dcm", "frames3.dcm", "rle2.dcm"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return QString::fromLatin1(info.param).section(QLatin1Char('.'), 0, 0).toStdString();
                         });

TEST(HexFrameEntries, ThreeNativeFramesFollowThePixelDataAtFrameSizeSteps)
{
    HEX_FIXTURE(path, "frames3.dcm");
    CDicomFile file;
    ASSERT_TRUE(file.Load(path, false));
    ASSERT_TRUE(CHexTagTree::AddFrameEntries(file));
    CHexTagTree tree;
    tree.Build(file, 3);
    const auto& nodes = tree.Nodes();
    const auto pixel = std::find_if(nodes.begin(), nodes.end(), [](const HexTagNode& node) {
        return node.element->m_nGroup == 0x7FE0 && node.element->m_nElement == 0x0010;
    });
    ASSERT_NE(pixel, nodes.end());
    ASSERT_EQ(nodes.end() - pixel, 4);
    constexpr uint32_t frameSize = 8 * 8 * 2;
    const QByteArray bytes = hexfixtures::FileBytes(path);
    for (uint32_t k = 0; k < 3; ++k) {
        const HexTagNode& frame = pixel[k + 1];
        EXPECT_EQ(frame.text, QString::asprintf("Frame %04u", k + 1));
        EXPECT_EQ(frame.extent.tagOffset, pixel->extent.dataOffset + k * frameSize);
        EXPECT_EQ(frame.extent.dataOffset, frame.extent.tagOffset);
        EXPECT_EQ(frame.extent.lastByte, frame.extent.dataOffset + frameSize - 1);
        EXPECT_EQ(frame.element->GetLength(), frameSize);
        ASSERT_NE(frame.element->m_Data.m_pValue, nullptr);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frame.element->m_Data.m_pValue), frameSize),
                  bytes.mid(int(frame.extent.dataOffset), frameSize));
    }
}

TEST(HexFrameEntries, FragmentItemsAreNamedAfterTheFramesWithPreviews)
{
    HEX_FIXTURE(path, "rle2.dcm");
    const QByteArray out = Probe({QStringLiteral("offsets"), path});
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[lines.size() - 4].endsWith("(7FE0,0010)  Pixel Data") || lines[lines.size() - 4].contains("(7FE0,0010)"));
    EXPECT_TRUE(lines[lines.size() - 3].endsWith("(FFFE,E000)  SQ Item"));
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("Frame 0001"));
    EXPECT_TRUE(lines[lines.size() - 1].endsWith("Frame 0002"));
}

} // namespace
