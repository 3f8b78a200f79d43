#pragma once
// The sink of the memory writer: appends to a malloc'd block that belongs to the caller. The
// caller normally sizes the block to the whole stream beforehand; when a write does not fit, the
// block is enlarged (realloc) to exactly what is needed and the caller's pointer updated.
#include "dicom/DicomWriterSink.h"

#include <cstddef>
#include <cstdint>

class CWriteBuffer : public CWriteSink {
public:
    // data: address of the caller's block pointer (the block may be null when capacity is 0).
    CWriteBuffer(uint8_t** data, size_t capacity);

    // Appends count bytes and returns count; 0, with nothing appended, when there is no block
    // or it cannot grow.
    size_t WriteToBuffer(const void* bytes, size_t count);
    bool Write(const void* bytes, size_t count) override;

    size_t GetUsed() const { return m_nUsed; }
    size_t GetCapacity() const { return m_nCapacity; }

private:
    uint8_t** m_ppData;
    size_t m_nCapacity;
    size_t m_nUsed = 0;
};
