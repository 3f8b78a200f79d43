#pragma once
// The page view of the print preview: the current page of a series' printed pages drawn scaled
// into the widget, laid out for the application's printer.
#include "render/PrintPages.h"

#include <QWidget>

class QPrinter;

// The measures of the printer's printable area at its resolution.
DeviceMeasures MeasurePrinter(const QPrinter& printer);
// Prints every page on the printer; the number of pages printed.
int PrintSeries(CPrintPages& pages, QPrinter& printer);

class CPrintView : public QWidget {
    Q_OBJECT
public:
    CPrintView(CDicomSeries* series, const PrintChoice& choice, QPrinter& printer, QWidget* parent = nullptr);

    // Recomputes the pages for the printer; the first page is shown.
    void UpdatePageLayout();
    void SelectAllFrames();
    void SelectCurrentFrame();
    void SelectFrameRange(int from, int to);

    int GetPageCount() const { return m_Pages.Pages().pageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    void SetCurrentPage(int page);
    PrintChoice& Choice() { return m_Pages.Choice(); }
    CPrintPages& Pages() { return m_Pages; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CDicomSeries* m_pSeries;
    QPrinter& m_Printer;
    CPrintPages m_Pages;
    int m_nCurrentPage = 0;
};
