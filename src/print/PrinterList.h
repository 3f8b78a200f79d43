#pragma once
// The installed printers and the application's printer: the names in the order the system
// gives them (injectable, so tests choose the list), the default printer, selecting one into the
// application's printer and recording it in the "PrinterConfig" section.
#include <QString>
#include <QStringList>
#include <functional>

class MCAppServices;
class QPrinter;

struct PrinterSource {
    std::function<QStringList()> names;   // the installed printers
    std::function<QString()> defaultName; // empty when there is none
};
// The system's printers (QPrinterInfo).
PrinterSource SystemPrinters();

class MCEnumPrinters {
public:
    explicit MCEnumPrinters(const PrinterSource& source);

    int GetPrinterCount() const { return int(m_Names.size()); }
    // Entry index ("Error" at or past the end; a negative index gives the first).
    QString GetPrinterName(int index) const;
    // The default printer, else the first one; empty when there is none.
    QString PreferredPrinter() const;
    // Makes printer index the application's printer and records it; false for an index
    // outside the list (the printer is then unchanged).
    bool SelectPrinter(QPrinter& printer, int index, MCAppServices* services) const;

private:
    QStringList m_Names;
    QString m_strDefault;
};

// Writes "PrinterName", "Spooler", "Port" and "Landscape" (1 portrait, 2 landscape) of the
// printer to "PrinterConfig". Printers have no ports here: "Port" holds the printer's name as
// the system reports it and "Spooler" the print system's name.
void SavePrinterConfig(const QPrinter& printer, MCAppServices* services);
