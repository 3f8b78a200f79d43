#pragma once
// Putting frame images back into the pixel data of a data set. Edited frames live as MCImage
// objects; (7FE0,0010) does not follow them by itself. Two routes write them back:
//   - CDicomHeader::CompressFrames rebuilds the whole pixel-data element from one image per
//     frame, in the form the data set's transfer syntax and photometric interpretation demand
//     (native frames built here, encapsulated ones by the RLE, JPEG and JPEG 2000 encoders);
//   - CDicomHeader::RecodeFrame re-encodes one frame inside the existing element (the
//     memory-saving on-demand mode, where frames are not kept as images).
// Both are declared with CDicomHeader; this header holds the pieces they are built from.
//
// Every operation reports failure by its result; nothing is shown to the user.
#include <cstdint>
#include <vector>

class CDicomFile;
class CDicomHeader;
class CDicomTag;
class CDicomTag7FE0;
class MCImage;
struct ImageBuffer;

// One image per frame, in frame order.
using FrameImageList = std::vector<MCImage*>;

// --- Frame preparation, shared by the builders and the one-frame re-encoders.
// The form in which a frame's pixels are stored.
enum class StoredLayout {
    None,           // no layout for the data set's photometric interpretation
    Grey8,          // MONOCHROME with Bits Allocated 8
    Grey16,         // MONOCHROME with Bits Allocated 12 (packed on storing) or 16
    Rgb,
    Argb,
    Rgba,
    Cmyk,
    YbrFull,        // YBR_FULL and YBR_ICT
    YbrFull422,
    YbrPartial422,
    Indexed,        // PALETTE COLOR: colour-table indices of Bits Allocated bits
};

// The layout of native frames by the data set's photometric interpretation and Bits
// Allocated (monochrome data by Bits Allocated: 8 grey bytes, 12 and 16 grey words).
StoredLayout NativeLayoutFor(const CDicomHeader& dataSet);

// Brings the image, in place, to the size and depth its layout is stored from: Columns x Rows
// (resampled by the data set's FrameResizeMethod) and 8-bit grey, 16-bit grey, 24-bit RGB,
// 32-bit RGB or an indexed image of bitsAllocated bits. resizeFirst chooses the order of the two steps.
// False when a step fails (the image may then be half converted).
bool PrepareFrameImage(MCImage& image, StoredLayout layout, const CDicomHeader& dataSet,
                       bool resizeFirst);

// The colour layout of a prepared 24- or 32-bit image as a new malloc'd buffer (the caller
// frees it): components interleaved (planar 0) or one plane each (planar 1; the 4:2:2 forms
// are always pairs). Null for grey and indexed layouts or when the conversion fails.
ImageBuffer* MakeLayoutBuffer(const ImageBuffer* prepared, StoredLayout layout, int planar);

// The bytes to store for a prepared image: its own pixel area for grey and indexed images, a
// converted copy in the colour layout (planar 1: one plane per component) otherwise.
class StoredFrameBytes {
public:
    StoredFrameBytes() = default;
    ~StoredFrameBytes();
    StoredFrameBytes(const StoredFrameBytes&) = delete;
    StoredFrameBytes& operator=(const StoredFrameBytes&) = delete;

    bool Make(const MCImage& prepared, StoredLayout layout, int planar);
    const uint8_t* Data() const { return m_pData; }
    uint64_t Size() const { return m_nSize; }

private:
    void* m_pConverted = nullptr;  // malloc'd layout buffer, when one was made
    const uint8_t* m_pData = nullptr;
    uint64_t m_nSize = 0;
};

// Copies exactly frameSize stored bytes of a prepared image into a new malloc'd frame buffer
// (12-bit grey packed); null when the image holds fewer bytes than the frame needs or memory
// runs out. The caller frees the result.
uint8_t* MakeStoredFrame(const MCImage& prepared, StoredLayout layout, int planar,
                         int bitsAllocated, uint64_t frameSize);

// --- Native frame builders. Each appends one malloc'd buffer and its size per frame (frames
// 0 to m_nFrames - 1 of the source) to pixelData and returns true, or false when a frame size
// is 0, an image is missing or cannot be converted, or memory runs out (frames already appended
// stay with the element, which the caller discards). All but BuildPaletteColorFrames work on a
// copy of each image. Images of another size than Columns x Rows are resized first
// (FrameResizeMethod). Colour layouts need Bits Allocated 8.
bool BuildRgbFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData);
bool BuildArgbFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData);
bool BuildCmykFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData);
// YBR_FULL, and YBR_ICT (stored with the same layout).
bool BuildYbrFullFrames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData);
// The 4:2:2 forms: pairs of pixels as Y1, Y2, Cb, Cr (the only form the standard allows).
bool BuildYbrFull422Frames(CDicomHeader* source, const FrameImageList& images, CDicomTag7FE0* pixelData);
bool BuildYbrPartial422Frames(CDicomHeader* source, const FrameImageList& images,
                              CDicomTag7FE0* pixelData);
// MONOCHROME1 and MONOCHROME2 with Bits Allocated 8 (bytes), 12 (two pixels in three bytes)
// or 16 (little-endian words); any other Bits Allocated fails. 0 frames: true, nothing added.
bool BuildMonochromeFrames(CDicomHeader* source, const FrameImageList& images,
                           CDicomTag7FE0* pixelData);
// PALETTE COLOR: converts the caller's images to indexed images of the data set's Bits
// Allocated and resizes them (nearest) in place, then writes the lookup tables from the first.
bool BuildPaletteColorFrames(CDicomHeader* source, const FrameImageList& images,
                             CDicomTag7FE0* pixelData);

// Writes the red, green and blue palette descriptors (0028,1101-1103) and lookup tables
// (0028,1201-1203) from the image's colour table (256 entries for 8 bits, the palette entries of
// a 16-bit image). Tables that already give the image's colours stay untouched; changed ones
// are rewritten. False for a null data set or image, a data set that is not PALETTE COLOR, or
// an image without a colour table.
bool WritePaletteColorLuts(CDicomHeader* dataSet, const MCImage* image);

// Packs count little-endian 16-bit samples into 12 bits, two pixels a, b into three bytes:
// a & 0xFF, ((a >> 8) & 0x0F) | (b << 4), b >> 4. Writes exactly outBytes bytes (count x 3 / 2
// in a frame): the last pixel of an odd count keeps only its low byte, the room the packed
// frame gives it.
void PackSamples12(const uint8_t* words, uint64_t count, uint8_t* out, uint64_t outBytes);

// The bytes of one native frame of the data set in the layout (0 when the layout cannot be
// stored with the data set's Bits Allocated: colour layouts need 8; or when it exceeds 32 bits).
uint64_t StoredFrameSize(const CDicomHeader& dataSet, StoredLayout layout);

// Rewrites the Basic Offset Table (the value of the first item) of encapsulated pixel data:
// one 32-bit little-endian offset per frame, the position of the frame's first fragment
// (firstFragments[i], a child index of the element) counted from the first fragment, each
// fragment adding its length + 8. An element without a first item is left alone, and an empty
// table stays empty. False when memory runs out or the offsets do not fit 32 bits (the table
// is then unchanged).
bool RewriteBasicOffsetTable(CDicomTag* pixelData, const std::vector<uint32_t>& firstFragments);
// The same for one fragment per frame: frame i in item i + 1.
bool RewriteBasicOffsetTable(CDicomTag* pixelData, uint32_t frames);

// --- Keeping what the user did not change.
// Puts the stored bytes of the file the target was read from (its recorded path) in place of
// the rebuilt bytes of every frame whose image still decodes from them unchanged, when the
// rebuilt pixel data is stored in the same form as that file (transfer syntax, frame count,
// size, bits, samples, planar configuration, photometric interpretation, palette). So a save
// never passes untouched frames through a lossy encoder again or through a conversion that
// rounds. Does nothing when the file cannot be read or differs.
void KeepUneditedFrames(const CDicomHeader& target, const FrameImageList& images,
                        CDicomTag7FE0& rebuilt);

// Brings the pixel data of an on-demand file whose single native frame was left on disk back
// into the data set, to stay (m_bKeepPixelData): an edit of that frame, or a save, needs the
// element. True when the element is there afterwards. The file on disk must still describe the
// same frames.
bool BringPixelDataIntoMemory(CDicomFile& file);

// --- Before a pixel module is written.
// Whether a frame image can be stored under the data set's pixel module and transfer syntax:
// the image is stored once, as a trial, in a copy of the data set that holds it as its only
// frame. Grey values stored in 16 bits must also lie in the range Bits Stored and Pixel
// Representation give them, or a reader would take them for other values. The data set and
// the image stay as they are.
bool StoresFrameImage(const CDicomHeader& dataSet, const MCImage& image);
