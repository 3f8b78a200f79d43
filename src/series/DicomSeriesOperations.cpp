// The common frame of the whole-series image operations (SeriesOperation.h), undo and redo of
// the whole series, the file image sizes and the dropping of the reformatted series.
#include "series/SeriesOperation.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/MCImage.h"
#include "series/DicomSeries.h"
#include "series/SeriesHooks.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Runs body(i) for every display index first..last: one task per frame, or on the calling
// thread alone for a single frame. The frames of an on-demand file write their new images back
// into the file's pixel data, which all of them share: those run one after another, the files
// side by side.
template <typename Body>
void ForEachFrame(const CDicomSeries& series, int first, int last, const Body& body)
{
    if (last < first)
        return;
    if (first == last) {
        body(first);
        return;
    }
    if (!series.m_bOnDemand) {
        tbb::parallel_for(first, last + 1, [&](int i) { body(i); });
        return;
    }
    std::vector<std::vector<int>> byFile;
    std::unordered_map<const CDicomFile*, size_t> groupOf;
    for (int i = first; i <= last; ++i) {
        const auto [at, added] = groupOf.try_emplace(series.GetFrameFile(i), byFile.size());
        if (added)
            byFile.emplace_back();
        byFile[at->second].push_back(i);
    }
    tbb::parallel_for(size_t(0), byFile.size(), [&](size_t g) {
        for (int i : byFile[g])
            body(i);
    });
}

// The change applied to the frame's current image and installed; the image installed, or null.
MCImage* ChangeFrame(CDicomFrame& frame, const seriesop::ImageChange& change)
{
    MCImage* image = frame.GetImage();
    if (!image || !image->m_pBuffer)
        return nullptr;
    std::unique_ptr<MCImage> result = change(frame, *image);
    if (!result || !frame.SetImage(result.get()))
        return nullptr;
    return result.release();  // the frame and its history hold it now
}

// Every frame gets its pending entry (on-demand frames keep none).
void RecordHistory(const CDicomSeries& series, std::vector<FrameHistoryEntry>& pending)
{
    for (size_t i = 0; i < pending.size(); ++i) {
        if (CDicomFrame* frame = series.GetFrame(int(i)))
            frame->PushHistory(std::move(pending[i]));
        else
            delete pending[i].header;
    }
}

std::vector<CDicomFile*> DistinctFiles(const CDicomSeries& series)
{
    std::vector<CDicomFile*> files;
    std::unordered_set<const CDicomFile*> seen;
    for (int i = 0; i < series.GetFrameCount(); ++i) {
        CDicomFile* file = series.GetFrameFile(i);
        if (file && seen.insert(file).second)
            files.push_back(file);
    }
    return files;
}

// Columns and Rows of a file showing an image of width x height: the image size, except that a
// pixel aspect ratio other than 0 and 1 gives back the stored rows (ratio above 1) or columns
// (below 1) of which the image was resampled.
void WriteImageSize(CDicomHeader& file, int width, int height, double aspect)
{
    int64_t columns = width, rows = height;
    if (aspect != 0 && aspect != 1) {
        if (aspect > 1)
            rows = int64_t(height / aspect + 0.5);
        else
            columns = int64_t(width * aspect + 0.5);
    }
    file.SetImageSize(uint32_t(std::clamp<int64_t>(columns, 0, 0xFFFF)), uint32_t(std::clamp<int64_t>(rows, 0, 0xFFFF)));
}

// A copy of the file's data set without its pixel data, which no undo takes back.
CDicomHeader* CopyWithoutPixelData(const CDicomFile& file)
{
    auto* copy = new CDicomHeader(&file);
    for (uint32_t i = copy->GetTagCount(); i-- > 0;)
        if (copy->GetTagAt(i)->m_nGroup == 0x7FE0)
            copy->RemoveTagAt(i);
    return copy;
}

} // namespace

namespace seriesop {

void RunRangeOperation(CDicomSeries& series, FrameScope scope, const ImageChange& change)
{
    const int count = series.GetFrameCount();
    if (count <= 0)
        return;
    const int current = series.GetCurrentIndex();
    std::vector<FrameHistoryEntry> pending(static_cast<size_t>(count));
    if (scope == FrameScope::FrameRange && count > 1) {
        const int first = std::max(series.GetRangeFirst(), 0);
        const int last = std::min(series.GetRangeLast(), count - 1);
        // The command has told the user already.
        if (current < first || current > last)
            return;
        ForEachFrame(series, first, last, [&](int i) {
            if (CDicomFrame* frame = series.GetFrame(i))
                pending[size_t(i)].image = ChangeFrame(*frame, change);
        });
    } else {
        CDicomFrame* frame = series.GetCurrentFrame();
        if (!frame || !frame->GetImage())
            return;
        pending[size_t(current)].image = ChangeFrame(*frame, change);
    }
    RecordHistory(series, pending);
    series.DropMprSeries();
}

void RunAllFramesOperation(CDicomSeries& series, const GeometryChange& change)
{
    const int count = series.GetFrameCount();
    if (count <= 0)
        return;
    const std::vector<CDicomFile*> files = DistinctFiles(series);
    // Each file's rewrite touches that file alone. The first pixel is another one now: its
    // position is unknown.
    const CDicomTag noPosition(0x0020, 0x0032);
    tbb::parallel_for(size_t(0), files.size(), [&](size_t k) {
        change.rewriteFile(*files[k]);
        files[k]->InsertTag(&noPosition);
    });
    // The files are only read from here on: each body copies its frame's data set as the
    // operation leaves it (so that a redo comes back to that state), beside its image.
    std::vector<FrameHistoryEntry> pending(static_cast<size_t>(count));
    ForEachFrame(series, 0, count - 1, [&](int i) {
        CDicomFrame* frame = series.GetFrame(i);
        if (!frame)
            return;
        FrameHistoryEntry& entry = pending[size_t(i)];
        entry.image = ChangeFrame(*frame, change.image);
        // The items no longer lie on what they marked; the entry keeps them for an undo.
        entry.annotations = std::move(frame->m_Annotations.m_Items);
        frame->m_Annotations.m_Items.clear();
        entry.keepsAnnotations = true;
        if (frame->m_pFile && !frame->m_bOnDemand)
            entry.header = CopyWithoutPixelData(*frame->m_pFile);
    });
    if (change.changesSize)
        series.WriteFileImageSize();
    RecordHistory(series, pending);
    series.DropMprSeries();
}

} // namespace seriesop

void CDicomSeries::DropMprSeries()
{
    m_CoronalSeries.clear();
    m_SagittalSeries.clear();
}

void CDicomSeries::WriteFileImageSize()
{
    CDicomFrame* frame = GetCurrentFrame();
    if (m_bOnDemand || !frame || !frame->m_pFile)
        return;
    const MCImage* image = frame->GetImage();
    if (!image)
        return;
    const double aspect = frame->m_pFile->m_dPixelAspect;
    const std::vector<CDicomFile*> files = DistinctFiles(*this);
    tbb::parallel_for(size_t(0), files.size(),
                      [&](size_t k) { WriteImageSize(*files[k], image->GetWidth(), image->GetHeight(), aspect); });
}

namespace {

// Undo or redo on every decoded frame (on-demand frames keep no history), then each file's size
// follows the image its frames show (the images held in memory: none is decoded for it).
void StepSeriesHistory(CDicomSeries& series, bool back)
{
    const int count = series.GetFrameCount();
    for (int i = 0; i < count; ++i) {
        CDicomFrame* frame = series.GetFrame(i);
        if (!frame || frame->m_bOnDemand)
            continue;
        if (back && frame->GetHistoryPosition() > 0)
            frame->Undo();
        else if (!back && frame->GetHistoryCount() != 0 && frame->GetHistoryPosition() < frame->GetHistoryCount() - 1)
            frame->Redo();
    }
    if (series.m_bLoaded) {
        for (int j = 0; j < count; ++j) {
            const CDicomFrame* frame = series.GetFrame(j);
            if (frame && frame->m_pFile && frame->m_pImage)
                WriteImageSize(*frame->m_pFile, frame->m_pImage->GetWidth(), frame->m_pImage->GetHeight(),
                               frame->m_pFile->m_dPixelAspect);
        }
    }
    series.DropMprSeries();
}

} // namespace

void CDicomSeries::Undo()
{
    StepSeriesHistory(*this, true);
}

void CDicomSeries::Redo()
{
    StepSeriesHistory(*this, false);
}
