/*
 * Runs the print and print preview commands without a real printer or a user. A Fixture writes and
 * loads a small series, registers the commands with an injected printer list and a QPrinter that
 * writes a PDF, and answers dialogs through the prompter's modal callback. The tests then look at
 * the recorded messages, the recorded profile writes and the page count of the PDF.
 */
#include "print/CDlgPrintPreview.h"
#include "print/PrintCommands.h"
#include "print/PrintView.h"

#include "../series/SeriesFixtures.h"

#include "RecordingPrompter.h"
#include "TestSupport.h"
#include "series/DicomSeries.h"
#include "ui/AppServices.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

namespace {

// Keeps profile writes in a map under "section/key" and reports success. Integers are stored as
// decimal text, so tests compare both kinds of write as strings.
class RecordingServices : public MCAppServices {
public:
    bool WriteProfileString(const QString& section, const QString& key, const QString& value) override
    {
        written[section + QLatin1Char('/') + key] = value;
        return true;
    }
    bool WriteProfileInt(const QString& section, const QString& key, int value) override
    {
        written[section + QLatin1Char('/') + key] = QString::number(value);
        return true;
    }
    std::map<QString, QString> written;
};

// Asks the external pdfinfo tool for the page count. The result is -1 when its output has no page
// line, as with a missing file or tool, so a failed print cannot pass for a count of zero.
int PdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(30000);
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Member order matters: the prompter is built before the ScopedPrompter that refers to it and
// destroyed after it. The registered commands hold plain pointers to the series and the services,
// so they may run only while the fixture lives.
struct Fixture {
    QTemporaryDir folder;
    CDicomSeries series;
    CCommandTable table;
    RecordingPrompter prompter;
    ScopedPrompter scoped{prompter};
    RecordingServices services;
    std::shared_ptr<QPrinter> printer = std::make_shared<QPrinter>();
    QString pdf;

    explicit Fixture(QStringList printers, int frames = 10)
    {
        std::vector<int> numbers;
        std::vector<seriesfixtures::Slice> slices;
        // Builds one slice for each number from 1 to the frame count, 10 by default.
        for (int i = 1; i <= frames; ++i)
            slices.push_back(seriesfixtures::Numbered({i}).front());
        series.LoadFiles(seriesfixtures::WriteSeries(folder, slices));
        pdf = folder.filePath(QStringLiteral("out.pdf"));
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        CDicomSeries* s = &series;
        // The injected source names no default printer, so the choice does not depend on the
        // machine's own printers.
        RegisterPrintCommands(table, PrintContext{[s] { return s; }, {}, {}, {},
                                                  PrinterSource{[printers] { return printers; }, [] { return QString(); }},
                                                  printer, &services, nullptr});
    }
};

} // namespace

TEST(PrinterList, NamesDefaultAndSelection)
{
    // With an empty list the preferred printer is an empty string, while asking for a name by
    // index gives the text "Error".
    const MCEnumPrinters none(PrinterSource{[] { return QStringList(); }, [] { return QString(); }});
    EXPECT_EQ(none.GetPrinterCount(), 0);
    EXPECT_EQ(none.PreferredPrinter(), QString());
    EXPECT_EQ(none.GetPrinterName(0), QStringLiteral("Error"));

    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const MCEnumPrinters three(PrinterSource{[names] { return names; }, [] { return QStringLiteral("B"); }});
    EXPECT_EQ(three.PreferredPrinter(), QStringLiteral("B"));
    // Index -1 gives the first name, not the default "B"; index 3 is one past the end.
    EXPECT_EQ(three.GetPrinterName(-1), QStringLiteral("A"));
    EXPECT_EQ(three.GetPrinterName(3), QStringLiteral("Error"));
    // A default that is not in the list falls back to the first name.
    const MCEnumPrinters noDefault(PrinterSource{[names] { return names; }, [] { return QStringLiteral("Gone"); }});
    EXPECT_EQ(noDefault.PreferredPrinter(), QStringLiteral("A"));

    QPrinter printer;
    RecordingServices services;
    // An index out of range must fail before anything is written to the profile.
    EXPECT_FALSE(three.SelectPrinter(printer, 3, &services));
    EXPECT_TRUE(services.written.empty());
    EXPECT_TRUE(three.SelectPrinter(printer, 2, &services));
    EXPECT_EQ(services.written[QStringLiteral("PrinterConfig/Landscape")], QStringLiteral("1"));
    // Only the presence of these three keys is checked; their values are not compared.
    EXPECT_EQ(services.written.count(QStringLiteral("PrinterConfig/PrinterName")), 1u);
    EXPECT_EQ(services.written.count(QStringLiteral("PrinterConfig/Spooler")), 1u);
    EXPECT_EQ(services.written.count(QStringLiteral("PrinterConfig/Port")), 1u);
}

TEST(PrintCommands, WithoutPrintersNothingOpensAndNothingIsPrinted)
{
    Fixture f({});
    int opened = 0;
    // The comma expression counts the dialog and then accepts it, so a dialog opened by mistake
    // would show in the count.
    f.prompter.modal = [&](QDialog&) { return ++opened, int(QDialog::Accepted); };
    ASSERT_TRUE(f.table.Run(cmd::FilePrint));
    ASSERT_TRUE(f.table.Run(cmd::FilePrintPreview));
    EXPECT_EQ(f.prompter.messages, QStringList(2, QStringLiteral("Please install a printer first!      ")));
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(QFileInfo::exists(f.pdf));
}

TEST(PrintCommands, PrintGoesThroughThePrintDialogToTheApplicationsPrinter)
{
    REQUIRE_TOOLS("pdfinfo");
    Fixture f({QStringLiteral("Office")});
    // Rejecting comes first, while no PDF exists yet, so the file found later can only come from
    // the accepted run.
    f.prompter.modal = [](QDialog&) { return int(QDialog::Rejected); };
    ASSERT_TRUE(f.table.Run(cmd::FilePrint));
    EXPECT_FALSE(QFileInfo::exists(f.pdf));
    f.prompter.modal = [](QDialog&) { return int(QDialog::Accepted); };
    ASSERT_TRUE(f.table.Run(cmd::FilePrint));
    EXPECT_TRUE(f.prompter.messages.isEmpty());
    // A second view with the initial choice supplies the number of element list pages, so the test
    // need not fix it. The ten frames add ten pages to that.
    CPrintView view(&f.series, InitialPrintChoice(PrintContext{}, f.series), *f.printer);
    EXPECT_GT(view.Pages().Pages().tagPages, 0);
    EXPECT_EQ(PdfPages(f.pdf), view.Pages().Pages().tagPages + 10);
}

TEST(PrintCommands, PreviewBrowsesPagesAndPrintsWhatItShows)
{
    REQUIRE_TOOLS("pdfinfo");
    Fixture f({QStringLiteral("Office")});
    f.prompter.modal = [&](QDialog& dialog) {
        auto& preview = static_cast<CDlgPrintPreview&>(dialog);
        auto* page = preview.findChild<QLineEdit*>(QStringLiteral("id7035"));
        const int pages = preview.View()->GetPageCount();
        EXPECT_EQ(page->text(), QStringLiteral("1/%1").arg(pages));
        // This button jumps to the last page. The next one, id8033, then leaves the page number
        // there instead of running past the end.
        preview.findChild<QPushButton*>(QStringLiteral("id8034"))->click();
        EXPECT_EQ(page->text(), QStringLiteral("%1/%1").arg(pages));
        preview.findChild<QPushButton*>(QStringLiteral("id8033"))->click();
        EXPECT_EQ(page->text(), QStringLiteral("%1/%1").arg(pages));
        // No element list, frames 3 to 10 at six a page: two pages.
        preview.findChild<QCheckBox*>(QStringLiteral("id6525"))->click();
        // The indices count from zero and are given in reverse: 9 and 2 select eight frames, which
        // fill one page of six and one of two.
        preview.View()->SelectFrameRange(9, 2);
        preview.View()->Choice().framesPerPage = 6;
        // The frames per page were set directly on the choice, so the layout is brought up to date
        // before the page count is read.
        preview.View()->UpdatePageLayout();
        EXPECT_EQ(preview.View()->GetPageCount(), 2);
        auto* header = preview.findChild<QLineEdit*>(QStringLiteral("id7031"));
        // The header field stays disabled until its check box is ticked; after that, typed text
        // shows up in Bands() at once.
        EXPECT_FALSE(header->isEnabled());
        preview.findChild<QCheckBox*>(QStringLiteral("id6527"))->click();
        EXPECT_TRUE(header->isEnabled());
        header->setText(QStringLiteral("Clinic"));
        EXPECT_EQ(preview.Bands().header, QStringLiteral("Clinic"));
        preview.findChild<QPushButton*>(QStringLiteral("id8050"))->click();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(f.table.Run(cmd::FilePrintPreview));
    EXPECT_TRUE(f.prompter.messages.isEmpty());
    // Two pages, not the element list plus ten frames, show that printing follows the choices made
    // in the preview.
    EXPECT_EQ(PdfPages(f.pdf), 2);
}
