/*
 * Edits window presets as rows of text in a list and turns them back into numbers at OK. The
 * constructor fills the list from the caller's vector, and the insert, delete and move handlers
 * work on the rows alone. Apply Window sends one row to the document without touching the vector.
 * Only accept rewrites the vector, which is held by reference, and then saves it.
 */
#include "dialogs/CDlgCustomWindows.h"

#include "dialogs/DialogButtons.h"
#include "series/WindowPresetFile.h"
#include "ui/DataEntry.h"
#include "ui/DialogTemplate.h"
#include "ui/MCDocument.h"
#include "ui/MCDragDropListCtrl.h"
#include "ui/WindowPresets.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

constexpr int kListId = 4003;
constexpr int kColumns = 3;

} // namespace

CDlgCustomWindows::CDlgCustomWindows(std::vector<WindowPreset>& presets, MCDocument* document, QWidget* parent)
    : QDialog(parent), m_Presets(presets), m_pDocument(document)
{
    MCDialogTemplate layout(*this, 1038, QStringLiteral("Window Presets"), 253, 214);
    m_pList = layout.Add<MCDragDropListCtrl>(kListId, 7, 7, 210, 160);
    m_pList->setColumnCount(kColumns);
    m_pList->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Level"), QStringLiteral("WINDOW")});
    m_pList->header()->setSectionsClickable(false);
    m_pList->header()->setDefaultAlignment(Qt::AlignCenter);
    const int widths[kColumns] = {120, 80, 80};
    for (int column = 0; column < kColumns; ++column)
        m_pList->setColumnWidth(column, widths[column]);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setAllColumnsShowFocus(true);
    for (const WindowPreset& preset : m_Presets) {
        auto* item = new QTreeWidgetItem(m_pList, {preset.Name(), QString::asprintf("%d", preset.level),
                                                   QString::asprintf("%d", preset.window)});
        for (int column = 0; column < kColumns; ++column)
            item->setTextAlignment(column, Qt::AlignCenter);
    }

    auto* insert = layout.Add<QPushButton>(8024, 7, 172, 60, 14, QStringLiteral("Insert Row"));
    m_pDeleteRows = layout.Add<QPushButton>(8023, 72, 172, 60, 14, QStringLiteral("Delete Row(s)"));
    AddRowMoveButtons(layout, *this, 224, 40, [this](Move move) { MoveRow(move); });
    AddDialogButtons(layout, *this, {{1, "OK", 7, 193}, {2, "Cancel", 67, 193}});
    m_pApplyWindow = layout.Add<QPushButton>(8025, 127, 193, 60, 14, QStringLiteral("Apply Window"));
    AddDialogButtons(layout, *this, {{8000, "Help...", 196, 193}}, kHelpId);

    connect(insert, &QPushButton::clicked, this, &CDlgCustomWindows::OnBnClickedInsertRow);
    connect(m_pDeleteRows, &QPushButton::clicked, this, &CDlgCustomWindows::OnBnClickedDeleteRows);
    connect(m_pApplyWindow, &QPushButton::clicked, this, &CDlgCustomWindows::OnBnClickedApplyWindow);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CDlgCustomWindows::UpdateButtons);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { m_pList->EditCellAtCursor(); });
    // Nothing is selected yet, so this sets the first state of the two buttons that depend on the
    // selection.
    UpdateButtons();
}

// Apply Window needs exactly one row and a document; Delete Row(s) at least one row.
void CDlgCustomWindows::UpdateButtons()
{
    const int selected = int(m_pList->selectedItems().size());
    m_pApplyWindow->setEnabled(selected == 1 && m_pDocument);
    m_pDeleteRows->setEnabled(selected >= 1);
}

void CDlgCustomWindows::OnBnClickedInsertRow()
{
    // A running edit is ended before the rows change, as the edit position kept in the list is a
    // plain row and column.
    m_pList->EndEdit();
    auto* item = new QTreeWidgetItem(m_pList, {QString(), QStringLiteral("0"), QStringLiteral("0")});
    for (int column = 0; column < kColumns; ++column)
        item->setTextAlignment(column, Qt::AlignCenter);
    m_pList->setFocus();
    m_pList->clearSelection();
    item->setSelected(true);
    m_pList->setCurrentItem(item);
    // The new row was appended, so its index is the count less one: in a list that had 4 rows it
    // is row 4. Editing starts at once in the title column.
    m_pList->m_nEditRow = m_pList->topLevelItemCount() - 1;
    m_pList->m_nEditColumn = 0;
    m_pList->EditCell();
}

void CDlgCustomWindows::OnBnClickedDeleteRows()
{
    m_pList->EndEdit();
    // Each removal shifts the rows below it, so the first selected row is looked up again every
    // time. With rows 1 and 3 selected, row 1 goes, the former row 3 is found at 2, and the next
    // lookup is negative and ends the loop. takeTopLevelItem hands over the item, hence the
    // delete.
    for (int row = m_pList->FirstSelectedRow(); row >= 0; row = m_pList->FirstSelectedRow())
        delete m_pList->takeTopLevelItem(row);
    UpdateButtons();
}

void CDlgCustomWindows::OnBnClickedApplyWindow()
{
    const int row = m_pList->FirstSelectedRow();
    if (row < 0 || !m_pDocument)
        return;
    // Level comes first, then window, as in the columns. The text goes through the same conversion
    // as in accept, so the values tried are those that OK would store for these cells.
    m_pDocument->ApplyWindow(DataEntry::LeadingIntOrZero(m_pList->CellText(row, 1)),
                             DataEntry::LeadingIntOrZero(m_pList->CellText(row, 2)));
}

void CDlgCustomWindows::MoveRow(Move move)
{
    // The focus returns to the list only if a row really moved.
    if (m_pList->MoveSelectedRow(move))
        m_pList->setFocus();
}

// The rows in order become the presets, saved at once. An empty list is stored and saved as
// one too, so that the menu, the presets and the file never disagree.
void CDlgCustomWindows::accept()
{
    // Must come before the cells are read, so that text still in an open cell editor is counted.
    m_pList->Commit();
    m_Presets.clear();
    // The row order becomes the preset order. Titles are cut to 255 characters, and column 1 is
    // the level, column 2 the window.
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row)
        m_Presets.push_back(WindowPreset::Make(m_pList->CellText(row, 0).left(255),
                                               DataEntry::LeadingIntOrZero(m_pList->CellText(row, 1)),
                                               DataEntry::LeadingIntOrZero(m_pList->CellText(row, 2))));
    SaveWindowPresets(m_Presets);
    QDialog::accept();
}
