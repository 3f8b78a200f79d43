/*
 * Runs the dialog that loads two files, compares them and shows the differences in a list. Each
 * change of a box or a browse ends in OnCompare, which drops the old rows and files, loads both
 * sides through LoadSide and refills the model. The model's rows point into the loaded files, so
 * it must be emptied before either file is released. Export and the closer look work on the files
 * of the last comparison and need both sides.
 */
#include "inspect/MCDlgCompareFiles.h"

#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCDropFilesCombo.h"
#include "ui/MCPrompter.h"
#include "ui/WaitCursor.h"
#include "dicom/DicomTag.h"
#include "pixel/DicomFile.h"
#include "render/ComparisonReport.h"
#include "inspect/MCDlgCompareSQ.h"
#include "inspect/MCListTags.h"
#include "inspect/TagComparisonModel.h"

#include <QFileInfo>
#include <QPushButton>
#include <new>

// The model is created ahead of the body because the list takes a reference to it.
MCDlgCompareFiles::MCDlgCompareFiles(QWidget* parent) : QDialog(parent), m_pModel(new CTagComparisonModel(this))
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Compare Files"), 510, 330);
    m_pLeftCombo = layout.Add<MCDropFilesCombo>(kLeftComboId, 7, 7, 222, 14);
    auto* browseLeft = layout.Add<QPushButton>(kBrowseLeftId, 232, 7, 18, 14, QStringLiteral("..."));
    m_pRightCombo = layout.Add<MCDropFilesCombo>(kRightComboId, 260, 7, 222, 14);
    m_pRightCombo->SetSorted(true);
    auto* browseRight = layout.Add<QPushButton>(kBrowseRightId, 485, 7, 18, 14, QStringLiteral("..."));
    m_pList = new MCListTags(*m_pModel, this);
    layout.Place(m_pList, kListId, 7, 27, 496, 278);
    m_pExport = layout.Add<QPushButton>(kExportId, 7, 310, 90, 14, QStringLiteral("Export to HTML file..."));
    m_pClose = layout.Add<QPushButton>(kCloseId, 453, 310, 50, 14, QStringLiteral("Close"));
    auto* help = layout.Add<QPushButton>(kHelpButtonId, 399, 310, 50, 14, QStringLiteral("Help..."));
    m_pClose->setDefault(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // take the Enter key from Close.
    for (QPushButton* button : {browseLeft, browseRight, m_pExport, help})
        button->setAutoDefault(false);
    m_pList->SetFocusTarget(m_pClose);

    connect(m_pLeftCombo, &MCDropFilesCombo::FileChanged, this, &MCDlgCompareFiles::OnCompare);
    connect(m_pRightCombo, &MCDropFilesCombo::FileChanged, this, &MCDlgCompareFiles::OnCompare);
    connect(browseLeft, &QPushButton::clicked, this, &MCDlgCompareFiles::OnBrowseLeft);
    connect(browseRight, &QPushButton::clicked, this, &MCDlgCompareFiles::OnBrowseRight);
    connect(m_pExport, &QPushButton::clicked, this, &MCDlgCompareFiles::OnExportToHtml);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { AppServices().HtmlHelp(kHelpContext); });
    connect(m_pList, &MCListTags::RowDoubleClicked, this, &MCDlgCompareFiles::OnRowDoubleClicked);

    // Stays disabled until OnCompare has loaded both sides.
    m_pExport->setEnabled(false);
    m_RecentLeft.Read();
    m_RecentLeft.FillCombo(*m_pLeftCombo);
    m_RecentRight.Read();
    m_RecentRight.FillCombo(*m_pRightCombo);
}

// The file members are destroyed before the QDialog base deletes its child objects, the model
// among them, so the rows have to go first.
MCDlgCompareFiles::~MCDlgCompareFiles()
{
    m_pModel->Clear(); // its rows point into the files
}

void MCDlgCompareFiles::OnCompare()
{
    const CWaitCursor wait;
    m_pList->ForgetClickedRow();
    // Has to come before the two resets, or the rows would point into freed files.
    m_pModel->Clear();
    m_pLeftFile.reset();
    m_pRightFile.reset();
    // The paths are kept even when loading fails, so that the next browse is given the last path
    // used.
    m_strLeftPath = m_pLeftCombo->CurrentPath();
    m_strRightPath = m_pRightCombo->CurrentPath();
    m_pLeftFile = LoadSide(m_strLeftPath, m_RecentLeft, *m_pLeftCombo);
    m_pRightFile = LoadSide(m_strRightPath, m_RecentRight, *m_pRightCombo);
    // A side that did not load is passed as null, with an empty character set.
    m_pModel->SetRows(CompareDataSets(m_pLeftFile.get(), m_pRightFile.get()),
                      m_pLeftFile ? m_pLeftFile->GetSpecificCharacterSet() : QString(),
                      m_pRightFile ? m_pRightFile->GetSpecificCharacterSet() : QString());
    m_pExport->setEnabled(m_pLeftFile && m_pRightFile);
}

std::unique_ptr<CDicomFile> MCDlgCompareFiles::LoadSide(const QString& path, CRecentPathSlots& recent,
                                                        MCDropFilesCombo& combo)
{
    if (path.isEmpty())
        return nullptr;
    if (!QFileInfo::exists(path)) {
        ShowStopMessage(this, QStringLiteral("The file could not be found    "));
        // The box is refilled at once so that the missing path can no longer be picked from it.
        recent.Remove(path);
        recent.FillCombo(combo);
        return nullptr;
    }
    std::unique_ptr<CDicomFile> file(new (std::nothrow) CDicomFile());
    // An existing file that does not load keeps its recent entry, if it has one, but does not gain
    // one.
    if (!file || !file->Load(path, false))
        return nullptr;
    recent.Add(path);
    return file;
}

void MCDlgCompareFiles::OnBrowseLeft()
{
    Browse(m_strLeftPath, *m_pLeftCombo);
}

void MCDlgCompareFiles::OnBrowseRight()
{
    Browse(m_strRightPath, *m_pRightCombo);
}

void MCDlgCompareFiles::Browse(QString& path, MCDropFilesCombo& combo)
{
    const QString chosen = Prompter().OpenFileName(this, QStringLiteral("All Files (*.*)|*.*||"), path);
    // Cancelling leaves path, box and comparison as they were.
    if (chosen.isEmpty())
        return;
    path = chosen;
    // A path already in the box is selected again, not added twice. The index comes from the box
    // itself because the right one is sorted and a new entry need not land at the end.
    int index = combo.FindPath(chosen);
    if (index < 0)
        index = combo.AddPath(chosen);
    combo.setCurrentIndex(index);
    // Called directly, because choosing the path already selected leaves the index unchanged, and
    // the file should still be read again.
    OnCompare();
}

void MCDlgCompareFiles::OnExportToHtml()
{
    // The method is public, so it cannot rely on the button being disabled.
    if (!m_pLeftFile || !m_pRightFile)
        return;
    QString target = Prompter().SaveFileName(this, QStringLiteral("HTML File (*.html)|*.html||"),
                                             QStringLiteral("comparison.html"));
    if (target.isEmpty())
        return;
    // "report" becomes "report.html", while "report.htm" or any other suffix is kept.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".html");
    const CWaitCursor wait;
    if (!ExportComparisonHtml(target, m_strLeftPath, m_pLeftFile.get(), m_strRightPath, m_pRightFile.get()))
        ShowStopMessage(this, QStringLiteral("The file cannot be created    "));
}

void MCDlgCompareFiles::OnRowDoubleClicked(int row)
{
    // A closer look needs both files.
    if (!m_pLeftFile || !m_pRightFile || row < 0 || row >= m_pModel->rowCount())
        return;
    // The row supplies only the group and element numbers; the elements themselves are looked up
    // anew in each file.
    const TagComparisonRow& compared = m_pModel->Row(row);
    MCDlgCompareSQ::OpenCloserLook(m_pLeftFile->FindTag(compared.group, compared.element),
                                   m_pRightFile->FindTag(compared.group, compared.element), this);
}
