/*
 * Shows the elements of a DICOM file in a tabbed, filtered list and, when editable, lets the user
 * change, insert and delete them. With a series, edits go to a private copy of the current file
 * and are merged when the dialog is accepted; with a bare file the dialog works on the caller's
 * object itself. A typed value runs from EditSelectedTag to StoreEditedElement, which refuses what
 * the stored frames cannot follow before it inserts the element and updates its row. The pixel
 * module editor writes all its values in one step, after a check of its own.
 */
#include "tags/CDlgDicomHeader.h"

#include "dicom/DicomTag.h"
#include "dicom/HeaderTextExport.h"
#include "dicom/PathText.h"
#include "dicom/PickedValueRules.h"
#include "dicom/PixelModuleChoices.h"
#include "dicom/TagEditRules.h"
#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "pixel/PixelWriteBack.h"
#include "series/DicomDirRecords.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/HeaderEditMerge.h"
#include "tags/CDlgSequence.h"
#include "tags/DedicatedEditors.h"
#include "tags/ElementEditing.h"
#include "tags/ElementListView.h"
#include "tags/ElementViewers.h"
#include "tags/MCDlgPixelModule.h"
#include "tags/MCDlgTagImageSize.h"
#include "tags/MCDlgTagInsert.h"
#include "tags/MCDlgUIDGenerator.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <cstdlib>

namespace {

constexpr std::array<int, 6> kHeaderColumnWidths = {60, 60, 230, 40, 80, 250};
constexpr int kPickedValueLength = 511;
const char* const kFramesRefused = "The frames cannot be stored with this pixel module.    ";

// The tags of the pixel module editor: the elements that describe how a sample is stored.
bool IsPixelModuleEditorTag(uint16_t group, uint16_t element)
{
    // Group 0028 describes the image: 0002 is samples per pixel, 0004 photometric interpretation,
    // 0006 planar configuration, and 0100 to 0103 are bits allocated, bits stored, high bit and
    // pixel representation.
    return group == 0x0028
           && (element == 0x0002 || element == 0x0004 || element == 0x0006 || (element >= 0x0100 && element <= 0x0103));
}

std::unique_ptr<CDicomFile> CopyOfCurrentFile(const CDicomSeries* series)
{
    // No series or no current file gives null, which leaves the dialog without a working file; the
    // other methods test for that.
    const CDicomFile* file = series ? series->GetCurrentFile() : nullptr;
    return file ? std::make_unique<CDicomFile>(file) : nullptr;
}

QString Spaced(QString name)
{
    // DICOM person names separate their components with '^', so "A^B" is shown as "A B". The name
    // is taken by value, so the caller's string keeps its carets.
    return name.replace(QLatin1Char('^'), QLatin1Char(' '));
}

} // namespace

// Two separate copies are made: one receives the edits, and the other is handed to the merge as
// its target when the edits apply to all files.
CDlgDicomHeader::CDlgDicomHeader(int helpId, CDicomSeries* series, int applyToAllFiles, QWidget* parent)
    : MCInitDialog(parent), m_nHelpId(helpId), m_pSeries(series), m_bApplyToAllFiles(applyToAllFiles),
      m_bOnDemand(series && series->m_bOnDemand), m_pOwnedWork(CopyOfCurrentFile(series)),
      m_pOwnedOrig(CopyOfCurrentFile(series))
{
    m_pWorkFile = m_pOwnedWork.get();
    m_pOrigFile = m_pOwnedOrig.get();
    Build();
}

// Both pointers name the caller's file, so an edit changes it at once and Cancel does not take it
// back. The dialog does not own the file, which must outlive it.
CDlgDicomHeader::CDlgDicomHeader(CDicomFile* file, QWidget* parent)
    : MCInitDialog(parent), m_nHelpId(kFileHeaderHelpId), m_pWorkFile(file), m_pOrigFile(file)
{
    Build();
}

CDlgDicomHeader::~CDlgDicomHeader() = default;

void CDlgDicomHeader::Build()
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("DICOM Tags"), 512, 334);
    m_pTabs = layout.Add<QTabBar>(kTabId, 5, 5, 500, 19);
    for (const char* title : {"All", "Patient", "Study", "Physician", "Image"})
        m_pTabs->addTab(QString::fromLatin1(title));
    m_pList = layout.Add<QTreeWidget>(kListId, 5, 23, 500, 260);
    auto* frame = layout.Add<QFrame>(0, 5, 287, 500, 20);
    frame->setFrameShape(QFrame::Box);
    frame->lower();
    for (int x : {106, 206}) {
        auto* separator = layout.Add<QFrame>(0, x, 287, 1, 20);
        separator->setFrameShape(QFrame::VLine);
    }
    m_pHideZero = layout.Add<QCheckBox>(kHideZeroId, 10, 293, 85, 10, QStringLiteral("Hide zero length fields"));
    m_pHidePrivate = layout.Add<QCheckBox>(kHidePrivateId, 124, 293, 82, 10, QStringLiteral("Hide private fields"));
    const struct {
        int id;
        int x, y, width;
        const char* text;
    } buttons[] = {
        {kEditTagId, 269, 290, 54, "Edit Tag..."},     {kDeleteTagId, 326, 290, 54, "Delete Tag"},
        {kInsertTagId, 383, 290, 54, "Insert Tag..."}, {kUidGeneratorId, 440, 290, 60, "UID Generator..."},
        {IDOK, 262, 313, 54, "OK"},                    {IDCANCEL, 319, 313, 54, "Cancel"},
        {kExportId, 376, 313, 71, "Export to text file..."}, {kHelpId, 451, 313, 54, "Help..."},
    };
    // Push buttons in a QDialog are auto-default, so a focused one would take over the Enter key.
    // Turning that off leaves Enter to OK, which is made the default below.
    for (const auto& b : buttons)
        layout.Add<QPushButton>(b.id, b.x, b.y, b.width, 14, QString::fromLatin1(b.text))->setAutoDefault(false);
    Button(IDOK)->setDefault(true);
    connect(Button(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(Button(kExportId), &QPushButton::clicked, this, &CDlgDicomHeader::ExportHeaderToText);
    connect(Button(kHelpId), &QPushButton::clicked, this, [this] {
        AppServices().HtmlHelp(m_nHelpId);
        m_pList->setFocus();
    });
    // Connected only now because adding the first tab emits currentChanged, and SelectTab uses the
    // list, which is created after the tabs.
    connect(m_pTabs, &QTabBar::currentChanged, this, &CDlgDicomHeader::SelectTab);
    connect(m_pHideZero, &QCheckBox::clicked, this, &CDlgDicomHeader::OnBnClickedHideFields);
    connect(m_pHidePrivate, &QCheckBox::clicked, this, &CDlgDicomHeader::OnBnClickedHideFields);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CDlgDicomHeader::OnDblClkTagList);
    connect(m_pList, &QTreeWidget::itemClicked, this, &CDlgDicomHeader::OnClickTagList);
    // One click can run this slot twice, through itemClicked and through the selection change. It
    // only derives the button states from the selection, so the second run gives the same result.
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CDlgDicomHeader::OnClickTagList);
    connect(Button(kEditTagId), &QPushButton::clicked, this, &CDlgDicomHeader::OnBnClickedEditTag);
    connect(Button(kDeleteTagId), &QPushButton::clicked, this, &CDlgDicomHeader::OnBnClickedDeleteTag);
    connect(Button(kInsertTagId), &QPushButton::clicked, this, &CDlgDicomHeader::OnBnClickedInsertTag);
    connect(Button(kUidGeneratorId), &QPushButton::clicked, this, [this] {
        MCDlgUIDGenerator generator(m_nHelpId, this);
        RunModalDialog(generator);
        m_pList->setFocus();
    });
    // Asks for the key state at the moment of the call. It is kept as a function so that a nested
    // sequence dialog can be given the same one.
    m_ControlKeyHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
}

QPushButton* CDlgDicomHeader::Button(int id) const
{
    // Only direct children are searched: the dialogs opened from here are children of this one,
    // and a control of the same name inside them must not be found. Callers use the result
    // unchecked, so the id has to be one that Build created.
    return findChild<QPushButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

// Needs a working file, since the fallbacks read the names from it; OnInitDialog calls this only
// when there is one.
QString CDlgDicomHeader::Caption() const
{
    if (m_pSeries) {
        // The series' DICOMDIR record names it; a series opened without a DICOMDIR has none,
        // and its file names it instead.
        if (const CDicomDirSeries* record = m_pSeries->m_DicomDir.GetCurrentSeries())
            return QStringLiteral("%1 (%2)").arg(Spaced(record->GetPatientName()), record->GetSeriesDescription());
        return QStringLiteral("%1 (%2)").arg(Spaced(m_pWorkFile->GetPatientName()), m_pWorkFile->GetSeriesDescription());
    }
    return QStringLiteral("%1 (%2)").arg(Spaced(m_pWorkFile->GetPatientName()), m_pWorkFile->GetFilePath());
}

bool CDlgDicomHeader::OnInitDialog()
{
    SetupElementColumns(m_pList, kHeaderColumnWidths);
    m_pList->setSelectionMode(m_bEditable ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_pTabs->setCurrentIndex(0);
    if (m_pWorkFile) {
        FillTagList();
        setWindowTitle(Caption());
        // Value editors and row updates decode with this character set. StoreEditedElement reads
        // it again after each insert, because the inserted element may be the character set
        // itself.
        m_strCharset = m_pWorkFile->GetSpecificCharacterSet();
    }
    m_pList->setFocus();
    if (m_bEditable) {
        Button(kEditTagId)->setEnabled(false);
        Button(kDeleteTagId)->setEnabled(false);
    } else {
        for (int id : {kEditTagId, kInsertTagId, kDeleteTagId, kUidGeneratorId})
            Button(id)->hide();
    }
    // Without a file there is nothing to export, so Help moves into the place of the hidden
    // button.
    if (!m_pWorkFile) {
        const QRect place = Button(kExportId)->geometry();
        Button(kExportId)->hide();
        QPushButton* help = Button(kHelpId);
        help->move(place.topLeft());
    }
    return true;
}

void CDlgDicomHeader::FillTagList()
{
    // clear deletes the items, so a row pointer taken before this call dangles after it.
    m_pList->clear();
    if (!m_pWorkFile)
        return;
    const ElementFilter filter{HeaderTab(m_nTab), m_bHideZeroLength != 0, m_bHidePrivate != 0};
    const std::vector<ElementRow> rows = BuildHeaderRows(*m_pWorkFile, filter);
    // Repainting is held back until the rows are in, so that a long header is drawn once and not
    // while it grows.
    m_pList->setUpdatesEnabled(false);
    if (m_bEditable) {
        FillElementList(m_pList, rows, [this](const ElementRow& row) {
            // A row whose texts give no tag keeps the default look; the others are drawn by
            // whether they can be edited and deleted, which also depends on the on-demand mode.
            const auto tag = ParseRowTag(row.group, row.element);
            return tag ? EditableRowLook(row, CanEditHeaderElement(tag->first, tag->second, m_bOnDemand),
                                         CanDeleteHeaderElement(tag->first, tag->second, m_bOnDemand))
                       : RowLook::Default;
        });
    } else {
        FillElementList(m_pList, rows, ReadOnlyRowLook);
    }
    m_pList->setUpdatesEnabled(true);
    // A negative number skips the search for the picked element. A picked tag that the present tab
    // or filter hides is not found, and the list then stays without that selection.
    if (m_nPickedGroup < 0 || m_nPickedElement < 0)
        return;
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_pList->topLevelItem(row);
        const auto tag = ItemTag(item);
        if (tag && tag->first == m_nPickedGroup && tag->second == m_nPickedElement) {
            m_pList->setCurrentItem(item);
            item->setSelected(true);
            m_pList->scrollToItem(item);
            break;
        }
    }
}

void CDlgDicomHeader::SelectTab(int tab)
{
    // QTabBar reports -1 when it has no current tab; the upper bound matches the five tabs added
    // in Build.
    if (tab < 0 || tab > 4)
        return;
    m_nTab = tab;
    if (m_pTabs->currentIndex() != tab) {
        // When the call did not come from the tab bar, the bar has to follow. Blocking its signals
        // keeps currentChanged from entering this method again and filling the list twice.
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(tab);
    }
    if (m_pWorkFile)
        FillTagList();
    m_pList->setFocus();
}

void CDlgDicomHeader::OnBnClickedHideFields()
{
    // FillTagList builds its filter from these two fields, so they are set before it runs.
    m_bHideZeroLength = m_pHideZero->isChecked() ? 1 : 0;
    m_bHidePrivate = m_pHidePrivate->isChecked() ? 1 : 0;
    FillTagList();
    m_pList->setFocus();
}

void CDlgDicomHeader::OnDblClkTagList()
{
    if (!m_pWorkFile)
        return;
    const auto tag = ItemTag(FirstSelectedItem(m_pList));
    if (!tag)
        return;
    CDicomTag* element = m_pWorkFile->FindTag(tag->first, tag->second);
    // In an editable dialog a double click means Edit, and that handler checks again whether the
    // row may be edited. A read-only dialog opens a viewer instead.
    if (m_bEditable) {
        OnBnClickedEditTag();
        return;
    }
    if (!element)
        return;
    OpenElementViewer(*element, *m_pWorkFile, m_pWorkFile->GetSpecificCharacterSet(),
                      ElementViewerStyle{m_nHelpId, true, false}, this);
}

void CDlgDicomHeader::accept()
{
    // The selected row is remembered by value text, cut to 511 characters, and by tag, which
    // FillTagList uses to select it again. With nothing selected an earlier pick stays.
    if (QTreeWidgetItem* item = FirstSelectedItem(m_pList)) {
        m_strPickedValue = item->text(kValueColumn).left(kPickedValueLength);
        if (const auto tag = ItemTag(item)) {
            m_nPickedGroup = tag->first;
            m_nPickedElement = tag->second;
        }
    }
    // The merge runs before the base class closes the dialog. Without a series there is nothing to
    // merge, as the edits are already in the caller's file.
    if (m_bEditable && m_pSeries)
        MergeIntoSeries();
    MCInitDialog::accept();
}

void CDlgDicomHeader::ExportHeaderToText()
{
    if (!m_pWorkFile)
        return;
    QString name;
    QString folder;
    QString fallback;
    if (m_pSeries) {
        const QString seriesFolder = m_pSeries->GetFolder();
        // A folder's text ends in '/': its name is its last component.
        QString trimmed = seriesFolder;
        // The size test keeps a plain "/" from becoming empty. "/data/ct/" is trimmed to
        // "/data/ct", whose last component is "ct".
        while (trimmed.endsWith(QLatin1Char('/')) && trimmed.size() > 1)
            trimmed.chop(1);
        name = GetPathFileName(trimmed);
        folder = GetPathDirectory(seriesFolder);
        fallback = seriesFolder;
    } else {
        name = m_pWorkFile->GetFileName();
        folder = m_pWorkFile->GetDirectory();
    }
    const QString path = Prompter().SaveFileName(AppServices().MainWindow() ? AppServices().MainWindow() : this,
                                                 QStringLiteral("Text Files (*.txt)|*.txt||"),
                                                 folder + ProposedHeaderTextName(name, fallback));
    if (path.isEmpty())
        return;
    // The working file is written, so edits that have not been accepted yet appear in the text
    // too.
    if (!WriteHeaderTextFile(*m_pWorkFile, path))
        ShowStopMessage(this, QStringLiteral("The file could not be created    "));
}

bool CDlgDicomHeader::CanEditRow(const QTreeWidgetItem* row) const
{
    const auto tag = ItemTag(row);
    return tag && CanEditHeaderElement(tag->first, tag->second, m_bOnDemand);
}

bool CDlgDicomHeader::CanDeleteRow(const QTreeWidgetItem* row) const
{
    const auto tag = ItemTag(row);
    return tag && CanDeleteHeaderElement(tag->first, tag->second, m_bOnDemand);
}

void CDlgDicomHeader::OnClickTagList()
{
    if (!m_bEditable)
        return;
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    QTreeWidgetItem* first = FirstSelectedItem(m_pList);
    // Edit needs exactly one selected row. Delete also works on several and is judged here by the
    // first; ConfirmedDeletions is given CanDeleteRow for the rest.
    Button(kEditTagId)->setEnabled(selected.size() == 1 && CanEditRow(first));
    Button(kDeleteTagId)->setEnabled(CanDeleteRow(first));
}

void CDlgDicomHeader::OnBnClickedEditTag()
{
    QTreeWidgetItem* row = FirstSelectedItem(m_pList);
    if (!m_bEditable || !m_pWorkFile || !CanEditRow(row))
        return;
    // CanEditRow has just succeeded, so the tag is present. Its numbers are taken out of the row
    // now because a refill during the edit deletes the row.
    const auto tag = ItemTag(row);
    if (CDicomTag* element = m_pWorkFile->FindTag(tag->first, tag->second)) {
        EditSelectedTag(element, row);
        // The list may have been refilled: find the row of the tag again.
        if (QTreeWidgetItem* shown = FindTagItem(m_pList, tag->first, tag->second))
            m_pList->scrollToItem(shown);
    }
    m_pList->setFocus();
}

void CDlgDicomHeader::OnBnClickedDeleteTag()
{
    if (!m_pWorkFile || m_pList->selectedItems().isEmpty())
        return;
    const auto doomed = ConfirmedDeletions(m_pList, this, [this](const QTreeWidgetItem* row) { return CanDeleteRow(row); });
    // No result means that nothing is to be deleted, and the file and the list stay as they are.
    if (doomed) {
        for (const auto& [group, element] : *doomed)
            m_pWorkFile->RemoveTag(group, element);
        FillTagList();
        // The refill has replaced the rows, so the buttons are set again from what is selected
        // now.
        OnClickTagList();
    }
    m_pList->setFocus();
}

void CDlgDicomHeader::OnBnClickedInsertTag()
{
    MCDlgTagInsert insert(m_nHelpId, this);
    if (m_pWorkFile && RunModalDialog(insert) == IDOK) {
        // A tag that the file already holds is edited with its stored value and not replaced by an
        // empty one; the entered VR only fills in a missing one.
        if (CDicomTag* present = m_pWorkFile->FindTag(insert.m_nGroup, insert.m_nElement)) {
            if (present->GetTagVR().isEmpty())
                present->SetVR(insert.m_strVR);
            EditSelectedTag(present, nullptr);
        } else {
            bool undefinedSize = false;
            bool go = true;
            if (insert.m_strVR.compare(QLatin1String("SQ"), Qt::CaseInsensitive) == 0) {
                // Size type 1 gives the new sequence the undefined-length marker instead of a byte
                // count. Cancelling this question abandons the insertion.
                MCDlgSQSize size(this);
                go = RunModalDialog(size) == IDOK;
                undefinedSize = size.m_nSizeType == 1;
            }
            if (go) {
                // The new element is a local object, so the working file gains nothing when the
                // value editor returns no result.
                CDicomTag fresh(insert.m_nGroup, insert.m_nElement);
                if (undefinedSize)
                    fresh.m_Data.m_nLongLength = kUndefinedLength;
                if (fresh.GetTagVR().isEmpty())
                    fresh.SetVR(insert.m_strVR);
                // The null row makes EditSelectedTag refill the list, since a new tag has no row
                // to update.
                EditSelectedTag(&fresh, nullptr);
            }
        }
    }
    m_pList->setFocus();
}

// The row is null for an insertion, and the list is then filled anew at the end. Dedicated editors
// get the first chance; what they decline goes to the group length rule or to a value editor,
// whose result must pass StoreEditedElement.
void CDlgDicomHeader::EditSelectedTag(CDicomTag* element, QTreeWidgetItem* row)
{
    if (!m_bEditable || !element || !m_pWorkFile)
        return;
    // The dedicated editors bring the list up to date themselves when they store something, so the
    // refill at the end is not needed for them.
    if (EditSpecialTag(element))
        return;
    if (element->m_nElement == 0x0000) {
        // A group length is computed, never typed: it is only added when missing.
        if (!m_pWorkFile->FindTag(element->m_nGroup, 0x0000))
            m_pWorkFile->InsertTag(element);
    } else {
        std::unique_ptr<CDicomTag> result;
        const ValueEditor editor = ChooseValueEditor(*element, m_pWorkFile->m_bExplicitVR, EditorCaller::HeaderDialog);
        if (editor == ValueEditor::Sequence) {
            // The sequence dialog works on a copy, so cancelling it leaves the original element as
            // it was.
            auto copy = std::make_unique<CDicomTag>(*element);
            CDlgSequence sequence(m_nHelpId, m_pWorkFile, m_pWorkFile->GetSpecificCharacterSet(), 1, this);
            sequence.m_ControlKeyHeld = m_ControlKeyHeld;
            sequence.m_pSequence = copy.get();
            sequence.ReloadItems();
            if (RunModalDialog(sequence) == IDOK)
                result = FinishedResult(std::move(copy), *element);
        } else {
            result = EditElementValue(editor, *element, m_strCharset, m_nHelpId, this);
        }
        if (result)
            StoreEditedElement(*result);
    }
    if (!row)
        FillTagList();
}

// Returns false after showing a message when one of the two checks refuses; InsertTag has not been
// reached then. EditImageSize relies on the result to stop after a refused dimension.
bool CDlgDicomHeader::StoreEditedElement(const CDicomTag& result)
{
    // The frames are saved as the header describes them: a description they cannot follow is refused.
    QString refusal = RefusedPixelEdit(result, *m_pWorkFile);
    // This check may copy the whole file for a trial, so it runs only when the first one found
    // nothing to refuse.
    if (refusal.isEmpty() && !StoresItsFrames(result))
        refusal = QString::fromLatin1(kFramesRefused);
    if (!refusal.isEmpty()) {
        ShowStopMessage(this, refusal);
        return false;
    }
    m_pWorkFile->InsertTag(&result);
    // A tag that is new or hidden by the filter has no row to update, and the list is built again
    // instead.
    if (!UpdateTagRow(result))
        FillTagList();
    // The row of the group's length element is rewritten from the file in case the insertion
    // changed it.
    if (const CDicomTag* length = m_pWorkFile->FindTag(result.m_nGroup, 0x0000))
        UpdateTagRow(*length);
    m_strCharset = m_pWorkFile->GetSpecificCharacterSet();
    return true;
}

bool CDlgDicomHeader::UpdateTagRow(const CDicomTag& element)
{
    QTreeWidgetItem* item = FindTagItem(m_pList, element.m_nGroup, element.m_nElement);
    if (!item)
        return false;
    // The element as the file now holds it is shown in preference to the one passed in, which
    // serves only when the file has no such tag.
    const CDicomTag* stored = m_pWorkFile->FindTag(element.m_nGroup, element.m_nElement);
    SetItemLengthAndValue(item, stored ? *stored : element, m_strCharset);
    return true;
}

bool CDlgDicomHeader::EditSpecialTag(CDicomTag* element)
{
    // Without a series, or with Ctrl held, the dedicated editors are passed over and the element
    // falls through to the general editing path.
    if (!m_pSeries || !element || m_ControlKeyHeld())
        return false;
    const uint16_t group = element->m_nGroup;
    // Elements 0010 and 0011 are Rows and Columns. One dialog sets both, whichever of them was
    // chosen.
    if (group == 0x0028 && (element->m_nElement == 0x0010 || element->m_nElement == 0x0011)) {
        EditImageSize();
        // True means handled, even when the user cancelled; false would make EditSelectedTag open
        // a second editor for the same element.
        return true;
    }
    if (IsPixelModuleEditorTag(group, element->m_nElement)) {
        EditPixelModule();
        return true;
    }
    const SpecialEdit edit = RunSpecialEditor(*element, *m_pWorkFile, SpecialScope::DataSet, this);
    // A dedicated editor can return several elements, and each passes the same checks as a typed
    // value.
    for (const auto& write : edit.writes)
        StoreEditedElement(*write);
    if (!edit.writes.empty())
        if (const CDicomTag* length = m_pWorkFile->FindTag(group, 0x0000))
            UpdateTagRow(*length);
    // The flag, not the number of writes, decides whether the element counts as handled.
    return edit.special;
}

// Tells whether the frames still fit the header once this element is in it. When frames are not
// kept encoded, 0010,0010 passes at once, while 0028,0100 is tried on a copy of the file.
bool CDlgDicomHeader::StoresItsFrames(const CDicomTag& result) const
{
    // Frames kept encoded are decoded from the stored bytes by the elements that describe them
    // (locked in that mode, but reached by inserting the tag again): a changed one misreads them.
    if (m_bOnDemand && !CanEditHeaderElement(result.m_nGroup, result.m_nElement, true)
        && !CDicomTag::IsEqual(&result, m_pWorkFile->FindTag(result.m_nGroup, result.m_nElement)))
        return false;
    // Otherwise only the elements that say how a sample is stored matter.
    if (!IsPixelModuleEditorTag(result.m_nGroup, result.m_nElement))
        return true;
    // The change is made to a copy, so a refusal leaves the working file untouched.
    CDicomFile trial(m_pWorkFile);
    trial.InsertTag(&result);
    return FramesFollow(trial);
}

bool CDlgDicomHeader::FramesFollow(const CDicomHeader& changed) const
{
    // With no frames there is nothing to convert, so every description is accepted.
    if (m_pWorkFile->m_nFrames == 0)
        return true;
    // A description without a native layout is refused before any image is looked at.
    if (NativeLayoutFor(changed) == StoredLayout::None)
        return false;
    // The save converts the frame images to the new description: one of them is tried.
    const MCImage* image = m_pSeries ? m_pSeries->GetCurrentImage() : nullptr;
    // When there is no image or no pixel buffer to try, the layout test above decides alone.
    return !image || !image->m_pBuffer || StoresFrameImage(changed, *image);
}

// Chooses what receives the edits: the kept original together with the series when they apply to
// all files, otherwise the current frame's file and no series. Without a target nothing is merged.
void CDlgDicomHeader::MergeIntoSeries()
{
    CDicomHeader* target = m_pOrigFile;
    if (!m_bApplyToAllFiles) {
        const CDicomFrame* frame = m_pSeries->GetCurrentFrame();
        // The frame's own file is taken because m_pOrigFile is a private copy here, and changing
        // that would not reach the series.
        target = frame ? frame->m_pFile : nullptr;
    }
    if (m_pWorkFile && target)
        MergeHeaderEdits(*m_pWorkFile, *target, m_bApplyToAllFiles ? m_pSeries : nullptr);
}

void CDlgDicomHeader::EditImageSize()
{
    MCDlgTagImageSize size(m_nHelpId, this);
    const MCImage* image = m_pSeries->GetCurrentImage();
    const ImageBuffer* buffer = image ? image->m_pBuffer : nullptr;
    // The dialog starts from the size of the current image, or from 0 by 0 when there is no pixel
    // buffer.
    size.m_nWidth = buffer ? unsigned(image->GetWidth()) : 0;
    size.m_nHeight = buffer ? unsigned(image->GetHeight()) : 0;
    if (buffer)
        size.m_dBytesPerPixel = buffer->bits * 0.125;
    if (RunModalDialog(size) != IDOK)
        return;
    for (const auto& [number, value] : {std::pair<uint16_t, unsigned>{0x0010, size.m_nHeight}, {0x0011, size.m_nWidth}}) {
        CDicomTag dimension(0x0028, number);
        auto* bytes = static_cast<uint8_t*>(std::malloc(2));
        if (!bytes)
            return;
        // The low 16 bits are stored with the low byte first: 512 is 0x0200 and becomes the bytes
        // 00 02.
        bytes[0] = uint8_t(value & 0xFF);
        bytes[1] = uint8_t((value >> 8) & 0xFF);
        dimension.AttachValue(2, 0, bytes);
        dimension.NormalizeTagValue();
        if (!StoreEditedElement(dimension))
            return;
    }
    // Set only after both dimensions were stored, so that a refused size does not leave a
    // resampling method behind.
    m_pWorkFile->m_nFrameResampleMethod = size.m_nResample;
}

void CDlgDicomHeader::EditPixelModule()
{
    MCDlgPixelModule editor(this);
    editor.SetValues(PixelModuleValuesOf(*m_pWorkFile));
    if (RunModalDialog(editor) != IDOK)
        return;
    const PixelModuleValues chosen = editor.Values();
    // The values are checked as a set. Stored one at a time, a valid combination could be refused
    // because of a state it only passes through.
    if (!StoresPixelModule(chosen)) {
        ShowStopMessage(this, QString::fromLatin1(kFramesRefused));
        return;
    }
    WritePixelModule(*m_pWorkFile, chosen);
    // Several elements can change at once, so the whole list is built again instead of single
    // rows.
    FillTagList();
}

bool CDlgDicomHeader::StoresPixelModule(const PixelModuleValues& chosen) const
{
    // Unchanged values pass before the on-demand test, so confirming the dialog without a change
    // is not refused for encoded frames.
    if (HoldsPixelModule(*m_pWorkFile, chosen))
        return true;
    // Frames kept encoded are decoded from the stored bytes by this very description.
    if (m_bOnDemand)
        return false;
    CDicomFile trial(m_pWorkFile);
    // All chosen values go into the copy before the frames are tried against it, so the trial sees
    // the final description.
    WritePixelModule(trial, chosen);
    return FramesFollow(trial);
}
