// Whole files through the writer: every reader fixture read, saved and read again; the sizes
// against the bytes; and conversions between syntaxes checked with independent DICOM tools
// (dcmdump and gdcmdump read them as they read the same conversion made by dcmconv, and
// dciodvfy finds no error in them that it does not find in dcmconv's).
#include "FixtureFiles.h"
#include "ReaderTestStream.h"
#include "TestSupport.h"
#include "WriterTestData.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Joins the bytes of every frame, each closed by a bar, so that frame boundaries count as well:
// frames "ab" and "c" give "ab|c|", while "a" and "bc" give "a|bc|". The cast yields null both for
// a missing pixel data element and for one of another class, and the result is then empty.
QByteArray FramesOf(const CDicomHeader& header)
{
    QByteArray frames;
    if (const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(header.FindTag(0x7FE0, 0x0010)))
        for (uint32_t i = 0; i < pixelData->GetFrameCount(); ++i)
            frames += QByteArray(reinterpret_cast<const char*>(pixelData->GetFrameData(i)), pixelData->GetFrameSize(i)) + '|';
    return frames;
}

struct RoundTripFixture {
    // Path relative to the fixture folder, with forward slashes; EveryFixtureIsInTheTable compares
    // it as text with what the folder walk finds.
    const char* name;
    bool reSavedIdentical;  // false: the writer changes it on purpose (see the comment)
};

const RoundTripFixture kFixtures[] = {
    {"ct_explicit.dcm", true},
    {"ct_explicit_undefined.dcm", true},
    {"ct_group_lengths.dcm", true},
    {"ct_implicit.dcm", true},
    {"ct_big.dcm", true},
    {"ct_deflate.dcm", true},
    {"ct_bare_implicit.dcm", true},
    {"ct_bare_explicit.dcm", true},
    {"ct_bare_big.dcm", true},
    // Its meta group reads as a data set holding (0002,0000), so every group gains a group length.
    {"ct_no_preamble.dcm", false},
    {"ct_rle.dcm", true},
    {"ct_rle_fragments.dcm", true},
    {"ct_jpeg_lossless.dcm", true},
    {"ct_gdcm_j2k.dcm", true},
    {"ct_gdcm_implicit.dcm", true},
    {"sc_jpeg_baseline.dcm", true},
    {"gdcm_raw.dcm", true},
    {"un_undefined.dcm", true},
    // Odd values were padded and dates lengthened when they were read.
    {"odd_lengths.dcm", false},
    {"dump_vr.dcm", true},
    {"dump_vr_implicit.dcm", true},
    {"dump_vr_big.dcm", true},
    {"dicomdir/DICOMDIR", true},
    {"dicomdir/IMAGES/IM1", true},
    {"dicomdir/IMAGES/IM2", true},
};

// Goes from the folder to the table, so a new fixture file fails here until it gets a row. The
// opposite case, a row whose file is gone, fails at the load in FixtureRoundTripTest.
TEST(RoundTripTest, EveryFixtureIsInTheTable)
{
    REQUIRE_FIXTURES();
    QSet<QString> listed;
    for (const RoundTripFixture& fixture : kFixtures)
        listed.insert(QString::fromLatin1(fixture.name));
    const QDir folder(fixtures::Folder());
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = folder.relativeFilePath(files.next());
        // Matches only at the start of the relative path, so a "work." entry directly in the
        // fixture folder is skipped and one inside a subfolder still needs a row.
        if (!relative.startsWith(QLatin1String("work."))) {
            EXPECT_TRUE(listed.contains(relative)) << relative.toStdString() << " is not round-tripped";
        }
    }
}

class FixtureRoundTripTest : public ::testing::TestWithParam<RoundTripFixture> {};

TEST_P(FixtureRoundTripTest, ReadSaveReadGivesTheSameTreeAndTheComputedSize)
{
    REQUIRE_FIXTURES();
    const QString input = fixtures::Path(QString::fromLatin1(GetParam().name));
    CDicomHeader header;
    ASSERT_TRUE(header.LoadFile(input, true));

    // Asked before anything is saved, so the number is compared as a prediction of the file's size
    // and cannot come from a finished save.
    const uint64_t size = header.GetEncodedFileSize();
    // The same header is saved twice, here to memory and below to a file. A first save that
    // altered what the second one writes would therefore show up in the byte comparison too.
    const std::optional<QByteArray> inMemory = writertest::SavedToMemory(header);
    ASSERT_TRUE(inMemory);

    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("saved.dcm"));
    ASSERT_TRUE(header.SaveFile(output));
    const QByteArray saved = testsupport::ReadAll(output);
    EXPECT_EQ(uint64_t(saved.size()), size);
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not both files in
    // full.
    EXPECT_TRUE(saved == *inMemory) << "the memory writer and the file writer differ";
    // A row marked false skips only this comparison with the input; the size, the two writers and
    // the reread tree are still checked.
    if (GetParam().reSavedIdentical) {
        EXPECT_TRUE(saved == testsupport::ReadAll(input)) << "re-saved bytes differ from the original";
    }

    // The reread tree is held against the loaded one, not against the input file, so values the
    // reader padded or lengthened are already in that form on both sides.
    CDicomHeader reread;
    ASSERT_TRUE(reread.LoadFile(output, true));
    EXPECT_EQ(reread.m_bHasMeta, header.m_bHasMeta);
    EXPECT_EQ(reread.m_bExplicitVR, header.m_bExplicitVR);
    EXPECT_EQ(reread.m_bLittleEndian, header.m_bLittleEndian);
    // Has to stop the test on a mismatch: the loop below takes its limit from one header and uses
    // the index on both.
    ASSERT_EQ(reread.GetTagCount(), header.GetTagCount());
    for (uint32_t i = 0; i < header.GetTagCount(); ++i)
        EXPECT_TRUE(CDicomHeader::CompareTags(&header, header.GetTagAt(i), &reread, reread.GetTagAt(i)))
            << std::hex << header.GetTagAt(i)->m_nGroup << "," << header.GetTagAt(i)->m_nElement;
    EXPECT_EQ(FramesOf(reread), FramesOf(header));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureRoundTripTest, ::testing::ValuesIn(kFixtures), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in these names, and each must be
    // unique: "dicomdir/IMAGES/IM1" becomes "dicomdir_IMAGES_IM1". Two fixtures that differ only
    // in punctuation would collide.
    return QString::fromLatin1(info.param.name).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")).toStdString();
});

TEST(RoundTripTest, ProbeReportsTheSizeAndTheMemoryBytes)
{
    REQUIRE_FIXTURES();
    QByteArray out;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("size"), fixtures::Path(QStringLiteral("ct_explicit.dcm"))}, &out), 0);
    // The length on disk serves as the expected value for both lines because this fixture is one
    // that re-saves to identical bytes.
    const QByteArray size = QByteArray::number(testsupport::ReadAll(fixtures::Path(QStringLiteral("ct_explicit.dcm"))).size());
    EXPECT_EQ(out, "encoded " + size + "\nmemory " + size + "\n");

    QTemporaryDir folder;
    QByteArray errors;
    // Compressed frames cannot become implicit VR by a plain rewrite, so the probe must refuse:
    // exit code 1, the reason in its error output and no output file. The folder is new, so a file
    // found there could only come from this run.
    EXPECT_EQ(testsupport::RunProbe({QStringLiteral("rewrite"), fixtures::Path(QStringLiteral("ct_rle.dcm")),
                                     folder.filePath(QStringLiteral("x.dcm")), QStringLiteral("implicit-le")},
                                    nullptr, &errors),
              1);
    EXPECT_TRUE(errors.contains("compressed")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x.dcm"))));
}

// --- Conversions checked with independent tools.

// dcmdump's lines with what two writers may choose differently taken out: the meta group's
// own elements (implementation, group length), group lengths, sequence and item lengths and
// delimiters (defined or undefined length), and everything of a private element but its tag:
// implicit VR carries no VR for it, and one writer keeps the items of a UN sequence where the
// other keeps its bytes.
QStringList ComparableDump(const QString& path)
{
    // With +L dcmdump prints long values in full; shortened ones could hide a difference. A failed
    // run is recorded without leaving the function, which goes on with whatever was printed.
    const testsupport::ToolRun run = testsupport::RunTool(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("+L"), path});
    EXPECT_EQ(run.exitCode, 0) << "dcmdump " << path.toStdString() << ": " << run.err.toStdString();
    // Captures indent, group, element, VR and the rest. "(0008,0060) CS [OT]   #   2, 1 Modality"
    // gives an empty indent, 0008, 0060, CS and the text from "[OT]" on. Lines of another shape,
    // such as dcmdump's headings, are passed over.
    static const QRegularExpression tagPattern(QStringLiteral("^(\\s*)\\(([0-9a-f]{4}),([0-9a-f]{4})\\)\\s+(\\S+)\\s+(.*)$"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList lines;
    // Holds the indent of the private element being skipped, or -1 outside one. With a private
    // sequence at indent 0, its item at indent 2 is dropped, and the next line at indent 0 ends
    // the skipping and is handled normally.
    qsizetype privateDepth = -1;  // below a private element: its contents are the writer's choice
    for (const QString& line : QString::fromLatin1(run.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch tag = tagPattern.match(line);
        if (!tag.hasMatch())
            continue;
        const QString indent = tag.captured(1);
        if (privateDepth >= 0 && indent.size() > privateDepth)
            continue;
        privateDepth = -1;
        const uint group = tag.captured(2).toUInt(nullptr, 16);
        const uint element = tag.captured(3).toUInt(nullptr, 16);
        const QString rest = tag.captured(5);
        // (0002,0010) stays, so both files must name the same transfer syntax. Item starts
        // (fffe,e000) stay as well, while the item and sequence delimiters go.
        if ((group == 0x0002 && element != 0x0010) || element == 0x0000 || (group == 0xFFFE && element != 0xE000))
            continue;
        const QString head = indent + QStringLiteral("(") + tag.captured(2) + QStringLiteral(",") + tag.captured(3) + QStringLiteral(")");
        if (group % 2) {
            lines << head;
            privateDepth = indent.size();
            continue;
        }
        // Keeps just the count: "(Sequence with undefined length #=1)" and "(Sequence with
        // explicit length #=1)" both become "#=1". The closing bracket is searched from the count
        // onwards.
        const qsizetype count = rest.indexOf(QLatin1String("#="));
        if (rest.startsWith(QLatin1String("(Sequence with")) || rest.startsWith(QLatin1String("(Item with"))) {
            lines << head + QStringLiteral(" ") + tag.captured(4) + QStringLiteral(" ") + rest.mid(count, rest.indexOf(QLatin1Char(')'), count) - count);
            continue;
        }
        QString value = rest;
        // Column padding shrinks to single spaces, so "[OT]      #   2, 1 Modality" becomes "[OT]
        // # 2, 1 Modality". The length after the hash sign remains part of the comparison.
        lines << head + QStringLiteral(" ") + tag.captured(4) + QStringLiteral(" ") + value.replace(spaces, QStringLiteral(" "));
    }
    return lines;
}

std::set<QString> ValidatorErrors(const QString& path)
{
    const testsupport::ToolRun run = testsupport::RunTool(QStringLiteral("dciodvfy"), {path});
    // A set, so the order of messages and their repetition do not matter. Both output streams are
    // searched, and the exit code plays no part.
    std::set<QString> errors;
    for (const QString& line : QString::fromLatin1(run.out + run.err).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Error")))
            errors.insert(line.trimmed());
    return errors;
}

struct Conversion {
    const char* input;
    const char* syntax;  // dicom-probe rewrite's name
    // Must select the same syntax as the field above: +ti goes with implicit-le, +te with
    // explicit-le and +tb with explicit-be. A mismatched pair fails on (0002,0010), which
    // ComparableDump keeps.
    const char* dcmconvOption;
};

class ConversionTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConversionTest, ToolsReadWhatTheyReadFromTheirOwnConversion)
{
    REQUIRE_FIXTURES();
    REQUIRE_TOOLS("dcmconv", "dcmdump", "gdcmdump");
    const Conversion& conversion = GetParam();
    const QString input = fixtures::Path(QString::fromLatin1(conversion.input));
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("ours.dcm"));
    const QString theirs = folder.filePath(QStringLiteral("theirs.dcm"));

    QByteArray errors;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("rewrite"), input, ours, QString::fromLatin1(conversion.syntax)}, nullptr, &errors), 0)
        << errors.toStdString();
    const testsupport::ToolRun made = testsupport::RunTool(QStringLiteral("dcmconv"), {QString::fromLatin1(conversion.dcmconvOption), input, theirs});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // Joined into one string, because GoogleTest shows a line-by-line difference for multi-line
    // strings.
    EXPECT_EQ(ComparableDump(ours).join(QLatin1Char('\n')).toStdString(), ComparableDump(theirs).join(QLatin1Char('\n')).toStdString());

    const testsupport::ToolRun gdcm = testsupport::RunTool(QStringLiteral("gdcmdump"), {ours});
    EXPECT_EQ(gdcm.exitCode, 0) << gdcm.err.toStdString();
    // The missing first letter lets this match both "Error" and "error".
    EXPECT_FALSE(gdcm.err.contains("rror")) << gdcm.err.toStdString();
    const testsupport::ToolRun gdcmTheirs = testsupport::RunTool(QStringLiteral("gdcmdump"), {theirs});
    // Finds the first line that begins with the tag without any indent, so pixel data nested in a
    // sequence is not taken. Without such a line the result is empty, and two dumps that both lack
    // one compare equal.
    auto pixelLine = [](const QByteArray& dump) {
        for (const QByteArray& line : dump.split('\n'))
            if (line.startsWith("(7fe0,0010)"))
                return line;
        return QByteArray();
    };
    EXPECT_EQ(pixelLine(gdcm.out).toStdString(), pixelLine(gdcmTheirs.out).toStdString());

    // Without the validator the test ends here, with the comparisons above already made.
    if (!testsupport::OptionalToolInstalled("dciodvfy", "the validator check"))
        return;
    const std::set<QString> theirErrors = ValidatorErrors(theirs);
    // Checked in one direction only: if dcmconv's file has errors A and B, ours may have just A,
    // but an error C fails.
    for (const QString& error : ValidatorErrors(ours))
        EXPECT_TRUE(theirErrors.count(error)) << "new validator error: " << error.toStdString();
}

const Conversion kConversions[] = {
    {"ct_explicit.dcm", "implicit-le", "+ti"},
    {"ct_explicit.dcm", "explicit-be", "+tb"},
    {"ct_implicit.dcm", "explicit-le", "+te"},
    {"ct_implicit.dcm", "explicit-be", "+tb"},
    {"ct_big.dcm", "explicit-le", "+te"},
    {"ct_big.dcm", "implicit-le", "+ti"},
    {"ct_explicit_undefined.dcm", "implicit-le", "+ti"},
    {"ct_group_lengths.dcm", "explicit-be", "+tb"},
    {"ct_bare_implicit.dcm", "explicit-le", "+te"},
    {"gdcm_raw.dcm", "explicit-be", "+tb"},
    {"dump_vr.dcm", "implicit-le", "+ti"},
    {"dump_vr.dcm", "explicit-be", "+tb"},
    {"dump_vr_implicit.dcm", "explicit-le", "+te"},
    {"dump_vr_big.dcm", "explicit-le", "+te"},
    {"dump_vr_big.dcm", "implicit-le", "+ti"},
    {"un_undefined.dcm", "implicit-le", "+ti"},
    {"un_undefined.dcm", "explicit-be", "+tb"},
};

INSTANTIATE_TEST_SUITE_P(Conversions, ConversionTest, ::testing::ValuesIn(kConversions), [](const auto& info) {
    // "ct_explicit.dcm" with "implicit-le" becomes "ct_explicit_to_implicit_le". The input is used
    // as it stands up to its first dot, so a name with a slash or hyphen there would not be valid,
    // and each pair of input and syntax may appear only once.
    return (QString::fromLatin1(info.param.input).section(QLatin1Char('.'), 0, 0) + QStringLiteral("_to_")
            + QString::fromLatin1(info.param.syntax).replace(QLatin1Char('-'), QLatin1Char('_')))
        .toStdString();
});

} // namespace
