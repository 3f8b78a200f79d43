/*
 * Binds the File menu's open, CD-ROM and New DICOMDIR commands to handlers that first find out
 * what to open and then hand it on. A path comes from the prompter, a dialog or a search of a
 * drive, and an empty one ends the command. Plain images go to the document and DICOMDIRs to
 * OpenDicomDir, while the study and folder dialogs are given a CDocumentOpener on the document.
 * Where a handler calls BuildMprVolumes itself, it does so after the loading, so that the call
 * sees the series just opened.
 */
#include "app/OpenCommands.h"

#include "app/DicomDirOpen.h"
#include "app/DocumentOpener.h"
#include "app/OrvekDicomDoc.h"
#include "dialogs/CDlgCreateDICOMDIR.h"
#include "dialogs/CDlgOpenFolder.h"
#include "dialogs/CDlgOpenStudy.h"
#include "dialogs/MCDlgOpenCDRom.h"
#include "dialogs/MCFileDialog.h"
#include "pixel/DicomFile.h"
#include "platform/MessagePump.h"
#include "series/NewDicomDir.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCPrompter.h"
#include "ui/UserOptions.h"
#include "ui/WaitCursor.h"

#include <QWidget>

namespace {

const QString kDicomDirFilter = QStringLiteral("DICOMDIR Files |DICOMDIR||");

// The DICOMDIR at path read behind the wait cursor; null (after "Invalid DICOMDIR File    ")
// when it does not read as one.
std::unique_ptr<CDicomFile> LoadValidDicomDir(const QString& path, QWidget& frame)
{
    // Success needs both a successful load and a file kind of 3, so a file that loads but is of
    // another kind is refused too.
    auto file = std::make_unique<CDicomFile>();
    bool valid = false;
    {
        // The block ends the wait cursor before the message box below can appear.
        const CWaitCursor wait;
        valid = file->LoadDicomDir(path) && file->m_nFileKind == 3;
    }
    if (valid)
        return file;
    ShowStopMessage(&frame, QStringLiteral("Invalid DICOMDIR File    "));
    return nullptr;
}

// Keeps the trailing slash: "/data/cd/DICOMDIR" gives "/data/cd/". Without a slash lastIndexOf
// returns -1, so left(0) gives an empty string.
QString FolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void ShowOpenStudy(const QString& path, COrvekDicomDoc& document, QWidget& frame)
{
    // The file stays owned here and the dialog gets a bare pointer to it, so both the file and the
    // opener are declared outside the dialog's block and outlive it.
    const std::unique_ptr<CDicomFile> file = LoadValidDicomDir(path, frame);
    if (!file)
        return;
    CDocumentOpener opener(document, &frame);
    {
        CDlgOpenStudy dialog(FolderOf(path), file.get(), opener, &frame);
        dialog.DoModal();
        const CWaitCursor wait;  // the tree is freed with the dialog
    }
    // Runs however the dialog was closed, because its result is not looked at.
    document.BuildMprVolumes(false);
}

// A DICOMDIR takes its own route and returns early, so neither the volume building nor the error
// message below applies to it.
void OpenOneFile(const QString& path, COrvekDicomDoc& document, QWidget& frame)
{
    if (IsDicomDirName(path)) {
        OpenDicomDir(path, true);
        return;
    }
    if (document.OpenImageFile(path))
        document.BuildMprVolumes(false);
    else
        ShowStopMessage(&frame, QStringLiteral("The file could not be opened"));
}

// Several files: the images first, silently skipping what does not open, then every series of
// each DICOMDIR among them, both in the dialog's order.
void OpenSeveralFiles(const QStringList& paths, COrvekDicomDoc& document)
{
    // Two passes give the order: for DICOMDIR, a.dcm, b.dcm the calls open a.dcm, b.dcm and then
    // the DICOMDIR. The volumes are rebuilt after each image, even one that did not open, as the
    // result is not checked.
    for (const QString& path : paths)
        if (!IsDicomDirName(path)) {
            document.OpenImageFile(path);
            document.BuildMprVolumes(false);
        }
    for (const QString& path : paths)
        if (IsDicomDirName(path))
            OpenDicomDir(path, true);
}

void OnFileOpen(COrvekDicomDoc& document, QWidget& frame)
{
    // The paths are copied out so that the file dialog is destroyed before any loading starts. A
    // single path reports a failure to open, several do not, and none means there is nothing to
    // do.
    QStringList paths;
    {
        MCFileDialog dialog(&frame);
        paths = Prompter().ChooseFiles(dialog);
    }
    if (paths.size() == 1)
        OpenOneFile(paths.front(), document, frame);
    else if (!paths.isEmpty())
        OpenSeveralFiles(paths, document);
}

void OnFileOpenSeries(QWidget& frame)
{
    const QString path = Prompter().OpenFileName(&frame, kDicomDirFilter, QString());
    // The false sets this command apart from Open File, which passes true to have every series
    // opened.
    if (!path.isEmpty())
        OpenDicomDir(path, false);
}

void OnFileOpenStudy(COrvekDicomDoc& document, QWidget& frame)
{
    const QString path = Prompter().OpenFileName(&frame, kDicomDirFilter, QString());
    if (!path.isEmpty())
        ShowOpenStudy(path, document, frame);
}

void OnFileOpenFolder(const CUserOptions& options, COrvekDicomDoc& document, QWidget& frame)
{
    CDocumentOpener opener(document, &frame);
    {
        CDlgOpenFolder dialog(QString(), opener, &frame);
        // Must be set before DoModal; it is an empty string when the template option is off.
        dialog.m_strTemplatePath = DicomDirTemplatePath(options);
        dialog.DoModal();
    }
    document.BuildMprVolumes(false);
}

void OnFileNewDicomDir(const CUserOptions& options, QWidget& frame)
{
    CDlgCreateDICOMDIR dialog(&frame);
    if (dialog.DoModal() != IDOK)
        return;
    NewDicomDirOutcome outcome;
    {
        const CWaitCursor wait;
        // The dialog object is still alive after DoModal, so its fields can be read here. The
        // outcome is declared outside the block because the message is shown once the wait cursor
        // is gone.
        outcome = CreateNewDicomDir(dialog.m_strFolder, dialog.m_nDestination == 1, dialog.m_bIncludeSubFolders != 0,
                                    DicomDirTemplatePath(options));
    }
    Prompter().MessageBox(&frame, NewDicomDirMessage(outcome),
                          NewDicomDirIsError(outcome) ? MessageIcon::Stop : MessageIcon::Information, MessageButtons::Ok);
}

void Inform(QWidget& frame, const QString& text)
{
    Prompter().MessageBox(&frame, text, MessageIcon::Information, MessageButtons::Ok);
}

const QString kNoDicomDirOnCd = QStringLiteral("The CD-Rom does not contain a DICOMDIR file.    ");

void OnFileOpenAllInDicomCdRom(COrvekDicomDoc& document, QWidget& frame)
{
    const QString drive = ChooseCdRomDrive(frame);
    if (drive.isEmpty())
        return;
    bool opened = false;
    {
        const CWaitCursor wait;
        // The result only tells whether something was opened; it is kept so that the message or
        // the volume building follows after the wait cursor.
        opened = OpenDicomDirsInFolder(drive, true);
    }
    if (opened)
        document.BuildMprVolumes(false);
    else
        Inform(frame, kNoDicomDirOnCd);
}

void OnFileOpenDicomCdRom(COrvekDicomDoc& document, QWidget& frame)
{
    const QString drive = ChooseCdRomDrive(frame);
    if (drive.isEmpty())
        return;
    QString path;
    bool found = false;
    {
        const CWaitCursor wait;
        // Only locates the DICOMDIR and fills in path; reading and checking it is left to
        // ShowOpenStudy, which has its own message for an invalid one.
        found = FindDicomDirOnDrive(drive, true, path);
    }
    if (!found) {
        Inform(frame, kNoDicomDirOnCd);
        return;
    }
    ShowOpenStudy(path, document, frame);
}

} // namespace

// The dialog object also serves as the drive finder, so it is created even when it is never shown.
// FindCDRomDrives has to run before the count is read.
QString ChooseCdRomDrive(QWidget& frame)
{
    MCDlgOpenCDRom dialog(&frame);
    dialog.FindCDRomDrives();
    PumpMessages();
    if (dialog.m_nDriveCount == 0) {
        Inform(frame, QStringLiteral("A CD-Rom drive was not found, or the drive is empty.    "));
        return QString();
    }
    if (dialog.m_nDriveCount == 1)
        return dialog.GetDrive(0);
    // Clears the selection so that the list of several drives opens with none chosen.
    dialog.m_nSelected = -1;
    if (dialog.DoModal() != IDOK)
        return QString();
    return dialog.GetDrive(dialog.m_nSelected);
}

QString DicomDirTemplatePath(const CUserOptions& options)
{
    return options.m_bUseSeriesTemplate ? options.m_strSeriesTemplateFile : QString();
}

// The handlers keep references to the options, document and frame, not copies, so all three must
// outlive the last command run through the table.
void RegisterOpenCommands(CCommandTable& table, const CUserOptions& options, COrvekDicomDoc& document, QWidget& frame)
{
    table.SetHandler(cmd::FileOpenFile, [&document, &frame] { OnFileOpen(document, frame); });
    table.SetHandler(cmd::FileOpenSeries, [&frame] { OnFileOpenSeries(frame); });
    table.SetHandler(cmd::FileOpenFolder, [&options, &document, &frame] { OnFileOpenFolder(options, document, frame); });
    table.SetHandler(cmd::FileOpenStudy, [&document, &frame] { OnFileOpenStudy(document, frame); });
    table.SetHandler(cmd::FileOpenDicomCdRom, [&document, &frame] { OnFileOpenDicomCdRom(document, frame); });
    table.SetHandler(cmd::FileOpenAllInDicomCdRom, [&document, &frame] { OnFileOpenAllInDicomCdRom(document, frame); });
    table.SetHandler(cmd::FileNewDicomDir, [&options, &frame] { OnFileNewDicomDir(options, frame); });
}
