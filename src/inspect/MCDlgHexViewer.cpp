/*
 * Opens a DICOM file the user picks, giving its stored bytes to the hexadecimal window and its
 * parsed data set to the element tree, both run by the base class. A path comes from the prompter
 * or the combo box and ends in OpenFile, which empties the dialog, parses the file, makes the
 * thumbnails, reads the bytes and builds the tree last. m_strRecent holds the recent paths in slot
 * order, and the combo box and the profile section follow it. A failure goes through FailOpen,
 * which can also drop the path from that list.
 */
#include "inspect/MCDlgHexViewer.h"

#include "platform/RegularFile.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"
#include "ui/WaitCursor.h"
#include "pixel/DicomFile.h"
#include "pixel/HexTagTree.h"
#include "pixel/MCImage.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdlib>
#include <new>

namespace {

// Slots count from 0 and keys from 1: slot 0 is "URL1", slot 7 is "URL8".
QString SlotKey(int slot)
{
    return QString::asprintf("URL%d", slot + 1);
}

} // namespace

const QString& MCDlgHexViewer::RecentSection()
{
    static const QString section = QStringLiteral("Recent DICOM HEX File");
    return section;
}

MCDlgHexViewer::MCDlgHexViewer(QWidget* parent) : MCHexViewerBase(parent, kHelpContext)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("DICOM Hexadecimal Viewer"), 514, 350);
    layout.Add<QLabel>(33098, 13, 13, 18, 8, QStringLiteral("File : "));
    m_pFileList = layout.Add<QComboBox>(kFileListId, 36, 11, 276, 14);
    m_pFileList->setEditable(false);
    auto* browse = layout.Add<QPushButton>(kBrowseId, 316, 10, 50, 15, QStringLiteral("Browse..."));
    browse->setAutoDefault(false);
    auto* fileFrame = layout.Add<QFrame>(0, 7, 7, 500, 22);
    fileFrame->setFrameShape(QFrame::Box);
    fileFrame->lower();
    BuildSharedControls(layout, QRect(7, 31, 154, 273), QRect(166, 31, 233, 97), QRect(404, 31, 103, 97),
                        QRect(166, 131, 341, 194), QRect(7, 307, 156, 18), QRect(13, 312, 120, 8),
                        QRect(404, 329, 50, 14), QRect(457, 329, 50, 14));
    connect(browse, &QPushButton::clicked, this, &MCDlgHexViewer::Browse);
    connect(m_pFileList, &QComboBox::activated, this, &MCDlgHexViewer::OnSelChangeFile);
    // Needs BuildSharedControls to have run, as do the property rows set up next.
    m_wndHex.installEventFilter(this);
    InitPropertyList();
    ReadRecentFiles();
    FillFileList();
}

// m_pFile is destroyed before the base destructor runs, so clearing the tree there would come too
// late for the node pointers into the data set.
MCDlgHexViewer::~MCDlgHexViewer()
{
    BuildTagTree(nullptr, QString()); // the tree points into the file: it goes first
}

bool MCDlgHexViewer::eventFilter(QObject* watched, QEvent* event)
{
    // The movement keys go to the window and end there (it ignores them while read-only),
    // so they never move the dialog's focus.
    if (watched == &m_wndHex && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // True ends the event here, before the window's own key handler.
            return true;
        default:
            break;
        }
    }
    return MCHexViewerBase::eventFilter(watched, event);
}

void MCDlgHexViewer::ReadRecentFiles()
{
    for (int slot = 0; slot < kRecentSlots; ++slot)
        m_strRecent[size_t(slot)] = AppServices().GetProfileString(RecentSection(), SlotKey(slot), QString());
}

// A slot emptied by RemoveFromRecentList holds a null string; it is written as an empty, non-null
// one.
void MCDlgHexViewer::WriteRecentFiles()
{
    for (int slot = 0; slot < kRecentSlots; ++slot)
        AppServices().WriteProfileString(RecentSection(), SlotKey(slot), m_strRecent[size_t(slot)].isNull()
                                                                             ? QStringLiteral("")
                                                                             : m_strRecent[size_t(slot)]);
}

void MCDlgHexViewer::FillFileList()
{
    m_pFileList->clear();
    for (const QString& path : m_strRecent)
        if (!path.isEmpty())
            m_pFileList->addItem(path);
    // Adding to an empty combo box selects its first item, so the selection is taken off again.
    // The combo box is connected by activated, which fires for user choices only, so index changes
    // made in code open nothing.
    m_pFileList->setCurrentIndex(-1);
}

void MCDlgHexViewer::Browse()
{
    const QString path = Prompter().OpenFileName(this, QStringLiteral("All Files (*.*)|*.*||"), QString());
    if (!path.isEmpty())
        OpenAndAddToRecentList(path);
}

void MCDlgHexViewer::OpenAndAddToRecentList(const QString& path)
{
    // Paths are compared exactly: on this system /x/A.dcm and /x/a.dcm are two files.
    for (int slot = 0; slot < kRecentSlots; ++slot) {
        if (m_strRecent[size_t(slot)] == path) {
            // The index is set before OpenFile because a failed open refills the list and leaves
            // nothing selected.
            m_pFileList->setCurrentIndex(m_pFileList->findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive));
            OpenFile(path);
            return;
        }
    }
    for (int slot = 0; slot < kRecentSlots; ++slot) {
        if (m_strRecent[size_t(slot)].isEmpty()) {
            m_strRecent[size_t(slot)] = path;
            AppServices().WriteProfileString(RecentSection(), SlotKey(slot), path);
            // The first empty slot has only filled slots before it, so the slot number is also the
            // position in the combo box, which skips empty slots.
            m_pFileList->insertItem(slot, path);
            m_pFileList->setCurrentIndex(slot);
            OpenFile(path);
            return;
        }
    }
    // With all eight slots filled the oldest path drops out: the path of slot 1 moves to slot 0,
    // that of slot 7 to slot 6, and the new one takes slot 7.
    for (int slot = 0; slot + 1 < kRecentSlots; ++slot)
        m_strRecent[size_t(slot)] = m_strRecent[size_t(slot) + 1];
    m_strRecent[kRecentSlots - 1] = path;
    WriteRecentFiles();
    FillFileList();
    m_pFileList->setCurrentIndex(kRecentSlots - 1);
    OpenFile(path);
}

void MCDlgHexViewer::RemoveFromRecentList(const QString& path)
{
    for (int slot = 0; slot < kRecentSlots; ++slot) {
        if (m_strRecent[size_t(slot)] != path)
            continue;
        // Closes the gap so that the filled slots stay together at the front: removing B from A,
        // B, C leaves A, C.
        for (int later = slot; later + 1 < kRecentSlots; ++later)
            m_strRecent[size_t(later)] = m_strRecent[size_t(later) + 1];
        m_strRecent[kRecentSlots - 1].clear();
    }
    WriteRecentFiles();
    FillFileList();
}

void MCDlgHexViewer::OnSelChangeFile(int index)
{
    if (index < 0)
        return;
    OpenFile(m_pFileList->itemText(index));
    Tree()->setFocus();
}

// Expects OpenFile to have released the previous file already; it shows the message, then repaints
// the emptied window. An empty message shows no box.
void MCDlgHexViewer::FailOpen(const QString& message, const QString& path, bool removeFromRecent)
{
    if (!message.isEmpty())
        ShowStopMessage(this, message);
    m_wndHex.update();
    SetSizeText(0);
    BuildTagTree(nullptr, QString());
    if (removeFromRecent)
        RemoveFromRecentList(path);
}

void MCDlgHexViewer::OpenFile(const QString& path)
{
    const CWaitCursor wait;
    // The tree goes before m_pFile because its nodes point into the data set. ReleaseShown also
    // takes the old bytes from the window before freeing them.
    BuildTagTree(nullptr, QString());
    ReleaseShown();
    m_pFile.reset();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        FailOpen(QStringLiteral("The file was not found    "), path, true);
        return;
    }
    m_pFile.reset(new (std::nothrow) CDicomFile());
    if (!m_pFile) {
        FailOpen(QStringLiteral("Memory allocation error    "), path, false);
        return;
    }
    if (!m_pFile->Load(path, false)) {
        m_pFile.reset();
        FailOpen(QStringLiteral("Invalid DICOM file    "), path, true);
        return;
    }
    // Has to follow ReleaseShown, which clears the thumbnails, and precede BuildTagTree, which
    // passes their number on to the tag tree.
    MakeThumbnails(*m_pFile, false);
    CHexTagTree::AddFrameEntries(*m_pFile);

    QFile raw;
    if (!platform::OpenRegularFile(path, raw)) {
        m_pFile.reset();
        FailOpen(QStringLiteral("Invalid DICOM file    "), path, true);
        return;
    }
    const qint64 length = raw.size();
    if (length <= 0) {
        m_pFile.reset();
        FailOpen(QStringLiteral("The file does not contain data    "), path, true);
        return;
    }
    // m_nFileSize has 32 bits, so a longer file takes the same path as a failed allocation. The
    // block must come from the malloc family because the base class releases it with std::free.
    auto* bytes = length <= 0xFFFFFFFFll ? static_cast<uint8_t*>(std::calloc(size_t(length), 1)) : nullptr;
    if (!bytes) {
        m_pFile.reset();
        FailOpen(QStringLiteral("Memory allocation error    "), path, true);
        return;
    }
    qint64 got = 0;
    // A read may return fewer bytes than asked for, so it repeats until the length is reached or
    // nothing more comes.
    while (got < length) {
        const qint64 read = raw.read(reinterpret_cast<char*>(bytes) + got, length - got);
        if (read <= 0)
            break;
        got += read;
    }
    // From here the base class owns the block.
    m_pFileData = bytes;
    m_nFileSize = uint32_t(length);
    ShowBytes();
    BuildTagTree(m_pFile.get(), path);
}
