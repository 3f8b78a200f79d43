// The selection tools driven with the mouse on the image view: the keys held at the press
// combine the shape with the mask, a polygon closes on the right button, the magic wand takes
// only the blob under the pointer while the eye dropper takes every similar pixel, and the
// marching ants run exactly while there is a selection.
#include "AppFixture.h"
#include "render/SelectionMath.h"
#include "render/TileOverlays.h"
#include "series/DicomFrame.h"
#include "ui/CommandIds.h"

#include <QTest>

namespace {

// The tests start the application, load one series, choose a tool through a command and send
// synthetic mouse events to the image view, then read the mask of the current frame. Client turns
// image pixels into view positions, Drag and the single clicks hand these to the view, and Region
// fetches the mask for the checks. The tool has to be chosen before the gesture, since the events
// carry only buttons, keys and positions. The mask carries over from one gesture to the next
// within a test, so the order of the gestures is part of what is checked.
class SelectionToolsTest : public AppFixture {
protected:
    // A 64 x 48 frame: two bright 10 x 10 blobs on black, at (5, 5) and (30, 5).
    CDicomSeries& AddBlobSeries()
    {
        seriesfixtures::Slice slice;
        slice.columns = 64;
        slice.rows = 48;
        // The ranges are half open: columns 5 to 14 and 30 to 39, rows 5 to 14, so each blob has
        // 100 pixels. The black columns 15 to 29 keep the blobs apart, and a fill that spreads
        // through neighbours cannot reach the second from the first.
        slice.value = [](int x, int y, int) {
            const bool blob = y >= 5 && y < 15 && ((x >= 5 && x < 15) || (x >= 30 && x < 40));
            return blob ? 1000 : 0;
        };
        auto file = seriesfixtures::MakeSlice(slice);
        const QString path = TempPath(QStringLiteral("blobs.dcm"));
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so
        // compiles only in functions returning void.
        EXPECT_TRUE(seriestest::SaveAsPart10(*file, path));
        auto series = std::make_unique<CDicomSeries>();
        EXPECT_TRUE(series->LoadFile(path));
        // Taken before the pointer is moved from. Moving a unique_ptr leaves the object at its
        // address, so the reference stays good for as long as the series itself lives.
        CDicomSeries& kept = *series;
        Doc().AddLoadedSeries(std::move(series), QStringLiteral("blobs"), QString());
        return kept;
    }

    QPoint Client(int x, int y)
    {
        // ImageToScreen writes the view position over its arguments. They are this function's own
        // copies, so the caller's values are untouched.
        View().ImageToScreen(0, x, y);
        return QPoint(x, y);
    }

    // The keys go with the press and the release only, because QTest::mouseMove takes no
    // modifiers. The halfway move gives the tool an intermediate position before the final one.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mousePress(&View(), Qt::LeftButton, keys, from);
        QTest::mouseMove(&View(), (from + to) / 2);
        QTest::mouseMove(&View(), to);
        QTest::mouseRelease(&View(), Qt::LeftButton, keys, to);
    }

    MCRegion& Region(CDicomSeries& series) { return series.GetCurrentFrame()->m_Region; }
};

TEST_F(SelectionToolsTest, ModifiersAddSubtractAndIntersectRectangles)
{
    Start();
    CDicomSeries& series = AddSeries(1, 64, 48);
    ASSERT_TRUE(Commands().Run(cmd::ToolsSelectionRectangle));
    // The right and bottom edges of a rectangle lie outside it: 9 x 9 pixels.
    Drag(Client(10, 10), Client(19, 19));
    EXPECT_EQ(Region(series).GetPixelCount(), 81);
    Drag(Client(30, 10), Client(39, 19), Qt::ShiftModifier);
    // Two separate squares of 81 pixels make at least 162. The actual count is kept because the
    // subtraction below is measured against it.
    const int64_t both = Region(series).GetPixelCount();
    EXPECT_GE(both, 162);
    EXPECT_TRUE(Region(series).Contains(15, 15));
    EXPECT_TRUE(Region(series).Contains(35, 15));
    // Subtracts columns 10 to 13 and rows 10 to 18, which is 4 x 9 = 36 pixels of the first
    // square. Column 12 must go and column 17 must stay.
    Drag(Client(10, 10), Client(14, 19), Qt::ControlModifier);
    EXPECT_FALSE(Region(series).Contains(12, 15));
    EXPECT_TRUE(Region(series).Contains(17, 15));
    EXPECT_LE(Region(series).GetPixelCount(), both - 4 * 9);
    // Both keys together intersect. The rectangle ends before column 36, so it keeps column 35 of
    // the second square and cuts off column 37.
    Drag(Client(0, 0), Client(36, 47), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(Region(series).Contains(17, 15));
    EXPECT_TRUE(Region(series).Contains(35, 15));
    EXPECT_FALSE(Region(series).Contains(37, 15));
    // A plain drag replaces everything, also when dragged back across its anchor.
    Drag(Client(50, 40), Client(41, 31));
    EXPECT_EQ(Region(series).GetPixelCount(), 81);
    EXPECT_FALSE(Region(series).Contains(35, 15));
}

TEST_F(SelectionToolsTest, PolygonClosesOnTheRightButtonWithThreeVertices)
{
    Start();
    CDicomSeries& series = AddSeries(1, 64, 48);
    ASSERT_TRUE(Commands().Run(cmd::ToolsSelectionPolygon));
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, Client(10, 10));
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, Client(40, 10));
    // The third position comes with the right button. An empty mask afterwards shows that this
    // press is not counted as a vertex, and the null tool shows that the gesture has ended, so the
    // next polygon starts afresh.
    QTest::mousePress(&View(), Qt::RightButton, Qt::NoModifier, Client(40, 40));
    EXPECT_EQ(Region(series).GetPointCount(), 0) << "two vertices apply nothing";
    EXPECT_EQ(View().ToolInProgress(), nullptr);

    for (const QPoint p : {Client(10, 10), Client(40, 10), Client(10, 40)})
        QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(&View(), Client(30, 30));
    QTest::mousePress(&View(), Qt::RightButton, Qt::NoModifier, Client(30, 30));
    // The hypotenuse from (40, 10) to (10, 40) is the line x + y = 50. (15, 15) sums to 30 and is
    // inside, (35, 35) sums to 70 and is outside.
    EXPECT_TRUE(Region(series).Contains(15, 15));
    EXPECT_TRUE(Region(series).Contains(10, 25));   // on the closing edge
    EXPECT_FALSE(Region(series).Contains(35, 35));  // beyond the hypotenuse

    // Escape abandons a polygon in progress.
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, Client(50, 5));
    // Without a polygon in progress here, the null check after Escape would pass without proving
    // anything.
    ASSERT_NE(View().ToolInProgress(), nullptr);
    QTest::keyClick(&View(), Qt::Key_Escape);
    EXPECT_EQ(View().ToolInProgress(), nullptr);
}

TEST_F(SelectionToolsTest, WandTakesTheBlobUnderThePointerAndTheDropperEverySimilarPixel)
{
    Start();
    CDicomSeries& series = AddBlobSeries();
    ASSERT_TRUE(Commands().Run(cmd::ToolsMagicWand));
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, Client(8, 8));
    EXPECT_EQ(Region(series).GetPixelCount(), 100);
    EXPECT_TRUE(Region(series).Contains(10, 10));
    EXPECT_FALSE(Region(series).Contains(35, 10));
    ASSERT_TRUE(Commands().Run(cmd::ToolsEyeDropper));
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, Client(8, 8));
    // Same point and no keys as with the wand, so the step from 100 to 200 pixels comes from the
    // tool alone: both blobs have the value 1000.
    EXPECT_EQ(Region(series).GetPixelCount(), 200);
    EXPECT_TRUE(Region(series).Contains(35, 10));
}

TEST_F(SelectionToolsTest, FreeHandAndCircleApplyTheirShapes)
{
    Start();
    CDicomSeries& series = AddSeries(1, 64, 48);
    ASSERT_TRUE(Commands().Run(cmd::ToolsFreeHandSelection));
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, Client(10, 10));
    for (const QPoint p : {Client(30, 10), Client(30, 30), Client(10, 30), Client(-40, 20)})
        QTest::mouseMove(&View(), p);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, Client(-40, 20));
    EXPECT_TRUE(Region(series).Contains(20, 20));
    EXPECT_TRUE(Region(series).Contains(0, 20)) << "points outside the image are clamped to its border";
    EXPECT_FALSE(Region(series).Contains(40, 20));

    ASSERT_TRUE(Commands().Run(cmd::ToolsSelectionCircle));
    // (40, 24) is 8 pixels from the press and inside, (44, 24) is 12 away and outside. (20, 20)
    // belonged to the free-hand shape, so its absence shows that the circle replaced that mask.
    Drag(Client(32, 24), Client(42, 24));
    EXPECT_TRUE(Region(series).Contains(32, 24));
    EXPECT_TRUE(Region(series).Contains(40, 24));
    EXPECT_FALSE(Region(series).Contains(44, 24));
    EXPECT_FALSE(Region(series).Contains(20, 20));
}

TEST_F(SelectionToolsTest, AntsRunWhileThereIsASelectionAndStopWithIt)
{
    Start();
    CDicomSeries& series = AddSeries(1, 64, 48);
    ASSERT_TRUE(Commands().Run(cmd::ToolsSelectionRectangle));
    Drag(Client(10, 10), Client(30, 30));
    QApplication::processEvents();
    EXPECT_TRUE(View().SelectionAnimationRunning());

    // The phase is read right before the grab with no event processing between them, so it belongs
    // to the picture it is compared with.
    const int phase = View().DashPhase();
    const QImage shot = View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    CDicomFrame& frame = *series.GetCurrentFrame();
    const TileState& tile = *View().GetTile(0);
    const QPoint offset = TileOutlineOffset(tile);
    const MCRegion* zoomed = frame.GetZoomedRegion(tile.Zoom());
    ASSERT_NE(zoomed, nullptr);
    // Makes sure the loop below has an outline to compare; with an empty one it would pass without
    // checking a pixel.
    ASSERT_GT(zoomed->GetPointCount(), 40);
    for (const RegionPoint& p : zoomed->GetPoints()) {
        const QPoint at(p.x + offset.x(), p.y + offset.y());
        // The points belong to the region at the tile's zoom and become view positions through the
        // offset. Using these directly as picture positions relies on a device pixel ratio of 1.
        EXPECT_EQ(shot.pixel(at), IsAntWhite(at.x(), at.y(), phase) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }

    // Hidden selections and a cleared selection stop the ants after one paint.
    series.ClearRegions(FrameScope::CurrentFrame);
    View().Redraw(false);
    // repaint paints at once, without waiting for the event loop, so the animation state can be
    // read on the next line.
    View().repaint();
    EXPECT_FALSE(View().SelectionAnimationRunning());
}

} // namespace
