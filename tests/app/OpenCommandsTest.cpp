// The open commands that show their own dialog first, driven through the command table with
// the prompter answering: File > New DICOMDIR.
#include "AppFixture.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"
#include "series/DicomDir.h"
#include "ui/CommandIds.h"

#include <QFile>

namespace {

class OpenCommandsTest : public AppFixture {};

TEST_F(OpenCommandsTest, NewDicomDirWritesTheChosenFolderAndSaysWhatBecameOfTheOldOne)
{
    const QString folder = TempPath(QStringLiteral("study"));
    ASSERT_EQ(seriesondisk::WriteCtSeries(folder, seriesondisk::CtSeries{}).size(), 3);
    {
        QFile old(folder + QStringLiteral("/DICOMDIR"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    prompter.folders = {folder, folder};
    prompter.modal = [](QDialog& d) {
        Click(d, 8046);
        Click(d, 1537);  // at the selected folder
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FileNewDicomDir));
    ASSERT_TRUE(Commands().Run(cmd::FileNewDicomDir));
    EXPECT_EQ(prompter.messages,
              (QStringList{QStringLiteral("The DICOMDIR was created successfully.\nThe old DICOMDIR has been renamed to DICOMDIR.old    "),
                           QStringLiteral("The DICOMDIR was created successfully.    ")}));
    EXPECT_EQ(prompter.icons, (std::vector<MessageIcon>{MessageIcon::Information, MessageIcon::Information}));
    QFile backup(folder + QStringLiteral("/DICOMDIR.old"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("old"));
    CDicomDir tree;
    tree.ReadDicomDir(folder, QStringLiteral("DICOMDIR"));
    ASSERT_EQ(tree.m_Patients.size(), 1u);
    EXPECT_EQ(tree.GetSeriesByIndex(0)->m_Images.size(), 3u);

    // Cancel ends the command; an empty folder has nothing to do (stop icon only on failure).
    prompter.modal = [](QDialog&) { return IDCANCEL; };
    ASSERT_TRUE(Commands().Run(cmd::FileNewDicomDir));
    EXPECT_EQ(prompter.messages.size(), 2);
    const QString empty = TempPath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    prompter.folders = {empty};
    prompter.modal = [](QDialog& d) {
        Click(d, 8046);
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FileNewDicomDir));
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Nothing to do.    "));
    EXPECT_EQ(prompter.icons.back(), MessageIcon::Information);
}

} // namespace
