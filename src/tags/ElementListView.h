#pragma once
// The six-column element list of the header and sequence dialogs (Group, Element, Tag
// Description, VR, Length, Value) on a QTreeWidget: columns, filling from the rows of
// dicom/ElementListRows.h with each row's colours, and reading a row's tag back from its cells.
#include "dicom/ElementListRows.h"

#include <QColor>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class CDicomTag;
class QTreeWidget;
class QWidget;
class QTreeWidgetItem;

// How a row is drawn: text on background, or the VR cell alone red (an element without VR).
enum class RowLook { Default, Locked, Undeletable, WithoutVR };

namespace rowcolours {
inline const QColor kLockedText(196, 0, 0);
inline const QColor kLockedBack(223, 223, 223);
inline const QColor kUndeletableText(0, 0, 196);
} // namespace rowcolours

constexpr int kVRColumn = 3;
constexpr int kValueColumn = 5;

// Light grid lines between the cells of a report list.
void ShowGridLines(QTreeWidget* list);
// Report style with grid lines and full-row selection, the titles and widths given.
void SetupElementColumns(QTreeWidget* list, const std::array<int, 6>& widths);
// Empties the list and adds the rows, each drawn as lookOf tells.
template <typename LookOf>
void FillElementList(QTreeWidget* list, const std::vector<ElementRow>& rows, LookOf lookOf);
void FillElementRows(QTreeWidget* list, const std::vector<ElementRow>& rows, const std::vector<RowLook>& looks);
// The look of a row in a read-only list: group lengths locked, rows without a VR marked.
RowLook ReadOnlyRowLook(const ElementRow& row);
// The look of a row in an editing list: locked when its element may not be edited, blue when
// it may not be deleted, else marked when it has no VR. The empty row of an empty item is plain.
RowLook EditableRowLook(const ElementRow& row, bool canEdit, bool canDelete);
void ApplyRowLook(QTreeWidgetItem* item, RowLook look);
// The tag of an item's Group and Element cells (nothing for the empty row or no item).
std::optional<std::pair<uint16_t, uint16_t>> ItemTag(const QTreeWidgetItem* item);
// The item whose Group and Element cells state the tag, or null.
QTreeWidgetItem* FindTagItem(const QTreeWidget* list, uint16_t group, uint16_t element);
// Rewrites the Length and Value cells of an item from the element.
void SetItemLengthAndValue(QTreeWidgetItem* item, const CDicomTag& element, const QString& characterSet);
// Asks "Are you sure?" and, on Yes, the tags of the selected rows in list order up to the first
// that may not be deleted; nothing on No.
std::optional<std::vector<std::pair<uint16_t, uint16_t>>>
ConfirmedDeletions(QTreeWidget* list, QWidget* parent, const std::function<bool(const QTreeWidgetItem*)>& canDelete);
// The first selected item in list order, or null.
QTreeWidgetItem* FirstSelectedItem(const QTreeWidget* list);
// Opens the read-only viewer of the bytes (the hexadecimal editor) or of the numbers (the
// value list) of an element; other viewers are the caller's.
void OpenValueViewer(ElementViewer viewer, const CDicomTag& element, int helpId, QWidget* parent);

template <typename LookOf>
void FillElementList(QTreeWidget* list, const std::vector<ElementRow>& rows, LookOf lookOf)
{
    std::vector<RowLook> looks;
    looks.reserve(rows.size());
    for (const ElementRow& row : rows)
        looks.push_back(lookOf(row));
    FillElementRows(list, rows, looks);
}
