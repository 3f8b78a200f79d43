#pragma once
// Turns the bytes of one frame (a native frame of the pixel data, or what a codec decoded) into
// one of the two pixel layouts an MCImage is built from (packed 12-bit samples are unpacked
// with UnpackPacked12 of pixel/FrameDecoder.h):
//   8-bit samples: 1 byte per pixel for grey and palette data, R, G, B for colour, R, G, B, A
//                  (or R, G, B, 0) for four-sample data;
//   16-bit values: one machine-order word per pixel (grey and palette data only).
// Rows run top to bottom without padding. Every result is a malloc'd block the caller frees.
//
// The extraction reads nothing but its input and its layout, so any number of frames may be
// extracted at the same time. It never reads past the input's length: input shorter than the
// layout needs is refused (null), as are layouts it has no rule for.
#include <cstdint>

class CDicomHeader;

// The bytes of native frame `frame` as the pixel-data element of the data set holds them, and
// their count; null when there is no pixel-data element or no such frame.
const uint8_t* NativeFrameBytes(const CDicomHeader& dataSet, uint32_t frame, uint64_t* length);

// Which decoder produced the bytes: native and RLE frames hold colour as stored (RLE segments
// are always colour planes), JPEG and JPEG 2000 decoders hand over interleaved samples.
enum class FrameBytesOrigin { Native, Rle, Jpeg, Jpeg2000 };

// The Photometric Interpretations the extraction tells apart.
enum class PhotometricKind {
    Monochrome1,
    Monochrome2,
    PaletteColor,
    Rgb,
    Argb,
    YbrFull,
    YbrFull422,
    YbrPartial422,
    YbrIct,
    Cmyk,
    Other,  // HSV, RGBA, YBR_RCT, YBR_PARTIAL_420 and unknown values
};

struct NativeFrameLayout {
    uint32_t rows = 0;
    uint32_t columns = 0;
    int bitsAllocated = 0;
    int samplesPerPixel = 1;      // 0 is counted as 1
    int planarConfiguration = 0;  // 1: one plane per sample
    PhotometricKind photometric = PhotometricKind::Monochrome2;
    FrameBytesOrigin origin = FrameBytesOrigin::Native;
    // JPEG only: the decoder made R, G, B of YCbCr itself (lossy streams); colour it handed over
    // as stored is converted when the data set names it YBR_FULL.
    bool colourConverted = false;

    uint64_t PixelCount() const { return uint64_t(rows) * columns; }

    // The layout of the frames of a data set: its pixel module, its Photometric
    // Interpretation (an absent one as the data set's predicates read it) and its transfer
    // syntax.
    static NativeFrameLayout FromDataSet(const CDicomHeader& dataSet);
};

class NativeFrameExtractor {
public:
    explicit NativeFrameExtractor(const NativeFrameLayout& layout);

    // The 8-bit layout of the frame; null for a null or short input, Bits Allocated other than
    // 8, or a photometric without an 8-bit rule. *outputSize (when given) receives the size of
    // the result, also when it is null because the allocation failed; 0 when there is no rule.
    uint8_t* Extract8(const uint8_t* bytes, uint64_t length, uint64_t* outputSize) const;
    // The 16-bit layout: 8-bit samples widened, packed 12-bit samples unpacked, 16-bit samples
    // copied. Colour data has no 16-bit route and gives null, like Bits Allocated other than
    // 8, 12 and 16 and a short input.
    uint8_t* Extract16(const uint8_t* bytes, uint64_t length, uint64_t* outputSize) const;
    // The same layouts written into the caller's block of OutputBytes8 / OutputBytes16 bytes
    // (an image's pixel area), so that a frame is copied once on its way into its image. False,
    // writing nothing, where the allocating forms give null for the input.
    bool Extract8Into(const uint8_t* bytes, uint64_t length, uint8_t* out) const;
    bool Extract16Into(const uint8_t* bytes, uint64_t length, uint8_t* out) const;

    // Whether the 16-bit layout is the input's own words unchanged (16-bit grey samples).
    bool CopiesWords16() const { return HasRule16() && m_Layout.bitsAllocated == 16; }
    // Whether the 8-bit layout is the input's own bytes unchanged (8-bit grey samples, or
    // interleaved R, G, B).
    bool CopiesBytes8() const
    {
        return m_Layout.bitsAllocated == 8 && (m_Rule8 == Rule8::CopyGrey || m_Rule8 == Rule8::CopyInterleaved3)
               && InputBytes8() == OutputBytes8();
    }

    // The input bytes a rule reads (0 when there is no rule): a frame of fewer bytes is refused.
    uint64_t InputBytes8() const;
    uint64_t InputBytes16() const;
    // The size of the result of a rule (0 when there is no rule).
    uint64_t OutputBytes8() const;
    uint64_t OutputBytes16() const;

private:
    enum class Rule8 {
        None,
        CopyGrey,
        CopyInterleaved3,
        PlanarToInterleaved3,
        ArgbInterleaved,
        ArgbPlanar,
        YbrFullInterleaved,
        YbrFullPlanar,
        Ybr422Interleaved,
        Ybr422Planar,
        IctInterleaved,
        IctPlanar,
        CmykInterleaved,
        CmykPlanar,
    };
    // Bytes per pixel that the 8-bit rule reads and writes.
    struct RuleBytes {
        uint64_t input;
        uint64_t output;
    };
    RuleBytes BytesPerPixel8() const;
    Rule8 ChooseRule8() const;
    Rule8 ChooseCompressedRule8() const;
    Rule8 ChooseNativeRule8() const;
    bool HasGreyLayout() const;
    bool HasRule16() const;

    NativeFrameLayout m_Layout;
    Rule8 m_Rule8;
    int m_nLumaOffset;  // subtracted from Y before the conversion (YBR_PARTIAL_422: 16)
};

// The YBR_FULL conversion of one pixel in double precision, each result truncated toward zero
// and clamped to 0..255: R = Y + 1.402 (Cr - 128), G = Y - 0.34414 (Cb - 128) - 0.71414 (Cr - 128),
// B = Y + 1.772 (Cb - 128).
void YbrFullToRgb(int y, int cb, int cr, uint8_t rgb[3]);
// Converts interleaved Y, Cb, Cr triplets to R, G, B in place: for a decoder that hands over
// colour it did not convert itself.
void ConvertYbrFullToRgb(uint8_t* triplets, uint64_t pixelCount);

// The colours of a PALETTE COLOR data set by stored pixel value. Each colour keeps its own
// descriptor: the colour of value v is entry clamp(v - first mapped value, 0, entries - 1) of
// its table, and a colour without a table is 0.
class PaletteColorLookup {
public:
    explicit PaletteColorLookup(const CDicomHeader& dataSet);
    ~PaletteColorLookup();
    PaletteColorLookup(const PaletteColorLookup&) = delete;
    PaletteColorLookup& operator=(const PaletteColorLookup&) = delete;

    // The colour table of an 8-bit image: 256 entries {red, green, blue, 0} for the stored
    // values 0 to 255.
    void FillTable8(uint8_t table[1024]) const;
    // Tables for a 16-bit palette image, indexed by the 16-bit sample pattern: the entry count
    // (enough for every value that reaches a distinct colour; the image gives larger values
    // the last entry) and three malloc'd byte tables of that many entries, which the caller
    // frees. False, with nothing allocated, when the data set has no colour table at all or
    // memory runs out.
    bool MakeTables16(int* entryCount, uint8_t** red, uint8_t** green, uint8_t** blue) const;

    // The colour component (0 red, 1 green, 2 blue) of a stored value.
    uint8_t Component(int colour, int64_t value) const;

private:
    struct Channel {
        uint8_t* table = nullptr;  // entries bytes, malloc'd
        int64_t entries = 0;
        int64_t firstMapped = 0;
    };
    Channel m_Channels[3];
    bool m_bSigned = false;
};
