#include "pixel/Jpeg2000MemoryStream.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// The library's callbacks, with access to the stream's state (the user data pointer).
struct Jpeg2000StreamCallbacks {
    static OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T count, void* userData)
    {
        auto* self = static_cast<Jpeg2000MemoryStream*>(userData);
        if (self->m_nPosition >= self->m_nSize)
            return static_cast<OPJ_SIZE_T>(-1);  // the library's end-of-stream answer
        const uint64_t available = self->m_nSize - self->m_nPosition;
        const uint64_t taken = std::min<uint64_t>(available, count);
        std::memcpy(buffer, self->m_pData + self->m_nPosition, static_cast<size_t>(taken));
        self->m_nPosition += taken;
        return static_cast<OPJ_SIZE_T>(taken);
    }

    static OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T count, void* userData)
    {
        auto* self = static_cast<Jpeg2000MemoryStream*>(userData);
        if (!self->m_bWritable)
            return static_cast<OPJ_SIZE_T>(-1);
        if (count > std::numeric_limits<uint64_t>::max() - self->m_nPosition)
            return static_cast<OPJ_SIZE_T>(-1);
        const uint64_t end = self->m_nPosition + count;
        if (!self->GrowTo(end))
            return static_cast<OPJ_SIZE_T>(-1);
        if (count > 0)
            std::memcpy(self->m_pOutput + self->m_nPosition, buffer, count);
        self->m_nPosition = end;
        self->m_nSize = std::max(self->m_nSize, end);
        return count;
    }

    // Relative move. A reader stops at its end (and answers -1 when it could not move at all);
    // a writer may move past its end, the gap reading as zeros.
    static OPJ_OFF_T Skip(OPJ_OFF_T count, void* userData)
    {
        auto* self = static_cast<Jpeg2000MemoryStream*>(userData);
        if (count < 0) {
            const uint64_t back = std::min<uint64_t>(self->m_nPosition, uint64_t(-(count + 1)) + 1);
            self->m_nPosition -= back;
            return -static_cast<OPJ_OFF_T>(back);
        }
        if (self->m_bWritable) {
            if (uint64_t(count) > std::numeric_limits<uint64_t>::max() - self->m_nPosition)
                return -1;
            const uint64_t target = self->m_nPosition + uint64_t(count);
            if (!self->GrowTo(target))
                return -1;
            self->m_nSize = std::max(self->m_nSize, target);
            self->m_nPosition = target;
            return count;
        }
        const uint64_t available = self->m_nSize - std::min(self->m_nPosition, self->m_nSize);
        const uint64_t moved = std::min<uint64_t>(available, uint64_t(count));
        if (moved == 0 && count > 0)
            return -1;
        self->m_nPosition += moved;
        return static_cast<OPJ_OFF_T>(moved);
    }

    // Absolute move. A reader refuses positions past its end; a writer grows to reach them.
    static OPJ_BOOL Seek(OPJ_OFF_T position, void* userData)
    {
        auto* self = static_cast<Jpeg2000MemoryStream*>(userData);
        if (position < 0)
            return OPJ_FALSE;
        const uint64_t target = uint64_t(position);
        if (target > self->m_nSize) {
            if (!self->m_bWritable || !self->GrowTo(target))
                return OPJ_FALSE;
            self->m_nSize = target;
        }
        self->m_nPosition = target;
        return OPJ_TRUE;
    }
};

Jpeg2000MemoryStream::Jpeg2000MemoryStream(bool writable)
    : m_bWritable(writable)
{
    m_pStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, writable ? OPJ_STREAM_WRITE : OPJ_STREAM_READ);
    if (!m_pStream)
        return;
    // The object outlives the library stream (the destructor destroys it first), so the
    // library is given no function to free the user data.
    opj_stream_set_user_data(m_pStream, this, nullptr);
    if (writable)
        opj_stream_set_write_function(m_pStream, &Jpeg2000StreamCallbacks::Write);
    else
        opj_stream_set_read_function(m_pStream, &Jpeg2000StreamCallbacks::Read);
    opj_stream_set_skip_function(m_pStream, &Jpeg2000StreamCallbacks::Skip);
    opj_stream_set_seek_function(m_pStream, &Jpeg2000StreamCallbacks::Seek);
}

Jpeg2000MemoryStream::~Jpeg2000MemoryStream()
{
    if (m_pStream)
        opj_stream_destroy(m_pStream);
    std::free(m_pOutput);
}

std::unique_ptr<Jpeg2000MemoryStream> Jpeg2000MemoryStream::CreateReader(const uint8_t* data, uint64_t size)
{
    if (!data && size > 0)
        return nullptr;
    std::unique_ptr<Jpeg2000MemoryStream> stream(new (std::nothrow) Jpeg2000MemoryStream(false));
    if (!stream || !stream->m_pStream)
        return nullptr;
    stream->m_pData = data;
    stream->m_nSize = size;
    // The decoder needs the length to stop at the end of the data.
    opj_stream_set_user_data_length(stream->m_pStream, size);
    return stream;
}

std::unique_ptr<Jpeg2000MemoryStream> Jpeg2000MemoryStream::CreateWriter()
{
    std::unique_ptr<Jpeg2000MemoryStream> stream(new (std::nothrow) Jpeg2000MemoryStream(true));
    if (!stream || !stream->m_pStream)
        return nullptr;
    return stream;
}

bool Jpeg2000MemoryStream::GrowTo(uint64_t size)
{
    // Bytes past the furthest one written are kept zero, so a gap left by a seek reads as zeros.
    if (size <= m_nCapacity)
        return true;
    if (size > std::numeric_limits<size_t>::max() / 2)
        return false;
    const uint64_t capacity = std::max<uint64_t>({size, m_nCapacity * 2, 4096});
    auto* grown = static_cast<uint8_t*>(std::realloc(m_pOutput, static_cast<size_t>(capacity)));
    if (!grown)
        return false;
    std::memset(grown + m_nSize, 0, static_cast<size_t>(capacity - m_nSize));
    m_pOutput = grown;
    m_pData = grown;
    m_nCapacity = capacity;
    return true;
}

uint8_t* Jpeg2000MemoryStream::TakeBuffer(uint64_t* size)
{
    if (size)
        *size = 0;
    if (!m_bWritable || m_nSize == 0)
        return nullptr;
    uint8_t* output = m_pOutput;
    if (size)
        *size = m_nSize;
    m_pOutput = nullptr;
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nSize = 0;
    m_nPosition = 0;
    return output;
}
