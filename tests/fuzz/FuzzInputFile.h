#pragma once
// A fuzz input as a file in memory: the program's loads take a path, as they do for a file
// the user opens.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

class FuzzInputFile {
public:
    FuzzInputFile(const uint8_t* data, size_t size) : m_descriptor(memfd_create("fuzz-input", 0))
    {
        size_t written = 0;
        while (m_descriptor >= 0 && written < size) {
            const ssize_t n = write(m_descriptor, data + written, size - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
        m_bReady = m_descriptor >= 0 && written == size;
    }
    ~FuzzInputFile()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    bool IsReady() const { return m_bReady; }
    QString Path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_descriptor); }

private:
    int m_descriptor;
    bool m_bReady = false;
};
