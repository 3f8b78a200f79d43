/*
 * Edits three option flags through check boxes. DoModal copies them from the options record into
 * the int members and the boxes, and accept copies them back before it closes the dialog. Cancel
 * does not pass through accept, so the record then keeps its old values.
 */
#include "dialogs/CDlgOtherOptions.h"

#include "dialogs/DialogButtons.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"
#include "ui/UserOptions.h"

#include <QCheckBox>
#include <QPushButton>

CDlgOtherOptions::CDlgOtherOptions(CUserOptions& options, QWidget* parent) : QDialog(parent), m_Options(options)
{
    MCDialogTemplate layout(*this, 1056, QStringLiteral("Other Options"), 226, 90);
    m_pUS = layout.Add<QCheckBox>(6543, 12, 12, 200, 10, QStringLiteral("Show default annotations in US files"));
    m_pOT = layout.Add<QCheckBox>(6544, 12, 28, 200, 10, QStringLiteral("Show default annotations in OT files"));
    m_pLoad = layout.Add<QCheckBox>(6554, 12, 44, 200, 10, QStringLiteral("Load the file/series automatically to Main Window"));
    AddDialogButtons(layout, *this, {{1, "OK", 60, 68}, {2, "Cancel", 114, 68}, {8000, "Help...", 168, 68}}, kHelpId);
}

int CDlgOtherOptions::DoModal()
{
    // Read here and not in the constructor, so a dialog shown again starts from the record's
    // current flags and not from boxes left changed by a cancelled run.
    m_bShowAnnotationsInUS = m_Options.m_bShowAnnotationsInUS ? 1 : 0;
    m_bShowAnnotationsInOT = m_Options.m_bShowAnnotationsInOT ? 1 : 0;
    m_bLoadSeriesAutomatically = m_Options.m_bLoadSeriesAutomatically ? 1 : 0;
    m_pUS->setChecked(m_bShowAnnotationsInUS);
    m_pOT->setChecked(m_bShowAnnotationsInOT);
    m_pLoad->setChecked(m_bLoadSeriesAutomatically);
    return RunModalDialog(*this);
}

void CDlgOtherOptions::accept()
{
    m_bShowAnnotationsInUS = m_pUS->isChecked() ? 1 : 0;
    m_bShowAnnotationsInOT = m_pOT->isChecked() ? 1 : 0;
    m_bLoadSeriesAutomatically = m_pLoad->isChecked() ? 1 : 0;
    m_Options.m_bShowAnnotationsInUS = m_bShowAnnotationsInUS == 1;
    m_Options.m_bShowAnnotationsInOT = m_bShowAnnotationsInOT == 1;
    m_Options.m_bLoadSeriesAutomatically = m_bLoadSeriesAutomatically == 1;
    // Closing comes last, so the record already holds the new flags when DoModal returns to its
    // caller.
    QDialog::accept();
}
