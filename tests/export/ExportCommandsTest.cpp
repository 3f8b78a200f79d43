/*
 * Runs the export and clipboard commands through a command table and checks what reaches the
 * clipboard, the disk and the user. Each test builds a Fixture, which writes a small series into a
 * temporary folder, loads it and registers the commands on it. The prompter plays the user: a test
 * queues folders or sets a save path or dialog handler before it runs a command, then reads the
 * recorded captions and messages. Handlers and recorded messages last for the whole test, so a
 * later command meets what an earlier step left behind.
 */
#include "export/ExportCommands.h"

#include "../dicom/DataSetBuilder.h"
#include "../series/SeriesFixtures.h"

#include "RecordingPrompter.h"
#include "TestSupport.h"
#include "dialogs/MCDlgQuestion.h"
#include "dialogs/MCDlgSelectAnnotations.h"
#include "series/DicomSeries.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Answers the folder chooser from a queue and counts the questions.
class ExportPrompter : public RecordingPrompter {
public:
    // An empty queue gives an empty string, the same answer as a cancelled chooser, so a test
    // queues one folder for each question it expects to be answered.
    QString FolderName(QWidget*, const QString& caption, const QString&) override
    {
        folderCaptions << caption;
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    QStringList folders;
    QStringList folderCaptions;
};

// Members are destroyed in reverse order, so scoped goes before the prompter it refers to, and the
// folder is deleted last, after the series loaded from it.
struct Fixture {
    QTemporaryDir folder;
    CDicomSeries series;
    CCommandTable table;
    ExportPrompter prompter;
    ScopedPrompter scoped{prompter};

    explicit Fixture(int files = 3)
    {
        std::vector<int> numbers;
        for (int i = 1; i <= files; ++i)
            numbers.push_back(i);
        std::vector<seriesfixtures::Slice> slices;
        for (int n : numbers)
            slices.push_back(seriesfixtures::Numbered({n}).front());
        const QStringList paths = seriesfixtures::WriteSeries(folder, slices);
        series.LoadFiles(paths);
        // The lambdas hold the address of the series member, so a Fixture has to stay where it was
        // built.
        CDicomSeries* s = &series;
        RegisterExportCommands(table, ExportContext{[s] { return s; }, [s] { return s; }, {}, nullptr});
    }
    // Makes a folder inside the temporary one, so it is cleaned up with it. The returned path has
    // no trailing slash.
    QString Out(const QString& name)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(path);
        return path;
    }
};

// A non-zero exit code gives an empty string, so a caller's search for an element fails instead of
// passing on partial output.
QString DcmdumpText(const QString& path)
{
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {path});
    dump.waitForFinished(30000);
    return dump.exitCode() == 0 ? QString::fromLatin1(dump.readAllStandardOutput()) : QString();
}

} // namespace

TEST(ExportCommands, ClipboardTakesPatientDataAndImagesOnlyWhenTheLayerDialogIsAccepted)
{
    Fixture f(1);
    ASSERT_TRUE(f.table.Run(cmd::EditCopyPatientData));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Patient's name:\tFIXTURE SERIES\r\nPatient ID:\tFX1\r\nBirth Date:\t\r\nStudy Date:\t\r\n"));

    // The clipboard still holds the text of the previous command, so a null image after this shows
    // that the rejected dialog put no picture there.
    f.prompter.modal = [](QDialog&) { return int(QDialog::Rejected); };
    ASSERT_TRUE(f.table.Run(cmd::EditCopyAnnotatedImage));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    f.prompter.modal = [](QDialog& dialog) { return dialog.accept(), int(QDialog::Accepted); };
    ASSERT_TRUE(f.table.Run(cmd::EditCopyAnnotatedImage));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(8, 8));
    // Without clearing, the annotated image of the same size would satisfy the next check even if
    // the plain copy did nothing.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(f.table.Run(cmd::EditCopyImage));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(8, 8));
    EXPECT_TRUE(f.prompter.messages.isEmpty());
}

TEST(ExportCommands, SaveAsImageTakesTheTypeFromTheExtension)
{
    Fixture f(1);
    f.prompter.modal = [](QDialog& dialog) { return dialog.accept(), int(QDialog::Accepted); };
    // The dot in the folder name checks that the type is read from the file name, and the
    // upper-case PNG that case does not matter.
    const QString dotted = f.Out(QStringLiteral("a.b"));
    f.prompter.saveAs = dotted + QStringLiteral("/shot.PNG");
    ASSERT_TRUE(f.table.Run(cmd::ImageSaveAsImage));
    EXPECT_EQ(f.prompter.proposals, QStringList({f.folder.filePath(QStringLiteral("IM001.jpg"))}));
    QFile png(f.prompter.saveAs);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // Checks the signature in the content, since a JPEG saved under a .PNG name would pass a check
    // for existence.
    EXPECT_TRUE(png.read(8).startsWith("\x89PNG"));
    // An extension with no picture type still counts as a command that ran: no file appears and no
    // message is shown.
    f.prompter.saveAs = dotted + QStringLiteral("/shot.gif");
    ASSERT_TRUE(f.table.Run(cmd::ImageSaveAsImage));
    EXPECT_FALSE(QFileInfo::exists(f.prompter.saveAs));
    EXPECT_TRUE(f.prompter.messages.isEmpty());
}

TEST(ExportCommands, CopySeriesToFolderKeepsTheEditsAsksBeforeOverwritingAndWritesADicomDir)
{
    REQUIRE_TOOLS("dcmdump");
    Fixture f(3);
    // DICOM values have an even length, so the 11 characters of the name get a trailing space.
    // dcmdump prints the value without it.
    std::unique_ptr<CDicomTag> edit(testdata::Text(0x0010, 0x0010, "PN", "EDITED^NAME "));
    f.series.ApplyTagToAllFiles(edit.get(), true);
    const QString out = f.Out(QStringLiteral("out")) + QLatin1Char('/');
    f.prompter.folders << out;
    ASSERT_TRUE(f.table.Run(cmd::FileCopySeriesToFolder));
    EXPECT_TRUE(f.prompter.messages.isEmpty()) << f.prompter.messages.join(QLatin1Char('|')).toStdString();
    for (const char* name : {"IM001.dcm", "IM002.dcm", "IM003.dcm"}) {
        const QString dump = DcmdumpText(out + QLatin1String(name));
        EXPECT_TRUE(dump.contains(QStringLiteral("(0010,0010) PN [EDITED^NAME]"))) << name;
    }
    const QString dicomDir = DcmdumpText(out + QStringLiteral("DICOMDIR"));
    static const QRegularExpression fileId(QStringLiteral(R"(\(0004,1500\) CS \[([^\]]+)\])"));
    int ids = 0;
    // A DICOMDIR separates the parts of a file ID with backslashes, which become slashes for the
    // lookup. The count matters because a listing without a match would skip the loop and check
    // nothing.
    for (auto it = fileId.globalMatch(dicomDir); it.hasNext(); ++ids)
        EXPECT_TRUE(QFileInfo::exists(out + it.next().captured(1).replace(QLatin1Char('\\'), QLatin1Char('/'))));
    EXPECT_EQ(ids, 3);

    // A second run asks once per file; No to all at the first asks no more.
    int asked = 0;
    int answer = 32400;
    // Both counters are captured by reference, so assigning answer later changes what the same
    // handler replies. The cast is unchecked and relies on the question being the only modal
    // dialog this command opens.
    f.prompter.modal = [&](QDialog& dialog) {
        ++asked;
        static_cast<MCDlgQuestion&>(dialog).Answer(answer);
        return dialog.result();
    };
    answer = 1;  // Yes
    f.prompter.folders << out;
    ASSERT_TRUE(f.table.Run(cmd::FileCopySeriesToFolder));
    // Three questions for three images: the DICOMDIR from the first run is there too but adds
    // none.
    EXPECT_EQ(asked, 3);
    asked = 0;
    answer = 32401;  // No to all
    f.prompter.folders << out;
    ASSERT_TRUE(f.table.Run(cmd::FileCopySeriesToFolder));
    EXPECT_EQ(asked, 1);
}

TEST(ExportCommands, CopyOntoItsOwnSourceThroughALinkIsRefused)
{
    Fixture f(2);
    // The link sits in the source folder and points back to it, so its path differs as text while
    // naming the same files.
    const QString link = f.folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(f.folder.path(), link));
    QFile source(f.folder.filePath(QStringLiteral("IM001.dcm")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray before = source.readAll();
    source.close();
    // The second spelling adds "/./", so the two commands cover two ways of writing the one
    // folder.
    f.prompter.folders << link << link + QStringLiteral("/./");
    ASSERT_TRUE(f.table.Run(cmd::FileCopySeriesToFolder));
    ASSERT_TRUE(f.table.Run(cmd::FileCopyFileToFolder));
    EXPECT_EQ(f.prompter.messages,
              QStringList(2, QStringLiteral("The source and the destination paths are the same    ")));
    // Reads the source again, because a copy onto itself could have truncated the file before the
    // refusal.
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(f.folder.filePath(QStringLiteral("DICOMDIR"))));
}

TEST(ExportCommands, ExportsAskForTheirFolderAndReportFailures)
{
    Fixture f(2);
    f.prompter.modal = [](QDialog& dialog) { return dialog.accept(), int(QDialog::Accepted); };
    const QString out = f.Out(QStringLiteral("out"));
    f.prompter.folders << out << out << out;
    ASSERT_TRUE(f.table.Run(cmd::FileExportFramesToPng));
    ASSERT_TRUE(f.table.Run(cmd::FileExportHeadersToText));
    ASSERT_TRUE(f.table.Run(cmd::FileExportSeriesToHtml));
    EXPECT_EQ(f.prompter.folderCaptions, QStringList(3, QStringLiteral("Export folder:")));
    // The series page takes the name of the first file, hence one html beside two png and two txt.
    // QDir::Files leaves out subfolders, such as the one for the page's pictures.
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              QStringList({"IM001.html", "IM001.png", "IM001.txt", "IM002.png", "IM002.txt"}));
    EXPECT_TRUE(f.prompter.messages.isEmpty());

    // A page that cannot be written is reported.
    QFile::remove(out + QStringLiteral("/IM001.html"));
    // A folder with the page's name blocks the write whatever the user's permissions are.
    // IM002.html must still appear, so one failure does not end the run.
    QDir().mkpath(out + QStringLiteral("/IM001.html"));
    f.prompter.folders << out;
    ASSERT_TRUE(f.table.Run(cmd::FileExportDicomToHtml));
    EXPECT_EQ(f.prompter.messages, QStringList({QStringLiteral("The file could not be created    ")}));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/IM002.html")));
}
