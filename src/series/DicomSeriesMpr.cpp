// Multiplanar reconstruction: from each stack of parallel slices, one coronal series (a cut
// along every image row through all frames of the stack) and one sagittal series (along every
// column). Each derived slice is a complete one-frame file of its own.
#include "series/DicomSeries.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/UidGenerator.h"
#include "pixel/MCImage.h"
#include "series/HeaderGeometryRewrite.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <QLocale>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A text element with its dictionary VR, stored in normalised form.
void InsertText(CDicomFile& file, uint16_t group, uint16_t element, const QString& text)
{
    CDicomTag tag(group, element, text, QString());
    tag.NormalizeTagValue();
    file.InsertTag(&tag);
}

double FirstNumber(const CDicomTag* element, bool& present)
{
    double value = 0;
    present = element && element->m_Data.m_pValue && element->GetDecimalValue(value);
    return value;
}

// Image Position (Patient) as three single-precision numbers; false without a text, and when a
// number is not finite (or beyond single precision), which counts as no position.
bool ReadPosition(const CDicomFile& file, float position[3])
{
    const CDicomTag* element = file.FindTag(0x0020, 0x0032);
    if (!element || !element->m_Data.m_pValue)
        return false;
    const QString text = element->FormatTagValue(QString()).trimmed();
    if (text.isEmpty())
        return false;
    const QStringList parts = text.split(QLatin1Char('\\'));
    for (int i = 0; i < 3; ++i) {
        position[i] = i < parts.size() ? QLocale::c().toFloat(parts[i].trimmed()) : 0.0f;
        if (!std::isfinite(position[i]))
            return false;
    }
    return true;
}

bool IsLength(double value)
{
    return std::isfinite(value) && value > 0;
}

// A derived volume holds at most this many times the pixels of its stack: its rows grow with
// slice spacing over pixel spacing, which a hostile header can make any size (16 leaves room
// for thick slices of fine pixels: 6.5 mm slices of 0.4 mm pixels grow 16.25 times).
constexpr double kMaxReformattedGrowth = 16;

// The rows a derived slice has per source frame: slice spacing over the first pixel spacing,
// 1 when the pixel spacing is unknown. Spacings and thicknesses that are not finite positive
// lengths count as missing; without slice spacing the slice thickness stands in.
double ReformatAspect(const CDicomSeries& series)
{
    double firstSpacing = 0, secondSpacing = 0;
    if (!series.GetPixelSpacing(0, firstSpacing, secondSpacing) || !IsLength(firstSpacing))
        return 1;
    double sliceSpacing = 0;
    if (!series.GetSliceSpacing(sliceSpacing) || !IsLength(sliceSpacing))
        series.GetSliceThickness(sliceSpacing);
    return sliceSpacing / firstSpacing;
}

// The physical size of a derived slice of n frames cut along the line: the length of the cut
// (end points included) and n x aspect, each rounded; false when either is no image size.
bool ReformattedSize(const CLineSegment& cut, int n, double aspect, int* length, int* height)
{
    const double dx = cut.m_nX1 - cut.m_nX0 + 1, dy = cut.m_nY1 - cut.m_nY0 + 1;
    const double d = std::trunc(std::sqrt(dy * dy + dx * dx) + 0.5);
    const double e = std::trunc(n * aspect + 0.5);
    if (!(d >= 1 && d <= INT_MAX && e >= 1 && e <= INT_MAX))
        return false;
    *length = int(d);
    *height = int(e);
    return true;
}

// The samples of an image (width x height, Bytes a pixel) under the first m points of a cut
// line, into one output row; points outside the image leave their sample as it is.
template <int Bytes>
void GatherLineOf(const uint8_t* pixels, int width, int height, const std::vector<AnnotationPoint>& points, int m,
                  uint8_t* out)
{
    for (int j = 0; j < m; ++j) {
        const AnnotationPoint p = points[size_t(j)];
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
            continue;
        std::memcpy(out + int64_t(j) * Bytes, pixels + (int64_t(p.y) * width + p.x) * Bytes, Bytes);
    }
}

void GatherLine(int bytes, const uint8_t* pixels, int width, int height, const std::vector<AnnotationPoint>& points,
                int m, uint8_t* out)
{
    switch (bytes) {
    case 1: GatherLineOf<1>(pixels, width, height, points, m, out); break;
    case 2: GatherLineOf<2>(pixels, width, height, points, m, out); break;
    case 3: GatherLineOf<3>(pixels, width, height, points, m, out); break;
    case 4: GatherLineOf<4>(pixels, width, height, points, m, out); break;
    default: break;
    }
}

} // namespace

void ComputeCrossLines(int width, int height, int x, int y, CLineSegment& row, CLineSegment& column)
{
    x = std::clamp(x, 0, std::max(0, width - 1));
    y = std::clamp(y, 0, std::max(0, height - 1));
    row.SetEndpoints(0, y, width - 1, y);
    column.SetEndpoints(x, 0, x, height - 1);
}

void CDicomSeries::BuildMprSeries(bool force)
{
    if (!IsCT() && !IsMR() && !IsUltrasoundVolume())
        return;
    if (GetFrameCount() <= 4 || (!force && !m_CoronalSeries.empty() && !m_SagittalSeries.empty()))
        return;
    m_CoronalSeries.clear();
    m_SagittalSeries.clear();
    const MCImage* image = GetCurrentImage();
    if (!image || !image->m_pBuffer)
        return;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    CLineSegment row, column;
    m_CoronalLines.Clear();
    for (int i = 0; i < height; ++i) {
        ComputeCrossLines(width, height, width / 2, i, row, column);
        auto line = std::make_unique<CLineSegment>();
        line->InitScaled(1.0, row.m_nX0, row.m_nY0, row.m_nX1, row.m_nY1, 1.0);
        if (line->HasPoints())
            m_CoronalLines.Append(std::move(line));
    }
    m_SagittalLines.Clear();
    for (int i = 0; i < width; ++i) {
        ComputeCrossLines(width, height, i, height / 2, row, column);
        auto line = std::make_unique<CLineSegment>();
        line->InitScaled(1.0, column.m_nX0, column.m_nY0, column.m_nX1, column.m_nY1, 1.0);
        if (line->HasPoints())
            m_SagittalLines.Append(std::move(line));
    }
    for (int s = 0; s < int(m_Stacks.size()); ++s) {
        BuildMprVolume(s, height, true);
        BuildMprVolume(s, width, false);
    }
}

// Every frame of the stack decoded now, on this thread (frames of one file never decode at
// once, and the parallel slices only read images), all of one width, height and depth.
bool CDicomSeries::BringStackIntoMemory(const StackRange& stack) const
{
    const ImageBuffer* first = nullptr;
    for (int i = stack.first; i <= stack.last; ++i) {
        CDicomFrame* frame = GetFrame(i);
        const MCImage* image = frame ? frame->GetImage() : nullptr;
        if (!image || !image->m_pBuffer)
            return false;
        const ImageBuffer* buffer = image->m_pBuffer;
        if (!first)
            first = buffer;
        else if (buffer->width != first->width || buffer->height != first->height || buffer->bits != first->bits)
            return false;
        if (MCImage::GetRowBytes(buffer) * buffer->height > int64_t(buffer->pixelBytes))
            return false;
    }
    return first != nullptr;
}

void CDicomSeries::BuildMprVolume(int stack, int lineCount, bool coronal)
{
    MprSliceList slices;
    const bool usable = stack >= 0 && size_t(stack) < m_Stacks.size() && lineCount > 0
                        && BringStackIntoMemory(m_Stacks[size_t(stack)])
                        && ReformattedVolumeIsBounded(m_Stacks[size_t(stack)], lineCount, coronal);
    if (usable) {
        slices.resize(size_t(lineCount));
        // Every slice is a new instance; the volume is one new series. The roots are read
        // once, here: the options may change them while the slices are built.
        const QByteArray seriesUid = GenerateUid(g_SeriesUidRoot);
        const QString instanceRoot = g_InstanceUidRoot;
        auto buildSlice = [&](int k) {
            slices[size_t(k)] = BuildMprSlice(stack, k, coronal, seriesUid);
            if (CDicomFile* slice = slices[size_t(k)].get()) {
                const QString uid = QString::fromLatin1(GenerateUid(instanceRoot));
                InsertText(*slice, 0x0008, 0x0018, uid);
                // The meta group copied from the source names the source's instance.
                if (slice->FindTag(0x0002, 0x0003))
                    InsertText(*slice, 0x0002, 0x0003, uid);
            }
        };
        // Slices are taken in order by whichever thread is free, so the threads cut through
        // neighbouring lines at once and share the source rows in the cache (a sagittal slice
        // reads one sample from every row of every frame).
        std::atomic<int> next{0};
        const int workers = std::min(lineCount, tbb::this_task_arena::max_concurrency());
        tbb::parallel_for(0, workers, [&](int) {
            for (int k; (k = next.fetch_add(1)) < lineCount;)
                buildSlice(k);
        });
    }
    // A volume that could not be built is kept as a derived series without frames, so the
    // lists stay parallel to the stacks.
    auto derived = std::make_unique<CDicomSeries>(slices);
    derived->m_pParentSeries = this;
    derived->SetCurrentIndex(lineCount / 2);
    derived->BuildStacks();
    (coronal ? m_CoronalSeries : m_SagittalSeries).push_back(std::move(derived));
}

// The derived slices' pixels together against the stack's, before any slice is made.
bool CDicomSeries::ReformattedVolumeIsBounded(const StackRange& stack, int lineCount, bool coronal) const
{
    const CDicomFrame* firstFrame = GetFrame(stack.first);
    const ImageBuffer* first = firstFrame && firstFrame->m_pImage ? firstFrame->m_pImage->m_pBuffer : nullptr;
    if (!first)
        return false;
    const int n = stack.last - stack.first + 1;
    const double aspect = ReformatAspect(*this);
    double pixels = 0;
    for (int line = 0; line < lineCount; ++line) {
        const CLineSegment* cut = coronal ? m_CoronalLines.GetAt(line) : m_SagittalLines.GetAt(line);
        int length = 0, height = 0;
        if (!cut || !ReformattedSize(*cut, n, aspect, &length, &height))
            return false;
        pixels += double(length) * height;
    }
    return pixels <= kMaxReformattedGrowth * n * double(first->width) * first->height;
}

std::unique_ptr<CDicomFile> CDicomSeries::BuildMprSlice(int stack, int line, bool coronal, const QByteArray& seriesUid) const
{
    std::unique_ptr<MCImage> image(BuildReformattedImage(stack, line, coronal));
    if (!image || !image->m_pBuffer)
        return nullptr;
    auto file = std::make_unique<CDicomFile>();
    file->CopyHeaderUpToGroup0028(GetDistinctFile(0));
    file->m_bOnDemand = false;
    file->m_bDecodeOnLoad = true;
    file->m_bKeepPixelData = false;
    file->SetImageSize(uint32_t(image->GetWidth()), uint32_t(image->GetHeight()));
    InsertText(*file, 0x0008, 0x0008,
               coronal ? QStringLiteral("DERIVED\\SECONDARY\\CORONAL\\VOLUME") : QStringLiteral("DERIVED\\SECONDARY\\SAGITTAL\\VOLUME"));
    InsertText(*file, 0x0008, 0x0070, QStringLiteral("KANDRELIX MPR"));
    InsertText(*file, 0x0020, 0x000E, QString::fromLatin1(seriesUid));
    InsertText(*file, 0x0020, 0x0013, QString::asprintf("%d", line));
    InsertText(*file, 0x0020, 0x0037,
               QString::asprintf(coronal ? "1.00000\\0.00000\\0.00000\\0.00000\\0.00000\\%.5f"
                                         : "0.00000\\1.00000\\0.00000\\0.00000\\0.00000\\%.5f",
                                 -1.0));
    InsertText(*file, 0x0028, 0x0008, QStringLiteral("1"));
    file->RemoveTag(0x0008, 0x1090);
    file->RemoveTag(0x0008, 0x1140);
    if (!coronal && IsUltrasoundVolume()) {
        image->Rotate90(1);
        CDicomTag* orientation = nullptr;
        CDicomTag* patientOrientation = nullptr;
        RotateOrientationRight(*file, orientation, patientOrientation);
        file->SetImageSize(uint32_t(image->GetWidth()), uint32_t(image->GetHeight()));
        if (!image->m_pBuffer)
            return nullptr;
    }
    file->m_nFrames = 1;
    file->AdoptFrameImage(0, std::move(image));  // until a series takes the slice
    return file;
}

MCImage* CDicomSeries::BuildReformattedImage(int stack, int line, bool coronal) const
{
    if (stack < 0 || size_t(stack) >= m_Stacks.size())
        return nullptr;
    const StackRange range = m_Stacks[size_t(stack)];
    const CDicomFrame* firstFrame = GetFrame(range.first);
    const MCImage* firstImage = firstFrame ? firstFrame->m_pImage : nullptr;
    if (!firstImage || !firstImage->m_pBuffer)
        return nullptr;
    const int n = range.last - range.first + 1;
    const ImageBuffer& first = *firstImage->m_pBuffer;
    const int width = first.width;
    CLineSegment* cut = coronal ? m_CoronalLines.GetAt(line) : m_SagittalLines.GetAt(line);
    int length = 0, height = 0;
    if (!cut || !ReformattedSize(*cut, n, ReformatAspect(*this), &length, &height))
        return nullptr;
    const int m = cut->GetPointCount();
    std::unique_ptr<MCImage> image(CreateBlankImage(m, n, first.bits));
    if (!image || !image->m_pBuffer)
        return nullptr;
    ImageBuffer& out = *image->m_pBuffer;
    if (first.bits == 8) {
        const uint8_t* from = MCImage::GetBufferTable(&first);
        uint8_t* to = MCImage::GetBufferTable(&out);
        for (int e = 0; from && to && e < 256; ++e)
            std::memcpy(to + e * 4, from + e * 4, 3);
    }
    if (first.bits == 16)
        out.isSigned = first.isSigned;
    const int bytes = first.bits / 8;
    const bool ascending = IsSliceOrderAscending();
    const bool topDown = (first.bits == 32) == ascending;  // slice i to row i
    uint8_t* target = MCImage::GetBufferPixels(&out);
    const int64_t outRowBytes = MCImage::GetRowBytes(&out);
    for (int i = 0; i < n; ++i) {
        const CDicomFrame* frame = GetFrame(range.first + i);
        const MCImage* source = frame ? frame->m_pImage : nullptr;
        if (!source || !source->m_pBuffer || source->m_pBuffer->width != width || source->m_pBuffer->height != first.height
            || source->m_pBuffer->bits != first.bits)
            return nullptr;
        const int row = topDown ? i : n - 1 - i;
        GatherLine(bytes, MCImage::GetBufferPixels(source->m_pBuffer), width, first.height, cut->m_Points, m,
                   target + row * outRowBytes);
    }
    if (const CDicomFrame* current = GetCurrentFrame()) {
        out.windowCentre = current->m_nCenter;
        out.windowWidth = current->m_nWidthValue;
    }
    MCImage::UpdateMinMax(&out);
    // The physical proportions, kept with the cut line for the views.
    cut->m_nAux[0] = length;
    cut->m_nAux[1] = height;
    if ((n != height || m != length) && !image->Resize(length, height, 1))
        return nullptr;
    return image.release();
}

bool CDicomSeries::GetSliceSpacing(double& spacing) const
{
    const int files = GetFileCount();
    const CDicomFile* first = GetDistinctFile(0);
    const CDicomFile* last = GetDistinctFile(files - 1);
    if (files < 2 || !first || !last)
        return false;
    // A slice location that is not finite counts as missing.
    bool firstPresent = false, lastPresent = false;
    const double a = FirstNumber(first->FindTag(0x0020, 0x1041), firstPresent);
    const double b = FirstNumber(last->FindTag(0x0020, 0x1041), lastPresent);
    if (firstPresent && lastPresent && std::isfinite(a) && std::isfinite(b)) {
        spacing = std::abs(a - b) / (files - 1);
        return spacing != 0 && std::isfinite(spacing);
    }
    float p[3], q[3];
    if (ReadPosition(*first, p) && ReadPosition(*last, q)) {
        const double distance = std::sqrt(double(p[0] - q[0]) * (p[0] - q[0]) + double(p[1] - q[1]) * (p[1] - q[1])
                                          + double(p[2] - q[2]) * (p[2] - q[2]));
        spacing = distance / (files - 1);
        return spacing != 0;
    }
    return false;
}

bool CDicomSeries::IsSliceOrderAscending() const
{
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    GetFramePosition(GetFrameCount() - 1, x1, y1, z1);
    GetFramePosition(0, x0, y0, z0);
    return z1 > z0;
}
