#pragma once
// Shared by the pixel-data encoder tests: data sets with an image pixel module, frame images,
// the fragments and offset table of an encoded element, a snapshot that tells whether a data
// set changed, and decoding an encoded element back through the file's own decoders.
#include "FrameFileBuilder.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/MCImage.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace encodertest {

using framefiles::ImageLayout;

// A stream an encoder wrote (malloc'd, freed with the stream).
struct EncodedStream {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    ~EncodedStream() { std::free(data); }
    QByteArray Bytes() const { return QByteArray(reinterpret_cast<const char*>(data), qsizetype(length)); }
};

// The frame images of a test, owned, with the pointer array the encoders take.
class FrameImages {
public:
    MCImage* Add(MCImage image)
    {
        m_Owned.push_back(std::make_unique<MCImage>(image));
        m_Pointers.push_back(m_Owned.back().get());
        return m_Pointers.back();
    }
    void AddNull() { m_Pointers.push_back(nullptr); }
    MCImage* const* Data() const { return m_Pointers.data(); }
    MCImage* operator[](size_t i) const { return m_Pointers[i]; }

private:
    std::vector<std::unique_ptr<MCImage>> m_Owned;
    std::vector<MCImage*> m_Pointers;
};

inline MCImage Grey8(int width, int height, const std::vector<uint8_t>& bytes)
{
    return MCImage(bytes.data(), width, height, 8, false, 0, 255, 128, 256);
}

inline MCImage Grey16(int width, int height, const std::vector<int>& values, bool isSigned = false)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto word = uint16_t(values[i]);
        std::memcpy(bytes.data() + i * 2, &word, 2);
    }
    return MCImage(bytes.data(), width, height, 16, isSigned, 0, 4095, 2048, 4096);
}

// A 4 x 2 palette picture: its indices and the colours of its four table entries.
struct PalettePicture {
    std::vector<uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};
    std::vector<std::vector<uint8_t>> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};

    MCImage Image() const
    {
        MCImage image(indices.data(), 4, 2, 8, false, 0, 255, 128, 256);
        uint8_t* table = MCImage::GetBufferTable(image.m_pBuffer);
        for (size_t i = 0; i < colours.size(); ++i)
            std::memcpy(table + i * 4, colours[i].data(), 3);
        return image;
    }
    // R, G, B of every pixel.
    std::vector<int> Rgb() const
    {
        std::vector<int> rgb;
        for (uint8_t index : indices)
            rgb.insert(rgb.end(), colours[index].begin(), colours[index].end());
        return rgb;
    }
};

inline MCImage Rgb24(int width, int height, const std::vector<uint8_t>& bytes)
{
    return MCImage(bytes.data(), width, height, 24, false, 0, 0, 0, 0);
}

// A reproducible pattern: smooth ramps with a little noise, so that every codec has work.
inline std::vector<int> Pattern(int width, int height, int maximum, uint32_t seed)
{
    std::vector<int> values(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int smooth = (x * 7 + y * 13) * maximum / (7 * width + 13 * height);
            values[size_t(y) * width + x] = std::min(maximum, smooth + int(seed >> 29));
        }
    }
    return values;
}

inline std::vector<uint8_t> BytePattern(int width, int height, int channels, uint32_t seed)
{
    std::vector<int> values = Pattern(width * channels, height, 255, seed);
    return std::vector<uint8_t>(values.begin(), values.end());
}

inline std::unique_ptr<CDicomFile> MakeDataSet(const ImageLayout& layout, std::vector<CDicomTag*> extra = {})
{
    return framefiles::MakeFile(layout, std::move(extra));
}

// The value of item i of the element (0 is the offset table) as bytes.
inline QByteArray Item(const CDicomTag* element, uint32_t index)
{
    const CDicomTag* item = element->GetChild(index);
    if (!item || !item->m_Data.m_pValue)
        return {};
    return QByteArray(reinterpret_cast<const char*>(item->m_Data.m_pValue), qsizetype(item->m_Data.GetLength()));
}

inline std::vector<uint32_t> OffsetTable(const CDicomTag* element)
{
    const QByteArray table = Item(element, 0);
    std::vector<uint32_t> offsets(size_t(table.size()) / 4);
    std::memcpy(offsets.data(), table.constData(), offsets.size() * 4);
    return offsets;
}

// The shape every encoded element has: VR OB, undefined length, the offset table, one even-length
// fragment per frame, and offsets that add up the fragments before each frame.
inline void ExpectEncapsulated(const CDicomTag7FE0* element, uint32_t frames)
{
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_nGroup, 0x7FE0);
    EXPECT_EQ(element->m_nElement, 0x0010);
    EXPECT_EQ(element->GetTagVR(), QStringLiteral("OB"));
    EXPECT_EQ(element->m_Data.m_nLongLength, 0xFFFFFFFFu);
    ASSERT_EQ(element->m_Children.size(), size_t(frames) + 1);
    const std::vector<uint32_t> offsets = OffsetTable(element);
    ASSERT_EQ(offsets.size(), size_t(frames));
    uint32_t expected = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        const CDicomTag* fragment = element->GetChild(i + 1);
        EXPECT_EQ(fragment->m_nGroup, 0xFFFE);
        EXPECT_EQ(fragment->m_nElement, 0xE000);
        EXPECT_GT(fragment->m_Data.GetLength(), 0u) << "frame " << i;
        EXPECT_EQ(fragment->m_Data.GetLength() % 2, 0u) << "frame " << i;
        EXPECT_EQ(offsets[i], expected) << "frame " << i;
        expected += fragment->m_Data.GetLength() + 8;
    }
}

inline int UShort(const CDicomHeader& dataSet, uint16_t group, uint16_t element)
{
    const CDicomTag* tag = dataSet.FindTag(group, element);
    if (!tag || tag->m_Data.GetHeldLength() < 2)
        return -1;
    uint16_t value = 0;
    std::memcpy(&value, tag->m_Data.m_pValue, 2);
    return value;
}

// The value bytes as stored (padding included); "<absent>" when the element is missing.
inline QByteArray Stored(const CDicomHeader& dataSet, uint16_t group, uint16_t element)
{
    const CDicomTag* tag = dataSet.FindTag(group, element);
    if (!tag)
        return "<absent>";
    return QByteArray(reinterpret_cast<const char*>(tag->m_Data.m_pValue), qsizetype(tag->m_Data.GetHeldLength()));
}

// Deep copies of every element, to tell afterwards whether a data set changed at all.
class DataSetSnapshot {
public:
    explicit DataSetSnapshot(const CDicomHeader& dataSet)
    {
        for (const CDicomTag* tag : dataSet.m_Tags)
            m_Copies.push_back(std::make_unique<CDicomTag>(*tag));
    }
    bool Matches(const CDicomHeader& dataSet) const
    {
        if (dataSet.m_Tags.size() != m_Copies.size())
            return false;
        for (size_t i = 0; i < m_Copies.size(); ++i)
            if (!CDicomTag::IsEqual(m_Copies[i].get(), dataSet.m_Tags[i]))
                return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<CDicomTag>> m_Copies;
};

// Attaches the element to the file (which takes it over) and decodes the frame through the
// file's own decoder for its transfer syntax; null when it does not decode.
inline MCImage* DecodeThroughFile(CDicomFile& file, CDicomTag7FE0* element, uint32_t frame)
{
    if (element && !file.AttachTag(element))
        return nullptr;
    return file.GetFrameImage(frame);
}

// Whether two images hold the same bytes (header, table and pixels).
inline bool SameImage(const MCImage& a, const MCImage& b)
{
    const int64_t size = MCImage::GetBufferSize(a.m_pBuffer);
    return size == MCImage::GetBufferSize(b.m_pBuffer) && a.m_pBuffer && b.m_pBuffer
           && std::memcmp(a.m_pBuffer, b.m_pBuffer, size_t(size)) == 0;
}

// The samples of an 8- or 16-bit image, or the bytes of a colour image, as integers.
inline std::vector<int> Samples(const MCImage* image)
{
    std::vector<int> values;
    if (!image || !image->m_pBuffer)
        return values;
    const ImageBuffer* buffer = image->m_pBuffer;
    const uint64_t pixels = uint64_t(buffer->width) * uint64_t(buffer->height);
    const uint8_t* data = MCImage::GetBufferPixels(buffer);
    if (buffer->bits == 16) {
        for (uint64_t i = 0; i < pixels; ++i) {
            uint16_t word = 0;
            std::memcpy(&word, data + i * 2, 2);
            values.push_back(buffer->isSigned ? int(int16_t(word)) : int(word));
        }
    } else {
        const uint64_t count = pixels * (buffer->bits / 8);
        values.assign(data, data + count);
    }
    return values;
}

// Peak signal-to-noise ratio of b against a for samples of the given peak value.
inline double Psnr(const std::vector<int>& a, const std::vector<int>& b, double peak)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    if (sum == 0)
        return 1000;
    return 10.0 * std::log10(peak * peak / (sum / double(a.size())));
}

// One test frame per frame of the layout with its original samples: R, G, B bytes for three or
// more samples, bytes for 8 bits, else 16-bit values up to maximum (shifted to centre on 0 when the
// layout is signed). Each frame has its own pattern.
struct PatternFrames {
    FrameImages images;
    std::vector<std::vector<int>> originals;
};

inline PatternFrames MakePatternFrames(const ImageLayout& layout, int maximum, uint32_t seed)
{
    PatternFrames frames;
    const int width = layout.columns;
    const int height = layout.rows;
    for (uint32_t f = 0; f < layout.frames; ++f) {
        if (layout.samples >= 3) {
            std::vector<uint8_t> bytes = BytePattern(width, height, 3, seed + f);
            frames.originals.emplace_back(bytes.begin(), bytes.end());
            frames.images.Add(Rgb24(width, height, bytes));
        } else if (layout.bitsAllocated == 8) {
            std::vector<int> values = Pattern(width, height, 255, seed + f);
            frames.originals.push_back(values);
            frames.images.Add(Grey8(width, height, std::vector<uint8_t>(values.begin(), values.end())));
        } else {
            std::vector<int> values = Pattern(width, height, maximum, seed + f);
            if (layout.pixelRepresentation)
                for (int& v : values)
                    v -= maximum / 2;
            frames.originals.push_back(values);
            frames.images.Add(Grey16(width, height, values, layout.pixelRepresentation != 0));
        }
    }
    return frames;
}

// Attaches the element to the file and decodes every frame through the file's own decoder:
// the originals exactly (minimumPsnr 0) or within the bound for samples of the peak value.
inline void ExpectFramesDecode(CDicomFile& file, CDicomTag7FE0* element,
                               const std::vector<std::vector<int>>& originals, double minimumPsnr = 0,
                               double peak = 255)
{
    ASSERT_TRUE(file.AttachTag(element));
    for (uint32_t f = 0; f < originals.size(); ++f) {
        const std::vector<int> decoded = Samples(file.GetFrameImage(f));
        if (minimumPsnr == 0)
            EXPECT_EQ(decoded, originals[f]) << "frame " << f;
        else
            EXPECT_GE(Psnr(originals[f], decoded, peak), minimumPsnr) << "frame " << f;
    }
}

// An encoder run that must fail: null, and the data set exactly as it was.
template <typename Encode>
void ExpectRefused(CDicomFile& file, const FrameImages& images, Encode encode)
{
    const DataSetSnapshot before(file);
    EXPECT_EQ(encode(&file, images.Data()), nullptr);
    EXPECT_TRUE(before.Matches(file));
}

// Two frames for a failure case, the second missing when asked.
inline FrameImages TwoFrames(MCImage first, MCImage second, bool secondMissing)
{
    FrameImages images;
    images.Add(first);
    if (secondMissing)
        images.AddNull();
    else
        images.Add(second);
    return images;
}

// The data set of a round-trip case: 19 x 11 pixels, three frames.
struct DataSetCase {
    uint16_t bitsAllocated;
    uint16_t bitsStored;
    uint16_t representation;
    uint16_t samples;
    const char* photometric;
    const char* syntax;

    ImageLayout LayoutOf() const
    {
        return {.columns = 19, .rows = 11, .bitsAllocated = bitsAllocated, .bitsStored = bitsStored,
                .pixelRepresentation = representation, .samples = samples, .photometric = photometric,
                .frames = 3, .syntax = syntax};
    }
    // The largest 16-bit test value, and the peak the PSNR of the frames is taken against.
    int Maximum() const { return (1 << std::min<int>(bitsStored, 15)) - 1; }
    double Peak() const { return samples >= 3 || bitsAllocated == 8 ? 255 : Maximum(); }
};

// Encodes pattern frames of the case's data set with encode (data set, images), checks the
// element's shape and that the frame images are as they were (encoders read them from several
// threads and convert copies), lets check look at the data set afterwards, and decodes every
// frame back: exactly, or within minimumPsnr.
template <typename Encode, typename Check>
void ExpectRoundTrip(const DataSetCase& input, double minimumPsnr, Encode encode, Check check)
{
    const ImageLayout layout = input.LayoutOf();
    auto file = MakeDataSet(layout);
    PatternFrames frames = MakePatternFrames(layout, input.Maximum(), 40);
    std::vector<MCImage> before;
    for (uint32_t f = 0; f < layout.frames; ++f)
        before.push_back(*frames.images[f]);
    CDicomTag7FE0* element = encode(file.get(), frames.images.Data());
    ExpectEncapsulated(element, layout.frames);
    for (uint32_t f = 0; f < layout.frames; ++f)
        EXPECT_TRUE(SameImage(before[f], *frames.images[f])) << "frame image " << f << " changed";
    check(*file);
    ExpectFramesDecode(*file, element, frames.originals, minimumPsnr, input.Peak());
}

} // namespace encodertest
