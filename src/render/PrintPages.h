#pragma once
// The printed pages of one series on any paint device (a printer, a PDF writer, the preview's
// widget): the tag pages of the current file's header elements, then the image pages of the
// chosen frames, each page with its optional header and footer bands.
#include "render/AnnotatedFrame.h"
#include "render/PrintLayout.h"

#include <QDate>
#include <QString>

class CDicomSeries;
class QPagedPaintDevice;
class QPainter;

struct PrintBands {
    bool headerText = false, headerDate = false, headerPageNumber = false;
    bool footerText = false, footerDate = false, footerPageNumber = false;
    QString header, footer;
};

struct PrintChoice {
    bool printTags = true;
    bool printImages = true;
    int framesPerPage = 1;  // 1, 2 or 6
    int first = 0, last = 0;
    AnnotationLayerChoice layers;
    PrintBands bands;
    QDate date = QDate::currentDate();
};

// "- %d -" of the 1-based page number.
QString PageNumberText(int page);
// The date as "%04d/%02d/%02d".
QString PrintDateText(const QDate& date);

class CPrintPages {
public:
    CPrintPages(CDicomSeries* series, const PrintChoice& choice) : m_pSeries(series), m_Choice(choice) {}

    // Measures the device and paginates for it; no pages for a null series or a device without
    // resolution.
    void Layout(const DeviceMeasures& device);
    const Pagination& Pages() const { return m_Pages; }
    const PageGeometry& Geometry() const { return m_Geometry; }
    PrintChoice& Choice() { return m_Choice; }

    // Draws page (0-based) into target on a device of that resolution; onScreen draws the
    // paper and the content outline as the preview shows them.
    void DrawPage(QPainter& painter, int page, const QRect& target, int dpiX, int dpiY, bool onScreen) const;
    // Lays out for the device and prints every page on it; the number of pages printed.
    int PrintAll(QPagedPaintDevice& device, const DeviceMeasures& measures);

private:
    struct Content {
        QRect rect;         // after the bands took their lines
        int width, height;  // before
        double scale;
    };
    Content DrawFrame(QPainter& painter, int page, const QRect& target, int dpiX, int dpiY, bool onScreen) const;
    void DrawTagTable(QPainter& painter, int page, const Content& content, int dpiY) const;
    void DrawFramesPage(QPainter& painter, int page, const Content& content, int dpiX, int dpiY) const;

    CDicomSeries* m_pSeries;
    PrintChoice m_Choice;
    PageGeometry m_Geometry;
    Pagination m_Pages;
};
