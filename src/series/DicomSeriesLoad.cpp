// The ways a series is filled: from a list of files (a folder or DICOMDIR series), from one file
// on disk or in memory, from a picture, and from reformatted slices; and its scout series.
#include "series/DicomSeries.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/UidGenerator.h"
#include "pixel/FrameBufferPool.h"
#include "pixel/MCImage.h"
#include "series/DicomDirFiles.h"
#include "series/FilePrefetch.h"
#include "series/SeriesFileRead.h"
#include "series/SeriesHooks.h"

#include <QFileInfo>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <strings.h>
#include <thread>
#include <unordered_map>

namespace {

// Files loaded at once between two pumps of a list load: four a core, so one slow file holds
// the others back little, few enough that the bytes in flight stay small beside the decoded
// series.
size_t LoadBatchSize()
{
    return std::max<size_t>(4, 4 * size_t(std::thread::hardware_concurrency()));
}

bool IsNativeFile(const CDicomFile& file)
{
    return strcasecmp(file.CompressionName, "NONE") == 0;
}

QString InstanceNumberText(const CDicomFile& file)
{
    const CDicomTag* element = file.FindTag(0x0020, 0x0013);
    return element && element->m_Data.m_pValue ? element->FormatTagValue(QString()).trimmed() : QString();
}

// The leading integer of the text, 0 when it has none.
int LeadingInteger(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    int value = 0;
    std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    return value;
}

} // namespace

bool ContainsLocalizerWord(const QString& text)
{
    const QString lower = text.toLower();
    for (const char* word : {"localizer", "scout", "scanogram", "topogram"})
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

namespace {

// --- Common steps

// The size and window every on-demand frame of the file takes: those of its first frame,
// decoded once and dropped again when each frame will decode its own image.
std::optional<FrameSizeAndWindow> TakeFirstFrameSizeAndWindow(CDicomFile& file)
{
    if (!file.m_bOnDemand)
        return SizeAndWindowOf(file.GetFrameImage(0));
    const std::unique_ptr<MCImage> first = file.TakeFrameImage(0);
    return SizeAndWindowOf(first.get());
}

} // namespace

// The header copy (made here unless given) and one frame per frame of file p. False when a
// frame cannot be made.
bool CDicomSeries::AppendFrames(size_t fileIndex, std::unique_ptr<CDicomHeader> headerCopy)
{
    if (m_bOnDemand)
        return AppendOnDemandFrames(fileIndex, TakeFirstFrameSizeAndWindow(*m_Files[fileIndex]), std::move(headerCopy));
    CDicomFile* file = m_Files[fileIndex].get();
    CDicomHeader* snapshot = AppendHeaderCopy(*file, std::move(headerCopy));
    for (uint32_t k = 0; k < file->m_nFrames; ++k) {
        std::unique_ptr<MCImage> image = file->TakeFrameImage(k);
        if (!image)
            continue;  // a frame that does not decode is left out
        m_Frames.push_back(std::make_unique<CDicomFrame>(file, int32_t(fileIndex), snapshot, image.get(), int32_t(k), false));
        image.release();  // the frame owns it now
    }
    BuildFrameList();
    return true;
}

bool CDicomSeries::AppendOnDemandFrames(size_t fileIndex, const std::optional<FrameSizeAndWindow>& shape,
                                        std::unique_ptr<CDicomHeader> headerCopy)
{
    CDicomFile* file = m_Files[fileIndex].get();
    CDicomHeader* snapshot = AppendHeaderCopy(*file, std::move(headerCopy));
    for (uint32_t k = 0; k < file->m_nFrames; ++k)
        m_Frames.push_back(std::make_unique<CDicomFrame>(file, int32_t(fileIndex), snapshot, shape, int32_t(k)));
    BuildFrameList();
    return true;
}

CDicomHeader* CDicomSeries::AppendHeaderCopy(const CDicomFile& file, std::unique_ptr<CDicomHeader> copy)
{
    m_HeaderCopies.push_back(copy ? std::move(copy) : HeaderCopyOf(file));
    return m_HeaderCopies.back().get();
}

void CDicomSeries::BuildFrameList()
{
    std::vector<CDicomFrame*> frames;
    frames.reserve(m_Frames.size());
    for (const auto& frame : m_Frames)
        frames.push_back(frame.get());
    m_FrameList.Build(frames);
}

void CDicomSeries::SetMeasurementUnit()
{
    if (HasPixelSpacing())
        m_nMeasurementUnit = 1;
    else if (HasUltrasoundRegions())
        m_nMeasurementUnit = 3;
}

void CDicomSeries::BuildThumbnail()
{
    CDicomFrame* frame = GetFrame(0);
    if (!frame)
        return;
    if (!frame->GetDisplayBitmap()) {
        frame->BuildDisplayBitmap();
        if (GetSeriesHooks().overlayLayerOn())
            frame->BuildBitmapWithOverlays(frame->m_nFrameNumber, GetSeriesHooks().overlayColour());
    }
    if (const QImage* bitmap = frame->GetDisplayBitmap())
        m_pThumbnail = std::make_unique<QImage>(bitmap->copy());
}

void CDicomSeries::ReadOrientationLabels()
{
    if (!m_Files.empty())
        m_Files[0]->GetOrientationLabels(m_strLeft, m_strRight, m_strTop, m_strBottom);
}

// --- Loading

bool CDicomSeries::LoadFromDicomDir(int patient, int study, int series, CFilePrefetch* prefetch)
{
    if (patient < 0 || study < 0 || series < 0 || !m_DicomDir.SelectSeries(uint32_t(patient), uint32_t(study), uint32_t(series)))
        return false;
    CDicomDirSeries* record = m_DicomDir.GetCurrentSeries();
    if (!record)
        return false;
    m_strFolder = FileSetFolder(m_DicomDir.GetBaseFolder());
    const QStringList paths = ResolveDistinctFiles(m_strFolder, *record);
    if (std::all_of(paths.begin(), paths.end(), [](const QString& path) { return path.isEmpty(); }))
        return false;
    const bool loaded = LoadPaths(paths, [record](int k, CDicomFile& file) {
        if (record->GetFrameOfReferenceUid().isEmpty())
            record->SetFrameOfReferenceUid(file.GetFrameOfReferenceUid());
        if (record->GetImageType(uint32_t(k)).isEmpty())
            record->SetImageType(uint32_t(k), file.GetImageType());
    }, prefetch);
    if (!loaded)
        return false;
    m_nDicomDirPatient = patient;
    m_nDicomDirStudy = study;
    m_nDicomDirSeries = series;
    FindScoutSeries(record);
    BuildThumbnail();
    SetUnitFromCurrentFile();
    return true;
}

bool CDicomSeries::LoadFiles(const QStringList& paths)
{
    if (!LoadPaths(paths, [](int, CDicomFile&) {}))
        return false;
    BuildThumbnail();
    SetUnitFromCurrentFile();
    return true;
}

// Files are read and decoded a batch at a time on the scheduler's threads, each into its own
// slot, and taken in list order: the files, their order and their frames are those of reading
// them one after another. Between batches the pump serves waiting events (user input held
// back). Decoded files drop their pixel data once every frame has an image, so a whole load
// holds little more than the decoded series. Each file's header copy is made in its slot too,
// and, on demand, its first frame is decoded there for the size and window of its frames and
// dropped.
bool CDicomSeries::LoadPaths(const QStringList& paths, const std::function<void(int, CDicomFile&)>& loaded,
                             CFilePrefetch* prefetch)
{
    // The series is left alone unless some regular file exists; each path is checked again in
    // its slot, so only the first such file is looked for here.
    if (std::none_of(paths.begin(), paths.end(), IsSeriesFile))
        return false;
    std::vector<int> listed;
    for (int k = 0; k < paths.size(); ++k)
        if (!paths[k].isEmpty())
            listed.push_back(k);
    ClearSeries();
    GetSeriesHooks().recalculateLayout();
    m_bLoaded = m_bFromRecords = true;
    const bool onDemand = m_bOnDemand;
    // What each file's frames are made from, prepared in its slot; no decoded on-demand image
    // waits for the sort.
    struct Prepared {
        std::unique_ptr<CDicomHeader> headerCopy;
        std::optional<FrameSizeAndWindow> shape;
    };
    std::unordered_map<const CDicomFile*, Prepared> prepared;
    // The first file is read alone; what it is decides how the others are read. A large load
    // carves its frame images from large blocks (see FrameBufferPool.h); a small one, where a
    // block would cost more than it saves, does not. Native files are read on the threads
    // that suit them, others on every core.
    FrameBufferPool pool;
    std::optional<FrameBufferPool::Scope> pooled;
    tbb::task_arena allCores;
    tbb::task_arena nativeCores(NativeLoadThreads());
    tbb::task_arena* arena = &allCores;
    bool decided = false;
    const auto decide = [&](CDicomFile& first) {
        decided = true;
        const uint64_t frameBytes = first.m_nFrames > 0 && first.PeekFrameImage(0) ? uint64_t(first.PeekFrameImage(0)->m_nBufferSize) : 0;
        if (!onDemand && frameBytes * first.m_nFrames * listed.size() >= FrameBufferPool::kPooledLoadBytes)
            pooled.emplace(pool);
        if (!onDemand && IsNativeFile(first))
            arena = &nativeCores;
    };
    size_t batch = 1;
    for (size_t start = 0; start < listed.size(); start += batch, batch = decided ? LoadBatchSize() : 1) {
        PumpLoadMessages();
        const size_t count = std::min(batch, listed.size() - start);
        std::vector<std::unique_ptr<CDicomFile>> files(count);
        std::vector<Prepared> slots(count);
        arena->execute([&] { tbb::parallel_for(size_t(0), count, [&](size_t i) {
            const QString& path = paths[listed[start + i]];
            if (!onDemand) {
                std::optional<SeriesFileRead> ahead = prefetch ? prefetch->Take(path) : std::nullopt;
                SeriesFileRead read = ahead ? std::move(*ahead) : ReadSeriesFile(path);
                slots[i].headerCopy = std::move(read.headerCopy);
                files[i] = std::move(read.file);
                return;
            }
            if (!IsSeriesFile(path))
                return;
            auto file = std::make_unique<CDicomFile>();
            if (!file->LoadOnDemand(path, true))
                return;
            // The first frame decodes from the bytes just read; then a single frame's pixel data
            // goes, and each frame reads its own from the file when shown.
            slots[i].shape = TakeFirstFrameSizeAndWindow(*file);
            file->DropSingleFramePixelData();
            slots[i].headerCopy = HeaderCopyOf(*file);
            files[i] = std::move(file);
        }); });
        for (size_t i = 0; i < count; ++i) {
            if (!files[i])
                continue;  // a file that does not load is skipped
            loaded(listed[start + i], *files[i]);
            if (!decided)
                decide(*files[i]);
            prepared[files[i].get()] = std::move(slots[i]);
            m_Files.push_back(std::move(files[i]));
        }
    }
    SortByInstanceNumber();
    for (size_t p = 0; p < m_Files.size(); ++p) {
        PumpLoadMessages();
        Prepared& made = prepared[m_Files[p].get()];
        const bool appended = onDemand ? AppendOnDemandFrames(p, made.shape, std::move(made.headerCopy))
                                       : AppendFrames(p, std::move(made.headerCopy));
        if (!appended) {
            ClearSeries();
            return false;
        }
    }
    if (m_Files.empty()) {
        ClearSeries();
        return false;
    }
    ReadOrientationLabels();
    BuildStacks();
    return true;
}

// Millimetres when the current file knows the spacing of its first frame, else ultrasound
// units when it has regions.
void CDicomSeries::SetUnitFromCurrentFile()
{
    double first = 0, second = 0;
    const CDicomFile* current = GetCurrentFile();
    if (current && current->GetPixelSpacing(0, first, second))
        m_nMeasurementUnit = 1;
    else if (current && current->m_UltrasoundRegions.GetCount() > 0)
        m_nMeasurementUnit = 3;
}

bool CDicomSeries::LoadFile(const QString& path)
{
    ClearSeries();
    m_DicomDir.Clear();
    auto file = std::make_unique<CDicomFile>();
    if (!file->LoadHeader(path, false))
        return false;
    const bool loaded = m_bOnDemand ? file->LoadOnDemand(path, true) : file->Load(path, true);
    if (!loaded || file->m_nFrames < 1 || !BuildFromLoadedFile(file.get(), path))
        return false;
    file.release();  // the series owns it now
    return true;
}

bool CDicomSeries::BuildFromLoadedFile(CDicomFile* file, const QString& path)
{
    ClearSeries();
    m_DicomDir.Clear();
    if (!file || file->m_nFrames == 0)
        return false;
    const QFileInfo info(path);
    m_DicomDir.CreateFromFile(info.path(), info.fileName());
    m_bOnDemand = file->m_bOnDemand;
    m_Files.emplace_back(file);
    AppendFrames(0);
    m_bLoaded = true;
    SetMeasurementUnit();
    BuildThumbnail();
    BuildStacks();
    return true;
}

CDicomSeries::CDicomSeries(CDicomFile* file)
{
    Init();
    std::unique_ptr<CDicomFile> owned(file);
    if (!owned || owned->m_nFrames == 0)
        return;
    if (!owned->GetFileName().isEmpty())
        m_DicomDir.CreateFromFile(owned->GetDirectory(), owned->GetFileName());
    m_bOnDemand = owned->m_bOnDemand;
    m_Files.push_back(std::move(owned));
    AppendFrames(0);
    m_bLoaded = true;
    SetMeasurementUnit();
    BuildStacks();
    BuildThumbnail();
}

bool CDicomSeries::SetFromFile(CDicomFile* file)
{
    ClearSeries();
    m_DicomDir.Clear();
    if (!file)
        return false;
    m_strFolder = file->GetDirectory();
    if (!m_strFolder.isEmpty() && !m_strFolder.endsWith(QLatin1Char('/')))
        m_strFolder += QLatin1Char('/');
    m_bLoaded = true;
    m_Files.emplace_back(file);
    m_bOnDemand = false;
    AppendFrames(0);
    return true;
}

bool CDicomSeries::CreateFromBitmap(const MCImage* image, const QString& sourcePath)
{
    if (!image || !image->m_pBuffer)
        return false;
    ClearSeries();
    m_DicomDir.Clear();
    const QByteArray instanceUid = GenerateUid(g_InstanceUidRoot);
    const QByteArray studyUid = GenerateUid(g_StudyUidRoot);
    const QByteArray seriesUid = GenerateUid(g_SeriesUidRoot);
    int kind = 0;
    switch (image->m_pBuffer->bits) {
    case 16: kind = 2; break;
    case 24: kind = 3; break;
    case 32: kind = 4; break;
    default: break;
    }
    CDicomFile* file = CDicomFile::CreateSecondaryCapture(sourcePath, instanceUid.constData(), studyUid.constData(),
                                                          seriesUid.constData(), image->GetWidth(), image->GetHeight(),
                                                          kind, image->GetPixels());
    if (!file)
        return false;
    if (!SetFromFile(file))
        return false;
    m_bFromPicture = true;
    BuildStacks();
    if (const QImage* bitmap = GetFrameBitmap(0, GetSeriesHooks().overlayLayerOn()))
        m_pThumbnail = std::make_unique<QImage>(bitmap->copy());
    return true;
}

CDicomSeries::CDicomSeries(MprSliceList& slices)
{
    Init();
    BuildFromMprSlices(slices);
}

bool CDicomSeries::BuildFromMprSlices(MprSliceList& slices)
{
    ClearSeries();
    m_DicomDir.Clear();
    if (slices.empty())
        return false;
    m_bLoaded = m_bFromRecords = true;
    for (auto& slice : slices) {
        if (!slice) {
            ClearSeries();
            return false;
        }
        m_Files.push_back(std::move(slice));
    }
    slices.clear();
    SortByInstanceNumber();
    for (size_t p = 0; p < m_Files.size(); ++p) {
        const size_t before = m_Frames.size();
        if (!AppendFrames(p) || m_Frames.size() == before) {
            ClearSeries();
            return false;
        }
    }
    if (m_Files.empty())
        return false;
    ReadOrientationLabels();
    SetMeasurementUnit();
    BuildThumbnail();
    return true;
}

void CDicomSeries::SortByInstanceNumber()
{
    const size_t n = m_Files.size();
    if (n < 2)
        return;
    std::vector<int> numbers;
    for (const auto& file : m_Files) {
        const QString text = InstanceNumberText(*file);
        if (text.isEmpty())
            return;  // one file without a number: the order stays
        numbers.push_back(LeadingInteger(text));
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (numbers[j] < numbers[i]) {
                std::swap(numbers[i], numbers[j]);
                std::swap(m_Files[i], m_Files[j]);
            }
        }
    }
}

// --- Scout series

void CDicomSeries::FindScoutSeries(const CDicomDirSeries* record)
{
    if (!IsCT() || !record || !record->m_pParent)
        return;
    QString own = record->GetSeriesDescription();
    if (own.isEmpty())
        if (const CDicomFile* file = GetCurrentFile())
            own = file->GetImageType();
    if (ContainsLocalizerWord(own))
        return;  // this series is itself a localizer
    CImageFiles files(record->GetBaseFolder());
    for (const auto& other : record->m_pParent->m_Series) {
        if (other.get() == record)
            continue;
        QString text = other->GetSeriesDescription();
        if (text.isEmpty() && !other->m_Images.empty()) {
            CDicomHeader header;
            if (files.LoadHeader(header, other->GetImagePath(0)))
                text = header.GetImageType();
        }
        if (ContainsLocalizerWord(text) && AttachScoutSeries(other.get()))
            return;
    }
}

namespace {

// A scout series of the file at path, or null when it does not load or has no frames.
std::unique_ptr<CDicomSeries> LoadScout(const QString& path)
{
    auto file = std::make_unique<CDicomFile>();
    if (path.isEmpty() || !file->Load(path, true))
        return nullptr;
    auto scout = std::make_unique<CDicomSeries>(file.release());
    return scout->GetFrameCount() > 0 ? std::move(scout) : nullptr;
}

} // namespace

bool CDicomSeries::AttachScoutSeries(const CDicomDirSeries* record)
{
    if (!record)
        return false;
    CImageFiles files(record->GetBaseFolder());
    QStringList paths;
    for (const auto& image : record->m_Images)
        paths.append(files.Resolve(image->GetFilePath()));
    return AttachScoutFromPaths(paths);
}

bool CDicomSeries::AttachScoutFromPaths(const QStringList& paths)
{
    const CDicomFile* current = GetCurrentFile();
    if (!current || !current->IsModality("CT"))
        return false;
    m_pScoutSeries.reset();
    const QString frameOfReference = current->GetFrameOfReferenceUid();
    if (frameOfReference.isEmpty())
        return false;
    for (const QString& path : paths) {
        CDicomHeader header;
        if (path.isEmpty() || !header.LoadHeader(path, false) || header.GetFrameOfReferenceUid() != frameOfReference)
            continue;
        m_pScoutSeries = LoadScout(path);
        return m_pScoutSeries != nullptr;
    }
    return false;
}

bool CDicomSeries::AttachScoutFromSeries(const CDicomSeries* other)
{
    const CDicomFile* current = GetCurrentFile();
    if (!other || !current)
        return false;
    const QString frameOfReference = current->GetFrameOfReferenceUid();
    if (frameOfReference.isEmpty())
        return false;
    for (int k = 0; k < other->GetFileCount(); ++k) {
        const CDicomFile* file = other->GetDistinctFile(k);
        if (!file || file->GetFrameOfReferenceUid() != frameOfReference)
            continue;
        std::unique_ptr<CDicomSeries> scout = LoadScout(file->GetFilePath());
        if (!scout)
            return false;
        m_pScoutSeries = std::move(scout);
        return true;
    }
    return false;
}
