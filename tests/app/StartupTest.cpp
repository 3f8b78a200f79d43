// Start-up and exit: menus and their mnemonics, the presets menu, the saved layout restored only
// for the same program version, every option written at exit, out-of-range settings, and the
// update rules of the command table for no series, one frame and many frames.
#include "app/MainMenu.h"
#include "ui/CommandIds.h"
#include "AppFixture.h"
#include "platform/ProductVersion.h"
#include "RecordingPrompter.h"
#include "ui/CommandIds.h"

#include <QPlainTextEdit>
#include <QToolButton>

#include <QAction>
#include <QApplication>
#include <QSet>
#include <QTest>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QSlider>
#include <QLabel>
#include <QToolBar>

namespace {

class StartupTest : public AppFixture {};

QAction* FindAction(COrvekDicomApp& app, int id)
{
    QAction* action = app.findChild<QAction*>(QStringLiteral("cmd%1").arg(id));
    EXPECT_NE(action, nullptr) << id;
    return action;
}

} // namespace

TEST_F(StartupTest, TopMenusLeaveTheToolKeysFree)
{
    Start();
    QStringList titles;
    for (QAction* action : Frame().menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, MainMenuTitles());
    for (const QString& title : titles) {
        const int amp = title.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << title.toStdString();
        const QChar mnemonic = title[amp + 1].toUpper();
        EXPECT_TRUE(mnemonic != QLatin1Char('P') && mnemonic != QLatin1Char('W') && mnemonic != QLatin1Char('D'))
            << title.toStdString();
    }
    EXPECT_EQ(FindAction(App(), cmd::ToolsPanHand)->shortcut(), QKeySequence(QStringLiteral("Alt+P")));
    EXPECT_EQ(FindAction(App(), cmd::ToolsLevelWindow)->shortcut(), QKeySequence(QStringLiteral("Alt+W")));
    EXPECT_EQ(FindAction(App(), cmd::ToolsDynamicZoom)->shortcut(), QKeySequence(QStringLiteral("Alt+D")));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Orvek DICOM Viewer Vyn"));
    // The window shows the program icon at the icon theme's sizes.
    const QList<QSize> sizes = Frame().windowIcon().availableSizes();
    EXPECT_EQ(sizes.size(), 8);
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)));
}

// Alt with a top menu's mnemonic opens that menu while the image view has the keyboard, and no
// two top menus share a mnemonic.
TEST_F(StartupTest, EveryTopMenuOpensWithItsOwnMnemonic)
{
    Start();
    QApplication::setActiveWindow(&Frame());
    View().setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QSet<QChar> seen;
    for (QAction* top : Frame().menuBar()->actions()) {
        const QString title = top->text();
        const QChar mnemonic = title[title.indexOf(QLatin1Char('&')) + 1].toUpper();
        EXPECT_FALSE(seen.contains(mnemonic)) << title.toStdString();
        seen.insert(mnemonic);
        ASSERT_TRUE(View().hasFocus()) << title.toStdString();
        QTest::keyClick(&View(), static_cast<Qt::Key>(mnemonic.unicode()), Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(Frame().menuBar()->activeAction(), top) << title.toStdString();
        EXPECT_TRUE(top->menu() && top->menu()->isVisible()) << title.toStdString();
        if (top->menu())
            top->menu()->close();
        QApplication::processEvents();
        View().setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    EXPECT_EQ(seen.size(), 10);
}

// Within each menu and submenu no two entries share a mnemonic: a shared letter only moves the
// highlight between them instead of choosing one.
TEST_F(StartupTest, NoTwoEntriesOfAMenuShareAMnemonic)
{
    Start();
    for (const QMenu* menu : Frame().menuBar()->findChildren<QMenu*>()) {
        QMap<int, QString> seen;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            if (mnemonic.isEmpty())
                continue;
            const int key = mnemonic[0].toCombined();
            EXPECT_FALSE(seen.contains(key)) << menu->title().toStdString() << ": " << seen.value(key).toStdString()
                                             << " and " << action->text().toStdString();
            seen.insert(key, action->text());
        }
    }
}

// Ctrl+Q ends the program as File > Exit does, from the image view; the item keeps its text.
TEST_F(StartupTest, CtrlQEndsTheProgramAsExitDoes)
{
    Start();
    QAction* exit = FindAction(App(), cmd::FileExit);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QApplication::setActiveWindow(&Frame());
    View().setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(Frame().isVisible());
    QTest::keyClick(&View(), Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(StartupTest, PresetsMenuListsTheNineBuiltinPresets)
{
    Start();
    const QList<QAction*> items = Frame().LevelWindowMenu()->actions();
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("cmd33065"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("1. CT - Abdomen"));
    EXPECT_EQ(items[2]->objectName(), QStringLiteral("cmd41001"));
    EXPECT_EQ(items[10]->text(), QStringLiteral("9. US - Low Contrast"));
    EXPECT_EQ(items[10]->objectName(), QStringLiteral("cmd41009"));
}

TEST_F(StartupTest, LayoutIsRestoredOnlyForTheSameVersion)
{
    Start();
    Frame().ToolsToolBar()->hide();
    Exit();
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("Version/Product Version")).toString(), platform::ProductVersion());
    }
    Start();
    EXPECT_FALSE(Frame().ToolsToolBar()->isVisible());
    Exit();
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Version/Product Version"), QStringLiteral("0.0.1"));
    }
    Start();
    EXPECT_TRUE(Frame().ToolsToolBar()->isVisible());
    Exit();
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Version/Product Version")).toString(), platform::ProductVersion());
}

TEST_F(StartupTest, ExitWritesEveryOptionAndChangedSwitches)
{
    Start();
    ASSERT_TRUE(Commands().Run(cmd::EditZoomActions));  // Edit > Apply To All Frames > Zoom Actions: off
    Exit();
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("UserOptions"));
        EXPECT_EQ(settings.childKeys().size(), 92);
        EXPECT_EQ(settings.value(QStringLiteral("Apply Zoom To Range")).toInt(), 0);
    }
    Start();
    EXPECT_FALSE(Doc().m_bApplyZoomToRange);
}

TEST_F(StartupTest, OutOfRangeSettingsStartCleanly)
{
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ImageView Tiles Layout/Rows"), 0);
        settings.setValue(QStringLiteral("ImageView Tiles Layout/Columns"), 100000);
        settings.setValue(QStringLiteral("UserOptions/Annotation Font Factor"), -5);
        settings.setValue(QStringLiteral("Workspace/State"), QStringLiteral("not a saved state"));
    }
    Start();
    EXPECT_EQ(View().Layout().m_nRows, 1u);
    EXPECT_EQ(View().Layout().m_nColumns, 16u);
    EXPECT_EQ(View().Layout().TileCount(), 16);
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ImageView Tiles Layout/User Defined"), 1);
        settings.setValue(QStringLiteral("ImageView Tiles Layout/User Rows"), -7);
        settings.setValue(QStringLiteral("ImageView Tiles Layout/User Columns"), 3);
    }
    Exit();
    Start();
    EXPECT_EQ(View().Layout().m_nRows, 1u);
    EXPECT_EQ(View().Layout().m_nColumns, 3u);
}

TEST_F(StartupTest, UpdateRulesForNoSeriesOneFrameAndManyFrames)
{
    Start();
    struct Rule {
        int id;
        bool enabled[3];  // no series, a one-frame series, a five-frame series
    };
    const Rule rules[] = {
        {cmd::FileClose, {false, true, true}},  // File > Close
        {cmd::FileCloseAll, {false, true, true}},  // File > Close All
        {cmd::ImageFirstImage, {false, true, true}},  // Image > View > First Image
        {cmd::ImageLastImage, {false, true, true}},
        {cmd::ImageActualSize, {false, true, true}},  // Actual Size
        {cmd::ImageFitOnScreen, {false, true, true}},  // Fit On Screen
        {cmd::FrameSlider, {false, false, true}},   // the frame slider
        {cmd::FirstWindowPreset, {false, true, true}},  // a preset
        {cmd::FileOpenFile, {true, true, true}},   // Open File
        {cmd::FileOpenAllInDicomDir, {true, true, true}},   // Open All In DICOMDIR
        {cmd::FileOpenSeries, {true, true, true}},   // Open Series
        {cmd::FileOpenFolder, {true, true, true}},   // Open Folder
        {cmd::MoviePlay, {false, false, true}},   // Movie > Play: several frames
        {cmd::MovieOptions, {false, true, true}},  // Movie > Options...: the frame has a file
        {cmd::ToolsPanHand, {true, true, true}},   // Pan Hand
        {cmd::HelpAbout, {true, true, true}},   // About
        {cmd::UtilitiesDicomHexViewer, {true, true, true}},   // Utilities > DICOM Hex Viewer...
        {cmd::ViewHexadecimalViewer, {false, true, true}},  // View > Hexadecimal Viewer...: the frame has a file
        {cmd::ViewSynchronizedSeriesFrames, {true, true, true}},   // Synchronized Series Frames
    };
    for (int state = 0; state < 3; ++state) {
        if (state == 1)
            AddSeries(1, 64, 64);
        if (state == 2)
            AddSeries(5, 64, 64);
        for (const Rule& rule : rules) {
            EXPECT_EQ(Commands().State(rule.id).enabled, rule.enabled[state]) << rule.id << " state " << state;
            Commands().Update(rule.id);
            EXPECT_EQ(FindAction(App(), rule.id)->isEnabled(), rule.enabled[state]) << rule.id;
        }
    }
    // Check marks follow their flags.
    EXPECT_TRUE(Commands().State(cmd::ToolsPanHand).checked);
    EXPECT_FALSE(Commands().State(cmd::ToolsLevelWindow).checked);
    ASSERT_TRUE(Commands().Run(cmd::ToolsLevelWindow));
    EXPECT_TRUE(Commands().State(cmd::ToolsLevelWindow).checked);
    EXPECT_EQ(App().m_nMouseTool, ToolLevelWindow);
    EXPECT_TRUE(Commands().State(cmd::EditZoomActions).checked);
    Doc().CloseAllSeries();
    EXPECT_FALSE(Commands().Run(cmd::FileClose));  // disabled commands never run
}

TEST_F(StartupTest, SwitchesAreKeptAsTyped)
{
    Start({QStringLiteral("-f"), QStringLiteral("/A"), QStringLiteral("first.dcm"), QStringLiteral("second.dcm")});
    EXPECT_EQ(App().m_Switches, (QStringList{QStringLiteral("-f"), QStringLiteral("/A")}));
    EXPECT_EQ(App().m_strFileName, QStringLiteral("first.dcm"));
}

TEST_F(StartupTest, AnAbsolutePathIsTheFileToOpen)
{
    // A desktop's "open with" passes the absolute path; a slash form naming nothing stays a switch.
    const QString folder = TempPath(QStringLiteral("given"));
    const QStringList paths = seriesondisk::WriteCtSeries(folder, seriesondisk::CtSeries{1});
    ASSERT_EQ(paths.size(), 1);
    ASSERT_TRUE(paths[0].startsWith(QLatin1Char('/')));
    Start({QStringLiteral("/f"), paths[0], QStringLiteral("-a")});
    EXPECT_EQ(App().m_Switches, (QStringList{QStringLiteral("/f"), QStringLiteral("-a")}));
    EXPECT_EQ(App().m_strFileName, paths[0]);
    ASSERT_EQ(Doc().GetSeriesCount(), 1);
    // The caption stays the product name; the document keeps the series title.
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Orvek DICOM Viewer Vyn"));
    EXPECT_FALSE(Doc().GetTitle().isEmpty());
    AddSeries(2);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Orvek DICOM Viewer Vyn"));
    EXPECT_EQ(Doc().GetTitle(), QStringLiteral("test"));
    Exit();

    // An existing folder is the file too: it opens nothing and starts cleanly.
    Start({folder});
    EXPECT_TRUE(App().m_Switches.isEmpty());
    EXPECT_EQ(App().m_strFileName, folder);
    EXPECT_EQ(Doc().GetSeriesCount(), 0);
}

TEST_F(StartupTest, AboutBoxAndTheLevelWindowDropDown)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    QString caption, bits, text;
    prompter.modal = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        bits = dialog.findChild<QLabel*>(QStringLiteral("id2012"))->text();
        text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("id7030"))->toPlainText();
        return IDOK;
    };
    ASSERT_TRUE(Commands().Run(cmd::HelpAbout));
    EXPECT_EQ(caption, QStringLiteral("About Orvek DICOM Viewer Vyn"));
    EXPECT_EQ(bits, sizeof(void*) == 8 ? QStringLiteral("(64 bit)") : QStringLiteral("(32 bit)"));
    EXPECT_TRUE(text.contains(QStringLiteral("Disclaimer. This program has no CE mark or FDA approval, and is not to be used "
                                             "for clinical purposes,or in any way to affect patient management.")));
    // The Level-Window tool button drops down the presets.
    auto* button = qobject_cast<QToolButton*>(Frame().ToolsToolBar()->widgetForAction(App().findChild<QAction*>(QStringLiteral("cmd32803"))));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->menu(), Frame().LevelWindowMenu());
}

TEST_F(StartupTest, HexViewerCommandsOpenTheirDialogs)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    QStringList opened;
    prompter.modal = [&](QDialog& dialog) {
        opened << dialog.objectName() + QLatin1Char(' ') + dialog.windowTitle();
        return IDOK;
    };
    EXPECT_FALSE(Commands().Run(cmd::ViewHexadecimalViewer));  // no series
    ASSERT_TRUE(Commands().Run(cmd::UtilitiesDicomHexViewer));
    AddSeries(2, 32, 32);
    ASSERT_TRUE(Commands().Run(cmd::ViewHexadecimalViewer));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("dlg34430 DICOM Hexadecimal Viewer"),
                                   QStringLiteral("dlg34488 DICOM File Hexadecimal Viewer")}));
}
