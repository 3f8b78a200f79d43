/*
 * Walks the flat node list once and compares each entry with the raw bytes and with its neighbours
 * in the list. It relies on depth-first order: a node's descendants follow it directly, so the
 * next sibling and the first child are found by index. A failed ASSERT leaves only this helper,
 * and the calling test runs on.
 */
#include "HexTreeChecks.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "pixel/HexTagTree.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kUndefined = 0xFFFFFFFF;

uint16_t Read16(const QByteArray& bytes, uint32_t at, bool bigEndian)
{
    // The casts stop a signed char from sign-extending: bytes 08 00 give 0x0008 little-endian and
    // 0x0800 big-endian.
    const auto b0 = uint8_t(bytes[int(at)]);
    const auto b1 = uint8_t(bytes[int(at) + 1]);
    return bigEndian ? uint16_t(b0 << 8 | b1) : uint16_t(b1 << 8 | b0);
}

} // namespace

void ExpectTreeDescribesBytes(const CHexTagTree& tree, CDicomHeader& dataSet, const QByteArray& bytes)
{
    const auto& nodes = tree.Nodes();
    ASSERT_FALSE(nodes.empty());
    const uint32_t size = uint32_t(bytes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const HexTagNode& node = nodes[i];
        const CDicomTag& element = *node.element;
        const HexExtent& extent = node.extent;
        SCOPED_TRACE(node.text.toStdString() + " at " + std::to_string(extent.tagOffset));
        ASSERT_LE(extent.lastByte, size - 1);
        if (CHexTagTree::IsFrameEntry(dataSet, element)) {
            EXPECT_EQ(extent.tagOffset, extent.dataOffset);
        } else {
            ASSERT_LE(extent.tagOffset + 4, size);
            // Group 0002, the file meta information, is little-endian even when the data set is
            // big-endian.
            const bool bigEndian = !dataSet.m_bLittleEndian && element.m_nGroup != 0x0002;
            EXPECT_EQ(Read16(bytes, extent.tagOffset, bigEndian), element.m_nGroup);
            EXPECT_EQ(Read16(bytes, extent.tagOffset + 2, bigEndian), element.m_nElement);
        }
        // The next node with the same parent starts right after this one.
        size_t next = i + 1;
        // Descendants of node i have a parent index of i or more, a sibling's is smaller.
        while (next < nodes.size() && nodes[next].parent >= int(i))
            ++next;
        const bool empty = element.GetLength() == 0;
        if (next < nodes.size() && nodes[next].parent == node.parent) {
            EXPECT_EQ(nodes[next].extent.tagOffset, empty ? extent.lastByte : extent.lastByte + 1);
        } else if (node.parent >= 0) {
            // The last child: its parent ends with it, or with the parent's delimiter.
            const HexTagNode& parent = nodes[size_t(node.parent)];
            // The delimiter is 8 bytes: a 4-byte tag and a 4-byte length.
            const bool undefined = parent.element->GetLength() == kUndefined;
            EXPECT_EQ(parent.extent.lastByte, extent.lastByte + (undefined ? 8 : 0));
        } else {
            EXPECT_EQ(extent.lastByte + 1, size);
        }
        // The first child starts at its parent's data.
        if (i + 1 < nodes.size() && nodes[i + 1].parent == int(i)) {
            EXPECT_EQ(nodes[i + 1].extent.tagOffset, extent.dataOffset);
        }
    }
}
