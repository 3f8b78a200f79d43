/*
 * Writes through to the stdio stream; a null stream fails even for zero bytes.
 */
#include "dicom/DicomWriterSink.h"

bool CFileWriteSink::Write(const void* bytes, size_t count)
{
    if (!m_pFile)
        return false;
    return count == 0 || std::fwrite(bytes, 1, count, m_pFile) == count;
}
