#include "pixel/FragmentGrouping.h"

#include "dicom/DicomTag.h"

#include <cstring>

namespace {

// Bytes an item takes in the stream: its 8-byte header and its value.
uint64_t ItemSpan(const CDicomTag* item)
{
    return 8 + uint64_t(item->m_Data.GetLength());
}

uint32_t FragmentCount(const CDicomTag* pixelData)
{
    if (!pixelData || pixelData->m_Children.size() < 2)
        return 0;
    return uint32_t(pixelData->m_Children.size() - 1);
}

// Whether the fragment's value ends a code stream: the end-of-image marker FF D9, possibly
// followed by the single zero byte that pads a stream to even length.
bool EndsWithEndMarker(const CDicomTag* fragment)
{
    const uint32_t length = fragment->m_Data.GetHeldLength();
    const uint8_t* bytes = fragment->m_Data.m_pValue;
    if (length < 2)
        return false;
    if (bytes[length - 2] == 0xFF && bytes[length - 1] == 0xD9)
        return true;
    return length >= 3 && bytes[length - 1] == 0x00 && bytes[length - 3] == 0xFF
           && bytes[length - 2] == 0xD9;
}

void OneFragmentEach(uint32_t fragments, uint32_t frameCount, std::vector<FragmentRange>& frames)
{
    const uint32_t count = fragments < frameCount ? fragments : frameCount;
    frames.reserve(count);
    for (uint32_t i = 1; i <= count; ++i)
        frames.push_back(FragmentRange{i, i});
}

} // namespace

std::vector<FragmentRange> CFragmentGrouping::Group(const CDicomTag* pixelData, uint32_t frameCount)
{
    std::vector<FragmentRange> frames;
    const uint32_t fragments = FragmentCount(pixelData);
    if (fragments == 0 || frameCount == 0)
        return frames;
    if (frameCount == 1) {
        frames.push_back(FragmentRange{1, fragments});
        return frames;
    }
    if (fragments > frameCount
        && (GroupByOffsetTable(pixelData, frameCount, frames)
            || GroupByEndMarkers(pixelData, frameCount, frames)))
        return frames;
    frames.clear();
    OneFragmentEach(fragments, frameCount, frames);
    return frames;
}

bool CFragmentGrouping::FindFrame(const CDicomTag* pixelData, uint32_t frameCount, uint32_t frame,
                                  FragmentRange& range)
{
    const uint32_t fragments = FragmentCount(pixelData);
    if (frame >= frameCount || fragments == 0)
        return false;
    if (frameCount == 1) {
        range = FragmentRange{1, fragments};
        return true;
    }
    if (fragments <= frameCount) {
        // No frame can span fragments: frame i is fragment i + 1, when there is one.
        if (frame >= fragments)
            return false;
        range = FragmentRange{frame + 1, frame + 1};
        return true;
    }
    const std::vector<FragmentRange> frames = Group(pixelData, frameCount);
    if (frame >= frames.size())
        return false;
    range = frames[frame];
    return true;
}

// The offset table holds, for each frame, the position of its first fragment's item measured
// from the first fragment's item. It is used only when every entry names a fragment start and
// the entries ascend from 0.
bool CFragmentGrouping::GroupByOffsetTable(const CDicomTag* pixelData, uint32_t frameCount,
                                           std::vector<FragmentRange>& frames)
{
    const CDicomTag* table = pixelData->m_Children[0];
    const uint32_t tableLength = table->m_Data.GetHeldLength();
    if (tableLength != uint64_t(frameCount) * 4)
        return false;
    const uint32_t fragments = FragmentCount(pixelData);
    std::vector<uint32_t> firsts;
    firsts.reserve(frameCount);
    uint64_t position = 0;  // of the item of fragment `fragment`
    uint32_t fragment = 1;
    for (uint32_t f = 0; f < frameCount; ++f) {
        uint32_t entry = 0;
        std::memcpy(&entry, table->m_Data.m_pValue + uint64_t(f) * 4, sizeof entry);
        if (f == 0 && entry != 0)
            return false;
        while (fragment <= fragments && position < entry) {
            position += ItemSpan(pixelData->m_Children[fragment]);
            ++fragment;
        }
        if (fragment > fragments || position != entry || (!firsts.empty() && firsts.back() >= fragment))
            return false;
        firsts.push_back(fragment);
    }
    frames.clear();
    frames.reserve(frameCount);
    for (uint32_t f = 0; f < frameCount; ++f) {
        const uint32_t last = f + 1 < frameCount ? firsts[f + 1] - 1 : fragments;
        frames.push_back(FragmentRange{firsts[f], last});
    }
    return true;
}

// Without a usable table, a frame ends with the fragment whose stream ends with the
// end-of-image marker. Works only when that gives exactly one group per frame (the last group
// may lack its marker: a truncated last frame).
bool CFragmentGrouping::GroupByEndMarkers(const CDicomTag* pixelData, uint32_t frameCount,
                                          std::vector<FragmentRange>& frames)
{
    const uint32_t fragments = FragmentCount(pixelData);
    frames.clear();
    uint32_t first = 1;
    for (uint32_t i = 1; i <= fragments; ++i) {
        if (!EndsWithEndMarker(pixelData->m_Children[i]))
            continue;
        if (frames.size() == frameCount)
            return false;
        frames.push_back(FragmentRange{first, i});
        first = i + 1;
    }
    if (first <= fragments) {
        if (frames.size() == frameCount)
            return false;
        frames.push_back(FragmentRange{first, fragments});
    }
    return frames.size() == frameCount;
}

// ---------------------------------------------------------------------------------------------
// CFrameStream

void CFrameStream::Clear()
{
    std::free(m_pJoined);
    m_pJoined = nullptr;
    m_pData = nullptr;
    m_nSize = 0;
}

bool CFrameStream::Assign(const CDicomTag* pixelData, const FragmentRange& range)
{
    Clear();
    if (!pixelData || range.first == 0 || range.first > range.last
        || range.last >= pixelData->m_Children.size())
        return false;
    if (range.first == range.last) {
        const CDicomTag* fragment = pixelData->m_Children[range.first];
        if (fragment->m_Data.GetHeldLength() == 0)
            return false;
        m_pData = fragment->m_Data.m_pValue;
        m_nSize = fragment->m_Data.GetHeldLength();
        return true;
    }
    uint64_t total = 0;
    for (uint32_t i = range.first; i <= range.last; ++i)
        total += pixelData->m_Children[i]->m_Data.GetHeldLength();
    if (total == 0)
        return false;
    m_pJoined = static_cast<uint8_t*>(std::malloc(total));
    if (!m_pJoined)
        return false;
    uint64_t position = 0;
    for (uint32_t i = range.first; i <= range.last; ++i) {
        const CTagData& value = pixelData->m_Children[i]->m_Data;
        const uint32_t length = value.GetHeldLength();
        if (length != 0)
            std::memcpy(m_pJoined + position, value.m_pValue, length);
        position += length;
    }
    m_pData = m_pJoined;
    m_nSize = total;
    return true;
}
