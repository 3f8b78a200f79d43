#pragma once
// The top-level elements of a data set: owned CDicomTag pointers in ascending (group, element)
// order (the reader appends in stream order and relies on the stream's order). The ordered
// operations that keep that invariant are members of CDicomHeader.
#include "dicom/PixelModule.h"

#include <cstdint>
#include <vector>

class CDicomTag;

class CTagArray : public CPixelModule {
public:
    CTagArray() = default;
    // Deletes every element (each deletes its subtree).
    ~CTagArray() override;

    uint32_t GetTagCount() const { return static_cast<uint32_t>(m_Tags.size()); }
    // The element at the index, null past the end.
    CDicomTag* GetTagAt(uint32_t index) const;
    // Deletes every element and empties the vector.
    void DeleteAllTags();
    // Deletes the elements from the index to the end.
    void DeleteTagsFrom(uint32_t index);

    std::vector<CDicomTag*> m_Tags;  // owned
};
