// The toolbar buttons and shortcuts follow the state without a poll: a change made outside the
// command table (the document, a dock, the tool) asks for the idle pass, and the pass brings
// every action in step.
#include "AppFixture.h"
#include "ui/CommandIds.h"

#include <QAction>
#include <QDockWidget>

namespace {

class CommandUpdateTest : public AppFixture {
protected:
    QAction* Action(int id) { return Commands().Action(id); }
    void Settle()
    {
        QApplication::processEvents();
        ASSERT_FALSE(Commands().IsUpdatePending());
    }
};

TEST_F(CommandUpdateTest, DocumentChangesOutsideTheTableUpdateTheActions)
{
    Start();
    Settle();
    EXPECT_FALSE(Action(cmd::FileClose)->isEnabled());

    AddSeries(3, 32, 32);
    EXPECT_TRUE(Commands().IsUpdatePending());
    Settle();
    EXPECT_TRUE(Action(cmd::FileClose)->isEnabled());
    EXPECT_TRUE(Action(cmd::MoviePlay)->isEnabled());

    Doc().CloseAllSeries();
    Settle();
    EXPECT_FALSE(Action(cmd::FileClose)->isEnabled());
    EXPECT_FALSE(Action(cmd::ImageFitOnScreen)->isEnabled());
}

TEST_F(CommandUpdateTest, DockAndToolChangesUpdateTheCheckMarks)
{
    Start();
    Settle();
    const bool shown = Frame().SeriesPane()->isVisible();
    EXPECT_EQ(Action(cmd::ViewSeriesPane)->isChecked(), shown);
    Frame().SeriesPane()->setVisible(!shown);
    Settle();
    EXPECT_EQ(Action(cmd::ViewSeriesPane)->isChecked(), !shown);

    App().SetMouseTool(ToolLevelWindow);
    Settle();
    EXPECT_TRUE(Action(cmd::ToolsLevelWindow)->isChecked());
    EXPECT_FALSE(Action(cmd::ToolsPanHand)->isChecked());
}

} // namespace
