/*
 * Edits the corner text slots of one modality at a time, stored in the profile under a section for
 * each modality. m_Slots holds the slots as last loaded or saved, while the list holds what the
 * user has made of them. SlotsInList turns the rows back into slots, which is how changes are
 * detected and saved. Changing the modality commits any cell edit, offers to save to the old
 * section and then loads the new one. OK saves the modality on show.
 */
#include "dialogs/CDlgDefaultAnnotations.h"

#include "dialogs/DialogButtons.h"
#include "dicom/DicomTag.h"
#include "dicom/ElementListRows.h"
#include "dicom/TagEditRules.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/HeaderViewers.h"
#include "ui/MCListDetails.h"
#include "ui/MCPrompter.h"

#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kSlotCount = 13;
constexpr int kColumnCount = 5;
constexpr int kPrefixColumn = 1;
constexpr int kGroupColumn = 2;
constexpr int kElementColumn = 3;
constexpr int kSuffixColumn = 4;
constexpr int kCellLength = 255;
constexpr int kToolTipLength = 79;

// The details list of the slots. A prefix never takes '|': the stored value would end the
// prefix there and read the rest as the tag, so the slot would come back corrupted.
class CSlotList : public MCListDetails {
public:
    using MCListDetails::MCListDetails;

protected:
    // The validator stops '|' while the user types in the prefix column. The edit is its parent
    // and so deletes it.
    void Prepare(QLineEdit& edit) override
    {
        MCListDetails::Prepare(edit);
        if (m_nEditColumn == kPrefixColumn)
            edit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), &edit));
    }
    // A second guard at the point of storing, whatever the validator let through: a prefix \"A|B\"
    // is stored as \"AB\". Other columns pass unchanged.
    void Store(int row, int column, const QString& text) override
    {
        MCListDetails::Store(row, column, column == kPrefixColumn ? QString(text).remove(QLatin1Char('|')) : text);
    }
};

// Four upper-case hexadecimal digits with leading zeros, so 16 gives \"0010\".
QString TagCell(uint16_t number)
{
    return QString::asprintf("%04X", unsigned(number));
}

} // namespace

// The order matters: a position here is the row in the combo box and the index that Section turns
// into a profile section.
const QStringList& CDlgDefaultAnnotations::Modalities()
{
    static const QStringList codes{"CT", "MR", "US", "NM", "CR", "DX", "MG", "OT", "RF", "DR", "SC", "XA"};
    return codes;
}

CDlgDefaultAnnotations::CDlgDefaultAnnotations(MCAppServices& profile, QWidget* parent)
    : QDialog(parent), m_Profile(profile)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Default Annotations"), 315, 230);
    layout.Add<QLabel>(2021, 7, 9, 36, 8, QStringLiteral("Modality:"));
    m_pModality = layout.Add<QComboBox>(kModalityId, 45, 7, 60, 13);
    m_pModality->addItems(Modalities());
    m_pList = layout.Add<CSlotList>(kListId, 7, 25, 270, 175);
    m_pList->setColumnCount(kColumnCount);
    m_pList->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Prefix"), QStringLiteral("Group"),
                              QStringLiteral("Element"), QStringLiteral("Suffix")});
    m_pList->header()->setSectionsClickable(false);
    m_pList->header()->setDefaultAlignment(Qt::AlignCenter);
    const int widths[kColumnCount] = {25, 80, 60, 60, 120};
    for (int column = 0; column < kColumnCount; ++column)
        m_pList->setColumnWidth(column, widths[column]);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tooltip events of an item view arrive at its viewport, so the filter has to sit there and
    // not on the list.
    m_pList->viewport()->installEventFilter(this);
    AddRowMoveButtons(layout, *this, 284, 60, [this](MCInPlaceEditList::RowMove move) { MoveSlot(move); });

    AddDialogButtons(layout, *this, {{1, "OK", 7, 209}, {2, "Cancel", 62, 209}});
    auto* tagList = layout.Add<QPushButton>(kTagListId, 117, 209, 50, 14, QStringLiteral("Tag List..."));
    auto* clear = layout.Add<QPushButton>(kClearId, 172, 209, 50, 14, QStringLiteral("Clear"));
    QPushButton* help = AddDialogButtons(layout, *this, {{kHelpButtonId, "Help...", 258, 209}}, kHelpId);

    // activated comes only from the user's choice, not from code, and also when the same modality
    // is chosen again, which then reloads it.
    connect(m_pModality, &QComboBox::activated, this, &CDlgDefaultAnnotations::OnSelChangeModality);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CDlgDefaultAnnotations::OnSelectionChanged);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CDlgDefaultAnnotations::OnDblClkSlotList);
    connect(tagList, &QPushButton::clicked, this, &CDlgDefaultAnnotations::OnBnClickedTagList);
    connect(clear, &QPushButton::clicked, this, &CDlgDefaultAnnotations::OnBnClickedClear);
    connect(help, &QPushButton::clicked, m_pList, [this] { m_pList->setFocus(); });

    // The first modality, CT, is loaded before FillSlotList, which reads m_Slots.
    LoadOrDefaultModalityAnnotations(Section(0));
    FillSlotList();
    tagList->setEnabled(false);
    clear->setEnabled(false);
    m_pList->setFocus();
}

// Looks the button up by its object name among the direct children and gives null if there is
// none. OnSelectionChanged uses the result unchecked, so both its buttons must stay direct
// children under these names.
QPushButton* CDlgDefaultAnnotations::Button(int id) const
{
    return findChild<QPushButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

int CDlgDefaultAnnotations::DoModal()
{
    return RunModalDialog(*this);
}

// value() gives an empty code for an index out of range, where at() would assert.
QString CDlgDefaultAnnotations::Section(int modality)
{
    return CornerTextSection(Modalities().value(modality));
}

void CDlgDefaultAnnotations::LoadModalityAnnotations(const QString& section)
{
    ReadCornerTextSlots(section, [this](const QString& s, const QString& key) {
        return m_Profile.GetProfileString(s, key, QString());
    }, m_Slots);
}

// The constructor and each change of modality fill m_Slots through here; IsChanged later compares
// the list with the result.
void CDlgDefaultAnnotations::LoadOrDefaultModalityAnnotations(const QString& section)
{
    LoadCornerTextSlots(section, [this](const QString& s, const QString& key) {
        return m_Profile.GetProfileString(s, key, QString());
    }, m_Slots);
}

void CDlgDefaultAnnotations::SaveModalityAnnotations(const QString& section)
{
    if (section.isEmpty())
        return;
    // The keys count from 1 and the slots from 0: key \"1\" holds m_Slots[0], key \"13\" holds
    // m_Slots[12].
    for (int n = 1; n <= kSlotCount; ++n)
        m_Profile.WriteProfileString(section, QString::number(n), FormatCornerTextSlot(m_Slots[size_t(n - 1)]));
}

void CDlgDefaultAnnotations::FillSlotList()
{
    // The edit has to end before clear() deletes the row it belongs to.
    m_pList->EndEdit();
    m_pList->clear();
    for (int i = 0; i < kSlotCount; ++i) {
        const CornerTextSlot& slot = m_Slots[size_t(i)];
        auto* item = new QTreeWidgetItem(m_pList, {QString::number(i + 1)});
        // A slot with a zero tag and no suffix shows as a blank row, even if it has a prefix. A
        // suffix alone is enough to fill the row, with \"0000\" in both tag cells, so SlotsInList
        // can read it back.
        if (slot.group != 0 || slot.element != 0 || !slot.suffix.isEmpty()) {
            item->setText(kPrefixColumn, slot.prefix);
            item->setText(kGroupColumn, TagCell(slot.group));
            item->setText(kElementColumn, TagCell(slot.element));
            item->setText(kSuffixColumn, slot.suffix);
        }
        for (int column = 0; column < kColumnCount; ++column)
            item->setTextAlignment(column, Qt::AlignCenter);
    }
}

// Builds the slots from the rows without changing m_Slots. The slot index is the row's position
// and not its \"#\" text, so a moved row is saved under its new place. Skipped rows stay default
// slots.
CornerTextSlots CDlgDefaultAnnotations::SlotsInList() const
{
    CornerTextSlots slots;
    for (int row = 0; row < kSlotCount && row < m_pList->topLevelItemCount(); ++row) {
        const QString group = m_pList->CellText(row, kGroupColumn).left(kCellLength);
        const QString element = m_pList->CellText(row, kElementColumn).left(kCellLength);
        if (group.isEmpty() || element.isEmpty())
            continue;
        // A negative parse result becomes 0 before the cast, which would otherwise wrap it: -1
        // would turn into 0xFFFF. Prefix and suffix are cut to 255 characters.
        CornerTextSlot slot{m_pList->CellText(row, kPrefixColumn).left(kCellLength),
                            uint16_t(std::max(0, ParseTagNumberText(group))),
                            uint16_t(std::max(0, ParseTagNumberText(element))),
                            m_pList->CellText(row, kSuffixColumn).left(kCellLength)};
        // The same test as in FillSlotList, so a row it would show as blank counts as an empty
        // slot here too.
        if (slot.group != 0 || slot.element != 0 || !slot.suffix.isEmpty())
            slots[size_t(row)] = slot;
    }
    return slots;
}

// m_Slots takes the list's state first, so that the saved values and the basis for IsChanged agree
// afterwards.
void CDlgDefaultAnnotations::SaveSlotList(const QString& section)
{
    m_Slots = SlotsInList();
    SaveModalityAnnotations(section);
}

// Sees the stored cell texts, so callers commit a running edit first.
bool CDlgDefaultAnnotations::IsChanged() const
{
    return SlotsInList() != m_Slots;
}

void CDlgDefaultAnnotations::OnSelectionChanged()
{
    const bool selected = m_pList->FirstSelectedRow() >= 0;
    // Tag List also needs a dictionary picker to be registered; Clear needs only a selected row.
    Button(kTagListId)->setEnabled(selected && GetHeaderViewers().pickFromDictionary);
    Button(kClearId)->setEnabled(selected);
}

void CDlgDefaultAnnotations::OnDblClkSlotList()
{
    m_pList->EditCellAtCursor();
}

void CDlgDefaultAnnotations::OnBnClickedTagList()
{
    const HeaderViewers::PickFromDictionary& pick = GetHeaderViewers().pickFromDictionary;
    const int row = m_pList->FirstSelectedRow();
    if (!pick || row < 0)
        return;
    // Text still in an open editor is stored first, so the picker starts from the tag the user
    // sees.
    m_pList->Commit();
    std::optional<HeaderTag> preset;
    const QString group = m_pList->CellText(row, kGroupColumn);
    const QString element = m_pList->CellText(row, kElementColumn);
    // The picker gets a starting tag only if both cells are filled; otherwise preset stays empty.
    if (!group.isEmpty() && !element.isEmpty())
        preset = HeaderTag{uint16_t(std::max(0, ParseTagNumberText(group))), uint16_t(std::max(0, ParseTagNumberText(element)))};
    // No choice leaves the cells alone. A chosen tag changes only the list and reaches the profile
    // with the next save.
    if (const std::optional<HeaderTag> chosen = pick(preset, this)) {
        m_pList->SetCellText(row, kGroupColumn, TagCell(chosen->first));
        m_pList->SetCellText(row, kElementColumn, TagCell(chosen->second));
    }
    m_pList->setFocus();
}

void CDlgDefaultAnnotations::OnBnClickedClear()
{
    const int row = m_pList->FirstSelectedRow();
    if (row < 0 || row >= kSlotCount)
        return;
    m_pList->EndEdit();
    // The number column keeps its text. With group and element blank, SlotsInList reads the row as
    // an empty slot.
    for (int column = kPrefixColumn; column <= kSuffixColumn; ++column)
        m_pList->SetCellText(row, column, QString());
}

void CDlgDefaultAnnotations::MoveSlot(MCInPlaceEditList::RowMove move)
{
    m_pList->MoveSelectedRow(move);
}

// The order is essential: the old modality is compared and saved while m_nModality still names it,
// and only then do the index, m_Slots and the rows change. Answering No discards the edits,
// because the reload replaces them.
void CDlgDefaultAnnotations::OnSelChangeModality(int index)
{
    m_pList->Commit();
    if (IsChanged() && Prompter().MessageBox(this, QStringLiteral("Do you wish to save the changes?   "),
                                             MessageIcon::Question, MessageButtons::YesNo) == IDYES)
        SaveSlotList(Section(m_nModality));
    m_nModality = index;
    LoadOrDefaultModalityAnnotations(Section(index));
    FillSlotList();
    // The refilled rows are unselected, so this turns Tag List and Clear off.
    OnSelectionChanged();
    m_pList->setFocus();
}

// Gives the tag, its VR and its name, beginning for instance \"(0010, 0010), \", cut to 79
// characters. A row out of range or without a readable tag gives an empty string, on which
// eventFilter hides the tip.
QString CDlgDefaultAnnotations::SlotToolTip(int row) const
{
    const auto tag = row >= 0 && row < m_pList->topLevelItemCount()
                         ? ParseRowTag(m_pList->CellText(row, kGroupColumn), m_pList->CellText(row, kElementColumn))
                         : std::nullopt;
    if (!tag)
        return QString();
    const CDicomTag element(tag->first, tag->second);
    return QString::asprintf("(%04X, %04X), ", unsigned(tag->first), unsigned(tag->second))
        .append(element.GetTagVR() + QStringLiteral(", ") + element.GetName())
        .left(kToolTipLength);
}

bool CDlgDefaultAnnotations::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The event was sent to the viewport, so its position is already in the coordinates that
        // indexAt expects.
        const QModelIndex index = m_pList->indexAt(help->pos());
        const QString text = index.isValid() ? SlotToolTip(index.row()) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, m_pList->viewport());
        // The event counts as handled even without a text, so the list's own tooltip handling does
        // not run.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgDefaultAnnotations::accept()
{
    // A running in-place edit counts, then OK saves the modality shown, changed or not.
    m_pList->Commit();
    SaveSlotList(Section(m_nModality));
    QDialog::accept();
}
