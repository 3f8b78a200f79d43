// The option and question dialogs, driven as a user would (through their controls) inside the
// prompter's modal run: the mouse tool sets, the movie timing, the other options, Select Frame,
// the four-way question and the layer choice kept for the run.
#include "DialogControls.h"
#include "RecordingPrompter.h"
#include "ScratchOptions.h"

#include "dialogs/CDlgOtherOptions.h"
#include "dialogs/MCDlgMouseOptions.h"
#include "dialogs/MCDlgMovieOptions.h"
#include "dialogs/MCDlgQuestion.h"
#include "dialogs/MCDlgSelectAnnotations.h"
#include "dialogs/MCDlgSelectFrame.h"
#include "ui/AppServices.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"
#include "ui/UserOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {


// The mouse options as the command presets them from the default options.
void PresetDefaults(MCDlgMouseOptions& dialog)
{
    // Each array has one slot per tool set, indexed like combo 33070: set 2 pairs middle tool 1
    // with right tool 0, which the first test reads back as Level-Window and Pan Hand.
    dialog.m_nMiddleTools = {1, 0, 1};
    dialog.m_nRightTools = {4, 4, 0};
    dialog.m_nMiddleScrolls = {2, 2, 2};
    dialog.m_nToolSet = 0;
    // The single values repeat slot 0 of the arrays, because m_nToolSet selects set 0. Change both
    // together, or the preset contradicts itself.
    dialog.m_nMiddleTool = 1;
    dialog.m_nRightTool = 4;
    dialog.m_nMiddleScroll = 2;
    dialog.m_nOtherScroll = 2;
    dialog.m_nSensitivity = 50;
}

// The lambda visits sets 0, 2, 1 and 0 again, editing sets 1 and 0 on the way, so an edit that
// leaked into another set's slot would show up in the arrays compared after DoModal.
TEST(MouseOptions, EachToolSetShowsItsOwnToolsAndOkKeepsTheChanges)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    MCDlgMouseOptions dialog;
    PresetDefaults(dialog);
    prompter.modal = [](QDialog& d) {
        auto* set = Control<QComboBox>(d, 33070);
        auto* middle = Control<QComboBox>(d, 33071);
        auto* right = Control<QComboBox>(d, 33072);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Mouse Options"));
        EXPECT_EQ(middle->currentText(), QStringLiteral("Level-Window"));
        EXPECT_EQ(right->currentText(), QStringLiteral("Dynamic Zoom"));
        // This radio is checked because m_nOtherScroll is preset to 2; its neighbour 33171,
        // clicked further down, yields 1.
        EXPECT_TRUE(Control<QRadioButton>(d, 33172)->isChecked()) << "Scroll between frames";
        EXPECT_EQ(Control<QRadioButton>(d, 33170)->text(), QStringLiteral("Zoom image in/out ")) << "trailing space kept";
        set->setCurrentIndex(2);
        EXPECT_EQ(middle->currentText(), QStringLiteral("Level-Window"));
        EXPECT_EQ(right->currentText(), QStringLiteral("Pan Hand"));
        set->setCurrentIndex(1);
        right->setCurrentIndex(3);
        Click(d, 33168);  // the Level-Window set's wheel scrolls the image
        // Going back to set 0 must bring its own right tool back, although index 3 was just chosen
        // for set 1.
        set->setCurrentIndex(0);
        EXPECT_EQ(right->currentText(), QStringLiteral("Dynamic Zoom"));
        Click(d, 33171);  // the other tools' wheel zooms
        Click(d, 1);
        return d.result();
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Slot 1 alone has changed: the right tool went from 4 to 3 and the wheel from 2 to 0.
    EXPECT_EQ(dialog.m_nRightTools, (std::array<int, 3>{4, 3, 0}));
    EXPECT_EQ(dialog.m_nMiddleScrolls, (std::array<int, 3>{2, 0, 2}));
    EXPECT_EQ(dialog.m_nMiddleTools, (std::array<int, 3>{1, 0, 1}));
    EXPECT_EQ(dialog.m_nOtherScroll, 1);
}

TEST(MouseOptions, SensitivityStaysWithinOneToAHundred)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    // Each tuple is the start value, the arrow (0 for up, 1 for down) and the expected result. The
    // first two push against the limits 100 and 1; the third shows that a step is 1.
    for (const auto& [start, button, expected] : {std::tuple{100, 0, 100}, std::tuple{1, 1, 1}, std::tuple{50, 0, 51}}) {
        MCDlgMouseOptions dialog;
        PresetDefaults(dialog);
        dialog.m_nSensitivity = start;
        // The init-capture is there because C++17 does not let a lambda capture a structured
        // binding by name.
        prompter.modal = [button = button](QDialog& d) {
            auto* spin = Control<MCSpinButton>(d, 33278);
            (button == 0 ? spin->UpButton() : spin->DownButton())->click();
            Click(d, 1);
            return d.result();
        };
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_nSensitivity, expected) << start;
        // Slider and edit are read after the modal run, which works because the dialog object
        // still owns its controls; they must agree with the stored value.
        EXPECT_EQ(dialog.findChild<QSlider*>(QStringLiteral("id33604"))->value(), expected);
        EXPECT_EQ(dialog.findChild<MCEditDisabled*>(QStringLiteral("id32770"))->text(), QString::number(expected));
    }
}

// Either edit is 1000 divided by the other, rounded to two decimals: 1000 / 66.7 = 14.992 shows as
// 14.99, and 1000 / 40.5 = 24.691 as 24.69.
TEST(MovieOptions, FrameTimeAndFramesPerSecondFollowEachOtherToTwoDecimals)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    MCDlgMovieOptions dialog;
    dialog.m_dFrameTime = 66.7;
    dialog.m_dDefaultFrameTime = 66.7;
    prompter.modal = [](QDialog& d) {
        auto* time = Control<QLineEdit>(d, 32726);
        auto* fps = Control<QLineEdit>(d, 32727);
        auto* original = Control<QPushButton>(d, 33318);
        EXPECT_EQ(time->text(), QStringLiteral("66.7"));
        EXPECT_EQ(fps->text(), QStringLiteral("14.99"));
        EXPECT_FALSE(fps->isEnabled());
        EXPECT_FALSE(original->isEnabled()) << "the frame time is the file's own";
        // keyClicks types at the cursor, so the old text has to go first; the later ".5" then
        // extends "40" to "40.5".
        time->clear();
        QTest::keyClicks(time, QStringLiteral("40"));
        EXPECT_EQ(fps->text(), QStringLiteral("25"));
        EXPECT_TRUE(original->isEnabled());
        QTest::keyClicks(time, QStringLiteral(".5"));
        EXPECT_EQ(time->text(), QStringLiteral("40.5")) << "the edit typed in keeps its text";
        EXPECT_EQ(fps->text(), QStringLiteral("24.69"));
        original->click();
        EXPECT_EQ(time->text(), QStringLiteral("66.7"));
        EXPECT_FALSE(original->isEnabled());
        // Index 1 makes the rate the editable side and locks the time, so from here the time is
        // derived: 1000 / 50 = 20.
        Control<QComboBox>(d, 33065)->setCurrentIndex(1);
        EXPECT_TRUE(fps->isEnabled());
        EXPECT_FALSE(time->isEnabled());
        fps->setText(QStringLiteral("50"));
        EXPECT_EQ(time->text(), QStringLiteral("20"));
        Click(d, 1);
        return d.result();
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_dFrameTime, 20.0);
    EXPECT_EQ(dialog.m_bUpdateHeader, 0);
}

TEST(MovieOptions, AZeroFrameTimeShowsZerosAndANumberIsRequired)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    MCDlgMovieOptions dialog;
    dialog.m_dFrameTime = 0;
    dialog.m_dDefaultFrameTime = 66.7;
    // Capturing by reference lets the lambda read the prompter's messages while DoModal is still
    // running.
    prompter.modal = [&](QDialog& d) {
        EXPECT_EQ(Control<QLineEdit>(d, 32726)->text(), QStringLiteral("0"));
        EXPECT_EQ(Control<QLineEdit>(d, 32727)->text(), QStringLiteral("0"));
        // The button is enabled because 0 differs from the default of 66.7.
        EXPECT_TRUE(Control<QPushButton>(d, 33318)->isEnabled());
        Control<QLineEdit>(d, 32726)->setText(QStringLiteral("fast"));
        Click(d, 1);
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Enter a number.")});
        EXPECT_TRUE(d.result() != QDialog::Accepted) << "the dialog stays open";
        // After the refused OK, the run still has to end, and Cancel gives the Rejected that
        // DoModal returns.
        Click(d, 2);
        return d.result();
    };
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    // Zero has no reciprocal, so it maps to 0 instead of being divided by; the two "0" texts above
    // rest on this.
    EXPECT_EQ(MCDlgMovieOptions::Reciprocal(0), 0.0);
    EXPECT_EQ(MCDlgMovieOptions::Reciprocal(66.7), 14.99);
}

TEST(OtherOptions, OkWritesTheThreeFlagsCancelNothing)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    ScratchOptions scratch;
    CUserOptions& options = scratch.options;
    options.m_bShowAnnotationsInUS = false;
    options.m_bShowAnnotationsInOT = true;
    options.m_bLoadSeriesAutomatically = true;
    // Cancel (2) runs before OK (1). Had Cancel written anything, the second dialog would open
    // with 6543 ticked and fail the first expectation.
    for (const int button : {2, 1}) {
        CDlgOtherOptions dialog(options);
        prompter.modal = [button](QDialog& d) {
            EXPECT_FALSE(Control<QCheckBox>(d, 6543)->isChecked());
            EXPECT_TRUE(Control<QCheckBox>(d, 6544)->isChecked());
            // Both clicks toggle: 6543 turns the US flag on and 6554 turns automatic loading off,
            // while 6544 is left alone to show that OK preserves it.
            Click(d, 6543);
            Click(d, 6554);
            Click(d, button);
            return d.result();
        };
        dialog.DoModal();
    }
    EXPECT_TRUE(options.m_bShowAnnotationsInUS);
    EXPECT_TRUE(options.m_bShowAnnotationsInOT);
    EXPECT_FALSE(options.m_bLoadSeriesAutomatically);
}

TEST(SelectFrame, OffersEveryFrameIndexWithTheCurrentChosen)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    // Twelve frames with frame 7 current. Frames count from 0, so the entries run from "0" to "11"
    // and the combo index equals the frame number.
    MCDlgSelectFrame dialog(12, 7);
    prompter.modal = [](QDialog& d) {
        auto* frames = Control<QComboBox>(d, 33066);
        EXPECT_EQ(frames->count(), 12);
        EXPECT_EQ(frames->itemText(0), QStringLiteral("0"));
        EXPECT_EQ(frames->itemText(11), QStringLiteral("11"));
        EXPECT_EQ(frames->currentIndex(), 7);
        frames->setCurrentIndex(3);
        Click(d, 1);
        return d.result();
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nFrame, 3);
}

TEST(Question, FourAnswersAndEscapeIsNo)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    // The "to all" answers set their plain flag as well: 32400 gives yes and yesToAll, 32401 gives
    // no and noToAll. Escape must match button 2 exactly.
    const struct {
        int button;  // 0: Escape
        int result, yes, yesToAll, no, noToAll;
    } cases[] = {
        {1, IDOK, 1, 0, 0, 0}, {32400, IDOK, 1, 1, 0, 0}, {2, QDialog::Rejected, 0, 0, 1, 0},
        {32401, QDialog::Rejected, 0, 0, 1, 1}, {0, QDialog::Rejected, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        MCDlgQuestion dialog(QStringLiteral("Orvek"));
        // The trailing newline is deliberate: the label has to show the text unaltered.
        dialog.m_strText = QStringLiteral("Overwrite the existing file\n/tmp/a.dcm?\n");
        prompter.modal = [&c](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Orvek"));
            EXPECT_EQ(Control<QLabel>(d, 33112)->text(), QStringLiteral("Overwrite the existing file\n/tmp/a.dcm?\n"));
            EXPECT_TRUE(Control<QPushButton>(d, 1)->isDefault());
            if (c.button)
                Click(d, c.button);
            else
                QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        };
        EXPECT_EQ(dialog.DoModal(), c.result) << c.button;
        EXPECT_EQ((std::array{dialog.m_bYes, dialog.m_bYesToAll, dialog.m_bNo, dialog.m_bNoToAll}),
                  (std::array{c.yes, c.yesToAll, c.no, c.noToAll}))
            << c.button;
    }
}

TEST(SelectAnnotations, TheChoiceIsKeptForTheRestOfTheRun)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    // The choice lives in a global that outlasts the dialogs, so it is saved here and put back at
    // the end to keep other tests independent of this one.
    const std::array<int, 5> before = g_SelectAnnotationsChoice;
    g_SelectAnnotationsChoice = {1, 1, 1, 1, 1};
    {
        // This dialog is destroyed before the next one is built, so the global is the route by
        // which the choice reaches it.
        MCDlgSelectAnnotations dialog;
        prompter.modal = [](QDialog& d) {
            Click(d, 1012);
            Click(d, 1);
            return d.result();
        };
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_bLayers, (std::array<int, 5>{1, 1, 1, 1, 0}));
    }
    MCDlgSelectAnnotations again;
    prompter.modal = [](QDialog& d) {
        EXPECT_FALSE(Control<QCheckBox>(d, 1012)->isChecked()) << "Overlays stays unticked";
        EXPECT_TRUE(Control<QCheckBox>(d, 1007)->isChecked());
        // Unticking 1007 and then cancelling would leave {0, 1, 1, 1, 0} or similar if Cancel
        // stored the boxes; the global must keep its four ones.
        Click(d, 1007);
        Click(d, 2);
        return d.result();
    };
    again.DoModal();
    EXPECT_EQ(g_SelectAnnotationsChoice, (std::array<int, 5>{1, 1, 1, 1, 0})) << "Cancel keeps the last choice";
    g_SelectAnnotationsChoice = before;
}

}  // namespace
