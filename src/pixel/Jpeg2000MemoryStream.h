#pragma once
// Byte-buffer streams for the JPEG 2000 library: decoding reads a code stream or a JP2 file held
// in memory; encoding writes into a growable malloc'd buffer. JP2 output goes back to patch box
// lengths, so both directions seek.
#include <cstdint>
#include <memory>

// The library's stream handle, declared as the library declares it so that callers of this
// header need not include the library's own.
typedef void* opj_stream_t;

class Jpeg2000MemoryStream {
public:
    // A stream over `size` bytes at `data`. The bytes are not copied: they must stay valid
    // and unchanged until the stream is destroyed. Null when the library stream cannot be made.
    static std::unique_ptr<Jpeg2000MemoryStream> CreateReader(const uint8_t* data, uint64_t size);
    // An empty output stream. Null when the library stream cannot be made.
    static std::unique_ptr<Jpeg2000MemoryStream> CreateWriter();

    ~Jpeg2000MemoryStream();
    Jpeg2000MemoryStream(const Jpeg2000MemoryStream&) = delete;
    Jpeg2000MemoryStream& operator=(const Jpeg2000MemoryStream&) = delete;

    // The library stream to hand to the codec; valid as long as this object lives.
    opj_stream_t* Stream() const { return m_pStream; }

    // Reader: the data. Writer: the bytes written so far (valid until the next write).
    const uint8_t* Data() const { return m_pData; }
    // Reader: the data length. Writer: the length of the output, the furthest byte written.
    uint64_t Size() const { return m_nSize; }
    uint64_t Position() const { return m_nPosition; }

    // Writer: hands the output over as a malloc'd block (the caller frees it) and leaves the
    // stream empty. Null with *size 0 for a reader or when nothing was written.
    uint8_t* TakeBuffer(uint64_t* size);

private:
    friend struct Jpeg2000StreamCallbacks;

    explicit Jpeg2000MemoryStream(bool writable);

    // Makes room for `size` output bytes, zero-filling any gap; false when that cannot be done.
    bool GrowTo(uint64_t size);

    opj_stream_t* m_pStream = nullptr;
    bool m_bWritable = false;
    const uint8_t* m_pData = nullptr;  // reader: not owned; writer: m_pOutput
    uint8_t* m_pOutput = nullptr;      // writer: owned, malloc'd
    uint64_t m_nCapacity = 0;          // writer: bytes allocated at m_pOutput
    uint64_t m_nSize = 0;
    uint64_t m_nPosition = 0;
};
