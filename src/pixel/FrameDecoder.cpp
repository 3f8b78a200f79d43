#include "pixel/FrameDecoder.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/Photometric.h"
#include "pixel/MCImage.h"
#include "pixel/NativeFrameExtractor.h"
#include "platform/CLocaleNumbers.h"
#include "platform/CpuClones.h"
#include "platform/MallocBlock.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <strings.h>

namespace {

// Depths 8, 24 and 32 are samples of one byte; everything else goes the 16-bit way.
bool IsBytePath(int depth)
{
    return depth == 8 || depth == 24 || depth == 32;
}


// Start values of a scan: any real sample lies between them.
constexpr int32_t kScanMaxStart = -268435455;
constexpr int32_t kScanMinStart = 268435455;

// Whether the image was built and holds pixels; otherwise it is deleted.
MCImage* KeepIfBuilt(MCImage* image)
{
    if (image && !image->m_pBuffer) {
        delete image;
        return nullptr;
    }
    return image;
}

void BuildColourTables(const CDicomFile& file, FrameDecodeSettings& settings)
{
    const PaletteColorLookup palette(file);
    if (settings.depth == 8) {
        settings.hasColourTable = true;
        palette.FillTable8(settings.colourTable.data());
        return;
    }
    int entries = 0;
    uint8_t* tables[3] = {};
    if (!palette.MakeTables16(&entries, &tables[0], &tables[1], &tables[2]))
        return;
    std::vector<uint8_t>* targets[3] = {&settings.red16, &settings.green16, &settings.blue16};
    for (int c = 0; c < 3; ++c) {
        targets[c]->assign(tables[c], tables[c] + std::max(entries, 0));
        std::free(tables[c]);
    }
}

std::optional<int> OptionalValue(bool (CDicomFile::*getter)(int&) const, const CDicomFile& file)
{
    int value = 0;
    if ((file.*getter)(value))
        return value;
    return std::nullopt;
}

int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CodecFrame

CodecFrame& CodecFrame::operator=(CodecFrame&& other) noexcept
{
    if (this != &other) {
        std::free(m_pData);
        m_pData = other.m_pData;
        m_nSize = other.m_nSize;
        m_bColourConverted = other.m_bColourConverted;
        m_nJpeg2000Format = other.m_nJpeg2000Format;
        other.m_pData = nullptr;
        other.m_nSize = 0;
    }
    return *this;
}

void CodecFrame::Adopt(uint8_t* data, uint64_t size)
{
    if (data != m_pData)
        std::free(m_pData);
    m_pData = data;
    m_nSize = data ? size : 0;
}

uint8_t* CodecFrame::Release()
{
    uint8_t* data = m_pData;
    m_pData = nullptr;
    m_nSize = 0;
    return data;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

FrameCodec FrameCodecFor(const char* name)
{
    if (!name)
        return FrameCodec::Unsupported;
    struct Row {
        const char* name;
        FrameCodec codec;
    };
    static constexpr Row kRows[] = {
        {"NONE", FrameCodec::Native},
        {"UNKNOWN", FrameCodec::Native},
        {"RLE", FrameCodec::Rle},
        {"JPEG", FrameCodec::Jpeg},
        {"JPEG Lossless", FrameCodec::Jpeg},
        {"JPEG2000 Lossless", FrameCodec::Jpeg2000},
        {"JPEG2000 Lossy", FrameCodec::Jpeg2000},
    };
    for (const Row& row : kRows)
        if (strcasecmp(name, row.name) == 0)
            return row.codec;
    return FrameCodec::Unsupported;
}

int FrameImageDepth(const CDicomFile& file)
{
    switch (file.m_nBitsAllocated) {
    case 12: return 16;
    case 8: {
        const CPhotometricQuery photometric(file);
        if (photometric.IsPaletteColor() || photometric.IsMonochrome1() || photometric.IsMonochrome2())
            return 8;
        if (photometric.IsArgb() || photometric.IsCmyk())
            return 32;
        return 24;
    }
    default: return file.m_nBitsAllocated;
    }
}

// ---------------------------------------------------------------------------------------------
// Value range and window

PixelRange ScanRange8(const uint8_t*, uint64_t, const RangeSettings&)
{
    // Padding bytes are left out of the scan, but whatever the bytes are, an 8-bit range
    // always ends up as the whole byte range: no scan is needed to know it.
    return PixelRange{0, 255, false};
}

namespace {

// The range scan of 16-bit samples works on keys: signed 16-bit numbers that order as the
// samples do (unsigned samples with their top bit flipped), so that one kind of signed
// minimum and maximum serves both sample forms.
inline int32_t SampleOfKey(int16_t key, uint16_t flip)
{
    const uint16_t word = uint16_t(key) ^ flip;
    return flip ? int32_t(word) : int32_t(int16_t(word));
}

// Sixteen keys at a time: a vector of the compiler's, which it maps to the widest registers
// the processor offers (two SSE2 registers, or one AVX2 register).
using KeyVector = int16_t __attribute__((vector_size(32)));
constexpr int kKeysPerVector = 16;

// The smallest and largest key of the samples, leaving out those whose 16-bit pattern is the
// padding when there is one (a left-out sample counts as the largest key for the minimum and
// the smallest for the maximum). Two vectors of minimums and maximums run side by side, so
// that neither waits on the one before. With kCopy the samples are also copied to copyTo on
// the way: a frame whose extraction is a plain copy is copied and scanned in one pass.
template <bool kPadded, bool kCopy>
[[gnu::always_inline]] inline void KeyRange(const uint16_t* values, uint16_t* copyTo, uint64_t count,
                                            uint16_t flip, uint16_t padding, int16_t& lowest,
                                            int16_t& highest)
{
    constexpr int16_t kMost = std::numeric_limits<int16_t>::max();
    constexpr int16_t kLeast = std::numeric_limits<int16_t>::min();
    const KeyVector most = KeyVector{} + kMost;
    const KeyVector least = KeyVector{} + kLeast;
    const KeyVector flips = KeyVector{} + int16_t(flip);
    const KeyVector paddings = KeyVector{} + int16_t(padding);
    KeyVector low[2] = {most, most};
    KeyVector high[2] = {least, least};
    uint64_t i = 0;
    for (; i + 2 * kKeysPerVector <= count; i += 2 * kKeysPerVector) {
        for (int half = 0; half < 2; ++half) {
            KeyVector words;
            std::memcpy(&words, values + i + half * kKeysPerVector, sizeof words);
            const KeyVector keys = words ^ flips;
            KeyVector forLow = keys;
            KeyVector forHigh = keys;
            if constexpr (kPadded) {
                const auto counted = words != paddings;
                forLow = counted ? keys : most;
                forHigh = counted ? keys : least;
            }
            low[half] = forLow < low[half] ? forLow : low[half];
            high[half] = forHigh > high[half] ? forHigh : high[half];
        }
        if constexpr (kCopy)
            std::memcpy(copyTo + i, values + i, 2 * sizeof(KeyVector));
    }
    int16_t lowKey = kMost;
    int16_t highKey = kLeast;
    for (int half = 0; half < 2; ++half)
        for (int lane = 0; lane < kKeysPerVector; ++lane) {
            lowKey = std::min(lowKey, low[half][lane]);
            highKey = std::max(highKey, high[half][lane]);
        }
    for (; i < count; ++i) {
        if constexpr (kCopy)
            copyTo[i] = values[i];
        if (kPadded && values[i] == padding)
            continue;
        const auto key = int16_t(values[i] ^ flip);
        lowKey = std::min(lowKey, key);
        highKey = std::max(highKey, key);
    }
    lowest = lowKey;
    highest = highKey;
}

// The smallest and largest sample, or lowest > highest when no sample counts; the samples
// are copied to copyTo too when it is not null. Built twice, for processors with AVX2 and for
// any other, the choice made once at start-up.
[[ORVEK_CPU_CLONES]] void SampleRange(const uint16_t* values, uint16_t* copyTo, uint64_t count, bool isSigned,
                 std::optional<uint16_t> padding, int32_t& lowest, int32_t& highest)
{
    const uint16_t flip = isSigned ? 0 : 0x8000;
    int16_t low = 0;
    int16_t high = 0;
    const uint16_t skip = padding.value_or(0);
    if (copyTo && padding)
        KeyRange<true, true>(values, copyTo, count, flip, skip, low, high);
    else if (copyTo)
        KeyRange<false, true>(values, copyTo, count, flip, skip, low, high);
    else if (padding)
        KeyRange<true, false>(values, nullptr, count, flip, skip, low, high);
    else
        KeyRange<false, false>(values, nullptr, count, flip, skip, low, high);
    // The left-out samples count as the ends of the key range: only when a result is such an
    // end can it be that no sample counted at all.
    bool any = count > 0;
    if (padding && any && (low == std::numeric_limits<int16_t>::max() || high == std::numeric_limits<int16_t>::min())) {
        any = false;
        for (uint64_t i = 0; i < count && !any; ++i)
            any = values[i] != *padding;
    }
    if (!any) {
        lowest = kScanMinStart;
        highest = kScanMaxStart;
        return;
    }
    lowest = SampleOfKey(low, flip);
    highest = SampleOfKey(high, flip);
}

} // namespace

PixelRange ScanRange16(const uint16_t* values, uint64_t count, const RangeSettings& settings)
{
    return CopyAndScanRange16(values, nullptr, count, settings);
}

PixelRange CopyAndScanRange16(const uint16_t* values, uint16_t* copyTo, uint64_t count,
                              const RangeSettings& settings)
{
    PixelRange range;
    range.isSigned = settings.isSigned;
    int32_t minimum = kScanMinStart;
    int32_t maximum = kScanMaxStart;
    const bool isSigned = settings.isSigned;
    if (values) {
        std::optional<uint16_t> padding;
        if (settings.padding)
            padding = uint16_t(*settings.padding);
        SampleRange(values, copyTo, count, isSigned, padding, minimum, maximum);
        // Smallest and Largest Pixel Value are often stale: they narrow the range (and so the
        // window), but the samples stay as stored.
        if (!padding && count > 0 && settings.smallest && settings.largest
            && (*settings.smallest != 0 || *settings.largest != 0)) {
            int32_t low = *settings.smallest;
            int32_t high = *settings.largest;
            if (!isSigned) {
                if (low < 0)
                    low = int32_t(uint16_t(low));
                if (high < 0)
                    high = int32_t(uint16_t(high));
            }
            auto narrow = [low, high](int32_t v) { return std::min(std::max(v, low), high); };
            minimum = narrow(minimum);
            maximum = narrow(maximum);
        }
    }
    if (!isSigned) {
        if (maximum < 255) {
            maximum = 255;
            minimum = 0;
        } else if (maximum == 255 || minimum > maximum) {
            minimum = 0;
        }
    } else if (minimum > maximum) {
        // Nothing was counted (every sample is padding): an empty range, not an inverted one.
        minimum = 0;
        maximum = 0;
    }
    range.minimum = minimum;
    range.maximum = maximum;
    return range;
}

CWindowState WindowFromRange(int32_t max, int32_t min, const WindowSettings& settings)
{
    int64_t high = max;
    int64_t low = min;
    if (low >= 0 && high <= 255) {
        high = 255;
        low = 0;
    }
    const int64_t range = high - low + 1;
    const int64_t mid = low + (high - low) / 2;
    int64_t centre = mid;
    int64_t width = range;
    if (settings.hasWindow) {
        centre = settings.centre;
        width = settings.width;
        if (settings.hasRescale) {
            const double slope = settings.slope == 0 ? 1.0 : settings.slope;
            centre = platform::TruncateToInt((double(centre) - settings.intercept) / slope);
            width = platform::TruncateToInt(double(width) / std::abs(slope));
        }
        if (centre > high + range / 2 || centre < low - range / 2)
            centre = mid;
        if (width > 2 * range)
            width = range;
    }
    CWindowState window;
    window.m_nCenter = ClampToInt32(centre);
    window.m_nDefaultCenter = window.m_nCenter;
    window.m_nCenterMin = ClampToInt32(low);
    window.m_nCenterMax = ClampToInt32(2 * high);
    window.m_nWidth = ClampToInt32(width);
    window.m_nDefaultWidth = window.m_nWidth;
    window.m_nWidthMin = 0;
    window.m_nWidthMax = ClampToInt32(2 * range);
    return window;
}

RangeSettings ReadRangeSettings(const CDicomFile& file)
{
    RangeSettings settings;
    settings.padding = OptionalValue(&CDicomFile::GetPixelPaddingValue, file);
    settings.smallest = OptionalValue(&CDicomFile::GetSmallestPixelValue, file);
    settings.largest = OptionalValue(&CDicomFile::GetLargestPixelValue, file);
    settings.isSigned = file.IsSignedPixelRepresentation();
    return settings;
}

WindowSettings ReadWindowSettings(const CDicomFile& file)
{
    WindowSettings settings;
    settings.hasWindow = file.m_bHasWindow;
    if (file.m_bHasWindow) {
        settings.centre = FindWindowCenter(file.m_Tags);
        settings.width = FindWindowWidth(file.m_Tags);
    }
    settings.hasRescale = file.m_bHasRescale;
    settings.slope = file.m_dRescaleSlope;
    settings.intercept = file.m_dRescaleIntercept;
    return settings;
}

// ---------------------------------------------------------------------------------------------
// CFrameDecoder

CFrameDecoder::CFrameDecoder(const CDicomFile& file) : m_File(file)
{
    FrameDecodeSettings& s = m_Settings;
    s.codec = FrameCodecFor(file.CompressionName);
    s.depth = FrameImageDepth(file);
    s.shape = file.GetFrameShape();
    s.range = ReadRangeSettings(file);
    s.window = ReadWindowSettings(file);
    s.layout = NativeFrameLayout::FromDataSet(file);
    s.monochrome1 = file.IsMonochrome1();
    s.paletteColor = file.IsPaletteColor();
    if (s.paletteColor && (s.depth == 8 || s.depth == 16))
        BuildColourTables(file, s);
}

FrameImageResult CFrameDecoder::Decode(uint32_t frame) const
{
    const int depth = m_Settings.depth;
    const bool bytePath = IsBytePath(depth);
    // A frame too large for an image is not decoded at all: a hostile header can describe a
    // frame of hundreds of gigabytes, and its buffers would be asked for before the image. (No
    // layout takes more than two bytes of a frame to one byte of its image.)
    const uint64_t imageBytesPerPixel = bytePath ? uint64_t(depth / 8) : 2;
    if (m_Settings.shape.pixelCount > uint64_t(kMaxImagePixelBytes) / imageBytesPerPixel
        || m_Settings.shape.frameBytes > 2 * uint64_t(kMaxImagePixelBytes))
        return {};
    FrameImageResult result;
    switch (m_Settings.codec) {
    case FrameCodec::Native: {
        uint64_t length = 0;
        const uint8_t* bytes = NativeFrameBytes(m_File, frame, &length);
        if (!bytes)
            return {};
        result = bytePath ? Make8BitImage(bytes, length, false) : Make16BitImage(bytes, length);
        break;
    }
    case FrameCodec::Rle:
    case FrameCodec::Jpeg:
    case FrameCodec::Jpeg2000: {
        CodecFrame decoded;
        if (!DecodeCompressed(frame, decoded) || !decoded.m_pData)
            return {};
        result = bytePath ? Make8BitImage(decoded.m_pData, decoded.m_nSize, decoded.m_bColourConverted)
                          : Make16BitImage(decoded.m_pData, decoded.m_nSize);
        if (result.image)
            result.jpeg2000Format = decoded.m_nJpeg2000Format;
        break;
    }
    case FrameCodec::Unsupported: return {};
    }
    return result;
}

bool CFrameDecoder::DecodeCompressed(uint32_t frame, CodecFrame& decoded) const
{
    switch (m_Settings.codec) {
    case FrameCodec::Rle: return m_File.DecodeRleFrame(frame, decoded);
    case FrameCodec::Jpeg: return m_File.DecodeJpegFrame(frame, decoded);
    case FrameCodec::Jpeg2000: return m_File.DecodeJpeg2000Frame(frame, decoded);
    default: return false;
    }
}

namespace {

// The range scanned from a frame's samples and the window it gives.
void TakeRange(FrameImageResult& result, const PixelRange& range, const WindowSettings& window)
{
    result.range = range;
    result.window = WindowFromRange(range.maximum, range.minimum, window);
    result.scanned = true;
}

// Whether a layout of size bytes is exactly the frame's pixels at bytesPerPixel.
bool MatchesShape(uint64_t size, const FrameShape& shape, uint64_t bytesPerPixel)
{
    return size == shape.pixelCount * bytesPerPixel && shape.columns <= INT32_MAX && shape.rows <= INT32_MAX;
}

// An image block that is freed unless it is handed on (it may be a piece of a frame buffer
// pool, so it goes back through MCImage::FreeBuffer).
struct FreeImageBuffer {
    void operator()(ImageBuffer* buffer) const { MCImage::FreeBuffer(buffer); }
};
using ImageBlock = std::unique_ptr<ImageBuffer, FreeImageBuffer>;

// The image that adopts a filled block, carrying the result's range and window; null when it
// cannot be built.
MCImage* AdoptRangedBlock(ImageBlock& block, const FrameImageResult& result)
{
    MCImage::SetRawRange(block.get(), result.range.isSigned, result.range.minimum,
                         result.range.maximum, result.window.m_nCenter, result.window.m_nWidth);
    auto* image = new (std::nothrow) MCImage(block.get());
    if (image)
        block.release();
    return image;
}

} // namespace

NativeFrameExtractor CFrameDecoder::Extractor(bool colourConverted) const
{
    NativeFrameLayout layout = m_Settings.layout;
    layout.colourConverted = colourConverted;
    return NativeFrameExtractor(layout);
}

// The frame's samples are extracted straight into the pixel area of its image: one copy of the
// frame on its way from the pixel data (or the codec) into the image.
FrameImageResult CFrameDecoder::Make8BitImage(const uint8_t* bytes, uint64_t length,
                                              bool colourConverted) const
{
    const FrameShape& shape = m_Settings.shape;
    const int depth = m_Settings.depth;
    const NativeFrameExtractor extractor = Extractor(colourConverted);
    // The extraction must produce exactly the frame the image describes.
    if (!MatchesShape(extractor.OutputBytes8(), shape, uint64_t(depth / 8)))
        return {};
    ImageBlock block(MCImage::CreateRawBuffer(int(shape.columns), int(shape.rows), uint8_t(depth)));
    if (!block.get() || !extractor.Extract8Into(bytes, length, MCImage::GetBufferPixels(block.get())))
        return {};
    FrameImageResult result;
    TakeRange(result, ScanRange8(MCImage::GetBufferPixels(block.get()), block.get()->pixelBytes,
                                 m_Settings.range),
              m_Settings.window);
    MCImage* image = AdoptRangedBlock(block, result);
    if (!image)
        return {};
    image->m_pBuffer->inverted = m_Settings.monochrome1 ? 1 : 0;
    if (depth == 8 && m_Settings.paletteColor && m_Settings.hasColourTable) {
        if (!image->SetPaletteTable(m_Settings.colourTable.data())) {
            delete image;
            return {};
        }
        image->m_nPalette = -1;
    }
    result.image = image;
    return result;
}

bool CFrameDecoder::ReadsStoredBytesIntoImage(bool littleEndian) const
{
    if (m_Settings.codec != FrameCodec::Native || m_Settings.paletteColor)
        return false;
    const NativeFrameExtractor extractor = Extractor(false);
    if (IsBytePath(m_Settings.depth))
        return extractor.CopiesBytes8();
    return m_Settings.depth == 16 && littleEndian && extractor.CopiesWords16();
}

uint64_t CFrameDecoder::StoredFrameBytes() const
{
    const FrameShape& shape = m_Settings.shape;
    const bool bytePath = IsBytePath(m_Settings.depth);
    const uint64_t bytesPerPixel = bytePath ? uint64_t(m_Settings.depth / 8) : 2;
    const NativeFrameExtractor extractor = Extractor(false);
    const uint64_t input = bytePath ? extractor.InputBytes8() : extractor.InputBytes16();
    const uint64_t output = bytePath ? extractor.OutputBytes8() : extractor.OutputBytes16();
    // As Decode refuses a frame too large for an image, before anything is allocated.
    if (shape.pixelCount > uint64_t(kMaxImagePixelBytes) / bytesPerPixel || input != output
        || !MatchesShape(output, shape, bytesPerPixel))
        return 0;
    return output;
}

FrameImageResult CFrameDecoder::ReadStoredFrame(const std::function<bool(uint8_t*, uint64_t)>& read) const
{
    const FrameShape& shape = m_Settings.shape;
    const int depth = m_Settings.depth;
    const uint64_t bytes = StoredFrameBytes();
    if (bytes == 0 || !ReadsStoredBytesIntoImage(true))
        return {};
    ImageBlock block(MCImage::CreateRawBuffer(int(shape.columns), int(shape.rows), uint8_t(depth)));
    uint8_t* pixels = block.get() ? MCImage::GetBufferPixels(block.get()) : nullptr;
    if (!pixels || !read(pixels, bytes))
        return {};
    FrameImageResult result;
    const PixelRange range = IsBytePath(depth) ? ScanRange8(pixels, bytes, m_Settings.range)
                                        : ScanRange16(reinterpret_cast<const uint16_t*>(pixels), shape.pixelCount, m_Settings.range);
    TakeRange(result, range, m_Settings.window);
    MCImage* image = AdoptRangedBlock(block, result);
    if (!image)
        return {};
    image->m_pBuffer->inverted = m_Settings.monochrome1 ? 1 : 0;
    result.image = image;
    return result;
}

FrameImageResult CFrameDecoder::Make16BitImage(const uint8_t* bytes, uint64_t length) const
{
    const FrameShape& shape = m_Settings.shape;
    const NativeFrameExtractor extractor = Extractor(false);
    if (!MatchesShape(extractor.OutputBytes16(), shape, 2))
        return {};
    FrameImageResult result;
    MCImage* image = nullptr;
    if (m_Settings.paletteColor) {
        const MallocPtr<> samples(extractor.Extract16(bytes, length, nullptr));
        if (!samples)
            return {};
        result.window = WindowFromRange(255, 0, m_Settings.window);
        image = KeepIfBuilt(new (std::nothrow) MCImage(reinterpret_cast<const uint16_t*>(samples.get()),
                                                       int(shape.columns), int(shape.rows),
                                                       int(m_Settings.red16.size()), m_Settings.red16.data(),
                                                       m_Settings.green16.data(), m_Settings.blue16.data()));
    } else {
        ImageBlock block(MCImage::CreateRawBuffer(int(shape.columns), int(shape.rows), 16));
        if (!block.get())
            return {};
        auto* values = reinterpret_cast<uint16_t*>(MCImage::GetBufferPixels(block.get()));
        if (extractor.CopiesWords16() && bytes && length >= extractor.InputBytes16()) {
            // 16-bit samples: copied into the image by the range scan itself.
            const auto* words = reinterpret_cast<const uint16_t*>(bytes);
            TakeRange(result, CopyAndScanRange16(words, values, shape.pixelCount, m_Settings.range),
                      m_Settings.window);
        } else {
            if (!extractor.Extract16Into(bytes, length, MCImage::GetBufferPixels(block.get())))
                return {};
            TakeRange(result, ScanRange16(values, shape.pixelCount, m_Settings.range), m_Settings.window);
        }
        image = AdoptRangedBlock(block, result);
    }
    if (!image)
        return {};
    image->m_pBuffer->inverted = m_Settings.monochrome1 ? 1 : 0;
    result.image = image;
    return result;
}
