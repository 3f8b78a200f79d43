// File > New DICOMDIR's road without its dialog: the DICOMDIR it replaces is kept as
// DICOMDIR.old (an older backup stays), the new one replaces it only once whole, and a failure
// or a folder without DICOM files changes nothing; also through dicom-probe newdir, checked by
// dcmdump.
#include "FileSizeLimit.h"
#include "SeriesTestFiles.h"
#include "TestSupport.h"
#include "series/DicomDir.h"
#include "series/NewDicomDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <optional>

namespace {

// The two texts differ, so the contents tell which file ended up where. Neither is a real
// DICOMDIR, so a patient read back must come from the new one.
const QByteArray kOld("old DICOMDIR");
const QByteArray kOlder("older backup");
// The four spaces at the end belong to the message and are compared too.
const QString kCreated = QStringLiteral("The DICOMDIR was created successfully.    ");
const QString kCreatedAndKept =
    QStringLiteral("The DICOMDIR was created successfully.\nThe old DICOMDIR has been renamed to DICOMDIR.old    ");

// Replaces a file that exists but does not create folders, so the parent must be there first. A
// short write gives false.
bool Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file gives no value, which differs from an empty file; the cases without a backup rely
// on that.
std::optional<QByteArray> Contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Reads the DICOMDIR back through the tree's own reader. The reader's result is not looked at; the
// patient count decides.
size_t PatientsIn(const QString& folder)
{
    CDicomDir tree;
    tree.ReadDicomDir(folder, QStringLiteral("DICOMDIR"));
    return tree.m_Patients.size();
}

TEST(NewDicomDir, KeepsTheReplacedOneAsBackupButNeverOverAnOlderBackup)
{
    struct Case {
        const char* name;
        bool hadDicomDir;
        bool hadBackup;
        QString message;
        std::optional<QByteArray> backupAfter;
    };
    // The message speaks of a backup just when this run made one. In the third case the old
    // DICOMDIR is replaced without being kept, because DICOMDIR.old is taken and its older bytes
    // must stay.
    const Case cases[] = {
        {"no DICOMDIR before", false, false, kCreated, std::nullopt},
        {"a DICOMDIR before", true, false, kCreatedAndKept, kOld},
        {"a DICOMDIR and a backup before", true, true, kCreated, kOlder},
        {"only a backup before", false, true, kCreated, kOlder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("sub/IM1")), {}));
        if (c.hadDicomDir) {
            ASSERT_TRUE(Put(folder.filePath(QStringLiteral("DICOMDIR")), kOld));
        }
        if (c.hadBackup) {
            ASSERT_TRUE(Put(folder.filePath(QStringLiteral("DICOMDIR.old")), kOlder));
        }
        // The first flag means one level up, unlike CreateFromFolder, where that flag comes last.
        // The folder is given with a closing slash here and without one in later tests; the
        // written path must have a single slash.
        const NewDicomDirOutcome outcome = CreateNewDicomDir(folder.path() + QLatin1Char('/'), false, true, QString());
        EXPECT_EQ(outcome.result, NewDicomDirOutcome::Created);
        EXPECT_EQ(NewDicomDirMessage(outcome), c.message);
        EXPECT_EQ(outcome.written, folder.filePath(QStringLiteral("DICOMDIR")));
        EXPECT_EQ(PatientsIn(folder.path()), 1u);
        EXPECT_EQ(Contents(folder.filePath(QStringLiteral("DICOMDIR.old"))), c.backupAfter);
    }
}

TEST(NewDicomDir, OneLevelUpReplacesTheParentsDicomDirAndKeepsItsBackupThere)
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("CT"));
    ASSERT_TRUE(seriestest::WriteImage(folder + QStringLiteral("/IM1"), {}));
    ASSERT_TRUE(Put(parent.filePath(QStringLiteral("DICOMDIR")), kOld));
    // Both folders have a DICOMDIR with different contents, so the test can tell which of them was
    // renamed. WriteImage above has already made the CT folder that this write needs.
    ASSERT_TRUE(Put(folder + QStringLiteral("/DICOMDIR"), kOlder));
    const NewDicomDirOutcome outcome = CreateNewDicomDir(folder + QLatin1Char('/'), true, true, QString());
    EXPECT_EQ(NewDicomDirMessage(outcome), kCreatedAndKept);
    EXPECT_EQ(PatientsIn(parent.path()), 1u);
    EXPECT_EQ(Contents(parent.filePath(QStringLiteral("DICOMDIR.old"))), kOld);
    // The folder's own DICOMDIR is not the one replaced: it stays.
    EXPECT_EQ(Contents(folder + QStringLiteral("/DICOMDIR")), kOlder);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/DICOMDIR.old")));
}

TEST(NewDicomDir, AFolderWithoutDicomFilesChangesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(Put(folder.filePath(QStringLiteral("notes.txt")), "not DICOM"));
    ASSERT_TRUE(Put(folder.filePath(QStringLiteral("DICOMDIR")), kOld));
    const NewDicomDirOutcome outcome = CreateNewDicomDir(folder.path(), false, true, QString());
    // Nothing to do is an outcome of its own and not an error, unlike Failed. The old DICOMDIR
    // keeps its name, so a backup must not be made before there is something to file.
    EXPECT_EQ(outcome.result, NewDicomDirOutcome::NothingToDo);
    EXPECT_EQ(NewDicomDirMessage(outcome), QStringLiteral("Nothing to do.    "));
    EXPECT_FALSE(NewDicomDirIsError(outcome));
    EXPECT_EQ(Contents(folder.filePath(QStringLiteral("DICOMDIR"))), kOld);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("DICOMDIR.old"))));
}

TEST(NewDicomDir, AFailedWriteLeavesTheOldDicomDirAndNoBackup)
{
    QTemporaryDir folder;
    // The image is written before the limit applies, as the limit holds for the whole process and
    // not just for the DICOMDIR.
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("IM1")), {}));
    ASSERT_TRUE(Put(folder.filePath(QStringLiteral("DICOMDIR")), kOld));
    // A full disc: files may grow to 200 bytes only (the backup fits, the new DICOMDIR does not).
    const NewDicomDirOutcome outcome =
        WithFileSizeLimit(200, [&folder] { return CreateNewDicomDir(folder.path(), false, true, QString()); });
    EXPECT_EQ(outcome.result, NewDicomDirOutcome::Failed);
    EXPECT_TRUE(NewDicomDirIsError(outcome));
    EXPECT_EQ(NewDicomDirMessage(outcome), QStringLiteral("The DICOMDIR file could not be created    "));
    EXPECT_EQ(Contents(folder.filePath(QStringLiteral("DICOMDIR"))), kOld);
    // The complete listing is compared, so neither a backup nor a half-written temporary file may
    // remain.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{QStringLiteral("DICOMDIR"), QStringLiteral("IM1")}));
}

TEST(NewDicomDir, TheProbeRunsTheRoadAndDcmdumpReadsTheResult)
{
    REQUIRE_PROBE();
    REQUIRE_TOOLS("dcmdump");
    QTemporaryDir folder;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("A/IM1")), {}));
    ASSERT_TRUE(Put(folder.filePath(QStringLiteral("DICOMDIR")), kOld));
    QByteArray out;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("newdir"), folder.path()}, &out), 0);
    // The probe prints the same message with its spaces, followed by a line feed.
    EXPECT_EQ(QString::fromUtf8(out), kCreatedAndKept + QLatin1Char('\n'));
    EXPECT_EQ(Contents(folder.filePath(QStringLiteral("DICOMDIR.old"))), kOld);
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {folder.filePath(QStringLiteral("DICOMDIR"))});
    ASSERT_TRUE(dump.waitForFinished(60000));
    // An outside reader has to accept the file, so an error shared by the program's own writer and
    // reader would not stay hidden.
    EXPECT_EQ(dump.exitCode(), 0);
    EXPECT_TRUE(dump.readAllStandardOutput().contains("A\\IM1")) << "the image's file ID";
}

} // namespace
