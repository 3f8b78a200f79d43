// Elements of implicit VR that the dictionary does not know and whose value starts with an item
// tag are read as sequences of items, in both length forms, and are saved back byte for byte.
// dcmdump is the oracle for the tree: it reads the undefined-length form as a sequence, and the
// defined-length form must give us the same elements.
#include "OddDataSets.h"
#include "ReaderTestStream.h"
#include "TestSupport.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace odddatasets;

// "depth (gggg,eeee) value" per element below the private creator, values of unknown elements as
// dcmdump prints bytes: hexadecimal pairs joined by backslashes.
void Describe(const CDicomTag* element, int depth, QStringList& lines)
{
    QString line = QStringLiteral("%1 (%2,%3)")
                       .arg(depth)
                       .arg(element->m_nGroup, 4, 16, QLatin1Char('0'))
                       .arg(element->m_nElement, 4, 16, QLatin1Char('0'));
    const QByteArray value = readertest::ValueOf(element);
    if (!value.isEmpty())
        line += QLatin1Char(' ') + QString::fromLatin1(value.toHex('\\'));
    lines << line;
    for (const CDicomTag* child : element->m_Children)
        Describe(child, depth + 1, lines);
}

QStringList OurTree(const CDicomHeader& header)
{
    QStringList lines;
    for (const CDicomTag* element : header.m_Tags)
        if (element && element->m_nGroup == kPrivateGroup && element->m_nElement > 0x00FF)
            Describe(element, 0, lines);
    return lines;
}

// The same lines from dcmdump's tree (indented by two spaces a level; delimiters left out).
QStringList OracleTree(const QString& path)
{
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("+L"), path});
    EXPECT_TRUE(dump.waitForFinished(30000));
    EXPECT_EQ(dump.exitCode(), 0);
    static const QRegularExpression form(QStringLiteral("^( *)\\(([0-9a-f]{4}),([0-9a-f]{4})\\) (\\S\\S) (\\S*)"));
    QStringList lines;
    for (const QString& text : QString::fromLatin1(dump.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = form.match(text);
        if (!match.hasMatch() || match.captured(2).toUInt(nullptr, 16) != kPrivateGroup
            || match.captured(3).toUInt(nullptr, 16) <= 0x00FF) {
            // Items and delimiters are kept below a private element, anything else left out.
            if (!match.hasMatch() || match.captured(1).isEmpty() || match.captured(3) == QLatin1String("e00d")
                || match.captured(3) == QLatin1String("e0dd"))
                continue;
        }
        QString line = QStringLiteral("%1 (%2,%3)").arg(match.captured(1).size() / 2).arg(match.captured(2), match.captured(3));
        if (match.captured(4) == QLatin1String("??"))
            line += QLatin1Char(' ') + match.captured(5);
        lines << line;
    }
    return lines;
}

class UnknownItemsReadTest : public ::testing::TestWithParam<ItemLengths> {};

TEST_P(UnknownItemsReadTest, ReadAsTheSequenceDcmdumpShowsAndSavedByteForByte)
{
    readertest::Files files;
    const QByteArray original = ImplicitPrivateItems(GetParam());
    const QString input = files.Write(original);
    CDicomHeader header;
    ASSERT_TRUE(header.LoadFile(input, true));
    const CDicomTag* sequence = header.FindTag(kPrivateGroup, 0x1010);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->GetTagVR(), QStringLiteral("SQ"));
    ASSERT_EQ(sequence->m_Children.size(), 1u);

    if (testsupport::OptionalToolInstalled("dcmdump", "the comparison with dcmdump's tree")) {
        const QString oracle = files.Write(ImplicitPrivateItems(ItemLengths::Undefined), QStringLiteral("oracle.dcm"));
        EXPECT_EQ(OurTree(header), OracleTree(oracle));
    }

    const QString output = files.Folder() + QStringLiteral("/saved.dcm");
    ASSERT_TRUE(header.SaveFile(output));
    EXPECT_EQ(testsupport::ReadAll(output).toHex().toStdString(), original.toHex().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Lengths, UnknownItemsReadTest,
                         ::testing::Values(ItemLengths::Defined, ItemLengths::OuterUndefined, ItemLengths::Undefined),
                         [](const auto& info) {
                             switch (info.param) {
                             case ItemLengths::Defined: return "Defined";
                             case ItemLengths::OuterUndefined: return "OuterUndefined";
                             case ItemLengths::Undefined: return "Undefined";
                             }
                             return "";
                         });

// Values that start like items but are not items whole stay the bytes they were, and the rest of
// the data set reads on after them.
TEST(UnknownItemsReadTest, ValuesThatAreNotItemsWholeStayBytes)
{
    struct Case {
        const char* name;
        QByteArray value;
    };
    Stream overrun(false, true);
    overrun.Item(100).Text(kPrivateGroup, 0x1011, "", "SHORT ");
    Stream underfilled(false, true);
    underfilled.Item(14).Text(kPrivateGroup, 0x1011, "", "ITEM  ").Raw(QByteArray(4, '\x7f'));
    Stream unclosed(false, true);
    unclosed.Item().Text(kPrivateGroup, 0x1011, "", "OPEN  ");
    Stream notAnItem(false, true);
    notAnItem.Tag(0xFFFE, 0xE000).U32(0).Tag(0x0010, 0x0010).U32(0);
    const Case cases[] = {
        {"item longer than the value", overrun.Bytes()},
        {"bytes after the last item", underfilled.Bytes()},
        {"undefined item without its delimiter", unclosed.Bytes()},
        {"an element where the next item should be", notAnItem.Bytes()},
        {"only an item tag", QByteArray("\xfe\xff\x00\xe0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s(false, true);
        s.Preamble().Meta("1.2.840.10008.1.2").Patient();
        s.Header(kPrivateGroup, 0x1010, "", uint32_t(c.value.size())).Raw(c.value);
        s.Text(0x0020, 0x4000, "", "AFTER ");
        readertest::Files files;
        CDicomHeader header;
        ASSERT_TRUE(header.LoadFile(files.Write(s.Bytes()), true));
        const CDicomTag* element = header.FindTag(kPrivateGroup, 0x1010);
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(element->m_Children.empty());
        EXPECT_EQ(readertest::ValueOf(element), c.value);
        EXPECT_NE(header.FindTag(0x0020, 0x4000), nullptr);
        const QString output = files.Folder() + QStringLiteral("/saved.dcm");
        ASSERT_TRUE(header.SaveFile(output));
        EXPECT_EQ(testsupport::ReadAll(output).toHex().toStdString(), s.Bytes().toHex().toStdString());
    }
}

} // namespace
