// Installing the changed image of one frame: in the frame image table, or, in the memory-saving
// on-demand mode, straight into the pixel data.
#include "pixel/PixelWriteBack.h"

#include "dicom/DicomConstants.h"
#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/MCImage.h"

#include <algorithm>

bool BringPixelDataIntoMemory(CDicomFile& file)
{
    if (file.FindTag(0x7FE0, 0x0010))
        return true;
    CDicomFile stored;
    if (file.m_strFilePath.isEmpty() || !stored.Load(file.m_strFilePath, false))
        return false;
    if (stored.m_nFrames != file.m_nFrames || stored.m_nRows != file.m_nRows
        || stored.m_nColumns != file.m_nColumns || stored.m_nBitsAllocated != file.m_nBitsAllocated
        || stored.GetSamplesPerPixel() != file.GetSamplesPerPixel())
        return false;
    const auto found = std::find_if(stored.m_Tags.begin(), stored.m_Tags.end(), [](const CDicomTag* tag) {
        return IsPixelDataTag(tag->m_nGroup, tag->m_nElement);
    });
    if (found == stored.m_Tags.end())
        return false;
    CDicomTag* pixelData = *found;
    stored.m_Tags.erase(found);
    if (!file.AttachTag(pixelData)) {
        delete pixelData;
        return false;
    }
    // Kept from now on: the frame decoder would otherwise read the file again and drop the
    // element, edits and all.
    file.m_bKeepPixelData = true;
    return true;
}

bool CDicomFile::SetFrameImage(uint32_t frame, MCImage* image)
{
    if (frame >= m_nFrames || !image)
        return false;
    if (m_bOnDemand)
        return BringPixelDataIntoMemory(*this) && RecodeFrame(frame, image);
    if (m_FrameImages.empty() && !MakeFrameTable(m_nFrames))
        return false;
    if (frame >= m_FrameImages.size())
        return false;
    if (EntryImage(frame) != image)
        OwnFrameImage(frame, image);
    return true;
}
