#pragma once
// Small files for the write-back tests: native Part 10 files written from frame bytes given
// here, loaded back the way the program loads them, and the pieces of pixel data the tests
// look at (fragments, offset table, frame images).
#include "FrameFileBuilder.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/TagQueries.h"
#include "pixel/MCImage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace writeback {

using framefiles::kExplicitLittle;
using framefiles::kJpegBaseline;
using framefiles::kJpegLsLossless;
using framefiles::kRle;
using framefiles::Words;
using framefiles::kJpeg2000Lossless;
using framefiles::kJpeg2000Lossy;
using framefiles::kJpegLossless;

// A folder for this test process (the suites run in parallel and twice).
inline QString TempPath(const QString& name)
{
    static QTemporaryDir folder;
    return QDir(folder.path()).filePath(name);
}

// What the pixel module of a native test file says.
struct NativeImageLayout {
    uint32_t rows = 4;
    uint32_t columns = 4;
    int bitsAllocated = 8;
    int bitsStored = 8;
    int samples = 1;
    int planar = 0;
    int pixelRepresentation = 0;
    const char* photometric = "MONOCHROME2";
    const char* pixelAspect = nullptr;  // e.g. "2\\1"
    const char* sopClass = "1.2.840.10008.5.1.4.1.1.7";
};

inline void InsertValue(CDicomHeader& header, uint16_t group, uint16_t element, const QByteArray& bytes)
{
    CDicomTag tag(group, element);
    tag.SetValueBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()));
    tag.NormalizeTagValue();
    header.InsertTag(&tag);
}

// Bytes count long from a generator of byte i.
template <typename Generator>
QByteArray Bytes(int count, Generator byte)
{
    QByteArray bytes(count, 0);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(byte(i));
    return bytes;
}

// A data set with meta information, the pixel module of the layout and native pixel data of the
// frames (each frame's bytes as stored).
inline std::unique_ptr<CDicomFile> MakeNativeDataSet(const NativeImageLayout& layout, const std::vector<QByteArray>& frames)
{
    const framefiles::ImageLayout image{.columns = uint16_t(layout.columns),
                                      .rows = uint16_t(layout.rows),
                                      .bitsAllocated = uint16_t(layout.bitsAllocated),
                                      .bitsStored = uint16_t(layout.bitsStored),
                                      .pixelRepresentation = uint16_t(layout.pixelRepresentation),
                                      .samples = uint16_t(layout.samples),
                                      .photometric = layout.photometric,
                                      .frames = uint32_t(frames.size())};
    std::vector<CDicomTag*> extra = {
        testdata::Element(0x0008, 0x0016, "UI", framefiles::TextBytes(layout.sopClass)),
        testdata::Element(0x0008, 0x0018, "UI", "1.2.3.4.5.6.7.8 "),
        testdata::Element(0x0008, 0x0060, "CS", "OT"),
    };
    if (layout.samples > 1)
        extra.push_back(testdata::Element(0x0028, 0x0006, "US", framefiles::Short(uint16_t(layout.planar))));
    if (layout.pixelAspect)
        extra.push_back(testdata::Element(0x0028, 0x0034, "IS", framefiles::TextBytes(layout.pixelAspect)));
    std::unique_ptr<CDicomFile> file = framefiles::MakeFile(image, extra);
    framefiles::AddNativeFrames(*file, frames);
    file->m_bHasMeta = true;
    file->BuildMetaInformation(kExplicitLittle, layout.sopClass, "1.2.3.4.5.6.7.8");
    return file;
}

// Writes a native explicit-little-endian Part 10 file of the frames and returns its path.
inline QString WriteNativeFile(const QString& name, const NativeImageLayout& layout, const std::vector<QByteArray>& frames)
{
    const QString path = TempPath(name);
    return MakeNativeDataSet(layout, frames)->SaveFile(path) ? path : QString();
}

// The file loaded as the program loads it, every frame decoded (null when it does not load).
inline std::unique_ptr<CDicomFile> LoadDecoded(const QString& path)
{
    auto file = std::make_unique<CDicomFile>();
    return file->Load(path, true) ? std::move(file) : nullptr;
}

inline std::unique_ptr<CDicomFile> LoadOnDemand(const QString& path, bool keepPixelData)
{
    auto file = std::make_unique<CDicomFile>();
    return file->LoadOnDemand(path, keepPixelData) ? std::move(file) : nullptr;
}

// Gives the data set a new transfer syntax, as the header editor does.
inline void SetSyntax(CDicomHeader& header, const char* uid)
{
    InsertValue(header, 0x0002, 0x0010, uid);
}

inline QByteArray Pixels(const MCImage* image)
{
    if (!image || !image->m_pBuffer)
        return {};
    return QByteArray(reinterpret_cast<const char*>(image->GetPixels()), int(image->m_pBuffer->pixelBytes));
}

using testdata::ValueOf;

inline QByteArray ElementValue(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    return ValueOf(header.FindTag(group, element));
}

inline QString Text(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    return QString::fromLatin1(ValueText(header.FindTag(group, element))).trimmed();
}

// The fragment values of encapsulated pixel data, item 1 onwards.
inline std::vector<QByteArray> Fragments(const CDicomHeader& header)
{
    std::vector<QByteArray> fragments;
    const CDicomTag* pixelData = header.FindTag(0x7FE0, 0x0010);
    if (!pixelData)
        return fragments;
    for (size_t i = 1; i < pixelData->m_Children.size(); ++i)
        fragments.push_back(ValueOf(pixelData->m_Children[i]));
    return fragments;
}

// The entries of the Basic Offset Table.
inline std::vector<uint32_t> OffsetTable(const CDicomHeader& header)
{
    std::vector<uint32_t> entries;
    const CDicomTag* pixelData = header.FindTag(0x7FE0, 0x0010);
    if (!pixelData || pixelData->m_Children.empty())
        return entries;
    const QByteArray table = ValueOf(pixelData->m_Children[0]);
    for (int at = 0; at + 4 <= table.size(); at += 4) {
        const auto* p = reinterpret_cast<const uint8_t*>(table.constData() + at);
        entries.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    return entries;
}

// Offsets the table must hold for one fragment per frame.
inline std::vector<uint32_t> ExpectedOffsets(const std::vector<QByteArray>& fragments)
{
    std::vector<uint32_t> offsets;
    uint32_t at = 0;
    for (const QByteArray& fragment : fragments) {
        offsets.push_back(at);
        at += uint32_t(fragment.size()) + 8;
    }
    return offsets;
}

// A copy of every frame image of a decoded file, by value.
inline std::vector<QByteArray> FramePixels(CDicomFile& file)
{
    std::vector<QByteArray> frames;
    for (uint32_t i = 0; i < file.m_nFrames; ++i)
        frames.push_back(Pixels(file.GetFrameImage(i)));
    return frames;
}

} // namespace writeback

namespace writeback {

// The file's frames encoded for the syntax through the program's save path (CompressFrames,
// then SaveAs), written as name; empty when a step fails.
inline QString EncodeFile(const QString& source, const char* syntax, const QString& name, int quality = 0)
{
    std::unique_ptr<CDicomFile> file = LoadDecoded(source);
    if (!file)
        return {};
    SetSyntax(*file, syntax);
    if (quality > 0)
        file->m_nCompressionQuality = uint16_t(quality);
    const QString path = TempPath(name);
    if (!file->CompressFrames(file.get(), file->GetFrameImageList()) || !file->SaveAs(path))
        return {};
    return path;
}

// Writes a block the memory writer made (and frees it) as a file; empty for no block.
inline QString WriteBlock(const QString& name, uint8_t* block, uint64_t size)
{
    if (!block)
        return {};
    QFile out(TempPath(name));
    const bool written = out.open(QIODevice::WriteOnly)
                         && out.write(reinterpret_cast<const char*>(block), qint64(size)) == qint64(size);
    std::free(block);
    return written ? out.fileName() : QString();
}

// Peak signal-to-noise ratio of two 8-bit sample arrays of the same length, in dB.
inline double Psnr(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 0;
    double sum = 0;
    for (int i = 0; i < a.size(); ++i) {
        const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
        sum += d * d;
    }
    if (sum == 0)
        return 1000;
    return 10 * std::log10(255.0 * 255.0 / (sum / a.size()));
}

} // namespace writeback
