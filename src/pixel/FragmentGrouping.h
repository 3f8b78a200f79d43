#pragma once
// Which fragments of encapsulated pixel data make up each frame. Item 0 of the pixel-data
// element is the basic offset table; the fragments follow. A frame may span several fragments:
// a single frame takes all of them; several frames are grouped by the offset table when it
// names every frame's first fragment, else by the end-of-image marker (FF D9, shared by JPEG
// and JPEG 2000 code streams) that ends each frame's last fragment, else one fragment a frame.
#include <cstdint>
#include <cstdlib>
#include <vector>

class CDicomTag;

// The fragments of one frame: child indices of the pixel-data element, first..last inclusive.
struct FragmentRange {
    uint32_t first = 0;
    uint32_t last = 0;
};

class CFragmentGrouping {
public:
    // The fragment range of every frame that has one (at most frameCount, in frame order;
    // fewer when the element holds fewer fragments than frames). Empty for a null element or
    // one without fragments.
    static std::vector<FragmentRange> Group(const CDicomTag* pixelData, uint32_t frameCount);

    // The fragment range of one frame; false when the frame has none.
    static bool FindFrame(const CDicomTag* pixelData, uint32_t frameCount, uint32_t frame,
                          FragmentRange& range);

private:
    static bool GroupByOffsetTable(const CDicomTag* pixelData, uint32_t frameCount,
                                   std::vector<FragmentRange>& frames);
    static bool GroupByEndMarkers(const CDicomTag* pixelData, uint32_t frameCount,
                                  std::vector<FragmentRange>& frames);
};

// The encoded bytes of one frame: the fragment's own bytes when the frame has one fragment
// (no copy; valid while the element is unchanged), else the fragments joined into a buffer
// of its own.
class CFrameStream {
public:
    CFrameStream() = default;
    ~CFrameStream() { std::free(m_pJoined); }
    CFrameStream(const CFrameStream&) = delete;
    CFrameStream& operator=(const CFrameStream&) = delete;

    // Takes the bytes of the fragments in the range; false when a fragment in it has no value
    // or the joined buffer cannot be allocated (the stream is then empty).
    bool Assign(const CDicomTag* pixelData, const FragmentRange& range);

    const uint8_t* Data() const { return m_pData; }
    uint64_t Size() const { return m_nSize; }
    bool IsEmpty() const { return m_nSize == 0; }

private:
    void Clear();

    const uint8_t* m_pData = nullptr;
    uint64_t m_nSize = 0;
    uint8_t* m_pJoined = nullptr;  // owned, malloc'd, when several fragments were joined
};
