/*
 * Connects the File menu's print commands to the application's one shared printer. Print and Print
 * Preview first pass ReadyToPrint, which settles the printer and the series, and both start from
 * InitialPrintChoice. Page Setup needs neither a series nor that check.
 */
#include "print/PrintCommands.h"

#include "print/CDlgPrintPreview.h"
#include "print/PrintView.h"
#include "series/DicomSeries.h"
#include "series/SeriesFrames.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCPrompter.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

const QString kNoPrinter = QStringLiteral("Please install a printer first!      ");
const QString kNoSeries = QStringLiteral("Please select a file/series first!      ");

// The series to print once a printer is there and the series has an image; null (the user
// told why) otherwise. The application's printer becomes the preferred one when it names no
// installed printer.
CDicomSeries* ReadyToPrint(const PrintContext& context)
{
    const MCEnumPrinters printers(context.printers);
    const QString preferred = printers.PreferredPrinter();
    // The printer is checked before the series, so a user who lacks both hears about the printer.
    if (preferred.isEmpty()) {
        ShowStopMessage(context.window, kNoPrinter);
        return nullptr;
    }
    bool known = false;
    for (int i = 0; i < printers.GetPrinterCount(); ++i)
        known = known || printers.GetPrinterName(i) == context.printer->printerName();
    // Only native output gets a new name; a printer set to write PDF is left as it is.
    if (!known && context.printer->outputFormat() == QPrinter::NativeFormat)
        context.printer->setPrinterName(preferred);
    CDicomSeries* series = context.series();
    if (!series || !CurrentFrameHasImage(*series)) {
        ShowStopMessage(context.window, kNoSeries);
        return nullptr;
    }
    return series;
}

} // namespace

PrintChoice InitialPrintChoice(const PrintContext& context, const CDicomSeries& series)
{
    PrintChoice choice;
    choice.first = 0;
    // A series without frames gives 0 rather than -1.
    choice.last = std::max(0, series.GetFrameCount() - 1);
    // The callbacks for bands and layers may be unset; the defaults of PrintChoice then stand.
    if (context.bands)
        choice.bands = context.bands();
    if (context.layers)
        choice.layers = context.layers();
    return choice;
}

void PrintDirect(const PrintContext& context)
{
    CDicomSeries* series = ReadyToPrint(context);
    if (!series)
        return;
    // The dialog writes the user's settings into the shared printer, so later prints start from
    // them.
    QPrintDialog dialog(context.printer.get(), context.window);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    CPrintPages pages(series, InitialPrintChoice(context, *series));
    PrintSeries(pages, *context.printer);
}

void RegisterPrintCommands(CCommandTable& table, const PrintContext& context)
{
    // The handlers capture the context by value, so they outlive the caller's copy and share
    // ownership of the printer. Its series callback is called without a test and has to be set.
    auto hasSeries = [context] { return CommandState{context.series() != nullptr, false}; };
    table.SetHandler(cmd::FilePrint, [context] { PrintDirect(context); }, hasSeries);
    table.SetHandler(cmd::FilePrintPreview, [context] {
        CDicomSeries* series = ReadyToPrint(context);
        if (!series)
            return;
        CDlgPrintPreview preview(series, InitialPrintChoice(context, *series), *context.printer, context.printers,
                                 context.services, context.window);
        RunModalDialog(preview);
        // The result of the dialog is not looked at: edited bands are kept however it was closed.
        if (context.keepBands)
            context.keepBands(preview.Bands());
    }, hasSeries);
    table.SetHandler(cmd::FilePrintSetup, [context] {
        QPageSetupDialog setup(context.printer.get(), context.window);
        if (RunModalDialog(setup) == QDialog::Accepted)
            SavePrinterConfig(*context.printer, context.services);
    });
}
