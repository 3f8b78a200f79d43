/*
 * Shows the numbers held by an element as list rows and, in the larger dialog, lets the user
 * change them. Opening loads the element into m_Values; each later change goes to m_Values and to
 * the list widget together, because row n of one must stay row n of the other. Only OK writes
 * m_Values into m_pWorkTag, so Cancel leaves both that copy and the source element as they were.
 * The small dialog shares the frame, list and caption helpers but keeps no working copy.
 */
#include "tags/MCDlgTagNumber.h"

#include "dicom/DicomTag.h"
#include "tags/MCDlgTagBinary.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <cstring>

namespace {

QLabel* TagFrame(MCDialogTemplate& layout, int width)
{
    auto* frame = layout.Add<QFrame>(0, 7, 7, width - 14, 22);
    frame->setFrameShape(QFrame::Box);
    // Keeps the frame at the bottom of the stacking order so that it cannot cover the label placed
    // inside its area.
    frame->lower();
    return layout.Add<QLabel>(33091, 13, 14, width - 26, 8, QStringLiteral("Tag"));
}

QListWidget* ValueListControl(MCDialogTemplate& layout, int width)
{
    auto* list = layout.Add<QListWidget>(MCDlgTagNumber::kListId, 7, 32, width, 148);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The caption of a VR's list; DS keeps the spelling its dialog has always shown.
QString CaptionOf(const QString& vr)
{
    // The binary types take their caption from the NumberVR table; the two text types below are
    // reached only from the small dialog, which also lists texts. Other VRs give an empty caption.
    if (const NumberVR* type = FindNumberVR(vr))
        return QString::fromLatin1(type->caption);
    if (vr == QLatin1String("IS"))
        return QStringLiteral("Integer String");
    if (vr == QLatin1String("DS"))
        return QStringLiteral("Desimal String");
    return QString();
}

} // namespace

// Copies the element at once, so the copy exists before any editing. A null element is tolerated
// here and leaves m_pWorkTag null; OnInitDialog then returns false.
MCDlgTagNumber::MCDlgTagNumber(const CDicomTag* element, QWidget* parent)
    : MCInitDialog(parent), m_pTag(element), m_pWorkTag(element ? std::make_unique<CDicomTag>(*element) : nullptr)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Number"), 214, 206);
    m_pTagText = TagFrame(layout, 214);
    m_pList = ValueListControl(layout, 130);
    auto* moveFrame = layout.Add<QFrame>(33093, 141, 32, 22, 80);
    moveFrame->setFrameShape(QFrame::Box);
    const struct {
        MoveCommand command;
        const char* tip;
        QStyle::StandardPixmap icon;
    } moves[] = {
        {kMoveFirst, "Move element in first position", QStyle::SP_MediaSkipBackward},
        {kMoveUp, "Move element up", QStyle::SP_ArrowUp},
        {kMoveDown, "Move element down", QStyle::SP_ArrowDown},
        {kMoveLast, "Move element in last position", QStyle::SP_MediaSkipForward},
    };
    // Stacks the buttons 19 units apart, at y 35, 54, 73 and 92; the last ends at 109, inside the
    // frame that ends at 112.
    for (int i = 0; i < 4; ++i) {
        auto* button = layout.Add<QToolButton>(moves[i].command, 144, 35 + i * 19, 16, 17);
        button->setToolTip(QString::fromLatin1(moves[i].tip));
        button->setIcon(style()->standardIcon(moves[i].icon));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, command = moves[i].command] { Move(command); });
    }
    m_pEditValue = layout.Add<QPushButton>(kEditValueId, 167, 32, 40, 14, QStringLiteral("Edit Value..."));
    m_pDeleteValue = layout.Add<QPushButton>(kDeleteValueId, 167, 50, 40, 14, QStringLiteral("Delete Value"));
    auto* insert = layout.Add<QPushButton>(kInsertValueId, 167, 68, 40, 14, QStringLiteral("Insert Value..."));
    auto* ok = layout.Add<QPushButton>(IDOK, 104, 185, 50, 14, QStringLiteral("OK"));
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, 157, 185, 50, 14, QStringLiteral("Cancel"));
    layout.Add<QPushButton>(33301, 50, 185, 50, 14, QStringLiteral("Help..."))->hide();
    ok->setDefault(true);
    // Push buttons in a QDialog are auto-default by default, and a focused one would then take
    // Enter from OK.
    for (QPushButton* button : {m_pEditValue, m_pDeleteValue, insert, cancel})
        button->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pEditValue, &QPushButton::clicked, this, &MCDlgTagNumber::OnBnClickedEditValue);
    connect(m_pDeleteValue, &QPushButton::clicked, this, &MCDlgTagNumber::OnBnClickedDeleteValue);
    connect(insert, &QPushButton::clicked, this, &MCDlgTagNumber::OnBnClickedInsertValue);
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &MCDlgTagNumber::OnClickValueList);
    // Brings the button states up to date first, then edits the row just as the Edit button does.
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] {
        OnClickValueList();
        OnBnClickedEditValue();
    });
}

MCDlgTagNumber::~MCDlgTagNumber() = default;

bool MCDlgTagNumber::OnInitDialog()
{
    // Load must succeed before anything is shown, as the rows, the value size and the editing all
    // depend on m_Values.
    if (!m_pTag || !m_Values.Load(*m_pTag))
        return false;
    m_strTagName = m_pTag->GetName();
    m_pTagText->setText(m_strTagName);
    setWindowTitle(CaptionOf(m_pTag->GetTagVR()));
    ShowRows();
    // Nothing is selected yet, and ShowRows fills the list with its signals blocked, so the
    // buttons are set here by hand.
    m_pEditValue->setEnabled(false);
    m_pDeleteValue->setEnabled(false);
    return true;
}

// Rebuilds the list from m_Values. The current row is read before clear() loses it, and is
// restored only if that index still exists; with row 4 current and 3 rows left, no row is
// selected.
void MCDlgTagNumber::ShowRows()
{
    const int selected = m_pList->currentRow();
    const QSignalBlocker quiet(m_pList);
    m_pList->clear();
    QStringList rows;
    rows.reserve(m_Values.Count());
    for (int row = 0; row < m_Values.Count(); ++row)
        rows << m_Values.RowText(row);
    m_pList->addItems(rows);
    if (selected >= 0 && selected < m_pList->count())
        m_pList->setCurrentRow(selected);
}

void MCDlgTagNumber::OnClickValueList()
{
    const bool selected = !m_pList->selectedItems().isEmpty();
    m_pEditValue->setEnabled(selected);
    m_pDeleteValue->setEnabled(selected);
}

// Wraps the bytes in a one-value element so that the editor for whole elements can edit a single
// row. Returns false on Cancel or when memory runs out, and edited is then untouched, so callers
// change m_Values only on true.
bool MCDlgTagNumber::EditOneValue(const NumberBytes& value, NumberBytes& edited)
{
    // A temporary element of the tag holding just this value, with the element's VR.
    const QString vr = m_pTag->GetTagVR();
    CDicomTag single(m_pTag->m_nGroup, m_pTag->m_nElement);
    single.SetVR(vr);
    // The size of one value of the loaded type; only that many bytes of the NumberBytes buffer are
    // copied.
    const int size = m_Values.Type().size;
    auto* bytes = static_cast<uint8_t*>(std::malloc(size_t(size)));
    if (!bytes)
        return false;
    std::memcpy(bytes, value.data(), size_t(size));
    single.AttachValue(static_cast<uint16_t>(size), 0, bytes);
    MCDlgTagBinary editor(vr, &single, this);
    if (RunModalDialog(editor) != IDOK)
        return false;
    edited = editor.m_Value;
    return true;
}

void MCDlgTagNumber::OnBnClickedEditValue()
{
    // The current row can outlive the selection, for example after clearSelection, so both are
    // tested before the index is used.
    const int row = m_pList->currentRow();
    if (row < 0 || m_pList->selectedItems().isEmpty())
        return;
    NumberBytes edited;
    if (!EditOneValue(m_Values.Value(row), edited))
        return;
    m_Values.Set(row, edited);
    m_pList->item(row)->setText(m_Values.RowText(row));
}

// Appends at the end whatever row is selected, and starts the editor from a fresh NumberBytes, not
// from an existing value. The new row is the last one, so its text comes from index Count() - 1.
void MCDlgTagNumber::OnBnClickedInsertValue()
{
    NumberBytes edited;
    if (!EditOneValue(NumberBytes{}, edited))
        return;
    m_Values.Append(edited);
    const QSignalBlocker quiet(m_pList);
    m_pList->addItem(m_Values.RowText(m_Values.Count() - 1));
}

void MCDlgTagNumber::OnBnClickedDeleteValue()
{
    const int row = m_pList->currentRow();
    if (row < 0 || m_pList->selectedItems().isEmpty())
        return;
    m_Values.Remove(row);
    const QSignalBlocker quiet(m_pList);
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete m_pList->takeItem(row);
    m_pList->clearSelection();
}

// Works out the target index, then applies the same move to m_Values and the list. With 4 rows,
// kMoveLast on row 1 gives target 3, while kMoveUp on row 0 gives -1 and is dropped.
void MCDlgTagNumber::Move(MoveCommand command)
{
    const int row = m_pList->currentRow();
    const int last = m_pList->count() - 1;
    if (row < 0 || m_pList->selectedItems().isEmpty())
        return;
    int to = row;
    switch (command) {
    case kMoveFirst: to = 0; break;
    case kMoveUp: to = row - 1; break;
    case kMoveDown: to = row + 1; break;
    case kMoveLast: to = last; break;
    }
    if (to < 0 || to > last || to == row)
        return;
    m_Values.Move(row, to);
    const QSignalBlocker quiet(m_pList);
    // The target counts positions after the row is taken out: moving row 1 of 4 to 3 leaves three
    // items, and inserting at 3 puts it last. insertItem gives the item back to the list.
    QListWidgetItem* item = m_pList->takeItem(row);
    m_pList->insertItem(to, item);
    m_pList->setCurrentRow(to);
}

// If storing fails, the dialog stays open with the rows intact, so the user can try again or
// cancel.
void MCDlgTagNumber::accept()
{
    // Every row deleted stores an empty value; rows not edited keep their bytes.
    if (m_pWorkTag && !m_Values.StoreInto(*m_pWorkTag)) {
        ShowStopMessage(this, QStringLiteral("Memory allocation error    "));
        return;
    }
    MCInitDialog::accept();
}

// Its only button is Close, wired to accept; there is nothing to store, so the base accept is
// enough.
MCDlgTagNumberSmall::MCDlgTagNumberSmall(const CDicomTag* element, QWidget* parent) : MCInitDialog(parent), m_pTag(element)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Number"), 161, 206);
    m_pTagText = TagFrame(layout, 161);
    m_pList = ValueListControl(layout, 147);
    auto* close = layout.Add<QPushButton>(IDOK, 55, 185, 50, 14, QStringLiteral("Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Adds a line to the display only; the element is not touched.
void MCDlgTagNumberSmall::AddValueRow(const QString& text)
{
    m_pList->addItem(text);
}

bool MCDlgTagNumberSmall::OnInitDialog()
{
    if (!m_pTag)
        return false;
    const QString vr = m_pTag->GetTagVR();
    QStringList rows;
    CNumberValueList values;
    // Tries the binary types first. If that load fails, only IS and DS go on, with their rows
    // taken from the formatted text; other VRs make the dialog fail to open.
    if (values.Load(*m_pTag)) {
        for (int row = 0; row < values.Count(); ++row)
            rows << values.RowText(row);
    } else if (vr == QLatin1String("IS") || vr == QLatin1String("DS")) {
        rows = TextNumberRows(m_pTag->FormatTagValue(QString()));
    } else {
        return false;
    }
    m_strTagName = m_pTag->GetName();
    m_pTagText->setText(m_strTagName);
    setWindowTitle(CaptionOf(vr));
    m_pList->addItems(rows);
    return true;
}
