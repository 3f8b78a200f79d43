/*
 * Reads DICOMDIR files and hands the series they list to the document behind g_pDocument. Whatever
 * opens several series at once turns the tree into a list of positions with ListPositions and
 * walks it in OpenSeriesWithProgress; a single series goes straight to OpenSeriesFromDicomDir
 * without the box. CDicomDirOpenAll can do the reading on a thread that fills the tree, the memory
 * reserve and the prefetch, so Open joins that thread before it touches any of them. The two
 * folder searches recurse through sub-folders and stop at the first match.
 */
#include "app/DicomDirOpen.h"

#include "app/DocumentOpener.h"
#include "app/MainFrame.h"
#include "app/OpenCommands.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "dialogs/CDlgOpenDICOMDIR.h"
#include "dialogs/OpenSeriesProgress.h"
#include "ui/WaitCursor.h"
#include "ui/MCPrompter.h"
#include "pixel/DicomFile.h"
#include "pixel/FrameBufferPool.h"
#include "platform/FolderScan.h"
#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"
#include "series/FilePrefetch.h"
#include "series/SeriesFileRead.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kDicomDir = QStringLiteral("DICOMDIR");

// The trailing slash is kept, so a file name can be appended directly: "/cd/DICOMDIR" gives
// "/cd/", and a path without a slash gives an empty string.
QString FolderOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Null while there is no document, in which case the boxes get no parent.
QWidget* MainWindow()
{
    return g_pDocument ? g_pDocument->m_pMainFrame : nullptr;
}

// Opens the series one by one behind the progress box. The box pumps messages, so commands
// may run between series: the document defers closes until the loop ends, and nothing of the
// document is held across a pump (the tree is the caller's own).
void OpenSeriesWithProgress(const CDicomDir& dicomDir, const std::vector<DicomDirPosition>& list,
                            CFilePrefetch* prefetch = nullptr)
{
    if (!g_pDocument)
        return;
    // Declared before the box, so it is destroyed after it and covers the whole life of the box.
    COrvekDicomDoc::PumpScope pumping(*g_pDocument);
    auto box = std::make_unique<MCDlgOpenSeriesProgress>(MainWindow());
    box->show();
    box->SetText(QStringLiteral("Counting series..."));
    const int count = int(list.size());
    box->SetRange(0, count);
    box->SetPosition(0);
    // Cancel is looked at only between series, so a series whose opening has begun is not
    // interrupted here. The position and text count from 1 while n counts from 0.
    for (int n = 0; n < count && !box->m_bCancel; ++n) {
        box->SetPosition(n + 1);
        box->SetText(QString::asprintf("Opening series %d from %d...", n + 1, count));
        // Looked up again on each pass, because commands run by the pump may have changed it since
        // the last series.
        if (!g_pDocument)
            break;
        const DicomDirPosition& at = list[size_t(n)];
        g_pDocument->OpenSeriesFromDicomDir(dicomDir, at.patient, at.study, at.series, prefetch);
    }
}

// The files of the listed series that are large enough for their load to take its frame
// images from a pool, in load order, and their bytes: about what their native frames take
// decoded.
struct PooledLoadFiles {
    QStringList paths;
    uint64_t bytes = 0;
};

// The threshold applies to each series on its own, not to the sum: many small series together
// still give an empty result. The sizes are those of the files on disk, so nothing is decoded to
// get the estimate.
PooledLoadFiles FindPooledLoadFiles(const CDicomDir& dicomDir, const std::vector<DicomDirPosition>& list)
{
    PooledLoadFiles pooled;
    const QString folder = FileSetFolder(dicomDir.GetBaseFolder());
    for (const DicomDirPosition& at : list) {
        const CDicomDirSeries* series = dicomDir.GetSeries(uint32_t(at.patient), uint32_t(at.study), uint32_t(at.series));
        if (!series)
            continue;
        const QStringList paths = ResolveDistinctFiles(folder, *series);
        // Empty paths add nothing to the size, and the clamp to 0 keeps a negative size from
        // wrapping round to a huge unsigned number.
        uint64_t bytes = 0;
        for (const QString& path : paths)
            if (!path.isEmpty())
                bytes += uint64_t(std::max<qint64>(0, QFileInfo(path).size()));
        if (bytes >= FrameBufferPool::kPooledLoadBytes) {
            pooled.paths += paths;
            pooled.bytes += bytes;
        }
    }
    return pooled;
}

} // namespace

CDicomDirOpenAll::CDicomDirOpenAll(const QString& folder, const QString& fileName, bool readAhead)
    : m_pDicomDir(std::make_unique<CDicomDir>())
{
    // On this path the reserve and the prefetch stay null, so Open later passes a null prefetch to
    // the loads.
    if (!readAhead) {
        CWaitCursor wait;
        m_pDicomDir->ReadDicomDir(folder, fileName);
        return;
    }
    // The tree, the reserve and the prefetch are this thread's until Open joins it.
    m_ReadAhead = std::thread([this, folder, fileName] {
        // The folder and file name are captured by value, since the thread may still be running
        // when the constructor's arguments are gone.
        m_pDicomDir->ReadDicomDir(folder, fileName);
        const PooledLoadFiles pooled = FindPooledLoadFiles(*m_pDicomDir, m_pDicomDir->ListPositions(true));
        // Without a large series the thread ends here with only the tree filled in, and Open works
        // as it does without reading ahead.
        if (pooled.paths.isEmpty())
            return;
        m_pReserve = std::make_unique<FrameBufferReserve>(pooled.bytes);
        m_pPrefetch = std::make_unique<CFilePrefetch>(pooled.paths, NativeLoadThreads());
    });
}

CDicomDirOpenAll::~CDicomDirOpenAll()
{
    // The thread writes to the members through this, so it has to end before they are destroyed.
    // Destroying a std::thread that is still joinable would also terminate the program.
    JoinReadAhead();
    m_pPrefetch.reset();  // before the reserve: its pool may be carving the reserve's blocks
}

void CDicomDirOpenAll::JoinReadAhead()
{
    // False when no thread was started or it was joined before, so both Open and the destructor
    // can call this.
    if (m_ReadAhead.joinable()) {
        CWaitCursor wait;
        m_ReadAhead.join();
    }
}

void CDicomDirOpenAll::Open()
{
    // The flag is set before the work starts, so a second call returns at once, even one made
    // while the progress box pumps messages.
    if (std::exchange(m_bOpened, true))
        return;
    // Has to come before ListPositions, which would otherwise read the tree while the thread is
    // still building it.
    JoinReadAhead();
    OpenSeriesWithProgress(*m_pDicomDir, m_pDicomDir->ListPositions(true), m_pPrefetch.get());
    // What no load took goes back before anything else runs.
    m_pPrefetch.reset();
    m_pReserve.reset();
    if (g_pDocument)
        g_pDocument->BuildMprVolumes(false);
}

bool IsDicomDirName(const QString& path)
{
    return QFileInfo(path).fileName().compare(kDicomDir, Qt::CaseInsensitive) == 0;
}

void OpenDicomDir(const QString& path, bool openAll)
{
    const QString folder = FolderOf(path);
    // A path to some other file stands for its folder: "/cd/IMG1" opens "/cd/DICOMDIR", while
    // "/cd/dicomdir" is read under exactly that name.
    if (openAll) {
        // The file by its own name: names differ by case on Linux, and a "dicomdir" was chosen.
        CDicomDirOpenAll(folder, IsDicomDirName(path) ? QFileInfo(path).fileName() : kDicomDir, false).Open();
        return;
    }
    bool valid = false;
    auto file = std::make_unique<CDicomFile>();
    {
        CWaitCursor wait;
        // A file that loads but is of another kind is refused with the same message. The block
        // ends the wait cursor before the message box appears.
        valid = file->LoadDicomDir(path) && file->m_nFileKind == 3;
    }
    if (!valid) {
        ShowStopMessage(MainWindow(), QStringLiteral("Invalid DICOMDIR File    "));
        return;
    }
    if (!g_pDocument)
        return;
    CDocumentOpener opener(*g_pDocument, MainWindow());
    {
        // The dialog gets a plain pointer to the file and a reference to the opener; both are
        // declared outside this block and so outlive it.
        CDlgOpenDICOMDIR dialog(folder, file.get(), opener, MainWindow());
        dialog.m_strTemplatePath = g_pOptions ? DicomDirTemplatePath(*g_pOptions) : QString();
        dialog.DoModal();
        const CWaitCursor wait;  // the tree is freed with the dialog
    }
    g_pDocument->BuildMprVolumes(false);
}

void OpenFirstDicomDirSeries(const QString& folder)
{
    if (!g_pDocument)
        return;
    CDicomDir dicomDir;
    {
        CWaitCursor wait;
        dicomDir.ReadDicomDir(platform::AsFolderPath(folder), kDicomDir);
    }
    g_pDocument->OpenSeriesFromDicomDir(dicomDir, 0, 0, 0);
}

bool OpenDicomDirsInFolder(const QString& folder, bool recursive)
{
    const QString base = platform::AsFolderPath(folder);
    if (folder == QLatin1String(".") || folder == QLatin1String("..") || !platform::IsFolder(base))
        return false;
    // Entries are taken in listing order, so a sub-folder listed before the DICOMDIR of this
    // folder is searched first. FindDicomDirOnDrive differs in that it looks at all the files
    // before entering a sub-folder.
    for (const platform::FolderEntry& entry : platform::ReadFolderEntries(base)) {
        if (entry.isFolder) {
            if (recursive && OpenDicomDirsInFolder(base + entry.name, true))
                return true;
        } else if (entry.name.compare(kDicomDir, Qt::CaseInsensitive) == 0) {
            CDicomDir dicomDir;
            {
                CWaitCursor wait;
                dicomDir.ReadDicomDir(base, entry.name);
            }
            OpenSeriesWithProgress(dicomDir, dicomDir.ListPositions(true));
            // True means that a DICOMDIR was found, however many of its series were opened.
            return true;
        }
    }
    return false;
}

bool FindDicomDirOnDrive(const QString& folder, bool recursive, QString& path)
{
    const QString base = platform::AsFolderPath(folder);
    if (folder == QLatin1String(".") || folder == QLatin1String("..") || !platform::IsFolder(base))
        return false;
    const std::vector<platform::FolderEntry> entries = platform::ReadFolderEntries(base);
    // The first pass looks at files only, so a DICOMDIR in this folder wins over one deeper down.
    // The path is written only on a match and is otherwise left as the caller set it.
    for (const platform::FolderEntry& entry : entries) {
        if (!entry.isFolder && entry.name.compare(kDicomDir, Qt::CaseInsensitive) == 0) {
            path = base + entry.name;
            return true;
        }
    }
    if (recursive)
        for (const platform::FolderEntry& entry : entries)
            if (entry.isFolder && FindDicomDirOnDrive(base + entry.name, true, path))
                return true;
    return false;
}

void OpenDicomDirStudyByOrdinal(const CDicomDir& dicomDir, int n)
{
    // A negative ordinal opens nothing; it is stopped here and never reaches ListPositions.
    if (n >= 0)
        OpenSeriesWithProgress(dicomDir, dicomDir.ListPositions(true, n));
}

void OpenDicomDirSeriesByOrdinal(const CDicomDir& dicomDir, int n)
{
    const std::vector<DicomDirPosition> list = dicomDir.ListPositions(true);
    // The ordinal counts from 0: with three series in the list, 0 to 2 open one and 3 does
    // nothing.
    if (g_pDocument && n >= 0 && n < int(list.size()))
        g_pDocument->OpenSeriesFromDicomDir(dicomDir, list[size_t(n)].patient, list[size_t(n)].study, list[size_t(n)].series);
}
