/*
 * Prints small generated series through CPrintPages and checks what comes out. Two tests write a
 * PDF with PrintToPdf and read it back with the pdfinfo and pdftotext command-line tools,
 * comparing page counts and page texts. The last one draws a page into an image and looks at its
 * pixels. PrintAll does a whole job in one call, while a test that draws a page itself calls
 * Layout first and then reads the pagination and geometry.
 */
#include "render/PrintPages.h"

#include "../series/SeriesFixtures.h"

#include "TestSupport.h"
#include "series/DicomSeries.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Returns what the tool wrote to standard output, waiting at most 30 seconds. A tool that cannot
// start yields an empty string.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Gives -1 when no page count is found, so a failed run cannot pass for a document with 0 pages.
int PdfPages(const QString& path)
{
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    const QRegularExpressionMatch match = pages.match(RunTool(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Prints the series to a PDF (A4, 150 dpi, no physical offsets); the pages printed.
int PrintToPdf(CDicomSeries& series, const PrintChoice& choice, const QString& path, Pagination* pages = nullptr)
{
    // The writer is local, so the file is closed before a caller hands its path to a tool.
    QPdfWriter writer(path);
    writer.setResolution(150);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Resolution, page size and zero margins must be set before width() and height() are read
    // below. They then cover the full sheet, about 1240 x 1754 pixels, which matches the physical
    // offsets of 0 passed along.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    CPrintPages printer(&series, choice);
    const int printed = printer.PrintAll(writer, DeviceMeasures{writer.width(), writer.height(), 150, 150, 0, 0});
    if (pages)
        *pages = printer.Pages();
    return printed;
}

} // namespace

TEST(PrintPages, TenFramesAtSixAPageGiveTwoPagesAndTheHeaderBandShowsItsTexts)
{
    REQUIRE_TOOLS("pdfinfo", "pdftotext");
    QTemporaryDir folder;
    std::vector<seriesfixtures::Slice> slices = seriesfixtures::Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(seriesfixtures::WriteSeries(folder, slices)));
    PrintChoice choice;
    choice.printTags = false;
    choice.framesPerPage = 6;
    choice.last = 9;
    // The last frame is a zero-based index and is included: 9 means ten frames, split 6 and 4 over
    // two pages.
    choice.date = QDate(2026, 3, 4);
    choice.bands.headerText = choice.bands.headerDate = choice.bands.footerPageNumber = true;
    choice.bands.header = QStringLiteral("Clinic");
    const QString pdf = folder.filePath(QStringLiteral("frames.pdf"));
    EXPECT_EQ(PrintToPdf(series, choice, pdf), 2);
    EXPECT_EQ(PdfPages(pdf), 2);
    // "-f 2" starts at the second page and "-" sends the text to standard output, where RunTool
    // collects it. Finding the header and date there shows that the bands are repeated after page
    // one.
    const QString second = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(second.contains(QStringLiteral("Clinic")));
    EXPECT_TRUE(second.contains(QStringLiteral("2026/03/04")));
    // The text tool drops the spaces around the number.
    EXPECT_TRUE(QString(second).remove(QLatin1Char(' ')).contains(QStringLiteral("-2-"))) << second.toStdString();
    EXPECT_EQ(PageNumberText(3), QStringLiteral("- 3 -"));
}

TEST(PrintPages, TagPagesComeBeforeTheFramesAndListTheElements)
{
    REQUIRE_TOOLS("pdfinfo", "pdftotext");
    QTemporaryDir folder;
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(seriesfixtures::WriteSeries(folder, seriesfixtures::Numbered({1, 2, 3}))));
    PrintChoice choice;
    choice.last = 2;
    const QString pdf = folder.filePath(QStringLiteral("tags.pdf"));
    Pagination pages;
    const int printed = PrintToPdf(series, choice, pdf, &pages);
    const int elements = int(series.GetCurrentFile()->m_Tags.size());
    // Division rounded up: 95 elements at 40 rows would give (95 + 39) / 40 = 3 pages.
    EXPECT_EQ(pages.tagPages, (elements + pages.rowsPerTagPage - 1) / pages.rowsPerTagPage);
    EXPECT_EQ(pages.imagePages, 3);
    EXPECT_EQ(printed, pages.tagPages + 3);
    EXPECT_EQ(PdfPages(pdf), printed);
    // "-l 1" stops after the first page, so finding a tag number there proves that the tag pages
    // come before the frames.
    const QString first = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(first.contains(QStringLiteral("0010,0010")));
    EXPECT_TRUE(first.contains(QStringLiteral("FIXTURE^SERIES")));
    // Nothing printed without a series.
    CPrintPages none(nullptr, choice);
    none.Layout(DeviceMeasures{1240, 1754, 150, 150, 0, 0});
    EXPECT_EQ(none.Pages().pageCount, 0);
}

// With header and footer bands the frames keep inside the content area: nothing is drawn
// between its bottom and the page's bottom edge.
TEST(PrintPages, FramesStayAboveTheFooterAndInsideThePage)
{
    QTemporaryDir folder;
    std::vector<seriesfixtures::Slice> slices = seriesfixtures::Numbered({1, 2, 3, 4, 5, 6});
    for (auto& slice : slices)
        slice.value = [](int, int, int) { return 0; };
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(seriesfixtures::WriteSeries(folder, slices)));
    PrintChoice choice;
    choice.printTags = false;
    choice.framesPerPage = 6;
    choice.last = 5;
    choice.bands.headerText = choice.bands.footerText = true;
    choice.bands.header = QStringLiteral("H");
    choice.bands.footer = QStringLiteral("F");
    CPrintPages pages(&series, choice);
    const DeviceMeasures a4{1240, 1754, 150, 150, 0, 0};
    // PrintAll is not used here, so the layout has to be made by hand before the page count,
    // geometry and drawing are used.
    pages.Layout(a4);
    ASSERT_EQ(pages.Pages().pageCount, 1);
    QImage page(a4.width, a4.height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the check below compares against pure white.
    page.fill(Qt::white);
    QPainter painter(&page);
    pages.DrawPage(painter, 0, page.rect(), 150, 150, false);
    painter.end();
    // The footer's text sits in the last line and a half above the content's bottom; below
    // that bottom (5 mm margin) the page stays white.
    const int contentBottom = int(0.99 * MillimetresToPixels(pages.Geometry().content.bottom() + 1, 150));
    // The content ends at 292 mm, which is 1724 pixels at 150 dpi and 1706 after the factor 0.99.
    // The scan therefore runs from row 1708, two rows further down, to the last row, 1753.
    for (int y = contentBottom + 2; y < a4.height; ++y)
        for (int x = 0; x < a4.width; ++x)
            ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}
