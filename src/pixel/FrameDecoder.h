#pragma once
// Frame decoding shared by every codec: which decoder a compression name selects, the shape a
// decoded frame must have, the buffer a codec hands back, and the value-range scan and window
// set-up that turn decoded samples into a frame image.
//
// The decoding of one frame (CFrameDecoder::Decode) reads the file and writes nothing of it,
// so that the frames of one file can decode in parallel; the file stores the range and window
// of the last frame afterwards. Codec entries (the CDicomFile members DecodeRleFrame,
// DecodeJpegFrame, DecodeJpeg2000Frame and the native extraction) follow the same rule: they
// are const and report everything they learn through their CodecFrame.
#include "dicom/PixelModule.h"
#include "pixel/NativeFrameExtractor.h"

#include <array>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

class CDicomFile;
class MCImage;

// The decoder that a frame goes through, chosen by the pixel module's CompressionName
// (compared without regard to case).
enum class FrameCodec {
    Native,       // "NONE", "UNKNOWN"
    Rle,          // "RLE"
    Jpeg,         // "JPEG", "JPEG Lossless"
    Jpeg2000,     // "JPEG2000 Lossless", "JPEG2000 Lossy"
    Unsupported,  // "JPEG-LS Lossless", "JPEG-LS Lossy" and any other name: no image
};
FrameCodec FrameCodecFor(const char* compressionName);

// The frame that a data set describes. A codec's output must match it exactly (width, height,
// components, sample size), otherwise the frame fails: a decoder never writes past
// frameBytes and never hands back fewer bytes than the layout needs.
struct FrameShape {
    uint32_t columns = 0;
    uint32_t rows = 0;
    uint32_t samplesPerPixel = 1;  // 0 in the data set counts as 1
    int bitsAllocated = 0;
    int bitsStored = 0;
    bool isSigned = false;
    uint64_t pixelCount = 0;  // rows x columns
    uint64_t frameBytes = 0;  // size of one decoded frame buffer (CDicomFile::GetFrameBufferSize)
};

// One decoded frame as a codec hands it over, in the codec output layout of its transfer
// syntax: RLE the byte planes one after the other (16-bit: little-endian values), JPEG and
// JPEG 2000 interleaved 8-bit samples or 16-bit values. Owns its malloc'd buffer.
class CodecFrame {
public:
    CodecFrame() = default;
    ~CodecFrame() { std::free(m_pData); }
    CodecFrame(CodecFrame&& other) noexcept { *this = static_cast<CodecFrame&&>(other); }
    CodecFrame& operator=(CodecFrame&& other) noexcept;
    CodecFrame(const CodecFrame&) = delete;
    CodecFrame& operator=(const CodecFrame&) = delete;

    // Takes over a malloc'd buffer of size bytes, freeing the one held before.
    void Adopt(uint8_t* data, uint64_t size);
    // Hands the buffer over (the caller frees it) and leaves the frame empty.
    uint8_t* Release();

    uint8_t* m_pData = nullptr;
    uint64_t m_nSize = 0;
    // The codec has already turned YCbCr samples into R, G, B (a lossy JPEG decoder's own
    // colour conversion); the extraction must not convert them again.
    bool m_bColourConverted = false;
    // JPEG 2000 only: the codec format that decoded the stream (0 J2K, 1 JPT, 2 JP2), -1 else.
    int32_t m_nJpeg2000Format = -1;
};

// --- Value range and window.

struct PixelRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
    bool isSigned = false;
};

// What the range scan reads of the data set.
struct RangeSettings {
    std::optional<int> padding;   // Pixel Padding Value (0028,0120)
    std::optional<int> smallest;  // Smallest Image (or Series) Pixel Value
    std::optional<int> largest;   // Largest Image (or Series) Pixel Value
    bool isSigned = false;        // Pixel Representation
};

// The range settings of a file's data set.
RangeSettings ReadRangeSettings(const CDicomFile& file);

// 8-bit samples: padding bytes do not count; every 8-bit frame ends with the range 0 to 255.
PixelRange ScanRange8(const uint8_t* bytes, uint64_t count, const RangeSettings& settings);
// 16-bit samples (count values): padding values do not count; without padding, Smallest and
// Largest Pixel Value narrow the range (never the samples); unsigned ranges below 255 widen
// to 0 to 255.
PixelRange ScanRange16(const uint16_t* values, uint64_t count, const RangeSettings& settings);
// The same scan that also copies the samples to copyTo (count values; null: no copy), for a
// frame whose samples go into its image unchanged.
PixelRange CopyAndScanRange16(const uint16_t* values, uint16_t* copyTo, uint64_t count,
                              const RangeSettings& settings);

// What the window set-up reads of the data set.
struct WindowSettings {
    bool hasWindow = false;  // a Window Center or Window Width element was read
    int32_t centre = 0;      // first values of (0028,1050) and (0028,1051)
    int32_t width = 0;
    bool hasRescale = false;
    double slope = 1;
    double intercept = 0;
};

// The window settings of a file's data set.
WindowSettings ReadWindowSettings(const CDicomFile& file);

// The window of a frame whose values run from min to max: the data set's window in stored
// units when it has one and it fits the range, else the middle of the range.
CWindowState WindowFromRange(int32_t max, int32_t min, const WindowSettings& settings);

// --- The decoding of one frame into an image.

// Display depth of the frame images (8, 16, 24, 32, or Bits Allocated for unusual data).
int FrameImageDepth(const CDicomFile& file);

// Everything the decoding of a frame reads of its file besides the pixel data, gathered once.
struct FrameDecodeSettings {
    FrameCodec codec = FrameCodec::Unsupported;
    int depth = 0;
    FrameShape shape;
    RangeSettings range;
    WindowSettings window;
    NativeFrameLayout layout;  // how the extraction reads the frame's bytes
    bool monochrome1 = false;
    bool paletteColor = false;
    // 8-bit palette colour: the image's own colour table (R, G, B, 0 per entry).
    bool hasColourTable = false;
    std::array<uint8_t, 1024> colourTable{};
    // 16-bit palette colour: one entry per stored value from 0, first-mapped value applied.
    std::vector<uint8_t> red16;
    std::vector<uint8_t> green16;
    std::vector<uint8_t> blue16;
};

// The image of one frame with the range and window its decoding produced.
struct FrameImageResult {
    MCImage* image = nullptr;  // owned by whoever receives the result
    bool scanned = false;      // the range was scanned (not for 16-bit palette data, which
                               // sets only the window)
    PixelRange range;
    CWindowState window;
    int32_t jpeg2000Format = -1;
};

class CFrameDecoder {
public:
    // Gathers the settings from the file; the file must not change while the decoder is used.
    explicit CFrameDecoder(const CDicomFile& file);

    const FrameDecodeSettings& Settings() const { return m_Settings; }

    // Decodes one frame: its codec, its extraction into 8-bit or 16-bit samples, the range scan,
    // the window and the image. Reads the file only; safe to run for several frames at once.
    // No image when any step fails.
    FrameImageResult Decode(uint32_t frame) const;

    // Whether the image of a native frame holds the frame's bytes as they are stored (grey
    // samples of one byte, or of two bytes little-endian and unpacked), so the frame can be
    // read from the file straight into its image.
    bool ReadsStoredBytesIntoImage(bool littleEndian) const;
    // The stored size of one such frame (0 when the frame is not such).
    uint64_t StoredFrameBytes() const;
    // The image of such a frame whose pixel area read fills (StoredFrameBytes bytes; false: no
    // image), its range scanned right after, while the frame is in cache; the image is
    // byte for byte what Decode makes of the same bytes in the pixel-data element.
    FrameImageResult ReadStoredFrame(const std::function<bool(uint8_t*, uint64_t)>& read) const;

private:
    bool DecodeCompressed(uint32_t frame, CodecFrame& decoded) const;
    NativeFrameExtractor Extractor(bool colourConverted) const;
    FrameImageResult Make8BitImage(const uint8_t* bytes, uint64_t length, bool colourConverted) const;
    FrameImageResult Make16BitImage(const uint8_t* bytes, uint64_t length) const;

    const CDicomFile& m_File;
    FrameDecodeSettings m_Settings;
};

// --- Codec helpers of the native extraction.
// One 16-bit value per 12-bit sample, two samples per three bytes b0, b1, b2: first =
// b0 + 256 x (b1 & 0x0F), second = 16 x b2 + (b1 >> 4). sampleCount values are produced;
// input bytes beyond packedBytes read as 0. A new malloc'd block (the caller frees it), or
// null when it cannot be allocated.
uint16_t* UnpackPacked12(const uint8_t* packed, uint64_t packedBytes, uint64_t sampleCount);
// The same into the caller's block of sampleCount values.
void UnpackPacked12Into(const uint8_t* packed, uint64_t packedBytes, uint64_t sampleCount,
                        uint16_t* values);
