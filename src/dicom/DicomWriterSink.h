#pragma once
// Where the writer's bytes go. One writer serves every destination, so a file and a block of
// memory receive the same bytes by construction.
#include <cstddef>
#include <cstdint>
#include <cstdio>

class CWriteSink {
public:
    CWriteSink() = default;
    CWriteSink(const CWriteSink&) = delete;
    CWriteSink& operator=(const CWriteSink&) = delete;
    virtual ~CWriteSink() = default;

    // Takes all count bytes, or fails; a failed sink may have taken some of them.
    virtual bool Write(const void* bytes, size_t count) = 0;
};

// An open stdio stream; the stream stays the caller's.
class CFileWriteSink : public CWriteSink {
public:
    explicit CFileWriteSink(std::FILE* file) : m_pFile(file) {}
    bool Write(const void* bytes, size_t count) override;

private:
    std::FILE* m_pFile;
};

// Counts the bytes without keeping them (the size of a stream only known once it is made).
class CCountingSink : public CWriteSink {
public:
    bool Write(const void* bytes, size_t count) override
    {
        m_nCount += count;
        return true;
    }
    uint64_t GetCount() const { return m_nCount; }

private:
    uint64_t m_nCount = 0;
};
