/*
 * Compares two sequence elements one item pair at a time. The constructor checks the pair and
 * fills the Block box; after that, each choice in the box sets the item index, and CompareItems
 * rebuilds the model's rows from that index. A double-click finds the row's two elements again in
 * the current items and passes them to OpenCloserLook, which may open this same dialog for a
 * nested sequence. The sequences are read through the pointers given to the constructor, so they
 * must outlive the dialog.
 */
#include "inspect/MCDlgCompareSQ.h"

#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"
#include "ui/WaitCursor.h"
#include "dicom/DicomTag.h"
#include "dicom/TagListComparison.h"
#include "inspect/MCDlgCompareNumbers.h"
#include "inspect/MCListTags.h"
#include "inspect/TagComparisonModel.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

// False for null too, which is why the constructor tests the pointer separately: a missing side is
// allowed, a side that is no sequence is not.
bool IsSequence(const CDicomTag* element)
{
    return element && element->GetTagVR() == QLatin1String("SQ");
}

uint32_t ItemCount(const CDicomTag* sequence)
{
    return sequence ? uint32_t(sequence->m_Children.size()) : 0;
}

} // namespace

// The model is created in the initialiser list because the list control takes a reference to it in
// the body.
MCDlgCompareSQ::MCDlgCompareSQ(const CDicomTag* left, const CDicomTag* right, QWidget* parent)
    : QDialog(parent), m_pLeftTag(left), m_pRightTag(right), m_pModel(new CTagComparisonModel(this))
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("SQ Tag List"), 507, 302);
    m_pClose = layout.Add<QPushButton>(kCloseId, 450, 281, 50, 14, QStringLiteral("Close"));
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    m_pList = new MCListTags(*m_pModel, this);
    layout.Place(m_pList, kListId, 7, 33, 493, 242);
    m_pList->SetFocusTarget(m_pClose);
    auto* frame = layout.Add<QFrame>(0, 7, 7, 110, 22);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    auto* label = layout.Add<QLabel>(0, 12, 13, 30, 8, QStringLiteral("Block:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pBlock = layout.Add<QComboBox>(kBlockId, 46, 11, 64, 14);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // FillBlockCombo has to start the first comparison itself.
    connect(m_pBlock, &QComboBox::activated, this, &MCDlgCompareSQ::OnSelChangeBlock);
    connect(m_pList, &MCListTags::RowDoubleClicked, this, &MCDlgCompareSQ::OnRowDoubleClicked);

    // Ends at once for no element, for two elements of different VRs and for an element that is
    // no sequence; the caption is the name of the left sequence, else of the right one.
    if (!left && !right)
        m_bEndedAtInit = true;
    else if (left && right && left->GetTagVR() != right->GetTagVR())
        m_bEndedAtInit = true;
    else if ((left && !IsSequence(left)) || (right && !IsSequence(right)))
        m_bEndedAtInit = true;
    if (m_bEndedAtInit)
        return;
    // At least one side is set here, since two nulls have already returned above.
    const CDicomTag* named = left ? left : right;
    if (!named->GetName().isEmpty())
        setWindowTitle(named->GetName());
    FillBlockCombo();
}

MCDlgCompareSQ::~MCDlgCompareSQ() = default;

int MCDlgCompareSQ::exec()
{
    return m_bEndedAtInit ? -1 : QDialog::exec();
}

// For a sequence against an element of another VR, the sequence dialog ends during its set-up and
// nothing opens; the return keeps such a pair from going on to the value comparison. Two nulls
// reach the value comparison, which ends at once as well.
void MCDlgCompareSQ::OpenCloserLook(const CDicomTag* left, const CDicomTag* right, QWidget* parent)
{
    if (IsSequence(left) || IsSequence(right)) {
        MCDlgCompareSQ dialog(left, right, parent);
        if (!dialog.EndedAtInit())
            RunModalDialog(dialog);
        return;
    }
    MCDlgCompareNumbers dialog(left, right, parent);
    if (!dialog.EndedAtInit())
        RunModalDialog(dialog);
}

void MCDlgCompareSQ::FillBlockCombo()
{
    m_pBlock->clear();
    // The longer sequence sets the number of entries. With 2 items on the left and 4 on the right
    // the box offers 1 to 4, and for 3 and 4 the left sequence has no item.
    const uint32_t items = std::max(ItemCount(m_pLeftTag), ItemCount(m_pRightTag));
    for (uint32_t number = 1; number <= items; ++number)
        m_pBlock->addItem(QString::number(number));
    // The index counts from 0 while the box shows numbers from 1, so entry "3" stands for index 2.
    m_nItem = 0;
    m_pBlock->setCurrentIndex(items > 0 ? 0 : -1);
    const CWaitCursor wait;
    CompareItems();
}

void MCDlgCompareSQ::OnSelChangeBlock(int index)
{
    // An index of -1 means no choice; cast directly it would become 4294967295.
    m_nItem = index < 0 ? 0 : uint32_t(index);
    const CWaitCursor wait;
    CompareItems();
}

void MCDlgCompareSQ::CompareItems()
{
    // The remembered row belongs to the old rows, so it is dropped before the model gets new ones.
    m_pList->ForgetClickedRow();
    m_pModel->SetRows(CompareSequenceItems(m_pLeftTag, m_pRightTag, m_nItem), QString(), QString());
}

void MCDlgCompareSQ::OnRowDoubleClicked(int row)
{
    // A closer look needs both sequences.
    if (!m_pLeftTag || !m_pRightTag || row < 0 || row >= m_pModel->rowCount())
        return;
    const TagComparisonRow& compared = m_pModel->Row(row);
    // Either lookup may find nothing when only one item holds the element. This dialog becomes the
    // parent, so each deeper look opens on top of the one before.
    OpenCloserLook(FindElementInItem(m_pLeftTag, m_nItem, compared.group, compared.element),
                   FindElementInItem(m_pRightTag, m_nItem, compared.group, compared.element), this);
}
