#pragma once
// The element tree of the hexadecimal viewers, without widgets: one node per element in tree
// order (a node before its children), each with its text, the character set that applies to
// it and the byte range it takes in the file shown. The viewers draw it as a tree and map
// bytes to elements through it; dicom-probe prints it.
//
// Byte range of an element (all offsets from the start of the file):
//   D  data offset: the value offset the reader recorded;
//   H  header length: 8; 12 for the long-length form in explicit VR; 8 for an item; 0 for a
//      frame entry;
//   T  tag offset: D - H;
//   E  last byte: T + encoded length - 1 for an undefined length, D for length 0, else
//      D + length - 1.
#include <QString>
#include <cstdint>
#include <vector>

class CDicomFile;
class CDicomHeader;
class CDicomTag;

struct HexExtent {
    uint32_t tagOffset = 0;
    uint32_t dataOffset = 0;
    uint32_t headerLength = 0;
    uint32_t lastByte = 0;
    bool Contains(uint32_t byte) const { return byte >= tagOffset && byte <= lastByte; }
};

struct HexTagNode {
    CDicomTag* element = nullptr; // not owned: lives in the data set the tree was built from
    int parent = -1;              // index of the parent node, -1 for a top-level element
    QString text;
    QString characterSet;
    HexExtent extent;
};

class CHexTagTree {
public:
    // The name of the frame entries under native pixel data.
    static const QString& FrameEntryName();

    // Gives native top-level pixel data one child per frame held (group 0, element = frame
    // number from 1, name "Frame Data", the pixel data's VR, the frame's bytes as value, data
    // offset = the pixel data's plus the sizes of the frames before it). Only when the pixel
    // data has no children, the data set has a frame and the element holds a frame buffer.
    // The frame buffers move into the children (the pixel data keeps their sizes), so a large
    // file is not held twice; frame images must therefore be made before. At most 65535
    // entries (the element number). True when entries were added.
    static bool AddFrameEntries(CDicomHeader& header);
    // Whether the element is such a frame entry: group 0 below the data set's first pixel data.
    static bool IsFrameEntry(const CDicomHeader& header, const CDicomTag& element);
    static HexExtent Extent(CDicomHeader& header, CDicomTag& element);

    // Rebuilds the nodes of every top-level element of the data set. thumbnailCount: the
    // number of frame previews there are, which names fragment items "Frame %04d".
    void Build(CDicomHeader& header, size_t thumbnailCount);
    void Clear() { m_Nodes.clear(); }
    const std::vector<HexTagNode>& Nodes() const { return m_Nodes; }
    // The first node in tree order whose range holds the byte (the outermost element holding
    // it), or -1.
    int FindOutermost(uint32_t byte) const;

private:
    void AddNode(CDicomHeader& header, CDicomTag& element, int parent,
                 const QString& characterSet, size_t thumbnailCount);

    std::vector<HexTagNode> m_Nodes;
};

// Writes the file as saving writes it into a new malloc'd block (bytes, size; the caller frees
// it) and reads that block back into copy, whose offsets are then those of the bytes. False,
// with no block, when writing fails, the stream passes 4 GiB or it does not read back.
bool WriteAndReadBack(CDicomFile& source, CDicomFile& copy, uint8_t*& bytes, uint32_t& size);
