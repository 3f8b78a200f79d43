#pragma once
// The display order of a series' frames, its apply-to-range, its stacks and its reformatting
// cut lines.
#include "series/LineSegment.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDicomFrame;

struct FrameListEntry {
    CDicomFrame* frame = nullptr;
    bool enabled = true;  // always true in this program
    int32_t index = 0;    // the frame's position when the list was built
};

// Which frame is shown at each display index, and the range whole-series commands act on.
class CFrameList {
public:
    // One entry per frame in load order, shown in that order; the range spans all of them.
    void Build(const std::vector<CDicomFrame*>& frames);
    void Clear();
    // Reverses the display order (two or more entries).
    void Reverse();
    // The frame of the i-th enabled entry in display order, null when there are fewer.
    CDicomFrame* GetEnabledFrame(int i) const;
    int GetEnabledCount() const;

    std::vector<FrameListEntry> m_Entries;
    std::vector<int32_t> m_DisplayOrder;  // element k: the entry shown at display index k
    int32_t m_nRangeFirst = 0;            // inclusive display indices
    int32_t m_nRangeLast = 0;

private:
    bool AllEnabled() const;
    // Set by Build: every entry enabled, one display index per entry (the lookups are direct).
    bool m_bAllEnabled = true;
};

// Display indices first..last, inclusive.
struct StackRange {
    int32_t first = 0;
    int32_t last = 0;
    friend bool operator==(const StackRange&, const StackRange&) = default;
};

// A series' coronal or sagittal cut lines, one per image row or column.
class LineSegmentList {
public:
    void Clear();
    void Append(std::unique_ptr<CLineSegment> segment);
    int GetCount() const { return int(m_Segments.size()); }
    CLineSegment* GetAt(int index) const;

    std::vector<std::unique_ptr<CLineSegment>> m_Segments;
    int64_t m_nLastIndex = -1;
};
