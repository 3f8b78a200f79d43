#pragma once
// Packed device-independent bitmaps: a 40-byte info header, a colour table and the pixel rows
// in one malloc'd block, bottom row first, pixels blue first. This is the form the clipboard,
// picture export, printing and the dialogs' previews take; an MCBitmap built from an image
// shows exactly what a view shows (window, inversion, display palette applied).
//
// The free functions read DIBs that start with the 40-byte info header (or a larger one) or
// the 12-byte core header, of 4, 8, 16, 24 or 32 bits per pixel; they build 40-byte ones. A
// DIB handed to them must be a whole block of at least GetDibSize bytes.
#include <QImage>
#include <cstdint>

class MCImage;

// The info header, field for field (little-endian, no padding).
struct DibInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;          // positive: bottom row first
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(DibInfoHeader) == 40, "the info header is 40 bytes");

// The older 12-byte core header (16-bit width and height); read only.
struct DibCoreHeader {
    uint32_t bcSize;
    uint16_t bcWidth;
    uint16_t bcHeight;
    uint16_t bcPlanes;
    uint16_t bcBitCount;
};
static_assert(sizeof(DibCoreHeader) == 12, "the core header is 12 bytes");

constexpr uint32_t kDibCompressionRgb = 0;        // BI_RGB
constexpr uint32_t kDibCompressionBitfields = 3;  // BI_BITFIELDS: three colour masks follow the header

class MCBitmap {
public:
    // A 24-bit copy of a platform picture; a null pointer or null picture gives an empty bitmap.
    explicit MCBitmap(const QImage* bitmap);
    // The display rendering of the image: window, `invert` (255 - level), the image's colour
    // table or display palette, and its pixel aspect ratio. A null or empty image, or one of
    // an unsupported depth, gives an empty bitmap.
    MCBitmap(const MCImage* image, bool invert);
    virtual ~MCBitmap();
    MCBitmap(const MCBitmap&) = delete;
    MCBitmap& operator=(const MCBitmap&) = delete;

    int GetWidth() const;
    int GetHeight() const;

    // Converts the DIB in place to 32 bits per pixel; the new size, or 0 (DIB unchanged) when
    // empty, for an unsupported bit count or when allocation fails.
    int64_t ConvertTo32Bit();

    // The picture as a platform image (opaque 32-bit RGB, top row first); a null image when empty.
    QImage ToImage() const;

    uint8_t* m_pDib = nullptr;  // owned, malloc'd; null for an empty bitmap
    int64_t m_nDibSize = 0;
};

// Address of the first stored row; *noColorTable (when given) tells whether the DIB has no
// colour table. Null for a null DIB.
uint8_t* GetDibBits(const uint8_t* dib, bool* noColorTable = nullptr);
// Header + colour table + masks + rows; 0 for a null DIB.
int64_t GetDibSize(const uint8_t* dib);
// Bytes of one stored row; 0 for a bit count other than 4, 8, 16, 24 or 32.
int64_t GetDibStride(const uint8_t* dib);

// New DIB of the given size and the same bit count, nearest neighbour; the caller frees it.
uint8_t* ResizeDib(const uint8_t* dib, int width, int height);

// Blank DIBs (zeroed rows; CreateDib8 carries the grey ramp, CreateDib4 a zeroed 16-entry
// table for the caller to fill); null for negative or oversized sizes or when allocation fails.
uint8_t* CreateDib4(int width, int height);
uint8_t* CreateDib8(int width, int height);
uint8_t* CreateDib16(int width, int height);
uint8_t* CreateDib24(int width, int height);
uint8_t* CreateDib32(int width, int height);

// New 32-bit BI_RGB DIBs with the rows in the same order; null when the DIB is not of that bit
// count or allocation fails. Pixels whose index lies beyond the colour table come out black.
uint8_t* ConvertDib4To32(const uint8_t* dib);
uint8_t* ConvertDib8To32(const uint8_t* dib);
uint8_t* ConvertDib16To32(const uint8_t* dib);
uint8_t* ConvertDib24To32(const uint8_t* dib);
uint8_t* ConvertDib32To32(const uint8_t* dib);

// The DIB as a platform image (opaque 32-bit RGB, top row first); a null image when the DIB
// cannot be read.
QImage DibToImage(const uint8_t* dib);
