#include "app/OpenCommands.h"

#include "app/DicomDirOpen.h"
#include "app/OrvekDicomDoc.h"
#include "dialogs/CDlgCreateDICOMDIR.h"
#include "dialogs/MCDlgOpenCDRom.h"
#include "platform/MessagePump.h"
#include "series/NewDicomDir.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCPrompter.h"
#include "ui/UserOptions.h"
#include "ui/WaitCursor.h"

#include <QWidget>

namespace {

void OnFileNewDicomDir(const CUserOptions& options, QWidget& frame)
{
    CDlgCreateDICOMDIR dialog(&frame);
    if (dialog.DoModal() != IDOK)
        return;
    NewDicomDirOutcome outcome;
    {
        const CWaitCursor wait;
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
        opened = OpenDicomDirsInFolder(drive, true);
    }
    if (opened)
        document.BuildMprVolumes(false);
    else
        Inform(frame, kNoDicomDirOnCd);
}

} // namespace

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
    dialog.m_nSelected = -1;
    if (dialog.DoModal() != IDOK)
        return QString();
    return dialog.GetDrive(dialog.m_nSelected);
}

QString DicomDirTemplatePath(const CUserOptions& options)
{
    return options.m_bUseSeriesTemplate ? options.m_strSeriesTemplateFile : QString();
}

void RegisterOpenCommands(CCommandTable& table, const CUserOptions& options, COrvekDicomDoc& document, QWidget& frame)
{
    table.SetHandler(cmd::FileOpenAllInDicomCdRom, [&document, &frame] { OnFileOpenAllInDicomCdRom(document, frame); });
    table.SetHandler(cmd::FileNewDicomDir, [&options, &frame] { OnFileNewDicomDir(options, frame); });
}
