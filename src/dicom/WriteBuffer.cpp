/*
 * Appends to the caller's malloc'd block through the address of its pointer, so a move by realloc
 * reaches the caller at once.
 */
#include "dicom/WriteBuffer.h"

#include <cstdlib>
#include <cstring>

CWriteBuffer::CWriteBuffer(uint8_t** data, size_t capacity) : m_ppData(data), m_nCapacity(capacity)
{
    if (!m_ppData || !*m_ppData)
        m_nCapacity = 0;
}

size_t CWriteBuffer::WriteToBuffer(const void* bytes, size_t count)
{
    if (!m_ppData || count == 0)
        return 0;
    // Compared as "count > room" so that no sum can wrap.
    if (count > m_nCapacity - m_nUsed) {
        // Refuses a total that would wrap; otherwise realloc would get a small size and the copy
        // would run past it.
        if (count > SIZE_MAX - m_nUsed)
            return 0;
        const size_t needed = m_nUsed + count;
        auto* grown = static_cast<uint8_t*>(std::realloc(*m_ppData, needed));
        // A failed realloc leaves the old block valid, so pointer and capacity stay unchanged.
        if (!grown)
            return 0;
        *m_ppData = grown;
        m_nCapacity = needed;
    }
    std::memcpy(*m_ppData + m_nUsed, bytes, count);
    m_nUsed += count;
    return count;
}

bool CWriteBuffer::Write(const void* bytes, size_t count)
{
    return count == 0 ? m_ppData != nullptr : WriteToBuffer(bytes, count) == count;
}
