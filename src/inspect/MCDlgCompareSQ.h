#pragma once
// "SQ Tag List": one item of each of two sequence elements side by side in a tag comparison
// list, the item pair chosen by number in the Block box. A double-click on a row looks closer
// at its two elements (a further sequence comparison, or the value comparison), to any depth.
// Two elements of different VRs, an element that is no sequence, or no element at all end the
// dialog before it shows (exec gives -1).
#include <QDialog>
#include <cstdint>

class CDicomTag;
class CTagComparisonModel;
class MCListTags;
class QComboBox;
class QPushButton;

class MCDlgCompareSQ : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34444;
    static constexpr int kCloseId = 1;
    static constexpr int kListId = 33042;
    static constexpr int kBlockId = 33063;

    // Neither element is owned; either may be null.
    MCDlgCompareSQ(const CDicomTag* left, const CDicomTag* right, QWidget* parent = nullptr);
    ~MCDlgCompareSQ() override;

    bool EndedAtInit() const { return m_bEndedAtInit; }
    int exec() override;

    // Opens the closer look at two elements of a compared row (either may be null): the sequence
    // comparison when either is a sequence (the left one asked first), else the value comparison;
    // a dialog that ends while it is set up is not run.
    static void OpenCloserLook(const CDicomTag* left, const CDicomTag* right, QWidget* parent);

    QComboBox* BlockCombo() const { return m_pBlock; }
    MCListTags* List() const { return m_pList; }
    CTagComparisonModel& Model() const { return *m_pModel; }
    uint32_t ItemIndex() const { return m_nItem; }
    // The Block box's selection changed: shows that item pair.
    void OnSelChangeBlock(int index);

private:
    void FillBlockCombo();
    void CompareItems();
    void OnRowDoubleClicked(int row);

    const CDicomTag* m_pLeftTag;
    const CDicomTag* m_pRightTag;
    uint32_t m_nItem = 0;
    CTagComparisonModel* m_pModel = nullptr; // owned by the dialog (child object)
    MCListTags* m_pList = nullptr;
    QComboBox* m_pBlock = nullptr;
    QPushButton* m_pClose = nullptr;
    bool m_bEndedAtInit = false;
};
