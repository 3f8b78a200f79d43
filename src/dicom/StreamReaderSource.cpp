#include "dicom/StreamReaderSource.h"

#include "platform/SpareBlock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The window grows geometrically up to this size; beyond it, it slides instead of growing, so a
// header load of a long file never holds more than this much.
constexpr uint64_t kLargestWindow = 4u << 20;
// The window starts at least this large, and starts again at this size after bulk data.
constexpr uint64_t kSmallestWindow = 4096;
// Reads at least this large bypass the window and go straight into the destination.
constexpr uint64_t kDirectReadSize = 64u << 10;
// A window up to this size is kept for the thread's next file instead of being freed: a scan of
// a series opens file after file, and a fresh window each time is a large allocation that also
// makes the allocator sweep its caches of small blocks.
constexpr uint64_t kLargestSpareWindow = 64u << 10;

struct ReadWindowTag;

} // namespace

CStreamSource::~CStreamSource()
{
    Release();
}

void CStreamSource::AttachMemory(uint8_t* bytes, uint64_t size)
{
    Release();
    m_pBuffer = bytes;
    m_nCapacity = size;
    m_nSize = size;
    m_nBase = 0;
    m_nHeld = size;
}

void CStreamSource::AttachFile(std::FILE* file, uint64_t size, uint32_t initialWindow)
{
    Release();
    size_t capacity = 0;
    platform::SpareBlock* spare = platform::ThreadSpareBlock<ReadWindowTag>();
    m_pBuffer = spare ? static_cast<uint8_t*>(spare->Take(0, false, capacity)) : nullptr;
    m_nCapacity = capacity;
    m_bWindowBuffer = true;
    m_pFile = file;
    // A stream with a descriptor is read at offsets through it (streams in memory have none).
    m_nDescriptor = file && std::fflush(file) == 0 ? fileno(file) : -1;
    m_nSize = size;
    m_nFilePosition = UINT64_MAX;  // unknown: the first read seeks
    m_nNextGrowth = std::max<uint64_t>(initialWindow, kSmallestWindow);
}

void CStreamSource::Release()
{
    platform::SpareBlock* spare = m_bWindowBuffer ? platform::ThreadSpareBlock<ReadWindowTag>() : nullptr;
    if (m_pBuffer && spare)
        spare->Give(m_pBuffer, m_nCapacity, 0, kLargestSpareWindow);
    else
        std::free(m_pBuffer);
    m_bWindowBuffer = false;
    m_pBuffer = nullptr;
    m_nCapacity = 0;
    m_nBase = 0;
    m_nHeld = 0;
    m_pFile = nullptr;
    m_nDescriptor = -1;
    m_nSize = 0;
    m_nNextGrowth = kSmallestWindow;
}

const uint8_t* CStreamSource::ViewAfterFill(uint64_t offset, uint32_t count)
{
    if (!Contains(offset, count) || !Fill(offset, count))
        return nullptr;
    return m_pBuffer + (offset - m_nBase);
}

bool CStreamSource::Copy(uint64_t offset, void* dst, uint64_t count)
{
    if (!Contains(offset, count))
        return false;
    if (count == 0)
        return true;
    auto* out = static_cast<uint8_t*>(dst);
    // What the window already holds at the start of the range.
    if (offset >= m_nBase && offset < m_nBase + m_nHeld) {
        const uint64_t held = std::min(count, m_nBase + m_nHeld - offset);
        std::memcpy(out, m_pBuffer + (offset - m_nBase), held);
        out += held;
        offset += held;
        count -= held;
        if (count == 0)
            return true;
    }
    if (!m_pFile)
        return false;
    if (count >= kDirectReadSize) {
        // Bulk data (pixel data, fragments) goes straight to its buffer. The window that
        // slides past it afterwards starts small again: a large one would read ahead into the
        // next fragment and have it copied twice, once into the window and once out of it.
        m_nNextGrowth = kSmallestWindow;
        return ReadFileAt(offset, out, count);
    }
    if (!Fill(offset, count))
        return false;
    std::memcpy(out, m_pBuffer + (offset - m_nBase), count);
    return true;
}

bool CStreamSource::ReplaceTail(uint64_t offset, uint8_t* tail, uint64_t tailSize)
{
    if (offset > m_nSize || tailSize > UINT64_MAX - offset) {
        std::free(tail);
        return false;
    }
    auto* whole = static_cast<uint8_t*>(std::malloc(std::max<uint64_t>(offset + tailSize, 1)));
    if (!whole || !Copy(0, whole, offset)) {
        std::free(whole);
        std::free(tail);
        return false;
    }
    if (tailSize)
        std::memcpy(whole + offset, tail, tailSize);
    std::free(tail);
    AttachMemory(whole, offset + tailSize);
    return true;
}

bool CStreamSource::Fill(uint64_t offset, uint64_t count)
{
    if (!m_pFile || !Contains(offset, count))
        return false;
    const uint64_t end = m_nBase + m_nHeld;
    const bool extends = m_pBuffer && offset >= m_nBase && offset <= end;
    uint64_t want = std::max(count, m_nNextGrowth);
    if (extends && (offset + count) - m_nBase <= kLargestWindow) {
        // Grow the window at its end: the bytes before stay held for the peeks and rewinds of
        // the parse.
        const uint64_t newEnd = std::min(m_nSize, std::max(offset + count, end + want));
        if (!Reserve(newEnd - m_nBase) || !ReadFileAt(end, m_pBuffer + m_nHeld, newEnd - end))
            return false;
        m_nHeld = newEnd - m_nBase;
    } else {
        // Slide: start a fresh window at the request.
        want = std::min(want, m_nSize - offset);
        if (!Reserve(want))
            return false;
        m_nBase = offset;
        m_nHeld = 0;
        if (!ReadFileAt(offset, m_pBuffer, want))
            return false;
        m_nHeld = want;
    }
    m_nNextGrowth = std::min(m_nNextGrowth * 2, kLargestWindow);
    return true;
}

bool CStreamSource::Reserve(uint64_t capacity)
{
    if (capacity <= m_nCapacity)
        return true;
    if (capacity > SIZE_MAX)
        return false;
    auto* grown = static_cast<uint8_t*>(std::realloc(m_pBuffer, static_cast<size_t>(capacity)));
    if (!grown)
        return false;
    m_pBuffer = grown;
    m_nCapacity = capacity;
    return true;
}

bool CStreamSource::ReadFileAt(uint64_t offset, void* dst, uint64_t count)
{
    if (!m_pFile)
        return false;
    if (m_nDescriptor >= 0)
        return ReadDescriptorAt(offset, dst, count);
    if (m_nFilePosition != offset) {
        if (offset > static_cast<uint64_t>(INT64_MAX)
            || fseeko(m_pFile, static_cast<off_t>(offset), SEEK_SET) != 0) {
            m_nFilePosition = UINT64_MAX;
            return false;
        }
        m_nFilePosition = offset;
    }
    const size_t got = std::fread(dst, 1, static_cast<size_t>(count), m_pFile);
    m_nFilePosition += got;
    return got == count;
}

// Reads at explicit offsets need no seek (a system call each) and leave the stream's position
// alone; the stream was flushed when it was attached, so the descriptor sees what it holds.
bool CStreamSource::ReadDescriptorAt(uint64_t offset, void* dst, uint64_t count)
{
    auto* out = static_cast<uint8_t*>(dst);
    while (count != 0) {
        if (offset > static_cast<uint64_t>(INT64_MAX))
            return false;
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(count, 1u << 30));
        const ssize_t got = ::pread(m_nDescriptor, out, chunk, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<uint64_t>(got);
    }
    return true;
}
