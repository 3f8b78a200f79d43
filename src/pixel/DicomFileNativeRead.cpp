// Native frames read from the file straight into their images, for a load that decodes every
// frame: the parse leaves the pixel data in the file (CDicomHeader::m_bDeferNativePixelData),
// and each frame is read once, into its image's pixel area, its value range scanned right
// after while the frame is in cache. No read buffer holds the pixel data and nothing is
// copied. Only layouts whose image holds the stored bytes as they are take this road; the
// others decode from the pixel-data element.
#include "pixel/DicomFile.h"

#include "dicom/DicomTag7FE0.h"
#include "pixel/FrameDecoder.h"
#include "pixel/MCImage.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file opened for reading at offsets, closed on every path. The path is opened again after
// the parse, so it may name something else by now: only a regular file is read, and the open
// never waits (a FIFO put in its place would block it).
class PositionalFile {
public:
    explicit PositionalFile(const QString& path)
        : m_nDescriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat facts {};
        if (m_nDescriptor >= 0 && (::fstat(m_nDescriptor, &facts) != 0 || !S_ISREG(facts.st_mode))) {
            ::close(m_nDescriptor);
            m_nDescriptor = -1;
        }
    }
    ~PositionalFile()
    {
        if (m_nDescriptor >= 0)
            ::close(m_nDescriptor);
    }
    PositionalFile(const PositionalFile&) = delete;
    PositionalFile& operator=(const PositionalFile&) = delete;

    bool IsOpen() const { return m_nDescriptor >= 0; }
    // All count bytes at offset; false when the file ends first or a read fails.
    bool ReadAt(uint64_t offset, uint8_t* out, uint64_t count) const
    {
        while (count > 0) {
            const ssize_t got = ::pread(m_nDescriptor, out, count, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            offset += uint64_t(got);
            count -= uint64_t(got);
        }
        return true;
    }

private:
    int m_nDescriptor;
};

} // namespace

bool CDicomFile::ReadDeferredFrames(const QString& path)
{
    const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(FindTag(0x7FE0, 0x0010));
    if (!pixelData || pixelData->m_Data.m_pValue || pixelData->GetFrameCount() != 0 || m_nFrames == 0)
        return false;
    const CFrameDecoder decoder(*this);
    const uint64_t frameBytes = decoder.StoredFrameBytes();
    if (!decoder.ReadsStoredBytesIntoImage(m_bLittleEndian) || frameBytes == 0
        || uint64_t(m_nFrames) > pixelData->GetLength() / frameBytes)
        return false;
    const PositionalFile file(path);
    if (!file.IsOpen() || !MakeFrameTable(m_nFrames))
        return false;
    std::vector<FrameImageResult> results(m_nFrames);
    bool read = true;
    for (uint32_t frame = 0; frame < m_nFrames && read; ++frame) {
        const uint64_t offset = uint64_t(pixelData->m_nValueOffset) + uint64_t(frame) * frameBytes;
        results[frame] = decoder.ReadStoredFrame([&](uint8_t* pixels, uint64_t count) {
            return file.ReadAt(offset, pixels, count);
        });
        read = results[frame].image != nullptr;
    }
    if (!read) {
        for (FrameImageResult& result : results)
            delete result.image;
        MakeFrameTable(0);
        return false;
    }
    // In frame order, so that the range and window are those of the last frame, as a decode
    // of the element leaves them.
    for (uint32_t frame = 0; frame < m_nFrames; ++frame)
        StoreFrameResult(frame, results[frame]);
    CorrectPixelAspect();
    CheckCompletion(m_nFrames);
    return true;
}
