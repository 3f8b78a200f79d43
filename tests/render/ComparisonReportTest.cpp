// The comparison report of two files: the page of two committed fixtures byte for byte against
// its golden, its rows against the dcmdump listings of both files, texts of the program escaped,
// values as character references, and a page that could not be written whole leaving the target
// as it was.
#include "DcmdumpListing.h"
#include "TestSupport.h"

#include "dicom/TagListComparison.h"
#include "pixel/DicomFile.h"
#include "render/ComparisonReport.h"
#include "render/HtmlWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <map>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString Fixture(const char* name)
{
    return testsupport::DataPath(QStringLiteral("compare/") + QLatin1String(name));
}

// An existing file is truncated. A short write counts as failure, and the file is closed on
// return, so callers can read it back at once.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fatal assertions cannot be used in a constructor, so the outcome is kept in loaded and each
// test asserts it before using the files.
struct LoadedPair {
    CDicomFile left;
    CDicomFile right;
    bool loaded = false;
    LoadedPair() { loaded = left.Load(Fixture("left.dcm"), false) && right.Load(Fixture("right.dcm"), false); }
};

TEST(ComparisonReport, PageOfTheFixturesEqualsItsGolden)
{
    LoadedPair files;
    ASSERT_TRUE(files.loaded);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("comparison.html"));
    // Bare names go into the page in place of the real paths, which differ between machines and
    // would break the comparison with the golden. The rows come from the loaded objects.
    ASSERT_TRUE(ExportComparisonHtml(target, QStringLiteral("left.dcm"), &files.left, QStringLiteral("right.dcm"),
                                     &files.right));
    const QByteArray page = testsupport::ReadAll(target);
    EXPECT_EQ(page, testsupport::ReadAll(Fixture("comparison.golden.html")));
    // Every line ends in CR LF.
    EXPECT_EQ(page.count('\n'), page.count("\r\n"));
}

TEST(ComparisonReport, RowsAreTheMergedTagsOfBothDcmdumpListings)
{
    REQUIRE_TOOLS("dcmdump");
    LoadedPair files;
    ASSERT_TRUE(files.loaded);
    const std::map<QString, QString> left = testsupport::DcmdumpTopLevel(Fixture("left.dcm"));
    const std::map<QString, QString> right = testsupport::DcmdumpTopLevel(Fixture("right.dcm"));
    // With empty listings and a page without rows the comparisons below would hold without testing
    // anything.
    ASSERT_FALSE(left.empty());
    // The union of both sides: a tag found in both files counts once, as it gets a single row.
    std::set<QString> merged;
    for (const auto& [tag, length] : left)
        merged.insert(tag);
    for (const auto& [tag, length] : right)
        merged.insert(tag);

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("comparison.html"));
    ASSERT_TRUE(ExportComparisonHtml(target, Fixture("left.dcm"), &files.left, Fixture("right.dcm"), &files.right));
    const QString page = QString::fromLatin1(testsupport::ReadAll(target));
    // Counts the rows by their opening tag alone. Together with the set comparison at the end this
    // catches a tag that is written twice, which the set would hide.
    EXPECT_EQ(page.count(QStringLiteral("<tr bgcolor=\"#ffffee\">")), qsizetype(merged.size()));

    // Each row's tag, and the lengths of the cells of each side, as dcmdump lists them.
    static const QRegularExpression row(QStringLiteral(
        "<tr bgcolor=\"#ffffee\">\r\n<td>([0-9A-F,]{9})</td>\r\n<td>[^<]*</td>\r\n<td>[^<]*</td>"
        "\r\n<(?:td|TD[^>]*)>([0-9F]+|&nbsp)</td>\r\n<[^>]*>[^<]*</td>\r\n<(?:td|TD[^>]*)>([0-9F]+|&nbsp)</td>"));
    // The pattern captures the tag, the left length and the right length. A length is decimal
    // digits, FFFFFFFF for an undefined length, or &nbsp where the side lacks the tag.
    std::set<QString> seen;
    for (QRegularExpressionMatchIterator it = row.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString tag = match.captured(1);
        SCOPED_TRACE(tag.toStdString());
        seen.insert(tag);
        const auto onLeft = left.find(tag);
        const auto onRight = right.find(tag);
        // A tag missing from a listing must show as an empty cell on that side, never as a length
        // of 0.
        EXPECT_EQ(match.captured(2), onLeft == left.end() ? QStringLiteral("&nbsp") : onLeft->second);
        EXPECT_EQ(match.captured(3), onRight == right.end() ? QStringLiteral("&nbsp") : onRight->second);
    }
    // A row whose markup does not fit the pattern is passed over by the loop without a failure;
    // its tag is then missing here.
    EXPECT_EQ(seen, merged);
}

TEST(ComparisonReport, PathsAreEscapedAndCharactersOutsideAsciiReferenced)
{
    LoadedPair files;
    ASSERT_TRUE(files.loaded);
    QTemporaryDir root;
    // The folder name holds three characters that are special in HTML and one outside ASCII, so
    // that one path covers both kinds of replacement.
    const QString folder = root.filePath(QStringLiteral("a<&\"b\u00e9"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/comparison.html");
    const QString leftPath = folder + QStringLiteral("/left.dcm");
    ASSERT_TRUE(ExportComparisonHtml(target, leftPath, &files.left, QStringLiteral("right.dcm"), &files.right));
    const QByteArray page = testsupport::ReadAll(target);
    // The expected text is written out by hand rather than taken from the page's own escaping
    // function, which would hide a mistake in it. The e-acute is code 233.
    const QByteArray escapedFolder = QDir(root.path()).absolutePath().toUtf8() + "/a&lt;&amp;&quot;b&#233;";
    EXPECT_TRUE(page.contains("Left File: " + escapedFolder + "/left.dcm</font>")) << page.left(900).toStdString();
    EXPECT_FALSE(page.contains("a<&"));
    // Values are references whatever they hold: the PN with u-umlaut of ISO_IR 100.
    EXPECT_TRUE(page.contains("&#77&#252&#108&#108&#101&#114&#94&#72&#97&#110&#115&#32</td>"));
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
    // as less than 0x80.
    for (const char c : page)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(ComparisonReport, APageThatCannotBeWrittenWholeLeavesTheTargetAsItWas)
{
    LoadedPair files;
    ASSERT_TRUE(files.loaded);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("comparison.html"));
    // Known content, so that a target truncated or partly replaced can be told from one left
    // alone.
    ASSERT_TRUE(WriteBytes(target, "old page"));
    // A file size limit below the page's size: the writes fail as on a full disk.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. When it is ignored, a write past the limit
    // returns an error instead, which is the case to be tested.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering the soft limit alone leaves the hard one in place, so an unprivileged process can
    // raise it again afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit applies to the whole process and has
    // to be lifted before anything else writes a file.
    const bool written = ExportComparisonHtml(target, QStringLiteral("l"), &files.left, QStringLiteral("r"), &files.right);
    // The limit goes back before the handler, so no write can meet the low limit with the default
    // action in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::ReadAll(target), QByteArray("old page"));
    // The target is the only file listed, so the failed export leaves no partial page under
    // another visible name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("comparison.html")});
}

TEST(ComparisonReport, UnwritableTargetsAndMissingFilesWriteNothing)
{
    LoadedPair files;
    ASSERT_TRUE(files.loaded);
    QTemporaryDir folder;
    const QString readOnly = folder.filePath(QStringLiteral("readonly.html"));
    ASSERT_TRUE(WriteBytes(readOnly, "kept"));
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    // The parent folder does not exist, and the export is expected to fail rather than create it.
    const QString nowhere = folder.filePath(QStringLiteral("missing/comparison.html"));
    // The program refuses a read-only page even where its user (root) could write it.
    EXPECT_FALSE(ExportComparisonHtml(readOnly, QString(), &files.left, QString(), &files.right));
    EXPECT_EQ(testsupport::ReadAll(readOnly), QByteArray("kept"));
    EXPECT_FALSE(ExportComparisonHtml(nowhere, QString(), &files.left, QString(), &files.right));
    // Here the target is the folder itself, which cannot be replaced by a page.
    EXPECT_FALSE(ExportComparisonHtml(folder.path(), QString(), &files.left, QString(), &files.right));
    const QString fine = folder.filePath(QStringLiteral("one.html"));
    // One missing side is enough to refuse the report, and the check after it shows that not even
    // an empty file is left.
    EXPECT_FALSE(ExportComparisonHtml(fine, QString(), &files.left, QString(), nullptr));
    EXPECT_FALSE(QFile::exists(fine));
}

// EscapedText keeps plain ASCII and replaces the special characters, ending each reference with a
// semicolon. CharacterReferences turns each character into a number without a semicolon, and an
// empty text into &nbsp so that its cell is not empty.
TEST(HtmlWriter, TextsForThePage)
{
    const struct {
        QString text;
        QByteArray escaped;
        QByteArray references;
    } cases[] = {
        {QString(), "", "&nbsp"},
        {QStringLiteral("AB"), "AB", "&#65&#66"},
        {QStringLiteral("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;'", "&#60&#97&#32&#104&#114&#101&#102&#61&#34&#120&#34&#62&#38&#39"},
        {QStringLiteral("\u00e9\u65e5"), "&#233;&#26085;", "&#233&#26085"},
        {QString::fromUcs4(U"\U0001F600x"), "&#128512;x", "&#128512&#120"},
    };
    // The last case is one code point stored as two UTF-16 units. It must give the single
    // reference 128512, not one for each surrogate.
    for (const auto& c : cases) {
        EXPECT_EQ(html::EscapedText(c.text), c.escaped) << c.text.toStdString();
        EXPECT_EQ(html::CharacterReferences(c.text), c.references) << c.text.toStdString();
    }
    // The second argument limits how many characters are converted: three of the six here.
    EXPECT_EQ(html::CharacterReferences(QStringLiteral("abcdef"), 3), QByteArray("&#97&#98&#99"));
    EXPECT_EQ(html::TagCellText(0x7FE0, 0x0010), QByteArray("7FE0,0010"));
    // The undefined length is written in hexadecimal, other lengths in decimal, as the 12 below
    // shows.
    EXPECT_EQ(html::LengthCellText(0xFFFFFFFF), QByteArray("FFFFFFFF"));
    EXPECT_EQ(html::LengthCellText(12), QByteArray("12"));
}

TEST(HtmlWriter, LineEndsAsAsked)
{
    QTemporaryDir folder;
    // Both passes write to the same path, so the second also shows that Commit replaces an
    // existing page.
    for (const auto& [ends, expected] : {std::pair{CHtmlWriter::LineEnds::CrLf, QByteArray("a\r\n\r\nb\r\n")},
                                         std::pair{CHtmlWriter::LineEnds::Lf, QByteArray("a\n\nb\n")}}) {
        const QString target = folder.filePath(QStringLiteral("page.html"));
        CHtmlWriter page(target, ends);
        ASSERT_TRUE(page.Open());
        // Two line ends in a row must each be converted, and the one sent by the next call on its
        // own as well.
        page.Write(std::string_view("a\n\nb"));
        page.Write(std::string_view("\n"));
        // The page is read back only after Commit, which puts it in place.
        ASSERT_TRUE(page.Commit());
        EXPECT_EQ(testsupport::ReadAll(target), expected);
    }
}

TEST(ComparisonReport, ProbePrintsTheRowsAndWritesTheSamePage)
{
    REQUIRE_PROBE();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("probe.html"));
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("compare"), Fixture("left.dcm"), Fixture("right.dcm"), target}, &out, &err), 0)
        << err.toStdString();
    EXPECT_EQ(out, testsupport::ReadAll(Fixture("rows.txt")));
    QByteArray golden = testsupport::ReadAll(Fixture("comparison.golden.html"));
    // The probe heads the page with the paths it was given, so the golden's bare names are
    // exchanged for them. They go in unescaped, which matches only while the fixture path has no
    // character that the page would replace.
    golden.replace("Left File: left.dcm", "Left File: " + Fixture("left.dcm").toUtf8());
    golden.replace("Right File: right.dcm", "Right File: " + Fixture("right.dcm").toUtf8());
    EXPECT_EQ(testsupport::ReadAll(target), golden);

    // A side that does not load is absent: the other's rows, uncoloured; no report without it.
    ASSERT_NE(testsupport::RunProbe({QStringLiteral("compare"), Fixture("left.dcm"), Fixture("rows.txt"), target}, &out, &err), 0);
    // The dash marks the absent side, and plain means that the row is not coloured as a
    // difference.
    EXPECT_TRUE(out.startsWith("0002,0000 \"158 \" - plain\n")) << out.toStdString();
}

} // namespace
