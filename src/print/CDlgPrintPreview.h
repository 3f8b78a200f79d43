#pragma once
// The print preview: the page view of the series beside the printer, content, header and
// footer choices, page navigation and printing.
#include "print/PrinterList.h"
#include "render/PrintPages.h"

#include <QDialog>

class CDicomSeries;
class CPrintView;
class MCAppServices;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QRadioButton;

class CDlgPrintPreview : public QDialog {
    Q_OBJECT
public:
    CDlgPrintPreview(CDicomSeries* series, const PrintChoice& choice, QPrinter& printer, const PrinterSource& printers,
                     MCAppServices* services, QWidget* parent = nullptr);

    CPrintView* View() const { return m_pPrintView; }
    // The header and footer choices as the user left them.
    const PrintBands& Bands() const;
    void ShowPageNumber();
    void GoToPage(int page);

private:
    void Relayout();
    void OnRangeChanged();
    void OnBandsChanged();
    void OnPrint();

    QPrinter& m_Printer;
    MCEnumPrinters m_Printers;
    MCAppServices* m_pServices;
    CPrintView* m_pPrintView = nullptr;
    QComboBox* m_pPrinterCombo = nullptr;
    QCheckBox* m_pPrintTags = nullptr;
    QCheckBox* m_pPrintImages = nullptr;
    QRadioButton* m_pAll = nullptr;
    QRadioButton* m_pCurrent = nullptr;
    QRadioButton* m_pFromTo = nullptr;
    QComboBox* m_pFrom = nullptr;
    QComboBox* m_pTo = nullptr;
    QComboBox* m_pPerPage = nullptr;
    QCheckBox* m_pBandChecks[6] = {};
    QLineEdit* m_pHeader = nullptr;
    QLineEdit* m_pFooter = nullptr;
    QLineEdit* m_pPage = nullptr;
};
