/*
 * Collects a folder, a destination and a sub-folder choice for the caller to read from public
 * members. UpdateData moves the values between members and controls, in the direction its argument
 * gives. DoModal fills the controls from the members, every click on a choice copies them back,
 * and accept copies them once more before it checks the folder.
 */
#include "dialogs/CDlgCreateDICOMDIR.h"

#include "dialogs/DialogButtons.h"
#include "platform/FolderScan.h"
#include "ui/DialogTemplate.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

CDlgCreateDICOMDIR::CDlgCreateDICOMDIR(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 1034, QStringLiteral("New DICOMDIR"), 318, 164);
    layout.Add<QGroupBox>(0, 7, 7, 304, 36, QStringLiteral("Select Folder"));
    m_pFolder = layout.Add<MCEditDisabled>(7029, 14, 21, 232, 14);
    auto* browse = layout.Add<QPushButton>(8046, 252, 21, 52, 14, QStringLiteral("Browse..."));
    layout.Add<QGroupBox>(0, 7, 48, 304, 46, QStringLiteral("Destination"));
    m_pHere = layout.Add<QRadioButton>(1537, 14, 61, 290, 10, QStringLiteral("Create the DICOMDIR at the selected folder"));
    m_pParent = layout.Add<QRadioButton>(1538, 14, 76, 290, 10,
                                         QStringLiteral("Create the DICOMDIR at the parent of the selected folder (one level up)"));
    layout.Add<QGroupBox>(0, 7, 99, 304, 32, QStringLiteral("Options"));
    m_pSubFolders = layout.Add<QCheckBox>(6524, 14, 113, 200, 10, QStringLiteral("Include sub-folders"));
    AddDialogButtons(layout, *this, {{1, "OK", 152, 141}, {2, "Cancel", 206, 141}, {8000, "Help...", 260, 141}}, kHelpId);
    connect(browse, &QPushButton::clicked, this, &CDlgCreateDICOMDIR::OnBrowse);
    // The signal is clicked, not toggled, because clicked is not emitted by setChecked. With
    // toggled, UpdateData(false) would set off a save halfway through and overwrite members not
    // yet shown.
    for (QAbstractButton* choice : {static_cast<QAbstractButton*>(m_pHere), static_cast<QAbstractButton*>(m_pParent),
                                    static_cast<QAbstractButton*>(m_pSubFolders)})
        connect(choice, &QAbstractButton::clicked, this, [this] { UpdateData(true); });
}

int CDlgCreateDICOMDIR::DoModal()
{
    // Only the folder is reset here; the destination and the sub-folder choice keep the values
    // their members have.
    m_strFolder = platform::AsFolderPath(QDir::currentPath());
    UpdateData(false);
    return RunModalDialog(*this);
}

// With true the controls are read into the members, with false the members are shown. A
// destination other than 1 shows as the folder itself and is read back as 0.
void CDlgCreateDICOMDIR::UpdateData(bool save)
{
    if (save) {
        m_strFolder = m_pFolder->text();
        m_nDestination = m_pParent->isChecked() ? 1 : 0;
        m_bIncludeSubFolders = m_pSubFolders->isChecked() ? 1 : 0;
        return;
    }
    m_pFolder->setText(m_strFolder);
    (m_nDestination == 1 ? m_pParent : m_pHere)->setChecked(true);
    m_pSubFolders->setChecked(m_bIncludeSubFolders != 0);
}

void CDlgCreateDICOMDIR::OnBrowse()
{
    const QString chosen = Prompter().FolderName(this, QStringLiteral("Select folder:"), m_strFolder);
    if (chosen.isEmpty())
        return;
    // Brought into folder form before it is shown, since accept later takes the folder from the
    // text box.
    m_strFolder = platform::AsFolderPath(chosen);
    UpdateData(false);
}

void CDlgCreateDICOMDIR::accept()
{
    UpdateData(true);
    if (m_strFolder.isEmpty()) {
        Prompter().MessageBox(this, QStringLiteral("Please, select a folder    "), MessageIcon::Information, MessageButtons::Ok);
        // Returning without QDialog::accept keeps the dialog open, so the caller never gets an OK
        // with an empty folder.
        return;
    }
    QDialog::accept();
}
