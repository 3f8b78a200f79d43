/*
 * Shows the pages of a series on screen as the printer would lay them out. Both the preview's
 * layout and PrintSeries take their measures from MeasurePrinter, so the two agree. A change to
 * the choice takes effect through UpdatePageLayout.
 */
#include "print/PrintView.h"

#include "series/DicomSeries.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPrinter>

DeviceMeasures MeasurePrinter(const QPrinter& printer)
{
    const int resolution = printer.resolution();
    // The printable area in device pixels; its left and top are the offsets from the paper's edge.
    const QRect paint = printer.pageLayout().paintRectPixels(resolution);
    return DeviceMeasures{paint.width(), paint.height(), resolution, resolution, paint.left(), paint.top()};
}

int PrintSeries(CPrintPages& pages, QPrinter& printer)
{
    return pages.PrintAll(printer, MeasurePrinter(printer));
}

CPrintView::CPrintView(CDicomSeries* series, const PrintChoice& choice, QPrinter& printer, QWidget* parent)
    : QWidget(parent), m_pSeries(series), m_Printer(printer), m_Pages(series, choice)
{
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, palette().color(QPalette::Dark));
    setPalette(shade);
    // Lays the pages out at once, so that they exist before the first paint.
    UpdatePageLayout();
}

void CPrintView::UpdatePageLayout()
{
    m_Pages.Layout(MeasurePrinter(m_Printer));
    // The new layout may have fewer pages, so the old page number could lie past the end.
    m_nCurrentPage = 0;
    update();
}

void CPrintView::SelectAllFrames()
{
    if (m_pSeries)
        SelectFrameRange(0, m_pSeries->GetFrameCount() - 1);
}

void CPrintView::SelectCurrentFrame()
{
    if (m_pSeries)
        SelectFrameRange(m_pSeries->GetCurrentIndex(), m_pSeries->GetCurrentIndex());
}

void CPrintView::SelectFrameRange(int from, int to)
{
    if (!m_pSeries)
        return;
    // Clamping also takes care of the -1 that SelectAllFrames passes for a series without frames.
    const auto [first, last] = ClampFrameRange(from, to, m_pSeries->GetFrameCount());
    Choice().first = first;
    Choice().last = last;
    UpdatePageLayout();
}

void CPrintView::SetCurrentPage(int page)
{
    if (page == m_nCurrentPage || page < 0 || page >= GetPageCount())
        return;
    m_nCurrentPage = page;
    update();
}

void CPrintView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The page is drawn at the printer's resolution scaled down to the widget.
    const int resolution = m_Printer.resolution();
    // With a 96 dpi screen and a 600 dpi printer the scale is 0.16, so a widget 400 pixels wide
    // spans about 2500 printer pixels. The lower bound of 1 prevents a division by zero.
    const double toScreen = double(logicalDpiX()) / std::max(1, resolution);
    painter.scale(toScreen, toScreen);
    const QRect target(0, 0, int(width() / toScreen), int(height() / toScreen));
    m_Pages.DrawPage(painter, m_nCurrentPage, target, resolution, resolution, true);
}
