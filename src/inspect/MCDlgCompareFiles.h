#pragma once
// "Compare Files": two DICOM files from disk side by side, element by element, in a tag
// comparison list; a double-click looks closer at a sequence or a number element of both, and
// the report button writes the comparison as an HTML page. The last eight left and right files
// are remembered ("Recent Compare List1" and "Recent Compare List2"). Every change of either
// file loads and compares both again. Nothing of the open document is used.
#include "inspect/RecentPathSlots.h"

#include <QDialog>
#include <QString>
#include <memory>

class CDicomFile;
class CTagComparisonModel;
class MCDropFilesCombo;
class MCListTags;
class QPushButton;

class MCDlgCompareFiles : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34443;
    static constexpr int kLeftComboId = 33067;
    static constexpr int kBrowseLeftId = 33333;
    static constexpr int kRightComboId = 33068;
    static constexpr int kBrowseRightId = 33334;
    static constexpr int kListId = 33042;
    static constexpr int kExportId = 33311;
    static constexpr int kCloseId = 1;
    static constexpr int kHelpButtonId = 33301;
    static constexpr int kHelpContext = 0x10000 + 33173;

    explicit MCDlgCompareFiles(QWidget* parent);
    ~MCDlgCompareFiles() override;

    // Loads both files named by the boxes (again) and fills the list.
    void OnCompare();
    void OnBrowseLeft();
    void OnBrowseRight();
    void OnExportToHtml();

    MCDropFilesCombo* LeftCombo() const { return m_pLeftCombo; }
    MCDropFilesCombo* RightCombo() const { return m_pRightCombo; }
    MCListTags* List() const { return m_pList; }
    CTagComparisonModel& Model() const { return *m_pModel; }
    QPushButton* ExportButton() const { return m_pExport; }
    const CRecentPathSlots& RecentLeft() const { return m_RecentLeft; }
    const CRecentPathSlots& RecentRight() const { return m_RecentRight; }
    CDicomFile* LeftFile() const { return m_pLeftFile.get(); }
    CDicomFile* RightFile() const { return m_pRightFile.get(); }

private:
    // One side's load: the file, or null when the path is empty, names nothing (said, and the
    // path leaves the recent list) or does not load (silently).
    std::unique_ptr<CDicomFile> LoadSide(const QString& path, CRecentPathSlots& recent, MCDropFilesCombo& combo);
    void Browse(QString& path, MCDropFilesCombo& combo);
    void OnRowDoubleClicked(int row);

    std::unique_ptr<CDicomFile> m_pLeftFile;
    std::unique_ptr<CDicomFile> m_pRightFile;
    QString m_strLeftPath;
    QString m_strRightPath;
    CRecentPathSlots m_RecentLeft{QStringLiteral("Recent Compare List1")};
    CRecentPathSlots m_RecentRight{QStringLiteral("Recent Compare List2")};
    CTagComparisonModel* m_pModel = nullptr; // a child object of the dialog
    MCDropFilesCombo* m_pLeftCombo = nullptr;
    MCDropFilesCombo* m_pRightCombo = nullptr;
    MCListTags* m_pList = nullptr;
    QPushButton* m_pExport = nullptr;
    QPushButton* m_pClose = nullptr;
};
