/*
 * Takes one snapshot of the printer names and the default name through two callbacks, then answers
 * lookups from that copy, so a printer installed later shows up only in a newly built object.
 * Selecting an entry sets its name on the caller's QPrinter and then writes that printer's state
 * to the application's profile.
 */
#include "print/PrinterList.h"

#include "ui/AppServices.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

PrinterSource SystemPrinters()
{
    return PrinterSource{[] { return QPrinterInfo::availablePrinterNames(); },
                         [] { return QPrinterInfo::defaultPrinterName(); }};
}

// Calling an empty std::function would throw, so an unset callback counts as no names or no
// default.
MCEnumPrinters::MCEnumPrinters(const PrinterSource& source)
    : m_Names(source.names ? source.names() : QStringList()),
      m_strDefault(source.defaultName ? source.defaultName() : QString())
{
}

QString MCEnumPrinters::GetPrinterName(int index) const
{
    if (index >= int(m_Names.size()))
        return QStringLiteral("Error");
    return m_Names[std::max(0, index)];
}

QString MCEnumPrinters::PreferredPrinter() const
{
    if (m_Names.isEmpty())
        return QString();
    return m_Names.contains(m_strDefault) ? m_strDefault : m_Names.front();
}

bool MCEnumPrinters::SelectPrinter(QPrinter& printer, int index, MCAppServices* services) const
{
    if (index < 0 || index >= int(m_Names.size()))
        return false;
    printer.setPrinterName(m_Names[index]);
    // Must follow setPrinterName, because the saved values are read back from the printer. With
    // null services nothing is recorded, yet the selection still succeeds.
    SavePrinterConfig(printer, services);
    return true;
}

void SavePrinterConfig(const QPrinter& printer, MCAppServices* services)
{
    if (!services)
        return;
    const QString section = QStringLiteral("PrinterConfig");
    services->WriteProfileString(section, QStringLiteral("PrinterName"), printer.printerName());
    services->WriteProfileString(section, QStringLiteral("Spooler"), QStringLiteral("cups"));
    services->WriteProfileString(section, QStringLiteral("Port"), printer.printerName());
    services->WriteProfileInt(section, QStringLiteral("Landscape"),
                              printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1);
}
