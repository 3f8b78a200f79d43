// Saving must not change frames the user left alone. Frame images are decoded, possibly
// resampled (pixel aspect) and converted (YBR to RGB); encoding them again can only lose:
// lossy syntaxes lose a generation, conversions round. So a rebuilt frame whose image is still
// exactly what the stored frame decodes to takes the stored bytes back.
#include "pixel/PixelWriteBack.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/TagQueries.h"
#include "pixel/EncodedFragments.h"
#include "pixel/FragmentGrouping.h"
#include "pixel/MCImage.h"

#include <cstdlib>
#include <cstring>

namespace {

QString SyntaxOf(const CDicomHeader& dataSet)
{
    return QString::fromLatin1(ValueText(dataSet.FindTag(0x0002, 0x0010))).trimmed();
}

bool SamePaletteTables(const CDicomHeader& a, const CDicomHeader& b)
{
    for (uint16_t element : {0x1101, 0x1102, 0x1103, 0x1201, 0x1202, 0x1203})
        if (!CDicomTag::IsEqual(a.FindTag(0x0028, element), b.FindTag(0x0028, element)))
            return false;
    return true;
}

// Whether the original's stored frames are valid frames of the rebuilt element.
bool HaveSameStoredForm(const CDicomHeader& original, const CDicomHeader& target,
                        const CDicomTag7FE0& rebuilt)
{
    const uint32_t frames = target.m_nFrames;
    if (original.m_nFrames != frames || original.m_nRows != target.m_nRows
        || original.m_nColumns != target.m_nColumns
        || original.m_nBitsAllocated != target.m_nBitsAllocated
        || original.m_nBitsStored != target.m_nBitsStored || original.m_nHighBit != target.m_nHighBit
        || original.GetSamplesPerPixel() != target.GetSamplesPerPixel()
        || original.m_nPixelRepresentation != target.m_nPixelRepresentation
        || original.GetPhotometricInterpretation() != target.GetPhotometricInterpretation())
        return false;
    if (target.GetSamplesPerPixel() > 1
        && original.m_nPlanarConfiguration != target.m_nPlanarConfiguration)
        return false;
    if (target.IsPaletteColor() && !SamePaletteTables(original, target))
        return false;
    const bool native = rebuilt.m_Children.empty();
    if (native != original.IsUncompressedSyntax() || native != target.IsUncompressedSyntax())
        return false;
    // Native frames are held in machine order whatever the byte order of the file.
    if (!native && SyntaxOf(original) != SyntaxOf(target))
        return false;
    return native ? rebuilt.GetFrameCount() == frames : rebuilt.m_Children.size() == size_t(frames) + 1;
}

bool SamePixels(const MCImage* a, const MCImage* b)
{
    if (!a || !b || !a->m_pBuffer || !b->m_pBuffer)
        return false;
    const ImageBuffer& x = *a->m_pBuffer;
    const ImageBuffer& y = *b->m_pBuffer;
    return x.width == y.width && x.height == y.height && x.bits == y.bits && x.pixelBytes == y.pixelBytes
           && std::memcmp(MCImage::GetBufferPixels(&x), MCImage::GetBufferPixels(&y), x.pixelBytes) == 0;
}

uint8_t* CopyBytes(const uint8_t* bytes, uint64_t length)
{
    auto* copy = static_cast<uint8_t*>(std::malloc(size_t(length)));
    if (copy)
        std::memcpy(copy, bytes, size_t(length));
    return copy;
}

bool TakeNativeFrame(const CDicomFile& original, uint32_t frame, CDicomTag7FE0& rebuilt)
{
    const auto* stored = dynamic_cast<const CDicomTag7FE0*>(original.FindTag(0x7FE0, 0x0010));
    const uint32_t size = stored ? stored->GetFrameSize(frame) : 0;
    if (size == 0 || size != rebuilt.GetFrameSize(frame) || !stored->GetFrameData(frame))
        return false;
    uint8_t* copy = CopyBytes(stored->GetFrameData(frame), size);
    if (!copy)
        return false;
    rebuilt.SetFrame(frame, copy, size);
    return true;
}

// The frame's stream, its fragments joined, as the single fragment of the rebuilt frame.
bool TakeEncapsulatedFrame(const CDicomFile& original, uint32_t frame, CDicomTag7FE0& rebuilt)
{
    CFrameStream stream;
    if (!original.GetEncapsulatedFrame(frame, stream) || stream.IsEmpty() || stream.Size() >= 0xFFFFFFFFu)
        return false;
    uint8_t* copy = CopyBytes(stream.Data(), stream.Size());
    uint32_t length = uint32_t(stream.Size());
    if (!copy || !PadToEvenLength(copy, length)) {
        std::free(copy);
        return false;
    }
    rebuilt.m_Children[frame + 1]->AttachValue(0, length, copy);
    return true;
}

} // namespace

void KeepUneditedFrames(const CDicomHeader& target, const FrameImageList& images,
                        CDicomTag7FE0& rebuilt)
{
    const uint32_t frames = target.m_nFrames;
    if (target.m_strFilePath.isEmpty() || frames == 0 || images.size() < frames)
        return;
    // The header first: most saves that change the syntax need not read the pixels at all.
    CDicomFile original;
    if (!original.LoadHeader(target.m_strFilePath, false) || !HaveSameStoredForm(original, target, rebuilt)
        || !original.Load(target.m_strFilePath, false) || !HaveSameStoredForm(original, target, rebuilt))
        return;
    // The original's frames decoded the way the target's images were: all at once with the
    // pixel-aspect correction, or one by one on demand without it.
    const std::optional<FrameDecodingState> targetState = target.GetFrameDecodingState();
    const bool onDemand = targetState && targetState->onDemand;
    if (!onDemand)
        original.DecodeAllFrames();
    const bool native = rebuilt.m_Children.empty();
    bool tookFragment = false;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const MCImage* decoded = onDemand ? original.GetFrameImage(frame) : original.PeekFrameImage(frame);
        const bool unchanged = SamePixels(decoded, images[frame]);
        if (onDemand)
            original.ReleaseFrameImages();  // one decoded frame at a time
        if (!unchanged)
            continue;
        if (native)
            TakeNativeFrame(original, frame, rebuilt);
        else
            tookFragment = TakeEncapsulatedFrame(original, frame, rebuilt) || tookFragment;
    }
    if (tookFragment && !RewriteBasicOffsetTable(&rebuilt, frames)) {
        // Without a right table the frames could not be found again; an empty one is allowed.
        rebuilt.m_Children[0]->AttachValue(0, 0, nullptr);
    }
}
