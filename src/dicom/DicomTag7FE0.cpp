/*
 * Keeps two vectors in step: buffer i and size i are added, replaced and cleared together, and
 * each buffer must come from malloc because it is released with free. Reads check the index first,
 * so one past the end gives null or 0. A copy builds the new frames aside, frees the old ones,
 * lets the base class copy its part and swaps the new frames in last.
 */
#include "dicom/DicomTag7FE0.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CDicomTag7FE0::CDicomTag7FE0(uint16_t group, uint16_t element) : CDicomTag(group, element) {}

CDicomTag7FE0::CDicomTag7FE0(const CDicomTag7FE0& source) : CDicomTag()
{
    CopyFrom(source);
}

CDicomTag7FE0::~CDicomTag7FE0()
{
    ClearFrames();
}

void CDicomTag7FE0::SetFrame(uint32_t index, uint8_t* buffer, uint32_t size)
{
    if (index < m_FrameBuffers.size()) {
        // Setting the buffer a frame already holds must not free it.
        if (m_FrameBuffers[index] != buffer)
            std::free(m_FrameBuffers[index]);
        m_FrameBuffers[index] = buffer;
        m_FrameSizes[index] = size;
        return;
    }
    // The index itself is not kept: with two frames held, SetFrame(7, ...) stores the buffer as
    // frame 2.
    m_FrameBuffers.push_back(buffer);
    m_FrameSizes.push_back(size);
}

uint8_t* CDicomTag7FE0::GetFrameData(uint32_t index) const
{
    return index < m_FrameBuffers.size() ? m_FrameBuffers[index] : nullptr;
}

uint32_t CDicomTag7FE0::GetFrameSize(uint32_t index) const
{
    return index < m_FrameSizes.size() ? m_FrameSizes[index] : 0;
}

uint32_t CDicomTag7FE0::GetFrameCount() const
{
    return uint32_t(m_FrameBuffers.size());
}

void CDicomTag7FE0::ClearFrames()
{
    for (uint8_t* buffer : m_FrameBuffers)
        std::free(buffer);
    m_FrameBuffers.clear();
    m_FrameSizes.clear();
}

void CDicomTag7FE0::CopyFrom(const CDicomTag& source)
{
    if (&source == this)
        return;
    std::vector<uint8_t*> buffers;
    std::vector<uint32_t> sizes;
    if (const auto* pixels = dynamic_cast<const CDicomTag7FE0*>(&source)) {
        size_t count = std::min(pixels->m_FrameBuffers.size(), pixels->m_FrameSizes.size());
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* frame = pixels->m_FrameBuffers[i];
            uint32_t size = pixels->m_FrameSizes[i];
            uint8_t* copy = nullptr;
            if (frame) {
                // malloc(0) may return null, which would pass for a failed allocation and end the
                // copy early.
                copy = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
                if (!copy)
                    break;
                std::memcpy(copy, frame, size);
            }
            // A null frame is copied as null along with its size, so the frames after it keep
            // their index.
            buffers.push_back(copy);
            sizes.push_back(size);
        }
    }
    ClearFrames();
    CDicomTag::CopyFrom(source);
    m_FrameBuffers.swap(buffers);
    m_FrameSizes.swap(sizes);
}
