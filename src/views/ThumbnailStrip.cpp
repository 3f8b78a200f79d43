/*
 * Draws the document's series as a row or column of cells and turns clicks and drags on them into
 * changes of the series view's tiles. Cell size comes from the viewport, scroll ranges from cell
 * size and series count, and painting and hit tests both work from the same cell size and scroll
 * offset. A left press closes a series, loads or empties a tile, or records a possible drag; a
 * move of two pixels starts the drag, and the release either drops the series or treats the press
 * as a plain click.
 */
#include "views/ThumbnailStrip.h"

#include "pixel/DicomFile.h"
#include "render/FrameRenderer.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/DisplayBitmap.h"
#include "ui/MCDocument.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>

namespace {

const QColor kBackground(230, 230, 220);
const QColor kCloseBox(255, 96, 0);
const QColor kCyan(0, 255, 255);
const QColor kTriangleOutline(128, 255, 196);
const QColor kDescription(255, 255, 0);

// The frame is the outermost one-pixel outline, the fill shows as a second line inside it, and the
// band lies behind the patient and frame count captions.
struct CellColours {
    QColor frame, fill, band;
};
const CellColours kNotShown{QColor(255, 224, 0), QColor(255, 255, 184), QColor(255, 255, 224)};
const CellColours kShown{QColor(0, 255, 255), QColor(0, 0, 255), QColor(140, 192, 255)};
const CellColours kShownCurrent{QColor(255, 128, 255), QColor(255, 0, 255), QColor(192, 192, 255)};

// The size is in pixels, not points, because the cell layout is computed from pixel font metrics.
QFont StripFont(int pixels, int weight)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Rectangles as left, top, right, bottom with right and bottom outside (as cells are given).
void Fill(QPainter& painter, int l, int t, int r, int b, const QColor& colour)
{
    // Small cells can give reversed edges, for example when the caption lines are taller than the
    // cell; such spans are skipped.
    if (r > l && b > t)
        painter.fillRect(QRect(l, t, r - l, b - t), colour);
}

// Draws four one-pixel strips that lie inside the rectangle: the right one covers column r - 1 and
// the bottom one row b - 1.
void Frame(QPainter& painter, int l, int t, int r, int b, const QColor& colour)
{
    Fill(painter, l, t, r, t + 1, colour);
    Fill(painter, l, b - 1, r, b, colour);
    Fill(painter, l, t, l + 1, b, colour);
    Fill(painter, r - 1, t, r, b, colour);
}

// Text at a top-left point on an opaque black background.
void OpaqueText(QPainter& painter, const QPoint& at, const QString& text, const QColor& colour)
{
    // The box is measured with the painter's current font, so the caller must set the font first.
    const QFontMetrics metrics(painter.font());
    const QRect box(at, QSize(metrics.horizontalAdvance(text), metrics.height()));
    painter.fillRect(box, Qt::black);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

// Uses the painter's current font and pen, which the caller must have set.
void CentredText(QPainter& painter, int l, int t, int r, int b, const QString& text)
{
    painter.drawText(QRect(l, t, r - l, b - t), Qt::AlignHCenter | Qt::AlignTop, text);
}

int ScrollBarExtent(const QWidget* widget)
{
    return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

// The bitmap fitted into the area keeping its aspect ratio, centred; one pixel narrower when
// the bitmap is at least as large as the area and larger in one direction.
QRect FitRectToAspect(const QSize& bitmap, const QRect& area)
{
    // The null rectangle tells DrawThumbnail to draw no picture, and the test also keeps the
    // divisions below from dividing by zero.
    if (bitmap.isEmpty() || area.isEmpty())
        return QRect();
    // The smaller ratio makes both sides fit. A 128 x 64 bitmap in a 146 x 100 area gives ratios
    // of 1.14 and 1.56, so it becomes 146 x 73 and starts 13 pixels below the area's top.
    const double m = std::min(double(area.width()) / bitmap.width(), double(area.height()) / bitmap.height());
    int w = static_cast<int>(bitmap.width() * m), h = static_cast<int>(bitmap.height() * m);
    if (bitmap.width() >= area.width() && bitmap.height() >= area.height()
        && (bitmap.width() > area.width() || bitmap.height() > area.height()))
        --w;
    return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

} // namespace

// The first file decides whether a patient name is shown, but the text comes from the current
// frame's file when there is one, so the caption can change as the series is paged through. DICOM
// separates the parts of a person name with carets, which become spaces here.
ThumbnailCaptions CaptionsOf(const CDicomSeries& series)
{
    ThumbnailCaptions captions;
    const CDicomFile* first = series.GetDistinctFile(0);
    const CDicomFile* shown = series.GetFrameFile(series.GetCurrentIndex());
    captions.patient = QStringLiteral("Anonymous");
    if (first && !first->GetPatientName().isEmpty())
        captions.patient = (shown ? shown : first)->GetPatientName().replace(QLatin1Char('^'), QLatin1Char(' '));
    const int frames = series.GetFrameCount();
    captions.frames = frames == 1 ? QString::asprintf("(%d Frame)", frames) : QString::asprintf("(%d Frames)", frames);
    captions.description = first ? first->GetSeriesDescription() : QString();
    if (captions.description.isEmpty())
        captions.description = QStringLiteral("No series description");
    return captions;
}

CViewThumbnail::CViewThumbnail(MCDocument& document, COrvekDicomView& tabs, QWidget* parent)
    : QAbstractScrollArea(parent), m_Document(document), m_Tabs(tabs),
      m_CaptionFont(StripFont(11, 400)), m_DescriptionFont(StripFont(10, 600)), m_ButtonFont(StripFont(10, 800))
{
    setObjectName(QStringLiteral("ThumbnailStrip"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    // Without tracking, move events would arrive only while a button is held, and the cursor could
    // not change over the boxes.
    viewport()->setMouseTracking(true);
    const QFontMetrics metrics(m_ButtonFont);
    // Both the drawn boxes and their hit tests are sized from this one measurement of the letter
    // X, so a change of the button font moves them together.
    m_XExtent = QSize(metrics.horizontalAdvance(QStringLiteral("X")), metrics.height());
    // Cell size does not depend on the series, so these signals only need new scroll ranges, which
    // also repaints the viewport.
    auto refresh = [this] { UpdateScrollSizes(); };
    connect(&m_Document, &MCDocument::SeriesAdded, this, refresh);
    connect(&m_Document, &MCDocument::SeriesRemoved, this, refresh);
    connect(&m_Document, &MCDocument::CurrentSeriesChanged, this, refresh);
    connect(&m_Document, &MCDocument::StatusChanged, this, refresh);
    connect(&m_Document, &MCDocument::RedrawRequested, viewport(), [this] { viewport()->update(); });
    // The connection is made only if the series view already exists when the strip is constructed.
    if (CSeriesView* view = SeriesView())
        connect(view, &CSeriesView::ThumbnailsInvalidated, viewport(), [this] { viewport()->update(); });
    LayoutCells();
}

CSeriesView* CViewThumbnail::SeriesView() const
{
    return m_Tabs.SeriesView();
}

bool CViewThumbnail::IsHorizontal() const
{
    // A square viewport counts as vertical.
    return viewport()->height() < viewport()->width();
}

QPoint CViewThumbnail::ScrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

int CViewThumbnail::SeriesIndexOf(const CDicomSeries* series) const
{
    // Compares pointers, so it finds only the very same object; -1 when the document does not hold
    // it.
    for (int i = 0; i < m_Document.GetSeriesCount(); ++i)
        if (m_Document.GetSeries(i) == series)
            return i;
    return -1;
}

// --- Sizes.

void CViewThumbnail::LayoutCells()
{
    const int line = QFontMetrics(m_CaptionFont).size(0, QStringLiteral("W")).height();
    if (IsHorizontal()) {
        m_nCellWidth = 150;
        m_nCellHeight = viewport()->height() - 1;
    } else {
        // While the vertical bar is hidden its width is left free, so cells keep their width when
        // the bar appears and narrows the viewport. The horizontal case makes the matching
        // allowance in paintEvent.
        m_nCellWidth = viewport()->width() - (verticalScrollBar()->isVisible() ? 0 : ScrollBarExtent(this));
        // A square for the picture area plus two caption lines.
        m_nCellHeight = m_nCellWidth + 2 * line;
    }
    // IndexAt divides by these sizes, so they must never reach zero, even in a collapsed strip.
    m_nCellWidth = std::max(1, m_nCellWidth);
    m_nCellHeight = std::max(1, m_nCellHeight);
}

void CViewThumbnail::UpdateScrollSizes()
{
    const int count = m_Document.GetSeriesCount();
    const bool horizontal = IsHorizontal();
    // Only the long direction grows with the number of series. Ten cells of 150 pixels in a
    // viewport 600 wide need 1500 pixels, so the bar runs from 0 to 900. The other direction has a
    // nominal length of 100 and scrolls only when the viewport is smaller than that.
    const int width = horizontal && count > 0 ? count * m_nCellWidth : 100;
    const int height = !horizontal && count > 0 ? count * m_nCellHeight : 100;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

void CViewThumbnail::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The order matters: the scroll ranges are computed from the cell size set here.
    LayoutCells();
    UpdateScrollSizes();
}

// --- Geometry and hit tests.

QRect CViewThumbnail::CellRect(int index) const
{
    // The corner points are inclusive for QRect, but DrawThumbnail treats right and bottom as
    // outside, which leaves a one-pixel gap between cells. With a width of 150 and a scroll of
    // 100, cell 2 has left 200 and right 349, and is painted up to column 348.
    const QPoint scroll = ScrollOffset();
    if (IsHorizontal())
        return QRect(QPoint(index * m_nCellWidth - scroll.x(), -scroll.y()),
                     QPoint(index * m_nCellWidth + m_nCellWidth - 1 - scroll.x(), m_nCellHeight - scroll.y()));
    return QRect(QPoint(-scroll.x(), index * m_nCellHeight - scroll.y()),
                 QPoint(m_nCellWidth - scroll.x(), index * m_nCellHeight + m_nCellHeight - 1 - scroll.y()));
}

int CViewThumbnail::IndexAt(const QPoint& point) const
{
    const QPoint scroll = ScrollOffset();
    // Only the coordinate along the strip counts; the other one is ignored.
    const int raw = IsHorizontal() ? (point.x() + scroll.x()) : (point.y() + scroll.y());
    // Integer division rounds towards zero, so without this test a point just before the first
    // cell would count as cell 0.
    if (raw < 0)
        return -1;
    // For example, x = 310 with a scroll of 100 and cells 150 wide gives 410 / 150, which is cell
    // 2. Space after the last cell gives -1.
    const int index = raw / (IsHorizontal() ? m_nCellWidth : m_nCellHeight);
    return index < m_Document.GetSeriesCount() ? index : -1;
}

int CViewThumbnail::CloseBoxRight(int index) const
{
    return IsHorizontal() ? m_nCellWidth * (index + 1) - ScrollOffset().x() : m_nCellWidth;
}

CDicomSeries* CViewThumbnail::HitLoadButton(int x, int y) const
{
    const int index = IndexAt(QPoint(x, y));
    if (index < 0)
        return nullptr;
    const QPoint scroll = ScrollOffset();
    const int cl = IsHorizontal() ? index * m_nCellWidth - scroll.x() : 0;
    const int ct = IsHorizontal() ? 0 : index * m_nCellHeight - scroll.y();
    // Strict comparisons leave out the left and top border lines of the box, which are drawn 3
    // pixels in from the cell's corner.
    const bool inside = cl + 3 < x && x < cl + m_XExtent.width() + 7 && ct + 3 < y && y < ct + m_XExtent.height() + 7;
    return inside ? m_Document.GetSeries(index) : nullptr;
}

CDicomSeries* CViewThumbnail::HitCloseButton(int x, int y) const
{
    const int index = IndexAt(QPoint(x, y));
    if (index < 0)
        return nullptr;
    const int ct = IsHorizontal() ? 0 : index * m_nCellHeight - ScrollOffset().y();
    // The close box is placed from the cell's right edge, as the load box is from its left.
    const int cr = CloseBoxRight(index);
    const bool inside = cr - m_XExtent.width() - 7 < x && x < cr - 3 && ct + 3 < y && y < ct + m_XExtent.height() + 7;
    return inside ? m_Document.GetSeries(index) : nullptr;
}

QString CViewThumbnail::ToolTipText(const QPoint& point) const
{
    if (HitLoadButton(point.x(), point.y()))
        return QStringLiteral("Load to main window");
    if (HitCloseButton(point.x(), point.y()))
        return QStringLiteral("Close this file/series");
    return QString();
}

bool CViewThumbnail::viewportEvent(QEvent* event)
{
    // QAbstractScrollArea delivers the viewport's tooltip events here. Returning true marks them
    // as handled, and an empty text hides a tip left over from a box the pointer has moved off.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// --- Painting.

void CViewThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    painter.fillRect(client, kBackground);
    const int extent = ScrollBarExtent(this);
    const bool horizontal = IsHorizontal();
    int cellHeight = m_nCellHeight;
    // With the bar hidden, its place is painted in the button colour and the cells are drawn
    // shorter by the same amount, so they look the same size whether or not the bar is there. Only
    // the local height changes; the stored one still serves the hit tests.
    if (horizontal && !horizontalScrollBar()->isVisible()) {
        painter.fillRect(QRect(0, client.height() - extent, client.width(), extent), palette().button());
        cellHeight -= extent;
    } else if (!horizontal && !verticalScrollBar()->isVisible()) {
        painter.fillRect(QRect(client.width() - extent, 0, extent, client.height()), palette().button());
    }
    for (int i = 0; i < m_Document.GetSeriesCount(); ++i) {
        const CDicomSeries* series = m_Document.GetSeries(i);
        // DrawThumbnail dereferences the thumbnail, so a series without one is skipped. Its cell
        // stays blank and the following cells keep their positions.
        if (!series || !series->m_pThumbnail || !series->GetDistinctFile(0))
            continue;
        QRect cell = CellRect(i);
        if (horizontal)
            cell.setBottom(cell.top() + cellHeight);
        if (!cell.intersects(client.adjusted(-1, -1, 1, 1)))
            continue;
        DrawThumbnail(painter, *series, cell);
    }
}

void CViewThumbnail::DrawThumbnail(QPainter& painter, const CDicomSeries& series, const QRect& cell)
{
    const int l = cell.left(), t0 = cell.top(), r = cell.right(), b = cell.bottom();
    const CSeriesView* view = SeriesView();
    const int tile = view ? view->TileOfSeries(&series) : -1;
    const bool current = m_Document.GetCurrentSeries() == &series;
    // Being shown in a tile is tested first, so a current series that is in no tile still gets the
    // not-shown colours.
    const CellColours& colours = tile < 0 ? kNotShown : current ? kShownCurrent : kShown;
    const int T = QFontMetrics(m_CaptionFont).size(0, QStringLiteral("Test")).height();
    // Painted from the outside in, each fill covering the middle of the one before, so the order
    // must stay.
    Fill(painter, l, t0, r, b, colours.frame);
    Fill(painter, l + 1, t0 + 1, r - 1, b - 1, colours.fill);
    Fill(painter, l + 2, b - 2 * T - 2, r - 2, b - 2, colours.band);
    // The inclusive corners r - 3 and b - 2 * T - 3 match the exclusive edges of the black fill
    // below.
    const QRect picture(QPoint(l + 2, t0 + 2), QPoint(r - 3, b - 2 * T - 3));
    Fill(painter, l + 2, t0 + 2, r - 2, b - 2 * T - 2, Qt::black);

    // The picture, when the document still knows the series.
    const QImage& thumbnail = *series.m_pThumbnail;
    const QRect fitted = FitRectToAspect(thumbnail.size(), picture);
    // The series is looked up again by its serial number; if that fails, the cell keeps its black
    // picture area and captions.
    if (m_Document.FindSeriesById(series.m_nSerialNumber) && !fitted.isEmpty()) {
        // The scale from thumbnail pixels to strip pixels: a 128-pixel thumbnail drawn 146 wide
        // gives about 1.14.
        const double zoom = double(fitted.width()) / std::max(1, thumbnail.width());
        DrawFrameWithOverlays(painter, 0, series.GetFrameFile(0), series.GetWindowCenter(0), series.GetWindowWidth(0), fitted,
                              thumbnail.rect(), &thumbnail, false, zoom, 1.0);
    }

    // Captions.
    const ThumbnailCaptions captions = CaptionsOf(series);
    const QString& patient = captions.patient;
    const QString& count = captions.frames;
    const QString& description = captions.description;
    painter.setFont(m_CaptionFont);
    painter.setPen(Qt::black);
    // The captions are placed upwards from the bottom edge, with the frame count on the last line
    // and the patient name above it.
    const int N = QFontMetrics(m_CaptionFont).size(0, patient).height();
    CentredText(painter, l, b - 2 * N - 1, r, b - N - 2, patient);
    const int F = QFontMetrics(m_CaptionFont).size(0, count).height();
    CentredText(painter, l, b - F - 2, r, b - 3, count);
    painter.setFont(m_DescriptionFont);
    painter.setPen(kDescription);
    // Measured in the description font's own line height: with 12-pixel lines the text spans b -
    // 39 to b - 28, at the lower edge of the picture and not in the caption band.
    const int D = QFontMetrics(m_DescriptionFont).size(0, description).height();
    CentredText(painter, l, b - 3 * D - 3, r, b - 2 * D - 4, description);

    // Close box and corner box.
    const int xw = m_XExtent.width(), xh = m_XExtent.height();
    painter.setFont(m_ButtonFont);
    OpaqueText(painter, QPoint(r - xw - 5, t0 + 5), QStringLiteral("X"), kCloseBox);
    Frame(painter, r - xw - 7, t0 + 3, r - 3, t0 + xh + 7, kCloseBox);
    // The left corner box shows a triangle when the series can be loaded, and otherwise the number
    // of the first tile showing it, counted from 1.
    if (tile < 0) {
        Frame(painter, l + 3, t0 + 3, l + xw + 7, t0 + xh + 7, kCyan);
        const QPoint triangle[3] = {QPoint(l + 5 + xw / 2, t0 + 7), QPoint(l + 5, t0 + xh + 2), QPoint(l + xw + 4, t0 + xh + 2)};
        painter.setPen(kTriangleOutline);
        painter.setBrush(kCyan);
        painter.drawPolygon(triangle, 3);
        // The painter is shared by all cells, so the brush is cleared again for whatever is drawn
        // next.
        painter.setBrush(Qt::NoBrush);
    } else {
        const QString number = QString::asprintf("%d", tile + 1);
        const QFontMetrics metrics(m_ButtonFont);
        OpaqueText(painter, QPoint(l + 5, t0 + 5), number, kCyan);
        // This frame is as wide as the number's text, so a two-digit tile gets a wider box.
        Frame(painter, l + 3, t0 + 3, l + metrics.horizontalAdvance(number) + 7, t0 + metrics.height() + 7, kCyan);
    }
}

// --- Mouse.

void CViewThumbnail::FocusActiveView()
{
    // Gives keyboard focus back to the page of the current tab after a click on the strip.
    if (QWidget* active = m_Tabs.currentWidget())
        active->setFocus(Qt::MouseFocusReason);
}

void CViewThumbnail::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        FocusActiveView();
    } else if (event->button() == Qt::LeftButton) {
        // The close box is tested first and works without a series view; loading and dragging need
        // one.
        if (CDicomSeries* closing = HitCloseButton(point.x(), point.y())) {
            m_Document.CloseSeries(SeriesIndexOf(closing));
            m_Document.BuildMprVolumes(false);
        } else if (CSeriesView* view = SeriesView(); view && m_Tabs.currentWidget()) {
            if (CDicomSeries* loading = HitLoadButton(point.x(), point.y())) {
                // The load box is a toggle: it empties the first tile showing the series, or puts
                // the series into a free tile when no tile shows it.
                const int tile = view->TileOfSeries(loading);
                if (tile >= 0) {
                    view->EmptyTile(tile);
                } else {
                    view->ShowSeriesInFreeTile(loading, true);
                    m_Document.BuildMprVolumes(false);
                }
            } else {
                // Nothing moves yet. The press only records the cell and the page shown now, which
                // stays the drop target for the whole drag; a press beyond the last cell records
                // -1 and starts no drag.
                m_nDragIndex = IndexAt(point);
                m_pDropTarget = m_Tabs.currentWidget();
                if (m_nDragIndex >= 0) {
                    m_ptPress = point;
                    m_bDragPending = true;
                }
            }
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CViewThumbnail::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Two pixels in either direction separate a drag from a click with a slightly unsteady hand.
    if (m_bDragPending && (std::abs(point.x() - m_ptPress.x()) >= 2 || std::abs(point.y() - m_ptPress.y()) >= 2)) {
        m_bDragging = true;
        m_bDragPending = false;
        m_ptPress = QPoint(-1, -1);
        // The grab keeps mouse events coming to the viewport while the pointer is over other
        // widgets; EndDrag releases it.
        viewport()->grabMouse();
        QImage picture;
        const CDicomSeries* series = m_Document.GetSeries(m_nDragIndex);
        CDicomFrame* frame = series ? series->GetFrame(0) : nullptr;
        const CDicomFile* file = series ? series->GetFrameFile(series->GetCurrentIndex()) : nullptr;
        // The cursor carries the series' picture with its hot spot in the middle, or a standard
        // drag cursor if no picture can be made. Either branch sets exactly one override cursor,
        // which the single restore in EndDrag removes.
        if (frame && MakeThumbnailBitmap(picture, file, frame->GetImage()) && !picture.isNull())
            QApplication::setOverrideCursor(QCursor(QPixmap::fromImage(picture), kThumbnailSide / 2, kThumbnailSide / 2));
        else
            QApplication::setOverrideCursor(QCursor(Qt::DragMoveCursor));
    }
    if (m_bDragging) {
        // Only a series view shows drop feedback; for another page the cast gives null and the
        // drag goes on without it.
        if (auto* target = qobject_cast<CSeriesView*>(m_pDropTarget.data())) {
            const QPoint global = event->globalPosition().toPoint();
            // Hover is switched off again as soon as the pointer leaves the view or another widget
            // covers it.
            const bool over = QApplication::widgetAt(global) == target;
            target->SetDropHover(over, over ? target->mapFromGlobal(global) : QPoint());
        }
    } else {
        const bool onBox = HitLoadButton(point.x(), point.y()) || HitCloseButton(point.x(), point.y());
        viewport()->setCursor(onBox ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CViewThumbnail::EndDrag(const QPoint& global)
{
    // The grab, cursor and hover mark are undone before the drop and on every path, so a drop
    // outside the target also ends the drag properly.
    viewport()->releaseMouse();
    QApplication::restoreOverrideCursor();
    m_bDragging = false;
    if (auto* hover = qobject_cast<CSeriesView*>(m_pDropTarget.data()))
        hover->SetDropHover(false, QPoint());
    QWidget* under = QApplication::widgetAt(global);
    QWidget* target = m_pDropTarget.data();
    CSeriesView* view = SeriesView();
    CDicomSeries* series = m_Document.GetSeries(m_nDragIndex);
    // The release must be over the page recorded at the press or one of its child widgets;
    // anywhere else nothing is loaded.
    if (under && target && view && series && (under == target || target->isAncestorOf(under))) {
        // On the series view the drop position picks the tile. On another page there is no tile to
        // aim at, so a free one is used, without showing the series twice.
        if (target == view) {
            const QPoint local = view->mapFromGlobal(global);
            view->DropSeriesOnTile(local.x(), local.y(), series);
        } else {
            view->ShowSeriesInFreeTile(series, false);
        }
        m_Document.BuildMprVolumes(false);
    }
}

void CViewThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (m_bDragPending || m_bDragging || m_nDragIndex >= 0)) {
        m_bDragPending = false;
        if (m_bDragging) {
            EndDrag(event->globalPosition().toPoint());
        } else if (CSeriesView* view = SeriesView()) {
            // The button was released without a drag, so this is a click: it selects the tile
            // showing the series. A series in no tile is left alone.
            CDicomSeries* series = m_Document.GetSeries(m_nDragIndex);
            const int tile = view->TileOfSeries(series);
            if (tile >= 0) {
                // SetActiveTile does not touch the current series, so both must be set here to
                // keep the active tile and the document in step.
                view->SetActiveTile(tile);
                m_Document.SetCurrentSeries(m_nDragIndex, false);
                view->Redraw(false);
                m_Document.BuildMprVolumes(false);
            }
        }
        // Clearing the index makes the release that follows a double click skip this block, since
        // the double click itself does not set it.
        m_nDragIndex = -1;
        m_pDropTarget = nullptr;
        m_ptPress = QPoint(-1, -1);
        FocusActiveView();
        viewport()->update();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CViewThumbnail::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Drops any pending drag, so moving the pointer after the double click cannot start one.
    m_bDragPending = false;
    m_ptPress = QPoint(-1, -1);
    CSeriesView* view = SeriesView();
    if (event->button() == Qt::LeftButton && view && m_Tabs.currentWidget()) {
        if (CDicomSeries* series = m_Document.GetSeries(IndexAt(event->position().toPoint()))) {
            // A second copy of a series is allowed only while the series view is the page shown;
            // from another page a tile already showing it is reused.
            view->ShowSeriesInFreeTile(series, m_Tabs.currentWidget() == view);
            m_Document.BuildMprVolumes(false);
        }
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}
