#pragma once
// File > Print (Ctrl+P), Print Preview and Print Setup on the application's printer.
#include "print/PrinterList.h"
#include "render/PrintPages.h"

#include <functional>
#include <memory>

class CCommandTable;
class CDicomSeries;
class MCAppServices;
class QPrinter;
class QWidget;

struct PrintContext {
    std::function<CDicomSeries*()> series;           // the series printed
    std::function<PrintBands()> bands;               // the header and footer options
    std::function<void(const PrintBands&)> keepBands; // the options as the preview left them
    std::function<AnnotationLayerChoice()> layers;   // the layers shown
    PrinterSource printers;
    std::shared_ptr<QPrinter> printer;               // the application's printer
    MCAppServices* services = nullptr;
    QWidget* window = nullptr;
};

// What the preview and Print start from: every frame of the series with the options' bands and
// the shown layers, the element list, one frame a page.
PrintChoice InitialPrintChoice(const PrintContext& context, const CDicomSeries& series);
// Prints through the print dialog; says why when there is no printer or nothing to print.
void PrintDirect(const PrintContext& context);
void RegisterPrintCommands(CCommandTable& table, const PrintContext& context);
