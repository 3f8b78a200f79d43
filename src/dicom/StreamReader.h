#pragma once
// The stream reader: turns the bytes of a Part 10 file, a bare data set or a DICOMDIR into the
// element tree of a data set. It owns the state of one parse: the bytes held (CStreamSource),
// the read offset and the depth of the sequences being read. The data set it fills keeps the
// encoding flags the parse finds and the elements; its reading members forward to this.
// Definitions: StreamReader.cpp (with StreamReaderVR.cpp and StreamReaderSource.cpp below it).
#include "dicom/StreamReaderSource.h"

#include <cstdint>
#include <cstdio>

class CDicomHeader;
class CDicomTag;
class CDicomTag7FE0;

class CStreamReader {
public:
    // The largest stream the reader takes on (offsets and lengths are 32-bit in the elements).
    static constexpr uint64_t kLargestStream = 0xFFFFFFFFu;

    explicit CStreamReader(CDicomHeader& dataSet) : m_Header(dataSet) {}
    CStreamReader(const CStreamReader&) = delete;
    CStreamReader& operator=(const CStreamReader&) = delete;

    // --- The state of the parse.
    // The stream to parse from offset 0: the whole of it in memory (the malloc'd buffer passes
    // to the reader), or a file read through a window of initialWindow bytes.
    void AttachMemory(uint8_t* bytes, uint64_t size);
    void AttachFile(std::FILE* file, uint64_t size, uint32_t initialWindow);
    // Frees the held bytes; the offset stays.
    void ReleaseStream() { m_Source.Release(); }
    CStreamSource& Source() { return m_Source; }
    const CStreamSource& Source() const { return m_Source; }
    uint64_t Offset() const { return m_nReadOffset; }
    void SetOffset(uint64_t offset) { m_nReadOffset = offset; }
    // Frees the held bytes and starts again at offset 0, outside any sequence.
    void Reset();

    // --- Steps. Every step returns false on failure; the elements it created are deleted
    // again.
    // Preamble, magic, byte order and VR form, meta group, inflation, then the data set (with
    // one retry in the other VR form).
    bool ParseStream();
    bool ReadMetaGroup();
    bool ReadDataSet();
    bool ReadSequence(CDicomTag* sequence);
    bool ReadSequenceItems(CDicomTag* sequence);
    bool ReadItem(CDicomTag* item);
    bool ReadEncapsulatedPixelData(CDicomTag* pixelData);
    bool ReadFragmentItem(CDicomTag* pixelData);
    bool ReadFragmentItems(CDicomTag* pixelData);
    bool ReadTagHeader(uint16_t& group, uint16_t& element);
    bool ReadItemTag(uint16_t& group, uint16_t& element);
    bool ReadVRAndLength(CDicomTag* element);
    bool ReadLength32(uint32_t& value);
    bool PeekDelimiter(uint16_t element);
    bool SkipDelimiter();
    bool ReadValue(CDicomTag* element);
    bool GuessLittleEndian();
    bool GuessBigEndian();
    bool IsPapyrusFile();
    // Whether count bytes are available at the read offset.
    bool EnsureBuffered(uint64_t count);

private:
    bool ReadItemElement(CDicomTag* item, bool& endOfStream);
    bool ReadElementValue(CDicomTag* element);
    bool ReadNativePixelData(CDicomTag7FE0* pixelData);
    bool ReadPackedFrames(CDicomTag7FE0* pixelData, uint64_t frames, uint64_t frameBits,
                          bool swapWords);
    bool ReadPlainValue(CDicomTag* element);
    bool ReadFragmentValue(CDicomTag* fragment, uint32_t length);
    bool IsSequenceStart(const CDicomTag* element) const;
    bool ReadItemsOfUnknownValue(CDicomTag* element);
    bool InflateDataSet();
    bool TakeTrailingBytes();
    // Whether a native pixel-data value of that length at the read offset stays in the file
    // (see CDicomHeader::m_bDeferNativePixelData).
    bool DefersNativePixelData(uint64_t length) const;
    void RewindTo(uint64_t offset, uint32_t elementCount);
    bool RetryOtherVRForm(uint64_t offset, uint32_t elementCount);
    void InsertSyntaxAfterRetry(const char* uid);

    CDicomHeader& m_Header;
    CStreamSource m_Source;        // the bytes of the stream during a parse
    uint64_t m_nStreamSize = 0;    // size of the stream being parsed (after any inflation)
    uint64_t m_nReadOffset = 0;    // position of the parse in the stream
    uint32_t m_nNestingDepth = 0;  // sequences being read, against hostile nesting
};
