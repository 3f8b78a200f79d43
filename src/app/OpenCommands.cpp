#include "app/OpenCommands.h"

#include "dialogs/CDlgCreateDICOMDIR.h"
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

} // namespace

QString DicomDirTemplatePath(const CUserOptions& options)
{
    return options.m_bUseSeriesTemplate ? options.m_strSeriesTemplateFile : QString();
}

void RegisterOpenCommands(CCommandTable& table, const CUserOptions& options, QWidget& frame)
{
    table.SetHandler(cmd::FileNewDicomDir, [&options, &frame] { OnFileNewDicomDir(options, frame); });
}
