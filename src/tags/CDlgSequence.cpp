/*
 * Shows one DICOM sequence: a combo box picks an item (a "block") and the list below holds that
 * item's elements, which can be changed in editing mode. Edits go through PutTagInCurrentItem and
 * RemoveTagFromCurrentItem straight into m_pSequence, so a caller that wants Cancel to discard
 * them has to pass a copy, as EditTagByVR does for nested sequences. The current item m_nItem and
 * the character set m_strCharset are shared by the methods, and FillItemTagList works out the
 * latter anew for the item shown. A sequence inside an item opens another dialog of the same kind,
 * one level deeper. m_pSequence is set after construction and before the dialog runs.
 */
#include "tags/CDlgSequence.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/ElementListRows.h"
#include "tags/DedicatedEditors.h"
#include "tags/ElementEditing.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagInsert.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// The values are positional and have to stay in the order of the fields of Ids. The two dialogs
// share the layout and the handlers and differ in these ids.
const CDlgSequence::Ids CDlgSequence::kIds = {1016, 4000, 5003, 6505, 6506, 8016, 8017, 8018, 8022, 8021};
const CDlgSequence::Ids MCDlgSQListTag::kIds = {34436, 33042, 33063, 33203, 33204, 33302, 33314, 33315, 33316, 33317};

namespace {

constexpr std::array<int, 6> kSequenceColumnWidths = {60, 60, 130, 30, 50, 150};

} // namespace

CDlgSequence::CDlgSequence(int helpId, CDicomHeader* header, const QString& characterSet, int editable, QWidget* parent)
    : CDlgSequence(kIds, kSequenceColumnWidths, helpId, header, characterSet, editable, parent)
{
}

// Both character sets start equal. m_strInheritedCharset keeps what the enclosing level passed in,
// while m_strCharset follows the item shown.
CDlgSequence::CDlgSequence(const Ids& ids, const std::array<int, 6>& widths, int helpId, CDicomHeader* header,
                           const QString& characterSet, int editable, QWidget* parent)
    : MCInitDialog(parent), m_nHelpId(helpId), m_pHeader(header), m_bEditable(editable), m_strCharset(characterSet),
      m_strInheritedCharset(characterSet), m_Ids(ids), m_Widths(widths)
{
    Build();
}

void CDlgSequence::Build()
{
    MCDialogTemplate layout(*this, m_Ids.templateId, QStringLiteral("SQ Tag List"), 341, 282);
    auto* label = layout.Add<QLabel>(0, 14, 16, 33, 8, QStringLiteral("Block:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pBlock = layout.Add<QComboBox>(m_Ids.block, 51, 13, 37, 14);
    // One table for both modes: everything but IDOK is created hidden, and OnInitDialog shows the
    // rest when editing is on.
    const struct {
        int id;
        int x, y, width;
        const char* text;
    } buttons[] = {
        {m_Ids.deleteBlock, 99, 12, 54, "Delete Block"}, {m_Ids.insertBlock, 156, 12, 54, "Insert Block..."},
        {IDOK, 59, 261, 54, "Close"},                    {IDCANCEL, 117, 261, 50, "Cancel"},
        {m_Ids.editTag, 169, 261, 50, "Edit Tag..."},    {m_Ids.deleteTag, 223, 261, 54, "Delete Tag"},
        {m_Ids.insertTag, 280, 261, 54, "Insert Tag..."},
    };
    for (const auto& b : buttons) {
        auto* button = layout.Add<QPushButton>(b.id, b.x, b.y, b.width, 14, QString::fromLatin1(b.text));
        // A push button in a dialog is auto-default otherwise and would take the Enter key once
        // focused; this way Enter stays with the default button set below.
        button->setAutoDefault(false);
        if (b.id != IDOK)
            button->hide();
    }
    for (const QRect r : {QRect(7, 7, 327, 24), QRect(7, 236, 327, 20)}) {
        auto* frame = layout.Add<QFrame>(0, r.x(), r.y(), r.width(), r.height());
        frame->setFrameShape(QFrame::Box);
        // Later children are stacked above earlier ones, so without this the upper frame would
        // cover the block combo and its buttons and take their clicks.
        frame->lower();
    }
    auto* separator = layout.Add<QFrame>(0, 106, 236, 1, 20);
    separator->setFrameShape(QFrame::VLine);
    m_pList = layout.Add<QTreeWidget>(m_Ids.list, 7, 40, 326, 194);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pHideZero = layout.Add<QCheckBox>(m_Ids.hideZero, 13, 241, 85, 10, QStringLiteral("Hide zero length fields"));
    m_pHidePrivate = layout.Add<QCheckBox>(m_Ids.hidePrivate, 112, 241, 82, 10, QStringLiteral("Hide private fields"));
    Button(IDOK)->setDefault(true);
    connect(Button(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a choice by the user, not on setCurrentIndex, so code that changes
    // the block has to set m_nItem and fill the list itself.
    connect(m_pBlock, &QComboBox::activated, this, &CDlgSequence::OnSelChangeBlock);
    connect(m_pHideZero, &QCheckBox::clicked, this, &CDlgSequence::OnBnClickedHideFields);
    connect(m_pHidePrivate, &QCheckBox::clicked, this, &CDlgSequence::OnBnClickedHideFields);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CDlgSequence::OnDblClkTagList);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CDlgSequence::OnClickTagList);
    connect(Button(m_Ids.editTag), &QPushButton::clicked, this, &CDlgSequence::OnBnClickedEditTag);
    connect(Button(m_Ids.deleteTag), &QPushButton::clicked, this, &CDlgSequence::OnBnClickedDeleteTag);
    connect(Button(m_Ids.insertTag), &QPushButton::clicked, this, &CDlgSequence::OnBnClickedInsertTag);
    connect(Button(m_Ids.insertBlock), &QPushButton::clicked, this, &CDlgSequence::OnBnClickedInsertBlock);
    connect(Button(m_Ids.deleteBlock), &QPushButton::clicked, this, &CDlgSequence::OnBnClickedDeleteBlock);
    // Asks for the key state at the moment of the call. It is a replaceable function, and
    // OpenNested hands it on so that deeper levels behave alike.
    m_ControlKeyHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
}

QPushButton* CDlgSequence::Button(int id) const
{
    // Direct children only: a nested dialog has this one as parent and uses the same ids, so a
    // recursive search could return one of its buttons.
    return findChild<QPushButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

bool CDlgSequence::OnInitDialog()
{
    SetupElementColumns(m_pList, m_Widths);
    // Has to come before ReloadItems, which returns at once while the dialog is not ready.
    m_bReady = true;
    if (m_pSequence)
        ReloadItems();
    if (m_bEditable) {
        Button(IDOK)->setText(QStringLiteral("OK"));
        for (int id : {IDCANCEL, m_Ids.editTag, m_Ids.deleteTag, m_Ids.insertTag, m_Ids.deleteBlock, m_Ids.insertBlock})
            Button(id)->show();
        // Nothing is selected yet; OnClickTagList enables these two once a suitable row is.
        Button(m_Ids.editTag)->setEnabled(false);
        Button(m_Ids.deleteTag)->setEnabled(false);
        // A tag needs an item to go into, so an empty sequence offers only Insert Block.
        const bool hasItems = m_pSequence && !m_pSequence->m_Children.empty();
        Button(m_Ids.insertTag)->setEnabled(hasItems);
        Button(m_Ids.deleteBlock)->setEnabled(hasItems);
    } else {
        // Close sits at the bottom right, where Insert Tag would be.
        Button(IDOK)->setGeometry(Button(m_Ids.insertTag)->geometry());
    }
    return true;
}

// Rebuilds the block numbers and goes back to the first item; a caller that wants another one
// selected has to set it afterwards, as OnBnClickedInsertBlock does.
void CDlgSequence::ReloadItems()
{
    if (!IsReady())
        return;
    m_pBlock->clear();
    if (m_pSequence) {
        // The combo counts from 1 and m_nItem from 0: three items show as 1, 2, 3, and choosing 3
        // gives m_nItem 2.
        QStringList numbers;
        for (size_t i = 0; i < m_pSequence->m_Children.size(); ++i)
            numbers << QString::number(i + 1);
        m_pBlock->addItems(numbers);
    }
    m_nItem = 0;
    m_pBlock->setCurrentIndex(m_pBlock->count() > 0 ? 0 : -1);
    FillItemTagList();
}

void CDlgSequence::FillItemTagList()
{
    // Cleared before the checks, so an empty sequence or an index out of range leaves an empty
    // list. Clearing also deletes the row items, so row pointers held by a caller are dead after
    // this method.
    m_pList->clear();
    if (!m_pSequence || m_nItem < 0 || size_t(m_nItem) >= m_pSequence->m_Children.size())
        return;
    // Starts from the inherited set, not from the current m_strCharset, so an item's own character
    // set does not carry over to the next item shown. It has to precede BuildItemRows, which is
    // given the result.
    m_strCharset = ItemCharacterSet(*m_pSequence, uint32_t(m_nItem), m_strInheritedCharset);
    const ElementFilter filter{HeaderTab::All, m_bHideZeroLength != 0, m_bHidePrivate != 0};
    const std::vector<ElementRow> rows = BuildItemRows(*m_pSequence, uint32_t(m_nItem), filter, m_strCharset);
    if (!m_bEditable) {
        FillElementList(m_pList, rows, ReadOnlyRowLook);
        return;
    }
    FillElementList(m_pList, rows, [](const ElementRow& row) {
        const auto tag = ParseRowTag(row.group, row.element);
        if (!tag)
            return RowLook::Default;
        // Group lengths inside an item may go, but are never typed.
        return EditableRowLook(row, CDicomHeader::CanEditTag(tag->first, tag->second),
                               tag->second == 0x0000 || CDicomHeader::CanDeleteTag(tag->first, tag->second));
    });
}

void CDlgSequence::OnSelChangeBlock(int index)
{
    m_nItem = index;
    if (m_pSequence)
        FillItemTagList();
}

void CDlgSequence::OnBnClickedHideFields()
{
    m_bHideZeroLength = m_pHideZero->isChecked() ? 1 : 0;
    m_bHidePrivate = m_pHidePrivate->isChecked() ? 1 : 0;
    FillItemTagList();
    m_pList->setFocus();
}

int CDlgSequence::OpenNested(CDicomTag* sequence, int editable)
{
    CDlgSequence nested(m_nHelpId, m_pHeader, m_strCharset, editable, this);
    nested.m_ControlKeyHeld = m_ControlKeyHeld;
    nested.m_pSequence = sequence;
    nested.ReloadItems();
    return RunModalDialog(nested);
}

void CDlgSequence::SayEmpty()
{
    Prompter().MessageBox(this, QStringLiteral("The sequence is empty    "), MessageIcon::None, MessageButtons::Ok);
}

void CDlgSequence::OnDblClkTagList()
{
    const auto tag = ItemTag(FirstSelectedItem(m_pList));
    if (!tag || !m_pSequence || m_nItem < 0)
        return;
    if (m_bEditable) {
        OnBnClickedEditTag();
        return;
    }
    CDicomTag* element = m_pSequence->FindTagInItem(uint32_t(m_nItem), tag->first, tag->second);
    if (!element)
        return;
    // Without a header the elements are taken as explicit VR.
    const bool explicitVR = !m_pHeader || m_pHeader->m_bExplicitVR;
    const ElementViewer viewer = ChooseElementViewer(*element, explicitVR, false);
    switch (viewer) {
    case ElementViewer::EmptySequence:
        SayEmpty();
        break;
    case ElementViewer::Sequence:
        // Opened on the element itself, not on a copy, because the read-only mode changes nothing.
        OpenNested(element, 0);
        break;
    case ElementViewer::Bytes:
    case ElementViewer::Numbers:
    case ElementViewer::Nothing:
        OpenValueViewer(viewer, *element, m_nHelpId, this);
        break;
    }
}

MCDlgSQListTag::MCDlgSQListTag(int helpId, CDicomHeader* header, const QString& characterSet, int editable, QWidget* parent)
    : CDlgSequence(kIds, kSequenceColumnWidths, helpId, header, characterSet, editable, parent)
{
}

// The same steps as in CDlgSequence, but the nested level is of this class and so uses its ids
// too.
int MCDlgSQListTag::OpenNested(CDicomTag* sequence, int editable)
{
    MCDlgSQListTag nested(m_nHelpId, m_pHeader, m_strCharset, editable, this);
    nested.m_ControlKeyHeld = m_ControlKeyHeld;
    nested.m_pSequence = sequence;
    nested.ReloadItems();
    return RunModalDialog(nested);
}

bool CDlgSequence::CanEditRow(const QTreeWidgetItem* row) const
{
    const auto tag = ItemTag(row);
    return tag && CDicomHeader::CanEditTag(tag->first, tag->second);
}

bool CDlgSequence::CanDeleteRow(const QTreeWidgetItem* row) const
{
    const auto tag = ItemTag(row);
    // Group lengths (element 0x0000) can be deleted here whatever CanDeleteTag says; CanEditRow
    // makes no such exception.
    return tag && (tag->second == 0x0000 || CDicomHeader::CanDeleteTag(tag->first, tag->second));
}

void CDlgSequence::OnClickTagList()
{
    if (!m_bEditable)
        return;
    QTreeWidgetItem* first = FirstSelectedItem(m_pList);
    // Editing needs exactly one row. Delete goes by the first selected row, and
    // OnBnClickedDeleteTag passes CanDeleteRow on for use with the selection.
    Button(m_Ids.editTag)->setEnabled(m_pList->selectedItems().size() == 1 && CanEditRow(first));
    Button(m_Ids.deleteTag)->setEnabled(CanDeleteRow(first));
}

void CDlgSequence::OnBnClickedEditTag()
{
    QTreeWidgetItem* row = FirstSelectedItem(m_pList);
    if (m_bEditable && m_pSequence && CanEditRow(row)) {
        const auto tag = ItemTag(row);
        if (CDicomTag* element = m_pSequence->FindTagInItem(uint32_t(m_nItem), tag->first, tag->second)) {
            // The position is kept instead of the row, since EditTagByVR may refill the list and
            // delete the row item. Afterwards the position may be past the end, hence the null
            // check.
            const int index = m_pList->indexOfTopLevelItem(row);
            EditTagByVR(element);
            if (QTreeWidgetItem* shown = m_pList->topLevelItem(index))
                m_pList->scrollToItem(shown);
        }
    }
    m_pList->setFocus();
}

// Takes an element of the item or a fresh one not yet in it. The special editor has the first say;
// if it handled the tag, its writes are already stored and nothing more is done. Otherwise an
// editor chosen by VR yields a new element, or null when there is nothing to store.
void CDlgSequence::EditTagByVR(CDicomTag* element)
{
    if (!m_bEditable) {
        FillItemTagList();
        return;
    }
    if (!element || !m_pSequence)
        return;
    if (EditSpecialTag(element) || element->m_nElement == 0x0000)
        return;
    const bool explicitVR = !m_pHeader || m_pHeader->m_bExplicitVR;
    const ValueEditor editor = ChooseValueEditor(*element, explicitVR, EditorCaller::SequenceDialog);
    std::unique_ptr<CDicomTag> result;
    if (editor == ValueEditor::Sequence) {
        // The nested dialog changes its sequence at once, so it works on a copy: Cancel drops the
        // copy and leaves the element as it was.
        auto copy = std::make_unique<CDicomTag>(*element);
        if (OpenNested(copy.get(), 1) == IDOK)
            result = FinishedResult(std::move(copy), *element);
    } else {
        result = EditElementValue(editor, *element, m_strCharset, m_nHelpId, this);
    }
    if (result) {
        PutTagInCurrentItem(*result);
        UpdateTagRow(result.get());
    }
    FillItemTagList();
}

bool CDlgSequence::EditSpecialTag(CDicomTag* element)
{
    // Holding Ctrl skips the special editors, so the tag gets the plain editor for its VR.
    if (!element || !m_pHeader || m_ControlKeyHeld())
        return false;
    const SpecialEdit edit = RunSpecialEditor(*element, *m_pHeader, SpecialScope::SequenceItem, this);
    // One special edit may write several elements, and each is stored and its row refreshed in
    // turn.
    for (const auto& write : edit.writes) {
        PutTagInCurrentItem(*write);
        UpdateTagRow(write.get());
    }
    return edit.special;
}

// Stores the element in the current item. The caller keeps ownership of the element passed in;
// EditTagByVR frees its own after the call.
void CDlgSequence::PutTagInCurrentItem(const CDicomTag& element)
{
    if (!m_pHeader)
        return;
    m_pHeader->InsertTagInItem(m_pSequence, uint32_t(m_nItem), &element, m_strCharset);
    // Storing an element can change the length of its group, so the group length row is refreshed
    // as well, if the item has one.
    UpdateTagRow(m_pSequence->FindTagInItem(uint32_t(m_nItem), element.m_nGroup, 0x0000));
    // (0008,0005) is Specific Character Set: once stored, its text governs how the item's values
    // are shown. An empty value leaves m_strCharset unchanged.
    if (element.m_nGroup == 0x0008 && element.m_nElement == 0x0005) {
        const CDicomTag* stored = m_pSequence->FindTagInItem(uint32_t(m_nItem), 0x0008, 0x0005);
        const QString text = stored ? stored->FormatTagValue(QString()) : QString();
        if (!text.isEmpty())
            m_strCharset = text;
    }
}

void CDlgSequence::RemoveTagFromCurrentItem(uint16_t group, uint16_t element)
{
    if (!m_pHeader)
        return;
    m_pHeader->RemoveTagFromItem(m_pSequence, uint32_t(m_nItem), group, element, m_strInheritedCharset);
    UpdateTagRow(m_pSequence->FindTagInItem(uint32_t(m_nItem), group, 0x0000));
    // Without its own character set the item falls back to the one of the enclosing level.
    if (group == 0x0008 && element == 0x0005)
        m_strCharset = m_strInheritedCharset;
}

void CDlgSequence::UpdateTagRow(const CDicomTag* element)
{
    // Callers pass lookup results directly, so null is normal. A tag without a row, such as one
    // hidden by the filter, is skipped too.
    if (!element)
        return;
    if (QTreeWidgetItem* item = FindTagItem(m_pList, element->m_nGroup, element->m_nElement))
        SetItemLengthAndValue(item, *element, m_strCharset);
}

void CDlgSequence::OnBnClickedDeleteTag()
{
    if (!m_pSequence || m_pList->selectedItems().isEmpty())
        return;
    // The tags are collected before anything is removed, so the loop does not depend on rows of
    // the list. No result means nothing is deleted.
    const auto doomed = ConfirmedDeletions(m_pList, this, [this](const QTreeWidgetItem* row) { return CanDeleteRow(row); });
    if (doomed) {
        for (const auto& [group, element] : *doomed)
            RemoveTagFromCurrentItem(group, element);
        ReloadItems();
    }
    OnClickTagList();
    m_pList->setFocus();
}

void CDlgSequence::OnBnClickedInsertTag()
{
    MCDlgTagInsert insert(m_nHelpId, this);
    if (m_bEditable && m_pSequence && RunModalDialog(insert) == IDOK) {
        // A tag the item already has is edited in place of adding a second one; the chosen VR is
        // used only if the element has none.
        if (CDicomTag* present = m_pSequence->FindTagInItem(uint32_t(m_nItem), insert.m_nGroup, insert.m_nElement)) {
            if (present->GetTagVR().isEmpty())
                present->SetVR(insert.m_strVR);
            EditTagByVR(present);
        } else {
            bool go = true;
            bool undefinedSize = false;
            // A new sequence needs its length form first: size type 1 means undefined length, and
            // cancelling the question abandons the insertion.
            if (insert.m_strVR.compare(QLatin1String("SQ"), Qt::CaseInsensitive) == 0) {
                MCDlgSQSize size;
                go = RunModalDialog(size) == IDOK;
                undefinedSize = size.m_nSizeType == 1;
            }
            if (go) {
                auto fresh = std::make_unique<CDicomTag>(insert.m_nGroup, insert.m_nElement);
                if (undefinedSize)
                    fresh->m_Data.m_nLongLength = kUndefinedLength;
                if (fresh->GetTagVR().isEmpty())
                    fresh->SetVR(insert.m_strVR);
                // The fresh element is only a draft for EditTagByVR, which stores the edited
                // result, so cancelling adds nothing. EditTagByVR turns group lengths away, so
                // these are attached directly.
                if (fresh->m_nElement != 0x0000) {
                    EditTagByVR(fresh.get());
                } else if (m_pHeader && m_pHeader->AttachTagToItem(m_pSequence, uint32_t(m_nItem), fresh.get(), m_strCharset)) {
                    fresh.release(); // the item owns it now
                    FillItemTagList();
                }
            }
        }
    }
    OnClickTagList();
    m_pList->setFocus();
}

void CDlgSequence::OnBnClickedDeleteBlock()
{
    if (!m_pSequence)
        return;
    if (Prompter().MessageBox(this, QStringLiteral("Are you sure?    "), MessageIcon::Question, MessageButtons::YesNo) == IDYES) {
        auto& items = m_pSequence->m_Children;
        if (m_nItem >= 0 && size_t(m_nItem) < items.size()) {
            // The sequence holds its items as raw pointers, so the item is freed and its slot
            // removed together. Both come before UpdateSequenceLength, which measures the items
            // that remain.
            delete items[size_t(m_nItem)];
            items.erase(items.begin() + m_nItem);
        }
        UpdateSequenceLength();
        ReloadItems();
    }
    UpdateBlockButtons();
}

void CDlgSequence::OnBnClickedInsertBlock()
{
    if (!m_pSequence)
        return;
    bool undefined = false;
    // A new item takes the length form of the first one, undefined or defined; only an empty
    // sequence has to ask.
    if (!m_pSequence->m_Children.empty()) {
        const CDicomTag* first = m_pSequence->m_Children.front();
        undefined = first && first->m_Data.m_nLongLength == kUndefinedLength;
    } else {
        MCDlgSQSize size;
        if (RunModalDialog(size) != IDOK)
            return;
        undefined = size.m_nSizeType == 1;
    }
    // (FFFE,E000) is the DICOM Item tag, which wraps each item of a sequence.
    auto item = std::make_unique<CDicomTag>(0xFFFE, 0xE000);
    item->m_Data.Release();
    if (undefined)
        item->m_Data.m_nLongLength = kUndefinedLength;
    // If the sequence refuses the item, the unique_ptr still owns and frees it; ownership is given
    // up only after success.
    if (!m_pSequence->AppendChild(item.get()))
        return;
    item.release();
    ReloadItems();
    UpdateSequenceLength();
    // ReloadItems went back to the first block, so the new last one is selected here. With two
    // items before, m_nItem becomes 2 and the combo shows 3. The list is filled explicitly because
    // setCurrentIndex does not trigger OnSelChangeBlock.
    m_nItem = int(m_pSequence->m_Children.size()) - 1;
    m_pBlock->setCurrentIndex(m_nItem);
    FillItemTagList();
    UpdateBlockButtons();
}

// Recomputes the stored length after items came or went. A sequence of undefined length keeps that
// marker, and without a header the length stays as it is.
void CDlgSequence::UpdateSequenceLength()
{
    if (!m_pHeader || m_pSequence->m_Data.m_nLongLength == kUndefinedLength)
        return;
    // The size of the sequence's own header: tag 4, VR 2, reserved 2 and length 4 bytes in
    // explicit VR, tag 4 and length 4 in implicit VR.
    const uint32_t header = m_pHeader->m_bExplicitVR ? 12 : 8;
    const uint32_t encoded = m_pHeader->GetEncodedTagLength(m_pSequence);
    m_pSequence->m_Data.m_nShortLength = 0;
    // The value length excludes that header: 112 encoded bytes in explicit VR give 100. The
    // comparison keeps the unsigned subtraction from wrapping, so 12 or less gives 0.
    m_pSequence->m_Data.m_nLongLength = encoded > header ? encoded - header : 0;
}

// Called after blocks are added or deleted, as removing the last item leaves nothing to insert a
// tag into or to delete.
void CDlgSequence::UpdateBlockButtons()
{
    const bool hasItems = m_pSequence && !m_pSequence->m_Children.empty();
    Button(m_Ids.insertTag)->setEnabled(hasItems);
    Button(m_Ids.deleteBlock)->setEnabled(hasItems);
}
