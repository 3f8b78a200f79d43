/*
 * Checks the pixel data element, which can hold its value in three ways: as separate frame
 * buffers, as one plain value, or as encapsulated fragments stored as children. Frames are
 * malloc'd blocks that pass into the element's ownership through SetFrame, so no test frees them.
 * The copy tests cover each form, through the copy constructor and through CopyFrom, and check
 * that the copy shares no memory with its source.
 */
#include "dicom/DicomTag7FE0.h"

#include "dicom/DicomDictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A malloc'd frame of the given size filled with one byte value.
uint8_t* MakeFrame(uint32_t size, uint8_t fill)
{
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    std::memset(buffer, fill, size);
    return buffer;
}

// A missing frame gives an empty string, so two missing frames would compare as equal. The tests
// therefore check the frame count as well.
std::string FrameBytes(const CDicomTag7FE0& pixels, uint32_t index)
{
    const uint8_t* data = pixels.GetFrameData(index);
    return data ? std::string(reinterpret_cast<const char*>(data), pixels.GetFrameSize(index))
                : std::string();
}

std::unique_ptr<CDicomTag7FE0> MakePixels(uint32_t frames, uint32_t size)
{
    auto pixels = std::make_unique<CDicomTag7FE0>(0x7FE0, 0x0010);
    // Frame i is filled with i + 1, which makes the frames differ from each other.
    for (uint32_t i = 0; i < frames; ++i)
        pixels->SetFrame(i, MakeFrame(size, uint8_t(i + 1)), size);
    // Records only the total length, with no bytes behind it: three frames of 16 bytes give 48.
    // The bytes themselves stay in the frame buffers.
    pixels->AttachValue(0, frames * size, nullptr);
    return pixels;
}

} // namespace

TEST(DicomTag7FE0, TakesTheDictionaryEntry)
{
    CDicomTag7FE0 pixels(0x7FE0, 0x0010);
    EXPECT_EQ(pixels.GetName(), LookupTagName(0x7FE0, 0x0010));
    EXPECT_EQ(pixels.GetTagVR(), LookupTagVR(0x7FE0, 0x0010));
    EXPECT_EQ(pixels.GetFrameCount(), 0u);
    EXPECT_EQ(pixels.GetLength(), 0u);
}

TEST(DicomTag7FE0, SetFrameReplacesOrAppends)
{
    CDicomTag7FE0 pixels(0x7FE0, 0x0010);
    pixels.SetFrame(0, MakeFrame(4, 'b'), 4);
    EXPECT_EQ(pixels.GetFrameCount(), 1u);
    pixels.SetFrame(1, MakeFrame(6, 'c'), 6);
    EXPECT_EQ(pixels.GetFrameCount(), 2u);
    pixels.SetFrame(0, MakeFrame(2, 'd'), 2); // the old buffer is freed (the leak check sees it)
    EXPECT_EQ(pixels.GetFrameCount(), 2u);
    EXPECT_EQ(FrameBytes(pixels, 0), "dd");
    EXPECT_EQ(pixels.GetFrameData(2), nullptr);
    EXPECT_EQ(pixels.GetFrameSize(2), 0u);
    // An index past the end appends and leaves no gap: with two frames held, index 7 becomes frame
    // 2 and the count goes to 3.
    pixels.SetFrame(7, MakeFrame(3, 'e'), 3);
    EXPECT_EQ(pixels.GetFrameCount(), 3u);
    EXPECT_EQ(FrameBytes(pixels, 1), "cccccc");
    EXPECT_EQ(FrameBytes(pixels, 2), "eee");
    // Buffers and sizes are parallel lists, so each change must touch both.
    EXPECT_EQ(pixels.m_FrameSizes.size(), pixels.m_FrameBuffers.size());

    // Setting the buffer a frame already holds keeps it (only the size changes).
    uint8_t* held = pixels.GetFrameData(2);
    // The new pointer equals the held one. Freeing the old buffer first, as for a normal
    // replacement, would leave the frame pointing to freed memory.
    pixels.SetFrame(2, held, 2);
    EXPECT_EQ(FrameBytes(pixels, 2), "ee");
}

TEST(DicomTag7FE0, CopyOwnsItsFrames)
{
    auto source = MakePixels(3, 16);
    CDicomTag7FE0 copy(*source);
    ASSERT_EQ(copy.GetFrameCount(), 3u);
    EXPECT_EQ(copy.GetLength(), 48u);
    EXPECT_EQ(copy.m_Data.m_pValue, nullptr);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_NE(copy.GetFrameData(i), source->GetFrameData(i));
        EXPECT_EQ(FrameBytes(copy, i), FrameBytes(*source, i));
    }
    // Saved before the source is destroyed, since the comparison after that can no longer read it.
    // It shows that the copy does not depend on the source's buffers.
    std::string second = FrameBytes(*source, 1);
    source.reset();
    EXPECT_EQ(FrameBytes(copy, 1), second);
}

TEST(DicomTag7FE0, CopyFromReplacesFrames)
{
    auto target = MakePixels(2, 8);
    CDicomTag* asElement = target.get();
    auto source = MakePixels(1, 4);
    // Two frames of 8 bytes are replaced by one of 4. If CopyFrom were not virtual, the call
    // through CDicomTag would copy the element and leave the old frames in place.
    asElement->CopyFrom(*source); // through the base class: the frames come along
    ASSERT_EQ(target->GetFrameCount(), 1u);
    EXPECT_EQ(FrameBytes(*target, 0), std::string(4, '\x01'));
    // Copying onto itself must not clear the frames first, as they are also the source.
    target->CopyFrom(*target);
    EXPECT_EQ(target->GetFrameCount(), 1u);
}

TEST(DicomTag7FE0, CopyOfAPlainElementHasNoFrames)
{
    std::string value(100, '\x7F');
    CDicomTag plain(0x7FE0, 0x0010, uint32_t(value.size()), reinterpret_cast<const uint8_t*>(value.data()));
    auto pixels = MakePixels(2, 4);
    // The plain element has its 100 bytes in one value and no frames, so the two old frames must
    // go; otherwise the element would hold two different versions of its pixels.
    pixels->CopyFrom(plain);
    EXPECT_EQ(pixels->GetFrameCount(), 0u);
    EXPECT_EQ(pixels->GetLength(), 100u);
    ASSERT_NE(pixels->m_Data.m_pValue, nullptr);
    EXPECT_EQ(std::memcmp(pixels->m_Data.m_pValue, value.data(), 100), 0);
}

TEST(DicomTag7FE0, EncapsulatedFragmentsAreChildren)
{
    CDicomTag7FE0 pixels(0x7FE0, 0x0010);
    // The length 0xFFFFFFFF marks an undefined length, as used for encapsulated pixel data: the
    // size follows from the child items.
    pixels.AttachValue(0, 0xFFFFFFFF, nullptr);
    // The first item is the offset table, empty here, and the fragment comes second. That is why
    // the fragment is child 1 below.
    pixels.AppendChild(new CDicomTag(0xFFFE, 0xE000));
    const uint8_t fragment[] = {0xFF, 0xD8, 0xFF, 0xD9};
    pixels.AppendChild(new CDicomTag(0xFFFE, 0xE000, 4, fragment));
    CDicomTag7FE0 copy(pixels);
    EXPECT_TRUE(CDicomTag::IsEqual(&copy, &pixels));
    EXPECT_EQ(copy.GetLength(), 0xFFFFFFFFu);
    // The copied fragment must point to its new owner; a pointer to the source would dangle once
    // the source is gone.
    EXPECT_EQ(copy.GetChild(1)->m_pParent, &copy);
    EXPECT_EQ(copy.FormatTagValue(QString()), pixels.FormatTagValue(QString()));
}
