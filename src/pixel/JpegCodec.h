#pragma once
// JPEG code streams (baseline, extended and lossless processes) through the three IJG builds,
// whose samples are 8, 12 and 16 bits wide. Each build lives in its own translation unit
// (JpegDecode8.cpp, JpegDecode12.cpp, JpegDecode16.cpp): their headers share include guards and
// names, so no file may see two of them.
//
// Every call keeps its whole state on its own stack, so any number of streams may be decoded at
// the same time.
#include <cstdint>

// What the frame header (the SOF marker) of a code stream says.
struct JpegStreamInfo {
    int precision = 0;      // bits per sample
    bool lossless = false;  // the lossless process (SOF3, SOF7, SOF11, SOF15)
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 0;
};

// Reads the markers from SOI up to the first frame header. False when the stream does not start
// with SOI, reaches a scan, EOI or its end before a frame header, or holds a malformed segment.
bool ReadJpegStreamInfo(const uint8_t* data, uint64_t length, JpegStreamInfo* info);

enum class JpegBuild { None, Bits8, Bits12, Bits16 };

// The build that decodes a stream. The stream's own precision decides (files whose Bits Stored
// disagrees with their streams are common): lossless streams of up to 8 bits go to the 8-bit
// build and wider ones to the 16-bit build; lossy streams of up to 8 bits to the 8-bit build,
// up to 12 bits to the 12-bit build. Only a stream without a readable frame header is given to
// the build that `bits` names: 8, 24, 32: 8-bit; 12: 12-bit; 14, 16: 16-bit; others: None.
JpegBuild ChooseJpegBuild(const JpegStreamInfo* info, int bits);

// The frame a stream is decoded into: the caller's buffer and the image the stream must have.
// A stream whose size or component count differs is refused before anything is written, so a
// decode never writes outside the buffer.
struct JpegOutputFrame {
    uint8_t* pixels = nullptr;
    uint64_t size = 0;        // bytes at pixels; must hold width x height x components samples
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 1;       // samples per pixel, interleaved: 1 (grey) or 3 (colour)
    int sampleBytes = 1;      // 1: one byte per sample; 2: one machine-order 16-bit word
    // The data set says the colour is stored as R, G, B (Photometric Interpretation RGB). A
    // three-component stream without a JFIF or an Adobe marker, which alone would say how its
    // colour is stored, is then decoded without colour conversion; the library would otherwise
    // take it for YCbCr.
    bool storedAsRgb = false;
    // Set by a successful decode: colour samples leave as R, G, B. Lossy streams always give
    // R, G, B (the library converts YCbCr itself); lossless colour is handed over as stored,
    // in whatever colour space the data set names.
    bool colourIsRgb = false;

    uint64_t RequiredBytes() const { return uint64_t(width) * height * uint64_t(components) * uint64_t(sampleBytes); }
};

// Decode one stream with one build. True when every row was decoded into the frame; false after
// any library error (corrupt stream, unsupported process, a stream that ends before its last
// row), a stream of another size or component count, or a frame that cannot hold the build's
// samples (the 12- and 16-bit builds need 16-bit samples; the 8-bit build widens its bytes when
// the frame has 16-bit samples). The output is untouched when the stream is refused before
// decoding; after a failure during decoding its content is unspecified.
bool DecodeJpeg8(const uint8_t* data, uint64_t length, JpegOutputFrame* output);
bool DecodeJpeg12(const uint8_t* data, uint64_t length, JpegOutputFrame* output);
bool DecodeJpeg16(const uint8_t* data, uint64_t length, JpegOutputFrame* output);

// Decode one stream with the build ChooseJpegBuild picks (`bits` is only the fallback). False,
// with the output untouched, when no build is chosen.
bool DecodeJpegBuffer(const uint8_t* data, uint64_t length, int bits, JpegOutputFrame* output);
