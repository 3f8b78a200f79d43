// The New DICOMDIR dialog: it opens on the current folder with the parent destination and
// sub-folders chosen, Browse always gives a folder ending in '/', and OK refuses an empty folder.
#include "DialogControls.h"
#include "RecordingPrompter.h"

#include "dialogs/CDlgCreateDICOMDIR.h"
#include "ui/MCEditDisabled.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

TEST(CreateDicomDirDialog, OpensOnTheCurrentFolderWithTheParentDestinationAndSubFolders)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    CDlgCreateDICOMDIR dialog;
    prompter.modal = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("New DICOMDIR"));
        EXPECT_EQ(Control<MCEditDisabled>(d, 7029)->text(), QDir::currentPath() + QLatin1Char('/'));
        EXPECT_FALSE(Control<QRadioButton>(d, 1537)->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(d, 1538)->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(d, 6524)->isChecked());
        // Both choices are changed from their opening state before OK, so the two zeros checked
        // below must have been read from the controls.
        Click(d, 1537);
        Click(d, 6524);
        Click(d, 1);
        return d.result();
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strFolder, QDir::currentPath() + QLatin1Char('/'));
    EXPECT_EQ(dialog.m_nDestination, 0);
    EXPECT_EQ(dialog.m_bIncludeSubFolders, 0);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST(CreateDicomDirDialog, BrowseEndsTheFolderInASlashAndACancelledPickChangesNothing)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    // One folder without and one with a final slash. The third Browse finds the queue empty and
    // gets a null string, which is how a cancelled picker answers.
    prompter.folders = {QStringLiteral("/data/CT"), QStringLiteral("/data/MR/")};
    CDlgCreateDICOMDIR dialog;
    QStringList shown;
    prompter.modal = [&shown](QDialog& d) {
        for (int pick = 0; pick < 3; ++pick) {  // the third pick is cancelled
            Click(d, 8046);
            shown << Control<MCEditDisabled>(d, 7029)->text();
        }
        Click(d, 1);
        return d.result();
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // "/data/CT" gains its slash, "/data/MR/" does not get a second one, and the cancelled pick
    // leaves the field as it was.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("/data/CT/"), QStringLiteral("/data/MR/"), QStringLiteral("/data/MR/")}));
    // Three captions, since the cancelled pick also opened the picker.
    EXPECT_EQ(prompter.captions, QStringList(3, QStringLiteral("Select folder:")));
    EXPECT_EQ(dialog.m_strFolder, QStringLiteral("/data/MR/"));
}

TEST(CreateDicomDirDialog, OkRefusesAnEmptyFolderAndStaysOpen)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    CDlgCreateDICOMDIR dialog;
    prompter.modal = [](QDialog& d) {
        // The dialog opens with the current folder filled in, so the field has to be emptied by
        // hand to reach the refusal.
        Control<MCEditDisabled>(d, 7029)->clear();
        Click(d, 1);
        // A rejected dialog has result 0 too, so the message checked at the end is what shows that
        // OK was refused.
        EXPECT_EQ(d.result(), 0) << "still open";
        Click(d, 2);
        return d.result();
    };
    EXPECT_NE(dialog.DoModal(), IDOK);
    // The trailing spaces are part of the compared text.
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Please, select a folder    ")});
    EXPECT_EQ(prompter.icons, std::vector<MessageIcon>{MessageIcon::Information});
}

} // namespace
