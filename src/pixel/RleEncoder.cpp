// RLE Lossless encoding: PackBits rows, fragments of byte planes, and the pixel data of a
// whole data set.
#include "pixel/PixelEncoders.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/EncodedFragments.h"
#include "pixel/MCImage.h"
#include "pixel/PixelModuleEdits.h"
#include "pixel/PixelWriteBack.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr uint32_t kRleHeaderBytes = 64;
constexpr uint32_t kMaxReplicateRun = 128;
constexpr uint32_t kMaxLiteralPositions = 127;

void PutUInt32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

// PackBits of one row appended to out (EncodeRleRow); the vector's growth may throw.
void AppendPackBitsRow(const uint8_t* row, uint32_t width, std::vector<uint8_t>& out)
{
    uint32_t r = 0;
    while (width > 0 && r < width - 1) {
        if (row[r] == row[r + 1]) {
            uint32_t run = 2;
            while (run < kMaxReplicateRun && r + run < width && row[r + run] == row[r])
                ++run;
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.push_back(row[r]);
            r += run;
            continue;
        }
        uint32_t count = 0;
        while (count < kMaxLiteralPositions && r + count + 1 < width && row[r + count] != row[r + count + 1])
            ++count;
        // A lone byte at the row's end would otherwise need a run of its own.
        if (r + count + 1 == width)
            ++count;
        out.push_back(uint8_t(count - 1));
        out.insert(out.end(), row + r, row + r + count);
        r += count;
    }
    if (width > 0 && r == width - 1) {
        out.push_back(0);
        out.push_back(row[width - 1]);
    }
}

// The fragment under construction: the header is filled in as the segments are appended.
class RleFragmentWriter {
public:
    RleFragmentWriter() : m_Bytes(kRleHeaderBytes, 0) {}

    void BeginSegment()
    {
        PutUInt32(m_Bytes.data() + 4 + 4 * m_nSegments, static_cast<uint32_t>(m_Bytes.size()));
        ++m_nSegments;
        PutUInt32(m_Bytes.data(), m_nSegments);
    }
    void AppendRows(const uint8_t* rows, uint32_t rowBytes, uint32_t rowCount)
    {
        for (uint32_t r = 0; r < rowCount; ++r)
            AppendPackBitsRow(rows + uint64_t(r) * rowBytes, rowBytes, m_Bytes);
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

    // The fragment as a new malloc'd block of even length; null when it does not fit a
    // fragment's 32-bit length or memory runs out.
    uint8_t* Take(uint32_t* length)
    {
        const uint64_t size = m_Bytes.size() + (m_Bytes.size() & 1);
        if (size >= std::numeric_limits<uint32_t>::max())
            return nullptr;
        auto* block = static_cast<uint8_t*>(std::malloc(size_t(size)));
        if (!block)
            return nullptr;
        std::memcpy(block, m_Bytes.data(), m_Bytes.size());
        if (size != m_Bytes.size())
            block[size - 1] = 0;
        *length = static_cast<uint32_t>(size);
        return block;
    }

private:
    std::vector<uint8_t> m_Bytes;
    uint32_t m_nSegments = 0;
};

// How the frames of a data set are stored in RLE.
enum class RleForm {
    Grey8,      // one plane of bytes
    Grey16,     // high bytes, then low bytes
    Indexed8,   // palette indices as bytes
    Indexed16,  // palette indices as 16-bit values
    Colour,     // three 8-bit planes, R G B or Y Cb Cr
};

struct RlePlan {
    RleForm form = RleForm::Grey8;
    bool ybr = false;    // colour planes in YBR_FULL
    int resizeMethod = 1;
    CPixelModuleEdits edits;
};

// False for data the RLE fragments cannot hold.
bool PlanRle(const CDicomHeader& dataSet, RlePlan& plan)
{
    const int samples = dataSet.m_nSamplesPerPixel <= 1 ? 1 : dataSet.m_nSamplesPerPixel;
    const int bitsAllocated = dataSet.m_nBitsAllocated;
    if (samples == 3) {
        plan.form = RleForm::Colour;
        plan.edits.SetShort(0x0028, 0x0006, 1);
        plan.ybr = !dataSet.IsRgb();
        if (plan.ybr && !dataSet.IsYbrFull())
            plan.edits.SetText(0x0028, 0x0004, "YBR_FULL");
        // The planes are bytes whatever the depth the data set had.
        if (bitsAllocated != 8) {
            plan.edits.SetShort(0x0028, 0x0100, 8);
            plan.edits.SetShort(0x0028, 0x0101, 8);
            plan.edits.SetShort(0x0028, 0x0102, 7);
        }
        return true;
    }
    if (samples != 1)
        return false;
    const bool palette = dataSet.IsPaletteColor();
    if (bitsAllocated == 8) {
        plan.form = palette ? RleForm::Indexed8 : RleForm::Grey8;
    } else if (bitsAllocated == 12 || bitsAllocated == 16) {
        plan.form = palette ? RleForm::Indexed16 : RleForm::Grey16;
        if (bitsAllocated == 12)
            plan.edits.SetShort(0x0028, 0x0100, 16);
    } else {
        return false;
    }
    // Interpolated palette indices would name unrelated colours.
    if (palette)
        plan.resizeMethod = 0;
    return true;
}

// The image of one frame in its stored form.
bool ConvertForRle(MCImage& image, const RlePlan& plan)
{
    switch (plan.form) {
    case RleForm::Grey8: return ConvertToStoredGrey(image, true);
    case RleForm::Grey16: return ConvertToStoredGrey(image, false);
    case RleForm::Indexed8: return image.ConvertToIndexed() != 0 && image.m_pBuffer->bits == 8;
    case RleForm::Indexed16: {
        ImageBuffer* indexed = MCImage::ToIndexed16Buffer(image.m_pBuffer);
        if (!indexed)
            return false;
        std::free(image.m_pBuffer);
        image.m_pBuffer = indexed;
        image.m_nBufferSize = MCImage::GetBufferSize(indexed);
        return true;
    }
    case RleForm::Colour: return plan.ybr ? ConvertToStoredYbrFull(image, 1) : ConvertToStoredRgb(image, 1);
    }
    return false;
}

} // namespace

bool EncodeRleRow(const uint8_t* row, uint32_t width, std::vector<uint8_t>& out)
{
    try {
        AppendPackBitsRow(row, width, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

uint8_t* EncodeRleFragment(const ImageBuffer* pixels, bool threePlanes, uint32_t* length)
{
    if (!pixels || !length || pixels->width <= 0 || pixels->height <= 0)
        return nullptr;
    const uint32_t width = uint32_t(pixels->width);
    const uint32_t height = uint32_t(pixels->height);
    const uint64_t planeBytes = uint64_t(width) * height;
    const uint8_t* source = MCImage::GetBufferPixels(pixels);
    RleFragmentWriter writer;
    try {
        if (pixels->bits == 16) {
            if (pixels->pixelBytes < planeBytes * 2)
                return nullptr;
            std::vector<uint8_t> row(width);
            for (int part = 1; part >= 0; --part) {  // high bytes first
                writer.BeginSegment();
                for (uint32_t y = 0; y < height; ++y) {
                    const uint8_t* values = source + uint64_t(y) * width * 2;
                    for (uint32_t x = 0; x < width; ++x)
                        row[x] = values[x * 2 + part];
                    AppendPackBitsRow(row.data(), width, writer.Bytes());
                }
            }
        } else if (threePlanes) {
            if (pixels->pixelBytes < planeBytes * 3)
                return nullptr;
            for (int plane = 0; plane < 3; ++plane) {
                writer.BeginSegment();
                writer.AppendRows(source + planeBytes * plane, width, height);
            }
        } else {
            const uint64_t rowBytes = uint64_t(width) * (pixels->bits / 8);
            if (rowBytes == 0 || rowBytes > std::numeric_limits<uint32_t>::max()
                || pixels->pixelBytes < rowBytes * height)
                return nullptr;
            writer.BeginSegment();
            writer.AppendRows(source, uint32_t(rowBytes), height);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return writer.Take(length);
}

CDicomTag7FE0* EncodeRlePixelData(CDicomHeader* dataSet, MCImage* const* images)
{
    return WithoutThrowing([&]() -> CDicomTag7FE0* {
        RlePlan plan;
        if (!dataSet || !PlanRle(*dataSet, plan))
            return nullptr;
        const bool indexed = plan.form == RleForm::Indexed8 || plan.form == RleForm::Indexed16;
        // The palette tables are written from the first frame's converted image.
        std::unique_ptr<MCImage> firstIndexed;
        CDicomTag7FE0* element = EncodeFramesOf(
            *dataSet, images, plan.resizeMethod, plan.edits,
            [&](uint32_t frame, MCImage& image, EncodedFragment& fragment) {
                if (!ConvertForRle(image, plan))
                    return false;
                if (indexed && frame == 0) {
                    firstIndexed.reset(new (std::nothrow) MCImage(image));
                    if (!firstIndexed || !firstIndexed->m_pBuffer)
                        return false;
                }
                fragment.data = EncodeRleFragment(image.m_pBuffer, plan.form == RleForm::Colour, &fragment.length);
                return fragment.data != nullptr;
            });
        if (element && firstIndexed)
            WritePaletteColorLuts(dataSet, firstIndexed.get());
        return element;
    });
}
