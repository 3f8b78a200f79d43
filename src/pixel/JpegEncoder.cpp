// JPEG encoding: the choice of IJG build by bit depth, and the pixel data of a whole data set.
#include "pixel/PixelEncoders.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/TransferSyntaxTable.h"
#include "pixel/EncodedFragments.h"
#include "pixel/MCImage.h"
#include "pixel/PixelModuleEdits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// How the frames of a data set are encoded.
struct JpegPlan {
    bool colour = false;
    int depth = 8;       // bits handed to EncodeJpegBuffer
    int quality = 0;
    int resizeMethod = 1;
    CPixelModuleEdits edits;

    FrameStorage Storage() const
    {
        const StoredForm form = colour ? StoredForm::Rgb : depth == 8 ? StoredForm::Grey8 : StoredForm::Grey16;
        return {form, 0, resizeMethod};
    }
};

void SetShortIfDifferent(JpegPlan& plan, uint16_t element, int current, uint16_t value)
{
    if (current != value)
        plan.edits.SetShort(0x0028, element, value);
}

// The colour form: three 8-bit samples R, G, B, interleaved.
void PlanColour(const CDicomHeader& dataSet, JpegPlan& plan)
{
    plan.colour = true;
    plan.depth = 24;
    plan.edits.SetShort(0x0028, 0x0006, 0);
    // The photometric names what the stream holds: lossless streams keep R, G, B, lossy ones
    // hold the library's YCbCr.
    plan.edits.SetText(0x0028, 0x0004, plan.quality == 0 ? "RGB " : "YBR_FULL_422");
    SetShortIfDifferent(plan, 0x0100, dataSet.m_nBitsAllocated, 8);
    SetShortIfDifferent(plan, 0x0101, dataSet.m_nBitsStored, 8);
    SetShortIfDifferent(plan, 0x0102, dataSet.m_nHighBit, 7);
}

// The grey form by Bits Stored; false when no build serves it.
bool PlanGrey(const CDicomHeader& dataSet, JpegPlan& plan)
{
    int bitsAllocated = dataSet.m_nBitsAllocated;
    int bitsStored = dataSet.m_nBitsStored;
    if (!dataSet.FindTag(0x0028, 0x0004))
        plan.edits.SetText(0x0028, 0x0004, "MONOCHROME2 ");
    if (bitsAllocated > 8 && bitsAllocated < 16) {
        bitsAllocated = 16;
        plan.edits.SetShort(0x0028, 0x0100, 16);
    }
    if (bitsStored > 12 && bitsStored < 16) {
        bitsStored = 16;
        plan.edits.SetShort(0x0028, 0x0101, 16);
    } else if (bitsStored == 10) {
        bitsStored = plan.quality == 0 ? 16 : 12;
        plan.edits.SetShort(0x0028, 0x0101, uint16_t(bitsStored));
        plan.edits.SetShort(0x0028, 0x0102, uint16_t(bitsStored - 1));
    }
    const int low = bitsStored & 0xFF;
    plan.depth = low > 12 ? 16 : low;
    if (plan.depth == 8) {
        // 8-bit streams decode to bytes: the data set must say so.
        SetShortIfDifferent(plan, 0x0100, bitsAllocated, 8);
        SetShortIfDifferent(plan, 0x0102, dataSet.m_nHighBit, 7);
        return true;
    }
    return (plan.depth == 12 || plan.depth == 16) && bitsAllocated == 16;
}

bool PlanJpeg(const CDicomHeader& dataSet, int quality, JpegPlan& plan)
{
    if (quality < 0)
        return false;
    const bool palette = dataSet.IsPaletteColor();
    plan.quality = quality;
    // Above 12 bits only the lossless process exists; the stream and its label agree.
    if (dataSet.m_nBitsStored > 12 && !palette) {
        plan.quality = 0;
        plan.edits.SetText(0x0002, 0x0010, transfersyntax::kJpegLosslessFirstOrder);
    }
    plan.resizeMethod = FrameResizeMethod(dataSet);
    int samples = dataSet.m_nSamplesPerPixel;
    const bool hasSamples = dataSet.FindTag(0x0028, 0x0002) != nullptr;
    if (samples <= 1 && palette) {
        samples = 3;
    } else if (samples == 4) {
        // Four-sample data is written as its R, G, B: the library has no four-component
        // colour input.
        samples = 3;
    }
    if (samples == 2 || samples > 4)
        return false;
    if (samples != dataSet.m_nSamplesPerPixel || !hasSamples)
        plan.edits.SetShort(0x0028, 0x0002, uint16_t(std::max(samples, 1)));
    if (samples >= 3) {
        PlanColour(dataSet, plan);
        return true;
    }
    return PlanGrey(dataSet, plan);
}

// Samples beyond Bits Stored would make the library fail (or, masked, wrap): unsigned values
// are held at the largest stored value, signed ones within the signed range. A new malloc'd
// copy (the caller frees it) when a sample had to be held, else null.
ImageBuffer* HeldTo12Bits(const ImageBuffer& buffer)
{
    const uint64_t count = uint64_t(buffer.width) * uint64_t(buffer.height);
    const uint8_t* samples = MCImage::GetBufferPixels(&buffer);
    auto held = [&buffer](uint16_t raw) {
        const int value = buffer.isSigned ? int(int16_t(raw)) : int(raw);
        return uint16_t(buffer.isSigned ? std::clamp(value, -2048, 2047) : std::min(value, 4095));
    };
    ImageBuffer* copy = nullptr;
    uint8_t* out = nullptr;
    for (uint64_t i = 0; i < count; ++i) {
        uint16_t raw = 0;
        std::memcpy(&raw, samples + i * 2, 2);
        const uint16_t value = held(raw);
        if (value == raw)
            continue;
        if (!copy) {
            // The frame may be the caller's own image: the held values go into a copy.
            copy = MCImage::DuplicateBuffer(&buffer, nullptr);
            if (!copy)
                return nullptr;
            out = MCImage::GetBufferPixels(copy);
        }
        std::memcpy(out + i * 2, &value, 2);
    }
    return copy;
}

bool EncodeJpegFrame(const JpegPlan& plan, const ImageBuffer& stored, EncodedFragment& fragment)
{
    ImageBuffer* held = plan.depth == 12 ? HeldTo12Bits(stored) : nullptr;
    const ImageBuffer& pixels = held ? *held : stored;
    const bool encoded = EncodeJpegBuffer(MCImage::GetBufferPixels(&pixels), pixels.width, pixels.height, plan.depth,
                                          plan.quality, &fragment.data, &fragment.length);
    std::free(held);
    return encoded;
}

} // namespace

bool EncodeJpegBuffer(const uint8_t* pixels, int width, int height, int bits, int quality,
                      uint8_t** data, uint32_t* length)
{
    switch (bits) {
    case 8: return EncodeJpeg8(pixels, width, height, 1, 1, quality, data, length);
    case 24: return EncodeJpeg8(pixels, width, height, 3, 3, quality, data, length);
    case 32: return EncodeJpeg8(pixels, width, height, 3, 4, quality, data, length);
    case 12: return EncodeJpeg12(pixels, width, height, quality, data, length);
    // The 16-bit build has the lossless process only.
    case 14:
    case 16: return quality >= 0 && EncodeJpeg16(pixels, width, height, 0, data, length);
    default: return false;
    }
}

CDicomTag7FE0* EncodeJpegPixelData(CDicomHeader* dataSet, MCImage* const* images, int quality)
{
    return WithoutThrowing([&]() -> CDicomTag7FE0* {
        JpegPlan plan;
        if (!dataSet || !PlanJpeg(*dataSet, quality, plan))
            return nullptr;
        return EncodeFramesOf(*dataSet, images, plan.Storage(), plan.edits,
                              [&plan](uint32_t, const CStoredFrame& stored, EncodedFragment& fragment) {
                                  return EncodeJpegFrame(plan, *stored.Buffer(), fragment);
                              });
    });
}
