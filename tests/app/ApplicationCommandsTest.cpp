// The application's tool, layer, option, utility and help commands and the document's
// information and setup commands, driven through the command table: their update rules with no
// series, a one-frame, a multi-frame and an ultrasound series, the layers the tools turn on,
// Mouse Options' eleven values in the settings, the calculator started once, the help links,
// and the volume steps.
#include "AppFixture.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"

#include "app/ApplicationCommands.h"
#include "app/ApplicationLook.h"
#include "app/InformationCommands.h"
#include "dialogs/MCDlgFileInformation.h"
#include "dialogs/MCDlgUSRegionDetails.h"
#include "dicom/DicomTag.h"
#include "dicom/UltrasoundRegion.h"
#include "pixel/BuiltinPalettes.h"
#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "series/DicomFrame.h"
#include "ui/CommandIds.h"
#include "ui/MCSpinButton.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QThread>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <csignal>

namespace {

// Adds nothing to the fixture; the separate type gives these tests a suite name of their own.
class ApplicationCommandsTest : public AppFixture {};

// Makes the series an ultrasound series whose current file has one region.
void MakeUltrasound(CDicomSeries& series)
{
    CDicomFile* file = series.GetCurrentFile();
    // A failed ASSERT returns from this helper only, so the calling test goes on after the failure
    // is recorded. The macro also requires the function to return void.
    ASSERT_NE(file, nullptr);
    const CDicomTag modality(0x0008, 0x0060, QStringLiteral("US"), QString());
    file->InsertTag(&modality);
    // The check keeps the count at one when the file already has a region, which the region
    // dialog's test relies on.
    if (file->m_UltrasoundRegions.GetCount() == 0)
        file->m_UltrasoundRegions.m_Regions.push_back(std::make_unique<UltrasoundRegion>(nullptr, 0.0));
}

TEST_F(ApplicationCommandsTest, UpdateRulesByKindOfSeries)
{
    Start();
    // Each row holds the expected enabled state of one command, indexed by the state number of the
    // loop below.
    struct Rule {
        int id;
        bool enabled[4];  // no series, one frame, five frames, ultrasound
    };
    const Rule rules[] = {
        {cmd::OptionsMouseOptions, {true, true, true, true}},
        {cmd::OptionsOtherOptions, {true, true, true, true}},
        {cmd::OptionsDefaultAnnotations, {true, true, true, true}},
        {cmd::UtilitiesCalculator, {true, true, true, true}},
        {cmd::HelpQuickStartGuide, {true, true, true, true}},
        {cmd::HelpContactAuthor, {true, true, true, true}},
        {cmd::HelpAuthorsWebSite, {true, true, true, true}},
        {cmd::ViewFileInformation, {false, true, true, true}},
        {cmd::MovieOptions, {false, true, true, true}},
        {cmd::OptionsPixelSpacingSetup, {false, true, true, false}},
        {cmd::ViewRegionDetails, {false, false, false, true}},
        {cmd::ImageViewPalette, {false, false, false, false}},  // grey images only
        {cmd::ViewFirstVolume, {false, false, false, false}},   // one volume each
        {cmd::ViewNextVolume, {false, false, false, false}},
        {cmd::FrameNumber, {false, false, true, true}},
        {cmd::ToolsRoi, {true, true, true, true}},
        {cmd::ToolsMagicWand, {true, true, true, true}},
    };
    // The states build on each other and nothing is removed between them. State 2 adds a
    // five-frame series beside the one-frame series, and state 3 turns the current series into
    // ultrasound, which is why FrameNumber stays enabled in the last column while the pixel
    // spacing setup goes off.
    for (int state = 0; state < 4; ++state) {
        if (state == 1)
            AddSeries(1, 64, 64);
        if (state == 2)
            AddSeries(5, 64, 64);
        if (state == 3)
            MakeUltrasound(*Doc().GetCurrentSeries());
        for (const Rule& rule : rules)
            EXPECT_EQ(Commands().State(rule.id).enabled, rule.enabled[state]) << rule.id << " state " << state;
    }
}

TEST(ViewPalette, OnlyImagesWithAColourTableQualify)
{
    // Sixteen values fill a 4 x 4 image. The first image gets a table of four entries, all (200,
    // 10, 10), the second has neither a table nor colours, and the third takes its colours from a
    // picture without a table.
    std::vector<uint16_t> values(16);
    std::vector<uint8_t> red(4, 200), green(4, 10), blue(4, 10);
    const MCImage indexed(values.data(), 4, 4, 4, red.data(), green.data(), blue.data());
    const MCImage grey16(values.data(), 4, 4, 0, nullptr, nullptr, nullptr);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const MCImage rgb(picture);
    EXPECT_TRUE(HasViewablePalette(&indexed));
    EXPECT_FALSE(HasViewablePalette(&grey16));
    EXPECT_FALSE(HasViewablePalette(&rgb));
    EXPECT_FALSE(HasViewablePalette(nullptr));
    // 8 bits: a colour table with a colour that is not grey qualifies, an all-grey one does not.
    for (const auto& [palette, expected] : {std::pair{8, true}, std::pair{0, false}}) {
        // The image starts without a table, like grey16 above; SetPaletteTable brings it to 8
        // bits, which is asserted because the expectation concerns the 8-bit case. Palette 8 is
        // the coloured one and palette 0 the grey one.
        MCImage eight(values.data(), 4, 4, 0, nullptr, nullptr, nullptr);
        ASSERT_TRUE(eight.SetPaletteTable(g_BuiltinPalettes[size_t(palette)].table));
        ASSERT_EQ(eight.m_pBuffer->bits, 8);
        EXPECT_EQ(HasViewablePalette(&eight), expected) << g_BuiltinPalettes[size_t(palette)].name;
    }
}

TEST_F(ApplicationCommandsTest, ToolsTurnOnTheirLayerAndTheLayerItemWaits)
{
    Start();
    // The layer is a pointer to a member of the application state, so one loop can check a
    // different flag for each row. A null layer marks a tool that should turn none on.
    const struct {
        int id;
        int tool;
        bool MCAppState::*layer;
    } tools[] = {
        {cmd::ToolsMeasureDistance, ToolMeasureDistance, &MCAppState::m_bShowMeasurements},
        {cmd::ToolsMeasureAngle, ToolMeasureAngle, &MCAppState::m_bShowMeasurements},
        {cmd::ToolsAnnotationText, ToolAnnotationText, &MCAppState::m_bShowTextsAndArrows},
        {cmd::ToolsAnnotationArrow, ToolAnnotationArrow, &MCAppState::m_bShowTextsAndArrows},
        {cmd::ToolsSelectionRectangle, ToolSelectionRectangle, &MCAppState::m_bShowSelections},
        {cmd::ToolsEyeDropper, ToolEyeDropper, &MCAppState::m_bShowSelections},
        {cmd::ToolsRoi, ToolRoi, &MCAppState::m_bShowRois},
        {cmd::ToolsColorPicker, ToolColorPicker, nullptr},
        {cmd::ToolsEraseAnnotation, ToolEraseAnnotation, nullptr},
    };
    for (const auto& t : tools) {
        // All four flags are cleared for every row; otherwise a layer turned on by an earlier tool
        // would let a later row pass.
        for (bool* flag : {&App().m_bShowMeasurements, &App().m_bShowTextsAndArrows, &App().m_bShowSelections, &App().m_bShowRois})
            *flag = false;
        ASSERT_TRUE(Commands().Run(t.id)) << t.id;
        EXPECT_EQ(App().m_nMouseTool, t.tool);
        EXPECT_TRUE(Commands().State(t.id).checked);
        if (t.layer)
            EXPECT_TRUE(App().*t.layer) << t.id;
        else
            EXPECT_FALSE(App().m_bShowSelections || App().m_bShowMeasurements) << t.id;
    }
    // The layer is switched off by hand while another tool is current, so only the command that
    // follows can turn it on again.
    App().m_bShowMeasurements = false;
    ASSERT_TRUE(Commands().Run(cmd::ToolsMeasureDistance));
    EXPECT_TRUE(App().m_bShowMeasurements);
    EXPECT_FALSE(Commands().State(cmd::ViewMeasurements).enabled) << "disabled while the tool measures";
    // Choosing Pan ends the measuring tool, and the layer's menu item becomes available again.
    ASSERT_TRUE(Commands().Run(cmd::ToolsPanHand));
    EXPECT_TRUE(Commands().State(cmd::ViewMeasurements).enabled);
    // Calls the helper directly with an id below the magic wand's, without running a command. The
    // selection flag is still false from the last pass of the loop, so a true value must come from
    // this call.
    ShowToolLayer(App(), ToolMagicWand - 3);
    EXPECT_TRUE(App().m_bShowSelections);
}

TEST_F(ApplicationCommandsTest, MouseOptionsWritesItsElevenValuesToTheirKeys)
{
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    // The script runs in place of the user while the dialog is open. The same two combo boxes,
    // 33071 and 33072, serve every set of tools, so 33070 has to switch the set before they are
    // changed for it.
    prompter.modal = [](QDialog& d) {
        // Pan Hand set: middle Zoom Window, right Pan; Level-Window set: right Zoom In/Out,
        // wheel zoom; Zoom set: middle Dynamic Zoom, wheel scroll; others: wheel scroll;
        // sensitivity one up.
        Control<QComboBox>(d, 33071)->setCurrentIndex(3);
        Control<QComboBox>(d, 33072)->setCurrentIndex(0);
        Control<QComboBox>(d, 33070)->setCurrentIndex(1);
        Control<QComboBox>(d, 33072)->setCurrentIndex(2);
        Click(d, 33170);
        Control<QComboBox>(d, 33070)->setCurrentIndex(2);
        Control<QComboBox>(d, 33071)->setCurrentIndex(4);
        Click(d, 33168);
        Click(d, 33169);
        // A single step up has to produce the stored sensitivity of 51, so the dialog is expected
        // to open at 50.
        Control<MCSpinButton>(d, 33278)->UpButton()->click();
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsMouseOptions));
    Exit();  // the options reach the settings at exit
    // The values are read from the file itself after the exit, so the test covers what was written
    // and not only the state in memory.
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("UserOptions"));
    // The digit at the end of a key is the tool set. For the second set the script picks index 2
    // in the right-button box, which appears as RightTool2 = 2, while MiddleTool2 and RightTool3
    // are not touched by the script and show their starting values.
    const std::pair<const char*, int> expected[] = {
        {"MiddleTool1", 3}, {"RightTool1", 0}, {"MiddleScroll1", 2}, {"MiddleTool2", 0}, {"RightTool2", 2},
        {"MiddleScroll2", 1}, {"MiddleTool3", 4}, {"RightTool3", 0}, {"MiddleScroll3", 0}, {"MiddleScroll", 0},
        {"Mouse Sensitivity", 51},
    };
    // The fallback of -1 differs from every expected value, so a missing key fails even where 0 is
    // expected.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(settings.value(QString::fromLatin1(key), -1).toInt(), value) << key;
}

TEST_F(ApplicationCommandsTest, TheCalculatorIsStartedOnceWhileItRuns)
{
    // A calculator of our own on the PATH that notes each start and keeps running.
    const QString bin = TempPath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString log = TempPath(QStringLiteral("starts.log"));
    QFile script(bin + QStringLiteral("/gnome-calculator"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script appends a line to the log at each start, so the number of lines tells how often
    // it was launched.
    script.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\nexec sleep 30\n").arg(log).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // PATH is replaced, not extended, so a calculator installed on the machine cannot be found in
    // place of the script. The old value is put back once both commands have run.
    qputenv("PATH", QFile::encodeName(bin));
    Start();
    ASSERT_TRUE(Commands().Run(cmd::UtilitiesCalculator));
    // The second command is the case under test: it must succeed without launching another
    // process.
    ASSERT_TRUE(Commands().Run(cmd::UtilitiesCalculator));
    auto* calculator = App().findChild<CCalculatorLauncher*>(QStringLiteral("calculator"));
    ASSERT_NE(calculator, nullptr);
    EXPECT_TRUE(calculator->IsRunning());
    qputenv("PATH", path);
    ASSERT_GT(calculator->ProcessId(), 0);
    // The process runs independently of the test, so its log may appear late. This waits at most
    // 50 x 20 ms, one second, because a kill before the write would leave nothing to count.
    for (int i = 0; i < 50 && !QFile::exists(log); ++i)
        QThread::msleep(20);
    ::kill(pid_t(calculator->ProcessId()), SIGKILL);
    // msleep does not run the event loop, so IsRunning itself has to notice that the process has
    // ended, here within about two seconds.
    for (int i = 0; i < 100 && calculator->IsRunning(); ++i)
        QThread::msleep(20);
    EXPECT_FALSE(calculator->IsRunning()) << "an ended calculator may be started again";
    QFile starts(log);
    ASSERT_TRUE(starts.open(QIODevice::ReadOnly));
    // Compares the whole content, because a second launch would have appended a second line.
    EXPECT_EQ(starts.readAll(), QByteArray("started\n")) << "one start for two commands";
}

TEST_F(ApplicationCommandsTest, HelpLinksOpenThroughTheDesktopAndTheMissingGuideOpensNothing)
{
    Start();
    QStringList opened;
    // Records the links instead of opening them on the desktop. The function object refers to the
    // local list, so the previous opener is put back before that list goes out of scope.
    const UrlOpener previous = SetUrlOpener([&](const QUrl& url) { opened.append(url.toString()); });
    Commands().Run(cmd::HelpContactAuthor);
    Commands().Run(cmd::HelpAuthorsWebSite);
    // The guide has to be absent for this test to mean anything: only then must the third command
    // add nothing, leaving two links from three commands.
    ASSERT_FALSE(QFile::exists(QuickStartGuidePath()));
    Commands().Run(cmd::HelpQuickStartGuide);
    SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 2) << qPrintable(opened.join(QLatin1Char(' ')));
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("https://")));
}

TEST_F(ApplicationCommandsTest, FileInformationShowsTheTextOfEveryFrame)
{
    Start();
    AddSeries(3, 64, 64);
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    QString shown;
    prompter.modal = [&](QDialog& d) {
        // The text is copied out while the dialog exists, since the test checks it after the
        // command has returned.
        shown = Control<QPlainTextEdit>(d, 32779)->toPlainText();
        return IDOK;
    };
    ASSERT_TRUE(Commands().Run(cmd::ViewFileInformation));
    // Counting the heading shows that each of the three frames is listed once. The next check ties
    // frame 2 to IM003, so the heading number is one below the number in the file name.
    EXPECT_EQ(shown.count(QStringLiteral("Frame ")), 3);
    EXPECT_TRUE(shown.contains(QStringLiteral("Frame 2\nFile Name:    IM003\n")));
}

TEST_F(ApplicationCommandsTest, RegionDetailsShowsTheRegionFramesWhileItRunsThenRestoresTheTool)
{
    Start();
    AddSeries(1, 64, 64);
    MakeUltrasound(*Doc().GetCurrentSeries());
    // A tool other than measuring is chosen first, and the layer is switched off, so that both the
    // temporary change and the restored tool can be told apart from the starting state.
    ASSERT_TRUE(Commands().Run(cmd::ToolsZoomInOut));
    App().m_bShowMeasurements = false;
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    int toolWhileOpen = 0;
    prompter.modal = [&](QDialog& d) {
        // The tool is recorded inside the dialog because the command has already put it back by
        // the time Run returns.
        toolWhileOpen = App().m_nMouseTool;
        EXPECT_EQ(Control<QComboBox>(d, 33064)->count(), 1);
        // The dialog is cancelled, so the checks below show that the tool comes back without an
        // OK.
        return IDCANCEL;
    };
    ASSERT_TRUE(Commands().Run(cmd::ViewRegionDetails));
    EXPECT_EQ(toolWhileOpen, ToolMeasureDistance);
    EXPECT_EQ(App().m_nMouseTool, ToolZoom);
    // Only the tool is restored; the measurement layer that was off before the command stays on.
    EXPECT_TRUE(App().m_bShowMeasurements);
}

TEST_F(ApplicationCommandsTest, VolumeStepsMoveBetweenStacksAndKeepAFrameInsideTheNewOne)
{
    Start();
    CDicomSeries& series = AddSeries(6, 32, 32);
    // Each pair holds the first and last frame of a volume, both inclusive, so the six frames form
    // three volumes of two. The test starts in the middle volume on its second frame, index 3.
    series.m_Stacks = {{0, 1}, {2, 3}, {4, 5}};
    series.m_nCurrentStack = 1;
    series.m_nCurrentIndex = 3;
    EXPECT_TRUE(Commands().State(cmd::ViewFirstVolume).enabled);
    ASSERT_TRUE(Commands().Run(cmd::ViewFirstVolume));
    EXPECT_EQ(series.m_nCurrentStack, 0);
    // The position inside the volume is not carried over: index 3 was the second frame of its
    // volume, yet the result is 0 and not 1.
    EXPECT_EQ(series.m_nCurrentIndex, 0) << "the new volume's first frame";
    EXPECT_FALSE(Commands().State(cmd::ViewFirstVolume).enabled);
    EXPECT_FALSE(Commands().State(cmd::ViewPreviousVolume).enabled);
    // Two steps lead from volume 0 to volume 2, the last one, where the forward commands must be
    // disabled.
    ASSERT_TRUE(Commands().Run(cmd::ViewNextVolume));
    ASSERT_TRUE(Commands().Run(cmd::ViewNextVolume));
    EXPECT_EQ(series.m_nCurrentStack, 2);
    EXPECT_FALSE(Commands().State(cmd::ViewNextVolume).enabled);
    EXPECT_FALSE(Commands().State(cmd::ViewLastVolume).enabled);
    // Placing the frame at the end of the last volume makes the step back visible: the result is
    // 2, the first frame of volume 1, and not 3.
    series.m_nCurrentIndex = 5;
    ASSERT_TRUE(Commands().Run(cmd::ViewPreviousVolume));
    EXPECT_EQ(series.m_nCurrentIndex, 2);
}

TEST_F(ApplicationCommandsTest, TheFrameNumberOpensSelectFrame)
{
    Start();
    CDicomSeries& series = AddSeries(5, 32, 32);
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    prompter.modal = [](QDialog& d) {
        // The list offers one entry for each frame. Its row equals the zero-based frame index, so
        // row 3 has to make index 3, the fourth frame, current.
        EXPECT_EQ(Control<QComboBox>(d, 33066)->count(), 5);
        Control<QComboBox>(d, 33066)->setCurrentIndex(3);
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FrameNumber));
    EXPECT_EQ(series.GetCurrentIndex(), 3);
}

TEST_F(ApplicationCommandsTest, ALookIsRememberedAndComesBackAtTheNextStart)
{
    Start();
    // Checked before a look is chosen, so it depends on a settings file that holds no look yet.
    EXPECT_EQ(App().m_nAppLook, unsigned(cmd::LookOffice2007Blue)) << "the default look";
    EXPECT_TRUE(Commands().State(cmd::LookOffice2007Blue).checked);
    ASSERT_TRUE(Commands().Run(cmd::LookOffice2007Black));
    EXPECT_TRUE(Commands().State(cmd::LookOffice2007Black).checked);
    // The looks behave as a group: choosing one removes the check mark from the one before.
    EXPECT_FALSE(Commands().State(cmd::LookOffice2007Blue).checked);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), LookOf(cmd::LookOffice2007Black).window);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // Disabled texts stay apart from enabled ones, in a dark look and a light one.
    for (const unsigned look : {unsigned(cmd::LookOffice2007Black), unsigned(cmd::LookWindows7)}) {
        // Applies the look directly, without the command, because only the resulting palette is of
        // interest here. Inactive windows must keep the active text colours, while disabled items
        // must differ from them.
        ApplyApplicationLook(look);
        const QPalette palette = QApplication::palette();
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText}) {
            EXPECT_NE(palette.color(QPalette::Disabled, role), palette.color(QPalette::Active, role)) << look;
            EXPECT_EQ(palette.color(QPalette::Inactive, role), palette.color(QPalette::Active, role)) << look;
        }
    }
    // The loop leaves the Windows 7 palette in place, so the black look is chosen again to make it
    // the one stored at exit.
    ASSERT_TRUE(Commands().Run(cmd::LookOffice2007Black));
    Exit();
    {
        // The inner scope closes this settings object before the application starts again on the
        // same file.
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("Workspace/ApplicationLook")).toInt(), 216);
    }
    // A second start stands for the next run of the program: both the remembered number and the
    // palette must come from the file.
    Start();
    EXPECT_EQ(App().m_nAppLook, 216u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), LookOf(cmd::LookOffice2007Black).window);
    ASSERT_TRUE(Commands().Run(cmd::LookWindows2000));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("windows"));
    // Every look has its own colours; the looks without an item fall back to the default.
    EXPECT_EQ(LookOf(212).window, LookOf(cmd::LookOffice2007Blue).window);
    EXPECT_NE(LookOf(cmd::LookOffice2007Silver).window, LookOf(cmd::LookOffice2007Aqua).window);
    // Palette and style belong to the whole process, so the default look is put back for whatever
    // runs after this test.
    ASSERT_TRUE(Commands().Run(cmd::LookOffice2007Blue));
}

// The command ids a toolbar shows, in order.
std::vector<int> ShownButtons(QToolBar* bar)
{
    std::vector<int> ids;
    // Separators and other actions without the prefix are skipped. The digits after "cmd" are the
    // command id, so an object named "cmd216" yields 216.
    for (QAction* action : bar->actions())
        if (action->objectName().startsWith(QStringLiteral("cmd")))
            ids.push_back(action->objectName().mid(3).toInt());
    return ids;
}

TEST_F(ApplicationCommandsTest, ToolbarButtonsChosenAreKeptWithTheLayoutAndResetByANewVersion)
{
    Start();
    QToolBar* tools = Frame().ToolsToolBar();
    // The full list is taken before anything is hidden and serves as the reference for the reset
    // and new-version checks.
    const std::vector<int> all = ShownButtons(tools);
    ASSERT_EQ(all.front(), cmd::ToolsPanHand);
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    prompter.modal = [](QDialog& d) {
        auto* bars = Control<QComboBox>(d, 1001);
        // The toolbar is chosen by its title, not its row, and before the button list is read,
        // since that list has to show the buttons of this bar.
        bars->setCurrentIndex(bars->findText(QStringLiteral("Tools Toolbar")));
        auto* buttons = Control<QListWidget>(d, 1002);
        for (int row = 0; row < buttons->count(); ++row)
            if (buttons->item(row)->text() == QStringLiteral("Zoom Window") ||
                buttons->item(row)->text() == QStringLiteral("Measure Angle"))
                buttons->item(row)->setCheckState(Qt::Unchecked);
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::ViewCustomize));
    std::vector<int> expected = all;
    // Erasing from the original list keeps the order of the rest, so the comparison checks both
    // that the two buttons are gone and that the others have not moved.
    std::erase(expected, int(cmd::ToolsZoomWindow));
    std::erase(expected, int(cmd::ToolsMeasureAngle));
    EXPECT_EQ(ShownButtons(tools), expected);
    // Rebuilding the bar could lose the special mode of a single button, so the one with a
    // drop-down is looked up again after the change.
    auto* levelWindow = qobject_cast<QToolButton*>(tools->widgetForAction(Commands().Action(cmd::ToolsLevelWindow)));
    ASSERT_NE(levelWindow, nullptr);
    EXPECT_EQ(levelWindow->popupMode(), QToolButton::MenuButtonPopup) << "the presets drop-down survives";
    Exit();

    // The bar is asked of the frame again after the restart, because the pointer taken earlier
    // belongs to the frame of the previous run.
    Start();
    EXPECT_EQ(ShownButtons(Frame().ToolsToolBar()), expected) << "restored with the layout";
    // Reset shows every button again.
    prompter.modal = [](QDialog& d) {
        // The reset button is followed by button 1, which closes the dialog as in the first
        // script, and the full list is then expected without another restart.
        Click(d, 1003);
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::ViewCustomize));
    EXPECT_EQ(ShownButtons(Frame().ToolsToolBar()), all);
    prompter.modal = [](QDialog& d) {
        auto* bars = Control<QComboBox>(d, 1001);
        bars->setCurrentIndex(bars->findText(QStringLiteral("Tools Toolbar")));
        auto* buttons = Control<QListWidget>(d, 1002);
        // Hides one button again after the reset. Without this the bar would already be complete,
        // and the new-version check below could not fail.
        buttons->item(0)->setCheckState(Qt::Unchecked);
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::ViewCustomize));
    // Confirms that the toolbar really differs from the full list before the version is changed.
    EXPECT_NE(ShownButtons(Frame().ToolsToolBar()), all);
    Exit();
    {
        // Replaces the stored version between two runs, so the next start finds settings of
        // another version and must drop the saved choice of buttons. The scope ends first so that
        // the change is written before Start reads it.
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Version/Product Version"), QStringLiteral("0.0.1"));
    }
    Start();
    EXPECT_EQ(ShownButtons(Frame().ToolsToolBar()), all) << "a new version starts with every button";
}

TEST_F(ApplicationCommandsTest, EveryToolbarButtonShowsItsPictureWithItsTextAsTooltip)
{
    Start();
    int buttons = 0;
    // Every toolbar inside the frame is visited, and separators or embedded controls are left out
    // by the name test.
    for (QToolBar* bar : Frame().findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (!action->objectName().startsWith(QStringLiteral("cmd")))
                continue;
            ++buttons;
            EXPECT_FALSE(action->icon().isNull()) << qPrintable(action->objectName());
            // The tooltip is the text without its mnemonic, shortcut and trailing "...".
            EXPECT_FALSE(action->toolTip().isEmpty());
            EXPECT_FALSE(action->toolTip().contains(QLatin1Char('\t')));
            EXPECT_FALSE(action->toolTip().endsWith(QStringLiteral("...")));
            // The text may carry a mnemonic, a shortcut after a tab or trailing dots, so equality
            // would be too strict. A text such as "&Open...\tCtrl+O" has to begin with the tooltip
            // "Open" once the ampersand is removed.
            EXPECT_TRUE(QString(action->text()).remove(QLatin1Char('&')).startsWith(action->toolTip()))
                << qPrintable(action->toolTip()) << " " << qPrintable(action->text());
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            // Stops here on null, because the next check dereferences the button.
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }
    // The checks above pass trivially if no action matches the prefix; this lower bound makes an
    // empty or shortened toolbar fail.
    EXPECT_GE(buttons, 29) << "the three toolbars' buttons";
}

}  // namespace
