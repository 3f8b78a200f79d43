// Rebuilding the whole pixel-data element of a data set from one image per frame, in the form
// of its transfer syntax: native frames built here, encapsulated ones by the encoders.
#include "pixel/PixelWriteBack.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/MCImage.h"
#include "pixel/PixelEncoders.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

using FrameBuilder = bool (*)(CDicomHeader* source, const FrameImageList& images,
                              CDicomTag7FE0* pixelData);

// Native pixel data is always stored as palette colour, monochrome, RGB or ARGB, chosen by
// Samples per Pixel; other counts have no native form here.
struct NativeForm {
    const char* photometric = nullptr;  // exact element bytes, padding included
    FrameBuilder builder = nullptr;
};

NativeForm ChooseNativeForm(const CDicomHeader& target)
{
    switch (target.GetSamplesPerPixel()) {
    case 1:
        if (target.IsPaletteColor())
            return {"PALETTE COLOR ", BuildPaletteColorFrames};
        return {target.IsMonochrome1() ? "MONOCHROME1 " : "MONOCHROME2 ", BuildMonochromeFrames};
    case 3: return {"RGB ", BuildRgbFrames};
    case 4: return {"ARGB", BuildArgbFrames};
    default: return {};
    }
}

CDicomTag7FE0* BuildNativePixelData(CDicomHeader& source, CDicomHeader& target,
                                    const FrameImageList& images)
{
    const NativeForm form = ChooseNativeForm(target);
    if (!form.builder)
        return nullptr;
    std::unique_ptr<CDicomTag7FE0> pixelData(new (std::nothrow) CDicomTag7FE0(0x7FE0, 0x0010));
    if (!pixelData || !form.builder(&source, images, pixelData.get()))
        return nullptr;
    if (target.m_nBitsAllocated > 8)
        pixelData->SetVR(QStringLiteral("OW"));
    // The photometric interpretation changes only together with frames that match it.
    CDicomTag photometric(0x0028, 0x0004);
    if (!photometric.SetValueBytes(reinterpret_cast<const uint8_t*>(form.photometric),
                                   uint32_t(std::strlen(form.photometric))))
        return nullptr;
    photometric.NormalizeTagValue();
    if (!target.InsertTag(&photometric))
        return nullptr;
    return pixelData.release();
}

// Whether every frame of an encapsulated element has a fragment with bytes: a file with an
// empty item in place of a frame must never be written as a success.
bool HasEveryFrame(const CDicomTag7FE0& pixelData, uint32_t frames)
{
    if (pixelData.m_Children.empty())
        return pixelData.GetFrameCount() >= frames;
    if (pixelData.m_Children.size() != size_t(frames) + 1)
        return false;
    return std::all_of(pixelData.m_Children.begin() + 1, pixelData.m_Children.end(),
                       [](const CDicomTag* fragment) { return fragment->m_Data.GetHeldLength() > 0; });
}

} // namespace

bool CDicomHeader::CompressFrames(CDicomHeader* target, const std::vector<MCImage*>& images)
{
    if (!target || images.size() < m_nFrames)
        return false;
    for (uint32_t i = 0; i < m_nFrames; ++i)
        if (!images[i] || !images[i]->m_pBuffer)
            return false;
    // No encoder writes JPEG-LS, and native frames under its label would not read back.
    if (target->IsJpegLsLosslessSyntax() || target->IsJpegLsLossySyntax())
        return false;

    // A lossy syntax gets the lossy process: quality 0 would ask for the lossless one.
    const int quality = std::clamp<int>(target->m_nCompressionQuality, 1, 100);
    CDicomTag7FE0* pixelData = nullptr;
    if (target->IsUncompressedSyntax())
        pixelData = BuildNativePixelData(*this, *target, images);
    else if (target->IsRleSyntax())
        pixelData = EncodeRlePixelData(this, images.data());
    else if (target->IsJpegLossySyntax())
        pixelData = EncodeJpegPixelData(this, images.data(), quality);
    else if (target->IsJpegLosslessSyntax())
        pixelData = EncodeJpegPixelData(this, images.data(), 0);
    else if (target->IsJpeg2000LossySyntax())
        pixelData = EncodeJpeg2000PixelData(this, images.data(), quality);
    else if (target->IsJpeg2000LosslessSyntax())
        pixelData = EncodeJpeg2000PixelData(this, images.data(), 100);
    if (!pixelData)
        return false;
    if (!HasEveryFrame(*pixelData, m_nFrames)) {
        delete pixelData;
        return false;
    }
    KeepUneditedFrames(*target, images, *pixelData);
    pixelData->NormalizeTagValue();
    return target->AttachTag(pixelData);
}
