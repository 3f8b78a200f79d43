/*
 * Manages the storage behind a picture: how a block of header, colour table and pixels is
 * allocated, measured, inspected, copied and passed between owners. imagebuffer::Allocate gives
 * zeroed heap blocks to the blank-buffer creators and the palette constructor, while
 * CreateRawBuffer may draw on a frame pool or the thread's spare block and leaves the pixels
 * unset. An image gives its buffer back through FreeImageBlock, which tells those origins apart.
 * Table and pixel addresses are recomputed from the header's depth and entry count, so both must
 * be set before a pixel pointer is taken. The grey table is shared by the whole process and must
 * be built before it is read.
 */
#include "pixel/MCImage.h"
#include "pixel/FrameBufferPool.h"
#include "pixel/MCImageInternal.h"
#include "platform/SpareBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <mutex>
#include <new>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

// Static storage, so every entry reads 0 until the table is built; a lookup made too early returns
// black instead of failing.
uint8_t g_RgbToGreyTable[16777216];
std::atomic<bool> g_RgbToGreyTableBuilt{false};

namespace {

std::once_flag g_greyTableOnce;

// One plane of the grey table: every green and blue for one red. The sum is formed in the
// order of the definition, trunc(((r x 0.299 + g x 0.587) + b x 0.114) + 0.5) in double
// precision; the sum lies in [0.5, 255.5], so the conversion to an integer truncates as trunc
// does and only the upper clamp can matter. Written so that the compiler vectorises the row.
void FillRgbToGreyPlane(int red)
{
    // Each plane covers its own 65536 bytes of the table, so planes filled at the same time never
    // write to the same place. Pure red gives 76.245 + 0.5 = 76.745, stored as 76; white gives
    // about 255.5, stored as 255.
    for (int g = 0; g < 256; ++g) {
        const double redGreen = red * 0.299 + g * 0.587;
        uint8_t* row = g_RgbToGreyTable + ((red << 16) | (g << 8));
        for (int b = 0; b < 256; ++b) {
            const int grey = int((redGreen + b * 0.114) + 0.5);
            row[b] = uint8_t(grey < 255 ? grey : 255);
        }
    }
}

void FillRgbToGreyTable()
{
    // The planes in parallel. The loop is isolated: while this thread waits for its planes it
    // must not pick up an outer task, which could convert a colour image and so come back into
    // the one-time initialisation that is running here.
    tbb::this_task_arena::isolate([] {
        tbb::parallel_for(0, 256, [](int red) { FillRgbToGreyPlane(red); });
    });
    // parallel_for returns only when every plane is done, so the flag is raised over a complete
    // table. The release order lets a thread that reads true with acquire order see all the
    // entries as well.
    g_RgbToGreyTableBuilt.store(true, std::memory_order_release);
}

// The block of the image this thread freed last is kept for its next raw buffer: an image is
// often freed just before one of the same size is made (a file of a series closed before the
// next opens, a thumbnail's frame image freed after each thumbnail). Blocks outside the size
// range are freed at once; the upper bound keeps what every thread of a parallel loop may
// hold small.
constexpr size_t kSmallestSpareBlock = 64u << 10;
// The size compared is that of the whole block, not of the pixels alone. A 512 x 512 16-bit frame
// (524288 pixel bytes) lies within the range; a 1024 x 1024 32-bit frame fills 4 MiB with its
// pixels, and the header takes it past the limit.
constexpr size_t kLargestSpareBlock = 4u << 20;
struct ImageBlockTag;

// Tries the active frame pool, then this thread's spare block, then the heap. The contents are
// undefined and may be those of an earlier image, so the caller must set the header itself. The
// result may be a piece of a pool and has to go back through FreeImageBlock, not std::free.
void* AllocateRawBlock(size_t bytes)
{
    if (void* piece = FrameBufferPool::AllocateFromActive(bytes))
        return piece;
    size_t capacity = 0;
    if (platform::SpareBlock* spare = platform::ThreadSpareBlock<ImageBlockTag>())
        if (void* block = spare->Take(bytes, true, capacity))
            return block;
    return std::malloc(bytes);
}

void FreeImageBlock(void* block)
{
    // The pool is asked first because a piece of it must reach neither std::free nor the spare
    // block; only a block the pool does not claim is treated as a heap block below.
    if (FrameBufferPool::Release(block))
        return;
    platform::SpareBlock* spare = platform::ThreadSpareBlock<ImageBlockTag>();
    if (!spare || !block) {
        std::free(block);
        return;
    }
    // The heap itself is asked for the block's size, so callers need not pass one, and a header
    // that has changed since the allocation cannot mislead the reuse.
    spare->Give(block, malloc_usable_size(block), kSmallestSpareBlock, kLargestSpareBlock);
}

// Saturating conversion of a 64-bit intermediate back to a 32-bit header field.
int32_t Saturate32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// The window that spans [minimum, maximum]: centre (max - min) / 2 + min + 1, width max - min + 1.
void SetWindowFromRange(ImageBuffer* header)
{
    // Widened before subtracting, since the difference of two 32-bit values can need 33 bits. For
    // 0..255 the span is 255, giving centre 127 + 0 + 1 = 128 and width 256. For the full 32-bit
    // range the width would be 4294967296 and is saturated to 2147483647.
    const int64_t span = int64_t(header->maximum) - int64_t(header->minimum);
    header->windowCentre = Saturate32(span / 2 + header->minimum + 1);
    header->windowWidth = Saturate32(span + 1);
}

void SetDefaultWindowAndRange(ImageBuffer* header)
{
    header->windowCentre = 128;
    header->windowWidth = 256;
    header->minimum = 0;
    header->maximum = 255;
}

// A blank 24- or 32-bit buffer: window 128/256, range 0..255.
ImageBuffer* CreateColourBuffer(int width, int height, int bits, int32_t kind)
{
    ImageBuffer* buffer = imagebuffer::Allocate(width, height, bits, 0);
    if (!buffer)
        return nullptr;
    buffer->kind = kind;
    SetDefaultWindowAndRange(buffer);
    return buffer;
}

} // namespace

void BuildRgbToGreyTable()
{
    // Threads that arrive during the first call wait until the table is complete; later calls
    // return without filling it again.
    std::call_once(g_greyTableOnce, FillRgbToGreyTable);
}

namespace imagebuffer {

// Returns the size of the pixel area, or -1 for a negative argument or an area above
// kMaxImagePixelBytes. 32768 x 32768 at 1 byte is exactly the limit and passes; at 2 bytes it is
// refused. Zero bytes per pixel is accepted and gives 0, which CreateRawBuffer meets for depths
// below 8.
int64_t PixelAreaBytes(int width, int height, int bytesPerPixel)
{
    if (width < 0 || height < 0 || bytesPerPixel < 0)
        return -1;
    // Both factors are below 2^31, so the pixel count fits; compare it before multiplying.
    const int64_t count = int64_t(width) * int64_t(height);
    if (bytesPerPixel > 0 && count > kMaxImagePixelBytes / bytesPerPixel)
        return -1;
    return count * bytesPerPixel;
}

ImageBuffer* Allocate(int width, int height, int bits, int64_t tableEntries)
{
    const int bytesPerPixel = BytesPerPixel(bits);
    if (width < 0 || height < 0 || bytesPerPixel == 0)
        return nullptr;
    // The depth overrules the caller here: 8 bits always gets 256 entries, 24 and 32 bits get
    // none, and only for 16 bits does the argument count.
    if (bits == 8)
        tableEntries = 256;
    else if (bits != 16)
        tableEntries = 0;
    if (tableEntries < 0 || tableEntries > int64_t(kMaxPaletteEntries))
        return nullptr;
    const int64_t pixelBytes = PixelAreaBytes(width, height, bytesPerPixel);
    if (pixelBytes < 0)
        return nullptr;
    // Table and pixel area are both bounded by now, so the sum stays little above 1 GiB and cannot
    // overflow.
    const int64_t total = int64_t(sizeof(ImageBuffer)) + tableEntries * 4 + pixelBytes;
    // Zeroing the whole block makes the pixels black and leaves kind, flags, window, range and
    // aspect ratio at 0. Creators rely on this and set only the fields that differ.
    auto* buffer = static_cast<ImageBuffer*>(std::calloc(1, size_t(total)));
    if (!buffer)
        return nullptr;
    buffer->width = width;
    buffer->height = height;
    buffer->bits = uint8_t(bits);
    buffer->pixelBytes = uint32_t(pixelBytes);
    buffer->paletteEntries = uint32_t(tableEntries);
    return buffer;
}

// Tells whether the header's dimensions fit in the pixel area it declares, so that a loop over
// width x height samples stays inside it. A larger area than needed passes. It trusts pixelBytes
// itself and cannot tell how large the allocation really is.
bool HasConsistentSize(const ImageBuffer* buffer)
{
    if (!buffer || buffer->width < 0 || buffer->height < 0)
        return false;
    const int bytesPerPixel = BytesPerPixel(buffer->bits);
    if (bytesPerPixel == 0)
        return false;
    if (buffer->bits == 16 && buffer->paletteEntries > kMaxPaletteEntries)
        return false;
    // The count of pixels is compared before it is multiplied, so no product can overflow.
    return PixelCount(buffer) <= int64_t(buffer->pixelBytes) / bytesPerPixel;
}

// Writes entry i as (i, i, i, 0); the table must have room for 1024 bytes.
void FillGreyRamp(uint8_t* table)
{
    for (int i = 0; i < 256; ++i) {
        table[i * 4 + 0] = uint8_t(i);
        table[i * 4 + 1] = uint8_t(i);
        table[i * 4 + 2] = uint8_t(i);
        table[i * 4 + 3] = 0;
    }
}

} // namespace imagebuffer

// ---------------------------------------------------------------------------------------------
// Construction

MCImage::MCImage(ImageBuffer* buffer)
{
    // Takes ownership without copying. The size is computed from the header, so depth, entry count
    // and pixelBytes must already be filled in.
    m_pBuffer = buffer;
    m_nBufferSize = GetBufferSize(buffer);
}

MCImage::MCImage(const MCImage& other)
{
    m_nPalette = other.m_nPalette;
    m_pBuffer = DuplicateBuffer(other.m_pBuffer, &m_nBufferSize);
}

// The copy is made before the old buffer is freed, and the self-assignment test avoids a needless
// duplicate. If the allocation fails, the image ends up empty with size 0 and does not keep its
// old picture.
MCImage& MCImage::operator=(const MCImage& other)
{
    if (this == &other)
        return *this;
    int64_t size = 0;
    ImageBuffer* copy = DuplicateBuffer(other.m_pBuffer, &size);
    FreeImageBlock(m_pBuffer);
    m_pBuffer = copy;
    m_nBufferSize = size;
    m_nPalette = other.m_nPalette;
    return *this;
}

ImageBuffer* MCImage::CreateRawBuffer(int width, int height, uint8_t bits)
{
    // Depths the operations do not support still get a block (1 byte per bits / 8), as the
    // header describes it; every operation then refuses it.
    const int64_t pixelBytes = imagebuffer::PixelAreaBytes(width, height, bits / 8);
    const int64_t tableBytes = bits == 8 ? kPaletteTableBytes : 0;
    if (pixelBytes < 0)
        return nullptr;
    const int64_t total = int64_t(sizeof(ImageBuffer)) + tableBytes + pixelBytes;
    // Only the header and the table are cleared: the pixels are the caller's to write, and
    // clearing a block that is about to be overwritten is a pass over the frame for nothing.
    auto* header = static_cast<ImageBuffer*>(AllocateRawBlock(size_t(total)));
    if (!header)
        return nullptr;
    // The block may be a reused one, so without this clearing the fields not set below, such as
    // the window, flags and aspect ratio, would carry over from another image.
    std::memset(static_cast<void*>(header), 0, sizeof(ImageBuffer));
    header->width = width;
    header->height = height;
    header->bits = bits;
    // The cast loses nothing, because PixelAreaBytes has already limited the value to 1 GiB.
    header->pixelBytes = uint32_t(pixelBytes);
    switch (bits) {
    case 8: header->kind = kImageKindGrey8; break;
    case 16: header->kind = kImageKindGrey16; break;
    case 24: header->kind = kImageKindRgb24; break;
    case 32: header->kind = kImageKindRgb32; break;
    default: header->kind = 0; break;
    }
    if (bits == 8) {
        header->paletteEntries = 256;
        imagebuffer::FillGreyRamp(reinterpret_cast<uint8_t*>(header + 1));
    }
    return header;
}

// Settles the range first and the window after it, because a 16-bit window may be derived from the
// corrected range. The header's depth must already be set. Pixels are not read: the given range is
// taken as it is, apart from the adjustments below.
void MCImage::SetRawRange(ImageBuffer* header, bool isSigned, int minimum, int maximum,
                          int windowCentre, int windowWidth)
{
    const int bits = header->bits;
    header->isSigned = isSigned ? 1 : 0;
    header->minimum = minimum;
    header->maximum = maximum;
    header->windowCentre = windowCentre;
    header->windowWidth = windowWidth;
    // Only a centre and width that are both 0 mean "no window"; a width of 0 with another centre
    // is stored as given.
    const bool noWindow = windowCentre == 0 && windowWidth == 0;
    if (bits == 8) {
        header->minimum = 0;
        header->maximum = 255;
        if (noWindow) {
            header->windowCentre = 128;
            header->windowWidth = 256;
        }
    } else if (bits == 16) {
        // Unsigned ranges are widened to cover at least 0..255: 10..200 becomes 0..255, while
        // 100..4095 stays and without a window gets centre 1997 + 100 + 1 = 2098 and width 3996. A
        // reversed range such as 5000..4000 becomes 0..4000. Signed ranges are left as given.
        if (!isSigned) {
            if (header->maximum < 255) {
                header->minimum = 0;
                header->maximum = 255;
            } else if (header->maximum == 255) {
                header->minimum = 0;
            }
            if (header->minimum > header->maximum)
                header->minimum = 0;
        }
        if (noWindow)
            SetWindowFromRange(header);
    } else if (bits == 24 || bits == 32) {
        header->minimum = 0;
        header->maximum = 255;
        if (noWindow) {
            header->windowCentre = 128;
            header->windowWidth = 256;
        }
    }
}

// When the block cannot be created, the members keep their defaults and the image is empty.
// Otherwise pixels must supply header->pixelBytes readable bytes, with no padding between rows.
MCImage::MCImage(const void* pixels, int width, int height, uint8_t bits, bool isSigned,
                 int minimum, int maximum, int windowCentre, int windowWidth)
{
    ImageBuffer* header = CreateRawBuffer(width, height, bits);
    if (!header)
        return;
    SetRawRange(header, isSigned, minimum, maximum, windowCentre, windowWidth);
    if (pixels)
        std::memcpy(GetBufferPixels(header), pixels, header->pixelBytes);
    else
        std::memset(GetBufferPixels(header), 0, header->pixelBytes);
    m_pBuffer = header;
    m_nBufferSize = GetBufferSize(header);
}

MCImage::MCImage(const uint16_t* values, int width, int height, int paletteEntries,
                 const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    // A negative count is treated as no table and gives a grey image; a count above
    // kMaxPaletteEntries makes Allocate refuse, leaving the image empty.
    const int entries = std::max(paletteEntries, 0);
    ImageBuffer* header = imagebuffer::Allocate(width, height, 16, entries);
    if (!header)
        return;

    const int64_t count = imagebuffer::PixelCount(header);
    // For an indexed image the samples are table positions, not intensities, so they are not
    // scanned: the window is fixed at 128/256 and minimum and maximum stay 0. A missing component
    // array leaves that colour at 0 in every entry.
    if (entries > 0) {
        header->kind = kImageKindIndexed16;
        header->windowCentre = 128;
        header->windowWidth = 256;
        uint8_t* table = GetBufferTable(header);
        for (int i = 0; i < entries; ++i) {
            table[i * 4 + 0] = red ? red[i] : 0;
            table[i * 4 + 1] = green ? green[i] : 0;
            table[i * 4 + 2] = blue ? blue[i] : 0;
        }
    } else {
        header->kind = kImageKindGrey16;
        int minimum = 65535;
        int maximum = 0;
        if (values) {
            for (int64_t i = 0; i < count; ++i) {
                minimum = std::min<int>(minimum, values[i]);
                maximum = std::max<int>(maximum, values[i]);
            }
        }
        // The same lower bound as for other unsigned data: samples that stay below 255 report
        // 0..255, and a maximum of exactly 255 pulls the minimum to 0. Samples from 300 to 1200
        // keep their range and get centre 450 + 300 + 1 = 751 and width 901.
        if (count == 0 || !values) {
            minimum = 0;
            maximum = 255;
        } else if (maximum <= 254) {
            minimum = 0;
            maximum = 255;
        } else if (maximum == 255 || maximum < minimum) {
            minimum = 0;
        }
        header->minimum = minimum;
        header->maximum = maximum;
        SetWindowFromRange(header);
    }

    uint8_t* pixels = GetBufferPixels(header);
    // Without source values the pixels stay at the zeroes that Allocate wrote.
    if (values) {
        for (int64_t i = 0; i < count; ++i)
            imagebuffer::WriteSample16(pixels + i * 2, values[i]);
    }
    m_pBuffer = header;
    m_nBufferSize = GetBufferSize(header);
}

MCImage::~MCImage()
{
    // The buffer may be a piece of a frame pool, so it cannot be passed to std::free directly.
    FreeImageBlock(m_pBuffer);
}

void MCImage::FreeBuffer(ImageBuffer* buffer)
{
    FreeImageBlock(buffer);
}

bool MCImage::AdoptBuffer(ImageBuffer* buffer)
{
    return ReplaceBuffer(buffer);
}

// ---------------------------------------------------------------------------------------------
// Accessors

int MCImage::GetWidth() const
{
    return m_pBuffer ? m_pBuffer->width : 0;
}

int MCImage::GetHeight() const
{
    return m_pBuffer ? m_pBuffer->height : 0;
}

uint8_t* MCImage::GetPixels() const
{
    return GetBufferPixels(m_pBuffer);
}

// For 8 bits the table entries decide and the kind is ignored, since an 8-bit picture with colours
// may still be marked kImageKindGrey8. For other depths the kind decides.
bool MCImage::HasColorPalette() const
{
    if (!m_pBuffer)
        return false;
    if (m_pBuffer->bits == 8)
        return IsColorBuffer(m_pBuffer);
    return m_pBuffer->kind == kImageKindIndexed8 || m_pBuffer->kind == kImageKindIndexed16;
}

// Takes a const header but returns a writable pointer, so const on the header does not protect the
// pixels.
uint8_t* MCImage::GetBufferPixels(const ImageBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(buffer)) + GetPixelOffset(buffer);
}

uint8_t* MCImage::GetBufferTable(const ImageBuffer* buffer)
{
    if (GetPaletteTableBytes(buffer) == 0)
        return nullptr;
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(buffer + 1));
}

int64_t MCImage::GetPaletteTableBytes(const ImageBuffer* buffer)
{
    if (!buffer)
        return 0;
    if (buffer->bits == 8)
        return kPaletteTableBytes;
    if (buffer->bits == 16)
        return int64_t(buffer->paletteEntries) * 4;
    return 0;
}

// The offset follows from bits and, for 16 bits, paletteEntries. Changing either in an existing
// block moves the place where the pixels are looked for, so such a change needs a new block or
// moved pixels.
int64_t MCImage::GetPixelOffset(const ImageBuffer* buffer)
{
    if (!buffer)
        return 0;
    return int64_t(sizeof(ImageBuffer)) + GetPaletteTableBytes(buffer);
}

int64_t MCImage::GetBufferSize(const ImageBuffer* buffer)
{
    if (!buffer)
        return 0;
    return GetPixelOffset(buffer) + int64_t(buffer->pixelBytes);
}

int64_t MCImage::GetRowBytes(const ImageBuffer* buffer)
{
    if (!buffer)
        return 0;
    // Rows have no padding: 501 pixels of 24 bits take 1503 bytes, where a DIB row would be
    // rounded up to 1504.
    return int64_t(buffer->bits / 8) * int64_t(buffer->width);
}

bool MCImage::IsColorBuffer(const ImageBuffer* buffer)
{
    if (!buffer)
        return false;
    switch (buffer->bits) {
    case 24:
    case 32:
        return true;
    case 16:
        return buffer->kind == kImageKindIndexed8 || buffer->kind == kImageKindIndexed16;
    case 8: {
        const uint8_t* table = GetBufferTable(buffer);
        // One entry with unequal components makes the picture a colour one; the fourth byte is
        // ignored. The order of the levels does not matter, so a reversed grey ramp still counts
        // as grey. A grey table costs the full 256 comparisons on every call.
        for (int i = 0; i < 256; ++i) {
            const uint8_t* entry = table + i * 4;
            if (entry[0] != entry[1] || entry[1] != entry[2])
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Simply the opposite of IsColorBuffer for a non-null buffer, so an unsupported depth counts as
// grey too; code that goes on to read samples must check the depth itself.
bool MCImage::IsGreyBuffer(const ImageBuffer* buffer)
{
    return buffer && !IsColorBuffer(buffer);
}

bool MCImage::HasPaletteTable(const ImageBuffer* buffer)
{
    return buffer && buffer->bits < 24 && IsColorBuffer(buffer);
}

bool MCImage::IsIndexedBuffer(const ImageBuffer* buffer)
{
    if (!buffer)
        return false;
    if (buffer->bits == 8)
        return IsColorBuffer(buffer);
    return buffer->kind == kImageKindIndexed8 || buffer->kind == kImageKindIndexed16;
}

// Copies header, table and pixels as one block. The copy is always on the heap, even when the
// source is a piece of a frame pool, so it does not depend on that pool. *size is 0 whenever null
// is returned.
ImageBuffer* MCImage::DuplicateBuffer(const ImageBuffer* buffer, int64_t* size)
{
    if (size)
        *size = 0;
    if (!buffer)
        return nullptr;
    const int64_t total = GetBufferSize(buffer);
    auto* copy = static_cast<ImageBuffer*>(std::malloc(size_t(total)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, buffer, size_t(total));
    if (size)
        *size = total;
    return copy;
}

void MCImage::UpdateMinMax(ImageBuffer* buffer)
{
    if (!buffer)
        return;
    // Only plain 16-bit samples are scanned. Other depths, images with a 16-bit table and headers
    // whose dimensions exceed their pixel area get 0..255 without a pixel being read.
    if (buffer->bits != 16 || buffer->paletteEntries > 0 || !imagebuffer::HasConsistentSize(buffer)) {
        buffer->minimum = 0;
        buffer->maximum = 255;
        return;
    }
    const bool isSigned = buffer->isSigned != 0;
    const int64_t count = imagebuffer::PixelCount(buffer);
    const uint8_t* pixels = GetBufferPixels(buffer);
    if (count == 0) {
        // No samples to scan: the range every empty 8-bit or unsigned image reports.
        buffer->minimum = 0;
        buffer->maximum = 255;
        return;
    }
    // Each bound starts at the opposite extreme, so the first sample replaces both.
    int minimum = imagebuffer::Sample16Max(isSigned);
    int maximum = imagebuffer::Sample16Min(isSigned);
    for (int64_t i = 0; i < count; ++i) {
        const int v = imagebuffer::ReadSample16(pixels + i * 2, isSigned);
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    // Unsigned results cover at least 0..255: samples 40..180 report 0..255, while 40..1000 stays
    // as scanned. Signed samples of -20..90 are reported unchanged. The window is not touched.
    if (!isSigned) {
        maximum = std::max(maximum, 255);
        if (maximum == 255 || maximum < minimum)
            minimum = 0;
    }
    buffer->minimum = minimum;
    buffer->maximum = maximum;
}

// Only 8-bit buffers qualify, even if a 16-bit one carries a table; on false, out is left as it
// was.
bool MCImage::CopyPaletteTable(const ImageBuffer* buffer, uint8_t out[kPaletteTableBytes])
{
    if (!buffer || buffer->bits != 8 || !out)
        return false;
    std::memcpy(out, GetBufferTable(buffer), kPaletteTableBytes);
    return true;
}

uint8_t MCImage::Luminance(uint8_t red, uint8_t green, uint8_t blue)
{
    // Computed in single precision, whereas the grey table uses double, so the two may differ by a
    // level where a sum falls close to a whole number. Truncating after adding 0.5 rounds to the
    // nearest level.
    const float grey = float(red) * 0.299f + float(green) * 0.587f + float(blue) * 0.114f + 0.5f;
    return uint8_t(std::min(int(grey), 255));
}

// ---------------------------------------------------------------------------------------------
// Blank buffers

ImageBuffer* MCImage::CreateGrey8Buffer(int width, int height)
{
    ImageBuffer* buffer = imagebuffer::Allocate(width, height, 8);
    if (!buffer)
        return nullptr;
    buffer->kind = kImageKindGrey8;
    SetDefaultWindowAndRange(buffer);
    imagebuffer::FillGreyRamp(GetBufferTable(buffer));
    return buffer;
}

// Sets only the kind. Window and range stay 0, unlike in the other blank buffers, because they
// depend on samples the caller has yet to write.
ImageBuffer* MCImage::CreateGrey16Buffer(int width, int height)
{
    ImageBuffer* buffer = imagebuffer::Allocate(width, height, 16);
    if (buffer)
        buffer->kind = kImageKindGrey16;
    return buffer;
}

ImageBuffer* MCImage::CreateRgb24Buffer(int width, int height)
{
    return CreateColourBuffer(width, height, 24, kImageKindRgb24);
}

ImageBuffer* MCImage::CreateRgb32Buffer(int width, int height)
{
    return CreateColourBuffer(width, height, 32, kImageKindRgb32);
}

ImageBuffer* MCImage::CreateBufferLike(const ImageBuffer* source, int width, int height)
{
    if (!source)
        return nullptr;
    ImageBuffer* result = nullptr;
    switch (source->bits) {
    case 8: result = CreateGrey8Buffer(width, height); break;
    case 16:
        if (source->paletteEntries > 0) {
            result = imagebuffer::Allocate(width, height, 16, source->paletteEntries);
            if (result) {
                // The header copy below brings in the source's dimensions and pixel size, so the
                // new size is saved first and put back after it. Both blocks have the same number
                // of entries, so the copied header and table end exactly where the result's pixels
                // begin.
                const uint32_t pixelBytes = result->pixelBytes;
                std::memcpy(result, source, size_t(GetPixelOffset(source)));
                result->width = width;
                result->height = height;
                result->pixelBytes = pixelBytes;
                result->pixelAspectRatio = 0;
            }
        } else {
            result = CreateGrey16Buffer(width, height);
        }
        break;
    case 24: result = CreateRgb24Buffer(width, height); break;
    case 32: result = CreateRgb32Buffer(width, height); break;
    default: return nullptr;
    }
    if (!result)
        return nullptr;
    // The creators have set default kinds and windows, which the source's values replace here. The
    // range is not carried over for plain 16-bit grey: it stays 0 until the caller sets it, for
    // instance with UpdateMinMax.
    result->kind = source->kind;
    result->paletteEntries = source->bits == 8 ? source->paletteEntries : result->paletteEntries;
    result->windowCentre = source->windowCentre;
    result->windowWidth = source->windowWidth;
    // Replaces the grey ramp from CreateGrey8Buffer, so a coloured 8-bit source keeps its colours.
    if (source->bits == 8)
        std::memcpy(GetBufferTable(result), GetBufferTable(source), kPaletteTableBytes);
    if (source->bits == 16) {
        result->isSigned = source->isSigned;
        result->inverted = source->inverted;
    } else {
        result->isSigned = 0;
        result->inverted = 0;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Buffer replacement

int64_t MCImage::InstallConverted(ImageBuffer* result)
{
    if (!result)
        return 0;
    // If the result is the image's own buffer, freeing it would leave the image pointing at
    // released memory; in that case only the size is refreshed.
    if (result != m_pBuffer)
        FreeImageBlock(m_pBuffer);
    m_pBuffer = result;
    m_nBufferSize = GetBufferSize(result);
    return m_nBufferSize;
}

// Unlike InstallConverted, a null result is installed as well: the old buffer is freed, the size
// becomes 0 and the image is empty.
bool MCImage::ReplaceBuffer(ImageBuffer* result)
{
    if (result != m_pBuffer)
        FreeImageBlock(m_pBuffer);
    m_pBuffer = result;
    m_nBufferSize = GetBufferSize(result);
    return result != nullptr;
}

MCImage* CreateBlankImage(int width, int height, int bits)
{
    ImageBuffer* buffer = nullptr;
    switch (bits) {
    case 8: buffer = MCImage::CreateGrey8Buffer(width, height); break;
    case 16: buffer = MCImage::CreateGrey16Buffer(width, height); break;
    case 24: buffer = MCImage::CreateRgb24Buffer(width, height); break;
    case 32: buffer = MCImage::CreateRgb32Buffer(width, height); break;
    default: return nullptr;
    }
    if (!buffer)
        return nullptr;
    auto* image = new (std::nothrow) MCImage(buffer);
    // std::free is right here because the creators above take their blocks from calloc in
    // Allocate, never from a frame pool. Once the image exists it owns the buffer.
    if (!image)
        std::free(buffer);
    return image;
}
