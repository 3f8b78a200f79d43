#include "pixel/Tiff16Loader.h"

#include "pixel/MCImage.h"
#include "platform/ByteOrder.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagBitsPerSample = 258;
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagPhotometric = 262;
constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagSamplesPerPixel = 277;
constexpr uint16_t kTagRowsPerStrip = 278;

constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

constexpr uint32_t kPhotometricWhiteIsZero = 0;
constexpr uint32_t kPhotometricBlackIsZero = 1;

// The loader reads little-endian ("II") files only.
constexpr auto Read16 = byteorder::LoadLE16;
constexpr auto Read32 = byteorder::LoadLE32;

struct DirectoryEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;       // the 32-bit value field as stored (little-endian)
    uint8_t valueBytes[4] = {};

    // A SHORT sits in the first two bytes of the field; the other two are padding.
    uint32_t Number() const { return type == kTypeShort ? uint32_t(Read16(valueBytes)) : value; }
};

// What the first directory says about the picture.
struct PictureLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bitsPerSample = 16;
    uint32_t compression = 1;
    uint32_t photometric = kPhotometricBlackIsZero;  // a missing tag reads as BlackIsZero
    uint32_t samplesPerPixel = 1;
    uint32_t rowsPerStrip = UINT32_MAX;              // TIFF's default: one strip
    DirectoryEntry strips;                           // StripOffsets; count 1, value 0 when absent
};

// Bounds-checked reads of the open file.
class TiffFile {
public:
    explicit TiffFile(QFile& file)
        : m_file(file), m_size(file.size())
    {
    }

    // Reads exactly `count` bytes at `offset`; false when the file has fewer.
    bool ReadAt(int64_t offset, void* out, int64_t count)
    {
        if (offset < 0 || count < 0 || offset > m_size || count > m_size - offset)
            return false;
        if (count == 0)
            return true;
        if (!m_file.seek(offset))
            return false;
        return m_file.read(static_cast<char*>(out), count) == count;
    }

    int64_t Size() const { return m_size; }

private:
    QFile& m_file;
    int64_t m_size;
};

void ApplyEntry(const DirectoryEntry& entry, PictureLayout* layout)
{
    switch (entry.tag) {
    case kTagImageWidth: layout->width = entry.Number(); break;
    case kTagImageLength: layout->height = entry.Number(); break;
    case kTagBitsPerSample:
        layout->bitsPerSample = entry.type == kTypeShort ? int32_t(int16_t(Read16(entry.valueBytes)))
                                                         : int32_t(entry.value);
        break;
    case kTagCompression: layout->compression = entry.Number(); break;
    case kTagPhotometric: layout->photometric = entry.Number(); break;
    case kTagSamplesPerPixel: layout->samplesPerPixel = entry.Number(); break;
    case kTagRowsPerStrip: layout->rowsPerStrip = entry.Number(); break;
    case kTagStripOffsets: layout->strips = entry; break;
    default: break;
    }
}

bool IsSupported(const PictureLayout& layout)
{
    return layout.width != 0 && layout.height != 0 && layout.bitsPerSample == 16 && layout.compression == 1
        && layout.samplesPerPixel == 1
        && (layout.photometric == kPhotometricWhiteIsZero || layout.photometric == kPhotometricBlackIsZero);
}

// The offsets of the strips that hold the picture's rows; empty when they cannot be read or
// there are too few of them.
std::vector<uint32_t> ReadStripOffsets(TiffFile& tiff, const PictureLayout& layout, uint32_t stripsNeeded)
{
    const DirectoryEntry& entry = layout.strips;
    const int64_t entryBytes = entry.type == kTypeShort ? 2 : (entry.type == kTypeLong ? 4 : 0);
    if (entryBytes == 0 || entry.count < stripsNeeded)
        return {};
    std::vector<uint8_t> raw;
    const int64_t arrayBytes = int64_t(stripsNeeded) * entryBytes;
    if (int64_t(entry.count) * entryBytes <= 4) {
        // Small arrays sit in the value field itself.
        raw.assign(entry.valueBytes, entry.valueBytes + arrayBytes);
    } else {
        raw.resize(size_t(arrayBytes));
        if (!tiff.ReadAt(entry.value, raw.data(), arrayBytes))
            return {};
    }
    std::vector<uint32_t> offsets(stripsNeeded);
    for (uint32_t s = 0; s < stripsNeeded; ++s) {
        const uint8_t* p = raw.data() + s * entryBytes;
        offsets[s] = entryBytes == 2 ? Read16(p) : Read32(p);
        if (offsets[s] == 0)
            return {};
    }
    return offsets;
}

// Reads the samples into `pixels` (width x height x 2 bytes).
bool ReadSamples(TiffFile& tiff, const PictureLayout& layout, int64_t afterDirectory, uint32_t nextDirectory,
                 uint8_t* pixels)
{
    const int64_t rowBytes = int64_t(layout.width) * 2;
    const int64_t totalBytes = rowBytes * layout.height;
    const DirectoryEntry& strips = layout.strips;
    const uint32_t firstValue = strips.count <= 1 ? strips.Number() : strips.value;
    if (firstValue == 0) {
        // No strip offsets: the samples follow the directory, after a gap of the
        // next-directory value when that is set.
        return tiff.ReadAt(afterDirectory + nextDirectory, pixels, totalBytes);
    }
    if (strips.count <= 1)
        return tiff.ReadAt(firstValue, pixels, totalBytes);

    const uint32_t rowsPerStrip = layout.rowsPerStrip == 0 ? layout.height : layout.rowsPerStrip;
    const uint32_t stripsNeeded = uint32_t((uint64_t(layout.height) + rowsPerStrip - 1) / rowsPerStrip);
    const std::vector<uint32_t> offsets = ReadStripOffsets(tiff, layout, stripsNeeded);
    if (offsets.empty())
        return false;
    int64_t done = 0;
    for (uint32_t s = 0; s < stripsNeeded; ++s) {
        const int64_t rows = std::min<int64_t>(rowsPerStrip, int64_t(layout.height) - int64_t(s) * rowsPerStrip);
        const int64_t bytes = rows * rowBytes;
        if (!tiff.ReadAt(offsets[s], pixels + done, bytes))
            return false;
        done += bytes;
    }
    return done == totalBytes;
}

} // namespace

MCImage* LoadTiff16Image(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(path, file))
        return nullptr;
    TiffFile tiff(file);

    uint8_t header[8];
    if (!tiff.ReadAt(0, header, 8) || header[0] != 'I' || header[1] != 'I' || Read16(header + 2) != 42)
        return nullptr;
    const uint32_t directoryOffset = Read32(header + 4);
    const int64_t directory = directoryOffset != 0 ? directoryOffset : 8;

    uint8_t countBytes[2];
    if (!tiff.ReadAt(directory, countBytes, 2))
        return nullptr;
    const uint16_t entryCount = Read16(countBytes);
    if (entryCount == 0)
        return nullptr;
    std::vector<uint8_t> entries(size_t(entryCount) * 12 + 4);
    if (!tiff.ReadAt(directory + 2, entries.data(), int64_t(entries.size())))
        return nullptr;

    PictureLayout layout;
    for (uint16_t i = 0; i < entryCount; ++i) {
        const uint8_t* p = entries.data() + size_t(i) * 12;
        DirectoryEntry entry;
        entry.tag = Read16(p);
        entry.type = Read16(p + 2);
        entry.count = Read32(p + 4);
        entry.value = Read32(p + 8);
        std::copy(p + 8, p + 12, entry.valueBytes);
        ApplyEntry(entry, &layout);
    }
    if (!IsSupported(layout))
        return nullptr;
    if (layout.width > uint32_t(INT32_MAX) || layout.height > uint32_t(INT32_MAX)
        || int64_t(layout.width) * int64_t(layout.height) * 2 > kMaxImagePixelBytes)
        return nullptr;
    // Refuse a size the file cannot hold before allocating for it.
    if (int64_t(layout.width) * int64_t(layout.height) * 2 > tiff.Size())
        return nullptr;
    const uint32_t nextDirectory = Read32(entries.data() + size_t(entryCount) * 12);
    const int64_t afterDirectory = directory + 2 + int64_t(entryCount) * 12 + 4;

    // The constructor's rules from an empty range give range 0..255 and window 128/256.
    std::unique_ptr<MCImage> image(new (std::nothrow)
                                       MCImage(nullptr, int(layout.width), int(layout.height), 16, false, 0, 0, 0, 0));
    if (!image || !image->m_pBuffer)
        return nullptr;
    if (!ReadSamples(tiff, layout, afterDirectory, nextDirectory, image->GetPixels()))
        return nullptr;
    if (layout.photometric == kPhotometricWhiteIsZero)
        image->m_pBuffer->inverted = 1;
    return image.release();
}
