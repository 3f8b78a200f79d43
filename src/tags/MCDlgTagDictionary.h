#pragma once
// "DICOM Tag Dictionary": every row of the data dictionary's table (duplicates included) with
// group, element, description and VR; one group alone when "Show only the group : " is ticked;
// Find Next and Find Previous look for a text in the descriptions, ignoring case. OK hands back
// the tag of the selected row; the caller may preset the tag to select.
#include "ui/MCInitDialog.h"

#include <QString>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class MCDlgTagDictionary : public MCInitDialog {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kTemplateId = 34427;
    static constexpr uint16_t kNone = 0xFFFF;
    enum Control {
        kShowOnlyGroupId = 33201, kGroupComboId = 33054, kListId = 33042, kSearchId = 32715,
        kFindNextId = 33305, kFindPreviousId = 33306, kNotFoundFrameId = 33095, kNotFoundId = 33096,
    };

    // Both arguments are ignored.
    MCDlgTagDictionary(int, int, QWidget* parent = nullptr);

    void FillDictionaryList();
    void OnClickTagList();
    void OnBnClickedShowOnlyGroup();
    void OnSelChangeGroup();
    void OnEnChangeSearchText();
    void OnBnClickedFindNext();
    void OnBnClickedFindPrevious();

    QTreeWidget* TagList() const { return m_pList; }
    QComboBox* GroupCombo() const { return m_pGroupCombo; }
    QCheckBox* ShowOnlyGroup() const { return m_pShowOnlyGroup; }
    QLineEdit* SearchEdit() const { return m_pSearch; }
    QLabel* NotFound() const { return m_pNotFound; }
    QPushButton* Button(int id) const;

    bool m_bShowOnlyGroup = false;
    QString m_strSearch;
    uint16_t m_nGroup = kNone;
    uint16_t m_nElement = kNone;

protected:
    bool OnInitDialog() override;

private:
    void ShowNotFound(bool shown);
    void Find(int step);
    int SelectedRow() const;
    void SelectRow(int row);

    QCheckBox* m_pShowOnlyGroup = nullptr;
    QComboBox* m_pGroupCombo = nullptr;
    QTreeWidget* m_pList = nullptr;
    QLineEdit* m_pSearch = nullptr;
    QFrame* m_pNotFoundFrame = nullptr;
    QLabel* m_pNotFound = nullptr;
};
