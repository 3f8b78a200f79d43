#pragma once
// JPEG 2000 fragments through the JPEG 2000 library. A fragment is not trusted to be a bare code
// stream: its first bytes tell a code stream from a JP2 file (the library reads no JPT stream),
// and the format that worked is reported, so that a later re-encoding can write the same.
//
// Each call keeps its whole state to itself, so any number of fragments may be decoded at the
// same time.
#include <cstdint>

struct CodecOutputLayout;

// The library's codec formats, as a data set remembers them.
constexpr int32_t kJpeg2000CodeStream = 0;
constexpr int32_t kJpeg2000JptStream = 1;  // this library version reads none: always fails
constexpr int32_t kJpeg2000Jp2File = 2;

// How the data set reads its stored values. Where the code stream declares another sign than
// Pixel Representation (streams that say unsigned for signed data, or the reverse, are common),
// the data set decides, as for native data: the low Bits Stored bits of each sample, in two's
// complement when Pixel Representation is 1. Bits Stored 0 or wider than the output sample
// takes the whole sample. The default reads unsigned 16-bit values.
struct Jpeg2000SampleReading {
    int bitsStored = 16;
    bool isSigned = false;
};

// Decodes one fragment into a new malloc'd block of layout.bytes (the caller frees it):
//   one component:    one byte or one machine-order 16-bit word per sample of component 0:
//                     its low 8 or 16 bits (signed and unsigned data alike), read as the
//                     data set reads them where the stream's sign differs (reading);
//   three components: the low 8 bits of components 0, 1 and 2, interleaved (R, G, B after the
//                     library's inverse colour transform); 16-bit samples are refused.
// Component 0 must be layout.width x layout.height, and for colour components 1 and 2 too,
// else the fragment is refused; so is a stream with more components than any DICOM image has,
// or one whose decoding would take more than kMaxJpeg2000DecodedBytes, or that declares more
// tiles than its bytes can hold (all checked from its SIZ segment, read by ourselves before the
// library sees the stream, and component 0 and the component count checked there too).
// *format (when given) receives the format that decoded the fragment. Null when no format
// decodes it, when it does not fit the layout, or when memory runs out.
// libraryThreads above 1 lets the library decode the fragment's code blocks on that many
// threads of its own (where it was built with threads); the result is the same.
uint8_t* DecodeJpeg2000Buffer(const uint8_t* data, uint64_t length, const CodecOutputLayout& layout,
                              int32_t* format, const Jpeg2000SampleReading& reading = {}, int libraryThreads = 1);

// The library's own threads for one frame of a file of frameCount frames decoded side by side
// on cores cores: the cores the frames leave idle, shared among them, for frames of at least
// kMinThreadedJpeg2000Pixels pixels (smaller ones finish before threads would pay); else 1.
constexpr uint64_t kMinThreadedJpeg2000Pixels = 256 * 256;
int Jpeg2000LibraryThreads(uint32_t frameCount, uint64_t framePixels, int cores);
