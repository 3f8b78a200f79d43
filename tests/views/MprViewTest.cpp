// The multiplanar view on the MPR tab: the caption strip and four planes, the volumes built
// when the tab is shown, the crossing drag, the wheel on the active plane, the localizer
// outlines on the scout, and series too small to reformat in every direction.
#include "AppFixture.h"
#include "dialogs/WaitBoxes.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/CommandIds.h"
#include "views/MprView.h"
#include "views/OrvekDicomView.h"
#include "views/tools/ReferenceDragTool.h"

#include <QMenu>
#include <QTabBar>
#include <QTest>

namespace {

const QRgb kStrip = qRgb(64, 128, 255);
const QRgb kCyan = qRgb(0, 255, 255);
const QRgb kDarkGreen = qRgb(0, 128, 0);

class MprViewTest : public AppFixture {
protected:
    CMPRView& Mpr() { return *Frame().TabView()->MprView(); }
    void ShowMpr()
    {
        Frame().TabView()->setCurrentIndex(2);
        QApplication::processEvents();
    }
    QImage Grab()
    {
        QApplication::processEvents();
        return Mpr().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QPoint Screen(int tile, QPoint image)
    {
        int x = image.x(), y = image.y();
        Mpr().ImageToScreen(tile, x, y);
        return QPoint(x, y);
    }
    int Count(const QImage& shot, int tile, QRgb colour)
    {
        const ViewRect& r = Mpr().GetTile(tile)->m_rcTile;
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += shot.pixel(x, y) == colour;
        return n;
    }
};

} // namespace

TEST_F(MprViewTest, WithoutSeriesOnlyTheCaptionStripShows)
{
    Start();
    ShowMpr();
    EXPECT_TRUE(Frame().TabView()->isTabEnabled(2));
    EXPECT_EQ(Mpr().Layout().TileCount(), 4);
    EXPECT_EQ(Mpr().GetActiveTile(), -1);
    const QImage shot = Grab();
    EXPECT_EQ(shot.pixel(3, 10), kStrip);
    const ViewRect& scout = Mpr().GetTile(0)->m_rcTile;
    EXPECT_EQ(shot.pixel(scout.left + scout.Width() / 2, scout.top + scout.Height() / 2), qRgb(0x50, 0x50, 0x50));
    EXPECT_GE(Mpr().GetTile(0)->m_rcTile.top, CMPRView::kCaptionHeight);
}

TEST_F(MprViewTest, TheTabBuildsTheVolumesAndTheCrossingDragChoosesSlices)
{
    Start();
    CDicomSeries& series = AddSeries(8, 128, 64);
    EXPECT_EQ(series.GetCoronalSeries(), nullptr);  // only once the tab is shown
    ShowMpr();
    ASSERT_NE(series.GetCoronalSeries(), nullptr);
    ASSERT_NE(series.GetSagittalSeries(), nullptr);
    EXPECT_EQ(Mpr().GetActiveTile(), 1);
    EXPECT_EQ(Mpr().GetTileSeries(1), &series);
    EXPECT_EQ(Doc().GetCurrentSeries(), &series);  // the active plane
    const std::optional<MprPlanes> planes = Mpr().Planes();
    ASSERT_TRUE(planes);
    const QPoint crossing = Screen(1, QPoint(planes->sagittal, planes->coronal));
    EXPECT_EQ(Mpr().CrossingTileAt(crossing.x(), crossing.y()), 1);
    QTest::mousePress(&Mpr(), Qt::LeftButton, Qt::NoModifier, crossing);
    EXPECT_EQ(Mpr().ToolInProgress(), Mpr().Tool(CReferenceDragTool::kId));
    const QPoint target = Screen(1, QPoint(100, 40));
    QMouseEvent move(QEvent::MouseMove, target, Mpr().mapToGlobal(target), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Mpr(), &move);
    // Moving over another plane changes nothing.
    const QPoint elsewhere = Screen(0, QPoint(0, 0)) + QPoint(5, 5);
    QMouseEvent away(QEvent::MouseMove, elsewhere, Mpr().mapToGlobal(elsewhere), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Mpr(), &away);
    QTest::mouseRelease(&Mpr(), Qt::LeftButton, Qt::NoModifier, elsewhere);
    EXPECT_EQ(Mpr().ToolInProgress(), nullptr);
    EXPECT_EQ(series.GetSagittalSeries()->GetCurrentIndex(), 100);
    EXPECT_EQ(series.GetCoronalSeries()->GetCurrentIndex(), 40);

    // The wheel steps the active plane: after a click into the coronal plane, the coronal one.
    const ViewRect& coronal = Mpr().GetTile(2)->m_rcDest;
    QTest::mouseClick(&Mpr(), Qt::LeftButton, Qt::NoModifier, QPoint(coronal.left + 2, coronal.bottom - 2));
    ASSERT_EQ(Mpr().GetActiveTile(), 2);
    const int acquiredFrame = series.GetCurrentIndex();
    const QPoint centre = Mpr().rect().center();
    QWheelEvent wheel(centre, Mpr().mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Mpr(), &wheel);
    EXPECT_EQ(series.GetCoronalSeries()->GetCurrentIndex(), 41);
    EXPECT_EQ(series.GetCurrentIndex(), acquiredFrame);
}

TEST_F(MprViewTest, WithCrossReferenceLinesOffAPressOnTheCrossingStartsNothing)
{
    Start();
    CDicomSeries& series = AddSeries(6, 64, 48);
    ShowMpr();
    ASSERT_TRUE(Commands().State(cmd::ViewCrossReferenceLines).checked);
    Commands().Run(cmd::ViewCrossReferenceLines);
    EXPECT_FALSE(Mpr().m_bCrossReferenceLines);
    const std::optional<MprPlanes> planes = Mpr().Planes();
    ASSERT_TRUE(planes);
    const QPoint crossing = Screen(1, QPoint(planes->sagittal, planes->coronal));
    QTest::mousePress(&Mpr(), Qt::LeftButton, Qt::NoModifier, crossing);
    EXPECT_EQ(Mpr().ToolInProgress(), nullptr);
    QTest::mouseRelease(&Mpr(), Qt::LeftButton, Qt::NoModifier, crossing);
    EXPECT_EQ(series.GetSagittalSeries()->GetCurrentIndex(), planes->sagittal);
}

TEST_F(MprViewTest, LocalizerOutlinesOnTheScout)
{
    Start();
    seriesondisk::CtSeries localizer;
    localizer.seriesUid = "1.2.3.4.6.9";
    localizer.orientation = "0\\1\\0\\0\\0\\-1";
    localizer.frames = 1;
    CDicomSeries& scout = AddSeries(1, 64, 48, localizer);
    seriesondisk::CtSeries axial;
    axial.seriesUid = "1.2.3.4.6.1";
    CDicomSeries& series = AddSeries(6, 64, 48, axial);
    ASSERT_TRUE(series.AttachScoutFromSeries(&scout));
    series.SetCurrentIndex(3);
    ShowMpr();
    ASSERT_NE(Mpr().GetTileSeries(0), nullptr);
    QImage shot = Grab();
    EXPECT_GT(Count(shot, 0, kCyan), 10);
    EXPECT_EQ(Count(shot, 0, kDarkGreen), 0);
    ASSERT_TRUE(Commands().Run(cmd::ViewAllLocalizerLines));
    shot = Grab();
    EXPECT_GT(Count(shot, 0, kDarkGreen), 10);
    EXPECT_GT(Count(shot, 0, kCyan), 10);  // the current slice's on top

    // A scout parallel to the slices shows none.
    CDicomSeries& parallel = AddSeries(1, 64, 48);
    ASSERT_TRUE(series.AttachScoutFromSeries(&parallel));
    Doc().SetCurrentSeriesById(series.m_nSerialNumber, true);
    shot = Grab();
    EXPECT_EQ(Count(shot, 0, kCyan) + Count(shot, 0, kDarkGreen), 0);
}

TEST_F(MprViewTest, OnePixelWideSeriesShowsWhatItCan)
{
    Start();
    CDicomSeries& thin = AddSeries(6, 1, 32);
    ShowMpr();
    EXPECT_EQ(Mpr().GetTileSeries(1), &thin);
    const QImage shot = Grab();
    EXPECT_FALSE(shot.isNull());
    // The acquired plane is drawn; the planes too narrow to place a slice in draw no line.
    const ViewRect& acquired = Mpr().GetTile(1)->m_rcDest;
    EXPECT_NE(shot.pixel(acquired.left, acquired.top + acquired.Height() / 2), qRgb(0x50, 0x50, 0x50));
    if (const std::optional<MprPlanes> planes = Mpr().Planes()) {
        const QPoint crossing = Screen(1, QPoint(planes->sagittal, planes->coronal));
        QTest::mouseClick(&Mpr(), Qt::LeftButton, Qt::NoModifier, crossing);
        Grab();
    }
}

TEST_F(MprViewTest, RightClickOnTheTabStripShowsTheEditMenu)
{
    Start();
    QTabBar* bar = Frame().TabView()->tabBar();
    ASSERT_NE(Frame().TabView()->EditMenu(), nullptr);
    EXPECT_EQ(Frame().TabView()->EditMenu()->title(), "&Edit");
    Q_EMIT bar->customContextMenuRequested(bar->tabRect(0).center());
    EXPECT_TRUE(Frame().TabView()->EditMenu()->isVisible());
    Frame().TabView()->EditMenu()->hide();
}

TEST_F(MprViewTest, LevelWindowDragStepsFourTimesAsFar)
{
    Start();
    CDicomSeries& series = AddSeries(6, 64, 48);
    ShowMpr();
    ASSERT_TRUE(Commands().Run(cmd::ToolsLevelWindow));
    const std::optional<MprPlanes> planes = Mpr().Planes();
    ASSERT_TRUE(planes);
    // Away from the crossing, so the press starts the tool.
    const QPoint start = Screen(1, QPoint((planes->sagittal + 32) % 64, (planes->coronal + 24) % 48));
    ASSERT_EQ(Mpr().CrossingTileAt(start.x(), start.y()), -1);
    const int frame = series.GetCurrentIndex();
    const int before = series.GetWindowWidth(frame);
    QTest::mousePress(&Mpr(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&Mpr(), start + QPoint(10, 0));
    // Wmax / ((100 / sensitivity) x 256) per pixel, sensitivity 50.
    const int step = static_cast<int>(10 * (series.GetWindowWidthMax() / ((100.0 / 50) * 256.0)));
    ASSERT_GT(step, 0);
    EXPECT_EQ(series.GetWindowWidth(frame), std::max(1, std::min(series.GetWindowWidthMax(), before + step)));
    QTest::mouseRelease(&Mpr(), Qt::LeftButton, Qt::NoModifier, start + QPoint(10, 0));
}

namespace {

// The bands of rows holding the corner-text colour (yellow, smoothed at the glyphs' edges) in the right third of the bottom
// third of a tile's image: one text line each.
int TextLinesAtBottomRight(const QImage& shot, const ViewRect& dest)
{
    int bands = 0;
    bool inBand = false;
    for (int y = dest.bottom - dest.Height() / 3; y < dest.bottom; ++y) {
        bool text = false;
        for (int x = dest.right - dest.Width() / 3; x < dest.right && !text; ++x)
            text = qRed(shot.pixel(x, y)) > 160 && qGreen(shot.pixel(x, y)) > 160 && qBlue(shot.pixel(x, y)) < 96;
        bands += text && !inBand;
        inBand = text;
    }
    return bands;
}

} // namespace

TEST_F(MprViewTest, ReformattedPlanesShowOnlyTheZoomLineAtTheBottom)
{
    Start();
    // Wide enough for legible corner texts; with spacing 1 the field of view line reads 256.
    AddSeries(64, 256, 256);
    ShowMpr();
    ASSERT_TRUE(Mpr().Planes());
    const QImage shot = Grab();
    // The acquired plane: the zoom line with the field of view above it; the reformatted planes
    // keep only the zoom line there.
    EXPECT_EQ(TextLinesAtBottomRight(shot, Mpr().GetTile(MprAcquired)->m_rcDest), 2);
    EXPECT_EQ(TextLinesAtBottomRight(shot, Mpr().GetTile(MprCoronal)->m_rcDest), 1);
    EXPECT_EQ(TextLinesAtBottomRight(shot, Mpr().GetTile(MprSagittal)->m_rcDest), 1);
}

TEST_F(MprViewTest, AnArrowOfTheAcquiredSliceIsDrawnInItsPlane)
{
    Start();
    CDicomSeries& series = AddSeries(8, 64, 48);
    ShowMpr();
    CAnnotationItem* arrow = series.GetCurrentFrame()->m_Annotations.CreateArrowAnnotation(8, 30, 56, 30);
    ASSERT_NE(arrow, nullptr);
    arrow->SetColour(0xFF0080);
    const QImage shot = Grab();
    const QRgb colour = qRgb(255, 0, 128);
    // Left of the sagittal slice's line, which crosses the arrow's row.
    ASSERT_GT(Mpr().Planes()->sagittal, 30);
    int x0 = 16, y = 30, x1 = 28, y1 = 30;
    Mpr().ImageToScreen(MprAcquired, x0, y);
    Mpr().ImageToScreen(MprAcquired, x1, y1);
    int on = 0;
    for (int x = x0; x <= x1; ++x)
        on += shot.pixel(x, y) == colour;
    EXPECT_EQ(on, x1 - x0 + 1);
    EXPECT_EQ(Count(shot, MprCoronal, colour) + Count(shot, MprSagittal, colour), 0) << "only on its own frame";
}

namespace {

// Notes the caption and text of every wait box shown, and whether the build had run by then.
class WaitBoxWatcher : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (auto* box = qobject_cast<CDlgWait*>(object); box && event->type() == QEvent::Show)
            shown << box->windowTitle() + QStringLiteral(" | ") + box->Text() + QStringLiteral(" | ")
                         + (box->parentWidget() == parent ? QStringLiteral("over the main window") : QStringLiteral("elsewhere"));
        return false;
    }
    QWidget* parent = nullptr;
    QStringList shown;
};

} // namespace

TEST_F(MprViewTest, TheVolumesAreBuiltBehindTheWaitBox)
{
    Start();
    CDicomSeries& series = AddSeries(5, 32, 24);
    WaitBoxWatcher watcher;
    watcher.parent = &Frame();
    qApp->installEventFilter(&watcher);
    ShowMpr();
    qApp->removeEventFilter(&watcher);
    ASSERT_NE(series.GetCoronalSeries(), nullptr);
    EXPECT_EQ(watcher.shown, QStringList{"Creating Coronal And Sagittal Volumes | Please wait... | over the main window"});
    EXPECT_TRUE(Frame().findChildren<CDlgWait*>().isEmpty()) << "the box is gone afterwards";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
