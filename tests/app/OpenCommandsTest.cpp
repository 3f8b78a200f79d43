// The open commands that show their own dialog first, driven through the command table with
// the prompter answering: File > New DICOMDIR, Open Study on a DICOMDIR dcmmkdir made, and the
// CD-ROM commands over an injected mount list.
#include "AppFixture.h"
#include "TestSupport.h"
#include "dialogs/OpenSeriesProgress.h"
#include "ui/MCTreeDicomDir.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"
#include "platform/OpticalMedia.h"
#include "series/DicomDir.h"
#include "ui/CommandIds.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

namespace {

class OpenCommandsTest : public AppFixture {
protected:
    // A disc whose DICOMDIR lies two folders deep, listing one CT series of the given frames.
    QString MakeDisc(const QString& name, int frames)
    {
        const QString root = TempPath(name);
        const QString deep = root + QStringLiteral("/A/B");
        seriesondisk::CtSeries ct;
        ct.frames = frames;
        EXPECT_EQ(seriesondisk::WriteCtSeries(deep, ct).size(), frames);
        EXPECT_TRUE(seriesondisk::WriteDicomDir(deep));
        return root;
    }
    static platform::MountedVolume Disc(const QString& root, qint64 size = 1 << 20)
    {
        return {root, QStringLiteral("/dev/sr0"), QStringLiteral("iso9660"), QString(), size};
    }
    // Two series of one study (CT1: 3 frames, CT2: 4 frames) under folder, with
    // the DICOMDIR dcmmkdir writes; empty when dcmmkdir cannot.
    QString MakeDcmmkdirStudies(const QString& name)
    {
        const QString folder = TempPath(name);
        EXPECT_TRUE(seriesondisk::WriteTwoSeriesStudy(folder));
        QProcess make;
        make.setWorkingDirectory(folder);
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(QStringLiteral("dcmmkdir"), {QStringLiteral("-q"), QStringLiteral("+r"), QStringLiteral("+I"),
                                                QStringLiteral("CT1"), QStringLiteral("CT2")});
        if (!make.waitForFinished(60000) || make.exitCode() != 0) {
            ADD_FAILURE() << "dcmmkdir: " << make.readAll().toStdString();
            return QString();
        }
        return folder;
    }
    std::vector<int> FrameCounts()
    {
        std::vector<int> counts;
        for (int i = 0; i < Doc().GetSeriesCount(); ++i)
            counts.push_back(Doc().GetSeries(i)->GetFrameCount());
        return counts;
    }
};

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

TEST_F(OpenCommandsTest, OpenStudyOpensEverySeriesOfTheChosenStudyAndStaysOpen)
{
    REQUIRE_TOOLS("dcmmkdir");
    const QString folder = MakeDcmmkdirStudies(QStringLiteral("made"));
    ASSERT_FALSE(folder.isEmpty());
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    prompter.files = {folder + QStringLiteral("/CT1/IM001"), folder + QStringLiteral("/DICOMDIR")};
    QStringList seen;
    prompter.modal = [&](QDialog& d) {
        seen << d.windowTitle();
        auto* tree = Control<MCTreeDicomDir>(d, 3000);
        auto* open = Control<QPushButton>(d, 8002);
        EXPECT_TRUE(open->isEnabled()) << "the first study is current";
        tree->setCurrentItem(tree->topLevelItem(0));  // the root
        EXPECT_FALSE(open->isEnabled());
        QTreeWidgetItem* patient = tree->topLevelItem(0)->child(0);
        tree->setCurrentItem(patient);
        EXPECT_FALSE(open->isEnabled());
        tree->setCurrentItem(patient->child(0));
        EXPECT_TRUE(open->isEnabled());
        Click(d, 8002);
        EXPECT_EQ(FrameCounts(), (std::vector<int>{3, 4}));
        EXPECT_EQ(d.result(), 0) << "still open after Open Study";
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FileOpenStudy));  // an image, not a DICOMDIR
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Invalid DICOMDIR File    ")});
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_TRUE(Commands().Run(cmd::FileOpenStudy));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Open Study (%1/)").arg(folder)});
    EXPECT_EQ(FrameCounts(), (std::vector<int>{3, 4}));
    EXPECT_EQ(prompter.filters[0], QStringLiteral("DICOMDIR Files |DICOMDIR||"));
}

TEST_F(OpenCommandsTest, OpenAllInDicomCdRomTakesTheOnlyDiscOrAsksAmongSeveral)
{
    const QString first = MakeDisc(QStringLiteral("disc1"), 2);
    const QString second = MakeDisc(QStringLiteral("disc2"), 3);
    const QString blank = TempPath(QStringLiteral("blank"));
    ASSERT_TRUE(QDir().mkpath(blank));
    const QString kNoDrive = QStringLiteral("A CD-Rom drive was not found, or the drive is empty.    ");
    const QString kNoDicomDir = QStringLiteral("The CD-Rom does not contain a DICOMDIR file.    ");
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    int shown = 0;
    prompter.modal = [&shown](QDialog& d) {
        ++shown;
        Control<QComboBox>(d, 33052)->setCurrentIndex(1);
        Click(d, 1);
        return d.result();
    };
    const QString startFolder = QDir::currentPath();
    {
        // No medium anywhere: the message, no dialog.
        const platform::ScopedMountList mounts({Disc(first, 0), {"/", "/dev/sda1", "ext4", "", 1 << 30}});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenAllInDicomCdRom));
        EXPECT_EQ(prompter.messages, QStringList{kNoDrive});
    }
    {
        // One disc (the other drive empty): taken without the dialog, found two folders deep.
        const platform::ScopedMountList mounts({Disc(second, 0), Disc(first)});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenAllInDicomCdRom));
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(FrameCounts(), (std::vector<int>{2}));
        EXPECT_EQ(QDir::currentPath(), startFolder);
    }
    {
        // Two discs: the dialog chooses the second; cancelled, nothing is opened.
        const platform::ScopedMountList mounts({Disc(first), Disc(second)});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenAllInDicomCdRom));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(FrameCounts(), (std::vector<int>{2, 3}));
        prompter.modal = [](QDialog&) { return IDCANCEL; };
        ASSERT_TRUE(Commands().Run(cmd::FileOpenAllInDicomCdRom));
        EXPECT_EQ(Doc().GetSeriesCount(), 2);
    }
    {
        const platform::ScopedMountList mounts({Disc(blank)});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenAllInDicomCdRom));
        EXPECT_EQ(prompter.messages, (QStringList{kNoDrive, kNoDicomDir}));
        EXPECT_EQ(prompter.icons, (std::vector<MessageIcon>{MessageIcon::Information, MessageIcon::Information}));
    }
}

TEST_F(OpenCommandsTest, OpenDicomCdRomShowsTheStudiesOfTheDiscsDicomDir)
{
    const QString disc = MakeDisc(QStringLiteral("disc"), 2);
    const QString blank = TempPath(QStringLiteral("blank"));
    ASSERT_TRUE(QDir().mkpath(blank));
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    QStringList seen;
    prompter.modal = [&seen](QDialog& d) {
        seen << d.windowTitle();
        Click(d, 8002);
        Click(d, 1);
        return d.result();
    };
    {
        const platform::ScopedMountList mounts({Disc(disc)});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenDicomCdRom));
    }
    EXPECT_EQ(seen, QStringList{QStringLiteral("Open Study (%1/A/B/)").arg(disc)});
    EXPECT_EQ(FrameCounts(), (std::vector<int>{2}));
    {
        const platform::ScopedMountList mounts({Disc(blank)});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenDicomCdRom));
    }
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The CD-Rom does not contain a DICOMDIR file.    ")});
    EXPECT_EQ(seen.size(), 1);
}

} // namespace
