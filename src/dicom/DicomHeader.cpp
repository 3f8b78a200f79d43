#include "dicom/DicomHeader.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PathText.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Data sets with this few top-level elements are not taken for DICOM (a stray file that
// happens to parse as a handful of elements).
constexpr size_t kMinimumElementCount = 6;
constexpr uint32_t kReadAheadWindow = 4096;
// A full load reads a file of up to this size in one call; larger files are read as far as the
// parse needs, with native frames going straight from the file into their buffers (which keeps
// a full load within about the file's size in memory).
constexpr uint32_t kFullLoadWindow = 64u << 10;
// Room for the top-level elements of a typical image from the start, so the list is not
// regrown (and copied) half a dozen times per file.
constexpr size_t kTypicalElementCount = 64;

// The size of an open file; false for anything that is not a seekable regular file of at most
// 4 GiB. (The reader reads at explicit offsets, so the file's position does not matter.)
bool MeasureFile(std::FILE* file, uint64_t& size)
{
    if (!file)
        return false;
    const int descriptor = fileno(file);
    if (descriptor >= 0) {
        struct stat facts {};
        if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size < 0)
            return false;
        size = static_cast<uint64_t>(facts.st_size);
        return size <= CStreamReader::kLargestStream;
    }
    if (fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(file);
    if (end < 0 || fseeko(file, 0, SEEK_SET) != 0)
        return false;
    size = static_cast<uint64_t>(end);
    return size <= CStreamReader::kLargestStream;
}

} // namespace

CDicomHeader::CDicomHeader()
{
    m_dRescaleSlope = 1.0;
}

CDicomHeader::CDicomHeader(const CDicomHeader* source) : CDicomHeader()
{
    if (source)
        CopyFrom(*source);
}

CDicomHeader::~CDicomHeader()
{
    Reset();
}

void CDicomHeader::Reset()
{
    m_Reader.Reset();
    m_nFileSize = 0;
    m_nFileKind = 0;
    DeleteAllTags();
    m_strFileName.clear();
    m_strDirectory.clear();
    m_strFilePath.clear();
    m_UltrasoundRegions.Clear();
    m_nCurrentUltrasoundRegion = 0;
    std::free(m_pTrailingBytes);
    m_pTrailingBytes = nullptr;
    m_nTrailingLength = 0;
    std::memset(m_Preamble, 0, sizeof m_Preamble);
    std::memset(m_Magic, 0, sizeof m_Magic);
    m_bStopAtPixelData = false;
    m_bFirstFrameOnly = false;
    m_bNativePixelDataDeferred = false;
    m_bHasMeta = false;
    m_bExplicitVR = true;
    m_bLittleEndian = true;
    m_bGroupLength = true;
    Clear();
    m_dRescaleSlope = 1.0;
    m_nCompressionQuality = 96;
    m_nFrameResampleMethod = 1;
    m_nEstimatedMemorySize = 0;
    m_dPixelSpacing[0] = 0;
    m_dPixelSpacing[1] = 0;
    m_dSliceThickness = 0;
    m_nJpeg2000Format = 0;
    m_bKeepWholeRecords = false;
}

void CDicomHeader::CopyFrom(const CDicomHeader& source)
{
    m_strFileName = source.m_strFileName;
    m_strDirectory = source.m_strDirectory;
    m_strFilePath = source.m_strFilePath;
    if (source.m_pTrailingBytes && source.m_nTrailingLength) {
        m_pTrailingBytes = static_cast<uint8_t*>(std::malloc(source.m_nTrailingLength));
        if (m_pTrailingBytes) {
            std::memcpy(m_pTrailingBytes, source.m_pTrailingBytes, source.m_nTrailingLength);
            m_nTrailingLength = source.m_nTrailingLength;
        }
    }
    std::memcpy(m_Preamble, source.m_Preamble, sizeof m_Preamble);
    std::memcpy(m_Magic, source.m_Magic, sizeof m_Magic);
    m_bStopAtPixelData = source.m_bStopAtPixelData;
    m_bFirstFrameOnly = source.m_bFirstFrameOnly;
    m_bHasMeta = source.m_bHasMeta;
    m_bExplicitVR = source.m_bExplicitVR;
    m_bLittleEndian = source.m_bLittleEndian;
    m_bGroupLength = source.m_bGroupLength;
    m_dPixelSpacing[0] = source.m_dPixelSpacing[0];
    m_dPixelSpacing[1] = source.m_dPixelSpacing[1];
    m_dSliceThickness = source.m_dSliceThickness;
    m_nJpeg2000Format = source.m_nJpeg2000Format;
    m_nCompressionQuality = source.m_nCompressionQuality;
    m_nFrameResampleMethod = source.m_nFrameResampleMethod;
    m_nEstimatedMemorySize = source.m_nEstimatedMemorySize;
    m_bHasWindow = source.m_bHasWindow;
    m_Window = source.m_Window;
    m_bHasRescale = source.m_bHasRescale;
    m_dRescaleIntercept = source.m_dRescaleIntercept;
    m_dRescaleSlope = source.m_dRescaleSlope;
    m_nRescaleType = source.m_nRescaleType;

    m_Tags.reserve(source.m_Tags.size());
    for (const CDicomTag* element : source.m_Tags) {
        if (!element)
            continue;
        if (IsPixelDataTag(element->m_nGroup, element->m_nElement)) {
            // Still a pixel-data element (code downcasts it), but without the frame buffers.
            auto* pixelData = new CDicomTag7FE0(0x7FE0, 0x0010);
            pixelData->CDicomTag::CopyFrom(*element);
            m_Tags.push_back(pixelData);
        } else {
            m_Tags.push_back(new CDicomTag(*element));
        }
    }
    ReadPixelModule(m_Tags);
    if (IsPaletteColor())
        ReadPaletteLut(m_Tags);
    if (IsModalityUS())
        m_UltrasoundRegions.Build(*this);
}

// ---------------------------------------------------------------------------------------------
// Loading

bool CDicomHeader::OpenAndRead(const QString& path, bool (CDicomHeader::*read)(std::FILE*, bool),
                               bool flag)
{
    // A FIFO or a device named as a file would block or never end: only regular files are read.
    std::FILE* file = platform::OpenRegularFileStream(path);
    if (!file) {
        Reset();
        return false;
    }
    // The reader holds its own window of the file: a second buffer in the stream is only cost.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const bool loaded = (this->*read)(file, flag);
    std::fclose(file);
    SetFilePath(path);
    return loaded;
}

bool CDicomHeader::LoadHeader(const QString& path, bool readAhead)
{
    return OpenAndRead(path, &CDicomHeader::ReadHeader, readAhead);
}

bool CDicomHeader::LoadDicomDir(const QString& path)
{
    return OpenAndRead(path, &CDicomHeader::ReadDicomDirWithFlag, false);
}

bool CDicomHeader::LoadFile(const QString& path, bool wholeFile)
{
    return OpenAndRead(path, &CDicomHeader::ReadFile, wholeFile);
}

bool CDicomHeader::LoadFirstFrame(const QString& path, bool readAhead)
{
    return OpenAndRead(path, &CDicomHeader::ReadFirstFrame, readAhead);
}

bool CDicomHeader::LoadRawDataSet(const QString& path)
{
    return OpenAndRead(path, &CDicomHeader::ReadRawDataSetWithFlag, false);
}

bool CDicomHeader::ReadDicomDirWithFlag(std::FILE* file, bool)
{
    return ReadDicomDirFile(file);
}

bool CDicomHeader::ReadRawDataSetWithFlag(std::FILE* file, bool)
{
    return ReadRawDataSet(file);
}

bool CDicomHeader::AttachStream(std::FILE* file, StreamHolding holding)
{
    if (!MeasureFile(file, m_nFileSize))
        return false;
    if (holding == StreamHolding::WholeFile) {
        // One read of the whole file; when the memory is not there, the parse reads the file.
        auto* bytes = static_cast<uint8_t*>(std::malloc(m_nFileSize ? m_nFileSize : 1));
        if (bytes) {
            if (fseeko(file, 0, SEEK_SET) != 0
                || std::fread(bytes, 1, m_nFileSize, file) != m_nFileSize) {
                std::free(bytes);
                return false;
            }
            m_Reader.AttachMemory(bytes, m_nFileSize);
            return true;
        }
    }
    m_Reader.AttachFile(file, m_nFileSize,
                        holding == StreamHolding::Window ? kReadAheadWindow : kFullLoadWindow);
    return true;
}

void CDicomHeader::ReleaseStream()
{
    m_Reader.ReleaseStream();
}

bool CDicomHeader::ReadWithMode(std::FILE* file, ReadMode mode, StreamHolding holding)
{
    Reset();
    try {
        m_Tags.reserve(kTypicalElementCount);
    } catch (const std::bad_alloc&) {
        // Only a head start: appending grows the list as far as memory allows.
    }
    m_bStopAtPixelData = mode == ReadMode::Header || mode == ReadMode::DicomDir;
    m_bKeepWholeRecords = mode == ReadMode::DicomDir;
    m_bFirstFrameOnly = mode == ReadMode::FirstFrame;
    if (!AttachStream(file, holding) || !ParseStream() || m_Tags.size() < kMinimumElementCount) {
        Reset();
        return false;
    }
    ReleaseStream();
    bool followed = true;
    switch (mode) {
    case ReadMode::Header:
        followed = RunImageFollowUp();
        if (followed) {
            ReadPixelSpacing();
            ReadSliceThickness();
            DetectFileKind();
            EstimateMemorySize();
        }
        break;
    case ReadMode::DicomDir:
        if (FindTag(0x0004, 0x1200))
            m_nFileKind = 3;
        break;
    case ReadMode::File:
    case ReadMode::FirstFrame:
        followed = RunImageFollowUp();
        if (followed)
            EstimateMemorySize();
        break;
    }
    if (!followed) {
        Reset();
        return false;
    }
    return true;
}

bool CDicomHeader::RunImageFollowUp()
{
    ReadPixelModule(m_Tags);
    if (IsPaletteColor() && !ReadPaletteLut(m_Tags))
        return false;
    if (IsModalityUS())
        m_UltrasoundRegions.Build(*this);
    return true;
}

bool CDicomHeader::ReadHeader(std::FILE* file, bool readAhead)
{
    // Either way the file is read through a small window that grows as far as the parse goes.
    (void)readAhead;
    return ReadWithMode(file, ReadMode::Header, StreamHolding::Window);
}

bool CDicomHeader::ReadDicomDirFile(std::FILE* file)
{
    return ReadWithMode(file, ReadMode::DicomDir, StreamHolding::WholeFile);
}

bool CDicomHeader::ReadFile(std::FILE* file, bool wholeFile)
{
    return ReadWithMode(file, ReadMode::File,
                        wholeFile ? StreamHolding::FullLoad : StreamHolding::Window);
}

bool CDicomHeader::ReadFirstFrame(std::FILE* file, bool readAhead)
{
    (void)readAhead;
    return ReadWithMode(file, ReadMode::FirstFrame, StreamHolding::Window);
}

bool CDicomHeader::ReadRawDataSet(std::FILE* file)
{
    Reset();
    m_bStopAtPixelData = true;
    if (!AttachStream(file, StreamHolding::Window)) {
        Reset();
        return false;
    }
    m_bHasMeta = false;
    m_bExplicitVR = true;
    m_bLittleEndian = true;
    m_bGroupLength = false;
    m_Reader.SetOffset(0);
    if (!ReadDataSet()) {
        m_Reader.SetOffset(0);
        DeleteAllTags();
        m_bExplicitVR = false;
        if (!ReadDataSet()) {
            Reset();
            return false;
        }
    }
    ReleaseStream();
    ReadPixelModule(m_Tags);
    m_nFileKind = 5;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Paths and editing rules

void CDicomHeader::SetFilePath(const QString& path)
{
    if (path.isEmpty()) {
        m_strFileName.clear();
        m_strDirectory.clear();
        m_strFilePath.clear();
    } else if (path.contains(QLatin1Char('/'))) {
        m_strDirectory = GetPathDirectory(path);
        m_strFileName = GetPathFileName(path);
        m_strFilePath = path;
    } else {
        m_strDirectory = GetCurrentDirectoryPath();
        m_strFileName = path;
        m_strFilePath = m_strDirectory + path;
    }
}

bool CDicomHeader::CanEditTag(uint16_t group, uint16_t element)
{
    return element != 0x0000 && !(group == 0x0028 && element == 0x0008);
}

bool CDicomHeader::CanDeleteTag(uint16_t group, uint16_t element)
{
    if (element == 0x0000)
        return false;
    switch (group) {
    case 0x0002:
        return element != 0x0001 && element != 0x0010 && element != 0x0012 && element != 0x0013;
    case 0x0028:
        switch (element) {
        case 0x0002:
        case 0x0004:
        case 0x0008:
        case 0x0010:
        case 0x0011:
        case 0x0100:
        case 0x0101:
        case 0x0102:
        case 0x0103:
            return false;
        default:
            return true;
        }
    case 0x7FE0:
        return element != 0x0010;
    default:
        return true;
    }
}
