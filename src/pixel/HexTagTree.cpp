/*
 * Turns a data set into a flat list of nodes, each with its parent's index, its text and its byte
 * range, and finds the node that holds a given byte. AddFrameEntries has to run before Build for
 * native frames to appear; Build then visits the top-level elements, and AddNode recurses into
 * their children and asks Extent for each range. Ranges rest on offsets recorded at reading, so
 * WriteAndReadBack supplies a copy whose offsets match newly written bytes. Nodes point into the
 * data set without owning it, so the tree must be rebuilt or cleared before those elements go
 * away.
 */
#include "pixel/HexTagTree.h"

#include "dicom/DicomConstants.h"
#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/DicomWriterLayout.h"
#include "dicom/EncodedSize.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Frame numbers start at 1 and are stored in 16 bits, so one more entry would wrap to element 0.
constexpr uint32_t kMostFrameEntries = 0xFFFF;

// Saturates instead of wrapping: -4 becomes 0, and anything past 4 GiB becomes 0xFFFFFFFF.
uint32_t ClampToOffset(int64_t value)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 0xFFFFFFFF));
}

QString TagText(uint16_t group, uint16_t element)
{
    return QString::asprintf("(%04X,%04X)", group, element);
}

} // namespace

const QString& CHexTagTree::FrameEntryName()
{
    static const QString name = QStringLiteral("Frame Data");
    return name;
}

bool CHexTagTree::AddFrameEntries(CDicomHeader& header)
{
    // The cast gives null both for absent pixel data and for an element of another class. Refusing
    // existing children leaves fragment items alone and makes a second call harmless, when the
    // buffers have already moved.
    auto* pixelData = dynamic_cast<CDicomTag7FE0*>(header.FindTag(0x7FE0, 0x0010));
    if (!pixelData || !pixelData->m_Children.empty() || header.m_nFrames < 1 ||
        pixelData->GetFrameCount() < 1)
        return false;
    const uint32_t frames = std::min(pixelData->GetFrameCount(), kMostFrameEntries);
    // Summed in 64 bits and clamped per entry. With pixel data at 1000 and frames of 200 bytes,
    // the entries start at 1000, 1200 and 1400.
    uint64_t offset = pixelData->m_nValueOffset;
    pixelData->m_Children.reserve(frames);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        auto* entry = new CDicomTag();
        entry->m_nGroup = 0;
        entry->m_nElement = static_cast<uint16_t>(frame + 1);
        entry->m_strName = FrameEntryName();
        entry->m_VR = pixelData->m_VR;
        const uint32_t size = pixelData->m_FrameSizes[frame];
        entry->AttachValue(0, size, pixelData->m_FrameBuffers[frame]);
        // The entry now holds this buffer; clearing the slot leaves the block with a single owner.
        pixelData->m_FrameBuffers[frame] = nullptr;
        entry->m_pParent = pixelData;
        entry->m_nValueOffset = ClampToOffset(static_cast<int64_t>(offset));
        offset += size;
        pixelData->m_Children.push_back(entry);
    }
    return true;
}

// Both tests are needed: fragment items have the same parent but not group 0.
bool CHexTagTree::IsFrameEntry(const CDicomHeader& header, const CDicomTag& element)
{
    return element.m_nGroup == 0 && element.m_pParent &&
           element.m_pParent == header.FindTag(0x7FE0, 0x0010);
}

HexExtent CHexTagTree::Extent(CDicomHeader& header, CDicomTag& element)
{
    HexExtent extent;
    extent.dataOffset = element.m_nValueOffset;
    if (IsFrameEntry(header, element))
        extent.headerLength = 0;
    else if (dicomlayout::IsItem(element))
        extent.headerLength = 8;
    else {
        // Where the element stands decides its form: group 0002 is always explicit, the
        // contents of a UN sequence never are.
        const bool explicitHere = CEncodedSizer(header).IsExplicitWhereItStands(element);
        extent.headerLength = explicitHere && element.UsesLongLength() ? 12 : 8;
    }
    // Kept signed and unclamped for the undefined-length case below. A data offset of 140 with an
    // 8-byte header gives tag offset 132, and a 2-byte value then ends at 141.
    const int64_t tagOffset = int64_t(extent.dataOffset) - extent.headerLength;
    extent.tagOffset = ClampToOffset(tagOffset);
    const uint32_t length = element.GetLength();
    // The length field is only a marker here, so the end comes from the encoded size counted from
    // the tag: tag offset 1000 and 60 encoded bytes end at 1059.
    if (length == kUndefinedLength) {
        const uint32_t encoded = dicomlayout::IsItem(element) ? header.GetEncodedItemLength(&element)
                                                 : header.GetEncodedTagLength(&element);
        extent.lastByte = ClampToOffset(tagOffset + int64_t(encoded) - 1);
    } else if (length == 0) {
        extent.lastByte = extent.dataOffset;
    } else {
        extent.lastByte = ClampToOffset(int64_t(extent.dataOffset) + length - 1);
    }
    return extent;
}

void CHexTagTree::Build(CDicomHeader& header, size_t thumbnailCount)
{
    m_Nodes.clear();
    const QString characterSet = header.GetSpecificCharacterSet();
    for (CDicomTag* element : header.m_Tags)
        if (element)
            AddNode(header, *element, -1, characterSet, thumbnailCount);
}

void CHexTagTree::AddNode(CDicomHeader& header, CDicomTag& element, int parent,
                          const QString& characterSet, size_t thumbnailCount)
{
    HexTagNode node;
    node.element = &element;
    node.parent = parent;
    node.characterSet = characterSet;
    node.extent = Extent(header, element);
    const CDicomTag* pixelData = header.FindTag(0x7FE0, 0x0010);
    if (IsFrameEntry(header, element)) {
        node.text = QString::asprintf("Frame %04d", element.m_nElement);
    } else if (dicomlayout::IsItem(element)) {
        node.text = TagText(kItemGroup, kItem) + QStringLiteral("  SQ Item");
        if (pixelData && element.m_pParent == pixelData) {
            const auto& siblings = pixelData->m_Children;
            // The position among the fragments is the frame number. Item 0 holds the offset table
            // and keeps its item text, as do items beyond the number of previews.
            const size_t k = size_t(std::find(siblings.begin(), siblings.end(), &element) - siblings.begin());
            if (k >= 1 && k < siblings.size() && k <= thumbnailCount)
                node.text = QString::asprintf("Frame %04d", int(k));
        }
    } else {
        node.text = TagText(element.m_nGroup, element.m_nElement) + QStringLiteral("  ") + element.GetName();
    }
    m_Nodes.push_back(std::move(node));
    // An index, not a reference, is kept because the recursion below appends to the vector and may
    // move its nodes.
    const int index = int(m_Nodes.size()) - 1;

    // A character set declared inside this element applies to all its children, wherever it stands
    // among them, so it is looked up before any child is added. The element's own node keeps the
    // inherited one.
    QString childSet = characterSet;
    for (const CDicomTag* child : element.m_Children)
        if (child && child->m_nGroup == 0x0008 && child->m_nElement == 0x0005) {
            childSet = child->FormatTagValue(QString());
            break;
        }
    for (CDicomTag* child : element.m_Children)
        if (child)
            AddNode(header, *child, index, childSet, thumbnailCount);
}

int CHexTagTree::FindOutermost(uint32_t byte) const
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].extent.Contains(byte))
            return int(i);
    return -1;
}

bool WriteAndReadBack(CDicomFile& source, CDicomFile& copy, uint8_t*& bytes, uint32_t& size)
{
    // Cleared first, so that every failure leaves the caller with nothing to free.
    bytes = nullptr;
    size = 0;
    uint8_t* written = nullptr;
    uint64_t writtenSize = 0;
    if (!source.SaveToMemory(written, writtenSize))
        return false;
    // The stream reads directly from the written block, so it is closed before the block can be
    // freed. Empty output is refused, as is a size that does not fit the 32-bit result.
    std::FILE* stream = writtenSize > 0 && writtenSize <= 0xFFFFFFFFu
                            ? fmemopen(written, writtenSize, "rb")
                            : nullptr;
    const bool read = stream && copy.ReadFile(stream, true);
    if (stream)
        std::fclose(stream);
    if (!read) {
        std::free(written);
        return false;
    }
    // A memory stream carries no file name, so the copy takes over the source's path.
    copy.SetFilePath(source.GetFilePath());
    bytes = written;
    size = static_cast<uint32_t>(writtenSize);
    return true;
}
