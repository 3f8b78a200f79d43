/*
 * Reads an already loaded DICOMDIR into a record tree, shows it modally and passes the chosen
 * study to the opener. DoModal fills m_pDicomDir before the tree gets it; from then on selection
 * changes drive the open button, and that button or a double click starts the opening. m_bBusy is
 * set for the length of the opening, and while it is set a second opening and the closing of the
 * dialog are both refused.
 */
#include "dialogs/CDlgOpenStudy.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/DicomDirOpener.h"
#include "pixel/DicomFile.h"
#include "series/DicomDir.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"
#include "ui/MCTreeDicomDir.h"
#include "ui/WaitCursor.h"

#include <QPushButton>

CDlgOpenStudy::CDlgOpenStudy(const QString& folder, const CDicomFile* dicomDirFile, MCDicomDirOpener& opener,
                             QWidget* parent)
    : QDialog(parent), m_strFolder(folder), m_pDicomDirFile(dicomDirFile), m_Opener(opener),
      m_pDicomDir(std::make_unique<CDicomDir>())
{
    MCDialogTemplate layout(*this, 1004, QStringLiteral("Open Study"), 265, 247);
    m_pTree = new MCTreeDicomDir(this);
    layout.Place(m_pTree, 3000, 7, 7, 251, 210);
    m_pOpen = layout.Add<QPushButton>(8002, 7, 225, 60, 14, QStringLiteral("Open Study"));
    AddDialogButtons(layout, *this, {{1, "Done", 154, 225}, {8000, "Help...", 208, 225}}, kHelpId);
    connect(m_pOpen, &QPushButton::clicked, this, &CDlgOpenStudy::OnBnClickedOpenStudy);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateOpenButton(); });
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        UpdateOpenButton();
        if (m_pOpen->isEnabled())
            OnBnClickedOpenStudy();
    });
}

CDlgOpenStudy::~CDlgOpenStudy() = default;

int CDlgOpenStudy::DoModal()
{
    if (!m_pDicomDirFile || m_strFolder.isEmpty())
        return -1;
    {
        const CWaitCursor wait;
        m_pDicomDir->ReadDicomDirFile(m_strFolder, *m_pDicomDirFile);
        m_pTree->SetDicomDir(m_pDicomDir.get(), false, false);
        setWindowTitle(QStringLiteral("%1 (%2)").arg(QStringLiteral("Open Study"), m_strFolder));
        UpdateOpenButton();
    }
    return RunModalDialog(*this);
}

void CDlgOpenStudy::UpdateOpenButton()
{
    const MCTreeDicomDirItem* item = m_pTree->CurrentRecord();
    m_pOpen->setEnabled(item && item->level == 2 && item->record);
}

void CDlgOpenStudy::OnBnClickedOpenStudy()
{
    if (m_bBusy)
        return;
    const MCTreeDicomDirItem* item = m_pTree->CurrentRecord();
    if (!item || item->level != 2 || !item->record)
        return;
    // The cast relies on the level test above: a record at level 2 is taken to be a study.
    const auto* study = static_cast<const CDicomDirStudy*>(item->record);
    std::vector<int> slots;
    // Null series slots are skipped but positions are kept: with three slots and the middle one
    // null, slots is {0, 2} while the total passed on is still 3.
    for (size_t i = 0; i < study->m_Series.size(); ++i)
        if (study->m_Series[i])
            slots.push_back(int(i));
    // The positions are taken now: the tree may change while the loop pumps.
    const int patient = item->patient;
    const int studyIndex = item->study;
    m_bBusy = 1;
    OpenStudySeriesWithProgress(m_Opener, *m_pDicomDir, patient, studyIndex, slots,
                                int(study->m_Series.size()), QString());
    m_bBusy = 0;
}

void CDlgOpenStudy::done(int result)
{
    // QDialog sends accept, reject and the window's close through done, so this one test keeps the
    // dialog and its record tree alive until the opener has returned.
    if (m_bBusy)
        return;
    QDialog::done(result);
}
