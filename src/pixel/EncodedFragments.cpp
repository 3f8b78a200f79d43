/*
 * Encodes the frames of an image in parallel and assembles the results into one encapsulated
 * pixel-data element. EncodeFramesOf drives the path: each task prepares its frame as a
 * CStoredFrame, hands it to the caller's encoder and leaves a malloc'd block in that frame's slot.
 * TakeElement then runs once, on one thread, after EncodeAll has succeeded, and moves the blocks
 * out of the slots into child items. A block belongs either to its slot or to an item, so FreeAll
 * can run after a failure at any stage and again in the destructor.
 */
#include "pixel/EncodedFragments.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/MCImage.h"
#include "pixel/PixelModuleEdits.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// A fragment item that takes the block over (null and 0 for an empty value).
CDicomTag* NewFragmentItem(uint8_t* data, uint32_t length)
{
    auto* item = new (std::nothrow) CDicomTag(kItemGroup, kItem);
    // When the item cannot be created the block is not taken over, so the caller still has to free
    // it.
    if (item)
        item->AttachValue(0, length, data);
    return item;
}

// The Basic Offset Table of the fragments, little endian; an empty table (null, 0) when the
// offsets do not fit 32 bits. False when memory runs out.
bool BuildOffsetTable(const std::vector<EncodedFragment>& fragments, uint8_t*& table, uint32_t& length)
{
    table = nullptr;
    length = 0;
    if (fragments.empty())
        return true;
    // Sums up to the start of the last frame only, because the last fragment's own length appears
    // in no entry. Lengths 100, 50 and 70 give 108 + 58 = 166, the largest offset the table will
    // hold.
    uint64_t offset = 0;
    for (size_t i = 0; i + 1 < fragments.size(); ++i)
        offset += uint64_t(fragments[i].length) + 8;
    // The second test keeps the table's own byte length, four per frame, within 32 bits. Returning
    // true with a null table is success: the element then gets an empty item 0.
    if (offset > std::numeric_limits<uint32_t>::max()
        || fragments.size() > std::numeric_limits<uint32_t>::max() / 4)
        return true;
    table = static_cast<uint8_t*>(std::malloc(fragments.size() * 4));
    if (!table)
        return false;
    // With lengths 100, 50 and 70 the entries are 0, 108 and 166. The addition after the last
    // entry may wrap, which does no harm since that sum is never written.
    uint32_t running = 0;
    for (size_t i = 0; i < fragments.size(); ++i) {
        uint8_t* entry = table + i * 4;
        entry[0] = uint8_t(running);
        entry[1] = uint8_t(running >> 8);
        entry[2] = uint8_t(running >> 16);
        entry[3] = uint8_t(running >> 24);
        running += fragments[i].length + 8;
    }
    length = static_cast<uint32_t>(fragments.size() * 4);
    return true;
}

// Whether the buffer's pixel area holds every pixel at its depth: the encoders read width x
// height pixels from it.
bool HoldsEveryPixel(const ImageBuffer* buffer, uint8_t bits)
{
    // The signed sizes are tested before the casts below, which would turn a negative one into a
    // huge count. For 512 x 512 at 16 bits the area must hold 524288 bytes.
    if (!buffer || buffer->bits != bits || buffer->width <= 0 || buffer->height <= 0)
        return false;
    return uint64_t(buffer->width) * uint64_t(buffer->height) * (bits / 8) <= buffer->pixelBytes;
}

} // namespace

// The slots are all created here and the vector is not resized later, so tasks can hold references
// into it without a lock.
CEncodedFragments::CEncodedFragments(uint32_t frames) : m_Fragments(frames) {}

CEncodedFragments::~CEncodedFragments()
{
    FreeAll();
}

void CEncodedFragments::FreeAll()
{
    for (EncodedFragment& fragment : m_Fragments) {
        std::free(fragment.data);
        // Emptying the slot makes a second call harmless, as free ignores null.
        fragment = EncodedFragment{};
    }
}

bool CEncodedFragments::EncodeAll(const std::function<bool(uint32_t, EncodedFragment&)>& encode)
{
    std::atomic<bool> failed{false};
    const uint32_t frames = static_cast<uint32_t>(m_Fragments.size());
    // One frame per task, handed out one at a time: a frame is a whole image, far above the
    // cost of a task, and frames differ in cost (a slice through air encodes faster than one
    // through tissue), so no thread should hold a run of them.
    tbb::parallel_for(
        tbb::blocked_range<uint32_t>(0, frames, 1),
        [&](const tbb::blocked_range<uint32_t>& range) {
            for (uint32_t frame = range.begin(); frame != range.end(); ++frame) {
                // Skips frames not yet started once one has failed; encodes already running finish
                // normally.
                if (failed.load(std::memory_order_relaxed))
                    return;
                EncodedFragment& fragment = m_Fragments[frame];
                // An encoder that reports success but leaves no bytes counts as failed. The order
                // matters: padding is reached only with a non-null block of non-zero length.
                if (!encode(frame, fragment) || !fragment.data || fragment.length == 0
                    || !PadToEvenLength(fragment.data, fragment.length))
                    failed.store(true, std::memory_order_relaxed);
            }
        },
        tbb::simple_partitioner());
    // parallel_for has returned, so no task still writes to a slot and all of them can be freed
    // here.
    if (failed.load()) {
        FreeAll();
        return false;
    }
    return true;
}

CDicomTag7FE0* CEncodedFragments::TakeElement()
{
    auto* element = new (std::nothrow) CDicomTag7FE0(0x7FE0, 0x0010);
    uint8_t* table = nullptr;
    uint32_t tableLength = 0;
    if (!element || !BuildOffsetTable(m_Fragments, table, tableLength)) {
        delete element;
        FreeAll();
        return nullptr;
    }
    element->AttachValue(0, kUndefinedLength, nullptr);
    element->SetVR(QStringLiteral("OB"));

    // Item 0 is added even when the table is empty, so the first frame's fragment is always child
    // 1.
    CDicomTag* tableItem = NewFragmentItem(table, tableLength);
    if (!tableItem) {
        std::free(table);
        delete element;
        FreeAll();
        return nullptr;
    }
    element->AppendChild(tableItem);
    for (EncodedFragment& fragment : m_Fragments) {
        CDicomTag* item = NewFragmentItem(fragment.data, fragment.length);
        if (!item) {
            delete element;
            FreeAll();
            return nullptr;
        }
        // The item owns the block now; without this reset the destructor would free it a second
        // time.
        fragment = EncodedFragment{};
        element->AppendChild(item);
    }
    return element;
}

CDicomTag7FE0* EncodeFramesOf(
    CDicomHeader& dataSet, MCImage* const* images, const FrameStorage& storage, const CPixelModuleEdits& edits,
    const std::function<bool(uint32_t, const CStoredFrame&, EncodedFragment&)>& encode)
{
    if (!images)
        return nullptr;
    const uint32_t columns = dataSet.m_nColumns;
    const uint32_t rows = dataSet.m_nRows;
    CEncodedFragments fragments(dataSet.m_nFrames);
    // The stored frame lives only for this one call, so encode must not keep a pointer to its
    // buffer. The images array needs an entry for each of the data set's frames; a null entry
    // makes Prepare fail.
    const bool encoded = fragments.EncodeAll([&](uint32_t frame, EncodedFragment& fragment) {
        CStoredFrame stored;
        return stored.Prepare(images[frame], columns, rows, storage) && encode(frame, stored, fragment);
    });
    if (!encoded)
        return nullptr;
    CDicomTag7FE0* element = fragments.TakeElement();
    if (element)
        edits.Apply(dataSet);
    return element;
}

bool PadToEvenLength(uint8_t*& data, uint32_t& length)
{
    if (length % 2 == 0)
        return true;
    // The largest length is odd, and adding one to it would wrap to 0.
    if (length == std::numeric_limits<uint32_t>::max())
        return false;
    // A failed realloc leaves the old block valid, so data is replaced only after success and the
    // caller can still free it.
    auto* grown = static_cast<uint8_t*>(std::realloc(data, size_t(length) + 1));
    if (!grown)
        return false;
    grown[length] = 0;
    data = grown;
    ++length;
    return true;
}

namespace {

// A copy of the image at columns x rows, resampled by the method when its size differs.
std::unique_ptr<MCImage> CopyAtSize(const MCImage& image, uint32_t columns, uint32_t rows, int method)
{
    const ImageBuffer* source = image.m_pBuffer;
    ImageBuffer* buffer = nullptr;
    if (uint32_t(source->width) == columns && uint32_t(source->height) == rows)
        buffer = MCImage::DuplicateBuffer(source, nullptr);
    else
        buffer = MCImage::ResizeBuffer(source, int(columns), int(rows), method);
    if (!buffer)
        return nullptr;
    std::unique_ptr<MCImage> copy(new (std::nothrow) MCImage(buffer));
    if (!copy) {
        std::free(buffer);
        return nullptr;
    }
    // The new image is built from the buffer alone, so the palette setting has to be carried over
    // separately.
    copy->m_nPalette = image.m_nPalette;
    return copy;
}

// Whether the image's pixel bytes already are those of the stored form (the conversions
// would copy them unchanged).
bool IsInStoredForm(const ImageBuffer* buffer, const FrameStorage& storage)
{
    switch (storage.form) {
    case StoredForm::Grey8:
    case StoredForm::Indexed8: return buffer->bits == 8;
    case StoredForm::Grey16: return buffer->bits == 16;
    // Depth alone does not settle this case, since plain 16-bit values have the same depth as
    // 16-bit indices.
    case StoredForm::Indexed16: return buffer->bits == 16 && buffer->kind == kImageKindIndexed16;
    case StoredForm::Rgb: return buffer->bits == 24 && storage.planar == 0;
    case StoredForm::YbrFull: return false;
    }
    return false;
}

bool ConvertToStoredForm(MCImage& image, const FrameStorage& storage)
{
    switch (storage.form) {
    case StoredForm::Grey8: return image.ConvertToGrey() != 0 && image.ConvertToMonochrome() != 0;
    case StoredForm::Grey16: return image.ConvertTo16Bit() != 0;
    // The depth is checked as well, because a successful conversion to indices is not taken as
    // proof of 8-bit ones.
    case StoredForm::Indexed8: return image.ConvertToIndexed() != 0 && image.m_pBuffer->bits == 8;
    case StoredForm::Indexed16: {
        ImageBuffer* indexed = MCImage::ToIndexed16Buffer(image.m_pBuffer);
        if (!indexed)
            return false;
        return image.AdoptBuffer(indexed);
    }
    // The pixels are brought to 24 bits first, then arranged as interleaved or planar.
    case StoredForm::Rgb: return image.ConvertToRgb24() != 0 && image.ConvertToRgbLayout(storage.planar) != nullptr;
    case StoredForm::YbrFull:
        return image.ConvertToRgb24() != 0 && image.ConvertToYbrFullLayout(storage.planar) != nullptr;
    }
    return false;
}

uint8_t StoredBits(StoredForm form)
{
    // Bits for a whole pixel, so the colour forms count three 8-bit components.
    switch (form) {
    case StoredForm::Grey8:
    case StoredForm::Indexed8: return 8;
    case StoredForm::Grey16:
    case StoredForm::Indexed16: return 16;
    case StoredForm::Rgb:
    case StoredForm::YbrFull: return 24;
    }
    return 0;
}

} // namespace

bool CStoredFrame::Prepare(const MCImage* image, uint32_t columns, uint32_t rows, const FrameStorage& storage)
{
    // Dropping the earlier result first lets one object be prepared repeatedly and leaves Buffer()
    // null after any failure.
    m_pCopy.reset();
    m_pBuffer = nullptr;
    // The upper limits matter because the resize takes both sizes as int.
    if (!image || !image->m_pBuffer || columns == 0 || rows == 0
        || columns > uint32_t(std::numeric_limits<int>::max()) || rows > uint32_t(std::numeric_limits<int>::max()))
        return false;
    const ImageBuffer* source = image->m_pBuffer;
    const uint8_t bits = StoredBits(storage.form);
    if (uint32_t(source->width) == columns && uint32_t(source->height) == rows && IsInStoredForm(source, storage)
        && HoldsEveryPixel(source, bits)) {
        // Borrowed, not copied: the caller's image must outlive the use of this frame.
        m_pBuffer = source;
        return true;
    }
    m_pCopy = CopyAtSize(*image, columns, rows, storage.resizeMethod);
    if (!m_pCopy || !ConvertToStoredForm(*m_pCopy, storage) || !HoldsEveryPixel(m_pCopy->m_pBuffer, bits)) {
        m_pCopy.reset();
        return false;
    }
    // Read only after the conversion, which may have given the copy a different buffer.
    m_pBuffer = m_pCopy->m_pBuffer;
    return true;
}

int FrameResizeMethod(const CDicomHeader& dataSet)
{
    if (dataSet.IsPaletteColor())
        return 0;
    const int method = dataSet.m_nFrameResampleMethod;
    // A value outside 0 to 2 falls back to bilinear, so 7 gives 1.
    return method >= 0 && method <= 2 ? method : 1;
}

bool ConvertToStoredGrey(MCImage& image, bool eightBits)
{
    const FrameStorage storage{eightBits ? StoredForm::Grey8 : StoredForm::Grey16, 0, 1};
    // Nothing is resized here, so the resize method in storage goes unused. On false the image may
    // already have been partly converted.
    return image.m_pBuffer && ConvertToStoredForm(image, storage) && HoldsEveryPixel(image.m_pBuffer, eightBits ? 8 : 16);
}

MCImage* CStoredFrame::NewImage() const
{
    // Duplicates even a borrowed buffer, so deleting the new image leaves the caller's original
    // alone. Call it after a successful Prepare; until then m_pBuffer is null.
    ImageBuffer* copy = MCImage::DuplicateBuffer(m_pBuffer, nullptr);
    if (!copy)
        return nullptr;
    auto* image = new (std::nothrow) MCImage(copy);
    if (!image)
        std::free(copy);
    return image;
}
