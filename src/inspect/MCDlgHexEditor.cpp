/*
 * Edits a block of bytes in a hex window, with a list beside it that reads the bytes at the caret
 * as various types. The bytes come either from the caller through SetData (tag data mode) or from
 * a file picked in the combo box, and OnInitDialog arranges the buttons to suit. The dialog and
 * the hex window share one malloc block: the window is detached before the block is freed, and its
 * pointer and size are taken back after operations that the window carries out itself. Closing
 * with the default button offers to write the bytes back in file mode and simply closes in tag
 * data mode.
 */
#include "inspect/MCDlgHexEditor.h"

#include "platform/RegularFile.h"
#include "ui/AlternatingRowDelegate.h"
#include "ui/AppServices.h"
#include "ui/DataEntry.h"
#include "ui/DialogTemplate.h"
#include "ui/MCDropFilesCombo.h"
#include "ui/MCPrompter.h"
#include "ui/WaitCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTreeWidget>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The order must match the readings array in OnHexSelectionChanged, as both are matched by row.
// The two empty names are blank rows that set Position, at index 12, apart from the values.
const char* const kReadingNames[] = {"Char", "Signed Byte", "Unsigned Byte", "Signed Short", "Unsigned Short",
                                     "Signed Long", "Unsigned Long", "Float", "Double", "String", "", "", "Position"};

} // namespace

// A single string made on first use, so the returned reference stays valid after the call.
const QString& MCDlgHexEditor::RecentSection()
{
    static const QString section = QStringLiteral("Recent HEX File");
    return section;
}

// Builds the controls for both modes at once. The file row starts hidden and the description
// visible; OnInitDialog swaps them when the dialog works on a file.
MCDlgHexEditor::MCDlgHexEditor(int helpId, bool editable, QWidget* parent)
    : MCInitDialog(parent), m_bEditable(editable ? 1 : 0), m_nHelpId(helpId)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("HEX Editor"), 510, 346);
    layout.Add<QLabel>(kFileLabelId, 13, 13, 18, 8, QStringLiteral("File : "))->hide();
    m_pFileCombo = layout.Add<MCDropFilesCombo>(kFileComboId, 36, 11, 276, 14);
    m_pFileCombo->hide();
    auto* browse = layout.Add<QPushButton>(kBrowseId, 316, 10, 50, 14, QStringLiteral("Browse..."));
    browse->hide();
    m_pDescription = layout.Add<QLabel>(kDescriptionId, 13, 14, 480, 8, QString());
    auto* topFrame = layout.Add<QFrame>(0, 7, 7, 496, 22);
    topFrame->setFrameShape(QFrame::Box);
    topFrame->lower();
    m_pPlaceholder = layout.Add<QFrame>(kPlaceholderId, 7, 31, 350, 288);
    m_pValueList = layout.Add<QTreeWidget>(kValueListId, 361, 31, 142, 162);
    auto* sizeFrame = layout.Add<QFrame>(0, 361, 197, 142, 122);
    sizeFrame->setFrameShape(QFrame::Box);
    sizeFrame->lower();
    m_pSizeLabel = layout.Add<QLabel>(kSizeId, 371, 202, 120, 8, m_strSize);
    for (int y : {215, 287}) {
        auto* line = layout.Add<QFrame>(0, 361, y, 142, 1);
        line->setFrameShape(QFrame::HLine);
    }
    const struct {
        int id;
        int x, y, width;
        const char* text;
    } buttons[] = {
        {kAddBytesId, 408, 227, 50, "Add bytes..."}, {kDeleteId, 408, 245, 50, "Delete"},
        {kReloadId, 408, 263, 50, "Reload"},         {kCalculatorId, 408, 296, 50, "Calculator..."},
        {IDOK, 204, 325, 58, "Save"},                {IDCANCEL, 265, 325, 58, "Cancel"},
        {kExportId, 325, 325, 58, "Export to file..."}, {kLoadId, 385, 325, 58, "Load from file..."},
        {kHelpId, 445, 325, 58, "Help..."},
    };
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. Switching that off leaves Save as the one default button.
    for (const auto& b : buttons) {
        auto* button = layout.Add<QPushButton>(b.id, b.x, b.y, b.width, 14, QString::fromLatin1(b.text));
        button->setAutoDefault(false);
    }
    Button(IDOK)->setDefault(true);

    connect(Button(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(Button(kAddBytesId), &QPushButton::clicked, this, &MCDlgHexEditor::OnBnClickedAddBytes);
    connect(Button(kDeleteId), &QPushButton::clicked, this, &MCDlgHexEditor::OnBnClickedDelete);
    connect(Button(kReloadId), &QPushButton::clicked, this, &MCDlgHexEditor::OnBnClickedReload);
    connect(Button(kCalculatorId), &QPushButton::clicked, this, &MCDlgHexEditor::OnBnClickedCalculator);
    connect(Button(kExportId), &QPushButton::clicked, this, &MCDlgHexEditor::OnBnClickedExportToFile);
    connect(Button(kLoadId), &QPushButton::clicked, this, &MCDlgHexEditor::OnBnClickedLoadFromFile);
    connect(Button(kHelpId), &QPushButton::clicked, this, [this] { AppServices().HtmlHelp(m_nHelpId); });
    connect(browse, &QPushButton::clicked, this, &MCDlgHexEditor::OnBnClickedBrowse);
    // A choice or a dropped file loads it.
    connect(m_pFileCombo, &MCDropFilesCombo::FileChanged, this, [this] {
        OnLoadData();
        m_wndHex.setFocus();
    });
    connect(&m_wndHex, &MCWndHexEditor::Command, this, [this](int id) {
        // A caret move refreshes the readings. The end of a selection only decides about Delete,
        // which needs either a caret or both ends of a selection.
        if (id == MCWndHexEditor::kCaretChanged)
            OnHexSelectionChanged();
        else if (id == MCWndHexEditor::kSelectionFinished)
            Button(kDeleteId)->setEnabled(m_wndHex.m_nCaret != kNoIndex ||
                                          (m_wndHex.m_nSelStart != kNoIndex && m_wndHex.m_nSelEnd != kNoIndex));
    });
    // A click on the readings only hands the focus back to the bytes.
    connect(m_pValueList, &QTreeWidget::itemPressed, this, [this] {
        m_pValueList->clearSelection();
        m_pValueList->setCurrentItem(nullptr);
        m_wndHex.setFocus();
    });
}

MCDlgHexEditor::~MCDlgHexEditor()
{
    // The window still points at the block and, as a member, outlives this body, so it has to let
    // go before the block is freed.
    m_wndHex.SetData(nullptr, 0, true);
    std::free(m_pData);
}

// Finds the button by the name derived from its id and gives null for an id without one. The
// callers use the result unchecked, so they may pass only ids created in the constructor.
QPushButton* MCDlgHexEditor::Button(int id) const
{
    return findChild<QPushButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

// Takes a private copy, so the caller's buffer may go away afterwards. The bytes must not lie
// inside the block held here, which is freed before the copy is made. The new bytes are not handed
// to the window; OnInitDialog does that, so this belongs before the dialog is run. Null, a size of
// 0 or a failed allocation leaves the dialog without data.
void MCDlgHexEditor::SetData(const uint8_t* bytes, uint32_t size)
{
    m_wndHex.SetData(nullptr, 0, false);
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    if (!bytes || size == 0)
        return;
    // The block must come from the malloc family, because AddBytes grows it with realloc and the
    // destructor releases it with free.
    m_pData = static_cast<uint8_t*>(std::malloc(size));
    if (!m_pData)
        return;
    std::memcpy(m_pData, bytes, size);
    m_nSize = size;
}

void MCDlgHexEditor::InitValueList()
{
    m_pValueList->setColumnCount(2);
    m_pValueList->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Value")});
    m_pValueList->setRootIsDecorated(false);
    m_pValueList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pValueList->header()->setSectionsClickable(false);
    m_pValueList->setColumnWidth(0, 90);
    m_pValueList->setColumnWidth(1, 90);
    m_pValueList->setItemDelegate(new MCAlternatingRowDelegate(m_pValueList));
    // Each name gets a row, the blank ones included, so that row numbers equal indexes into the
    // readings.
    for (const char* name : kReadingNames)
        m_pValueList->addTopLevelItem(new QTreeWidgetItem({QString::fromLatin1(name), QString()}));
}

// Copies the position only; the target button stays where it is. When several buttons shift along
// a row, the order of the calls therefore matters.
void MCDlgHexEditor::MoveButton(int id, int toId)
{
    Button(id)->move(Button(toId)->pos());
}

// The mode flag, the description and any tag data must be set before this runs, since the layout
// and the button states are decided here.
bool MCDlgHexEditor::OnInitDialog()
{
    InitValueList();
    m_wndHex.Create(this, m_bEditable == 1);
    // The placeholder frame was laid out with the other controls and lends its rectangle to the
    // hex window, which is not created through the template.
    m_wndHex.setGeometry(m_pPlaceholder->geometry());
    m_pPlaceholder->hide();
    m_wndHex.installEventFilter(this);
    m_Recent.Read();
    m_Recent.FillCombo(*m_pFileCombo);
    if (m_bTagDataMode) {
        Button(IDOK)->setText(QStringLiteral("OK"));
        Button(kAddBytesId)->setEnabled(true);
        // Without data there is nothing to delete, reload or export, but bytes can still be added,
        // since growing an absent block creates one.
        EnableEditButtons(m_pData != nullptr);
        Button(kExportId)->setEnabled(m_pData && m_nSize != 0);
        if (m_pData) {
            m_wndHex.SetData(m_pData, m_nSize, true);
            Button(kDeleteId)->setEnabled(m_nSize != 0);
            Button(kReloadId)->setEnabled(m_nSize != 0);
        }
        ShowSize();
        m_pDescription->setText(m_strDescription);
    } else {
        findChild<QLabel*>(ControlName(kFileLabelId))->show();
        m_pFileCombo->show();
        Button(kBrowseId)->show();
        m_pDescription->hide();
        Button(kExportId)->hide();
        Button(kLoadId)->hide();
        Button(kAddBytesId)->setEnabled(false);
        EnableEditButtons(false);
        // Export and Load are hidden when working on a file, so Save and Cancel move into their
        // places.
        MoveButton(IDOK, kExportId);
        MoveButton(IDCANCEL, kLoadId);
    }
    if (!m_bEditable) {
        for (int id : {kAddBytesId, kDeleteId, kReloadId, kLoadId})
            Button(id)->hide();
        if (m_bTagDataMode) {
            // Load is hidden when nothing can be edited, so the three remaining buttons each move
            // one place to the right. In layout units OK goes from 204 to 265, Cancel from 265 to
            // 325 and Export from 325 to 385. Each takes the next one's place before that one
            // moves on; in the opposite order they would all end up at 385.
            MoveButton(IDOK, IDCANCEL);
            Button(IDCANCEL)->move(Button(kExportId)->pos());
            Button(kExportId)->move(Button(kLoadId)->pos());
        }
    }
    return true;
}

bool MCDlgHexEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The movement keys belong to the window while it has the focus.
    if (watched == &m_wndHex && event->type() == QEvent::ShortcutOverride) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Accepting the override makes Qt deliver the key to the hex window as an ordinary key
            // press instead of using it as a shortcut.
            event->accept();
            return true;
        default:
            break;
        }
    }
    return MCInitDialog::eventFilter(watched, event);
}

void MCDlgHexEditor::ShowSize()
{
    m_strSize = QString::asprintf("Size : %u", m_nSize);
    m_pSizeLabel->setText(m_strSize);
}

void MCDlgHexEditor::EnableEditButtons(bool enable)
{
    Button(kDeleteId)->setEnabled(enable);
    Button(kReloadId)->setEnabled(enable);
}

// Delete, Reload and a load go through the window, which keeps its own pointer and size. The
// dialog's pair is the one that gets saved, grown and freed, so it must be brought up to date
// before anything else uses it.
void MCDlgHexEditor::TakeBackFromWindow()
{
    m_pData = m_wndHex.m_pData;
    m_nSize = m_wndHex.m_nSize;
}

// Relies on the dialog's size being current, so it comes after TakeBackFromWindow or after the
// fields have been set directly.
void MCDlgHexEditor::UpdateAfterWindowChange()
{
    ShowSize();
    Button(kDeleteId)->setEnabled(m_nSize != 0);
    Button(kExportId)->setEnabled(m_nSize != 0);
    OnHexSelectionChanged();
    m_wndHex.update();
    m_wndHex.setFocus();
}

// Inserts zero bytes behind the caret, or at the end when there is no caret. The limit is tested
// by subtraction, as adding first could wrap: with 4294967290 bytes held, 5 more are accepted and
// 6 are refused.
void MCDlgHexEditor::AddBytes(uint32_t count)
{
    if (count == 0)
        return;
    // A size that would pass 32 bits, or a block that cannot grow, leaves the bytes as they were.
    if (count > std::numeric_limits<uint32_t>::max() - m_nSize) {
        ShowStopMessage(this, QStringLiteral("Memory allocation error    "));
        return;
    }
    const uint32_t newSize = m_nSize + count;
    // The result goes into its own pointer because a failed realloc returns null and leaves the
    // old block valid. After a success the window's pointer may be stale until SetData below, so
    // nothing in between may make it draw. A null block is fine here, as realloc then allocates a
    // new one.
    auto* grown = static_cast<uint8_t*>(std::realloc(m_pData, newSize));
    if (!grown) {
        ShowStopMessage(this, QStringLiteral("Memory allocation error    "));
        return;
    }
    const uint32_t caret = m_wndHex.m_nCaret;
    if (caret != kNoIndex && caret < m_nSize) {
        // With 5 bytes, the caret on index 1 and 3 to add, the 3 bytes from index 2 move to index
        // 5, and indexes 2 to 4 become zero. The ranges can overlap, hence memmove. With the caret
        // on the last byte nothing moves and the zeros go to the end.
        std::memmove(grown + caret + 1 + count, grown + caret + 1, m_nSize - caret - 1);
        std::memset(grown + caret + 1, 0, count);
    } else {
        std::memset(grown + m_nSize, 0, count);
    }
    m_pData = grown;
    m_nSize = newSize;
    m_wndHex.SetData(m_pData, m_nSize, false);
    UpdateAfterWindowChange();
}

void MCDlgHexEditor::OnBnClickedAddBytes()
{
    MCDlgAddBytes ask(this);
    // Cancel changes nothing, and a count of 0 is turned away by AddBytes.
    if (RunModalDialog(ask) == IDOK)
        AddBytes(ask.m_nBytes);
    m_wndHex.setFocus();
}

void MCDlgHexEditor::OnBnClickedDelete()
{
    // The window removes the bytes from the shared block, so the dialog's pointer and size are out
    // of date until they are taken back in the next call.
    m_wndHex.DeleteSelection();
    TakeBackFromWindow();
    UpdateAfterWindowChange();
}

void MCDlgHexEditor::OnBnClickedReload()
{
    m_wndHex.Reload();
    TakeBackFromWindow();
    UpdateAfterWindowChange();
}

// QSaveFile collects the data in a temporary file and replaces the target only on commit, so a
// failed or short write leaves an existing file as it was. Without data the result is an empty
// file.
bool MCDlgHexEditor::SaveBytesTo(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (m_pData && m_nSize > 0 && file.write(reinterpret_cast<const char*>(m_pData), qint64(m_nSize)) != qint64(m_nSize)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void MCDlgHexEditor::OnBnClickedExportToFile()
{
    if (!m_pData || m_nSize == 0) {
        ShowStopMessage(this, QStringLiteral("There are no data for writing!    "));
        return;
    }
    // An empty path means that the prompt was cancelled, which is no error and brings no message.
    const QString path = Prompter().SaveFileName(this, QStringLiteral("Binary Files (*.bin)|*.bin||"), QStringLiteral("Tag Data.bin"));
    if (path.isEmpty())
        return;
    if (!SaveBytesTo(path))
        ShowStopMessage(this, QStringLiteral("The file could not be created    "));
}

void MCDlgHexEditor::OnBnClickedLoadFromFile()
{
    const QString path = Prompter().OpenFileName(this, QStringLiteral("All Files (*.*)|*.*||"), QString());
    if (path.isEmpty()) {
        m_wndHex.setFocus();
        return;
    }
    QFile file;
    // The file is opened before the old bytes are dropped, so one that cannot be opened leaves the
    // editor's contents alone.
    if (!platform::OpenRegularFile(path, file)) {
        ShowStopMessage(this, QStringLiteral("The file could not be read!    "));
        m_wndHex.setFocus();
        return;
    }
    // The old bytes go first; the window never shows a released block.
    m_wndHex.SetData(nullptr, 0, false);
    // From here on the old bytes are gone, and a failed allocation or read leaves the editor
    // empty.
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    const qint64 size = file.size();
    // Sizes are held in 32 bits, so up to 4294967295 bytes can be loaded; a larger file gets the
    // memory message. An empty file matches neither branch and leaves the editor empty without a
    // message.
    if (size > 0 && size <= qint64(std::numeric_limits<uint32_t>::max())) {
        auto* block = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
        if (!block) {
            ShowStopMessage(this, QStringLiteral("Memory allocation error    "));
        } else if (file.read(reinterpret_cast<char*>(block), size) != size) {
            // The block is not yet in a member, so it has to be released here.
            std::free(block);
            ShowStopMessage(this, QStringLiteral("The file could not be read!    "));
        } else {
            m_pData = block;
            m_nSize = uint32_t(size);
            m_wndHex.SetData(m_pData, m_nSize, true);
            TakeBackFromWindow();
            EnableEditButtons(m_pData != nullptr);
        }
    } else if (size > 0) {
        ShowStopMessage(this, QStringLiteral("Memory allocation error    "));
    }
    ShowSize();
    Button(kExportId)->setEnabled(m_nSize != 0);
    m_wndHex.update();
    m_wndHex.setFocus();
}

void MCDlgHexEditor::OnBnClickedCalculator()
{
    // Tries the programs in this order and stops at the first that is found and starts. It runs
    // detached and so outlives the dialog; if none starts, only the focus changes.
    for (const char* program : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!found.isEmpty() && QProcess::startDetached(found, {}))
            break;
    }
    m_wndHex.setFocus();
}

void MCDlgHexEditor::OnHexSelectionChanged()
{
    const QString readings[] = {
        m_wndHex.GetCharAtCaret(),        m_wndHex.GetSignedByteAtCaret(),  m_wndHex.GetUnsignedByteAtCaret(),
        m_wndHex.GetSignedShortAtCaret(), m_wndHex.GetUnsignedShortAtCaret(), m_wndHex.GetLongAtCaret(),
        m_wndHex.GetUnsignedLongAtCaret(), m_wndHex.GetFloatAtCaret(),     m_wndHex.GetDoubleAtCaret(),
        m_wndHex.GetStringAtCaret(),      QString(),                        QString(),
        m_wndHex.GetCaretPosition(),
    };
    // Stops at the shorter of the list and the array, so a call before InitValueList has added the
    // rows does nothing.
    for (int row = 0; row < m_pValueList->topLevelItemCount() && row < int(std::size(readings)); ++row)
        m_pValueList->topLevelItem(row)->setText(1, readings[row]);
}

void MCDlgHexEditor::AddToRecentList(const QString& path)
{
    m_Recent.Add(path);
}

// Refills the combo box as well, so that the removed path can no longer be picked there.
void MCDlgHexEditor::RemoveFromRecentList(const QString& path)
{
    m_Recent.Remove(path);
    m_Recent.FillCombo(*m_pFileCombo);
}

// Loads the file named in the combo box, not one passed in, so the box must hold the path first.
// The old bytes are dropped before anything is checked; each early return therefore leaves a null
// block and size 0, and notLoaded brings the display in line with that.
void MCDlgHexEditor::OnLoadData()
{
    m_wndHex.SetData(nullptr, 0, true);
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    m_strFilePath = m_pFileCombo->CurrentPath();
    auto notLoaded = [this] {
        ShowSize();
        m_wndHex.update();
    };
    if (m_strFilePath.isEmpty()) {
        Button(kAddBytesId)->setEnabled(false);
        EnableEditButtons(false);
        notLoaded();
        return;
    }
    const QFileInfo info(m_strFilePath);
    // A folder counts as not found too. The path also leaves the recent list.
    if (!info.exists() || !info.isFile()) {
        ShowStopMessage(this, QStringLiteral("The file could not be found    "));
        RemoveFromRecentList(m_strFilePath);
        EnableEditButtons(false);
        notLoaded();
        return;
    }
    QFile file;
    if (!platform::OpenRegularFile(m_strFilePath, file)) {
        EnableEditButtons(false);
        notLoaded();
        return;
    }
    const qint64 size = file.size();
    // An empty file is accepted as a starting point: it joins the recent list, and in an editable
    // dialog bytes can be added to it.
    if (size == 0) {
        ShowStopMessage(this, QStringLiteral("The file does not contain data    "));
        AddToRecentList(m_strFilePath);
        Button(kAddBytesId)->setEnabled(m_bEditable == 1);
        EnableEditButtons(true);
        notLoaded();
        return;
    }
    // A file too large for a 32-bit size gives null without an allocation and so shares the
    // message for a failed one.
    auto* block = size <= qint64(std::numeric_limits<uint32_t>::max()) ? static_cast<uint8_t*>(std::calloc(size_t(size), 1)) : nullptr;
    if (!block) {
        ShowStopMessage(this, QStringLiteral("Memory allocation error    "));
        EnableEditButtons(false);
        notLoaded();
        return;
    }
    {
        // The inner braces limit the wait cursor to the read itself.
        const CWaitCursor wait;
        if (file.read(reinterpret_cast<char*>(block), size) != size) {
            std::free(block);
            EnableEditButtons(false);
            notLoaded();
            return;
        }
    }
    // Reached only once the whole file has been read, so a path that failed to load is not added.
    AddToRecentList(m_strFilePath);
    m_pData = block;
    m_nSize = uint32_t(size);
    m_wndHex.SetData(m_pData, m_nSize, true);
    TakeBackFromWindow();
    Button(kAddBytesId)->setEnabled(m_bEditable == 1);
    EnableEditButtons(m_nSize != 0);
    ShowSize();
    m_wndHex.update();
}

void MCDlgHexEditor::OnBnClickedBrowse()
{
    const QString path = Prompter().OpenFileName(this, QStringLiteral("All Files (*.*)|*.*||"), m_strFilePath);
    if (!path.isEmpty()) {
        m_strFilePath = path;
        // A path already in the box is selected again instead of being added twice. It must be the
        // current entry before OnLoadData, which takes the path from the box.
        int index = m_pFileCombo->FindPath(path);
        if (index < 0)
            index = m_pFileCombo->AddPath(path);
        m_pFileCombo->setCurrentIndex(index);
        OnLoadData();
    }
    m_wndHex.setFocus();
}

// Asks about saving only in file mode with a path chosen. Answering No still closes the dialog,
// without writing. In tag data mode nothing is written here.
void MCDlgHexEditor::accept()
{
    if (!m_bTagDataMode && !m_strFilePath.isEmpty() &&
        Prompter().MessageBox(this, QStringLiteral("Do you want to save the file?    "), MessageIcon::Question,
                              MessageButtons::YesNo) == IDYES) {
        // A failed save says so and keeps the dialog open with the edited bytes.
        if (!SaveBytesTo(m_strFilePath)) {
            ShowStopMessage(this, QStringLiteral("The file could not be created    "));
            return;
        }
    }
    MCInitDialog::accept();
}

MCDlgAddBytes::MCDlgAddBytes(QWidget* parent) : MCInitDialog(parent)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Add Bytes"), 186, 75);
    auto* frame = layout.Add<QFrame>(0, 7, 7, 172, 42);
    frame->setFrameShape(QFrame::Box);
    layout.Add<QLabel>(0, 13, 12, 157, 8, QStringLiteral("Number of bytes"));
    m_pCount = layout.Add<QLineEdit>(kCountId, 13, 26, 106, 14);
    auto* ok = layout.Add<QPushButton>(IDOK, 76, 54, 50, 14, QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, 129, 54, 50, 14, QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Offers the current count fully selected, so that typing replaces it.
bool MCDlgAddBytes::OnInitDialog()
{
    m_pCount->setText(QString::number(m_nBytes));
    m_pCount->selectAll();
    m_pCount->setFocus();
    return true;
}

// The count is stored only when the entry can be read as an unsigned number; otherwise the dialog
// stays open and the old value remains. The caller reads it from the dialog object after IDOK.
void MCDlgAddBytes::accept()
{
    unsigned count = 0;
    if (!DataEntry::ReadUnsigned(m_pCount, count))
        return;
    m_nBytes = count;
    MCInitDialog::accept();
}
