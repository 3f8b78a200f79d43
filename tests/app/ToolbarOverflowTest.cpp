// A toolbar too wide for the window keeps every button within reach: the buttons that do not
// fit hide behind the toolbar's extension button, and a click on it shows them over the view.
// The selection tools, the eye dropper and the colour picker have no menu item, so for them
// the toolbar is the only road.
#include "AppFixture.h"
#include "ui/CommandIds.h"

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

class ToolbarOverflowTest : public AppFixture {
protected:
    QToolBar* Bar(int id) { return Frame().findChild<QToolBar*>(QStringLiteral("toolbar%1").arg(id)); }
    // The buttons of the toolbar's actions that a user cannot see at the moment.
    static QStringList HiddenButtons(QToolBar& bar)
    {
        QStringList hidden;
        for (QAction* action : bar.actions()) {
            if (action->isSeparator())
                continue;
            QWidget* button = bar.widgetForAction(action);
            const bool shown = button && button->isVisible() && bar.rect().contains(button->geometry());
            if (!shown)
                hidden << action->objectName();
        }
        return hidden;
    }
};

TEST_F(ToolbarOverflowTest, TheExtensionButtonShowsTheToolsThatDoNotFit)
{
    Start();
    Frame().resize(1280, 1000);
    QApplication::processEvents();
    QToolBar* tools = Bar(cmd::ToolbarTools);
    ASSERT_NE(tools, nullptr);
    const QStringList hidden = HiddenButtons(*tools);
    // At this width the toolbars share one row and the tools bar does not fit whole; should the
    // layout change so that it does, this test has nothing to check and says so.
    auto* extension = tools->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    if (hidden.isEmpty())
        GTEST_SKIP() << "every tools button fits at 1280 pixels";
    ASSERT_TRUE(extension->isVisible());
    EXPECT_TRUE(hidden.contains(QStringLiteral("cmd%1").arg(cmd::ToolsColorPicker))) << hidden.join(' ').toStdString();

    const int rowHeight = tools->height();
    QTest::mouseClick(extension, Qt::LeftButton);
    // The main window may animate the toolbar open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tools->height() > rowHeight && HiddenButtons(*tools).isEmpty(); }));
    EXPECT_TRUE(extension->isChecked());
    EXPECT_EQ(HiddenButtons(*tools), QStringList());
    // The opened toolbar lies over the view, not under it.
    QWidget* central = Frame().centralWidget();
    const QRect over = tools->geometry().intersected(central->geometry());
    ASSERT_FALSE(over.isEmpty());
    QWidget* top = Frame().childAt(over.center());
    EXPECT_TRUE(top == tools || tools->isAncestorOf(top));

    // A chosen hidden tool becomes the tool.
    QTest::mouseClick(tools->widgetForAction(Commands().Action(cmd::ToolsColorPicker)), Qt::LeftButton);
    EXPECT_EQ(App().m_nMouseTool, ToolColorPicker);
}

} // namespace
