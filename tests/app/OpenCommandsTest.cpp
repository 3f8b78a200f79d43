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
#include "series/DicomDirFiles.h"
#include "ui/CommandIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

namespace {

// Runs the open commands end to end on real files written below a temporary folder. Each test
// starts the application, installs a RecordingPrompter and runs commands by id; the prompter hands
// out the queued picker answers, records messages and icons, and calls its modal function where a
// user would work the dialog. That function finds controls by number and returns the dialog's
// result. What was opened is read back from the document, which keeps its series between commands,
// so later expectations include the earlier ones. The prompter and mount list are scoped
// substitutes and have to be alive while a command runs.
class OpenCommandsTest : public AppFixture {
protected:
    // A disc whose DICOMDIR lies two folders deep, listing one CT series of the given frames.
    QString MakeDisc(const QString& name, int frames)
    {
        const QString root = TempPath(name);
        // The DICOMDIR is kept away from the root, so a command given just the mount point has to
        // search below it to find anything.
        const QString deep = root + QStringLiteral("/A/B");
        seriesondisk::CtSeries ct;
        // Callers give each disc its own frame count, which is how a test later tells from the
        // document which disc was opened.
        ct.frames = frames;
        EXPECT_EQ(seriesondisk::WriteCtSeries(deep, ct).size(), frames);
        EXPECT_TRUE(seriesondisk::WriteDicomDir(deep));
        return root;
    }
    static platform::MountedVolume Disc(const QString& root, qint64 size = 1 << 20)
    {
        // Discs made here differ in root and size alone. A size of 0 plays a drive without a
        // medium; the default of 1 << 20 bytes merely has to be non-zero.
        return {root, QStringLiteral("/dev/sr0"), QStringLiteral("iso9660"), QString(), size};
    }
    // Two series of one study (CT1: 3 frames, CT2: 4 frames) under folder, with
    // the DICOMDIR dcmmkdir writes; empty when dcmmkdir cannot.
    QString MakeDcmmkdirStudies(const QString& name)
    {
        const QString folder = TempPath(name);
        EXPECT_TRUE(seriesondisk::WriteTwoSeriesStudy(folder));
        QProcess make;
        // CT1 and CT2 are passed as relative names, so the tool has to run inside the folder; the
        // DICOMDIR also lands there, with file references relative to it.
        make.setWorkingDirectory(folder);
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(QStringLiteral("dcmmkdir"), {QStringLiteral("-q"), QStringLiteral("+r"), QStringLiteral("+I"),
                                                QStringLiteral("CT1"), QStringLiteral("CT2")});
        // waitForFinished is false both when the program cannot start and when 60 seconds run out,
        // so the exit code is looked at only after a finished run.
        if (!make.waitForFinished(60000) || make.exitCode() != 0) {
            // An ASSERT macro cannot be used in a function that returns a value. The failure is
            // recorded here and the empty string lets the calling test stop at its own ASSERT.
            ADD_FAILURE() << "dcmmkdir: " << make.readAll().toStdString();
            return QString();
        }
        return folder;
    }
    // Runs a program with merged output; its exit code and output.
    static std::pair<int, QString> Run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        // The code -1 keeps a program that never ran from passing a comparison with 0.
        if (!process.waitForFinished(60000))
            return {-1, QStringLiteral("did not run")};
        return {process.exitCode(), QString::fromUtf8(process.readAll())};
    }
    // Open Series on folder's DICOMDIR, every series selected, Copy to folder into destination
    // (the picker's answer); the prompter's messages.
    QStringList CopyAllSeries(const QString& folder, const QString& destination, int answer = IDYES)
    {
        // A prompter of its own for each call means the returned messages belong to this copy
        // alone, even when a test copies several times.
        RecordingPrompter prompter;
        const ScopedPrompter scoped(prompter);
        prompter.files = {folder + QStringLiteral("/DICOMDIR")};
        prompter.folders = {destination};
        prompter.answer = answer;
        // selectAll changes the selection without sending itemClicked, so the signal is emitted by
        // hand, as a click on a row would send it. The copy runs within the click on 8003, taking
        // the queued folder and the given answer; the click on 1 then ends the dialog.
        prompter.modal = [](QDialog& d) {
            auto* list = Control<QTreeWidget>(d, 4000);
            list->selectAll();
            Q_EMIT list->itemClicked(list->topLevelItem(0), 0);
            Click(d, 8003);
            Click(d, 1);
            return d.result();
        };
        EXPECT_TRUE(Commands().Run(cmd::FileOpenSeries));
        return prompter.messages;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened yields a marker instead of an empty array, so a missing
        // file is not mistaken for an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    std::vector<int> FrameCounts()
    {
        // The counts follow the document's order, so {3, 4} means the three-frame series came
        // before the four-frame one.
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
        // The block closes the file, and so flushes its content to disk, before the command has to
        // rename it.
        QFile old(folder + QStringLiteral("/DICOMDIR"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    // One answer for each of the two runs below; each run asks for a folder once, through the
    // click on 8046.
    prompter.folders = {folder, folder};
    prompter.modal = [](QDialog& d) {
        Click(d, 8046);
        Click(d, 1537);  // at the selected folder
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FileNewDicomDir));
    // The second run finds the DICOMDIR written by the first. Its message mentions no renaming,
    // and the backup read below still holds "old", so an existing DICOMDIR.old is not overwritten
    // by a later run.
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
    // Checked with ASSERT because the next line dereferences the first series, which an empty tree
    // would not have.
    ASSERT_EQ(tree.m_Patients.size(), 1u);
    EXPECT_EQ(tree.GetSeriesByIndex(0)->m_Images.size(), 3u);

    // Cancel ends the command; an empty folder has nothing to do (stop icon only on failure).
    prompter.modal = [](QDialog&) { return IDCANCEL; };
    // Run returns true for a cancelled dialog as well, so the unchanged count of two messages is
    // what shows that nothing was done.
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
    // The answers are used in order: the first run gets an image file, the second the DICOMDIR.
    prompter.files = {folder + QStringLiteral("/CT1/IM001"), folder + QStringLiteral("/DICOMDIR")};
    QStringList seen;
    prompter.modal = [&](QDialog& d) {
        seen << d.windowTitle();
        auto* tree = Control<MCTreeDicomDir>(d, 3000);
        auto* open = Control<QPushButton>(d, 8002);
        EXPECT_TRUE(open->isEnabled()) << "the first study is current";
        tree->setCurrentItem(tree->topLevelItem(0));  // the root
        EXPECT_FALSE(open->isEnabled());
        // The tree is nested as root, patient, study. The button is expected to be enabled on the
        // study level and disabled on the two above it.
        QTreeWidgetItem* patient = tree->topLevelItem(0)->child(0);
        tree->setCurrentItem(patient);
        EXPECT_FALSE(open->isEnabled());
        tree->setCurrentItem(patient->child(0));
        EXPECT_TRUE(open->isEnabled());
        Click(d, 8002);
        // One click opens both series of the study, and they are already in the document while the
        // dialog is still up.
        EXPECT_EQ(FrameCounts(), (std::vector<int>{3, 4}));
        EXPECT_EQ(d.result(), 0) << "still open after Open Study";
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FileOpenStudy));  // an image, not a DICOMDIR
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Invalid DICOMDIR File    ")});
    // No title was noted, so the wrong file is refused before any dialog appears.
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_TRUE(Commands().Run(cmd::FileOpenStudy));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Open Study (%1/)").arg(folder)});
    EXPECT_EQ(FrameCounts(), (std::vector<int>{3, 4}));
    EXPECT_EQ(prompter.filters[0], QStringLiteral("DICOMDIR Files |DICOMDIR||"));
}

TEST_F(OpenCommandsTest, OpenSeriesOpensTheSelectedSeriesOfADcmmkdirDicomDir)
{
    REQUIRE_TOOLS("dcmmkdir");
    const QString folder = MakeDcmmkdirStudies(QStringLiteral("made"));
    ASSERT_FALSE(folder.isEmpty());
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    prompter.files = {folder + QStringLiteral("/DICOMDIR")};
    QStringList rows;
    prompter.modal = [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Open DICOMDIR (%1/)").arg(folder));
        auto* list = Control<QTreeWidget>(d, 4000);
        // Rows are noted as column 0, a space and column 1, and compared after the command has
        // returned.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QLatin1Char(' ') + list->topLevelItem(i)->text(1);
        EXPECT_FALSE(Control<QPushButton>(d, 8002)->isEnabled()) << "no series selected yet";
        EXPECT_TRUE(Control<QLabel>(d, 2001)->text().endsWith(QStringLiteral("MB")));
        QTreeWidgetItem* second = list->topLevelItem(1);
        // Changing the current item and the selection from code does not emit itemClicked, so all
        // three steps are needed to imitate a user's click.
        list->setCurrentItem(second);
        second->setSelected(true);
        Q_EMIT list->itemClicked(second, 0);  // as a click on the row sends it
        EXPECT_TRUE(Control<QPushButton>(d, 8002)->isEnabled());
        // The series record's estimate of its decoded size.
        CDicomDir tree;
        tree.ReadDicomDir(folder + QLatin1Char('/'), QStringLiteral("DICOMDIR"));
        CDicomDirSeries* record = tree.GetSeriesByIndex(1);
        // The lambda returns an int, so ASSERT is not available; returning early avoids
        // dereferencing a null record.
        if (!record) {
            ADD_FAILURE() << "no second series";
            return 0;
        }
        // The total has to be computed before m_nTotalSize is read for the expected text.
        record->ComputeTotalSize();
        EXPECT_GT(record->m_nTotalSize, 0u);
        // Bytes are divided by 1048576 and shown with two decimals: 524288 bytes would read
        // "0.50MB".
        EXPECT_EQ(Control<QLabel>(d, 2000)->text(), QString::asprintf("%.2fMB", double(record->m_nTotalSize) / 1048576.0));
        // The centre pixel of the 128 by 128 icon is sampled, where the placeholder would show
        // mid-grey.
        const QImage preview = Control<QPushButton>(d, 8001)->icon().pixmap(128, 128).toImage();
        EXPECT_NE(preview.pixelColor(64, 64), QColor(128, 128, 128)) << "a picture, not the placeholder";
        Control<QCheckBox>(d, 6500)->click();  // no estimate
        EXPECT_EQ(Control<QLabel>(d, 2000)->text(), QString());
        Click(d, 8002);
        // Four frames identify CT2, the selected row; CT1 with its three frames was not opened.
        EXPECT_EQ(FrameCounts(), (std::vector<int>{4}));
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FileOpenSeries));
    // dcmmkdir's series records carry no description.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 No description, (CT, Files: 3, Path: CT1\\)"),
                                 QStringLiteral("2 No description, (CT, Files: 4, Path: CT2\\)")}));
    EXPECT_EQ(FrameCounts(), (std::vector<int>{4}));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(OpenCommandsTest, CopyToFolderCopiesTheSeriesWholeUnderADicomDirTheToolkitsAccept)
{
    REQUIRE_TOOLS("cmp", "dcmdump", "dciodvfy");
    const QString folder = TempPath(QStringLiteral("source"));
    ASSERT_TRUE(seriesondisk::WriteTwoSeriesStudy(folder));
    ASSERT_TRUE(seriesondisk::WriteDicomDir(folder));
    // The test creates neither level of this path itself, so the copy has to cope with a nested
    // destination.
    const QString destination = TempPath(QStringLiteral("copy/deeper"));
    Start();
    EXPECT_EQ(CopyAllSeries(folder, destination), QStringList{QStringLiteral("Series was copied successfully   ")});
    // A sample of the seven files: the first and last of CT1 and the last of CT2. cmp exits with 0
    // only when both files are byte for byte the same.
    for (const QString& name : {QStringLiteral("CT1/IM001"), QStringLiteral("CT1/IM003"), QStringLiteral("CT2/IM004")})
        EXPECT_EQ(Run(QStringLiteral("cmp"), {folder + QLatin1Char('/') + name, destination + QLatin1Char('/') + name}).first, 0)
            << name.toStdString();
    const QString dicomDir = destination + QStringLiteral("/DICOMDIR");
    EXPECT_EQ(Run(QStringLiteral("dcmdump"), {dicomDir}).first, 0);
    // dciodvfy: no error but the study record's missing date, time and ID, which the fixture's
    // files do not have.
    const QString verdict = Run(QStringLiteral("dciodvfy"), {dicomDir}).second;
    // Guards the loop below, which would pass without checking anything if the validator had not
    // run and its output held no error lines.
    EXPECT_TRUE(verdict.contains(QLatin1String("BasicDirectory"))) << verdict.toStdString();
    for (const QString& line : verdict.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Error"))) {
            EXPECT_TRUE(line.startsWith(QLatin1String("Error - Missing attribute"))
                        && line.contains(QLatin1String("Module=<StudyDirectoryRecord>")))
                << line.toStdString();
        }
    }
    CDicomDir tree;
    tree.ReadDicomDir(destination + QLatin1Char('/'), QStringLiteral("DICOMDIR"));
    // Counting the images shows that the loops really visited them: 3 from CT1 and 4 from CT2 make
    // 7. The outer loop ends at the first index for which GetSeriesByIndex returns null.
    int images = 0;
    for (uint32_t i = 0; CDicomDirSeries* series = tree.GetSeriesByIndex(i); ++i)
        for (uint32_t h = 0; h < series->m_Images.size(); ++h, ++images)
            EXPECT_FALSE(ResolveImageFile(tree.GetBaseFolder(), series->GetImagePath(h)).isEmpty());
    EXPECT_EQ(images, 7);
}

TEST_F(OpenCommandsTest, CopyToFolderRefusesTheSourceUnderAnotherNameAndStopsAtAFailure)
{
    const QString folder = TempPath(QStringLiteral("source"));
    ASSERT_TRUE(seriesondisk::WriteTwoSeriesStudy(folder));
    ASSERT_TRUE(seriesondisk::WriteDicomDir(folder));
    const QByteArray original = Bytes(folder + QStringLiteral("/CT1/IM001"));
    // The link has a different path but leads to the same folder, so comparing the path texts
    // would not reveal that source and destination are one.
    const QString link = TempPath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder, link));
    Start();
    const QString kSame = QStringLiteral("The source and the destination folders are the same    ");
    EXPECT_EQ(CopyAllSeries(folder, link), QStringList{kSame});
    // The same folder again, this time spelled with a parent step and doubled slashes instead of a
    // link.
    EXPECT_EQ(CopyAllSeries(folder, TempPath(QStringLiteral("source/../source//"))), QStringList{kSame});
    // Writing a file onto itself could have emptied it, so the source is compared with the bytes
    // read at the start.
    EXPECT_EQ(Bytes(folder + QStringLiteral("/CT1/IM001")), original);

    // A destination where CT1/IM002 cannot be written (a folder is in its way): IM001 is copied,
    // the copying stops there and the destination's own files stay as they were.
    const QString destination = TempPath(QStringLiteral("dest"));
    ASSERT_TRUE(QDir().mkpath(destination + QStringLiteral("/CT1/IM002")));
    ASSERT_TRUE(QDir().mkpath(destination + QStringLiteral("/CT2")));
    {
        QFile old(destination + QStringLiteral("/CT2/IM001"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The default answer IDYES agrees to replace IM002, yet a folder cannot be replaced by a file,
    // so the copy fails there. There is no question about CT2/IM001, which also exists, because
    // the copying never gets that far.
    EXPECT_EQ(CopyAllSeries(folder, destination),
              (QStringList{QStringLiteral("The file CT1\\IM002 already exists.   \nReplace the existing file?"),
                           QStringLiteral("Some series/files were not copied   ")}));
    EXPECT_EQ(Bytes(destination + QStringLiteral("/CT1/IM001")), original);
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/CT1/IM003")));
    EXPECT_EQ(Bytes(destination + QStringLiteral("/CT2/IM001")), QByteArray("old"));
    // An incomplete copy gets no DICOMDIR, so the destination does not list files that are not
    // there.
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/DICOMDIR")));
    // IM002 in this listing is still the folder made above.
    EXPECT_EQ(QDir(destination + QStringLiteral("/CT1")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("IM001"), QStringLiteral("IM002")})) << "no temporary file left";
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
    // Index 1 picks the second disc of the list. The counter tells a disc taken directly from one
    // chosen in the dialog.
    prompter.modal = [&shown](QDialog& d) {
        ++shown;
        Control<QComboBox>(d, 33052)->setCurrentIndex(1);
        Click(d, 1);
        return d.result();
    };
    // Kept to show that searching and opening a disc leaves the process's current folder as it
    // was.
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
        // The document still holds the two-frame series from the block before; the added 3 comes
        // from the second disc.
        EXPECT_EQ(FrameCounts(), (std::vector<int>{2, 3}));
        // This replaces the counting function, so shown stays at 1 and the unchanged series count
        // is the evidence for the cancelled run.
        prompter.modal = [](QDialog&) { return IDCANCEL; };
        ASSERT_TRUE(Commands().Run(cmd::FileOpenAllInDicomCdRom));
        EXPECT_EQ(Doc().GetSeriesCount(), 2);
    }
    {
        const platform::ScopedMountList mounts({Disc(blank)});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenAllInDicomCdRom));
        // The list has grown since the first block by this one message, so the successful and the
        // cancelled runs in between reported nothing.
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
        // No study is picked first: the dialog opens with the first one current, so the button can
        // be clicked at once.
        Click(d, 8002);
        Click(d, 1);
        return d.result();
    };
    {
        const platform::ScopedMountList mounts({Disc(disc)});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenDicomCdRom));
    }
    // The title names the folder where the DICOMDIR was found, two levels below the mount point,
    // and not the disc's root.
    EXPECT_EQ(seen, QStringList{QStringLiteral("Open Study (%1/A/B/)").arg(disc)});
    EXPECT_EQ(FrameCounts(), (std::vector<int>{2}));
    {
        const platform::ScopedMountList mounts({Disc(blank)});
        ASSERT_TRUE(Commands().Run(cmd::FileOpenDicomCdRom));
    }
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The CD-Rom does not contain a DICOMDIR file.    ")});
    // Still the one title from the first disc: a disc without a DICOMDIR brings the message and no
    // dialog.
    EXPECT_EQ(seen.size(), 1);
}

} // namespace
