#pragma once
// The in-memory picture: one malloc'd block (ImageBuffer header, colour table, pixel rows) that
// decoders produce, processing consumes and views display.
//
// Every operation has a static form that reads a buffer and returns a new malloc'd one (the
// caller frees it; the source never changes; null on failure or an unsupported depth) and, for
// most, an in-place member that runs the static form on the image's own buffer and installs
// the result. A failed conversion leaves the image unchanged; a failed geometric operation
// (resize, canvas, crop, flip, rotate) leaves it empty.
//
// Sizes: every size is computed in 64 bits. Buffers whose pixel area would exceed
// kMaxImagePixelBytes, negative widths or heights and 16-bit colour tables beyond
// kMaxPaletteEntries are refused (the creators return null), so no size can wrap into an
// undersized allocation.
#include <QImage>
#include <atomic>
#include <cstdint>

class MCRegion;

// Header of an image block. The colour table follows the header directly (256 entries for
// 8 bits, paletteEntries entries for 16 bits, none for 24 and 32 bits; 4 bytes each: red,
// green, blue, a fourth byte), then the pixel rows, top row first, with no padding between
// rows. 16-bit samples are little-endian words; colour pixels are red first.
struct ImageBuffer {
    int32_t width;
    int32_t height;
    uint8_t bits;             // 8, 16, 24 or 32; anything else makes operations fail
    uint8_t inverted;         // MONOCHROME1 pixel data
    uint8_t isSigned;         // 16-bit samples are two's complement (0 for other depths)
    int32_t kind;             // see ImageKind
    uint8_t planar;           // colour planes one after another (pixel-data layouts only)
    uint32_t pixelBytes;      // size of the pixel area
    int32_t windowCentre;     // in stored pixel units
    int32_t windowWidth;
    int32_t minimum;          // smallest stored value (see MCImage::UpdateMinMax)
    int32_t maximum;          // largest stored value
    uint32_t paletteEntries;  // colour-table entries of a 16-bit image (0 = none)
    double pixelAspectRatio;  // 0 when not set
};

enum ImageKind : int32_t {
    kImageKindGrey8 = 0,      // also an 8-bit picture with a colour table
    kImageKindIndexed8 = 1,   // made by the colour quantiser
    kImageKindGrey16 = 2,
    kImageKindIndexed16 = 3,  // samples index the colour table
    kImageKindRgb24 = 4,
    kImageKindRgb32 = 5,
};

// Largest pixel area a buffer may have (1 GiB); it also keeps pixelBytes within 32 bits.
constexpr int64_t kMaxImagePixelBytes = int64_t(1) << 30;
// Largest colour table of a 16-bit image: one entry per possible sample value.
constexpr uint32_t kMaxPaletteEntries = 65536;
// Number of bytes of an 8-bit colour table (256 entries of 4 bytes).
constexpr int kPaletteTableBytes = 1024;

// Grey level of every colour, indexed by (red << 16) | (green << 8) | blue; read-only once
// built. Only colour-to-grey conversions need it, so it is built by the first of them (grey
// images never pay for its 16 MiB): every user calls BuildRgbToGreyTable before reading it.
extern uint8_t g_RgbToGreyTable[16777216];
extern std::atomic<bool> g_RgbToGreyTableBuilt;
// Fills g_RgbToGreyTable exactly once (in parallel); safe when called from several threads at
// once, also from inside a parallel loop.
void BuildRgbToGreyTable();

// Exchange sort of the 256 picked histogram bins of the colour quantiser (signed comparison).
void SortPaletteBins(int16_t bins[256]);

class MCImage {
public:
    // An empty image (null buffer) or one that adopts a malloc'd buffer (ownership passes).
    explicit MCImage(ImageBuffer* buffer = nullptr);
    MCImage(const MCImage& other);
    MCImage& operator=(const MCImage& other);
    // Builds a header and copies width x height x bits / 8 bytes from pixels (zeroes when null).
    MCImage(const void* pixels, int width, int height, uint8_t bits, bool isSigned,
            int minimum, int maximum, int windowCentre, int windowWidth);
    // A 16-bit image: indexed (kind 3) with a table from the three component arrays when
    // paletteEntries > 0, else grey (kind 2) with its value range scanned.
    MCImage(const uint16_t* values, int width, int height, int paletteEntries,
            const uint8_t* red, const uint8_t* green, const uint8_t* blue);
    // A 24-bit RGB copy of a platform picture; a null picture gives an empty image.
    explicit MCImage(const QImage& bitmap);
    virtual ~MCImage();

    int GetWidth() const;
    int GetHeight() const;
    uint8_t* GetPixels() const;
    bool HasColorPalette() const;

    // Buffer inspection; all accept null and then return 0, false or null.
    static uint8_t* GetBufferPixels(const ImageBuffer* buffer);
    static uint8_t* GetBufferTable(const ImageBuffer* buffer);  // null when there is no table
    static int64_t GetPaletteTableBytes(const ImageBuffer* buffer);
    static int64_t GetPixelOffset(const ImageBuffer* buffer);
    static int64_t GetBufferSize(const ImageBuffer* buffer);
    static int64_t GetRowBytes(const ImageBuffer* buffer);
    static bool IsColorBuffer(const ImageBuffer* buffer);
    static bool IsGreyBuffer(const ImageBuffer* buffer);
    static bool HasPaletteTable(const ImageBuffer* buffer);
    static bool IsIndexedBuffer(const ImageBuffer* buffer);
    static ImageBuffer* DuplicateBuffer(const ImageBuffer* buffer, int64_t* size);
    static void UpdateMinMax(ImageBuffer* buffer);
    static bool CopyPaletteTable(const ImageBuffer* buffer, uint8_t out[kPaletteTableBytes]);

    // Converts to 8 bits and installs the 256 given entries; when the conversion fails the
    // image is left empty. True when the image holds a buffer afterwards.
    bool SetPaletteTable(const uint8_t table[kPaletteTableBytes]);
    static ImageBuffer* ApplyPaletteTableBuffer(const ImageBuffer* buffer,
                                                const uint8_t table[kPaletteTableBytes]);

    // The block of the raw-pixels constructor with its pixel area left for the caller to fill
    // (a decoder writes a frame straight into it): header sizes and kind by depth, the grey
    // ramp for 8 bits, every other header field 0. Null for negative or oversized dimensions.
    // While a frame buffer pool is in force the block is a piece of it: free it only through
    // FreeBuffer (or the image that adopts it).
    static ImageBuffer* CreateRawBuffer(int width, int height, uint8_t bits);
    // The raw-pixels constructor's rules for the signed flag, range and window of such a block.
    static void SetRawRange(ImageBuffer* header, bool isSigned, int minimum, int maximum,
                            int windowCentre, int windowWidth);

    // Blank buffers (null for negative or oversized dimensions, or when allocation fails).
    static ImageBuffer* CreateGrey8Buffer(int width, int height);
    static ImageBuffer* CreateGrey16Buffer(int width, int height);
    static ImageBuffer* CreateRgb24Buffer(int width, int height);
    static ImageBuffer* CreateRgb32Buffer(int width, int height);
    // The result buffer of a geometric operation: a blank buffer of the source's depth with
    // the new size that takes the source's kind, palette-entry count, window, colour table
    // (8 bits; 16 bits with a table start from a copy of the source's header and table) and,
    // for 16 bits, its signed and inverted flags. Null for an unsupported depth.
    static ImageBuffer* CreateBufferLike(const ImageBuffer* source, int width, int height);

    // Colour helpers: the grey table entry (the table must be built), and the single-precision
    // luminance.
    static uint8_t TableGrey(uint8_t red, uint8_t green, uint8_t blue)
    {
        return g_RgbToGreyTable[(uint32_t(red) << 16) | (uint32_t(green) << 8) | blue];
    }
    static uint8_t Luminance(uint8_t red, uint8_t green, uint8_t blue);

    // Depth conversions: the in-place members return the new buffer size (the current size
    // when the depth is already right), 0 when nothing was produced (image unchanged).
    int64_t ConvertToGrey();
    int64_t ConvertTo16Bit();
    int64_t ConvertToRgb24();
    int64_t ConvertToRgb32();
    int64_t ConvertToMonochrome();
    int64_t ConvertToIndexed();

    static ImageBuffer* WindowToGrey8Buffer(const ImageBuffer* buffer);
    static ImageBuffer* DesaturateBuffer(const ImageBuffer* buffer);
    static ImageBuffer* MonochromeBuffer(const ImageBuffer* buffer);
    static ImageBuffer* Grey16From8Buffer(const ImageBuffer* buffer);
    static ImageBuffer* Grey16FromRgb24Buffer(const ImageBuffer* buffer);
    static ImageBuffer* Grey16FromRgb32Buffer(const ImageBuffer* buffer);
    static ImageBuffer* Rgb24From8Buffer(const ImageBuffer* buffer);
    static ImageBuffer* Rgb32From8Buffer(const ImageBuffer* buffer);
    static ImageBuffer* Rgb24From16Buffer(const ImageBuffer* buffer);
    static ImageBuffer* Rgb32From16Buffer(const ImageBuffer* buffer);
    static ImageBuffer* Rgb24FromRgb32Buffer(const ImageBuffer* buffer);
    static ImageBuffer* Rgb32FromRgb24Buffer(const ImageBuffer* buffer);
    static ImageBuffer* ToIndexed16Buffer(const ImageBuffer* buffer);
    static ImageBuffer* QuantizeTo8Buffer(const ImageBuffer* buffer);
    static ImageBuffer* QuantizeTo16Buffer(const ImageBuffer* buffer);
    static ImageBuffer* To8BitBuffer(const ImageBuffer* buffer);

    // Resampling: method 0 nearest neighbour, 1 bilinear, 2 bicubic. The in-place members
    // leave the image empty and return false on failure (any other method, empty source,
    // non-positive target size).
    bool Resize(int width, int height, int method);
    static ImageBuffer* ResizeBuffer(const ImageBuffer* buffer, int width, int height, int method);
    static ImageBuffer* ResizeNearestBuffer(const ImageBuffer* buffer, int width, int height);
    static ImageBuffer* ResizeBilinearBuffer(const ImageBuffer* buffer, int width, int height);
    static ImageBuffer* ResizeBicubicBuffer(const ImageBuffer* buffer, int width, int height);
    // Centres the picture on a 128 x 128 canvas of its own depth (cut where it is larger).
    bool CenterOnThumbnailCanvas();
    static ImageBuffer* ThumbnailCanvasBuffer(const ImageBuffer* buffer);

    // Geometry, masks and statistics
    bool Crop(int left, int top, int right, int bottom);
    static ImageBuffer* CropBuffer(const ImageBuffer* buffer, int x, int y, int width, int height);
    bool FlipHorizontal();
    static ImageBuffer* FlipHorizontalBuffer(const ImageBuffer* buffer);
    bool FlipVertical();
    static ImageBuffer* FlipVerticalBuffer(const ImageBuffer* buffer);
    bool Rotate90(int direction);
    static ImageBuffer* Rotate90Buffer(const ImageBuffer* buffer, int direction);
    bool Rotate180();
    static ImageBuffer* Rotate180Buffer(const ImageBuffer* buffer);
    static uint8_t* BuildColorRangeMask(const ImageBuffer* buffer, int value, uint8_t red,
                                        uint8_t green, uint8_t blue, int tolerance);
    static uint8_t* BuildSimilarValueMask(const ImageBuffer* buffer, unsigned x, unsigned y,
                                          int tolerance);
    int GetRegionMin(const ImageBuffer* buffer, const MCRegion* region) const;
    int GetRegionMax(const ImageBuffer* buffer, const MCRegion* region) const;
    double GetRegionMean(const ImageBuffer* buffer, const MCRegion* region) const;
    double GetRegionStdDev(const ImageBuffer* buffer, const MCRegion* region) const;
    bool GetPixelValue(const ImageBuffer* buffer, int x, int y, int* value, uint8_t* red,
                       uint8_t* green, uint8_t* blue) const;

    // Photometric pixel-data layouts for writing (defined with the layouts): the in-place
    // members install and return the new buffer, null when nothing was produced.
    ImageBuffer* ConvertToRgbLayout(int planar);
    ImageBuffer* ConvertToArgbLayout(int planar);
    ImageBuffer* ConvertToRgbaLayout(int planar);
    ImageBuffer* ConvertToCmykLayout(int planar);
    ImageBuffer* ConvertToYbrFullLayout(int planar);
    ImageBuffer* ConvertToYbrFull422Layout(int planar);
    ImageBuffer* ConvertToYbrPartial422Layout(int planar);
    static ImageBuffer* RgbLayoutBuffer(const ImageBuffer* buffer, int planar);
    static ImageBuffer* ArgbLayoutBuffer(const ImageBuffer* buffer, int planar);
    static ImageBuffer* RgbaLayoutBuffer(const ImageBuffer* buffer, int planar);
    static ImageBuffer* CmykLayoutBuffer(const ImageBuffer* buffer, int planar);
    static ImageBuffer* YbrFullLayoutBuffer(const ImageBuffer* buffer, int planar);
    static ImageBuffer* YbrFull422LayoutBuffer(const ImageBuffer* buffer, int planar);
    static ImageBuffer* YbrPartial422LayoutBuffer(const ImageBuffer* buffer, int planar);

    // Frees a buffer of an image, whatever its origin: a malloc'd block, or a piece of a frame
    // buffer pool (pixel/FrameBufferPool.h), which std::free must never see. Null does nothing.
    static void FreeBuffer(ImageBuffer* buffer);
    // Frees the image's buffer (FreeBuffer) and adopts another (null empties the image); true
    // when the image holds a buffer afterwards.
    bool AdoptBuffer(ImageBuffer* buffer);

    // Owned: malloc'd, or a piece of a frame buffer pool (CreateRawBuffer while a pool is in
    // force); freed only through FreeBuffer. Null for an empty image.
    ImageBuffer* m_pBuffer = nullptr;
    int64_t m_nBufferSize = 0;         // header + table + pixels
    int m_nPalette = 0;                // 0..11 a built-in palette, -1 the image's own table

private:
    // Conversions: when result is non-null, frees the old buffer and installs the result;
    // returns the new size, 0 (image unchanged) when result is null.
    int64_t InstallConverted(ImageBuffer* result);
    // Geometric operations: frees the old buffer, installs result (which may be null) and
    // reports whether the image holds a buffer.
    bool ReplaceBuffer(ImageBuffer* result);
};

// A new image adopting a blank buffer of that depth (8, 16, 24 or 32); null otherwise or when
// allocation fails. The caller deletes it.
MCImage* CreateBlankImage(int width, int height, int bits);
