// RLE Lossless encoding: PackBits rows, fragments of byte planes, and the pixel data of a
// whole data set.
#include "pixel/PixelEncoders.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/EncodedFragments.h"
#include "pixel/MCImage.h"
#include "pixel/PixelModuleEdits.h"
#include "pixel/PixelWriteBack.h"

#include <algorithm>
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
    // inputBytes and rows: the bytes and rows of all segments before encoding. Inside a row
    // PackBits makes at most four bytes of three (a lone literal byte is followed by a run of
    // two or more), and a row's end adds at most two; room for that is reserved up front, so a
    // fragment takes one allocation (the vector still grows should a row ever need more).
    RleFragmentWriter(uint64_t inputBytes, uint64_t rows) : m_Bytes(kRleHeaderBytes, 0)
    {
        m_Bytes.reserve(size_t(kRleHeaderBytes + inputBytes + (inputBytes + 2) / 3 + rows * 2));
    }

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

struct RlePlan {
    FrameStorage storage;  // Rgb and YbrFull by planes
    CPixelModuleEdits edits;
};

// False for data the RLE fragments cannot hold.
bool PlanRle(const CDicomHeader& dataSet, RlePlan& plan)
{
    const int samples = dataSet.m_nSamplesPerPixel <= 1 ? 1 : dataSet.m_nSamplesPerPixel;
    const int bitsAllocated = dataSet.m_nBitsAllocated;
    if (samples == 3) {
        const bool ybr = !dataSet.IsRgb();
        plan.storage = {ybr ? StoredForm::YbrFull : StoredForm::Rgb, 1, FrameResizeMethod(dataSet)};
        plan.edits.SetShort(0x0028, 0x0006, 1);
        if (ybr && !dataSet.IsYbrFull())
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
    const int resizeMethod = FrameResizeMethod(dataSet);
    if (bitsAllocated == 8) {
        plan.storage = {palette ? StoredForm::Indexed8 : StoredForm::Grey8, 0, resizeMethod};
    } else if (bitsAllocated == 12 || bitsAllocated == 16) {
        plan.storage = {palette ? StoredForm::Indexed16 : StoredForm::Grey16, 0, resizeMethod};
        if (bitsAllocated == 12)
            plan.edits.SetShort(0x0028, 0x0100, 16);
    } else {
        return false;
    }
    return true;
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
    try {
        const int segments = pixels->bits == 16 ? 2 : threePlanes ? 3 : 1;
        RleFragmentWriter writer(std::min<uint64_t>(pixels->pixelBytes, planeBytes * 3), uint64_t(height) * segments);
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
        return writer.Take(length);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CDicomTag7FE0* EncodeRlePixelData(CDicomHeader* dataSet, MCImage* const* images)
{
    return WithoutThrowing([&]() -> CDicomTag7FE0* {
        RlePlan plan;
        if (!dataSet || !PlanRle(*dataSet, plan))
            return nullptr;
        const StoredForm form = plan.storage.form;
        const bool indexed = form == StoredForm::Indexed8 || form == StoredForm::Indexed16;
        const bool planes = form == StoredForm::Rgb || form == StoredForm::YbrFull;
        // The palette tables are written from the first frame's indexed image.
        std::unique_ptr<MCImage> firstIndexed;
        CDicomTag7FE0* element = EncodeFramesOf(
            *dataSet, images, plan.storage, plan.edits,
            [&](uint32_t frame, const CStoredFrame& stored, EncodedFragment& fragment) {
                if (indexed && frame == 0 && !(firstIndexed.reset(stored.NewImage()), firstIndexed))
                    return false;
                fragment.data = EncodeRleFragment(stored.Buffer(), planes, &fragment.length);
                return fragment.data != nullptr;
            });
        if (element && firstIndexed)
            WritePaletteColorLuts(dataSet, firstIndexed.get());
        return element;
    });
}
