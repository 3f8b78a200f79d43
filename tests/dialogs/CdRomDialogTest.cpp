// The CD-ROM drive dialog over an injected mount list: only drives holding a medium are found
// (at most 26), listed as "root [label]" or by the root alone, the first preselected.
#include "DialogControls.h"
#include "RecordingPrompter.h"

#include "dialogs/MCDlgOpenCDRom.h"
#include "platform/OpticalMedia.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

TEST(CdRomDialog, ListsTheDrivesWithAMediumAndPreselectsTheFirst)
{
    // Four mounts give two drives: the ext4 disk is not optical and /media/cd0 has no size. The
    // DVD has no label but a size above 0, so it counts and is listed by its root alone.
    const platform::ScopedMountList mounts({{"/", "/dev/sda1", "ext4", "", 1 << 30},
                            {"/media/cd0", "/dev/sr0", "iso9660", "", 0},  // empty drive
                            {"/media/cd1", "/dev/sr1", "iso9660", "STUDY_1", 1 << 20},
                            {"/media/dvd", "/dev/sr2", "udf", "", 1 << 20}});
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    MCDlgOpenCDRom dialog;
    dialog.FindCDRomDrives();
    ASSERT_EQ(dialog.m_nDriveCount, 2);
    EXPECT_EQ(dialog.GetDrive(0), QStringLiteral("/media/cd1"));
    EXPECT_EQ(dialog.GetDrive(1), QStringLiteral("/media/dvd"));
    // An index past the end or below zero gives an empty string, so callers need no range check of
    // their own.
    EXPECT_EQ(dialog.GetDrive(2), QString());
    EXPECT_EQ(dialog.GetDrive(-1), QString());
    QStringList items;
    prompter.modal = [&items](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select CD-Rom Drive"));
        auto* combo = Control<QComboBox>(d, 33052);
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(combo->currentIndex(), 0);
        Click(d, 1);
        return d.result();
    };
    // Starts with no selection, so the 0 expected after OK can only come from the row the dialog
    // preselected.
    dialog.m_nSelected = -1;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(items, (QStringList{QStringLiteral("/media/cd1 [STUDY_1]"), QStringLiteral("/media/dvd")}));
    EXPECT_EQ(dialog.m_nSelected, 0) << "OK without touching the list";
}

TEST(CdRomDialog, KeepsAtMost26Drives)
{
    std::vector<platform::MountedVolume> volumes;
    // A size of 1 is enough to count as a medium, so all 30 would qualify. The first 26 are kept
    // in mount order: index 25 is cd25, and cd26 to cd29 are dropped.
    for (int i = 0; i < 30; ++i)
        volumes.push_back({QStringLiteral("/media/cd%1").arg(i), QStringLiteral("/dev/sr%1").arg(i), "iso9660", "", 1});
    const platform::ScopedMountList mounts(volumes);
    MCDlgOpenCDRom dialog;
    dialog.FindCDRomDrives();
    EXPECT_EQ(dialog.m_nDriveCount, 26);
    EXPECT_EQ(dialog.GetDrive(25), QStringLiteral("/media/cd25"));
}

} // namespace
