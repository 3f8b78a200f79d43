/*
 * Lays out a series as tag pages followed by image pages and paints them on a screen preview or a
 * paged device. Layout has to run first: it sets m_Geometry and m_Pages, which the drawing methods
 * read, and a page count of 0 makes DrawPage do nothing. For each page, DrawFrame fits the paper
 * to the target, paints the bands and returns the area left over, which DrawTagTable or
 * DrawFramesPage then fills. PrintAll runs the whole sequence for a device.
 */
#include "render/PrintPages.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "series/DicomSeries.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace {

QFont ArialAt(double points, int weight, int dpiY)
{
    QFont font(QStringLiteral("Arial"));
    // A pixel size worked out from the resolution keeps text in proportion to the rest of the
    // page: 9 points at 600 dpi are 75 pixels. QFont doesn't accept a pixel size of 0, hence the
    // minimum of 1 for strongly reduced previews.
    font.setPixelSize(std::max(1, int(points * dpiY / 72)));
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    return font;
}

bool IsPrintableSeries(const CDicomSeries* series)
{
    return series && (series->m_bLoaded || series->m_bFromRecords);
}

const CDicomFile* CurrentFile(const CDicomSeries* series)
{
    return series ? series->GetCurrentFile() : nullptr;
}

// The row height of the tag table: " 000000000" in its font plus two points.
int TagRowHeight(const QFont& font, int dpiY)
{
    // Multiplying before dividing keeps part of the fraction: at 110 dpi this adds 3 pixels, where
    // twice a truncated point would add 2.
    return QFontMetrics(font).boundingRect(QStringLiteral(" 000000000")).height() + 2 * dpiY / 72;
}

} // namespace

QString PageNumberText(int page)
{
    return QString::asprintf("- %d -", page);
}

QString PrintDateText(const QDate& date)
{
    return QString::asprintf("%04d%c%02d%c%02d", date.year(), '/', date.month(), '/', date.day());
}

void CPrintPages::Layout(const DeviceMeasures& device)
{
    // Cleared first, so that each early return below leaves no pages from an earlier layout.
    m_Pages = Pagination{};
    m_Geometry = ComputePageGeometry(device);
    if (!m_pSeries || device.dpiX <= 0 || device.dpiY <= 0)
        return;
    // Such a series still gets one page, counted as an image page; DrawTagTable skips it by the
    // same test.
    if (!IsPrintableSeries(m_pSeries)) {
        m_Pages.imagePages = m_Pages.pageCount = 1;
        return;
    }
    const CDicomFile* file = CurrentFile(m_pSeries);
    if (!file)
        return;
    const int top = MillimetresToPixels(m_Geometry.content.top(), device.dpiY);
    const int height = MillimetresToPixels(m_Geometry.content.height(), device.dpiY);
    // Measured at full size, while DrawTagTable scales its font with the page. If no row fits,
    // Paginate still puts one on each page.
    const int row = TagRowHeight(ArialAt(9, 400, device.dpiY), device.dpiY);
    const int rows = row > 0 ? (height - top) / row : 0;
    m_Pages = Paginate(int(file->m_Tags.size()), rows, m_Choice.printTags, m_Choice.printImages, m_Choice.first,
                       m_Choice.last, m_Choice.framesPerPage);
}

CPrintPages::Content CPrintPages::DrawFrame(QPainter& painter, int page, const QRect& target, int dpiX, int dpiY,
                                            bool onScreen) const
{
    // The page is measured in pixels at the given resolution, then reduced by E to fit the target.
    // Every length taken from m_Geometry below needs both steps, or it would not line up with the
    // paper.
    const int pageWidth = MillimetresToPixels(m_Geometry.page.width(), dpiX);
    const int pageHeight = MillimetresToPixels(m_Geometry.page.height(), dpiY);
    const PagePlacement at = PlacePage(target.width(), target.height(), pageWidth, pageHeight);
    const double E = at.scale;
    const int ox = target.left() + at.offsetX, oy = target.top() + at.offsetY;
    Content content;
    content.scale = E;
    content.width = Nearest(MillimetresToPixels(m_Geometry.content.width(), dpiX) * E);
    content.height = Nearest(MillimetresToPixels(m_Geometry.content.height(), dpiY) * E);
    int left = ox + Nearest(MillimetresToPixels(m_Geometry.content.left(), dpiX) * E);
    int top = oy + Nearest(MillimetresToPixels(m_Geometry.content.top(), dpiY) * E);
    int right = left + content.width;
    int bottom = top + content.height;
    const int point = std::max(1, PointPixels(dpiY));
    // Only a preview needs the paper and the dashed content border drawn; in print the sheet
    // itself is there.
    if (onScreen) {
        painter.setPen(QPen(QColor(128, 0, 0), point, Qt::SolidLine));
        painter.setBrush(Qt::white);
        painter.drawRect(ox, oy, Nearest(pageWidth * E), Nearest(pageHeight * E));
        painter.setPen(QPen(QColor(128, 0, 0), point, Qt::DashLine));
        painter.drawRect(left, top, right - left, bottom - top);
    }
    const QFont bold = ArialAt(10 * E, 700, dpiY);
    const QFont semiBold = ArialAt(10 * E, 600, dpiY);
    // The font must be set before fontMetrics is asked, because lh, the unit for both bands, is
    // measured in it.
    painter.setFont(bold);
    const int lh = painter.fontMetrics().boundingRect(QStringLiteral("W")).height();
    const QString number = PageNumberText(page + 1);
    const QString date = PrintDateText(m_Choice.date);
    const PrintBands& bands = m_Choice.bands;
    // The three parts share one rectangle: words on the left, page number in the middle, date on
    // the right. The pen is set again because the preview border leaves a dashed coloured one.
    auto drawBand = [&](const QRect& band, bool text, const QString& words, bool pageNumber, bool withDate) {
        painter.setPen(Qt::black);
        if (text) {
            painter.setFont(bold);
            painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, words);
        }
        painter.setFont(semiBold);
        if (pageNumber)
            painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, number);
        if (withDate)
            painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, date);
    };
    // With an lh of 20, the text gets 25 pixels, the line lies under it at 25, and the content
    // starts at 30. Without any header part the content keeps that space.
    if (bands.headerText || bands.headerDate || bands.headerPageNumber) {
        drawBand(QRect(left, top, right - left, int(1.25 * lh)), bands.headerText, bands.header, bands.headerPageNumber,
                 bands.headerDate);
        painter.setPen(QPen(Qt::black, point));
        painter.drawLine(left, top + int(1.25 * lh), right, top + int(1.25 * lh));
        top += int(1.5 * lh);
    }
    // The header mirrored: with an lh of 20 the line lies 25 above the old bottom, the content
    // ends 30 above it, and the text takes the last 20. The band is placed from the new bottom, so
    // the subtraction must come first.
    if (bands.footerText || bands.footerDate || bands.footerPageNumber) {
        painter.setPen(QPen(Qt::black, point));
        painter.drawLine(left, bottom - int(1.25 * lh), right, bottom - int(1.25 * lh));
        bottom -= int(1.5 * lh);
        drawBand(QRect(left, bottom + int(0.5 * lh), right - left, lh), bands.footerText, bands.footer,
                 bands.footerPageNumber, bands.footerDate);
    }
    // QRect counts its bottom right corner as part of the rectangle, hence the - 1. The bands
    // shorten only this rectangle; content.width holds for both.
    content.rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return content;
}

void CPrintPages::DrawTagTable(QPainter& painter, int page, const Content& content, int dpiY) const
{
    const CDicomFile* file = CurrentFile(m_pSeries);
    if (!IsPrintableSeries(m_pSeries) || !m_Choice.printTags || !file || page >= m_Pages.tagPages)
        return;
    // Scaled like the page, so the rows shrink along with the area they were counted for.
    const QFont font = ArialAt(9 * content.scale, 400, dpiY);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Each offset is the right edge of a column, measured from the table's left side with a sample
    // text. The value column gets whatever is left up to R.
    const int e1 = metrics.horizontalAdvance(QStringLiteral("0x0000,0x0000"));
    const int e2 = e1 + metrics.horizontalAdvance(QString(30, QLatin1Char('A')));
    const int e3 = e2 + metrics.horizontalAdvance(QStringLiteral(" WW"));
    const int e4 = e3 + metrics.horizontalAdvance(QStringLiteral(" 000000000"));
    const int rh = TagRowHeight(font, dpiY);
    const int p = std::max(1, PointPixels(dpiY));
    // QRect::right() is the last column inside, so 1 is added to get the edge: left 10 and width
    // 100 give 109, then 110.
    const int L = content.rect.left(), T = content.rect.top(), R = content.rect.right() + 1;
    const int rows = m_Pages.rowsPerTagPage;
    const int from = page * rows;
    // The last tag page usually holds fewer rows, and the grid is drawn only as high as the rows
    // it has.
    const int to = std::min<int>((page + 1) * rows, int(file->m_Tags.size()));
    const int n = std::max(0, to - from);
    painter.setPen(QPen(Qt::black, p));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(L, T, R - L, n * rh);
    for (int j = 0; j < n; ++j)
        painter.drawLine(L, T + j * rh, R, T + j * rh);
    for (int e : {e1, e2, e3, e4})
        painter.drawLine(L + e, T, L + e, T + n * rh);
    const QString characterSet = file->GetSpecificCharacterSet();
    for (int j = 0; j < n; ++j) {
        const CDicomTag* element = file->m_Tags[size_t(from + j)];
        // Moved down by the pen width, so the text keeps clear of the line above it.
        const int y = T + j * rh + p;
        auto cell = [&](int x0, int x1, int align, const QString& text) {
            painter.drawText(QRect(x0, y, x1 - x0, rh), align | Qt::AlignVCenter, text);
        };
        const QString value = element->FormatTagValue(characterSet);
        cell(L, L + e1, Qt::AlignHCenter, QString::asprintf("%04X,%04X", element->m_nGroup, element->m_nElement));
        cell(L + e1, L + e2, Qt::AlignLeft, QLatin1Char(' ') + element->GetName());
        cell(L + e2, L + e3, Qt::AlignHCenter, element->GetTagVR());
        cell(L + e3, L + e4, Qt::AlignLeft, QString::asprintf(" %u", element->GetLength()));
        // A value of 256 characters or more is left out and its cell stays blank; its tag, name
        // and length are still printed.
        cell(L + e4, R, Qt::AlignLeft, QLatin1Char(' ') + (value.size() < 256 ? value : QString()));
    }
}

void CPrintPages::DrawFramesPage(QPainter& painter, int page, const Content& content, int dpiX, int dpiY) const
{
    if (!m_Choice.printImages || page < m_Pages.tagPages || !m_pSeries)
        return;
    const MCImage* image = m_pSeries->GetCurrentImage();
    if (!image)
        return;
    // Half a centimetre at the given resolution, 59 pixels at 300 dpi.
    const int gx = int(dpiX * 0.5 / 2.54), gy = int(dpiY * 0.5 / 2.54);
    // Image pages are counted from 0 after the tag pages, so those are subtracted. The current
    // image's size sets the rectangles for all frames on the page.
    const auto slots = PlaceFrames(page - m_Pages.tagPages, m_Choice.first, m_Choice.last, m_Choice.framesPerPage,
                                   m_pSeries->GetFrameCount(), content.rect.left(), content.rect.top(), content.width,
                                   content.rect.height(), image->GetWidth(), image->GetHeight(), gx, gy);
    // A frame that yields no picture leaves its place empty and the others are still drawn.
    for (const FrameSlot& slot : slots)
        if (const auto picture = RenderAnnotatedFrame(m_pSeries, slot.frame, m_Choice.layers))
            painter.drawImage(slot.rect, *picture);
}

void CPrintPages::DrawPage(QPainter& painter, int page, const QRect& target, int dpiX, int dpiY, bool onScreen) const
{
    if (m_Pages.pageCount == 0)
        return;
    // DrawFrame goes first, because it returns the area the others need and its white paper would
    // cover their work. At most one of the two calls after it draws, as they test the page against
    // tagPages from opposite sides.
    const Content content = DrawFrame(painter, page, target, dpiX, dpiY, onScreen);
    DrawTagTable(painter, page, content, dpiY);
    DrawFramesPage(painter, page, content, dpiX, dpiY);
}

int CPrintPages::PrintAll(QPagedPaintDevice& device, const DeviceMeasures& measures)
{
    Layout(measures);
    if (m_Pages.pageCount == 0)
        return 0;
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // The target is as large as the page itself, so PlacePage prints at a scale of 0.99, centred.
    const QRect target(0, 0, MillimetresToPixels(m_Geometry.page.width(), measures.dpiX),
                       MillimetresToPixels(m_Geometry.page.height(), measures.dpiY));
    for (int page = 0; page < m_Pages.pageCount; ++page) {
        // The device starts on its first page, so newPage is called only between pages. If it
        // fails, the index equals the number of pages already drawn.
        if (page > 0 && !device.newPage())
            return page;
        DrawPage(painter, page, target, measures.dpiX, measures.dpiY, false);
    }
    painter.end();
    return m_Pages.pageCount;
}
