// The command table: an idle pass per burst of state changes (not per change), the rule asked
// again right before a handler, a menu's commands updated when it shows.
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// A command whose rule counts how often it is asked and answers from a flag.
struct CountedCommand {
    bool enabled = true;
    int asked = 0;
    int ran = 0;

    void Register(CCommandTable& table, int id)
    {
        table.SetHandler(id, [this] { ++ran; }, [this] {
            ++asked;
            return CommandState{enabled, false};
        });
    }
};

TEST(CommandTable, ManyRequestsMakeOneIdlePass)
{
    CCommandTable table;
    CountedCommand close, open;
    close.Register(table, cmd::FileClose);
    open.Register(table, cmd::FileOpenFile);
    close.asked = open.asked = 0;

    close.enabled = false;
    for (int i = 0; i < 5; ++i)
        table.RequestUpdate();
    EXPECT_TRUE(table.IsUpdatePending());
    EXPECT_EQ(close.asked, 0) << "the pass waits for the event loop";
    EXPECT_TRUE(table.Action(cmd::FileClose)->isEnabled());

    QApplication::processEvents();
    EXPECT_FALSE(table.IsUpdatePending());
    EXPECT_EQ(close.asked, 1);
    EXPECT_EQ(open.asked, 1);
    EXPECT_FALSE(table.Action(cmd::FileClose)->isEnabled());

    // Nothing asked for, nothing run.
    QApplication::processEvents();
    EXPECT_EQ(close.asked, 1);
}

TEST(CommandTable, RuleIsAskedRightBeforeTheHandlerAndAPassFollows)
{
    CCommandTable table;
    CountedCommand command;
    command.Register(table, cmd::EditUndo);
    QApplication::processEvents();
    ASSERT_TRUE(table.Action(cmd::EditUndo)->isEnabled());

    // The action still looks enabled, but the state changed since the last pass.
    command.enabled = false;
    EXPECT_FALSE(table.Run(cmd::EditUndo));
    table.Action(cmd::EditUndo)->trigger();
    EXPECT_EQ(command.ran, 0);
    EXPECT_FALSE(table.Action(cmd::EditUndo)->isEnabled());

    command.enabled = true;
    EXPECT_TRUE(table.Run(cmd::EditUndo));
    EXPECT_EQ(command.ran, 1);
    EXPECT_TRUE(table.IsUpdatePending()) << "a command run is a change of state";
    QApplication::processEvents();
}

TEST(CommandTable, MenuUpdatesItsCommandsWhenItShows)
{
    CCommandTable table;
    CountedCommand inMenu, elsewhere;
    inMenu.Register(table, cmd::FileRevert);
    elsewhere.Register(table, cmd::FileCloseAll);
    QMenu menu;
    menu.addAction(table.Action(cmd::FileRevert));
    QObject::connect(&menu, &QMenu::aboutToShow, &table, [&] { table.UpdateMenu(&menu); });
    inMenu.asked = elsewhere.asked = 0;
    inMenu.enabled = false;

    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(inMenu.asked, 1);
    EXPECT_EQ(elsewhere.asked, 0);
    EXPECT_FALSE(table.Action(cmd::FileRevert)->isEnabled());
}

TEST(CommandTable, CommandWithoutHandlerStaysDisabled)
{
    CCommandTable table;
    table.Action(cmd::FileOpenSeries, QStringLiteral("Open &Series..."));
    table.UpdateAll();
    EXPECT_FALSE(table.Action(cmd::FileOpenSeries)->isEnabled());
    EXPECT_FALSE(table.Run(cmd::FileOpenSeries));
    EXPECT_EQ(table.Action(cmd::FileOpenSeries)->objectName(), QStringLiteral("cmd%1").arg(int(cmd::FileOpenSeries)));
    EXPECT_EQ(table.IdsWithoutHandler(), std::vector<int>{cmd::FileOpenSeries});
}

} // namespace
