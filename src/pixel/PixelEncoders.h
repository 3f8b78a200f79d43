#pragma once
// The pixel-data encoders: one image per frame in, a new encapsulated (7FE0,0010) out, one
// fragment per frame after the Basic Offset Table, in the form of the data set's transfer
// syntax (RLE, JPEG through the three IJG builds, JPEG 2000). Below them, the one-frame
// encoders that also serve the re-encoding of a single frame in place.
//
// The pixel-data encoders work all or nothing. Every frame is encoded first (the frames in
// parallel, each with state of its own); only when every frame has been encoded are the
// pixel-module elements of the data set brought in line with the new fragments (Photometric
// Interpretation, Samples per Pixel, Planar Configuration, Bits Allocated / Stored, High Bit,
// the transfer syntax for JPEG above 12 bits, the palette tables for RLE). A frame that cannot
// be encoded (a null image, no build for its bits, a library error) makes the whole call
// return null and leaves the data set exactly as it was. The caller owns the element returned
// (VR OB, undefined length, every fragment of even length) and attaches it to the data set.
//
// The stored form follows the data set, never the depth the image happens to have: a
// monochrome image is narrowed or widened to the data set's Bits Allocated, a colour image
// becomes 8-bit R, G, B, so the fragments always decode to what the pixel module says.
//
// Definitions: RleEncoder.cpp, JpegEncoder.cpp with JpegEncode8/12/16.cpp, Jpeg2000Encoder.cpp.
#include <cstdint>
#include <vector>

class CDicomHeader;
class CDicomTag7FE0;
class MCImage;
struct ImageBuffer;

// --- RLE Lossless (1.2.840.10008.1.2.5)

// PackBits of one row of width bytes, appended to out: runs of 2 to 128 equal bytes as
// (1 - n, byte), other bytes as literal runs (n - 1, n bytes) of up to 127 bytes, 128 when the
// run ends the row; runs never cross the row's end. False when out cannot grow.
bool EncodeRleRow(const uint8_t* row, uint32_t width, std::vector<uint8_t>& out);

// One RLE fragment (64-byte header, then the segments) from a converted frame: a 16-bit buffer
// gives two segments (the high byte of every value, then the low bytes); otherwise threePlanes
// gives three segments, the three runs of width x height bytes of the pixel area one after
// another (a colour-by-plane frame), and a single segment holds the rows of width x bits / 8
// bytes. Every segment is encoded row by row. A new malloc'd block (the caller frees it) of
// even length (one zero byte appended to an odd one); null for an empty buffer, a pixel area
// too small for the layout or when memory runs out.
uint8_t* EncodeRleFragment(const ImageBuffer* pixels, bool threePlanes, uint32_t* length);

// The RLE pixel data of every frame (images[0] to images[m_nFrames - 1]). Colour data (3
// samples) is written as three 8-bit planes with Planar Configuration 1, photometric RGB or
// YBR_FULL (any other colour photometric becomes YBR_FULL); monochrome data as 8-bit bytes or
// 16-bit values by Bits Allocated (12 becomes 16); PALETTE COLOR data as its indices, with the
// palette tables written from the first frame's colour table. Data sets of 2 or 4 or more
// samples per pixel are refused (RLE colour holds three planes).
CDicomTag7FE0* EncodeRlePixelData(CDicomHeader* dataSet, MCImage* const* images);

// --- JPEG (baseline, extended, lossless through the 8-, 12- and 16-bit IJG builds)

// One JPEG stream. bits chooses the build and the input: 8 (grey bytes), 24 (R, G, B bytes
// interleaved), 32 (R, G, B and a fourth byte per pixel, the fourth byte not encoded): the
// 8-bit build; 12: the 12-bit build, 16-bit machine-order samples of which the low 12 bits are
// encoded; 14, 16: the 16-bit build, 16-bit samples. Other bits: false, outputs untouched.
// quality 1 to 100 is the lossy process (baseline tables; the 12-bit build writes the extended
// process); 0 the lossless process with predictor 1 and no point transform (colour stored as
// R, G, B, no colour transform). On success *data is a new malloc'd block (the caller frees
// it) of *length bytes; on failure both are untouched.
bool EncodeJpegBuffer(const uint8_t* pixels, int width, int height, int bits, int quality,
                      uint8_t** data, uint32_t* length);

// The per-build encoders behind EncodeJpegBuffer: components 1 (grey) or 3 (R, G, B), the
// input pixel stride in bytes (components x sample size, or 4 for 32-bit pixels), quality as
// above. Each keeps its whole state on its own stack: any number may run at the same time.
bool EncodeJpeg8(const uint8_t* pixels, int width, int height, int components, int pixelStride,
                 int quality, uint8_t** data, uint32_t* length);
bool EncodeJpeg12(const uint8_t* pixels, int width, int height, int quality, uint8_t** data,
                  uint32_t* length);
bool EncodeJpeg16(const uint8_t* pixels, int width, int height, int quality, uint8_t** data,
                  uint32_t* length);

// The JPEG pixel data of every frame. quality 0 writes the lossless process, 1 to 100 the
// lossy one; data with Bits Stored above 12 (not PALETTE COLOR) is always written lossless and
// labelled 1.2.840.10008.1.2.4.70. Colour data (three or four samples) and palette colour data
// become 8-bit R, G, B with three samples, Planar Configuration 0 and photometric "RGB "
// (lossless) or "YBR_FULL_422" (lossy); monochrome data keeps its photometric and is encoded
// with 8, 12 or 16 bits by Bits Stored (10 becomes 16 lossless, 12 lossy; 9, 11 and below 8
// have no build and fail; 12-bit values beyond their range are held at it). Two samples per
// pixel fail.
CDicomTag7FE0* EncodeJpegPixelData(CDicomHeader* dataSet, MCImage* const* images, int quality);

// --- JPEG 2000 (1.2.840.10008.1.2.4.90 lossless, .91 lossy)

// Whether a rate asks for lossless encoding: its low byte is 100.
bool IsLosslessJpeg2000Rate(int rate);
// The compression ratio of the single quality layer for a rate: 0 (no limit) for lossless,
// else 10 - (low byte + 1) / 10 in single precision (96 gives 0.3, 50 gives 4.9).
float Jpeg2000LayerRate(int rate);

// One JPEG 2000 frame as handed to the encoder.
struct Jpeg2000Frame {
    const uint8_t* pixels = nullptr;  // components 1: 8-bit bytes or 16-bit machine-order
                                      // words; components 3: R, G, B bytes interleaved
    int width = 0;
    int height = 0;
    int components = 1;               // 1 or 3
    int precision = 8;                // 8 or 16 (components 3: 8)
    bool isSigned = false;            // 16-bit samples are two's complement
};

// One code stream with one quality layer and rate-based distortion allocation: lossless rates
// use the reversible 5/3 wavelet (and, for three components, the reversible colour
// transform), lossy ones the irreversible 9/7 wavelet (and the irreversible colour transform).
// format 0 writes a J2K code stream, 2 a JP2 file; any other format fails. Images too small
// for the library's default number of resolutions get fewer. On success *data is a new
// malloc'd block (the caller frees it) of *length bytes; on failure both are untouched.
bool EncodeJpeg2000Buffer(const Jpeg2000Frame& frame, int rate, int format, uint8_t** data,
                          uint32_t* length);

// The JPEG 2000 pixel data of every frame, in the codec format that last decoded a fragment of
// the data set (m_nJpeg2000Format: 0 J2K, 2 JP2). Monochrome data stays one grey component of
// 8 bits (Bits Allocated 8) or 16 bits (signed by Pixel Representation), its photometric kept;
// Bits Allocated 12 or Bits Stored 10 become 16 (other Bits Allocated than 8 and 16 fail).
// Every other data set (colour, palette colour) becomes three 8-bit components R, G, B with
// Planar Configuration 0 and photometric YBR_RCT (lossless) or YBR_ICT (lossy); two samples
// per pixel fail. rate: 100 lossless, 0 to 99 lossy (Jpeg2000LayerRate). A format without an
// encoder (1, JPT) fails.
CDicomTag7FE0* EncodeJpeg2000PixelData(CDicomHeader* dataSet, MCImage* const* images, int rate);
