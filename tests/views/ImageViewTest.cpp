// The image view over real CT series written to disk: what a paint shows (background, the
// display bitmap at the fit geometry, tile borders, corner texts), keys and wheel moving frames
// with the status bar following, the level-window drag, digits applying presets, and the
// coordinate rules.
#include "TileColours.h"
#include "AppFixture.h"
#include "pixel/DicomFile.h"
#include "render/CornerTexts.h"
#include "series/DicomSeries.h"
#include "SeriesOnDisk.h"
#include "ui/CommandIds.h"
#include "ui/UserOptions.h"

#include <QLabel>
#include <QSlider>
#include <QTest>

namespace {

// qRgb sets alpha to 255, which is also what pixels of the RGB32 image from Grab carry, so the two
// compare equal directly.
const QRgb kBackground = qRgb(0x50, 0x50, 0x50);
using viewtest::kBlue;
using viewtest::kMagenta;

class ImageViewTest : public AppFixture {
protected:
    // The display level of a Hounsfield value through a linear window, clamped.
    static int Level(int value, int centre, int width)
    {
        // For 40/400 the low end is -160: a value of 40 gives 200 x 255 / 400 = 127.5, truncated
        // to 127; values below -160 give 0 and values above 240 give 255.
        const double low = centre - width / 2.0;
        // The lower limit of 1 keeps a zero width from dividing by zero.
        return std::clamp(static_cast<int>((value - low) * 255.0 / std::max(1, width)), 0, 255);
    }
    // The level-window drag: Wmax / (100 / sensitivity x 1024) per pixel.
    static int DragStep(const CDicomSeries& series, int pixels)
    {
        // With the sensitivity of 50 written here the divisor is 2 x 1024 = 2048, so a maximum
        // width of 4096 would give 2 per pixel. The cast truncates toward zero, for negative drags
        // too.
        return static_cast<int>(pixels * (series.GetWindowWidthMax() / ((100.0 / 50) * 1024.0)));
    }

    // Pending events run first so that queued layout and repaint work is done before the picture
    // is taken. The fixed format makes pixel values comparable with qRgb constants.
    QImage Grab()
    {
        QApplication::processEvents();
        return View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void Key(int key) { QTest::keyClick(&View(), static_cast<Qt::Key>(key)); }
    int ShownNumber() { return Frame().FrameNumber()->text().toInt(); }
};

} // namespace

TEST_F(ImageViewTest, PaintShowsTheBitmapAtTheFitGeometryOnTheBackground)
{
    Start();
    CDicomSeries& series = AddSeries(3);
    App().m_bShowAnnotations = false;  // no corner texts over the pixels compared
    const QImage shot = Grab();
    const QImage* bitmap = series.GetFrameBitmap(0, false);
    ASSERT_NE(bitmap, nullptr);
    const TileState* tile = View().GetTile(0);
    ASSERT_NE(tile, nullptr);
    // Fitted to the tile (small images are enlarged), centred horizontally, filling the height.
    const double zoom = View().FitZoom(0);
    EXPECT_DOUBLE_EQ(tile->Zoom(), zoom);
    EXPECT_EQ(tile->m_rcDest.Width(), int(200 * zoom + 0.5));
    // The source rectangle names the last column and row, not one past them: 200 x 150 pixels end
    // at 199 and 149.
    EXPECT_EQ(tile->m_rcSource, (ViewRect{0, 0, 199, 149}));
    EXPECT_EQ(shot.pixel(1, 1), kBackground);
    EXPECT_EQ(shot.pixel(tile->m_rcDest.left - 3, tile->m_rcDest.top + 10), kBackground);
    EXPECT_EQ(shot.pixel(tile->m_rcDest.right + 2, tile->m_rcDest.top + 10), kBackground);
    // At the centre of each image pixel the scaled picture shows that pixel's display level.
    const double sx = double(tile->m_rcDest.Width()) / 200, sy = double(tile->m_rcDest.Height()) / 150;
    int mismatches = 0;
    // Steps of 7 rows and 5 columns sample 22 x 40 = 880 pixels spread over the whole image.
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 200; x += 5) {
            const int level = qRed(bitmap->pixel(x, y));
            // The display bitmap maps the decoded frame through its window (40/400).
            EXPECT_LE(std::abs(level - Level(seriesondisk::Hounsfield(x, y, 0), 40, 400)), 1) << x << "," << y;
            // Where the ramp wraps, interpolation blends very different neighbours: skip.
            bool smooth = true;
            // A pixel counts as smooth when its whole 3 x 3 neighbourhood is within 6 levels of
            // it. The neighbours come from the formula, not the bitmap, so x - 1 at column 0 reads
            // nothing out of range.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    smooth = smooth && std::abs(Level(seriesondisk::Hounsfield(x + dx, y + dy, 0), 40, 400) - level) <= 6;
            if (!smooth)
                continue;
            // The added 0.5 aims at the middle of the enlarged pixel: at a scale of 4, column 10
            // covers offsets 40 to 43 and int(10.5 x 4) = 42 lands inside.
            const QRgb shown = shot.pixel(tile->m_rcDest.left + int((x + 0.5) * sx), tile->m_rcDest.top + int((y + 0.5) * sy));
            // Interpolation may shift a level by up to 3. Red and blue must agree because the
            // picture is grey.
            if (std::abs(qRed(shown) - level) > 3 || qRed(shown) != qBlue(shown))
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    // One tile: no border.
    EXPECT_EQ(shot.pixel(tile->m_rcTile.left - 2, tile->m_rcTile.top + 20), kBackground);
}

TEST_F(ImageViewTest, GridFramesTilesBlueAndTheCurrentOneMagenta)
{
    Start();
    AddSeries(3);
    // Four tiles for three frames: the last tile has no frame, which is the case checked at the
    // end.
    View().SetTileGrid(2, 2, 1);
    ASSERT_EQ(View().Layout().TileCount(), 4);
    Key(Qt::Key_Right);  // frame 1 is current: tile 1
    const QImage shot = Grab();
    auto borderAt = [&](int tile) {
        // Samples two pixels outside the tile's rectangle, where the border is drawn, at half
        // height to stay away from the corners.
        const ViewRect& r = View().GetTile(tile)->m_rcTile;
        return shot.pixel(r.left - 2, r.top + r.Height() / 2);
    };
    EXPECT_EQ(borderAt(0), kBlue);
    EXPECT_EQ(borderAt(1), kMagenta);
    EXPECT_EQ(borderAt(2), kBlue);
    EXPECT_EQ(borderAt(3), kBlue);  // past the last frame: border only
    const ViewRect& empty = View().GetTile(3)->m_rcTile;
    EXPECT_EQ(shot.pixel(empty.left + empty.Width() / 2, empty.top + empty.Height() / 2), kBackground);
}

TEST_F(ImageViewTest, KeysAndWheelMoveFramesAndTheStatusFollows)
{
    Start();
    CDicomSeries& series = AddSeries(10, 32, 32);
    EXPECT_EQ(Frame().FrameSlider()->maximum(), 9);
    // Each step starts from the frame the previous one left. Right at the last frame stays at 9,
    // Page Down goes from 0 to 9 and Up goes from 9 back to 0.
    const struct {
        int key;
        int expected;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_End, 9},
                 {Qt::Key_Right, 9}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, 9}, {Qt::Key_Up, 0}};
    for (const auto& step : steps) {
        Key(step.key);
        EXPECT_EQ(series.GetCurrentIndex(), step.expected) << step.key;
        EXPECT_EQ(Frame().FrameSlider()->value(), step.expected);
        EXPECT_EQ(ShownNumber(), step.expected);
    }
    const QPoint centre = View().rect().center();
    // An angle delta of -120 is one notch toward the user, which moves one frame forward, here
    // from 0 to 1.
    QWheelEvent towardUser(centre, View().mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
    QApplication::sendEvent(&View(), &towardUser);
    EXPECT_EQ(series.GetCurrentIndex(), 1);
    EXPECT_EQ(Frame().FrameSlider()->value(), 1);
    // The opposite direction: moving the slider must change the series' current frame and the
    // number shown.
    Frame().FrameSlider()->setValue(6);
    EXPECT_EQ(series.GetCurrentIndex(), 6);
    EXPECT_EQ(ShownNumber(), 6);
}

TEST_F(ImageViewTest, LevelWindowDragPreviewsThenApplies)
{
    Start();
    CDicomSeries& series = AddSeries(4);
    // The tool has to be current before the press, since the left button acts with the current
    // tool.
    ASSERT_TRUE(Commands().Run(cmd::ToolsLevelWindow));
    const TileState* tile = View().GetTile(0);
    const QPoint start(tile->m_rcDest.left + 50, tile->m_rcDest.top + 50);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&View(), start + QPoint(10, 5));
    // Only the current frame changes while dragging.
    ASSERT_GT(DragStep(series, 10), 0);
    // Horizontal movement changes the width and vertical movement the centre: 10 pixels right
    // widen the window and 5 pixels down raise the centre.
    EXPECT_EQ(series.GetWindowWidth(0), 400 + DragStep(series, 10));
    EXPECT_EQ(series.GetWindowCenter(0), 40 + DragStep(series, 5));
    EXPECT_EQ(series.GetWindowWidth(1), 400);
    EXPECT_EQ(series.GetWindowCenter(1), 40);
    // Far enough left to push the width below 1 for a maximum width of 164 or more: 5000 x 164 /
    // 2048 is just over 400. The ASSERT_LT below confirms this for the series in use.
    const int far = -5000;
    // No move is sent first, so the release position itself must count. It is still 5 pixels below
    // the start, which leaves the expected centre unchanged while the width hits its limit.
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, start + QPoint(far, 5));
    ASSERT_LT(400 + DragStep(series, far), 1);
    EXPECT_EQ(series.GetWindowWidth(0), 1);  // never below 1
    EXPECT_EQ(series.GetWindowWidth(3), 1);  // the window goes to the frame range
    EXPECT_EQ(series.GetWindowCenter(3), 40 + DragStep(series, 5));
}

TEST_F(ImageViewTest, DigitsApplyPresetsAndZeroTheDefault)
{
    Start();
    CDicomSeries& series = AddSeries(2);
    // Presets are checked on frame 0 and on frame 1, because a preset must reach the whole series
    // and not just the frame shown.
    QTest::keyClicks(&View(), QStringLiteral("2"));
    EXPECT_EQ(series.GetWindowCenter(0), -500);
    EXPECT_EQ(series.GetWindowWidth(1), 1500);
    QTest::keyClicks(&View(), QStringLiteral("9"));
    EXPECT_EQ(series.GetWindowCenter(1), 80);
    EXPECT_EQ(series.GetWindowWidth(1), 190);
    QTest::keyClicks(&View(), QStringLiteral("0"));
    EXPECT_EQ(series.GetWindowCenter(0), 40);
    EXPECT_EQ(series.GetWindowWidth(0), 400);
    // Letters choose the mouse tool; one is sent in lower case and one in upper case.
    QTest::keyClicks(&View(), QStringLiteral("w"));
    EXPECT_EQ(App().m_nMouseTool, ToolLevelWindow);
    QTest::keyClicks(&View(), QStringLiteral("P"));
    EXPECT_EQ(App().m_nMouseTool, ToolPan);
}

TEST_F(ImageViewTest, ZoomCommandsAndCoordinates)
{
    Start();
    AddSeries(1, 512, 512);
    View().resize(804, 604);
    // The resize alone is not relied on: layout and fit are recomputed here so that the numbers
    // below follow from 804 x 604.
    View().UpdateLayoutAndFit();
    const TileState* tile = View().GetTile(0);
    EXPECT_EQ(tile->m_rcTile, (ViewRect{4, 4, 800, 600}));
    // Fit On Screen enlarges: trunc((596 - 4) x 1000 / 512) / 1000.
    EXPECT_DOUBLE_EQ(View().GetTileZoom(0), 1.156);
    // Counting both edge pixels, the tile spans 797 x 597 (4 to 800, 4 to 600): 797 / 512 = 1.5566
    // and 597 / 512 = 1.1660, cut to three decimals.
    EXPECT_DOUBLE_EQ(View().FitWidthZoom(0), 1.556);
    EXPECT_DOUBLE_EQ(View().FitHeightZoom(0), 1.166);
    ASSERT_TRUE(Commands().Run(cmd::ImageActualSize));  // Actual Size
    EXPECT_DOUBLE_EQ(View().GetTileZoom(0), 1.0);
    // More steps than are needed to reach the upper limit of 8; the surplus ones must leave it
    // there.
    for (int i = 0; i < 40; ++i)
        Commands().Run(cmd::ImageZoomIn);  // Zoom In
    EXPECT_DOUBLE_EQ(View().GetTileZoom(0), 8.0);
    for (int i = 0; i < 60; ++i)
        Commands().Run(cmd::ImageZoomOut);  // Zoom Out
    // Compared with a tolerance because many small steps add up rounding errors on the way down to
    // the lower limit.
    EXPECT_NEAR(View().GetTileZoom(0), 0.2, 1e-9);
    ASSERT_TRUE(Commands().Run(cmd::ImageActualSize));
    int x = 100, y = 50;
    View().ImageToScreen(0, x, y);
    // At zoom 1 the whole image fits in the tile, so the source starts at column 0 and the screen
    // position is just the offset into the destination rectangle.
    EXPECT_EQ(x, 100 + tile->m_rcDest.left);
    View().ScreenToImage(0, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    // A point on the tile border is outside for the tile lookup.
    EXPECT_EQ(View().TileFromPoint(4, 300), -1);
    // The tile's left edge is 4, so 5 is the first column that belongs to it.
    EXPECT_EQ(View().TileFromPoint(5, 300), 0);
}

TEST_F(ImageViewTest, RefreshKeepsTheCurrentFrameInsideTheTiles)
{
    Start();
    CDicomSeries& series = AddSeries(10, 16, 16);
    View().SetTileGrid(2, 2, 1);
    // Four frames are visible at a time and the view scrolls only as far as needed: frame 5 shows
    // 2 to 5 and frame 9 shows 6 to 9, while going back to 4 makes it the first tile. The order
    // matters, as each move starts from the previous position.
    const struct {
        int frame;
        int first;
    } moves[] = {{3, 0}, {5, 2}, {9, 6}, {4, 4}, {0, 0}};
    for (const auto& move : moves) {
        Doc().SetCurrentFrame(move.frame);
        Doc().RefreshImageViews();
        EXPECT_EQ(series.GetCurrentIndex(), move.frame);
        EXPECT_EQ(View().Layout().m_nFirstItem, move.first) << move.frame;
    }
}

TEST_F(ImageViewTest, ClosingAnEarlierSeriesKeepsTheCurrentOne)
{
    Start();
    AddSeries(2);
    AddSeries(3);
    CDicomSeries& third = AddSeries(4);
    ASSERT_EQ(Doc().GetCurrentSeries(), &third);
    // Removing the first series shifts the positions of those behind it, so the current series
    // must be followed by identity and not by index.
    Doc().CloseSeries(0);
    EXPECT_EQ(Doc().GetSeriesCount(), 2);
    EXPECT_EQ(Doc().GetCurrentSeries(), &third);
    EXPECT_EQ(Frame().FrameSlider()->maximum(), 3);
}

TEST_F(ImageViewTest, ClosesDuringAPumpedLoopWaitForItsEnd)
{
    Start();
    CDicomSeries& first = AddSeries(2);
    // Kept by value because the series is destroyed when the scope ends; after that only the
    // number may be used, not the reference.
    const int firstId = first.m_nSerialNumber;
    {
        // While this scope lives, closing a series or the frame is only remembered. Its destructor
        // at the end of the block lets both closes happen, so code running inside the loop never
        // loses its series.
        COrvekDicomDoc::PumpScope loop(Doc());
        Doc().CloseCurrentSeries();
        Frame().close();
        EXPECT_EQ(Doc().FindSeriesById(firstId), &first);  // still there for the loop
        EXPECT_TRUE(Frame().isVisible());
    }
    EXPECT_EQ(Doc().FindSeriesById(firstId), nullptr);
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(ImageViewTest, CornerTextsShowFrameAndWindowLine)
{
    Start();
    CDicomSeries& series = AddSeries(3, 512, 512);
    const CDicomHeader& header = *series.GetFrameFile(0);
    View().Redraw();
    const TileState* tile = View().GetTile(0);
    // Rebuilds the label font from the frame's own font size, scaled by the smaller of the fit
    // zoom and the current zoom, so that the measured line height matches what the view draws.
    const double labelZoom = std::min(View().FitZoom(0), tile->Zoom());
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(int(GetCornerTextFontSize(&header, 0) * labelZoom + 0.5));
    const QFontMetrics metrics(font);
    // Counts pixels with strong red and green and little blue. A grey image pixel has equal
    // channels and can never count, so only the text is found.
    auto yellowIn = [](const QImage& image, const QRect& band) {
        int count = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (const QRgb p = image.pixel(x, y); qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60)
                    ++count;
        return count;
    };
    // Patient line, series line, then the frame line at the top left.
    const QString line = QStringLiteral("Fr: 0, WL: 40, WW: 400");
    // The third line starts two line heights below the picture's top; the band is as wide as the
    // expected text.
    const QRect band(tile->m_rcDest.left, tile->m_rcDest.top + 2 * metrics.height(), metrics.horizontalAdvance(line),
                     metrics.height());
    QImage shot = Grab();
    EXPECT_GT(yellowIn(shot, band), 20);
    // The line follows the frame and the window: other numbers, other pixels.
    const QImage first = shot.copy(band);
    Doc().GoToNextFrame();
    EXPECT_NE(Grab().copy(band), first);
    Doc().GoToFirstFrame();
    // Returning to the first frame must give back identical pixels, which shows that the
    // differences come from the frame and the window, not from painting twice.
    EXPECT_EQ(Grab().copy(band), first);
    Doc().ApplyWindow(41, 400);
    EXPECT_NE(Grab().copy(band), first);
    App().m_bShowAnnotations = false;
    View().Redraw();
    shot = Grab();
    EXPECT_EQ(yellowIn(shot, band), 0);
}

TEST_F(ImageViewTest, ZoomWindowFillsTheTileWithTheBand)
{
    Start();
    AddSeries(1, 512, 512);
    View().resize(804, 604);
    View().UpdateLayoutAndFit();
    // At zoom 1 one screen pixel is one image pixel, so the size of the dragged band can be put
    // straight into the zoom calculation.
    ASSERT_TRUE(Commands().Run(cmd::ImageActualSize));  // zoom 1
    ASSERT_TRUE(Commands().Run(cmd::ToolsZoomWindow));
    const TileState* tile = View().GetTile(0);
    const QPoint from(tile->m_rcDest.left + 40, tile->m_rcDest.top + 30);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&View(), from + QPoint(-30, 10));  // back past the anchor: the band flips
    // The band is kept normalised: dragging 30 left and 10 down puts its left edge at the pointer
    // and its right edge at the anchor.
    EXPECT_EQ(View().RubberBand(), QRect(from + QPoint(-30, 0), from + QPoint(0, 10)));
    QTest::mouseMove(&View(), from + QPoint(199, 99));
    // The smaller of the two ratios wins, so the whole band stays visible in the tile.
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, from + QPoint(199, 99));
    // 796 / 199 = 4.0, 596 / 99 = 6.02: zoom 4.0 (two decimals, truncated).
    EXPECT_DOUBLE_EQ(View().GetTileZoom(0), 4.0);
    // A click without a drag only repaints.
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_DOUBLE_EQ(View().GetTileZoom(0), 4.0);
}

TEST_F(ImageViewTest, RightAndMiddleButtonsAndTheWheelFollowTheMouseOptions)
{
    Start();
    CDicomSeries& series = AddSeries(6, 512, 512);
    View().resize(804, 604);
    View().UpdateLayoutAndFit();
    ASSERT_TRUE(Commands().Run(cmd::ImageActualSize));
    const TileState* tile = View().GetTile(0);
    // The middle of the 512 x 512 image at zoom 1, so each gesture starts on the picture.
    const QPoint point(tile->m_rcDest.left + 256, tile->m_rcDest.top + 256);
    // Pan is current: the right button runs "RightTool1" (4, Dynamic Zoom): 50 pixels up add 1.
    QTest::mousePress(&View(), Qt::RightButton, Qt::NoModifier, point);
    QTest::mouseMove(&View(), point - QPoint(0, 50));
    QTest::mouseRelease(&View(), Qt::RightButton, Qt::NoModifier, point - QPoint(0, 50));
    EXPECT_NEAR(View().GetTileZoom(0), 2.0, 1e-9);
    // The middle button runs "MiddleTool1" (1, Level-Window).
    QTest::mousePress(&View(), Qt::MiddleButton, Qt::NoModifier, point);
    QTest::mouseMove(&View(), point + QPoint(10, 0));
    QTest::mouseRelease(&View(), Qt::MiddleButton, Qt::NoModifier, point + QPoint(10, 0));
    // The middle button must drag the level-window although Pan is still the current tool, and by
    // the same step as the left button does with that tool.
    EXPECT_EQ(series.GetWindowWidth(0), 400 + DragStep(series, 10));
    // Wheel code 1 zooms by 0.2 at the cursor.
    g_pOptions->m_nMiddleScroll1 = 1;
    QWheelEvent towardUser(QPointF(point), QPointF(View().mapToGlobal(point)), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&View(), &towardUser);
    EXPECT_NEAR(View().GetTileZoom(0), 2.2, 1e-9);
    // With this wheel code the notch zooms from 2.0 to 2.2 and must not also change the frame.
    EXPECT_EQ(series.GetCurrentIndex(), 0);
    // A negative tool code is no tool.
    g_pOptions->m_nRightTool1 = -1;
    // The same gesture that added 1 to the zoom above now has to leave it alone.
    QTest::mousePress(&View(), Qt::RightButton, Qt::NoModifier, point);
    QTest::mouseMove(&View(), point - QPoint(0, 50));
    QTest::mouseRelease(&View(), Qt::RightButton, Qt::NoModifier, point - QPoint(0, 50));
    EXPECT_NEAR(View().GetTileZoom(0), 2.2, 1e-9);
}

TEST_F(ImageViewTest, MiddleClickOnAnotherTileOnlyMovesTheFrame)
{
    Start();
    CDicomSeries& series = AddSeries(4);
    View().SetTileGrid(1, 2, 1);
    const ViewRect& second = View().GetTile(1)->m_rcTile;
    // The middle of tile 1, which shows frame 1 while frame 0 is current.
    const QPoint inside((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    QTest::mousePress(&View(), Qt::MiddleButton, Qt::NoModifier, inside);
    QTest::mouseRelease(&View(), Qt::MiddleButton, Qt::NoModifier, inside);
    EXPECT_EQ(series.GetCurrentIndex(), 1);
    EXPECT_EQ(Frame().FrameSlider()->value(), 0);  // no refresh of the status
}

TEST_F(ImageViewTest, PanFollowsThePointerInsideTheImage)
{
    Start();
    AddSeries(1, 512, 512);
    View().resize(804, 604);
    View().UpdateLayoutAndFit();
    ASSERT_TRUE(Commands().Run(cmd::ImageActualSize));  // zoom 1: the whole image is visible
    const TileState* tile = View().GetTile(0);
    // A copy, since the tile's own rectangle changes with each pan.
    const ViewRect before = tile->m_rcSource;
    const QPoint start(400, 300);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&View(), start + QPoint(30, 30));
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 30));
    EXPECT_EQ(tile->m_rcSource, before);  // nothing to pan
    View().SetTileZoom(2.0, 0, true);  // source (57, 107, 454, 404)
    // At zoom 2 the tile shows 796 / 2 = 398 columns and 596 / 2 = 298 rows, centred: (512 - 398)
    // / 2 = 57 and (512 - 298) / 2 = 107, with the last column at 57 + 397 = 454 and the last row
    // at 107 + 297 = 404.
    EXPECT_EQ(tile->m_rcSource, (ViewRect{57, 107, 454, 404}));
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&View(), start + QPoint(20, -10));  // image follows: source moves left and down
    // Screen distances are halved at zoom 2: 20 pixels right move the source 10 columns left, from
    // 57 to 47, and 10 pixels up move it 5 rows down, from 107 to 112.
    EXPECT_EQ(tile->m_rcSource, (ViewRect{47, 112, 444, 409}));
    QTest::mouseMove(&View(), start + QPoint(2000, -2000));  // kept inside the image
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, start + QPoint(2000, -2000));
    EXPECT_EQ(tile->m_rcSource.left, 0);
    EXPECT_EQ(tile->m_rcSource.bottom, 511);  // the last row, not one beyond it
}

TEST_F(ImageViewTest, SynchronisedFramesAndLevelWindowReachTheOtherSeries)
{
    Start();
    CDicomSeries& axial = AddSeries(5, 16, 16);
    seriesondisk::CtSeries sagittal;
    sagittal.seriesUid = "1.2.3.4.6.9";
    // Rows run along the patient's y axis and columns along negative z, so this series'
    // orientation labels differ from those of the other two.
    sagittal.orientation = "0\\1\\0\\0\\0\\-1";
    CDicomSeries& side = AddSeries(5, 16, 16, sagittal);
    CDicomSeries& current = AddSeries(5, 16, 16);
    ASSERT_EQ(Doc().GetCurrentSeries(), &current);
    ASSERT_TRUE(Commands().Run(cmd::ViewSynchronizedSeriesFrames));  // Synchronized Series Frames
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_EQ(current.GetCurrentIndex(), 2);
    EXPECT_EQ(axial.GetCurrentIndex(), 2);  // the same orientation labels
    EXPECT_EQ(side.GetCurrentIndex(), 0);
    // The command is a toggle: running it again switches synchronising off, so the next key moves
    // only the current series.
    ASSERT_TRUE(Commands().Run(cmd::ViewSynchronizedSeriesFrames));
    Key(Qt::Key_Right);
    EXPECT_EQ(axial.GetCurrentIndex(), 2);

    QTest::keyClicks(&View(), QStringLiteral("9"));  // 80/190 on the current series only
    EXPECT_EQ(current.GetWindowCenter(0), 80);
    EXPECT_EQ(axial.GetWindowCenter(0), 40);
    ASSERT_TRUE(Commands().Run(cmd::ViewSynchronizedSeriesLevelWindow));  // Synchronized Series Level-Window
    QTest::keyClicks(&View(), QStringLiteral("2"));
    // Unlike the frames, the window reaches the sagittal series too, whatever its orientation.
    // Checking the last frame shows that each series is changed as a whole.
    for (CDicomSeries* series : {&axial, &side, &current}) {
        EXPECT_EQ(series->GetWindowCenter(4), -500);
        EXPECT_EQ(series->GetWindowWidth(4), 1500);
    }
}
