// The level-window tool window in its dock: filled from the current series at the document's
// broadcasts, sliders that apply only when the mouse lets them go (a groove click too), spins
// that apply at once, and everything off and 0 for a colour image.
#include "AppFixture.h"
#include "DialogControls.h"

#include "dialogs/CDlgLevelWindow.h"
#include "pixel/MCImage.h"
#include "ui/CommandIds.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

class LevelWindowToolTest : public AppFixture {
protected:
    CDlgLevelWindow& Tool() { return *static_cast<CDlgLevelWindow*>(Frame().LevelWindowTool()->widget()); }
    QString Text(int id) { return Control<MCEditDisabled>(Tool(), id)->text(); }
    QSlider* Slider(int id) { return Control<QSlider>(Tool(), id); }
    int SeriesCentre() { return Doc().GetCurrentSeries()->GetWindowCenter(Doc().GetCurrentSeries()->GetCurrentIndex()); }
    int SeriesWidth() { return Doc().GetCurrentSeries()->GetWindowWidth(Doc().GetCurrentSeries()->GetCurrentIndex()); }
    void ShowTool()
    {
        if (!Frame().LevelWindowTool()->isVisible()) {
            ASSERT_TRUE(Commands().Run(cmd::ViewLevelWindowDialog));
        }
        QApplication::processEvents();
        ASSERT_TRUE(Tool().isVisible());
    }
};

TEST_F(LevelWindowToolTest, ShowsTheCurrentSeriesWindowAndItsLimits)
{
    Start();
    EXPECT_FALSE(Slider(5804)->isEnabled()) << "no series";
    EXPECT_EQ(Text(7033), QStringLiteral("0"));
    CDicomSeries& series = AddSeries(3, 40, 30);
    // The fixture's files say 40 / 400.
    EXPECT_EQ(Text(7033), QStringLiteral("40"));
    EXPECT_EQ(Text(7034), QStringLiteral("400"));
    EXPECT_EQ(Slider(5804)->minimum(), std::min(series.GetWindowCenterMin(), series.GetWindowCenterMax()));
    EXPECT_EQ(Slider(5804)->maximum(), std::max(series.GetWindowCenterMin(), series.GetWindowCenterMax()));
    EXPECT_EQ(Slider(5805)->maximum(), std::max(series.GetWindowWidthMin(), series.GetWindowWidthMax()));
    EXPECT_EQ(Slider(5804)->value(), 40);
    EXPECT_TRUE(Slider(5804)->isEnabled());
    // Without a VOI LUT its row is off and empty.
    EXPECT_FALSE(Control<QComboBox>(Tool(), 5013)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(Tool(), 5013)->count(), 0);
    EXPECT_FALSE(Control<QPushButton>(Tool(), 6533)->isEnabled());
    EXPECT_FALSE(Control<QLabel>(Tool(), 2020)->isEnabled());

    // A window applied elsewhere comes back through the broadcast.
    Doc().ApplyWindow(100, 250);
    EXPECT_EQ(Text(7033), QStringLiteral("100"));
    EXPECT_EQ(Text(7034), QStringLiteral("250"));

    // Limits given high first.
    Tool().SetLevelRange(400, -200, 5);
    EXPECT_EQ(Slider(5804)->minimum(), -200);
    EXPECT_EQ(Slider(5804)->maximum(), 400);
    EXPECT_EQ(Tool().m_nLevel, 5);
    EXPECT_EQ(Text(7033), QStringLiteral("5"));
}

TEST_F(LevelWindowToolTest, SlidersApplyOnReleaseOnlyAndSpinsAtOnce)
{
    Start();
    AddSeries(2, 40, 30);
    ShowTool();
    QSignalSpy applied(&Doc(), &MCDocument::WindowChanged);
    QSlider* level = Slider(5804);

    // Dragging: the numbers follow, the series keeps its window.
    level->setValue(300);
    EXPECT_EQ(Text(7033), QStringLiteral("300"));
    EXPECT_EQ(SeriesCentre(), 40);
    EXPECT_EQ(applied.count(), 0);

    // A click in the groove is a release: the value it stepped to is applied.
    const QRect groove = level->rect();
    QTest::mouseClick(level, Qt::LeftButton, {}, QPoint(groove.right() - 2, groove.center().y()));
    EXPECT_EQ(applied.count(), 1);
    EXPECT_GT(level->value(), 300);
    EXPECT_EQ(SeriesCentre(), level->value());
    EXPECT_EQ(Text(7033), QString::number(level->value()));

    // The width spin's up arrow raises the width by one and applies it.
    const int width = SeriesWidth();
    Control<MCSpinButton>(Tool(), 6000)->UpButton()->click();
    EXPECT_EQ(applied.count(), 2);
    EXPECT_EQ(SeriesWidth(), width + 1);
    EXPECT_EQ(Text(7034), QString::number(width + 1));

    // At the end of its range the spin keeps the value and still applies it.
    Tool().SetLevelRange(Tool().m_nLevelMin, Tool().m_nLevelMax, Tool().m_nLevelMax);
    Control<MCSpinButton>(Tool(), 6011)->UpButton()->click();
    EXPECT_EQ(applied.count(), 3);
    EXPECT_EQ(Tool().m_nLevel, Tool().m_nLevelMax);
}

TEST_F(LevelWindowToolTest, ColourImageTurnsEverythingOffAtZero)
{
    Start();
    AddSeries(1, 40, 30);
    ASSERT_TRUE(Slider(5804)->isEnabled());
    std::vector<uint8_t> rgb(3 * 8 * 6, 90);
    MCImage picture(rgb.data(), 8, 6, 24, false, 0, 255, 128, 256);
    auto colour = std::make_unique<CDicomSeries>();
    ASSERT_TRUE(colour->CreateFromBitmap(&picture, QStringLiteral("/tmp/colour.png")));
    Doc().AddLoadedSeries(std::move(colour), QStringLiteral("colour"), QString());
    for (int id : {5804, 5805})
        EXPECT_FALSE(Slider(id)->isEnabled()) << id;
    for (int id : {7033, 7034}) {
        EXPECT_FALSE(Control<MCEditDisabled>(Tool(), id)->isEnabled()) << id;
        EXPECT_EQ(Text(id), QStringLiteral("0"));
    }
    for (int id : {6011, 6000})
        EXPECT_FALSE(Control<MCSpinButton>(Tool(), id)->isEnabled()) << id;
    EXPECT_EQ(Slider(5804)->maximum(), 0);
    EXPECT_FALSE(Control<QPushButton>(Tool(), 6533)->isChecked());
}

TEST_F(LevelWindowToolTest, FloatsWithTheSizeOfItsControls)
{
    Start();
    ShowTool();
    QDockWidget* dock = Frame().LevelWindowTool();
    EXPECT_TRUE(dock->isFloating());
    const QSize controls = Tool().sizeHint();
    EXPECT_GT(controls.width(), 100);
    EXPECT_GT(controls.height(), 60);
    EXPECT_GE(dock->width(), controls.width());
    EXPECT_GE(dock->height(), controls.height());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Level - Window"));
}

} // namespace
