/*
 * Maps display positions to frames by way of entry indices, and keeps cut lines in a separate
 * list. Build fills entries and display order together; Reverse then touches only the order, so
 * entries keep their load positions. Lookups go straight through the order when the cached flag
 * says all are enabled, and otherwise count past disabled entries. Frames are not owned here, cut
 * lines are.
 */
#include "series/FrameList.h"

#include <algorithm>

void CFrameList::Build(const std::vector<CDicomFrame*>& frames)
{
    Clear();
    for (size_t k = 0; k < frames.size(); ++k) {
        m_Entries.push_back({frames[k], true, int32_t(k)});
        m_DisplayOrder.push_back(int32_t(k));
    }
    m_nRangeFirst = 0;
    // No frames gives last = -1, a range that holds nothing.
    m_nRangeLast = int32_t(frames.size()) - 1;
    m_bAllEnabled = AllEnabled();
}

void CFrameList::Clear()
{
    m_Entries.clear();
    m_DisplayOrder.clear();
    m_nRangeFirst = 0;
    m_nRangeLast = 0;
    m_bAllEnabled = true;
}

void CFrameList::Reverse()
{
    if (m_DisplayOrder.size() >= 2)
        std::reverse(m_DisplayOrder.begin(), m_DisplayOrder.end());
}

bool CFrameList::AllEnabled() const
{
    return std::all_of(m_Entries.begin(), m_Entries.end(), [](const FrameListEntry& entry) { return entry.enabled; })
           && m_DisplayOrder.size() == m_Entries.size();
}

CDicomFrame* CFrameList::GetEnabledFrame(int i) const
{
    if (i < 0)
        return nullptr;
    // Every entry is enabled in this program: the display index names the entry directly.
    if (m_bAllEnabled) {
        if (size_t(i) >= m_DisplayOrder.size())
            return nullptr;
        const int32_t entry = m_DisplayOrder[size_t(i)];
        return entry >= 0 && size_t(entry) < m_Entries.size() ? m_Entries[size_t(entry)].frame : nullptr;
    }
    // With display order 2, 0, 1 and entry 0 disabled, i = 1 counts entry 2 as number 0, skips
    // entry 0 and returns the frame of entry 1.
    int seen = 0;
    for (const int32_t entry : m_DisplayOrder) {
        if (entry < 0 || size_t(entry) >= m_Entries.size() || !m_Entries[size_t(entry)].enabled)
            continue;
        if (seen++ == i)
            return m_Entries[size_t(entry)].frame;
    }
    return nullptr;
}

int CFrameList::GetEnabledCount() const
{
    if (m_bAllEnabled)
        return int(m_DisplayOrder.size());
    return int(std::count_if(m_DisplayOrder.begin(), m_DisplayOrder.end(), [this](int32_t entry) {
        return entry >= 0 && size_t(entry) < m_Entries.size() && m_Entries[size_t(entry)].enabled;
    }));
}

void LineSegmentList::Clear()
{
    m_Segments.clear();
    m_nLastIndex = -1;
}

void LineSegmentList::Append(std::unique_ptr<CLineSegment> segment)
{
    m_Segments.push_back(std::move(segment));
    m_nLastIndex = int64_t(m_Segments.size()) - 1;
}

CLineSegment* LineSegmentList::GetAt(int index) const
{
    // The list keeps ownership, so the pointer is valid only until Clear or the end of the list.
    return index >= 0 && index < GetCount() ? m_Segments[size_t(index)].get() : nullptr;
}
