// What the tools show while the pointer moves: the move and erase cursors tell whether an item
// or an ROI handle lies under the pointer, the probe reads the pixel under it, the tools that
// edit ROIs show their handles, and a new ROI's drag reads out its corner, extent and lengths.
#include "AppFixture.h"
#include "render/RenderOptions.h"
#include "render/TileOverlays.h"
#include "series/DicomFrame.h"
#include "ui/CommandIds.h"
#include "ui/ProgramCursors.h"
#include "views/tools/ProbeTool.h"

#include <QMouseEvent>
#include <QTest>
#include <cmath>

namespace {

class ToolReadoutTest : public AppFixture {
protected:
    // A 200 x 150 CT series shown at zoom 1: image and client pixels correspond one to one.
    CDicomSeries& AddShownSeries()
    {
        CDicomSeries& series = AddSeries(1, 200, 150);
        App().m_bShowAnnotations = false;  // no corner texts: yellow is the tools' alone
        View().SetTileZoom(1.0, 0, true);
        QApplication::processEvents();
        return series;
    }
    QPoint Client(int x, int y)
    {
        View().ImageToScreen(0, x, y);
        return QPoint(x, y);
    }
    // A move without a button, as the pointer crossing the view.
    void Hover(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(View().mapToGlobal(p)), Qt::NoButton, Qt::NoButton, keys);
        QApplication::sendEvent(&View(), &move);
    }
    QImage Shot()
    {
        QApplication::processEvents();
        return View().grab().toImage();
    }
    // Pixels of exactly the colour in the client rectangle of the shot.
    static int CountColour(const QImage& shot, const QRect& area, QColor colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.rect().contains(x, y) && QColor(shot.pixel(x, y)) == colour)
                    ++n;
        return n;
    }
    static QColor RoiColour()
    {
        const uint32_t c = g_RenderOptions.roiColour;
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    // Pixels of yellow text (smoothed into the grey image: red and green alike, well above
    // blue) in the client rectangle of the shot.
    static int CountYellowish(const QImage& shot, const QRect& area)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.rect().contains(x, y) ? QColor(shot.pixel(x, y)) : QColor();
                if (c.isValid() && c.red() - c.blue() > 60 && std::abs(c.red() - c.green()) < 40)
                    ++n;
            }
        return n;
    }
};

bool IsProgramCursor(const QCursor& shown, int id)
{
    return shown.shape() == Qt::BitmapCursor && shown.pixmap().cacheKey() == ProgramCursor(id).pixmap().cacheKey();
}

TEST_F(ToolReadoutTest, MoveAndEraseCursorsFollowWhatLiesUnderThePointer)
{
    Start();
    CDicomSeries& series = AddShownSeries();
    CDicomFrame& frame = *series.GetCurrentFrame();
    frame.m_Annotations.CreateDistanceAnnotation(20, 30, 80, 30);
    frame.AddRoiStatistics(100, 60, 40, 40, true);  // (100, 60) to (140, 100)

    ASSERT_TRUE(Commands().Run(cmd::ToolsMoveAnnotation));
    Hover(Client(50, 30));
    EXPECT_TRUE(IsProgramCursor(View().cursor(), CursorMoveAnnotation)) << "over the distance";
    Hover(Client(50, 70));
    EXPECT_EQ(View().cursor().shape(), Qt::CrossCursor) << "over nothing";

    ASSERT_TRUE(Commands().Run(cmd::ToolsEraseAnnotation));
    struct Case {
        QPoint image;
        int cursor;
        const char* what;
    } const cases[] = {
        {{50, 30}, CursorEraseItem, "an item"},
        {{100, 60}, CursorEraseItem, "the ROI's top-left handle"},
        {{120, 101}, CursorEraseItem, "the ROI's bottom-middle handle"},
        {{120, 80}, CursorErase, "the ROI's inside (not a handle)"},
        {{50, 70}, CursorErase, "nothing"},
    };
    for (const Case& c : cases) {
        Hover(Client(c.image.x(), c.image.y()));
        EXPECT_TRUE(IsProgramCursor(View().cursor(), c.cursor)) << c.what;
    }
    // Off the image the arrow.
    Hover(QPoint(2, 2));
    EXPECT_EQ(View().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ToolReadoutTest, TheProbeReadsThePixelUnderThePointer)
{
    Start();
    CDicomSeries& series = AddShownSeries();
    ASSERT_TRUE(Commands().Run(cmd::ToolsColorPicker));
    const auto* probe = dynamic_cast<const CProbeTool*>(View().Tool(ToolColorPicker));
    ASSERT_TRUE(probe);
    // The fixture's ramp in Hounsfield units at the pixel (the files store it + 1024 with
    // intercept -1024).
    for (const QPoint pixel : {QPoint(30, 40), QPoint(150, 120), QPoint(100, 75)}) {
        const std::array<QString, 2> texts = FormatProbeTexts(series, 0, pixel.x(), pixel.y());
        EXPECT_EQ(texts[0], QString::asprintf("x:%d y:%d", pixel.x(), pixel.y()));
        EXPECT_EQ(texts[1], QString::asprintf("value:%d", seriesondisk::Hounsfield(pixel.x(), pixel.y(), 0)));
    }

    // The read-out follows the pointer: right of it over the left half, left of it over the
    // right half (yellow over black text on the image).
    Hover(Client(30, 40));
    EXPECT_EQ(probe->Pointer(), Client(30, 40));
    EXPECT_TRUE(IsProgramCursor(View().cursor(), CursorProbe));
    QImage shot = Shot();
    const QPoint p = Client(30, 40);
    EXPECT_GT(CountYellowish(shot, QRect(p.x() + 9, p.y(), 80, 40)), 0);
    EXPECT_EQ(CountYellowish(shot, QRect(p.x() - 90, p.y(), 85, 40)), 0);
    Hover(Client(150, 40));
    shot = Shot();
    const QPoint q = Client(150, 40);
    EXPECT_EQ(CountYellowish(shot, QRect(q.x() + 9, q.y(), 80, 40)), 0);
    EXPECT_GT(CountYellowish(shot, QRect(q.x() - 120, q.y(), 115, 40)), 0);
    // Another tool: no read-out.
    ASSERT_TRUE(Commands().Run(cmd::ToolsPanHand));
    Hover(Client(150, 40));
    EXPECT_EQ(CountYellowish(Shot(), QRect(q.x() - 120, q.y(), 115, 40)), 0);
}

TEST_F(ToolReadoutTest, ToolsThatEditRoisShowTheirHandles)
{
    Start();
    CDicomSeries& series = AddShownSeries();
    series.GetCurrentFrame()->AddRoiStatistics(60, 40, 50, 40, true);  // (60, 40) to (110, 80)
    const QColor colour = RoiColour();
    // Just outside the outline's top-left corner, inside the corner's 6 x 6 handle.
    const QPoint corner = Client(60, 40) - QPoint(2, 2);
    const auto handleShown = [&] { return CountColour(Shot(), QRect(corner, QSize(1, 1)), colour) == 1; };

    for (const int command : {cmd::ToolsMoveAnnotation, cmd::ToolsEraseAnnotation}) {
        ASSERT_TRUE(Commands().Run(command));
        EXPECT_TRUE(handleShown()) << command;
    }
    ASSERT_TRUE(Commands().Run(cmd::ToolsPanHand));
    EXPECT_FALSE(handleShown());
    // The ROI tool shows them while exactly one of Shift and Ctrl is down.
    ASSERT_TRUE(Commands().Run(cmd::ToolsRoi));
    EXPECT_FALSE(handleShown());
    QTest::keyPress(&View(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(handleShown());
    QTest::keyRelease(&View(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(handleShown());

    // A moved ROI's handles follow the drag before the release.
    ASSERT_TRUE(Commands().Run(cmd::ToolsMoveAnnotation));
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, Client(85, 60));
    QTest::mouseMove(&View(), Client(95, 70));
    QTest::mouseMove(&View(), Client(105, 80));
    EXPECT_FALSE(handleShown());
    EXPECT_EQ(CountColour(Shot(), QRect(corner + QPoint(20, 20), QSize(1, 1)), colour), 1);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, Client(105, 80));
    ASSERT_EQ(series.GetCurrentFrame()->m_Statistics.size(), 1u);
    EXPECT_EQ(series.GetCurrentFrame()->m_Statistics[0].left, 80);
    EXPECT_EQ(series.GetCurrentFrame()->m_Statistics[0].top, 60);
}

TEST_F(ToolReadoutTest, ANewRoisDragReadsOutItsCornerExtentAndLengths)
{
    Start();
    CDicomSeries& series = AddShownSeries();
    const struct {
        int unit;
        QStringList lines;
    } cases[] = {
        {0, {"x:20, y:30", "dx:40, dy:25"}},
        // Spacing 1 mm: the top edge is 41 pixels counted inclusively, one pixel high.
        {1, {"x:20, y:30", "dx:40, dy:25",
             QString::asprintf("dx:%0.2f mm, dy:%0.2f mm", std::sqrt(41.0 * 41 + 1), std::sqrt(1 + 26.0 * 26))}},
        {2, {"x:20, y:30", "dx:40, dy:25",
             QString::asprintf("dx:%0.2f cm, dy:%0.2f cm", std::sqrt(41.0 * 41 + 1) / 10, std::sqrt(1 + 26.0 * 26) / 10)}},
    };
    for (const auto& c : cases) {
        series.m_nMeasurementUnit = c.unit;
        const std::vector<QString> lines = FormatRoiDragReadout(series, 0, RegionRect{20, 30, 60, 55});
        EXPECT_EQ(QStringList(lines.begin(), lines.end()), c.lines) << c.unit;
    }

    // While the drag lasts the read-out sits below the band (upper left quarter), in the ROI colour.
    ASSERT_EQ(RoiColour(), QColor(255, 255, 0));
    ASSERT_TRUE(Commands().Run(cmd::ToolsRoi));
    const QPoint from = Client(20, 30), to = Client(60, 55);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&View(), (from + to) / 2);
    QTest::mouseMove(&View(), to);
    QImage shot = Shot();
    EXPECT_GT(CountYellowish(shot, QRect(from.x(), to.y() + 5, 120, 40)), 0);
    EXPECT_EQ(CountYellowish(shot, QRect(from.x(), from.y() - 45, 120, 40)), 0);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_EQ(series.GetCurrentFrame()->m_Statistics.size(), 1u);
    // In the lower right quarter the read-out goes above the band, ending at its right.
    const QPoint low = Client(150, 110), lower = Client(180, 135);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, low);
    QTest::mouseMove(&View(), lower);
    shot = Shot();
    EXPECT_GT(CountYellowish(shot, QRect(lower.x() - 120, low.y() - 45, 120, 40)), 0);
    EXPECT_EQ(CountYellowish(shot, QRect(lower.x() + 1, low.y() - 45, 60, 40)), 0);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, lower);
}

} // namespace
