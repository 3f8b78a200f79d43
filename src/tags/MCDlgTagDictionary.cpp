/*
 * Fills a four-column list from g_DicomDictionary and lets the user find and pick one tag in it.
 * Ticking the check box or picking a group refills the list, and a search moves the selection.
 * That selection is the working state: Find, accept and OnClickTagList start from SelectedRow, and
 * accept reads the tag back from the text of the row. m_nGroup and m_nElement carry the preset in
 * and the result out, so a preset has to be set before the dialog runs.
 */
#include "tags/MCDlgTagDictionary.h"

#include "dicom/DicomDictionary.h"
#include "tags/ElementListView.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The item has no parent yet; the list owns it once addTopLevelItems has taken it. accept parses
// columns 0 and 1 as hexadecimal and Find searches column 2, so the order and the number format
// have to stay in step with them.
QTreeWidgetItem* RowItem(const CDictionaryRow& row)
{
    return new QTreeWidgetItem({QString::asprintf("%04X", row.group), QString::asprintf("%04X", row.element),
                                QString::fromUtf8(row.name), QString::fromLatin1(row.vr)});
}

} // namespace

MCDlgTagDictionary::MCDlgTagDictionary(int, int, QWidget*) : MCInitDialog(nullptr)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("DICOM Tag Dictionary"), 340, 346);
    auto* groupFrame = layout.Add<QFrame>(0, 7, 7, 326, 22);
    groupFrame->setFrameShape(QFrame::Box);
    groupFrame->lower();
    m_pShowOnlyGroup = layout.Add<QCheckBox>(kShowOnlyGroupId, 13, 13, 90, 10, QStringLiteral("Show only the group : "));
    m_pGroupCombo = layout.Add<QComboBox>(kGroupComboId, 106, 11, 50, 14);
    m_pList = layout.Add<QTreeWidget>(kListId, 7, 33, 326, 230);
    auto* ok = layout.Add<QPushButton>(IDOK, 229, 325, 50, 14, QStringLiteral("OK"));
    layout.Add<QGroupBox>(0, 7, 267, 326, 52, QStringLiteral(" Search for description "))->lower();
    m_pSearch = layout.Add<QLineEdit>(kSearchId, 13, 280, 200, 14);
    auto* next = layout.Add<QPushButton>(kFindNextId, 220, 280, 50, 14, QStringLiteral("Find Next"));
    auto* previous = layout.Add<QPushButton>(kFindPreviousId, 276, 280, 50, 14, QStringLiteral("Find Previous"));
    m_pNotFoundFrame = layout.Add<QFrame>(kNotFoundFrameId, 13, 300, 60, 12);
    m_pNotFoundFrame->setFrameShape(QFrame::Box);
    m_pNotFound = layout.Add<QLabel>(kNotFoundId, 14, 302, 58, 8, QStringLiteral("not found!"));
    m_pNotFound->setAlignment(Qt::AlignCenter);
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, 283, 325, 50, 14, QStringLiteral("Cancel"));
    ok->setDefault(true);
    // An auto-default button becomes the default while it has the focus, and Enter would then
    // press it instead of OK.
    for (QPushButton* button : {next, previous, cancel})
        button->setAutoDefault(false);

    m_pList->setColumnCount(4);
    m_pList->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("Element"), QStringLiteral("Tag Description"), QStringLiteral("VR")});
    const int widths[] = {60, 60, 290, 40};
    for (int column = 0; column < 4; ++column)
        m_pList->setColumnWidth(column, widths[column]);
    m_pList->setRootIsDecorated(false);
    // Lets the view measure one row instead of each, which counts with a whole dictionary in the
    // list.
    m_pList->setUniformRowHeights(true);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->header()->setSectionsClickable(false);
    ShowGridLines(m_pList);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(next, &QPushButton::clicked, this, &MCDlgTagDictionary::OnBnClickedFindNext);
    connect(previous, &QPushButton::clicked, this, &MCDlgTagDictionary::OnBnClickedFindPrevious);
    // clicked and activated report actions of the user only, so code that sets the tick or the
    // group has to refill the list itself.
    connect(m_pShowOnlyGroup, &QCheckBox::clicked, this, &MCDlgTagDictionary::OnBnClickedShowOnlyGroup);
    connect(m_pGroupCombo, &QComboBox::activated, this, &MCDlgTagDictionary::OnSelChangeGroup);
    connect(m_pSearch, &QLineEdit::textChanged, this, &MCDlgTagDictionary::OnEnChangeSearchText);
    connect(m_pList, &QTreeWidget::itemClicked, this, &MCDlgTagDictionary::OnClickTagList);
}

QPushButton* MCDlgTagDictionary::Button(int id) const
{
    return findChild<QPushButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

bool MCDlgTagDictionary::OnInitDialog()
{
    // Switched off before the fill, because FillDictionaryList switches it on again when it finds
    // the preset tag.
    Button(IDOK)->setEnabled(false);
    m_pList->setFocus();
    FillDictionaryList();
    const CDicomDictionary& dictionary = g_DicomDictionary;
    m_pGroupCombo->setEnabled(m_bShowOnlyGroup && dictionary.m_nRowCount > 0);
    QStringList groups;
    // A group is added where it differs from the row before: 0008, 0008, 0010 gives two entries.
    // Each group appears once only as long as the table keeps its rows together by group.
    for (uint32_t i = 0; i < dictionary.m_nRowCount; ++i)
        if (i == 0 || dictionary.m_pRows[i].group != dictionary.m_pRows[i - 1].group)
            groups << QString::asprintf("%04X", dictionary.m_pRows[i].group);
    m_pGroupCombo->addItems(groups);
    // addItems selects the first entry of an empty box; this takes that back, as no group applies
    // yet.
    m_pGroupCombo->setCurrentIndex(-1);
    ShowNotFound(false);
    Button(kFindNextId)->setEnabled(false);
    Button(kFindPreviousId)->setEnabled(false);
    return true;
}

void MCDlgTagDictionary::FillDictionaryList()
{
    m_pList->clear();
    const CDicomDictionary& dictionary = g_DicomDictionary;
    QList<QTreeWidgetItem*> items;
    if (m_bShowOnlyGroup) {
        bool ok = false;
        // Empty or unreadable text leaves ok false and so the list empty. The preset tag is not
        // looked for in this mode.
        const uint group = m_pGroupCombo->currentText().toUInt(&ok, 16);
        for (uint32_t i = 0; ok && i < dictionary.m_nRowCount; ++i)
            if (dictionary.m_pRows[i].group == group)
                items.append(RowItem(dictionary.m_pRows[i]));
        m_pList->addTopLevelItems(items);
        return;
    }
    int preset = -1;
    items.reserve(qsizetype(dictionary.m_nRowCount));
    for (uint32_t i = 0; i < dictionary.m_nRowCount; ++i) {
        const CDictionaryRow& row = dictionary.m_pRows[i];
        items.append(RowItem(row));
        if (row.group == m_nGroup && row.element == m_nElement)
            preset = int(i); // the last row of the tag when it stands twice
    }
    m_pList->addTopLevelItems(items);
    // Selecting has to wait until the items are in the list. The table index serves as the row
    // number because every row was added in table order.
    if (preset >= 0) {
        SelectRow(preset);
        Button(IDOK)->setEnabled(true);
    }
}

int MCDlgTagDictionary::SelectedRow() const
{
    // Refilling the list drops the selection, so this gives -1 until a row is selected again.
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    return selected.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(selected.first());
}

void MCDlgTagDictionary::SelectRow(int row)
{
    // The row has to exist: topLevelItem returns null outside the list, and the item is used
    // without a test.
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    m_pList->setCurrentItem(item);
    item->setSelected(true);
    m_pList->scrollToItem(item);
}

void MCDlgTagDictionary::ShowNotFound(bool shown)
{
    m_pNotFound->setVisible(shown);
    m_pNotFoundFrame->setVisible(shown);
}

void MCDlgTagDictionary::OnClickTagList()
{
    // A click can also deselect, for example with Ctrl held. Then there is nothing to accept, and
    // the tag members go back to kNone.
    if (SelectedRow() < 0) {
        Button(IDOK)->setEnabled(false);
        m_nGroup = m_nElement = kNone;
    } else {
        Button(IDOK)->setEnabled(true);
    }
    m_strSearch.clear();
    m_pSearch->clear();
    // clear() emits textChanged only if there was text, so this call covers the box that was
    // already empty.
    OnEnChangeSearchText();
}

void MCDlgTagDictionary::accept()
{
    const int row = SelectedRow();
    // Without a selected row the dialog stays open and the members keep their values.
    if (row < 0)
        return;
    const QTreeWidgetItem* item = m_pList->topLevelItem(row);
    // The cells hold hexadecimal text: "0010" gives 16.
    m_nGroup = static_cast<uint16_t>(item->text(0).toUInt(nullptr, 16));
    m_nElement = static_cast<uint16_t>(item->text(1).toUInt(nullptr, 16));
    MCInitDialog::accept();
}

void MCDlgTagDictionary::OnBnClickedShowOnlyGroup()
{
    m_bShowOnlyGroup = m_pShowOnlyGroup->isChecked();
    m_pGroupCombo->setEnabled(m_bShowOnlyGroup && g_DicomDictionary.m_nRowCount > 0);
    // Ticking picks the first group, unticking shows none. This comes before the fill, which reads
    // the group from the text of the box.
    m_pGroupCombo->setCurrentIndex(m_bShowOnlyGroup ? 0 : -1);
    FillDictionaryList();
}

void MCDlgTagDictionary::OnSelChangeGroup()
{
    FillDictionaryList();
}

void MCDlgTagDictionary::OnEnChangeSearchText()
{
    m_strSearch = m_pSearch->text();
    ShowNotFound(false);
    Button(kFindNextId)->setEnabled(!m_strSearch.isEmpty());
    Button(kFindPreviousId)->setEnabled(!m_strSearch.isEmpty());
}

void MCDlgTagDictionary::Find(int step)
{
    m_strSearch = m_pSearch->text();
    const QString text = m_strSearch.toUpper();
    const int count = m_pList->topLevelItemCount();
    // The search starts next to the selected row and does not wrap around. With nothing selected
    // SelectedRow is -1: Find Next begins at row 0, while Find Previous begins at -2 and ends at
    // once as not found.
    for (int row = SelectedRow() + step; row >= 0 && row < count; row += step) {
        // Only the first 510 characters of a description take part.
        if (m_pList->topLevelItem(row)->text(2).left(510).toUpper().contains(text)) {
            ShowNotFound(false);
            SelectRow(row);
            m_pList->setFocus();
            Button(IDOK)->setEnabled(true);
            return;
        }
    }
    // The former selection stays, so the next search starts from the same row.
    ShowNotFound(true);
}

void MCDlgTagDictionary::OnBnClickedFindNext()
{
    Find(1);
}

void MCDlgTagDictionary::OnBnClickedFindPrevious()
{
    Find(-1);
}
