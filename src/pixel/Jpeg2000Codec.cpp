#include "pixel/Jpeg2000Codec.h"
#include "pixel/OpenJpegHandles.h"

#include "dicom/DicomFile.h"
#include "pixel/CodecOutputLayout.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/FrameDecoder.h"
#include "pixel/Jpeg2000MemoryStream.h"

#include <openjpeg.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Components beyond colour and alpha: only a hostile stream declares them, and the library
// would allocate a full plane for each.
constexpr OPJ_UINT32 kMaxComponents = 4;

using LibraryImage = OpenJpegImage;

struct FormatAttempt {
    OPJ_CODEC_FORMAT codec;
    int32_t format;
};
constexpr FormatAttempt kAttempts[] = {
    {OPJ_CODEC_J2K, kJpeg2000CodeStream},
    {OPJ_CODEC_JPT, kJpeg2000JptStream},
    {OPJ_CODEC_JP2, kJpeg2000Jp2File},
};

uint64_t CeilDiv(uint64_t value, uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// The size a component will have once decoded, from the image area of the header.
bool DeclaredSizeIs(const opj_image_t& image, const opj_image_comp_t& component, uint32_t width, uint32_t height)
{
    if (component.dx == 0 || component.dy == 0 || image.x1 <= image.x0 || image.y1 <= image.y0)
        return false;
    const uint64_t w = CeilDiv(image.x1, component.dx) - CeilDiv(image.x0, component.dx);
    const uint64_t h = CeilDiv(image.y1, component.dy) - CeilDiv(image.y0, component.dy);
    return w == width && h == height;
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

LibraryImage DecodeAs(OPJ_CODEC_FORMAT format, const uint8_t* data, uint64_t length, const CodecOutputLayout& layout)
{
    std::unique_ptr<Jpeg2000MemoryStream> stream = Jpeg2000MemoryStream::CreateReader(data, length);
    if (!stream)
        return nullptr;
    // A stream cut short is a broken fragment, not a blurred picture: strict.
    OpenJpegCodec codec = CreateQuietDecompressor(format, true);
    if (!codec)
        return nullptr;

    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream->Stream(), codec.get(), &header);
    LibraryImage image(header);
    if (!headerRead || !image || image->numcomps == 0 || image->numcomps > kMaxComponents)
        return nullptr;
    // Refused before the library allocates the planes. A JP2 palette may still turn one
    // component into three, so the colour components are checked again after decoding.
    if (!DeclaredSizeIs(*image, image->comps[0], layout.width, layout.height))
        return nullptr;
    if (!opj_decode(codec.get(), stream->Stream(), image.get()))
        return nullptr;
    opj_end_decompress(codec.get(), stream->Stream());
    if (!ComponentsFit(*image, layout, true))
        return nullptr;
    return image;
}

void FillOutput(const opj_image_t& image, const CodecOutputLayout& layout, uint8_t* output)
{
    const uint64_t count = uint64_t(layout.width) * layout.height;
    if (layout.components == 3) {
        InterleaveRgb8(image, count, output);
        return;
    }
    const OPJ_INT32* samples = image.comps[0].data;
    if (layout.sampleBytes == 1) {
        for (uint64_t i = 0; i < count; ++i)
            output[i] = uint8_t(samples[i]);
        return;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint16_t pattern = uint16_t(uint32_t(samples[i]));
        std::memcpy(output + i * 2, &pattern, 2);
    }
}

} // namespace

uint8_t* DecodeJpeg2000Buffer(const uint8_t* data, uint64_t length, const CodecOutputLayout& layout,
                              int32_t* format)
{
    if (!data || length == 0 || (layout.components != 1 && layout.components != 3)
        || (layout.sampleBytes != 1 && layout.sampleBytes != 2) || (layout.components == 3 && layout.sampleBytes != 1))
        return nullptr;
    const uint64_t required = uint64_t(layout.width) * layout.height * uint64_t(layout.components) * uint64_t(layout.sampleBytes);
    if (required == 0 || layout.bytes != required)
        return nullptr;
    for (const FormatAttempt& attempt : kAttempts) {
        LibraryImage image = DecodeAs(attempt.codec, data, length, layout);
        if (!image)
            continue;
        auto* output = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(layout.bytes)));
        if (!output)
            return nullptr;
        FillOutput(*image, layout, output);
        if (format)
            *format = attempt.format;
        return output;
    }
    return nullptr;
}

bool CDicomFile::DecodeJpeg2000Frame(uint32_t frame, CodecFrame& decoded) const
{
    CodecOutputLayout layout;
    CFrameStream stream;
    if (!CodecOutputLayout::ForEncapsulatedFrame(*this, frame, &layout, stream))
        return false;
    int32_t format = -1;
    uint8_t* pixels = DecodeJpeg2000Buffer(stream.Data(), stream.Size(), layout, &format);
    if (!pixels)
        return false;
    decoded.Adopt(pixels, layout.bytes);
    decoded.m_nJpeg2000Format = format;
    // Colour leaves the library as R, G, B: its inverse component transform is already applied.
    decoded.m_bColourConverted = layout.components == 3;
    return true;
}
