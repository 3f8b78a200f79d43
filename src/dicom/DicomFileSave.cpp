// Writing a DICOM file object whole: its pixel data is wherever the decoding mode keeps it, in
// the data set or only in the frame images, and must be in the data set while it is written.
#include "dicom/DicomFile.h"

#include "dicom/DicomTag.h"
#include "pixel/PixelWriteBack.h"

namespace {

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
        m_bRebuilt = m_File.CompressFrames(&m_File, m_File.m_ppFrameImages);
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
