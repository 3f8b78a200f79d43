// The thumbnail strip of the series pane: cell sizes in both orientations, captions, the
// colours of current, shown and other series, the load and close boxes, tooltips, clicks,
// double clicks and the internal drag onto the series view.
#include "AppFixture.h"
#include "pixel/DicomFile.h"
#include "series/DicomSeries.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"
#include "views/ThumbnailStrip.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

namespace {

// The tests here build cells from loaded series, send mouse events to the strip's viewport, and
// read the result from the document and the series view's tiles. Each test calls Start() first,
// then adds series; a new series also takes a tile, which gives the strip its shown and current
// states. Strip() is the docked strip, while MakeStrip() opens another one of known size on the
// same document and tab view. Cell rectangles are in viewport coordinates, so clicks and grabs go
// to viewport() and not to the strip itself.
class ThumbnailStripTest : public AppFixture {
protected:
    CSeriesView& Series() { return *Frame().TabView()->SeriesView(); }
    // The pane's direct widget has to be the strip: with a wrapper around it the cast would yield
    // null.
    CViewThumbnail& Strip() { return *qobject_cast<CViewThumbnail*>(Frame().SeriesPane()->widget()); }
    void ShowTab(int index)
    {
        Frame().TabView()->setCurrentIndex(index);
        // Pending show and layout events have to run before a test maps points or reads tile
        // rectangles.
        QApplication::processEvents();
    }
    // A horizontal strip of 600 x 220 viewport pixels, its own window.
    std::unique_ptr<CViewThumbnail> MakeStrip(int width = 600, int height = 220)
    {
        auto strip = std::make_unique<CViewThumbnail>(Doc(), *Frame().TabView());
        strip->resize(width, height);
        strip->show();
        QApplication::processEvents();
        // The first resize sets the outer size, and only after layout is the loss to frame and
        // scroll bar known. Adding that difference gives the viewport the requested size: an outer
        // 600 with a 598 viewport is resized to 602.
        strip->resize(width + (strip->width() - strip->viewport()->width()), height + (strip->height() - strip->viewport()->height()));
        QApplication::processEvents();
        return strip;
    }
    static QPoint PictureOf(const CViewThumbnail& strip, int index)
    {
        return strip.CellRect(index).center();
    }
    static QPoint LoadBoxOf(const CViewThumbnail& strip, int index)
    {
        // Six pixels in from the corner lands inside the box, clear of the cell's frame.
        return strip.CellRect(index).topLeft() + QPoint(6, 6);
    }
    static QPoint CloseBoxOf(const CViewThumbnail& strip, int index)
    {
        const QRect cell = strip.CellRect(index);
        return QPoint(cell.right() - 6, cell.top() + 6);
    }
    static void Send(QWidget* target, QEvent::Type type, const QPoint& local, const QPoint& global, Qt::MouseButtons buttons)
    {
        // Local and global positions are passed separately, so a drag can end over another widget
        // while its events still go to the strip. The buttons argument is the state after the
        // event, hence none on a release.
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

} // namespace

TEST_F(ThumbnailStripTest, CellsLieSideBySideWhenWiderAndStackWhenHigher)
{
    Start();
    auto wide = MakeStrip(300, 200);
    EXPECT_TRUE(wide->IsHorizontal());
    EXPECT_EQ(wide->CellWidth(), 150);
    EXPECT_EQ(wide->CellHeight(), 199);
    auto high = MakeStrip(200, 300);
    // The sizes below hold for the stacked layout only, so the test stops here if the orientation
    // is wrong.
    ASSERT_FALSE(high->IsHorizontal());
    // The scroll bar width comes from the style, which keeps the expected sizes independent of the
    // platform.
    const int bar = high->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, high.get());
    const int line = QFontMetrics([] {
                         QFont f(QStringLiteral("Arial"));
                         f.setPixelSize(11);
                         return f;
                     }()).size(0, QStringLiteral("W")).height();
    EXPECT_EQ(high->CellWidth(), 200 - bar);
    // The height is the cell width plus two text lines: with a bar of 16 and a line of 14, the
    // cell is 184 wide and 212 high.
    EXPECT_EQ(high->CellHeight(), 200 - bar + 2 * line);
}

TEST_F(ThumbnailStripTest, CaptionsNameThePatientTheFramesAndTheDescription)
{
    Start();
    CDicomSeries& one = AddSeries(1, 16, 16);
    seriesondisk::CtSeries plain;
    plain.description = nullptr;
    CDicomSeries& three = AddSeries(3, 16, 16, plain);
    const ThumbnailCaptions first = CaptionsOf(one);
    EXPECT_EQ(first.patient, "FIXTURE SERIES");
    EXPECT_EQ(first.frames, "(1 Frame)");
    EXPECT_EQ(first.description, "FIXTURE CT");
    // Tag (0010,0010) is the patient's name. It is removed before CaptionsOf runs, so the caption
    // has to fall back to its substitute.
    three.GetDistinctFile(0)->RemoveTag(0x0010, 0x0010);
    const ThumbnailCaptions other = CaptionsOf(three);
    EXPECT_EQ(other.patient, "Anonymous");
    EXPECT_EQ(other.frames, "(3 Frames)");
    EXPECT_EQ(other.description, "No series description");
}

TEST_F(ThumbnailStripTest, CellColoursTellCurrentShownAndOther)
{
    Start();
    AddSeries(1, 16, 16);
    AddSeries(1, 16, 16);
    AddSeries(1, 16, 16);  // current, in tile 2
    // Series 0 stays loaded but is now in no tile, so cells 0, 1 and 2 cover other, shown and
    // current.
    Series().EmptyTile(0);
    auto strip = MakeStrip();
    // RGB32 pixels read back with full alpha, as qRgb builds them, so the comparisons below can be
    // exact.
    const QImage shot = strip->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int captionLine = QFontMetrics([] {
                                QFont f(QStringLiteral("Arial"));
                                f.setPixelSize(11);
                                return f;
                            }()).size(0, QStringLiteral("Test")).height();
    const struct {
        int index;
        QRgb frame, fill, band;
    } cases[] = {{0, qRgb(255, 224, 0), qRgb(255, 255, 184), qRgb(255, 255, 224)},
                 {1, qRgb(0, 255, 255), qRgb(0, 0, 255), qRgb(140, 192, 255)},
                 {2, qRgb(255, 128, 255), qRgb(255, 0, 255), qRgb(192, 192, 255)}};
    for (const auto& c : cases) {
        const QRect cell = strip->CellRect(c.index);
        // A third of the way down is below the corner boxes and above the captions.
        const int middle = cell.top() + cell.height() / 3;
        EXPECT_EQ(shot.pixel(cell.left(), middle), c.frame) << c.index;
        EXPECT_EQ(shot.pixel(cell.left() + 1, middle), c.fill) << c.index;
        EXPECT_EQ(shot.pixel(cell.left() + 3, cell.bottom() - captionLine - 2), c.band) << c.index;
        EXPECT_EQ(shot.pixel(cell.left() + 2, middle), qRgb(0, 0, 0)) << c.index;  // the picture area
    }
    // The corner box of a series in no tile shows the cyan triangle.
    const QRect cell = strip->CellRect(0);
    // Cell 0 has a yellow frame, so cyan found here can only come from the box. The scan covers 17
    // x 17 pixels, and the low threshold leaves the triangle's exact shape open.
    int cyan = 0;
    for (int y = cell.top() + 3; y < cell.top() + 20; ++y)
        for (int x = cell.left() + 3; x < cell.left() + 20; ++x)
            cyan += shot.pixel(x, y) == qRgb(0, 255, 255);
    EXPECT_GT(cyan, 10);
}

TEST_F(ThumbnailStripTest, TooltipsNameTheBoxes)
{
    Start();
    AddSeries(1, 16, 16);
    auto strip = MakeStrip();
    EXPECT_EQ(strip->ToolTipText(LoadBoxOf(*strip, 0)), "Load to main window");
    EXPECT_EQ(strip->ToolTipText(CloseBoxOf(*strip, 0)), "Close this file/series");
    EXPECT_EQ(strip->ToolTipText(PictureOf(*strip, 0)), "");
    EXPECT_EQ(strip->ToolTipText(PictureOf(*strip, 1)), "");  // past the list
}

TEST_F(ThumbnailStripTest, LoadBoxTogglesTheSeriesTileAndCloseBoxClosesOnlyThatSeries)
{
    Start();
    CDicomSeries& first = AddSeries(1, 16, 16);
    CDicomSeries& second = AddSeries(1, 16, 16);
    auto strip = MakeStrip();
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier, LoadBoxOf(*strip, 0));
    EXPECT_EQ(Series().TileOfSeries(&first), -1);  // shown: the box emptied its tile
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier, LoadBoxOf(*strip, 0));
    EXPECT_EQ(Series().TileOfSeries(&first), 0);  // the first free tile
    EXPECT_EQ(Doc().GetCurrentSeries(), &first);
    // The id is copied now because the reference to the series must not be used once the series is
    // closed.
    const int secondId = second.m_nSerialNumber;
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier, CloseBoxOf(*strip, 1));
    EXPECT_EQ(Doc().GetSeriesCount(), 1);
    EXPECT_EQ(Doc().FindSeriesById(secondId), nullptr);
    EXPECT_EQ(Doc().GetSeries(0), &first);
}

TEST_F(ThumbnailStripTest, CloseBoxDuringAPumpedLoopClosesThatSeriesAfterIt)
{
    Start();
    const int firstId = AddSeries(1, 16, 16).m_nSerialNumber;
    const int secondId = AddSeries(1, 16, 16).m_nSerialNumber;
    AddSeries(1, 16, 16);
    auto strip = MakeStrip();
    {
        // While this scope lives, a click on a close box is only noted; the close is carried out
        // when the scope ends.
        COrvekDicomDoc::PumpScope loop(Doc());
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier, CloseBoxOf(*strip, 1));
        // With the first series gone, the second moves to index 0 and the third to index 1. A
        // request remembered as index 1 would then close the third, so it has to follow the series
        // itself.
        Doc().CloseSeries(0);  // another close during the loop moves the list
        EXPECT_NE(Doc().FindSeriesById(secondId), nullptr);
    }
    EXPECT_EQ(Doc().FindSeriesById(secondId), nullptr);
    EXPECT_EQ(Doc().FindSeriesById(firstId), nullptr);
    EXPECT_EQ(Doc().GetSeriesCount(), 1);
}

TEST_F(ThumbnailStripTest, PressAndOnePixelMoveIsAClickThatSelectsTheShownSeries)
{
    Start();
    CDicomSeries& first = AddSeries(1, 16, 16);
    AddSeries(1, 16, 16);
    ShowTab(1);
    auto strip = MakeStrip();
    QWidget* area = strip->viewport();
    const QPoint at = PictureOf(*strip, 0);
    Send(area, QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton);
    // One pixel on each axis is still a click; the drag test below starts its drag with two pixels
    // on one axis.
    Send(area, QEvent::MouseMove, at + QPoint(1, 1), area->mapToGlobal(at + QPoint(1, 1)), Qt::LeftButton);
    EXPECT_FALSE(strip->IsDragging());
    Send(area, QEvent::MouseButtonRelease, at + QPoint(1, 1), area->mapToGlobal(at + QPoint(1, 1)), Qt::NoButton);
    EXPECT_EQ(Series().GetActiveTile(), 0);
    EXPECT_EQ(Doc().GetCurrentSeries(), &first);
}

TEST_F(ThumbnailStripTest, DragOntoATilePutsTheSeriesThere)
{
    Start();
    CDicomSeries& first = AddSeries(1, 16, 16);
    AddSeries(1, 16, 16);
    ShowTab(1);
    CSeriesView& view = Series();
    // Two series leave tile 5 free, and it is not the first free tile, so only the drop position
    // can explain the result.
    const ViewRect r = view.GetTile(5)->m_rcTile;
    const QPoint drop = view.mapToGlobal(QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2));
    // The view must be the topmost widget at the drop point, or the release would be over
    // something else.
    ASSERT_EQ(QApplication::widgetAt(drop), &view);
    CViewThumbnail& strip = Strip();
    QWidget* area = strip.viewport();
    const QPoint at = PictureOf(strip, 0);
    Send(area, QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton);
    Send(area, QEvent::MouseMove, at + QPoint(2, 0), area->mapToGlobal(at + QPoint(2, 0)), Qt::LeftButton);
    EXPECT_TRUE(strip.IsDragging());
    // The local point lies outside the strip, as it does when Qt keeps sending moves to the widget
    // that was pressed.
    Send(area, QEvent::MouseMove, area->mapFromGlobal(drop), drop, Qt::LeftButton);
    EXPECT_TRUE(view.IsDropHover());
    Send(area, QEvent::MouseButtonRelease, area->mapFromGlobal(drop), drop, Qt::NoButton);
    EXPECT_FALSE(strip.IsDragging());
    EXPECT_FALSE(view.IsDropHover());
    EXPECT_EQ(view.GetTileSeriesId(5), first.m_nSerialNumber);
    EXPECT_EQ(view.GetActiveTile(), 5);
    EXPECT_EQ(Doc().GetCurrentSeries(), &first);
}

TEST_F(ThumbnailStripTest, DropOnTheFramesTabFillsAFreeTileWithoutDuplicate)
{
    Start();
    AddSeries(1, 16, 16);
    CDicomSeries& second = AddSeries(1, 16, 16);
    // The second series is now in no tile, and tile 1 is the first free one.
    Series().EmptyTile(1);
    ShowTab(0);
    CImageView& frames = *Frame().TabView()->ImageView();
    const QPoint drop = frames.mapToGlobal(frames.rect().center());
    ASSERT_EQ(QApplication::widgetAt(drop), &frames);
    CViewThumbnail& strip = Strip();
    QWidget* area = strip.viewport();
    // The first round fills tile 1. The second finds the series already shown and must leave tile
    // 2 empty, which reads as -1.
    for (int round = 0; round < 2; ++round) {
        const QPoint at = PictureOf(strip, 1);
        Send(area, QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton);
        Send(area, QEvent::MouseMove, at + QPoint(0, 5), area->mapToGlobal(at + QPoint(0, 5)), Qt::LeftButton);
        Send(area, QEvent::MouseButtonRelease, area->mapFromGlobal(drop), drop, Qt::NoButton);
    }
    EXPECT_EQ(Series().GetTileSeriesId(1), second.m_nSerialNumber);
    EXPECT_EQ(Series().GetTileSeriesId(2), -1);
}

TEST_F(ThumbnailStripTest, DoubleClickShowsTheSeriesInAFreeTile)
{
    Start();
    CDicomSeries& first = AddSeries(1, 16, 16);
    ShowTab(1);
    auto strip = MakeStrip();
    // The series already occupies tile 0, so its second copy goes to tile 1, unlike the repeated
    // drop on the frames tab.
    QTest::mouseDClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier, PictureOf(*strip, 0));
    // The series view is the active view: a duplicate is allowed.
    EXPECT_EQ(Series().GetTileSeriesId(1), first.m_nSerialNumber);
}
