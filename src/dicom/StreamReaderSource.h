#pragma once
// The bytes a parse reads: either the whole stream held in memory, or a file read through a
// window that starts small and grows (or slides) on demand. Every request is bounds-checked in
// 64 bits against the stream size, so no length field from a file can make a read wrap or
// reach outside the stream, and no allocation is made for bytes that are not there.
#include <cstdint>
#include <cstdio>

class CStreamSource {
public:
    CStreamSource() = default;
    CStreamSource(const CStreamSource&) = delete;
    CStreamSource& operator=(const CStreamSource&) = delete;
    ~CStreamSource();

    // The whole stream in memory; takes ownership of the malloc'd buffer.
    void AttachMemory(uint8_t* bytes, uint64_t size);
    // A file of the given size, read through a window of initialWindow bytes that grows on
    // demand. The file stays the caller's.
    void AttachFile(std::FILE* file, uint64_t size, uint32_t initialWindow);
    // Frees the held bytes and forgets the file.
    void Release();

    bool HasFile() const { return m_pFile != nullptr; }
    bool IsAttached() const { return m_pFile != nullptr || m_pBuffer != nullptr || m_nSize == 0; }
    uint64_t Size() const { return m_nSize; }
    // Bytes held in memory now (the window, or the whole stream).
    uint64_t HeldCount() const { return m_nHeld; }

    // Whether count bytes starting at offset lie inside the stream.
    bool Contains(uint64_t offset, uint64_t count) const
    {
        return offset <= m_nSize && count <= m_nSize - offset;
    }
    // count bytes at offset, valid until the next request; null when they are not all inside
    // the stream or cannot be read.
    const uint8_t* View(uint64_t offset, uint32_t count)
    {
        // Held bytes lie inside the stream, so a request inside the window needs no more checks.
        if (offset >= m_nBase && offset - m_nBase <= m_nHeld && count <= m_nHeld - (offset - m_nBase))
            return m_pBuffer + (offset - m_nBase);
        return ViewAfterFill(offset, count);
    }
    // Copies count bytes at offset; large reads from a file go straight into dst.
    bool Copy(uint64_t offset, void* dst, uint64_t count);
    // Keeps the first `offset` bytes and replaces the rest of the stream by tail (malloc'd,
    // ownership passes); afterwards the whole stream is held in memory and no file is read.
    bool ReplaceTail(uint64_t offset, uint8_t* tail, uint64_t tailSize);

private:
    const uint8_t* ViewAfterFill(uint64_t offset, uint32_t count);
    bool Fill(uint64_t offset, uint64_t count);
    bool ReadFileAt(uint64_t offset, void* dst, uint64_t count);
    bool ReadDescriptorAt(uint64_t offset, void* dst, uint64_t count);
    bool Reserve(uint64_t capacity);

    std::FILE* m_pFile = nullptr;
    int m_nDescriptor = -1;        // the file's descriptor when it has one
    uint64_t m_nSize = 0;
    uint64_t m_nFilePosition = 0;  // where the file stands, to skip needless seeks
    uint8_t* m_pBuffer = nullptr;
    uint64_t m_nCapacity = 0;
    bool m_bWindowBuffer = false;  // m_pBuffer is a file window (kept for the next file)
    uint64_t m_nBase = 0;  // stream offset of m_pBuffer[0]
    uint64_t m_nHeld = 0;
    uint64_t m_nNextGrowth = 4096;
};
