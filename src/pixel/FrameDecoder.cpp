#include "pixel/FrameDecoder.h"

#include "dicom/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/MCImage.h"
#include "pixel/NativeFrameExtractor.h"
#include "platform/CLocaleNumbers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <strings.h>

namespace {

// Start values of a scan: any real sample lies between them.
constexpr int32_t kScanMaxStart = -268435455;
constexpr int32_t kScanMinStart = 268435455;

// A malloc'd sample block that is freed unless it is handed on.
struct SampleBlock {
    uint8_t* data = nullptr;
    ~SampleBlock() { std::free(data); }
};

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
    case 8:
        if (file.IsPaletteColor() || file.IsMonochrome1() || file.IsMonochrome2())
            return 8;
        if (file.IsArgb() || file.IsCmyk())
            return 32;
        return 24;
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

PixelRange ScanRange16(const uint16_t* values, uint64_t count, const RangeSettings& settings)
{
    PixelRange range;
    range.isSigned = settings.isSigned;
    int32_t minimum = kScanMinStart;
    int32_t maximum = kScanMaxStart;
    const bool isSigned = settings.isSigned;
    auto sample = [isSigned](uint16_t word) {
        return isSigned ? int32_t(int16_t(word)) : int32_t(word);
    };
    if (values && settings.padding) {
        const auto padding = uint16_t(*settings.padding);
        for (uint64_t i = 0; i < count; ++i) {
            if (values[i] == padding)
                continue;
            const int32_t v = sample(values[i]);
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    } else if (values) {
        for (uint64_t i = 0; i < count; ++i) {
            const int32_t v = sample(values[i]);
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
        // Smallest and Largest Pixel Value are often stale: they narrow the range (and so the
        // window), but the samples stay as stored.
        if (count > 0 && settings.smallest && settings.largest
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
    s.monochrome1 = file.IsMonochrome1();
    s.paletteColor = file.IsPaletteColor();
    if (s.paletteColor && (s.depth == 8 || s.depth == 16))
        BuildColourTables(file, s);
}

FrameImageResult CFrameDecoder::Decode(uint32_t frame) const
{
    const int depth = m_Settings.depth;
    // Depths 8, 24 and 32 are samples of one byte; everything else goes the 16-bit way.
    const bool bytePath = depth == 8 || depth == 24 || depth == 32;
    // A frame too large for an image is not decoded at all: a hostile header can describe a
    // frame of hundreds of gigabytes, and its buffers would be asked for before the image. (No
    // layout takes more than two bytes of a frame to one byte of its image.)
    const uint64_t imageBytesPerPixel = bytePath ? uint64_t(depth / 8) : 2;
    if (m_Settings.shape.pixelCount > uint64_t(kMaxImagePixelBytes) / imageBytesPerPixel
        || m_Settings.shape.frameBytes > 2 * uint64_t(kMaxImagePixelBytes))
        return {};
    uint64_t size = 0;
    uint8_t* samples = nullptr;
    int32_t jpeg2000Format = -1;
    switch (m_Settings.codec) {
    case FrameCodec::Native:
        samples = bytePath ? m_File.GetNativeFrame8(frame, &size) : m_File.GetNativeFrame16(frame, &size);
        break;
    case FrameCodec::Rle:
    case FrameCodec::Jpeg:
    case FrameCodec::Jpeg2000: {
        CodecFrame decoded;
        if (!DecodeCompressed(frame, decoded) || !decoded.m_pData)
            return {};
        jpeg2000Format = decoded.m_nJpeg2000Format;
        samples = bytePath ? m_File.ExtractFrame8(decoded.m_pData, decoded.m_nSize, &size,
                                                  decoded.m_bColourConverted)
                           : m_File.ExtractFrame16(decoded.m_pData, decoded.m_nSize, &size);
        break;
    }
    case FrameCodec::Unsupported: return {};
    }
    if (!samples)
        return {};
    FrameImageResult result = bytePath ? Make8BitImage(samples, size) : Make16BitImage(samples, size);
    result.jpeg2000Format = jpeg2000Format;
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

// An image of the samples that carries the result's range and window; null when it cannot be built.
MCImage* NewRangedImage(const uint8_t* samples, const FrameShape& shape, int depth, const FrameImageResult& result)
{
    return KeepIfBuilt(new (std::nothrow) MCImage(samples, int(shape.columns), int(shape.rows), uint8_t(depth),
                                                  result.range.isSigned, result.range.minimum,
                                                  result.range.maximum, result.window.m_nCenter,
                                                  result.window.m_nWidth));
}

} // namespace

FrameImageResult CFrameDecoder::Make8BitImage(uint8_t* samples, uint64_t size) const
{
    SampleBlock block{samples};
    const FrameShape& shape = m_Settings.shape;
    const int depth = m_Settings.depth;
    // The extraction must have produced exactly the frame the image describes.
    if (!MatchesShape(size, shape, uint64_t(depth / 8)))
        return {};
    FrameImageResult result;
    TakeRange(result, ScanRange8(samples, size, m_Settings.range), m_Settings.window);
    MCImage* image = NewRangedImage(samples, shape, depth, result);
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

FrameImageResult CFrameDecoder::Make16BitImage(uint8_t* samples, uint64_t size) const
{
    SampleBlock block{samples};
    const FrameShape& shape = m_Settings.shape;
    if (!MatchesShape(size, shape, 2))
        return {};
    const auto* values = reinterpret_cast<const uint16_t*>(samples);
    FrameImageResult result;
    MCImage* image = nullptr;
    if (m_Settings.paletteColor) {
        result.window = WindowFromRange(255, 0, m_Settings.window);
        image = KeepIfBuilt(new (std::nothrow) MCImage(values, int(shape.columns), int(shape.rows),
                                                       int(m_Settings.red16.size()), m_Settings.red16.data(),
                                                       m_Settings.green16.data(), m_Settings.blue16.data()));
    } else {
        TakeRange(result, ScanRange16(values, size / 2, m_Settings.range), m_Settings.window);
        image = NewRangedImage(samples, shape, 16, result);
    }
    if (!image)
        return {};
    image->m_pBuffer->inverted = m_Settings.monochrome1 ? 1 : 0;
    result.image = image;
    return result;
}
