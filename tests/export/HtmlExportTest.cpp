/*
 * Compares exported HTML pages with expected bytes and checks the pictures saved beside them.
 * PageStart, Row and the two end constants build the expected text from the top of the page down,
 * so a test can join them in page order. The later tests cover escaping, failed writes and the
 * series export, which first reduces the files to their common elements and then writes one page
 * with a picture from each file.
 */
#include "export/HtmlExport.h"

#include "../dicom/DataSetBuilder.h"
#include "../series/SeriesFixtures.h"
#include "TestSupport.h"

#include "pixel/DicomFile.h"
#include "render/AnnotatedFrame.h"
#include "series/DicomSeries.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace testdata;

namespace {

// The page frame up to the table's first data row, for a page titled base.
QByteArray PageStart(const QByteArray& base, const QByteArray& patient, const QByteArray& studyId,
                     const QByteArray& studyDate)
{
    // The arguments go in unchanged, so callers pass them in their HTML form, such as "&#65&#66"
    // for AB. The text stops after the heading row, and rows can be appended directly because each
    // begins with its own newline.
    return "<html>\n<head>\n<title>" + base + "</title>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
           "<style type=\"text/css\">\n<!--\n\ntable{\n\tfont-family : Verdana;\n\tfont-weight : normal;\n"
           "\ttext-decoration : none;\n\tfont-size:9pt;\n}\n-->\n</style>\n"
           "</head>\n"
           "\n<body bgcolor=\"#dedeff\">"
           "\n<hr><h2><font face=\"Verdana\">File: " + base + "</font></h2>"
           "<font face=\"Verdana\" size=\"+1\">"
           "Patient Name: " + patient + "<br>\nStudy ID: " + studyId + "<br>\nStudy Date: " + studyDate + "<br>\n"
           "</font>"
           "\n<hr><br><br>"
           "\n<table width=\"50%\" border=\"1\" bordercolor=\"#666666\" cellpadding=\"5\" cellspacing=\"0\">"
           "\n<tbody>"
           "\n<tr bgcolor=\"#96aeff\">"
           "\n<td align=\"center\"><b>Group, Element</b></td>"
           "\n<td align=\"center\"><b>Tag Description</b></td>"
           "\n<td align=\"center\"><b>VR</b></td>"
           "\n<td align=\"center\"><b>Length</b></td>"
           "\n<td align=\"center\"><b>Value</b></td>"
           "\n</tr>";
}

// The colour is given without the leading "#", and the value is already in its HTML form.
QByteArray Row(const char* colour, const char* tag, const char* name, const char* vr, const char* length,
               const char* value)
{
    return QByteArray("\n<tr bgcolor=\"#") + colour + "\">\n<td>" + tag + "</td>\n<td>" + name + "</td>\n<td>" + vr
           + "</td>\n<td>" + length + "</td>\n<td>" + value + "</td>\n</tr>";
}

constexpr const char* kTableEnd = "\n</tbody>\n</table>\n<br><br>";
constexpr const char* kPageEnd = "\n<br><br><hr><br><br>\n</body>\n</html>";

} // namespace

TEST(HtmlExport, PageOfATinyDataSetIsExact)
{
    QTemporaryDir folder;
    CDicomHeader header;
    // The set covers a plain value, a sequence, a value in the page heading and an empty value.
    // The study date is absent, so the heading shows "&nbsp" for it just as for the empty study
    // ID.
    Fill(header, {
        Text(0x0008, 0x0005, "CS", "ISO_IR 100"),
        Sequence(0x0008, 0x1140, {Item({Text(0x0008, 0x1150, "UI", "1.23")})}),
        Text(0x0010, 0x0010, "PN", "AB"),
        Text(0x0020, 0x0010, "SH", ""),
    });
    ASSERT_TRUE(ExportHtml(folder.path() + QLatin1Char('/'), QStringLiteral("IMG1"), &header, {}));
    // Values are written as character codes, so "I" becomes "&#73", and the row colours alternate.
    // The sequence has a row with length FFFFFFFF and no value, and the element inside its item
    // gets no row of its own.
    const QByteArray expected = PageStart("IMG1", "&#65&#66", "&nbsp", "&nbsp")
        + Row("e8e8e8", "0008,0005", "Specific Character Set", "CS", "10",
              "&#73&#83&#79&#95&#73&#82&#32&#49&#48&#48")
        + Row("c8ffd2", "0008,1140", "Referenced Image Sequence", "SQ", "FFFFFFFF", "&nbsp")
        + Row("e8e8e8", "0010,0010", "Patient's Name", "PN", "2", "&#65&#66")
        + Row("c8ffd2", "0020,0010", "Study ID", "SH", "0", "&nbsp") + kTableEnd + kPageEnd;
    EXPECT_EQ(testsupport::ReadAll(folder.filePath(QStringLiteral("IMG1.html"))), expected);
    // The picture folder is made even when there are no pictures to put in it.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("IMG1_files"))).isDir());
}

TEST(HtmlExport, NamesFromFilesAreEscapedAndPicturesReferred)
{
    QTemporaryDir folder;
    CDicomHeader header;
    Fill(header, {Text(0x0010, 0x0010, "PN", "A")});
    std::vector<std::unique_ptr<QImage>> pictures;
    pictures.push_back(std::make_unique<QImage>(4, 3, QImage::Format_RGB32));
    pictures.back()->fill(Qt::white);
    // A null picture is skipped without using up a number: the third entry is saved as _0002, not
    // _0003.
    pictures.push_back(nullptr);
    pictures.push_back(std::make_unique<QImage>(*pictures.front()));
    const QString base = QStringLiteral("a<&\"\u00e9");
    ASSERT_TRUE(ExportHtml(folder.path() + QLatin1Char('/'), base, &header, pictures));
    const QByteArray page = testsupport::ReadAll(folder.filePath(base + QStringLiteral(".html")));
    // Only the text in the page is escaped, with U+00E9 written as its decimal code 233. The files
    // on disk keep the raw name, which is why the lookups below use base.
    const QByteArray escaped = "a&lt;&amp;&quot;&#233;";
    EXPECT_TRUE(page.startsWith("<html>\n<head>\n<title>" + escaped + "</title>\n"));
    EXPECT_TRUE(page.contains("File: " + escaped + "</font>"));
    // The end of the page is matched as a whole, so a third picture or a wrong order would show.
    EXPECT_TRUE(page.endsWith(QByteArray(kTableEnd) + "<img alt=\"\" src=\"" + escaped + "_files/" + escaped
                              + "_0001.jpg\">\n&nbsp &nbsp<img alt=\"\" src=\"" + escaped + "_files/" + escaped
                              + "_0002.jpg\">\n&nbsp &nbsp" + kPageEnd));
    for (const char* name : {"_0001.jpg", "_0002.jpg"}) {
        const QImage saved(folder.filePath(base + QStringLiteral("_files/") + base + QLatin1String(name)), "JPEG");
        EXPECT_EQ(saved.size(), QSize(4, 3)) << name;
    }
}

TEST(HtmlExport, PageThatCannotBeWrittenIsReportedAndLeavesNoPartialFile)
{
    QTemporaryDir folder;
    CDicomHeader header;
    // A folder where the page would go.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("P.html")));
    EXPECT_FALSE(ExportHtml(folder.path() + QLatin1Char('/'), QStringLiteral("P"), &header, {}));
    // A null header is reported as a failure too, and no page is left for it.
    EXPECT_FALSE(ExportHtml(folder.path() + QLatin1Char('/'), QStringLiteral("Q"), nullptr, {}));
    // The folder in the way must survive, so cleaning up after a failed write may not remove what
    // was there before.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("P.html"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Q.html"))));
}

TEST(HtmlExport, SeriesPageKeepsOnlyTheElementsEveryFileShares)
{
    QTemporaryDir folder;
    std::vector<seriesfixtures::Slice> slices = seriesfixtures::Numbered({1, 2, 3});
    // The element is present in one file only, which tests absence, while the instance number
    // tests a value that differs.
    slices[2].description = "ONLY ONE";  // (0008,103E) missing from the others
    const QStringList paths = seriesfixtures::WriteSeries(folder, slices);
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(paths));
    const std::unique_ptr<CDicomFile> common = CommonElementsOfSeries(series);
    ASSERT_TRUE(common);
    // An element is kept when the files agree on it, like the series UID (0020,000E). The instance
    // number (0020,0013) and the position (0020,0032) differ from slice to slice and drop out. The
    // pixel data must not be kept either.
    const struct {
        uint16_t group, element;
        bool kept;
    } expected[] = {
        {0x0010, 0x0010, true},  {0x0020, 0x000E, true},  {0x0028, 0x0010, true}, {0x0008, 0x0060, true},
        {0x0020, 0x0013, false}, {0x0008, 0x0018, false}, {0x0020, 0x0032, false}, {0x0008, 0x103E, false},
        {0x7FE0, 0x0010, false},
    };
    for (const auto& e : expected)
        EXPECT_EQ(common->FindTag(e.group, e.element) != nullptr, e.kept) << std::hex << e.group << "," << e.element;

    const QString out = folder.path() + QStringLiteral("/out/");
    QDir().mkpath(out);
    EXPECT_TRUE(ExportSeriesToHtml(series, out, AnnotationLayerChoice{}).isEmpty());
    // The page is named after the first file, and its picture folder holds one numbered picture
    // for each of the three files.
    const QByteArray page = testsupport::ReadAll(out + QStringLiteral("IM001.html"));
    EXPECT_TRUE(page.contains("\n<td>0020,000E</td>"));
    EXPECT_FALSE(page.contains("\n<td>0020,0013</td>"));
    for (const char* name : {"IM001_0001.jpg", "IM001_0002.jpg", "IM001_0003.jpg"})
        EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("IM001_files/") + QLatin1String(name))) << name;

    // One page per file, each with its own frame.
    EXPECT_TRUE(ExportDicomToHtml(series, out, AnnotationLayerChoice{}).isEmpty());
    // IM001.html is left from the series export above and would prove nothing, so the checks look
    // at the second and third files.
    for (const char* name : {"IM002.html", "IM002_files/IM002_0001.jpg", "IM003_files/IM003_0001.jpg"})
        EXPECT_TRUE(QFileInfo::exists(out + QLatin1String(name))) << name;
    // A second picture here would mean that a page also took frames from other files.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("IM002_files/IM002_0002.jpg")));
}
