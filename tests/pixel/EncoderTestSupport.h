#pragma once
// Shared by the pixel-data encoder tests: data sets with an image pixel module, frame images,
// the fragments and offset table of an encoded element, a snapshot that tells whether a data
// set changed, and decoding an encoded element back through the file's own decoders.
#include "FrameFileBuilder.h"

#include "dicom/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/MCImage.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace encodertest {

using framefiles::ImageSpec;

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

inline std::unique_ptr<CDicomFile> MakeDataSet(const ImageSpec& spec, std::vector<CDicomTag*> extra = {})
{
    return framefiles::MakeFile(spec, std::move(extra));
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

} // namespace encodertest
