// The series view: tiles holding series by id, placement in free tiles with grid growth, the
// saved assignment across grid changes, drops on the frame border, closing series, the
// context menu's commands, the tile frames' colours and the cross-reference line.
#include "TileColours.h"
#include "AppFixture.h"
#include "dialogs/CDlgTilesLayout.h"
#include "pixel/DicomFile.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/CommandIds.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <cmath>

namespace {

using viewtest::kBlue;
using viewtest::kMagenta;
// The tests drive the series view through its methods, commands and mouse clicks, and compare the
// tiles' series ids, the active tile, the document's current series and grabbed pixels. Adding a
// series places it in a free tile and makes it active and current, so the order of the additions
// decides which tile a test works on. Tile rectangles and pixels of the frame's own view are read
// only after ShowSeriesTab, when the tab has been laid out. Two tests build a view of their own to
// control its size.
const QRgb kDropYellow = qRgb(255, 255, 64);
// Differs from the drop colour only in blue, 0 against 64. The pixel tests compare exactly, so the
// two yellows are not confused.
const QRgb kLineYellow = qRgb(255, 255, 0);

class SeriesViewTest : public AppFixture {
protected:
    CSeriesView& Series() { return *Frame().TabView()->SeriesView(); }
    void ShowSeriesTab()
    {
        // Tab 1 holds the series view. Processing the events lets the layout and the first paint
        // happen before a caller reads tile rectangles.
        Frame().TabView()->setCurrentIndex(1);
        QApplication::processEvents();
    }
    QImage Grab(CSeriesView& view)
    {
        // Pending events run first so that the picture shows the latest state. The RGB32 format
        // has opaque pixels, which makes them directly comparable with qRgb values.
        QApplication::processEvents();
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    std::vector<int> ShownIds(const CSeriesView& view) const
    {
        // The ids come in tile order, with -1 for an empty tile, so one comparison covers both
        // placement and emptiness.
        std::vector<int> ids;
        for (int i = 0; i < view.Layout().TileCount(); ++i)
            ids.push_back(view.GetTileSeriesId(i));
        return ids;
    }
    static QPoint Centre(const CSeriesView& view, int tile)
    {
        const ViewRect& r = view.GetTile(tile)->m_rcTile;
        return QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
    }
};

} // namespace

TEST_F(SeriesViewTest, FreshViewHasTwoByFourEmptyTilesAndNoActiveTile)
{
    Start();
    CSeriesView& view = Series();
    EXPECT_EQ(view.Layout().m_nRows, 2u);
    EXPECT_EQ(view.Layout().m_nColumns, 4u);
    // Two rows of four tiles, all empty. With nothing to empty, both emptying commands must be
    // disabled, while the cross-reference lines start switched on.
    EXPECT_EQ(ShownIds(view), std::vector<int>(8, -1));
    EXPECT_EQ(view.GetActiveTile(), -1);
    EXPECT_FALSE(Commands().State(cmd::SeriesEmptyTile).enabled);
    EXPECT_FALSE(Commands().State(cmd::SeriesEmptyAllTiles).enabled);
    EXPECT_TRUE(Commands().State(cmd::ViewCrossReferenceLines).checked);
}

TEST_F(SeriesViewTest, OpenedSeriesFillFreeTilesAndBecomeCurrent)
{
    Start();
    CDicomSeries& first = AddSeries(2, 32, 32);
    CDicomSeries& second = AddSeries(3, 40, 20);
    CSeriesView& view = Series();
    EXPECT_EQ(view.GetTileSeriesId(0), first.m_nSerialNumber);
    EXPECT_EQ(view.GetTileSeriesId(1), second.m_nSerialNumber);
    EXPECT_EQ(view.GetActiveTile(), 1);
    EXPECT_EQ(Doc().GetCurrentSeries(), &second);
    // The slot records the image size beside the series id: 40 columns by 20 rows, as passed to
    // AddSeries above.
    EXPECT_EQ(view.Slots()[1], (TileSlot{true, second.m_nSerialNumber, 40, 20}));
    // The same series again goes to the tile that shows it, not to a new one.
    view.ShowSeriesInFreeTile(&first, false);
    EXPECT_EQ(view.GetActiveTile(), 0);
    EXPECT_EQ(view.GetTileSeriesId(2), -1);
    // With true the series takes a new tile although tile 0 already shows it, so the same id may
    // stand in two tiles.
    view.ShowSeriesInFreeTile(&first, true);
    EXPECT_EQ(view.GetTileSeriesId(2), first.m_nSerialNumber);
    // A click on a tile makes its series current; the frames follow that series.
    ShowSeriesTab();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(view, 1));
    EXPECT_EQ(view.GetActiveTile(), 1);
    EXPECT_EQ(Doc().GetCurrentSeries(), &second);
    EXPECT_EQ(view.GetTileFrame(1), second.GetCurrentIndex());
}

TEST_F(SeriesViewTest, AFullGridGrowsByAColumnWhenTilesAreWiderElseByARow)
{
    Start();
    std::vector<CDicomSeries*> series;
    for (int i = 0; i < 9; ++i)
        series.push_back(&AddSeries(1, 16, 16));
    // The view divided by the 2 x 4 grid gives the tile shape. 1000 x 300 makes tiles of 250 x
    // 150, wider than high, so a column is added; 400 x 600 makes tiles of 100 x 300, so a row is
    // added.
    const struct {
        int width, height;
        unsigned rows, columns;
    } cases[] = {{1000, 300, 2, 5}, {400, 600, 3, 4}};
    for (const auto& c : cases) {
        CSeriesView view(Doc(), App(), Commands());
        view.resize(c.width, c.height);
        view.ResizeGrid(2, 4, 1);
        // Eight calls fill the grid and the ninth makes it grow. Index 8 is the first new one in
        // both grown layouts, so the last series must be found there.
        for (CDicomSeries* s : series)
            view.ShowSeriesInFreeTile(s, false);
        EXPECT_EQ(view.Layout().m_nRows, c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(view.Layout().m_nColumns, c.columns);
        EXPECT_EQ(view.GetTileSeriesId(8), series[8]->m_nSerialNumber);
        EXPECT_EQ(view.GetActiveTile(), 8);
    }
}

TEST_F(SeriesViewTest, GridGrowthStopsAtSixteenBySixteen)
{
    Start();
    CDicomSeries& series = AddSeries(1, 8, 8);
    CSeriesView view(Doc(), App(), Commands());
    view.resize(320, 320);
    view.ResizeGrid(16, 16, 1);
    // 16 x 16 gives 256 tiles. Passing true puts the one series into a new tile at every call,
    // which fills the grid without loading 256 series.
    for (int i = 0; i < 256; ++i)
        view.ShowSeriesInFreeTile(&series, true);
    // Proves that the grid is full. Otherwise the next call could find a free tile and would not
    // test the limit.
    ASSERT_EQ(view.GetTileSeriesId(255), series.m_nSerialNumber);
    view.ShowSeriesInFreeTile(&series, true);
    EXPECT_EQ(view.Layout().m_nRows, 16u);
    EXPECT_EQ(view.Layout().m_nColumns, 16u);
    EXPECT_EQ(view.Layout().TileCount(), 256);
}

TEST_F(SeriesViewTest, ShrinkingAndGrowingTheGridRestoresTheTiles)
{
    Start();
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(AddSeries(1, 16, 16).m_nSerialNumber);
    CSeriesView& view = Series();
    ASSERT_EQ(ShownIds(view), ids);
    view.ResizeGrid(1, 2, 1);
    EXPECT_EQ(ShownIds(view), (std::vector<int>{ids[0], ids[1]}));
    EXPECT_EQ(view.GetActiveTile(), 0);  // tile 7 is gone: the first used tile is active
    // Tiles 2 to 7 were not visible in the 1 x 2 grid, yet their series return to the same places.
    // Shrinking therefore must not discard the assignment of the tiles it removes.
    view.ResizeGrid(2, 4, 1);
    EXPECT_EQ(ShownIds(view), ids);
}

TEST_F(SeriesViewTest, DropsCountOnTheFrameBorderAndNowhereElse)
{
    Start();
    CDicomSeries& series = AddSeries(1, 16, 16);
    CSeriesView& view = Series();
    ShowSeriesTab();
    const ViewRect r = view.GetTile(5)->m_rcTile;
    // One pixel left of the rectangle, one pixel past its bottom right corner diagonally, and the
    // centre: all three count as tile 5.
    const struct {
        QPoint point;
        int tile;
    } cases[] = {{QPoint(r.left - 1, r.top + 5), 5}, {QPoint(r.right + 1, r.bottom + 1), 5}, {Centre(view, 5), 5}};
    for (const auto& c : cases) {
        // Emptied before each drop, so that a hit from the previous case cannot make this one
        // pass.
        view.EmptyTile(5);
        view.DropSeriesOnTile(c.point.x(), c.point.y(), &series);
        EXPECT_EQ(view.GetTileSeriesId(c.tile), series.m_nSerialNumber) << c.point.x() << "," << c.point.y();
    }
    // Two pixels outside the rectangle is the next tile's frame or no tile at all.
    view.EmptyTile(5);
    EXPECT_NE(view.TileUnderPoint(r.left - 2, r.top + 5), 5);
    view.DropSeriesOnTile(-50, -50, &series);
    EXPECT_EQ(view.GetTileSeriesId(5), -1);
}

TEST_F(SeriesViewTest, ClosingTheActiveSeriesActivatesTheFirstUsedTile)
{
    Start();
    CDicomSeries& first = AddSeries(1, 16, 16);
    AddSeries(1, 16, 16);
    // Kept as an id rather than an index, because closing another series can shift the positions
    // in the document. The index is looked up only at the moment of closing.
    const int third = AddSeries(1, 16, 16).m_nSerialNumber;
    CSeriesView& view = Series();
    view.ShowSeriesInFreeTile(&first, false);  // tile 0 active again
    ASSERT_EQ(view.GetActiveTile(), 0);
    // Closes the current series, which is the one in tile 0. The tile becomes empty, and the first
    // tile still in use, tile 1, takes over as active and supplies the current series.
    Commands().Run(cmd::FileClose);
    EXPECT_EQ(view.GetTileSeriesId(0), -1);
    EXPECT_EQ(view.GetActiveTile(), 1);
    ASSERT_NE(Doc().GetCurrentSeries(), nullptr);
    EXPECT_EQ(Doc().GetCurrentSeries()->m_nSerialNumber, view.GetTileSeriesId(1));
    // Closing a series that is not shown active keeps the active tile and its series.
    Doc().CloseSeries(Doc().IndexOfSeriesId(third));
    EXPECT_EQ(view.GetActiveTile(), 1);
    EXPECT_EQ(Doc().GetCurrentSeries()->m_nSerialNumber, view.GetTileSeriesId(1));
    // Closes the last series left, so the view must end with eight empty tiles and the document
    // without a current series.
    Commands().Run(cmd::FileClose);
    EXPECT_EQ(Doc().GetCurrentSeries(), nullptr);
    EXPECT_EQ(ShownIds(view), std::vector<int>(8, -1));
}

TEST_F(SeriesViewTest, ContextMenuCommandsEmptyAndCloseTiles)
{
    Start();
    CDicomSeries& first = AddSeries(1, 16, 16);
    CDicomSeries& second = AddSeries(1, 16, 16);
    CSeriesView& view = Series();
    ShowSeriesTab();
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, Centre(view, 0));
    ASSERT_NE(view.ContextMenu(), nullptr);
    QStringList texts;
    // A separator would add an empty text, so the comparison also shows that the menu has none.
    // The texts are compared with their mnemonic marks and spacing.
    for (QAction* action : view.ContextMenu()->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"&Empty Tile", "E&mpty All Tiles", "&Send Series  To Tile...", "&Load Series...", "&Close Series"}));
    // An open popup would receive the following mouse input, so it is hidden before the test goes
    // on. The commands run afterwards still act on the tile chosen by the click.
    view.ContextMenu()->hide();
    EXPECT_EQ(view.DropPoint(), Centre(view, 0));
    EXPECT_EQ(view.GetActiveTile(), 0);  // the right click chose the tile
    EXPECT_EQ(Doc().GetCurrentSeries(), &first);
    EXPECT_TRUE(Commands().Run(cmd::SeriesEmptyTile));
    EXPECT_EQ(view.GetTileSeriesId(0), -1);
    EXPECT_EQ(view.GetActiveTile(), 1);
    EXPECT_EQ(Doc().GetCurrentSeries(), &second);
    EXPECT_EQ(Doc().GetSeriesCount(), 2);  // emptied, not closed
    // Acts on the second series, which became active when tile 0 was emptied. The first one is
    // still in the document and can be placed again below.
    EXPECT_TRUE(Commands().Run(cmd::SeriesCloseSeries));
    EXPECT_EQ(Doc().GetSeriesCount(), 1);
    view.ShowSeriesInFreeTile(&first, false);
    EXPECT_TRUE(Commands().Run(cmd::SeriesEmptyAllTiles));
    EXPECT_EQ(ShownIds(view), std::vector<int>(8, -1));
    EXPECT_EQ(Doc().GetCurrentSeries(), nullptr);
    EXPECT_FALSE(Commands().State(cmd::SeriesEmptyAllTiles).enabled);
}

TEST_F(SeriesViewTest, TileFramesShowActiveOtherAndDropHover)
{
    Start();
    AddSeries(1, 16, 16);
    AddSeries(1, 16, 16);
    CSeriesView& view = Series();
    ShowSeriesTab();
    auto frameAt = [&](const QImage& shot, int tile) {
        const ViewRect& r = view.GetTile(tile)->m_rcTile;
        // Two pixels left of the tile's rectangle at half height, which lies on the drawn frame
        // and not on the image.
        return shot.pixel(r.left - 2, r.top + r.Height() / 2);
    };
    QImage shot = Grab(view);
    // Tile 1 is active because its series was added last. Tile 0 holds a series and tile 2 is
    // empty, yet both have the same colour: only being active makes the difference here.
    EXPECT_EQ(frameAt(shot, 0), kBlue);
    EXPECT_EQ(frameAt(shot, 1), kMagenta);
    EXPECT_EQ(frameAt(shot, 2), kBlue);
    view.SetDropHover(true, Centre(view, 2));
    shot = Grab(view);
    EXPECT_EQ(frameAt(shot, 2), kDropYellow);
    view.SetDropHover(true, Centre(view, 1));
    EXPECT_EQ(frameAt(Grab(view), 1), kDropYellow);  // the hover wins over the active colour
    view.SetDropHover(false, QPoint());
}

namespace {

// The row of the shown image (position, row and column directions, spacing 1) where the plane
// through a point with a normal cuts the image's column c.
double CutRow(const double shownPosition[3], const double shownRow[3], const double shownColumn[3], int c,
              const double planePoint[3], const double normal[3])
{
    // (P0 + c R + r C - Q) . n = 0
    double base = 0, perRow = 0;
    // base is the offset of row 0 from the plane measured along the normal, and perRow is how much
    // that offset changes with each row down.
    for (int k = 0; k < 3; ++k) {
        base += (shownPosition[k] + c * shownRow[k] - planePoint[k]) * normal[k];
        perRow += shownColumn[k] * normal[k];
    }
    // The offset is zero at the wanted row. With base = 30 - 5 = 25 and perRow = -1 the result is
    // 25. The planes must not be parallel, as perRow would then be 0.
    return -base / perRow;
}

} // namespace

TEST_F(SeriesViewTest, CrossReferenceLineLiesWhereTheCurrentSliceCutsTheTile)
{
    Start();
    seriesondisk::CtSeries axial;
    axial.seriesUid = "1.2.3.4.6.1";
    seriesondisk::CtSeries sagittal;
    sagittal.seriesUid = "1.2.3.4.6.2";
    // Six direction cosines separated by backslashes: the first three point along a row, here +y,
    // the last three down a column, here -z.
    sagittal.orientation = "0\\1\\0\\0\\0\\-1";
    CDicomSeries& shown = AddSeries(40, 64, 48, sagittal);
    // Added last, so it is the current series and supplies the cutting plane, while the sagittal
    // series stays in tile 0 and receives the line.
    CDicomSeries& cutting = AddSeries(10, 64, 48, axial);
    shown.SetCurrentIndex(30);
    cutting.SetCurrentIndex(5);
    CSeriesView& view = Series();
    ShowSeriesTab();
    ASSERT_EQ(Doc().GetCurrentSeries(), &cutting);
    // Expected from the files: slice 5 of the axial series is the plane z = 5 (normal z); the
    // sagittal slice 30 has its first pixel at (0, 0, 30), rows along y, columns along -z.
    const double position[3] = {0, 0, 30}, row[3] = {0, 1, 0}, column[3] = {0, 0, -1};
    const double planePoint[3] = {0, 0, 5}, normal[3] = {0, 0, 1};
    // The column makes no difference to the result: the row direction has no z component, so the
    // cut is at the same row in every column and the line is horizontal.
    const double cut = CutRow(position, row, column, 10, planePoint, normal);
    ASSERT_DOUBLE_EQ(cut, 25.0);
    // The checked span is columns 0 to 47 of the 64, as many pixels as the axial slice has rows.
    // Both ends are then turned into view positions in place.
    int x0 = 0, y0 = static_cast<int>(cut), x1 = 47, y1 = y0;
    view.ImageToScreen(0, x0, y0);
    view.ImageToScreen(0, x1, y1);
    QImage shot = Grab(view);
    int yellow = 0;
    // The two end pixels are left out, and every pixel strictly between them must be yellow. The
    // checks three pixels above and below make sure that this is a line and not a filled area.
    for (int x = x0 + 1; x < x1; ++x)
        yellow += shot.pixel(x, y0) == kLineYellow;
    EXPECT_EQ(yellow, x1 - x0 - 1);
    EXPECT_NE(shot.pixel((x0 + x1) / 2, y0 - 3), kLineYellow);
    EXPECT_NE(shot.pixel((x0 + x1) / 2, y0 + 3), kLineYellow);
    // Off: no line.
    Commands().Run(cmd::ViewCrossReferenceLines);
    EXPECT_FALSE(Commands().State(cmd::ViewCrossReferenceLines).checked);
    shot = Grab(view);
    EXPECT_NE(shot.pixel((x0 + x1) / 2, y0), kLineYellow);
}

TEST_F(SeriesViewTest, ParallelSeriesShowNoCrossReferenceLine)
{
    Start();
    seriesondisk::CtSeries other;
    other.seriesUid = "1.2.3.4.6.3";
    CDicomSeries& shown = AddSeries(10, 64, 48);
    AddSeries(10, 64, 48, other);
    CSeriesView& view = Series();
    ShowSeriesTab();
    // The line belongs in tiles other than the current one, so the searched tile must not hold the
    // current series.
    ASSERT_NE(Doc().GetCurrentSeries(), &shown);
    const QImage shot = Grab(view);
    const ViewRect& dest = view.GetTile(0)->m_rcDest;
    int yellow = 0;
    // Searches the whole image area rather than one row, since no position can be predicted for a
    // line that must not exist.
    for (int y = dest.top; y < dest.bottom; ++y)
        for (int x = dest.left; x < dest.right; ++x)
            yellow += shot.pixel(x, y) == kLineYellow;
    EXPECT_EQ(yellow, 0);
}

TEST_F(SeriesViewTest, SynchronizeFieldOfViewCopiesZoomAndPanOrScalesByTheFitZooms)
{
    Start();
    EXPECT_FALSE(Commands().State(cmd::ViewSynchronizeFieldOfView).enabled);
    CDicomSeries& first = AddSeries(1, 64, 64);
    AddSeries(1, 64, 64);
    AddSeries(1, 32, 32);
    CSeriesView& view = Series();
    ShowSeriesTab();
    view.ShowSeriesInFreeTile(&first, false);
    ASSERT_EQ(view.GetActiveTile(), 0);
    // Three times the fit zoom plus a pan gives tile 0 a zoom and a source rectangle that the
    // other tiles do not have yet.
    view.SetTileZoom(view.FitZoom(0) * 3, 0, false);
    view.PanTile(0, 5, 7);
    // A copy made before the command, so that the expected values cannot change with the tiles.
    const TileState source = *view.GetTile(0);
    ASSERT_TRUE(Commands().Run(cmd::ViewSynchronizeFieldOfView));
    EXPECT_DOUBLE_EQ(view.GetTile(1)->Zoom(), source.Zoom());
    EXPECT_EQ(view.GetTile(1)->m_rcSource, source.m_rcSource);
    // Tile 1 has the same image size and takes over zoom and source rectangle. The 32 x 32 image
    // is scaled by the ratio of the fit zooms instead: with the source at 3 times its own fit,
    // tile 2 also ends at 3 times its own.
    EXPECT_DOUBLE_EQ(view.GetTile(2)->Zoom(), view.FitZoom(2) / view.FitZoom(0) * source.Zoom());
}

TEST_F(SeriesViewTest, SeriesPlacedWhileTheTabIsHiddenAreFittedWhenItShows)
{
    Start();
    AddSeries(1, 64, 64);  // the Frames tab is shown
    // The series was placed while this tab was hidden, so the fit must follow the size the view
    // gets when it is shown.
    ShowSeriesTab();
    CSeriesView& view = Series();
    const TileState* tile = view.GetTile(0);
    EXPECT_DOUBLE_EQ(tile->Zoom(), view.FitZoom(0));
    EXPECT_GT(tile->m_rcDest.Width(), 64);  // enlarged to the tile, as the fit does
}

TEST_F(SeriesViewTest, SendSeriesToTileMovesTheRightClickedTilesSeries)
{
    Start();
    const int firstId = AddSeries(1, 16, 16).m_nSerialNumber;
    const int secondId = AddSeries(1, 16, 16).m_nSerialNumber;
    CSeriesView& view = Series();
    ShowSeriesTab();
    // The right click makes tile 0 the source of the move; the command itself takes no tile.
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, Centre(view, 0));
    ASSERT_NE(view.ContextMenu(), nullptr);
    view.ContextMenu()->hide();
    ASSERT_TRUE(Commands().State(cmd::SeriesSendToTile).enabled);

    RecordingPrompter prompter;
    std::vector<int> highlighted;
    // Stands in for the user while the modal dialog would be open. The cast to a reference throws
    // if a different dialog arrives, so a wrong one cannot pass unnoticed.
    prompter.modal = [&](QDialog& dialog) {
        auto& select = dynamic_cast<CDlgSelectTile&>(dialog);
        EXPECT_TRUE(select.InitDialog());
        EXPECT_EQ(select.windowTitle(), QStringLiteral("Select Tile"));
        highlighted.push_back(view.HighlightTile());
        select.Tiles()->setCurrentIndex(5);  // "   6": the sixth tile, picked as a user does
        // setCurrentIndex does not emit activated, which QComboBox sends only for a choice by the
        // user, so the signal is emitted by hand.
        Q_EMIT select.Tiles()->activated(5);
        highlighted.push_back(view.HighlightTile());
        select.accept();
        return IDOK;
    };
    {
        ScopedPrompter scope(prompter);
        ASSERT_TRUE(Commands().Run(cmd::SeriesSendToTile));
    }
    EXPECT_EQ(highlighted, (std::vector<int>{0, 5})) << "the chosen tile is marked while the dialog is open";
    EXPECT_EQ(view.HighlightTile(), -1);
    // Moved, not copied: tile 0 is empty, tile 5 shows the series and is active; tile 1 kept its own.
    EXPECT_EQ(view.GetTileSeriesId(0), -1);
    EXPECT_EQ(view.GetTileSeriesId(5), firstId);
    EXPECT_EQ(view.GetTileSeriesId(1), secondId);
    EXPECT_EQ(view.GetActiveTile(), 5);

    // Cancel moves nothing.
    prompter.modal = [](QDialog&) { return IDCANCEL; };
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, Centre(view, 1));
    view.ContextMenu()->hide();
    {
        ScopedPrompter scope(prompter);
        ASSERT_TRUE(Commands().Run(cmd::SeriesSendToTile));
    }
    EXPECT_EQ(view.GetTileSeriesId(1), secondId);
    EXPECT_EQ(view.HighlightTile(), -1);
}

TEST_F(SeriesViewTest, AnnotationsAreDrawnInTheTileOfTheirSeries)
{
    Start();
    CDicomSeries& marked = AddSeries(1, 64, 48);
    AddSeries(1, 64, 48);
    CSeriesView& view = Series();
    ShowSeriesTab();
    ASSERT_EQ(view.GetActiveTile(), 1);  // the arrow's tile is not the active one
    CAnnotationItem* arrow = marked.GetCurrentFrame()->m_Annotations.CreateArrowAnnotation(8, 30, 56, 30);
    ASSERT_NE(arrow, nullptr);
    arrow->SetColour(0xFF0080);
    // The annotation colour has red in its high byte: 0xFF0080 is red 255, green 0 and blue 128.
    const QRgb colour = qRgb(255, 0, 128);
    auto onLine = [&](const QImage& shot, int tile) {
        // Columns 20 to 44 lie well within the arrow from 8 to 56, away from both ends, so only
        // the shaft is sampled. The pair gives the matching pixels and the number examined, which
        // must be equal when the line is drawn.
        int x0 = 20, y = 30, x1 = 44, y1 = 30, on = 0;
        view.ImageToScreen(tile, x0, y);
        view.ImageToScreen(tile, x1, y1);
        for (int x = x0; x <= x1; ++x)
            on += shot.pixel(x, y) == colour;
        return std::pair(on, x1 - x0 + 1);
    };
    QImage shot = Grab(view);
    const auto [drawn, length] = onLine(shot, 0);
    EXPECT_EQ(drawn, length);
    EXPECT_EQ(onLine(shot, 1).first, 0) << "the other series has no arrow";
    // Texts and arrows hidden: gone.
    App().m_bShowTextsAndArrows = false;
    EXPECT_EQ(onLine(Grab(view), 0).first, 0);
}

TEST_F(SeriesViewTest, RightClicksOnAnnotationsAndRoisLeaveTheTileMenuClosed)
{
    Start();
    CDicomSeries& series = AddSeries(1, 64, 48);
    CSeriesView& view = Series();
    ShowSeriesTab();
    CDicomFrame& frame = *series.GetCurrentFrame();
    frame.m_Annotations.CreateArrowAnnotation(8, 10, 40, 10)->UpdateArrowHead(10);  // as stored arrows
    frame.m_Annotations.CreateAngleAnnotation(50, 40, 60, 40, 50, 30);
    series.AddRoiStatistics(10, 25, 20, 15, true);  // (10, 25) to (30, 40)
    ASSERT_EQ(frame.m_Statistics.size(), 1u);
    // The near misses are small offsets: (42, 12) is 2 pixels away in each direction from the
    // arrow's end at (40, 10), about 2.8 in all, and (31, 41) is one pixel diagonally off the
    // ROI's corner at (30, 40). (20, 45) is 5 pixels below the ROI and must reach the tile menu.
    const struct {
        QPoint image;
        bool menu;
        const char* what;
    } cases[] = {
        {{24, 10}, false, "on the arrow"},
        {{42, 12}, false, "within 3 pixels of the arrow's end"},
        {{50, 40}, false, "on the angle's vertex"},
        {{20, 32}, false, "inside the ROI"},
        {{31, 41}, false, "on the ROI's corner handle"},
        {{56, 12}, true, "on nothing"},
        {{20, 45}, true, "below the ROI's handles"},
    };
    for (const auto& c : cases) {
        int x = c.image.x(), y = c.image.y();
        view.ImageToScreen(0, x, y);
        // A drop point elsewhere tells whether this click set it.
        view.SetDropHover(false, QPoint(-1, -1));
        QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(x, y));
        // The menu may not exist until a click has opened it, so the pointer is tested before its
        // visibility.
        const bool shown = view.ContextMenu() && view.ContextMenu()->isVisible();
        EXPECT_EQ(shown, c.menu) << c.what;
        EXPECT_EQ(view.DropPoint() == QPoint(x, y), c.menu) << c.what;
        if (view.ContextMenu())
            view.ContextMenu()->hide();
        QApplication::processEvents();
        // Popups can be nested, so they are closed until none is active. One left open would take
        // the next case's click.
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();  // an item's own menu
    }
}

TEST_F(SeriesViewTest, FramesDecodedOnDemandForSeveralTilesShowAsDecodedOnes)
{
    Start();
    // The same files as a series decoded at load and as three decoded on demand, whose frames
    // are built side by side when the tiles are painted.
    const QStringList paths = seriesondisk::WriteCtSeries(TempPath(QStringLiteral("shared")), seriesondisk::CtSeries{5, 64, 48});
    std::vector<CDicomSeries*> shown;
    for (int i = 0; i < 4; ++i) {
        auto series = std::make_unique<CDicomSeries>();
        // Series 0 is decoded at load and serves as the reference; series 1 to 3 decode on demand.
        series->m_bOnDemand = i > 0;
        ASSERT_TRUE(series->LoadFiles(paths));
        shown.push_back(series.get());
        Doc().AddLoadedSeries(std::move(series), QStringLiteral("test"), QString());
    }
    CSeriesView& view = Series();
    ShowSeriesTab();
    // Two different frames, so that the second round again starts with an undecoded frame and not
    // with the result of the first.
    for (int frame : {3, 1}) {
        for (CDicomSeries* series : shown)
            series->SetCurrentIndex(frame);
        // Without this the comparison would prove little: the bitmap found after the grab must
        // have been built by that paint.
        ASSERT_EQ(shown[1]->GetFrame(frame)->GetDisplayBitmap(), nullptr) << "not decoded before the paint";
        const QImage shot = Grab(view);
        const QImage* expected = shown[0]->GetFrame(frame)->GetDisplayBitmap();
        ASSERT_NE(expected, nullptr);
        for (int tile = 1; tile < 4; ++tile) {
            const QImage* built = shown[size_t(tile)]->GetFrame(frame)->GetDisplayBitmap();
            ASSERT_NE(built, nullptr) << "tile " << tile;
            // Compares the images' contents, so a frame built during painting must match the one
            // decoded at load pixel for pixel.
            EXPECT_EQ(*built, *expected) << "tile " << tile << ", frame " << frame;
            // And the tile shows it: the image's top-left pixel at the destination's corner.
            const ViewRect& r = view.GetTile(tile)->m_rcDest;
            const QColor pixel = expected->pixelColor(0, 0);
            EXPECT_EQ(shot.pixel(r.left, r.top), pixel.rgb()) << "tile " << tile;
        }
    }
}
