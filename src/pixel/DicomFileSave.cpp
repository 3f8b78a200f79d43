// Writing a DICOM file object whole: its pixel data is wherever the decoding mode keeps it, in
// the data set or only in the frame images, and must be in the data set while it is written.
#include "pixel/DicomFile.h"

#include "dicom/DicomTag.h"
#include "pixel/PixelWriteBack.h"

#include <memory>
#include <vector>

namespace {

// The palette elements that never reach the file of an image that is not PALETTE COLOR.
constexpr uint16_t kPaletteElements[] = {0x1101, 0x1102, 0x1103, 0x1199, 0x1201, 0x1202, 0x1203};

// Puts the pixel data into the data set for one write and takes away again what it rebuilt.
class PixelDataForWriting {
public:
    explicit PixelDataForWriting(CDicomFile& file) : m_File(file) { m_bReady = Prepare(); }
    ~PixelDataForWriting()
    {
        if (m_bRebuilt)
            m_File.RemoveTag(0x7FE0, 0x0010);
    }
    PixelDataForWriting(const PixelDataForWriting&) = delete;
    PixelDataForWriting& operator=(const PixelDataForWriting&) = delete;

    // False when the frames cannot be put into the data set: writing then would make a file
    // without its pixels.
    bool IsReady() const { return m_bReady; }

private:
    bool Prepare()
    {
        // Held in the data set (on demand, or rebuilt by the caller): written as it is.
        if (m_File.FindTag(0x7FE0, 0x0010) || m_File.m_nFrames == 0)
            return true;
        if (m_File.m_bOnDemand)
            return BringPixelDataIntoMemory(m_File);
        m_bRebuilt = m_File.CompressFrames(&m_File, m_File.GetFrameImageList());
        return m_bRebuilt;
    }

    CDicomFile& m_File;
    bool m_bReady = false;
    bool m_bRebuilt = false;
};

} // namespace

bool CDicomFile::SaveToMemory(uint8_t*& buffer, uint64_t& size)
{
    buffer = nullptr;
    size = 0;
    const PixelDataForWriting pixelData(*this);
    return pixelData.IsReady() && CDicomHeader::SaveToMemory(buffer, size);
}

bool CDicomFile::SaveAs(const QString& path)
{
    const bool leavePaletteOut = !IsPaletteColor();
    std::vector<std::unique_ptr<CDicomTag>> kept;
    if (leavePaletteOut) {
        for (uint16_t element : kPaletteElements) {
            if (CDicomTag* copy = CloneTag(0x0028, element)) {
                kept.emplace_back(copy);
                RemoveTag(0x0028, element);
            }
        }
    }
    // A caller that did not rebuild the pixel data from the frame images would otherwise get a
    // file without its pixels, reported as saved.
    bool saved = false;
    {
        const PixelDataForWriting pixelData(*this);
        saved = pixelData.IsReady() && SaveFile(path);
    }
    // Back to holding decoded frames only, where there are frames to hold it: pixel data
    // without frames has nothing in their place and must stay for the next save.
    if (m_bDecodeOnLoad && m_nFrames != 0)
        RemoveTag(0x7FE0, 0x0010);
    for (const std::unique_ptr<CDicomTag>& element : kept)
        InsertTag(element.get());
    return saved;
}
