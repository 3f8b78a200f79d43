/*
 * Building goes in two steps. MakeFile turns an ImageLayout into stored elements and has the file
 * parse them; then AddNativeFrames or AddFragments stores the pixel data element. The order
 * matters, since AddNativeFrames chooses its value representation from the parsed bit depth. The
 * byte helpers produce element values and samples, and Save rebuilds the meta group from the
 * syntax element that MakeFile stored.
 */
#pragma once
// Small DICOM files for the frame decoding tests, built in memory: an image pixel module,
// optional extra elements, and native frames or encapsulated fragments. They can be saved to
// disk for the loading paths.
#include "../dicom/DataSetBuilder.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace framefiles {

// DICOM transfer syntax UIDs for ImageLayout::syntax. The choice only labels the file: the caller
// must add pixel data that matches it, native for explicit little endian and fragments for the
// compressed ones.
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kRle = "1.2.840.10008.1.2.5";
constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";
constexpr const char* kJpegLsLossless = "1.2.840.10008.1.2.4.80";
constexpr const char* kJpegExtended = "1.2.840.10008.1.2.4.51";
constexpr const char* kJpegLossless = "1.2.840.10008.1.2.4.70";
constexpr const char* kJpeg2000Lossless = "1.2.840.10008.1.2.4.90";
constexpr const char* kJpeg2000Lossy = "1.2.840.10008.1.2.4.91";

// The text fields are plain pointers that must stay valid until MakeFile has run. No helper
// compares frames, rows or columns with the pixel data added later, so a test can deliberately
// supply a frame that is too short.
struct ImageLayout {
    uint16_t columns = 4;
    uint16_t rows = 4;
    uint16_t bitsAllocated = 8;
    uint16_t bitsStored = 0;  // 0: as allocated
    uint16_t pixelRepresentation = 0;
    uint16_t samples = 1;
    const char* photometric = "MONOCHROME2";
    uint32_t frames = 1;
    const char* syntax = kExplicitLittle;
};

// DICOM values have even length, and text is padded with a space: "RGB" becomes four bytes.
inline QByteArray TextBytes(const char* text)
{
    QByteArray bytes(text);
    if (bytes.size() % 2)
        bytes.append(' ');
    return bytes;
}

inline QByteArray Short(uint16_t value)
{
    return testdata::Numbers<uint16_t>({value});
}

// Little-endian 16-bit samples.
inline QByteArray Words(const std::vector<int>& values)
{
    QByteArray bytes;
    for (int value : values) {
        // The conversion wraps modulo 65536, which yields the two's complement pattern for
        // negative samples: -2000 becomes 0xF830, stored as 30 F8.
        const auto word = uint16_t(value);
        bytes.append(char(word & 0xFF));
        bytes.append(char(word >> 8));
    }
    return bytes;
}

// Keeps the low 8 bits of each value and adds no padding, so an odd count gives an odd length.
inline QByteArray Bytes(const std::vector<int>& values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(uint8_t(value)));
    return bytes;
}

// A file holding the pixel module of the layout and the extra elements (any order; ownership
// passes), without pixel data.
inline std::unique_ptr<CDicomFile> MakeFile(const ImageLayout& layout, std::vector<CDicomTag*> extra = {})
{
    auto file = std::make_unique<CDicomFile>();
    QByteArray syntax(layout.syntax);
    // UIDs are padded with a null byte rather than a space. The explicit little endian UID has 19
    // characters and needs it; the JPEG baseline one has 22 and does not.
    if (syntax.size() % 2)
        syntax.append('\0');
    // Bits stored falls back to bits allocated when the layout leaves it at 0, and the high bit is
    // always one less than bits stored: 12 stored bits give high bit 11.
    std::vector<CDicomTag*> elements = {
        testdata::Element(0x0002, 0x0010, "UI", syntax),
        testdata::Element(0x0028, 0x0002, "US", Short(layout.samples)),
        testdata::Element(0x0028, 0x0004, "CS", TextBytes(layout.photometric)),
        testdata::Element(0x0028, 0x0008, "IS", TextBytes(QByteArray::number(layout.frames).constData())),
        testdata::Element(0x0028, 0x0010, "US", Short(layout.rows)),
        testdata::Element(0x0028, 0x0011, "US", Short(layout.columns)),
        testdata::Element(0x0028, 0x0100, "US", Short(layout.bitsAllocated)),
        testdata::Element(0x0028, 0x0101, "US", Short(layout.bitsStored ? layout.bitsStored : layout.bitsAllocated)),
        testdata::Element(0x0028, 0x0102, "US",
                          Short(uint16_t((layout.bitsStored ? layout.bitsStored : layout.bitsAllocated) - 1))),
        testdata::Element(0x0028, 0x0103, "US", Short(layout.pixelRepresentation)),
    };
    // Planar configuration 0 means interleaved samples, so colour frames must be supplied pixel by
    // pixel, as R, G, B, R, G, B.
    if (layout.samples > 1)
        elements.push_back(testdata::Element(0x0028, 0x0006, "US", Short(0)));
    elements.insert(elements.end(), extra.begin(), extra.end());
    for (CDicomTag* element : elements) {
        // The file stores a copy, so the original is deleted here, including the ones passed in
        // extra.
        file->StoreTagCopy(element);
        delete element;
    }
    // Parsing reads the stored tags, so it has to follow the loop. The palette check comes after
    // it, and the tables are read only for palette images.
    file->ReadPixelModule(file->m_Tags);
    if (file->IsPaletteColor())
        file->ReadPaletteLut(file->m_Tags);
    return file;
}

// Native pixel data, one buffer per frame.
inline void AddNativeFrames(CDicomFile& file, const std::vector<QByteArray>& frames)
{
    CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
    // Samples wider than 8 bits are written as OW, others as OB. The bit depth comes from the
    // parsed pixel module, so the file must come from MakeFile or have been parsed likewise.
    pixelData.SetVR(file.m_nBitsAllocated > 8 ? QStringLiteral("OW") : QStringLiteral("OB"));
    uint32_t total = 0;
    for (const QByteArray& frame : frames) {
        // The extra byte keeps the request above zero for an empty frame. The buffer is handed to
        // the tag and not freed here.
        auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(frame.size()) + 1));
        std::memcpy(buffer, frame.constData(), size_t(frame.size()));
        // Using the current count as the index appends the frames in list order.
        pixelData.SetFrame(pixelData.GetFrameCount(), buffer, uint32_t(frame.size()));
        total += uint32_t(frame.size());
    }
    pixelData.m_Data.m_nLongLength = total;
    file.StoreTagCopy(&pixelData);
}

// A 16-bit PALETTE COLOR file of one row of values whose three tables hold the entries 0x0000,
// 0x8000 and 0xFF00 (high bytes 0, 128, 255).
inline std::unique_ptr<CDicomFile> Palette16Row(const std::vector<int>& values)
{
    ImageLayout layout;
    layout.columns = uint16_t(values.size());
    layout.rows = 1;
    layout.bitsAllocated = 16;
    layout.photometric = "PALETTE COLOR";
    const QByteArray lut = Words({0x0000, 0x8000, 0xFF00});
    // A palette descriptor holds the number of entries, the first value mapped and the bits per
    // entry: three entries, starting at 0, 16 bits each. Its first number must agree with the
    // length of lut.
    auto file = MakeFile(layout, {testdata::Element(0x0028, 0x1101, "US", Words({3, 0, 16})),
                                testdata::Element(0x0028, 0x1102, "US", Words({3, 0, 16})),
                                testdata::Element(0x0028, 0x1103, "US", Words({3, 0, 16})),
                                testdata::Element(0x0028, 0x1201, "OW", lut),
                                testdata::Element(0x0028, 0x1202, "OW", lut),
                                testdata::Element(0x0028, 0x1203, "OW", lut)});
    AddNativeFrames(*file, {Words(values)});
    return file;
}

// Encapsulated pixel data: the basic offset table, then the fragments.
inline void AddFragments(CDicomFile& file, const QByteArray& offsetTable, const std::vector<QByteArray>& fragments)
{
    CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
    pixelData.SetVR(QStringLiteral("OB"));
    // This is the undefined length, which marks the pixel data as encapsulated in items rather
    // than native.
    pixelData.m_Data.m_nLongLength = 0xFFFFFFFF;
    // An empty array becomes an item of length 0 with a null value. That matters for the offset
    // table, whose item has to come first even when it is empty, or the first fragment would be
    // taken for the table.
    auto item = [](const QByteArray& bytes) {
        auto* fragment = new CDicomTag(0xFFFE, 0xE000);
        uint8_t* value = nullptr;
        if (!bytes.isEmpty()) {
            value = static_cast<uint8_t*>(std::malloc(size_t(bytes.size())));
            std::memcpy(value, bytes.constData(), size_t(bytes.size()));
        }
        fragment->AttachValue(0, uint32_t(bytes.size()), value);
        return fragment;
    };
    pixelData.AppendChild(item(offsetTable));
    for (const QByteArray& fragment : fragments)
        pixelData.AppendChild(item(fragment));
    file.StoreTagCopy(&pixelData);
}

// An RLE fragment of one segment per plane, each plane stored as literal runs.
inline QByteArray RleFragment(const std::vector<QByteArray>& planes)
{
    std::vector<QByteArray> segments;
    for (const QByteArray& plane : planes) {
        QByteArray segment;
        // A header byte n from 0 to 127 announces n + 1 literal bytes, so a run holds at most 128.
        // A plane of 130 bytes becomes 127 plus 128 bytes, then 1 plus 2 bytes: 132 in all.
        for (qsizetype at = 0; at < plane.size(); at += 128) {
            const QByteArray run = plane.mid(at, 128);
            segment.append(char(run.size() - 1));
            segment.append(run);
        }
        if (segment.size() % 2)
            segment.append(char(0x80));  // a no-op header byte keeps segments even
        segments.push_back(segment);
    }
    QByteArray header = testdata::Numbers<uint32_t>({uint32_t(segments.size())});
    // The header is the segment count and 15 offsets of four bytes each, 64 bytes together, so the
    // first segment starts at 64. Two segments of 132 bytes get offsets 64 and 196, and the unused
    // slots stay 0.
    uint32_t offset = 64;
    for (size_t i = 0; i < 15; ++i) {
        header.append(testdata::Numbers<uint32_t>({i < segments.size() ? offset : 0u}));
        if (i < segments.size())
            offset += uint32_t(segments[i].size());
    }
    for (const QByteArray& segment : segments)
        header.append(segment);
    return header;
}

// Writes the file with a meta group of its own syntax; false when the write fails.
inline bool Save(CDicomFile& file, const QString& path)
{
    QByteArray syntax;
    if (const CDicomTag* element = file.FindTag(0x0002, 0x0010))
        syntax = QByteArray(reinterpret_cast<const char*>(element->m_Data.m_pValue),
                            qsizetype(element->m_Data.GetHeldLength()));
    // Removes the padding added for even length, so that the bare UID is passed on. If the file
    // has no syntax element, the string stays empty.
    while (syntax.endsWith('\0') || syntax.endsWith(' '))
        syntax.chop(1);
    file.m_bHasMeta = true;
    file.BuildMetaInformation(syntax.constData(), "1.2.840.10008.5.1.4.1.1.7", "1.2.3.4.5");
    return file.SaveFile(path);
}

} // namespace framefiles
