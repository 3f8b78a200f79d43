#include "pixel/Jpeg2000Codec.h"
#include "pixel/OpenJpegHandles.h"

#include "pixel/DicomFile.h"
#include "pixel/CodecOutputLayout.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/FrameDecoder.h"
#include "pixel/Jpeg2000MemoryStream.h"
#include "pixel/Jpeg2000StreamHeader.h"

#include <openjpeg.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using LibraryImage = OpenJpegImage;

// Of the library's three formats only the code stream and the JP2 file decode anything (it
// reads no JPT stream), and the header read tells which of the two the bytes are: that one is
// the attempt that can succeed.
struct FormatAttempt {
    OPJ_CODEC_FORMAT codec;
    int32_t format;
};
constexpr FormatAttempt kCodeStreamAttempt = {OPJ_CODEC_J2K, kJpeg2000CodeStream};
constexpr FormatAttempt kJp2FileAttempt = {OPJ_CODEC_JP2, kJpeg2000Jp2File};

// What the SIZ segment declares against the frame: component 0 of the frame's size, no more
// components than a DICOM image has, and at least the frame's (a JP2 file's palette may turn one
// component into three; a grey frame reads component 0 of a colour stream).
bool HeaderFitsLayout(const Jpeg2000StreamHeader& header, const CodecOutputLayout& layout)
{
    if (header.width != layout.width || header.height != layout.height || header.components > kMaxJpeg2000Components)
        return false;
    const bool palette = header.inJp2File && header.components == 1;
    return header.components >= uint32_t(layout.components) || palette;
}

bool DeclaredSizeIs(const opj_image_t& image, const opj_image_comp_t& component, uint32_t width, uint32_t height)
{
    uint64_t w = 0;
    uint64_t h = 0;
    return DeclaredComponentSize(image, component, &w, &h) && w == width && h == height;
}

bool DecodedSizeIs(const opj_image_comp_t& component, uint32_t width, uint32_t height)
{
    return component.data && component.w == width && component.h == height;
}

// The components the output reads, all of the frame's size.
bool ComponentsFit(const opj_image_t& image, const CodecOutputLayout& layout, bool decoded)
{
    const OPJ_UINT32 used = OPJ_UINT32(layout.components);
    if (image.numcomps < used || !image.comps)
        return false;
    for (OPJ_UINT32 c = 0; c < used; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        const bool fits = decoded ? DecodedSizeIs(component, layout.width, layout.height)
                                  : DeclaredSizeIs(image, component, layout.width, layout.height);
        if (!fits)
            return false;
    }
    return true;
}

LibraryImage DecodeAs(OPJ_CODEC_FORMAT format, const uint8_t* data, uint64_t length, const CodecOutputLayout& layout,
                      int libraryThreads)
{
    std::unique_ptr<Jpeg2000MemoryStream> stream = Jpeg2000MemoryStream::CreateReader(data, length);
    if (!stream)
        return nullptr;
    // A stream cut short is a broken fragment, not a blurred picture: strict.
    OpenJpegCodec codec = CreateQuietDecompressor(format, true);
    if (!codec)
        return nullptr;
    // Set before the header is read, as the library asks; a library without threads decodes
    // on the calling thread.
    if (libraryThreads > 1 && opj_has_thread_support())
        opj_codec_set_threads(codec.get(), libraryThreads);

    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream->Stream(), codec.get(), &header);
    LibraryImage image(header);
    if (!headerRead || !image || image->numcomps == 0)
        return nullptr;
    // Refused before the library allocates the planes. A JP2 palette may still turn one
    // component into three, so the colour components are checked again after decoding.
    if (!DeclaredSizeIs(*image, image->comps[0], layout.width, layout.height))
        return nullptr;
    const OPJ_UINT32 used = std::min(image->numcomps, OPJ_UINT32(layout.components));
    if (!PrepareBoundedDecode(codec.get(), format, *image, used))
        return nullptr;
    if (!opj_decode(codec.get(), stream->Stream(), image.get()))
        return nullptr;
    opj_end_decompress(codec.get(), stream->Stream());
    if (!ComponentsFit(*image, layout, true))
        return nullptr;
    return image;
}

// A sample as the data set reads a stored value. Where the code stream's sign is the data set's,
// the value is kept (its low 8 or 16 bits), as native values are. Where the two disagree, the
// sample's low Bits Stored bits are the stored value: in two's complement, sign-extended, when
// the data set says signed (a stream that calls -2000 in 13 bits unsigned holds 6192), and
// without the stream's sign bits when it says unsigned.
uint32_t StoredValue(OPJ_INT32 sample, bool streamSigned, const Jpeg2000SampleReading& reading, int sampleBits)
{
    if (streamSigned == reading.isSigned)
        return uint32_t(sample);
    const int bits = reading.bitsStored >= 1 && reading.bitsStored <= sampleBits ? reading.bitsStored : sampleBits;
    const uint32_t mask = (uint32_t(1) << bits) - 1;
    uint32_t value = uint32_t(sample) & mask;
    if (reading.isSigned && (value >> (bits - 1)) & 1)
        value |= ~mask;
    return value;
}

void FillOutput(const opj_image_t& image, const CodecOutputLayout& layout, const Jpeg2000SampleReading& reading,
                uint8_t* output)
{
    const uint64_t count = uint64_t(layout.width) * layout.height;
    if (layout.components == 3) {
        InterleaveRgb8(image, count, output);
        return;
    }
    const OPJ_INT32* samples = image.comps[0].data;
    const bool streamSigned = image.comps[0].sgnd != 0;
    if (layout.sampleBytes == 1) {
        for (uint64_t i = 0; i < count; ++i)
            output[i] = uint8_t(StoredValue(samples[i], streamSigned, reading, 8));
        return;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint16_t pattern = uint16_t(StoredValue(samples[i], streamSigned, reading, 16));
        std::memcpy(output + i * 2, &pattern, 2);
    }
}

} // namespace

int Jpeg2000LibraryThreads(uint32_t frameCount, uint64_t framePixels, int cores)
{
    if (frameCount == 0 || framePixels < kMinThreadedJpeg2000Pixels || uint64_t(cores) <= frameCount)
        return 1;
    return int(uint64_t(cores) / frameCount);
}

uint8_t* DecodeJpeg2000Buffer(const uint8_t* data, uint64_t length, const CodecOutputLayout& layout,
                              int32_t* format, const Jpeg2000SampleReading& reading, int libraryThreads)
{
    if (!data || length == 0 || (layout.components != 1 && layout.components != 3)
        || (layout.sampleBytes != 1 && layout.sampleBytes != 2) || (layout.components == 3 && layout.sampleBytes != 1))
        return nullptr;
    const uint64_t required = uint64_t(layout.width) * layout.height * uint64_t(layout.components) * uint64_t(layout.sampleBytes);
    if (required == 0 || layout.bytes != required)
        return nullptr;
    Jpeg2000StreamHeader header;
    if (!ReadJpeg2000StreamHeader(data, length, &header) || !Jpeg2000StreamIsBounded(header, kMaxJpeg2000DecodedBytes)
        || !HeaderFitsLayout(header, layout))
        return nullptr;
    const FormatAttempt attempt = header.inJp2File ? kJp2FileAttempt : kCodeStreamAttempt;
    LibraryImage image = DecodeAs(attempt.codec, data, length, layout, libraryThreads);
    if (!image)
        return nullptr;
    auto* output = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(layout.bytes)));
    if (!output)
        return nullptr;
    FillOutput(*image, layout, reading, output);
    if (format)
        *format = attempt.format;
    return output;
}

bool CDicomFile::DecodeJpeg2000Frame(uint32_t frame, CodecFrame& decoded) const
{
    CodecOutputLayout layout;
    CFrameStream stream;
    if (!CodecOutputLayout::ForEncapsulatedFrame(*this, frame, &layout, stream))
        return false;
    const FrameShape shape = GetFrameShape();
    Jpeg2000SampleReading reading;
    reading.bitsStored = shape.bitsStored;
    reading.isSigned = shape.isSigned;
    int32_t format = -1;
    // A file of fewer frames than cores (the frames decode side by side) lends the idle cores
    // to the library.
    const int threads = Jpeg2000LibraryThreads(m_nFrames, uint64_t(layout.width) * layout.height,
                                               tbb::this_task_arena::max_concurrency());
    uint8_t* pixels = DecodeJpeg2000Buffer(stream.Data(), stream.Size(), layout, &format, reading, threads);
    if (!pixels)
        return false;
    decoded.Adopt(pixels, layout.bytes);
    decoded.m_nJpeg2000Format = format;
    // Colour leaves the library as R, G, B: its inverse component transform is already applied.
    decoded.m_bColourConverted = layout.components == 3;
    return true;
}
