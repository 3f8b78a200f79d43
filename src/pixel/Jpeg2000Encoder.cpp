// JPEG 2000 encoding through the library: one frame into a J2K code stream or a JP2 file, and
// the pixel data of a whole data set.
#include "pixel/PixelEncoders.h"
#include "pixel/OpenJpegHandles.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/EncodedFragments.h"
#include "pixel/Jpeg2000MemoryStream.h"
#include "pixel/MCImage.h"
#include "pixel/PixelModuleEdits.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Only the low byte of a rate is compared with this, so 100 and 356 (0x164, low byte 0x64) both
// ask for lossless.
constexpr int kLosslessRate = 100;
// These two values must stay equal to kJpeg2000CodeStream and kJpeg2000Jp2File, because the data
// set's m_nJpeg2000Format is compared with them directly.
constexpr int kFormatJ2k = 0;
constexpr int kFormatJp2 = 2;

using CodecPtr = OpenJpegCodec;
using ImagePtr = OpenJpegImage;

// BuildLibraryImage relies on this check: its parameter array holds three entries, and it casts
// the sizes to unsigned. The length of the pixel block cannot be checked here, so the caller must
// supply width x height x components samples of one or two bytes.
bool IsValidFrame(const Jpeg2000Frame& frame)
{
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0)
        return false;
    if (frame.components == 3)
        return frame.precision == 8;
    return frame.components == 1 && (frame.precision == 8 || frame.precision == 16);
}

// The library image of the frame, every component at full resolution over (0, 0)-(w, h).
ImagePtr BuildLibraryImage(const Jpeg2000Frame& frame)
{
    const auto width = static_cast<OPJ_UINT32>(frame.width);
    const auto height = static_cast<OPJ_UINT32>(frame.height);
    opj_image_cmptparm_t parameters[3];
    std::memset(parameters, 0, sizeof parameters);
    for (int c = 0; c < frame.components; ++c) {
        parameters[c].dx = 1;
        parameters[c].dy = 1;
        parameters[c].w = width;
        parameters[c].h = height;
        parameters[c].prec = static_cast<OPJ_UINT32>(frame.precision);
        // Eight-bit samples are loaded below as 0 to 255, which a signed 8-bit component could not
        // hold, so only 16-bit data may be declared signed.
        parameters[c].sgnd = frame.precision == 16 && frame.isSigned ? 1 : 0;
    }
    const OPJ_COLOR_SPACE space = frame.components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    ImagePtr image(opj_image_create(static_cast<OPJ_UINT32>(frame.components), parameters, space));
    if (!image)
        return nullptr;
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = width;
    image->y1 = height;

    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
    const uint64_t count = uint64_t(width) * height;
    if (frame.components == 3) {
        // The library wants one plane per component, so the interleaved bytes are split: pixel 2
        // takes bytes 6, 7 and 8, one for each plane.
        OPJ_INT32* planes[3] = {image->comps[0].data, image->comps[1].data, image->comps[2].data};
        for (uint64_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                planes[c][i] = frame.pixels[i * 3 + uint64_t(c)];
    } else if (frame.precision == 8) {
        OPJ_INT32* plane = image->comps[0].data;
        for (uint64_t i = 0; i < count; ++i)
            plane[i] = frame.pixels[i];
    } else {
        OPJ_INT32* plane = image->comps[0].data;
        for (uint64_t i = 0; i < count; ++i) {
            uint16_t value = 0;
            // Copied rather than read through a cast pointer, since a byte pointer promises no
            // 16-bit alignment. The word is taken in machine order.
            std::memcpy(&value, frame.pixels + i * 2, 2);
            // The widening has to match the declared sign: 0xFFFF becomes -1 for signed data and
            // 65535 for unsigned.
            plane[i] = frame.isSigned ? OPJ_INT32(int16_t(value)) : OPJ_INT32(value);
        }
    }
    return image;
}

// The library's default number of resolutions, lowered until the smallest one still holds a
// pixel: the library refuses images smaller than their coarsest resolution.
int ResolutionsFor(int width, int height, int defaultResolutions)
{
    int resolutions = defaultResolutions;
    const int side = std::min(width, height);
    // Each resolution beyond the first halves the sides. With a shorter side of 20 and a default
    // of 6, 20 >> 5 is 0, so the count drops to 5, where 20 >> 4 is 1. The result never falls
    // below 1 through this loop.
    while (resolutions > 1 && (side >> (resolutions - 1)) == 0)
        --resolutions;
    return resolutions;
}

// How the frames of a data set are stored.
struct Jpeg2000Plan {
    bool monochrome = true;
    bool eightBits = true;   // monochrome: 8-bit component, else 16-bit
    bool isSigned = false;
    int resizeMethod = 1;
    CPixelModuleEdits edits;
};

// Chooses the sample form and collects the matching header changes in plan.edits, leaving the data
// set itself untouched. On false the plan may be partly filled and must not be used.
bool PlanJpeg2000(const CDicomHeader& dataSet, bool lossless, Jpeg2000Plan& plan)
{
    const int samples = dataSet.m_nSamplesPerPixel <= 1 ? 1 : dataSet.m_nSamplesPerPixel;
    if (samples == 2)
        return false;
    // One sample per pixel is not enough to be monochrome: palette data also has one, and takes
    // the colour path with its sample count rewritten to 3.
    plan.monochrome = samples == 1 && (dataSet.IsMonochrome1() || dataSet.IsMonochrome2());
    plan.resizeMethod = FrameResizeMethod(dataSet);
    if (!plan.monochrome) {
        // Every other kind of data (colour, palette colour) becomes three 8-bit components; the
        // photometric names the colour transform that actually runs.
        if (samples != 3 || !dataSet.FindTag(0x0028, 0x0002))
            plan.edits.SetShort(0x0028, 0x0002, 3);
        plan.edits.SetShort(0x0028, 0x0006, 0);
        // The trailing space pads the text to the even length DICOM requires. The name must agree
        // with the wavelet choice in EncodeJpeg2000Buffer: reversible for lossless, irreversible
        // otherwise.
        plan.edits.SetText(0x0028, 0x0004, lossless ? "YBR_RCT " : "YBR_ICT ");
        plan.edits.SetShort(0x0028, 0x0100, 8);
        plan.edits.SetShort(0x0028, 0x0101, 8);
        plan.edits.SetShort(0x0028, 0x0102, 7);
        return true;
    }
    int bitsAllocated = dataSet.m_nBitsAllocated;
    // Such data is encoded as full 16-bit components, so allocated, stored and high bit are
    // rewritten to 16, 16 and 15 to describe them. Ten stored bits trigger this even when 16 are
    // already allocated.
    if (bitsAllocated == 12 || dataSet.m_nBitsStored == 10) {
        bitsAllocated = 16;
        plan.edits.SetShort(0x0028, 0x0100, 16);
        plan.edits.SetShort(0x0028, 0x0101, 16);
        plan.edits.SetShort(0x0028, 0x0102, 15);
    }
    if (bitsAllocated != 8 && bitsAllocated != 16)
        return false;
    plan.eightBits = bitsAllocated == 8;
    plan.isSigned = !plan.eightBits && dataSet.IsSignedPixelRepresentation();
    // Only absent elements are filled in, so an existing MONOCHROME1 is kept.
    if (!dataSet.FindTag(0x0028, 0x0002))
        plan.edits.SetShort(0x0028, 0x0002, 1);
    if (!dataSet.FindTag(0x0028, 0x0004))
        plan.edits.SetText(0x0028, 0x0004, "MONOCHROME2 ");
    return true;
}

} // namespace

bool IsLosslessJpeg2000Rate(int rate)
{
    return (rate & 0xFF) == kLosslessRate;
}

// Turns the rate into the library's compression ratio, where a higher rate compresses less: 0
// gives 9.9, 49 gives 5.0 and 99 gives 0. Rate 99 thus has no size limit, yet is still lossy
// because the irreversible wavelet runs.
float Jpeg2000LayerRate(int rate)
{
    if (IsLosslessJpeg2000Rate(rate))
        return 0.0f;
    // Rates above 100 would give a negative ratio; the library reads any ratio up to 0 as no
    // limit, and so does this.
    return std::max(0.0f, 10.0f - float((rate & 0xFF) + 1) / 10.0f);
}

// The outputs are written only on success; the caller then owns *data and releases it with free.
bool EncodeJpeg2000Buffer(const Jpeg2000Frame& frame, int rate, int format, uint8_t** data,
                          uint32_t* length)
{
    if (!data || !length || !IsValidFrame(frame))
        return false;
    if (format != kFormatJ2k && format != kFormatJp2)
        return false;
    ImagePtr image = BuildLibraryImage(frame);
    if (!image)
        return false;

    const bool lossless = IsLosslessJpeg2000Rate(rate);
    opj_cparameters_t parameters;
    // Must come before the assignments below, as it overwrites the whole structure; numresolution
    // is later lowered from the default set here.
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_mct = frame.components == 3 ? 1 : 0;
    parameters.cod_format = 0;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = Jpeg2000LayerRate(rate);
    // A lossy stream is labelled with the irreversible colour transform, which runs only with
    // the irreversible wavelet.
    parameters.irreversible = lossless ? 0 : 1;
    parameters.numresolution = ResolutionsFor(frame.width, frame.height, parameters.numresolution);

    CodecPtr codec(opj_create_compress(format == kFormatJp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec || !opj_setup_encoder(codec.get(), &parameters, image.get()))
        return false;
    std::unique_ptr<Jpeg2000MemoryStream> stream = Jpeg2000MemoryStream::CreateWriter();
    if (!stream)
        return false;
    // The library requires this order, and a failed step skips the rest. Ending the compression
    // completes the stream, so the buffer may be taken only afterwards.
    if (!opj_start_compress(codec.get(), image.get(), stream->Stream()) || !opj_encode(codec.get(), stream->Stream())
        || !opj_end_compress(codec.get(), stream->Stream()))
        return false;
    uint64_t size = 0;
    uint8_t* bytes = stream->TakeBuffer(&size);
    // The length must fit 32 bits, and 0xFFFFFFFF is refused too, since DICOM reserves it for
    // undefined length. The block already belongs to this function, so it is freed here.
    if (!bytes || size >= std::numeric_limits<uint32_t>::max()) {
        std::free(bytes);
        return false;
    }
    *data = bytes;
    *length = static_cast<uint32_t>(size);
    return true;
}

CDicomTag7FE0* EncodeJpeg2000PixelData(CDicomHeader* dataSet, MCImage* const* images, int rate)
{
    return WithoutThrowing([&]() -> CDicomTag7FE0* {
        if (!dataSet)
            return nullptr;
        const int format = dataSet->m_nJpeg2000Format;
        Jpeg2000Plan plan;
        if ((format != kFormatJ2k && format != kFormatJp2) || !PlanJpeg2000(*dataSet, IsLosslessJpeg2000Rate(rate), plan))
            return nullptr;
        // The form requested here must agree with the components and precision given to the
        // encoder below: Rgb with 3 x 8 bits, Grey8 with 1 x 8, Grey16 with 1 x 16.
        const StoredForm form = !plan.monochrome ? StoredForm::Rgb : plan.eightBits ? StoredForm::Grey8 : StoredForm::Grey16;
        return EncodeFramesOf(*dataSet, images, {form, 0, plan.resizeMethod}, plan.edits,
                              [&plan, rate, format](uint32_t, const CStoredFrame& stored, EncodedFragment& fragment) {
                                  const ImageBuffer* pixels = stored.Buffer();
                                  Jpeg2000Frame input;
                                  input.pixels = MCImage::GetBufferPixels(pixels);
                                  input.width = pixels->width;
                                  input.height = pixels->height;
                                  input.components = plan.monochrome ? 1 : 3;
                                  input.precision = plan.monochrome && !plan.eightBits ? 16 : 8;
                                  input.isSigned = plan.isSigned;
                                  return EncodeJpeg2000Buffer(input, rate, format, &fragment.data, &fragment.length);
                              });
    });
}
