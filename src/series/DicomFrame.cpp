/*
 * Holds one displayable frame of a DICOM file: its image, window, regions, annotations, ROI
 * statistics and edit history. An image is either handed over decoded or, for an on-demand frame,
 * decoded by GetImage at first need; the display bitmap is then built from it and cached until the
 * image or window changes. Edits go through SetImage and PushHistory, and Undo and Redo walk the
 * history entries, reinstalling images, swapping annotation lists and restoring the file's data
 * set. History, frame and file refer to images by plain pointers, so deletions first check who
 * else still names the image.
 */
#include "series/DicomFrame.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/MCBitmap.h"
#include "pixel/MCImage.h"
#include "series/DisplayBitmap.h"
#include "series/OverlayPlanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>

namespace {

// Shared by the whole program, so records of different frames never draw the same number from it
// by accident; the first one handed out is 1000.
std::atomic<int32_t> g_NextRoiStatisticsId{1000};

// Decoding a frame writes members that every frame of its file shares (value range, window,
// an on-demand pixel-data element), so two frames of one file never decode at once. Files
// are spread over a few locks by address: unrelated files rarely wait for each other.
std::mutex& DecodeLockFor(const CDicomFile* file)
{
    // The low four address bits are dropped because allocation alignment usually leaves them
    // equal. A file at 0x1230 gives 291, and 291 % 64 picks lock 35. Two files can share a lock
    // and the mutex is not recursive, so a thread holding one must not ask for another file's
    // lock.
    static std::mutex locks[64];
    return locks[(reinterpret_cast<uintptr_t>(file) >> 4) % 64];
}

// Masks built by MCImage are released with free, so a plain unique_ptr, which calls delete, would
// not fit them.
struct MaskDeleter {
    void operator()(uint8_t* mask) const { std::free(mask); }
};
using OwnedMask = std::unique_ptr<uint8_t, MaskDeleter>;

} // namespace

int32_t TakeRoiStatisticsId()
{
    return g_NextRoiStatisticsId++;
}

// Reads the shape that a frame needs before its pixels are wanted; an image without a buffer has
// none, and the frame then keeps its default size and window.
std::optional<FrameSizeAndWindow> SizeAndWindowOf(const MCImage* image)
{
    if (!image || !image->m_pBuffer)
        return std::nullopt;
    const ImageBuffer& buffer = *image->m_pBuffer;
    return FrameSizeAndWindow{buffer.width, buffer.height, buffer.windowCentre, buffer.windowWidth, buffer.minimum, buffer.maximum};
}

// With onDemand set, the image only lends its size and window: it is neither kept nor deleted
// here. Otherwise the frame takes ownership of it. Without a file nothing is taken over at all.
CDicomFrame::CDicomFrame(CDicomFile* file, int32_t fileIndex, CDicomHeader* headerSnapshot, MCImage* image,
                         int32_t frameNumber, bool onDemand)
    : m_bOnDemand(onDemand)
{
    if (!file)
        return;
    Attach(file, fileIndex, headerSnapshot, frameNumber);
    if (!onDemand) {
        m_pImage = image;
        // Entry 0 is the starting state that Undo can return to but never step over. Its header is
        // the caller's snapshot, which is why every loop that deletes headers leaves entry 0 out.
        m_History.push_back({image, headerSnapshot});
        m_nHistoryPosition = 0;
    }
    if (const std::optional<FrameSizeAndWindow> shape = SizeAndWindowOf(image))
        TakeSizeAndWindow(*shape);
}

// The on-demand form for callers that know the shape without having an image; GetImage decodes the
// pixels later.
CDicomFrame::CDicomFrame(CDicomFile* file, int32_t fileIndex, CDicomHeader* headerSnapshot,
                         const std::optional<FrameSizeAndWindow>& shape, int32_t frameNumber)
    : m_bOnDemand(true)
{
    if (!file)
        return;
    Attach(file, fileIndex, headerSnapshot, frameNumber);
    if (shape)
        TakeSizeAndWindow(*shape);
}

void CDicomFrame::Attach(CDicomFile* file, int32_t fileIndex, CDicomHeader* headerSnapshot, int32_t frameNumber)
{
    m_pFile = file;
    m_nFileIndex = fileIndex;
    m_nFrameNumber = frameNumber;
    m_pHeaderSnapshot = headerSnapshot;
    m_bInverted = file->IsMonochrome1();
}

void CDicomFrame::TakeSizeAndWindow(const FrameSizeAndWindow& shape)
{
    m_nWidth = shape.width;
    m_nHeight = shape.height;
    m_Annotations.SetFrameSize(m_nWidth, m_nHeight);
    m_Region.Reset(m_nWidth, m_nHeight);
    // The image's own window becomes both the current and the default one, and its value range
    // bounds the centre that SetWindow accepts.
    m_nCenter = m_nDefaultCenter = shape.centre;
    m_nWidthValue = m_nDefaultWidth = shape.windowWidth;
    m_nCenterMin = shape.minimum;
    m_nCenterMax = shape.maximum;
    m_nWidthMin = 1;
    // The widest window is twice the value range plus one: values from -1024 to 3071 allow 2 *
    // 4095 + 1 = 8191. The sum is done in 64 bits and clamped, since the range of 32-bit extremes
    // would overflow.
    m_nWidthMax = int32_t(std::clamp<int64_t>(2 * (int64_t(shape.maximum) - shape.minimum) + 1, INT32_MIN, INT32_MAX));
}

CDicomFrame::~CDicomFrame()
{
    // Several entries can name one image, and the shown image is usually in the history as well,
    // so the set makes sure each is deleted once.
    std::set<MCImage*> images;
    for (const FrameHistoryEntry& entry : m_History)
        if (entry.image)
            images.insert(entry.image);
    if (m_pImage)
        images.insert(m_pImage);
    for (MCImage* image : images)
        delete image;
    // Starts at 1 because the header of entry 0 is not owned by the frame.
    for (size_t i = 1; i < m_History.size(); ++i)
        delete m_History[i].header;
}

MCImage* CDicomFrame::GetImage()
{
    // A decoded frame's image changes only through SetImage, on the thread that owns the frame;
    // an on-demand frame may be asked from several threads and decodes under the lock.
    if (!m_pFile || (m_pImage && !m_bOnDemand))
        return m_pImage;
    std::lock_guard<std::mutex> lock(DecodeLockFor(m_pFile));
    // Another thread may have decoded the frame while this one waited for the lock.
    if (m_pImage)
        return m_pImage;
    // From now on the frame owns the image (its history deletes it).
    MCImage* image = m_pFile->TakeFrameImage(uint32_t(m_nFrameNumber)).release();
    // A failed decode is not remembered, so the next call tries again.
    if (!image)
        return nullptr;
    // Palette and window may have been set while there was no image; SetWindow then stored them
    // only in the frame, so they are carried into the new buffer here.
    image->m_nPalette = m_nPalette;
    if (image->m_pBuffer) {
        image->m_pBuffer->windowCentre = m_nCenter;
        image->m_pBuffer->windowWidth = m_nWidthValue;
    }
    m_pImage = image;
    return m_pImage;
}

// Makes the image the shown one and takes ownership of it; null is refused and changes nothing.
// Passing the current image again is allowed and refreshes size and display bitmap after an edit
// in place.
bool CDicomFrame::SetImage(MCImage* image)
{
    if (!image)
        return false;
    MCImage* old = m_pImage;
    if (old && old != image) {
        image->m_nPalette = old->m_nPalette;
        // A window is carried over only between buffers of equal bit depth, as its numbers would
        // not fit another value range.
        if (old->m_pBuffer && image->m_pBuffer && old->m_pBuffer->bits == image->m_pBuffer->bits) {
            image->m_pBuffer->windowCentre = old->m_pBuffer->windowCentre;
            image->m_pBuffer->windowWidth = old->m_pBuffer->windowWidth;
        }
    }
    m_pImage = image;
    if (m_bOnDemand && m_pFile)
        m_pFile->SetFrameImage(uint32_t(m_nFrameNumber), image);
    const int32_t width = image->GetWidth();
    const int32_t height = image->GetHeight();
    // Statistics, regions and annotations are in pixel coordinates of the old size, so they cannot
    // outlive a change of it. With an unchanged size they all stay.
    if (width != m_nWidth || height != m_nHeight) {
        m_Statistics.clear();
        m_nWidth = width;
        m_nHeight = height;
        m_Annotations.SetFrameSize(width, height);
        m_Region.Reset(width, height);
        m_pZoomedRegion.reset();
        m_KeptRegions.clear();
    }
    m_pDisplayBitmap.reset();
    // The history keeps every image it names; one it does not name has no other owner.
    if (old && old != image && !IsHeldByHistory(old))
        delete old;
    return true;
}

// Centre and width are checked separately: a value out of range is ignored while the other one
// still takes effect. The window also goes into the image buffer, from which a later SetImage
// reads it.
void CDicomFrame::SetWindow(int32_t centre, int32_t width)
{
    if (centre == m_nCenter && width == m_nWidthValue)
        return;
    if (centre >= m_nCenterMin && centre <= m_nCenterMax)
        m_nCenter = centre;
    if (width >= m_nWidthMin && width <= m_nWidthMax)
        m_nWidthValue = width;
    if (m_pImage && m_pImage->m_pBuffer) {
        m_pImage->m_pBuffer->windowCentre = m_nCenter;
        m_pImage->m_pBuffer->windowWidth = m_nWidthValue;
    }
    m_pDisplayBitmap.reset();
}

// Returns at once while a cached bitmap exists, so whatever changes the look of the frame has to
// reset m_pDisplayBitmap first.
bool CDicomFrame::BuildDisplayBitmap()
{
    if (m_pDisplayBitmap)
        return true;
    MCImage* image = GetImage();
    if (!image || !image->m_pBuffer)
        return false;
    const int bits = image->m_pBuffer->bits;
    if ((bits == 8 || bits == 16) && MCImage::IsColorBuffer(image->m_pBuffer)) {
        // The conversion to 24-bit RGB is done on a local MCImage, leaving the frame's image in
        // its own format for statistics and region masks. If it returns 0, the unconverted image
        // is used instead.
        MCImage copy(*image);
        if (copy.m_pBuffer && copy.ConvertToRgb24() != 0)
            BuildBitmapFromImage(&copy, m_bInverted);
        else
            BuildBitmapFromImage(image, m_bInverted);
    } else {
        BuildBitmapFromImage(image, m_bInverted);
    }
    return m_pDisplayBitmap != nullptr;
}

void CDicomFrame::BuildBitmapFromImage(MCImage* image, bool inverted)
{
    m_pDisplayBitmap = ImageToBitmap(m_pFile, image, inverted, m_bUseVoiLut, m_nVoiLutItem);
}

// Paints the overlay planes straight into the cached display bitmap, so they stay visible until
// SetImage or SetWindow drops that bitmap.
void CDicomFrame::BuildBitmapWithOverlays(int32_t frameNumber, uint32_t colour)
{
    if (!m_pFile || !GetImage())
        return;
    if (!m_pDisplayBitmap)
        BuildDisplayBitmap();
    if (!m_pDisplayBitmap)
        return;
    QImage& bitmap = *m_pDisplayBitmap;
    // The lowest byte of the colour is red, while the bitmap line stores blue, green, red in three
    // bytes per pixel.
    const uint8_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    for (uint32_t group = 0x6000; group <= 0x6096; group += 2) {
        const auto g = uint16_t(group);
        // The first group without a plane type ends the search, so planes are expected in
        // consecutive even groups.
        if (!m_pFile->FindTag(g, 0x0040))
            break;
        if (!IsGraphicsOverlayPlane(*m_pFile, g))
            continue;
        const CDicomTag* rowsTag = m_pFile->FindTag(g, 0x0010);
        const CDicomTag* columnsTag = m_pFile->FindTag(g, 0x0011);
        const CDicomTag* data = m_pFile->FindTag(g, 0x3000);
        const int rows = rowsTag ? rowsTag->GetIntValue() : 0;
        const int columns = columnsTag ? columnsTag->GetIntValue() : 0;
        // A plane without an origin belongs to every frame. The stored origin counts from 1 and
        // frames from 0, so origin 3 is drawn on frame 2 only.
        int32_t target = frameNumber;
        if (const CDicomTag* origin = m_pFile->FindTag(g, 0x0051))
            target = origin->GetIntValue() - 1;
        if (!data || !data->m_Data.m_pValue || target != frameNumber || rows <= 0 || columns <= 0
            || bitmap.width() < columns || bitmap.height() < rows)
            continue;
        const uint8_t* bits = data->m_Data.m_pValue;
        const uint64_t available = uint64_t(data->m_Data.GetHeldLength()) * 8;
        for (int row = 0; row < rows; ++row) {
            uint8_t* line = bitmap.scanLine(row);
            for (int column = 0; column < columns; ++column) {
                // Bits are packed without padding between rows, lowest bit first. In a plane 10
                // columns wide, row 1, column 2 is bit 12: byte 1, bit 4.
                const uint64_t k = uint64_t(row) * uint64_t(columns) + uint64_t(column);
                // Plane data shorter than rows times columns is drawn as far as it goes.
                if (k >= available)
                    break;
                if ((bits[k / 8] >> (k % 8)) & 1) {
                    line[column * 3] = blue;
                    line[column * 3 + 1] = green;
                    line[column * 3 + 2] = red;
                }
            }
        }
    }
}

// Returns a new bitmap that the caller must delete; the frame keeps no pointer to it.
MCBitmap* CDicomFrame::CreateDib()
{
    MCImage* image = GetImage();
    if (!image)
        return nullptr;
    auto* bitmap = new MCBitmap(image, m_bInverted);
    bitmap->ConvertTo32Bit();
    return bitmap;
}

// Keeps one scaled copy, valid for exactly one zoom. It is scaled from the unscaled region each
// time, so rounding does not add up over zoom steps. The frame owns the result, which dies at the
// next region change or other zoom.
MCRegion* CDicomFrame::GetZoomedRegion(double zoom)
{
    if (m_pZoomedRegion && m_pZoomedRegion->GetScale() == zoom)
        return m_pZoomedRegion.get();
    m_pZoomedRegion = m_Region.Clone();
    if (m_pZoomedRegion)
        m_pZoomedRegion->Scale(zoom);
    return m_pZoomedRegion.get();
}

// --- Regions

void CDicomFrame::ApplyMask(const uint8_t* mask, Combine combine, bool magicWand, int col, int row)
{
    // Without a mask the region stays as it was, even for Combine::New.
    if (!mask)
        return;
    switch (combine) {
    case Combine::New:
        magicWand ? m_Region.NewMagicWand(mask, col, row) : m_Region.NewColorPicker(mask);
        break;
    case Combine::Add:
        magicWand ? m_Region.AddMagicWand(mask, col, row) : m_Region.AddColorPicker(mask);
        break;
    case Combine::Intersect:
        magicWand ? m_Region.IntersectMagicWand(mask, col, row) : m_Region.IntersectColorPicker(mask);
        break;
    case Combine::Subtract:
        magicWand ? m_Region.SubtractMagicWand(mask, col, row) : m_Region.SubtractColorPicker(mask);
        break;
    }
}

// Common path of the magic wand and colour picker methods. The zoomed copy is dropped first,
// because it would no longer match the region.
void CDicomFrame::SimilarValueRegion(int col, int row, int tolerance, Combine combine, bool magicWand)
{
    m_pZoomedRegion.reset();
    MCImage* image = GetImage();
    // The mask is a bare byte array without a size, so image and region must agree on theirs
    // before one is applied to the other.
    if (!image || !image->m_pBuffer || image->GetWidth() != m_Region.GetWidth() || image->GetHeight() != m_Region.GetHeight())
        return;
    const OwnedMask mask(MCImage::BuildSimilarValueMask(image->m_pBuffer, unsigned(col), unsigned(row), tolerance));
    ApplyMask(mask.get(), combine, magicWand, col, row);
}

void CDicomFrame::ColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance, Combine combine)
{
    m_pZoomedRegion.reset();
    MCImage* image = GetImage();
    if (!image || !image->m_pBuffer || image->GetWidth() != m_Region.GetWidth() || image->GetHeight() != m_Region.GetHeight())
        return;
    const OwnedMask mask(MCImage::BuildColorRangeMask(image->m_pBuffer, value, red, green, blue, tolerance));
    // The colour picker form is used, so the seed point 0, 0 is not read.
    ApplyMask(mask.get(), combine, false, 0, 0);
}

void CDicomFrame::NewMagicWandRegion(int col, int row, int tolerance) { SimilarValueRegion(col, row, tolerance, Combine::New, true); }
void CDicomFrame::NewColorPickerRegion(int col, int row, int tolerance) { SimilarValueRegion(col, row, tolerance, Combine::New, false); }
void CDicomFrame::AddMagicWandRegion(int col, int row, int tolerance) { SimilarValueRegion(col, row, tolerance, Combine::Add, true); }
void CDicomFrame::AddColorPickerRegion(int col, int row, int tolerance) { SimilarValueRegion(col, row, tolerance, Combine::Add, false); }
void CDicomFrame::IntersectMagicWandRegion(int col, int row, int tolerance) { SimilarValueRegion(col, row, tolerance, Combine::Intersect, true); }
void CDicomFrame::IntersectColorPickerRegion(int col, int row, int tolerance) { SimilarValueRegion(col, row, tolerance, Combine::Intersect, false); }
void CDicomFrame::SubtractMagicWandRegion(int col, int row, int tolerance) { SimilarValueRegion(col, row, tolerance, Combine::Subtract, true); }
void CDicomFrame::SubtractColorPickerRegion(int col, int row, int tolerance) { SimilarValueRegion(col, row, tolerance, Combine::Subtract, false); }

void CDicomFrame::NewColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance)
{
    ColorRangeRegion(value, red, green, blue, tolerance, Combine::New);
}
void CDicomFrame::AddColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance)
{
    ColorRangeRegion(value, red, green, blue, tolerance, Combine::Add);
}
void CDicomFrame::IntersectColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance)
{
    ColorRangeRegion(value, red, green, blue, tolerance, Combine::Intersect);
}
void CDicomFrame::SubtractColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance)
{
    ColorRangeRegion(value, red, green, blue, tolerance, Combine::Subtract);
}

// The mask stays the caller's and is not freed here. It must cover the region's full width and
// height, which cannot be checked from the pointer.
void CDicomFrame::NewMagicWandRegionFromMask(const uint8_t* mask, int col, int row)
{
    m_pZoomedRegion.reset();
    ApplyMask(mask, Combine::New, true, col, row);
}

void CDicomFrame::NewColorPickerRegionFromMask(const uint8_t* mask)
{
    m_pZoomedRegion.reset();
    ApplyMask(mask, Combine::New, false, 0, 0);
}

void CDicomFrame::ClearRegions()
{
    // Only the kept regions go; the current region and its zoomed copy stay.
    m_KeptRegions.clear();
}

// --- Annotations

void CDicomFrame::AddAnnotationCopy(const CAnnotationItem* item)
{
    if (!item)
        return;
    auto copy = std::make_unique<CAnnotationItem>();
    copy->InitCopy(item);
    // The plain pointer is taken before the move, which leaves the unique_ptr empty; the item
    // passed in stays the caller's.
    CAnnotationItem* added = copy.get();
    m_Annotations.m_Items.push_back(std::move(copy));
    m_Annotations.Select(added);
}

void CDicomFrame::SetSelectedAnnotationsColor(uint32_t colour)
{
    for (const auto& item : m_Annotations.m_Items) {
        if (!item->m_bSelected)
            continue;
        // Same byte order as the overlay colour: 0xFF8040 gives 0x40, 0x80, 0xFF.
        item->m_Colour[0] = colour & 0xFF;
        item->m_Colour[1] = (colour >> 8) & 0xFF;
        item->m_Colour[2] = (colour >> 16) & 0xFF;
    }
}

// --- Edit history

bool CDicomFrame::IsHeldByHistory(const MCImage* image, size_t fromEntry) const
{
    for (size_t i = fromEntry; i < m_History.size(); ++i)
        if (m_History[i].image == image)
            return true;
    return false;
}

// Deletes the image of an entry that is about to go unless another entry or the frame still
// shows it.
void CDicomFrame::DeleteEntryImage(size_t entry)
{
    MCImage* image = m_History[entry].image;
    if (!image || image == m_pImage)
        return;
    // When two doomed entries share an image, the first one handled leaves it alone because the
    // other still names it, and the other then deletes it.
    for (size_t i = 0; i < m_History.size(); ++i)
        if (i != entry && m_History[i].image == image)
            return;
    delete image;
    m_History[entry].image = nullptr;
}

void CDicomFrame::PushHistory(MCImage* image, CDicomHeader* header)
{
    PushHistory(FrameHistoryEntry{image, header});
}

// Takes ownership of the entry's header and image and discards everything that could have been
// redone. The new entry becomes the current position.
void CDicomFrame::PushHistory(FrameHistoryEntry entry)
{
    // On-demand frames keep no history, so the header is deleted at once, unless it is the
    // snapshot, which the frame does not own.
    if (m_bOnDemand) {
        if (entry.header != m_pHeaderSnapshot)
            delete entry.header;
        return;
    }
    TruncateHistory();
    m_History.push_back(std::move(entry));
    m_nHistoryPosition = int(m_History.size()) - 1;
}

void CDicomFrame::TruncateHistory()
{
    if (m_bOnDemand)
        return;
    // With four entries and position 1, two are kept and entries 3 and 2 are removed, last first.
    // Position -1 removes them all.
    const size_t keep = size_t(m_nHistoryPosition + 1);
    for (size_t i = m_History.size(); i-- > keep;) {
        DeleteEntryImage(i);
        if (i > 0)
            delete m_History[i].header;
        m_History.pop_back();
    }
    if (m_nHistoryPosition < 0)
        m_History.shrink_to_fit();
}

// An entry without an image stands for an operation that left the pixels alone, so the nearest
// earlier image is the right one. With images A, none, B, position 1 shows A.
void CDicomFrame::InstallImageAtOrBefore(int position)
{
    for (int i = position; i >= 0; --i) {
        if (m_History[size_t(i)].image) {
            SetImage(m_History[size_t(i)].image);
            return;
        }
    }
}

const CDicomHeader* CDicomFrame::HeaderAtOrBefore(int position) const
{
    for (int i = position; i >= 0; --i)
        if (m_History[size_t(i)].header)
            return m_History[size_t(i)].header;
    return nullptr;
}

// The file's data set becomes equal to the header: its encoding flags, a copy of each of its
// elements, and none of the elements it lacks (the pixel data stays).
void CDicomFrame::RestoreHeader(const CDicomHeader& header)
{
    // The file is itself a header; restoring it from itself would insert into the list being
    // walked.
    if (&header == m_pFile)
        return;
    m_pFile->m_bHasMeta = header.m_bHasMeta;
    m_pFile->m_bExplicitVR = header.m_bExplicitVR;
    m_pFile->m_bLittleEndian = header.m_bLittleEndian;
    m_pFile->m_bGroupLength = header.m_bGroupLength;
    for (const CDicomTag* element : header.m_Tags)
        m_pFile->InsertTag(element);
    // Runs backwards so that a removal does not shift the elements still to be visited. Group
    // 0x7FE0 is spared because the header may lack the pixel data.
    for (uint32_t i = m_pFile->GetTagCount(); i-- > 0;) {
        const CDicomTag* element = m_pFile->GetTagAt(i);
        if (element->m_nGroup != 0x7FE0 && !header.FindTag(element->m_nGroup, element->m_nElement))
            m_pFile->RemoveTagAt(i);
    }
}

// The entry holds the annotations of the side not shown. Swapping them with the visible ones makes
// the same step work for both undo and redo.
void CDicomFrame::StepOver(FrameHistoryEntry& entry, int position)
{
    if (!entry.keepsAnnotations) {
        InstallImageAtOrBefore(position);
        return;
    }
    // The items leave the list before the image changes size, which would delete them.
    std::vector<std::unique_ptr<CAnnotationItem>> shown = std::move(m_Annotations.m_Items);
    m_Annotations.m_Items.clear();
    InstallImageAtOrBefore(position);
    m_Annotations.m_Items = std::move(entry.annotations);
    entry.annotations = std::move(shown);
    // The restored items were not in the list when SetImage gave it the new size, so the size is
    // set again.
    m_Annotations.SetFrameSize(m_nWidth, m_nHeight);
}

// An undo changes the data set only when the operation it undoes changed it: the data set then
// returns to the nearest earlier entry that holds a header. Edits made outside the history
// (the header editor's) stay.
void CDicomFrame::Undo()
{
    if (m_bOnDemand || m_nHistoryPosition < 1)
        return;
    // The entry being left decides what to undo, while image and header come from the new
    // position. Leaving entry 2 looks for them from entry 1 downwards.
    const int left = m_nHistoryPosition--;
    StepOver(m_History[size_t(left)], m_nHistoryPosition);
    if (m_pFile && m_History[size_t(left)].header)
        if (const CDicomHeader* header = HeaderAtOrBefore(m_nHistoryPosition))
            RestoreHeader(*header);
}

void CDicomFrame::Redo()
{
    if (m_bOnDemand || m_History.empty() || m_nHistoryPosition >= int(m_History.size()) - 1)
        return;
    FrameHistoryEntry& entry = m_History[size_t(++m_nHistoryPosition)];
    StepOver(entry, m_nHistoryPosition);
    // Unlike Undo, no search is needed: the entry's own header is the state after its operation.
    if (m_pFile && entry.header)
        RestoreHeader(*entry.header);
}

void CDicomFrame::ResetHistory()
{
    if (m_bOnDemand)
        return;
    // The shown image survives and becomes the only entry, so there is nothing left to undo or
    // redo.
    std::set<MCImage*> images;
    for (const FrameHistoryEntry& entry : m_History)
        if (entry.image && entry.image != m_pImage)
            images.insert(entry.image);
    for (MCImage* image : images)
        delete image;
    for (size_t i = 1; i < m_History.size(); ++i)
        delete m_History[i].header;
    m_History.clear();
    m_History.push_back({m_pImage, nullptr});
    m_nHistoryPosition = 0;
}

// --- VOI LUT, statistics, polylines

int CDicomFrame::GetVoiLutCount() const
{
    if (!m_pFile || !m_pFile->HasVoiLut())
        return 0;
    const CDicomTag* sequence = m_pFile->FindTag(0x0028, 0x3010);
    return sequence ? int(sequence->m_Children.size()) : 0;
}

// For a rectangle, x and y are the top left corner and a and b its width and height; for an
// ellipse, they are the centre and the half axes. So 10, 20, 30, 40 spans 10 to 40 by 20 to 60 as
// a rectangle, but -20 to 40 by -20 to 60 as an ellipse.
void CDicomFrame::AddRoiStatistics(int x, int y, int a, int b, bool rectangle)
{
    MCImage* image = GetImage();
    if (!image || !image->m_pBuffer)
        return;
    CRoiStatistics record;
    record.id = TakeRoiStatisticsId();
    record.rectangle = rectangle ? 1 : 0;
    MCRegion region(image->GetWidth(), image->GetHeight());
    if (rectangle) {
        RegionRect bounds{x, y, x + a, y + b};
        record.left = bounds.left, record.top = bounds.top, record.right = bounds.right, record.bottom = bounds.bottom;
        region.NewRect(bounds);
    } else {
        record.left = x - a, record.top = y - b, record.right = x + a, record.bottom = y + b;
        region.NewEllipse(x, y, a, b);
    }
    record.pixelCount = int32_t(std::clamp<int64_t>(region.GetPixelCount(), 0, INT32_MAX));
    const ImageBuffer* buffer = image->m_pBuffer;
    double minimum = image->GetRegionMin(buffer, &region);
    double maximum = image->GetRegionMax(buffer, &region);
    double mean = image->GetRegionMean(buffer, &region);
    double deviation = image->GetRegionStdDev(buffer, &region);
    if (m_pFile && m_pFile->m_bHasRescale) {
        const double slope = m_pFile->m_dRescaleSlope;
        const double intercept = m_pFile->m_dRescaleIntercept;
        // Minimum and maximum are cut towards zero: stored 1001 with slope 0.5 and intercept -1000
        // gives -499.5, kept as -499. The deviation takes no intercept, since a shift does not
        // change the spread.
        minimum = std::trunc(minimum * slope + intercept);
        maximum = std::trunc(maximum * slope + intercept);
        mean = mean * slope + intercept;
        deviation *= slope;
    }
    record.minimum = minimum;
    record.maximum = maximum;
    record.mean = mean;
    record.standardDeviation = deviation;
    double first = 0, second = 0;
    if (m_pFile && m_pFile->GetPixelSpacing(uint32_t(m_nFrameNumber), first, second))
        record.area = record.pixelCount * (first == 0 ? 1 : first) * (second == 0 ? 1 : second) / 100;
    m_Statistics.push_back(record);
}

// Removes the first record that compares equal; an unknown record changes nothing.
void CDicomFrame::RemoveRoiStatistics(const CRoiStatistics& record)
{
    const auto found = std::find(m_Statistics.begin(), m_Statistics.end(), record);
    if (found != m_Statistics.end())
        m_Statistics.erase(found);
}

CPolyline* CDicomFrame::GetPolyline(int index) const
{
    return m_Polylines.GetAt(index);
}
