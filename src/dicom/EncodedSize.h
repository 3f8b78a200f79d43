#pragma once
// How many bytes the writer (CDicomWriter) produces for an element, an item, a sequence or
// encapsulated pixel data, in a given VR form. Sizes are 64-bit: a sum over a large tree may
// pass what a 32-bit length field holds, and the writer then refuses the data set.
#include "dicom/DicomWriterLayout.h"

#include <cstdint>

class CDicomHeader;
class CDicomTag;

class CEncodedSizer {
public:
    explicit CEncodedSizer(const CDicomHeader& header) : m_Header(header), m_Syntax(header) {}

    uint64_t Element(const CDicomTag& element, bool explicitVR) const;
    // 8, the item's elements, and 8 for the delimiter of an undefined-length item.
    uint64_t Item(const CDicomTag& item, bool explicitVR) const;
    // Item's size, after a defined-length item has taken the size of its elements as its
    // 32-bit length.
    uint64_t StoreItemLength(CDicomTag& item, bool explicitVR) const;
    // Header, children (the items of a UN sequence counted in implicit VR), and the delimiter of
    // an undefined-length sequence.
    uint64_t Sequence(const CDicomTag& sequence, bool explicitVR) const;
    // What a sequence holds: the sum over its children as written.
    uint64_t SequenceContents(const CDicomTag& sequence, bool explicitVR) const;
    // Header, every fragment item and the sequence delimiter.
    uint64_t Fragments(const CDicomTag& pixelData, bool explicitVR) const;
    // Whether an element is written in explicit VR where it stands: group 0002 at the top level
    // always; below a UN sequence never; elsewhere as the data set says.
    bool IsExplicitWhereItStands(const CDicomTag& element) const;

private:
    const CDicomHeader& m_Header;
    dicomlayout::CSyntaxQuestion m_Syntax;
};
