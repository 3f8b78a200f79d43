#pragma once
// "SQ Tag List": the items of one sequence element, shown one at a time (chosen by number in
// "Block:") with the elements of the item in the six-column list; the hide options narrow the
// list. Read-only, a double click opens the viewer of an element: a nested dialog of the same
// kind for a sequence (to any depth), the hexadecimal editor for bytes, the number list for
// binary numbers. The texts of an item are decoded with its own Specific Character Set, else
// with the one its opener gives. MCDlgSQListTag is the twin that the series preview opens, on
// its own template ids and with fixed column titles and widths.
//
// The dialog changes nothing in read-only mode; the editing mode (m_bEditable) shows its
// buttons and hands a changed copy back to its opener.
#include "ui/MCInitDialog.h"

#include <QString>
#include <array>
#include <functional>

class CDicomHeader;
class CDicomTag;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgSequence : public MCInitDialog {
    Q_OBJECT
public:
    // The control ids of a template (the twin uses others).
    struct Ids {
        int templateId, list, block, hideZero, hidePrivate, editTag, deleteTag, insertTag, deleteBlock, insertBlock;
    };
    static const Ids kIds;

    CDlgSequence(int helpId, CDicomHeader* header, const QString& characterSet, int editable, QWidget* parent = nullptr);

    // Refills the Block combo box and shows item 1 (nothing before the dialog is set up).
    void ReloadItems();
    void FillItemTagList();
    void OnSelChangeBlock(int index);
    void OnBnClickedHideFields();
    // A double click on the first selected row.
    void OnDblClkTagList();

    // The editing mode: every change lands at once in the sequence given (the opener's copy).
    void OnClickTagList();
    void OnBnClickedEditTag();
    void OnBnClickedDeleteTag();
    void OnBnClickedInsertTag();
    void OnBnClickedInsertBlock();
    void OnBnClickedDeleteBlock();
    // Edits an element of the current item through its special editor or the editor of its VR.
    void EditTagByVR(CDicomTag* element);
    bool CanEditRow(const QTreeWidgetItem* row) const;
    bool CanDeleteRow(const QTreeWidgetItem* row) const;
    // Whether the Ctrl key is held (tests replace it): it opens the plain editor of a special tag.
    std::function<bool()> m_ControlKeyHeld;

    int m_nHelpId;
    CDicomHeader* m_pHeader;        // not owned
    CDicomTag* m_pSequence = nullptr; // not owned; set by the opener
    int m_bEditable;
    int m_nItem = 0;
    int m_bHideZeroLength = 0;
    int m_bHidePrivate = 0;
    QString m_strCharset;
    QString m_strInheritedCharset;

    QTreeWidget* TagList() const { return m_pList; }
    QComboBox* BlockCombo() const { return m_pBlock; }
    QPushButton* Button(int id) const;

protected:
    CDlgSequence(const Ids& ids, const std::array<int, 6>& widths, int helpId, CDicomHeader* header,
                 const QString& characterSet, int editable, QWidget* parent);
    bool OnInitDialog() override;
    // Runs the dialog a nested sequence opens (the same class, in the mode given); its result.
    virtual int OpenNested(CDicomTag* sequence, int editable);
    // The message of a nested sequence without items.
    void SayEmpty();

private:
    void Build();
    bool IsReady() const { return m_bReady; }
    bool EditSpecialTag(CDicomTag* element);
    // Stores a copy in the current item (re-encoding its texts for a new character set).
    void PutTagInCurrentItem(const CDicomTag& element);
    void RemoveTagFromCurrentItem(uint16_t group, uint16_t element);
    void UpdateTagRow(const CDicomTag* element);
    // A defined sequence length follows its items; an undefined one stays.
    void UpdateSequenceLength();
    void UpdateBlockButtons();

    const Ids& m_Ids;
    std::array<int, 6> m_Widths;
    QTreeWidget* m_pList = nullptr;
    QComboBox* m_pBlock = nullptr;
    QCheckBox* m_pHideZero = nullptr;
    QCheckBox* m_pHidePrivate = nullptr;
    bool m_bReady = false;
};

class MCDlgSQListTag : public CDlgSequence {
    Q_OBJECT
public:
    static const Ids kIds;
    MCDlgSQListTag(int helpId, CDicomHeader* header, const QString& characterSet, int editable, QWidget* parent = nullptr);

protected:
    int OpenNested(CDicomTag* sequence, int editable) override;
};
