/*
 * Resolves a display index to a frame through the enabled frames of m_FrameList, and reaches
 * files, images, positions, kept regions and statistics from that frame. Navigation moves
 * m_nCurrentIndex and then looks up which stack range holds it. Those ranges are display indices
 * worked out by BuildStacks, which reads the frames' files and so has to run once the frames are
 * in the list. The current stack number also picks the coronal and sagittal series. Whole-series
 * edits work on the files directly or on copies that the caller receives.
 */
#include "series/DicomSeries.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/MCImage.h"
#include "series/SeriesHooks.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <optional>

namespace {

// Atomic so that series created on different threads get different numbers; the increment comes
// before the read, so the first series gets 1.
std::atomic<int32_t> g_SeriesSerialNumber{0};

} // namespace

CDicomSeries::CDicomSeries()
{
    Init();
}

CDicomSeries::~CDicomSeries()
{
    ClearSeries();
    m_DicomDir.Clear();
    m_CoronalLines.Clear();
    m_SagittalLines.Clear();
}

// Each call takes a fresh serial number. The frame, file and stack containers are not emptied
// here; that is the work of ClearSeries.
void CDicomSeries::Init()
{
    m_nSerialNumber = ++g_SeriesSerialNumber;
    m_bLoaded = m_bFromRecords = m_bFromPicture = false;
    m_nDicomDirPatient = m_nDicomDirStudy = m_nDicomDirSeries = 0;
    m_bOnDemand = m_bUseVoiLut = false;
    m_nRegionTolerance = 100;
    m_nMeasurementUnit = 0;
    m_pThumbnail.reset();
    m_pParentSeries = nullptr;
    m_pScoutSeries.reset();
    m_nCurrentIndex = 0;
    m_nCurrentStack = 0;
    m_nPalette = 0;
}

// Unloads the content but keeps the serial number, parent, palette, region tolerance, measurement
// unit and the on-demand and VOI LUT flags, so the object can be loaded again under the same
// identity.
void CDicomSeries::ClearSeries()
{
    m_nDicomDirPatient = m_nDicomDirStudy = m_nDicomDirSeries = 0;
    // Runs while the frames and their annotations still exist.
    ClearSelectedAnnotation();
    // Frames first: they refer to the files and header copies.
    m_Frames.clear();
    m_Files.clear();
    m_HeaderCopies.clear();
    m_FrameList.Clear();
    m_Stacks.clear();
    m_nCurrentStack = 0;
    m_nCurrentIndex = 0;
    m_bLoaded = m_bFromRecords = m_bFromPicture = false;
    m_pThumbnail.reset();
    m_pScoutSeries.reset();
    m_CoronalSeries.clear();
    m_SagittalSeries.clear();
}

// --- Frame operations

CDicomFrame* CDicomSeries::GetFrame(int index) const
{
    // The index counts enabled frames, in step with GetFrameCount, so it is not a position in
    // m_Frames. The methods below take null to mean that there is no such frame.
    return m_FrameList.GetEnabledFrame(index);
}

CDicomFrame* CDicomSeries::GetCurrentFrame() const
{
    return GetFrame(m_nCurrentIndex);
}

int CDicomSeries::GetFrameCount() const
{
    return m_FrameList.GetEnabledCount();
}

CDicomFile* CDicomSeries::GetFrameFile(int index) const
{
    const CDicomFrame* frame = GetFrame(index);
    return frame ? frame->m_pFile : nullptr;
}

CDicomFile* CDicomSeries::GetCurrentFile() const
{
    return GetFrameFile(m_nCurrentIndex);
}

// Although const, this can be slow and use memory: the first call for an on-demand frame decodes
// its image.
MCImage* CDicomSeries::GetFrameImage(int index) const
{
    CDicomFrame* frame = GetFrame(index);
    return frame ? frame->GetImage() : nullptr;
}

MCImage* CDicomSeries::GetCurrentImage() const
{
    return GetFrameImage(m_nCurrentIndex);
}

// Counts files through the frames on display, so a file without an enabled frame is left out and
// the result can be smaller than m_Files. Frames from files A, A, B, A give 2.
int CDicomSeries::GetFileCount() const
{
    std::vector<const CDicomFile*> seen;
    for (int i = 0; i < GetFrameCount(); ++i) {
        const CDicomFile* file = GetFrameFile(i);
        if (file && std::find(seen.begin(), seen.end(), file) == seen.end())
            seen.push_back(file);
    }
    return int(seen.size());
}

// Numbers the files by first appearance in display order, so the numbering follows the frame
// order. With frames from A, A, B, k = 1 skips the second A and returns B; a k past the last file
// gives null.
CDicomFile* CDicomSeries::GetDistinctFile(int k) const
{
    if (k < 0)
        return nullptr;
    std::vector<CDicomFile*> seen;
    for (int i = 0; i < GetFrameCount(); ++i) {
        CDicomFile* file = GetFrameFile(i);
        if (!file || std::find(seen.begin(), seen.end(), file) != seen.end())
            continue;
        // Tested before the file is added, while the size of seen is still the number of distinct
        // files ahead of this one.
        if (int(seen.size()) == k)
            return file;
        seen.push_back(file);
    }
    return nullptr;
}

// Leaves x, y and z untouched when there is no frame or file, so the caller has to set them
// beforehand.
void CDicomSeries::GetFramePosition(int index, double& x, double& y, double& z) const
{
    const CDicomFrame* frame = GetFrame(index);
    if (!frame || !frame->m_pFile)
        return;
    frame->m_pFile->GetImagePosition(uint32_t(frame->m_nFrameNumber), x, y, z);
}

QString CDicomSeries::GetSeriesInstanceUid() const
{
    const CDicomFile* file = GetDistinctFile(0);
    return file ? file->GetSeriesInstanceUid() : QString();
}

QString CDicomSeries::GetFolder() const
{
    // An explicitly set folder wins and is returned as it stands; only the derived one below is
    // given a closing slash.
    if (!m_strFolder.isEmpty())
        return m_strFolder;
    const CDicomFile* file = GetCurrentFile();
    if (!file)
        return QString();
    QString folder = file->GetDirectory();
    // Without a stored directory the folder comes from the file path: /a/b/c.dcm gives /a/b, and
    // the slash added below makes it /a/b/.
    if (folder.isEmpty() && !file->GetFilePath().isEmpty())
        folder = QFileInfo(file->GetFilePath()).path();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

int CDicomSeries::GetFrameRegionCount(int index) const
{
    const CDicomFrame* frame = GetFrame(index);
    return frame ? int(frame->m_KeptRegions.size()) : 0;
}

// Copies the region into out; on false, out keeps its earlier value.
bool CDicomSeries::GetFrameRegion(int index, int k, MCRegion& out) const
{
    const CDicomFrame* frame = GetFrame(index);
    if (!frame || k < 0 || size_t(k) >= frame->m_KeptRegions.size() || !frame->m_KeptRegions[size_t(k)])
        return false;
    out = *frame->m_KeptRegions[size_t(k)];
    return true;
}

int CDicomSeries::GetRoiStatisticsCount(int index) const
{
    const CDicomFrame* frame = GetFrame(index);
    return frame ? int(frame->m_Statistics.size()) : 0;
}

// The pointer leads into the frame's vector, so it must not be kept across adding or removing
// statistics.
const CRoiStatistics* CDicomSeries::GetRoiStatistics(int index, int k) const
{
    const CDicomFrame* frame = GetFrame(index);
    if (!frame || k < 0 || size_t(k) >= frame->m_Statistics.size())
        return nullptr;
    return &frame->m_Statistics[size_t(k)];
}

void CDicomSeries::RemoveRoiStatistics(int index, const CRoiStatistics& record)
{
    if (CDicomFrame* frame = GetFrame(index))
        frame->RemoveRoiStatistics(record);
}

void CDicomSeries::AddRoiStatistics(int x, int y, int a, int b, bool rectangle)
{
    if (CDicomFrame* frame = GetCurrentFrame())
        frame->AddRoiStatistics(x, y, a, b, rectangle);
}

// The frame owns the bitmap and keeps it for later calls. withOverlays counts only when the bitmap
// is built here: an existing one is returned as it is, so a change of overlay display needs
// DropDisplayBitmap first.
const QImage* CDicomSeries::GetFrameBitmap(int index, bool withOverlays)
{
    CDicomFrame* frame = GetFrame(index);
    if (!frame)
        return nullptr;
    // Overlays are chosen by the frame's number within its file, not by the display index.
    if (!frame->GetDisplayBitmap() && frame->BuildDisplayBitmap() && withOverlays)
        frame->BuildBitmapWithOverlays(frame->m_nFrameNumber, GetSeriesHooks().overlayColour());
    return frame->GetDisplayBitmap();
}

// --- Navigation

void CDicomSeries::SelectStackOfCurrentIndex()
{
    // Ranges include both ends. If none holds the index, as with an item that BuildStacks skipped,
    // the current stack stays as it was.
    for (size_t s = 0; s < m_Stacks.size(); ++s) {
        if (m_nCurrentIndex >= m_Stacks[s].first && m_nCurrentIndex <= m_Stacks[s].last) {
            m_nCurrentStack = int32_t(s);
            return;
        }
    }
}

void CDicomSeries::SetCurrentIndex(int index)
{
    // The unsigned comparison also turns away negative indices, since -1 becomes the largest
    // unsigned value.
    if (unsigned(index) >= unsigned(GetFrameCount()))
        return;
    m_nCurrentIndex = index;
    SelectStackOfCurrentIndex();
}

void CDicomSeries::GoFirst()
{
    m_nCurrentIndex = 0;
    for (size_t s = 0; s < m_Stacks.size(); ++s) {
        if (m_Stacks[s].first == 0) {
            m_nCurrentStack = int32_t(s);
            break;
        }
    }
}

void CDicomSeries::GoPrevious()
{
    if (m_nCurrentIndex > 0)
        --m_nCurrentIndex;
    SelectStackOfCurrentIndex();
}

void CDicomSeries::GoNext()
{
    // The count is signed, so an empty series compares 0 with -1 and the index does not move.
    if (m_nCurrentIndex < GetFrameCount() - 1)
        ++m_nCurrentIndex;
    SelectStackOfCurrentIndex();
}

void CDicomSeries::GoLast()
{
    m_nCurrentIndex = GetFrameCount() - 1;
    SelectStackOfCurrentIndex();
}

// --- Stacks

namespace {

// The first of the three backslash-separated integers of Dimension Index Values, spaces
// removed; nothing for an absent element, an empty text for one without text.
std::optional<QString> DimensionIndexText(const CDicomTag* perFrameItem)
{
    if (!perFrameItem)
        return std::nullopt;
    for (const CDicomTag* content : perFrameItem->m_Children) {
        // Looks inside Frame Content Sequence (0020,9111) for Dimension Index Values (0020,9157).
        if (!content || content->m_nGroup != 0x0020 || content->m_nElement != 0x9111)
            continue;
        for (const CDicomTag* item : content->m_Children) {
            if (!item)
                continue;
            for (const CDicomTag* element : item->m_Children)
                if (element && element->m_nGroup == 0x0020 && element->m_nElement == 0x9157 && element->m_Data.m_pValue)
                    return element->FormatTagValue(QString()).remove(QLatin1Char(' '));
        }
    }
    return std::nullopt;
}

} // namespace

// Splits a multi-frame ultrasound volume into runs of equal first dimension index; other series
// get one range over all frames. First numbers 1, 1, 1, 2, 2 give the ranges 0 to 2 and 3 to 4.
// Only neighbouring items are compared, so 1, 2, 1 gives three stacks.
void CDicomSeries::BuildStacks()
{
    m_Stacks.clear();
    const CDicomFile* first = GetDistinctFile(0);
    if (!first)
        return;
    const int count = GetFrameCount();
    if (IsUS() && first->IsUltrasoundVolume() && count > 1) {
        // Per-Frame Functional Groups Sequence, with one item per frame. Without it the series has
        // no stacks and GetStackFrameCount returns 0.
        const CDicomTag* perFrame = first->FindTag(0x5200, 0x9230);
        if (!perFrame)
            return;
        bool open = false;
        int runValue = 0;
        StackRange run;
        // Item numbers name display indices: items past the frames name none.
        const int items = std::min<int>(int(perFrame->m_Children.size()), count);
        for (int j = 0; j < items; ++j) {
            const std::optional<QString> text = DimensionIndexText(perFrame->m_Children[size_t(j)]);
            // An item without the element does not close the open run: if the next one has the
            // same value, the run stretches over the gap.
            if (!text)
                continue;
            if (text->isEmpty())
                return;  // the runs so far stay; the open one is dropped
            const int value = text->section(QLatin1Char('\\'), 0, 0).toInt();
            if (!open) {
                run = {j, j};
                runValue = value;
                open = true;
            } else if (value == runValue) {
                run.last = j;
            } else {
                m_Stacks.push_back(run);
                run = {j, j};
                runValue = value;
            }
        }
        // The last run has no later change of value to close it, so it is stored here.
        if (open)
            m_Stacks.push_back(run);
        return;
    }
    // count is at least 1 here, because the first file was found through a frame.
    m_Stacks.push_back({0, count - 1});
}

// Both ends belong to the range, hence the + 1: 3 to 4 is 2 frames. The cast to size_t makes a
// negative stack number fail the bounds test too.
int CDicomSeries::GetStackFrameCount() const
{
    if (size_t(m_nCurrentStack) >= m_Stacks.size())
        return 0;
    return m_Stacks[size_t(m_nCurrentStack)].last - m_Stacks[size_t(m_nCurrentStack)].first + 1;
}

// 0 also stands for no stack; GetStackFrameCount tells the two cases apart.
int CDicomSeries::GetStackFirst() const
{
    return size_t(m_nCurrentStack) < m_Stacks.size() ? m_Stacks[size_t(m_nCurrentStack)].first : 0;
}

int CDicomSeries::GetStackLast() const
{
    return size_t(m_nCurrentStack) < m_Stacks.size() ? m_Stacks[size_t(m_nCurrentStack)].last : 0;
}

// The list is indexed by stack number. The series stays owned by the list, so the pointer ends
// with ClearSeries or InvertFrameOrder.
CDicomSeries* CDicomSeries::GetCoronalSeries() const
{
    return size_t(m_nCurrentStack) < m_CoronalSeries.size() ? m_CoronalSeries[size_t(m_nCurrentStack)].get() : nullptr;
}

CDicomSeries* CDicomSeries::GetSagittalSeries() const
{
    return size_t(m_nCurrentStack) < m_SagittalSeries.size() ? m_SagittalSeries[size_t(m_nCurrentStack)].get() : nullptr;
}

// --- Whole-series edits

void CDicomSeries::InvertFrameOrder()
{
    // The current index is kept, so it then names the mirrored frame: of 10 frames, index 2 shows
    // the former 7.
    m_FrameList.Reverse();
    m_CoronalSeries.clear();
    m_SagittalSeries.clear();
}

// Goes through m_Files, so files without a displayed frame are changed as well. The element is
// read again for each file and has to stay alive through the loop.
void CDicomSeries::ApplyTagToAllFiles(const CDicomTag* element, bool insert)
{
    if (!element)
        return;
    // Acquisition Number, Instance Number and Number of Frames belong to each file alone.
    const uint16_t group = element->m_nGroup, number = element->m_nElement;
    if ((group == 0x0020 && (number == 0x0012 || number == 0x0013)) || (group == 0x0028 && number == 0x0008))
        return;
    for (const auto& file : m_Files) {
        if (insert)
            file->InsertTag(element);
        else
            file->RemoveTag(element->m_nGroup, element->m_nElement);
    }
}

CDicomFile* CDicomSeries::CopyFileWithEditsAt(int k) const
{
    return CopyFileWithEdits(GetDistinctFile(k));
}

// The caller owns the copy. Its pixel data is encoded from the frames' current images, which is
// how edits held only in memory reach it.
CDicomFile* CDicomSeries::CopyFileWithEdits(const CDicomFile* file) const
{
    if (!file)
        return nullptr;
    auto* copy = new CDicomFile(file);
    if (file->m_nFrames == 0)
        return copy;
    // Gathering stops at the file's frame count. If one of 3 frames is disabled, only 2 images are
    // found and the encoding is skipped; an image that could not be had skips it too.
    std::vector<MCImage*> images;
    for (int i = 0; i < GetFrameCount() && images.size() < file->m_nFrames; ++i) {
        CDicomFrame* frame = GetFrame(i);
        if (frame && frame->m_pFile == file)
            images.push_back(frame->GetImage());
    }
    // The encoder takes one image per frame; a file with fewer images shown keeps no pixel data.
    if (images.size() == file->m_nFrames && std::find(images.begin(), images.end(), nullptr) == images.end())
        copy->CompressFrames(copy, images);
    return copy;
}

// Compares four text values of each series' first displayed file rather than the Study Instance
// UID, so two files with all four empty count as the same study.
bool CDicomSeries::IsSameStudy(const CDicomSeries* other) const
{
    const CDicomFile* mine = GetDistinctFile(0);
    const CDicomFile* theirs = other ? other->GetDistinctFile(0) : nullptr;
    if (!mine || !theirs)
        return false;
    return mine->GetPatientName() == theirs->GetPatientName() && mine->GetStudyDescription() == theirs->GetStudyDescription()
           && mine->GetStudyDate() == theirs->GetStudyDate() && mine->GetStudyId() == theirs->GetStudyId();
}

// Compares the four edge labels as text; two series whose labels are all unset therefore match.
bool CDicomSeries::HasSameOrientation(const CDicomSeries* other) const
{
    return other && m_strLeft == other->m_strLeft && m_strRight == other->m_strRight && m_strTop == other->m_strTop
           && m_strBottom == other->m_strBottom;
}
