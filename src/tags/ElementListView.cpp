/*
 * Builds and reads the six-column element list shared by several dialogs. SetupElementColumns
 * prepares the widget once, then FillElementRows replaces its rows and colours each by a RowLook,
 * which ReadOnlyRowLook or EditableRowLook chooses. No element is attached to a row: ItemTag
 * parses the tag back from the first two cells, and FindTagItem and ConfirmedDeletions rely on
 * that, so the text of those cells must stay parseable.
 */
#include "tags/ElementListView.h"

#include "dicom/DicomTag.h"
#include "inspect/MCDlgHexEditor.h"
#include "tags/MCDlgTagNumber.h"
#include "ui/MCPrompter.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Paints each cell as usual, then its right and bottom edges.
class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell goes first, since its background would otherwise cover the lines. Drawing just
        // two edges per cell keeps neighbours from doubling a line.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(208, 208, 208));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

void ShowGridLines(QTreeWidget* list)
{
    // A view does not take ownership of its delegate; the list is made its parent so that it is
    // deleted along with the list.
    list->setItemDelegate(new GridLineDelegate(list));
}

void SetupElementColumns(QTreeWidget* list, const std::array<int, 6>& widths)
{
    list->setColumnCount(6);
    list->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("Element"), QStringLiteral("Tag Description"),
                           QStringLiteral("VR"), QStringLiteral("Length"), QStringLiteral("Value")});
    for (int column = 0; column < 6; ++column)
        list->setColumnWidth(column, widths[size_t(column)]);
    list->setRootIsDecorated(false);
    // Lets Qt measure one row instead of all of them; it requires every row to have the same
    // height.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsClickable(false);
    ShowGridLines(list);
}

void ApplyRowLook(QTreeWidgetItem* item, RowLook look)
{
    switch (look) {
    case RowLook::Default:
        return;
    case RowLook::Locked:
        for (int column = 0; column < 6; ++column) {
            item->setForeground(column, rowcolours::kLockedText);
            item->setBackground(column, rowcolours::kLockedBack);
        }
        return;
    case RowLook::Undeletable:
        for (int column = 0; column < 6; ++column) {
            item->setForeground(column, rowcolours::kUndeletableText);
            item->setBackground(column, Qt::white);
        }
        return;
    case RowLook::WithoutVR:
        for (int column = 0; column < 6; ++column) {
            // Colours the VR column's text red even though the cell is empty, so the mark shows
            // once the cell gets text.
            item->setForeground(column, column == kVRColumn ? rowcolours::kLockedText : QColor(Qt::black));
            item->setBackground(column, Qt::white);
        }
        return;
    }
}

// looks must hold at least one entry per row, in the same order, as it is indexed by row number.
// Clearing deletes the old items, so item pointers kept from before a refill are invalid
// afterwards.
void FillElementRows(QTreeWidget* list, const std::vector<ElementRow>& rows, const std::vector<RowLook>& looks)
{
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ElementRow& row = rows[i];
        auto* item = new QTreeWidgetItem({row.group, row.element, row.name, row.vr, row.length, row.value});
        ApplyRowLook(item, looks[i]);
        items.append(item);
    }
    // Added in one call, so that the view handles one insertion rather than one per row.
    list->addTopLevelItems(items);
}

RowLook ReadOnlyRowLook(const ElementRow& row)
{
    const auto tag = ParseRowTag(row.group, row.element);
    if (!tag)
        return RowLook::Default;
    // Element number 0000 is a group length, such as (0008,0000). It is tested before the VR, so a
    // group length without a VR is still drawn as locked.
    if (tag->second == 0x0000)
        return RowLook::Locked;
    if (row.vr.isEmpty())
        return RowLook::WithoutVR;
    return RowLook::Default;
}

// The first matching rule wins: a row that can be neither edited nor deleted is drawn as locked,
// and a missing VR is marked only when both are allowed.
RowLook EditableRowLook(const ElementRow& row, bool canEdit, bool canDelete)
{
    if (!ParseRowTag(row.group, row.element))
        return RowLook::Default;
    if (!canEdit)
        return RowLook::Locked;
    if (!canDelete)
        return RowLook::Undeletable;
    return row.vr.isEmpty() ? RowLook::WithoutVR : RowLook::Default;
}

std::optional<std::pair<uint16_t, uint16_t>> ItemTag(const QTreeWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    return ParseRowTag(item->text(0), item->text(1));
}

QTreeWidgetItem* FindTagItem(const QTreeWidget* list, uint16_t group, uint16_t element)
{
    // A row without a tag yields an empty optional, which never equals a pair, so it is skipped
    // without a separate test.
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (ItemTag(list->topLevelItem(row)) == std::make_pair(group, element))
            return list->topLevelItem(row);
    return nullptr;
}

// The other cells and the colours stay, so a change of VR or of the row's look needs a refill.
void SetItemLengthAndValue(QTreeWidgetItem* item, const CDicomTag& element, const QString& characterSet)
{
    const ElementRow cells = MakeElementRow(element, characterSet);
    item->setText(4, cells.length);
    item->setText(kValueColumn, cells.value);
}

std::optional<std::vector<std::pair<uint16_t, uint16_t>>>
ConfirmedDeletions(QTreeWidget* list, QWidget* parent, const std::function<bool(const QTreeWidgetItem*)>& canDelete)
{
    // Asked before the selection is looked at: Yes with no row selected gives an empty list,
    // whereas any other answer gives no list.
    if (Prompter().MessageBox(parent, QStringLiteral("Are you sure?    "), MessageIcon::Question, MessageButtons::YesNo) != IDYES)
        return std::nullopt;
    // Tags rather than items are collected, so they stay usable after rows are removed or the list
    // is refilled.
    std::vector<std::pair<uint16_t, uint16_t>> doomed;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        if (!row->isSelected())
            continue;
        // With rows 2, 5 and 7 selected and row 5 protected, only the tag of row 2 is returned.
        if (!canDelete(row))
            break; // the walk ends at the first row that may not go
        // canDelete must refuse a row without a tag, because the optional is dereferenced
        // unchecked.
        doomed.push_back(*ItemTag(row));
    }
    return doomed;
}

QTreeWidgetItem* FirstSelectedItem(const QTreeWidget* list)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (QTreeWidgetItem* item = list->topLevelItem(row); item->isSelected())
            return item;
    return nullptr;
}

// Blocks until the viewer is closed; for a viewer kind other than these two it does nothing.
void OpenValueViewer(ElementViewer viewer, const CDicomTag& element, int helpId, QWidget* parent)
{
    if (viewer == ElementViewer::Bytes) {
        MCDlgHexEditor bytes(helpId, false, parent);
        bytes.m_strDescription = element.GetName();
        bytes.SetData(element.m_Data.m_pValue, element.m_Data.GetHeldLength());
        RunModalDialog(bytes);
    } else if (viewer == ElementViewer::Numbers) {
        MCDlgTagNumberSmall numbers(&element, parent);
        RunModalDialog(numbers);
    }
}
