#pragma once
// Turns a data set back into the bytes of a DICOM stream: preamble and magic when the data set
// has meta information, the meta group in explicit VR little endian, then every other element
// in the data set's VR form and byte order, and last the bytes kept from after the last
// element. Values are never changed: big-endian swapping happens on copies.
//
// The writer writes exactly what it is given; the data set's length fields must already be in
// the form of the target encoding (CDicomHeader::NormalizeLengths*). It refuses, rather than
// writes a file that reads back wrong: a value over 65,535 bytes in a VR with a 16-bit length
// in explicit VR, encapsulated pixel data in implicit VR, a value whose bytes are missing.
#include "dicom/DicomWriterLayout.h"

#include <QString>
#include <cstddef>
#include <cstdint>

class CDicomHeader;
class CDicomTag;
class CDicomTag7FE0;
class CWriteSink;

class CDicomWriter {
public:
    // Starts in the data set's encoding (its explicit-VR and little-endian flags).
    CDicomWriter(const CDicomHeader& header, CWriteSink& sink);
    ~CDicomWriter();
    CDicomWriter(const CDicomWriter&) = delete;
    CDicomWriter& operator=(const CDicomWriter&) = delete;

    // Preamble and "DICM" (with meta information), the head elements of groups 0000-0001, the
    // meta group, the elements of groups above 0002 and the trailing bytes. Group lengths of
    // groups other than 0002 only when the data set's group-length flag is set.
    bool WriteStream();
    // Every group 0002 element in list order, explicit VR little endian, its group length
    // included.
    bool WriteMetaGroup();
    // The elements of groups above 0002 and the trailing bytes.
    bool WriteDataSet();
    // The same through raw deflate, for the deflated syntax.
    bool WriteDeflatedDataSet();
    // One element with everything below it.
    bool WriteElement(const CDicomTag* element);
    bool WriteSequence(const CDicomTag* sequence);
    bool WriteEncapsulatedPixelData(const CDicomTag* pixelData);
    bool WriteNativePixelData(const CDicomTag7FE0* pixelData);

    bool WriteTagHeader(uint16_t group, uint16_t element);
    // The two VR characters in explicit VR; nothing in implicit VR.
    bool WriteVR(const QString& vr);
    // VR and length in the current form.
    bool WriteVRAndLength(const QString& vr, uint64_t length);
    // The value bytes, swapped in a copy by the VR's unit in big endian.
    bool WriteValue(const CDicomTag& element, const QString& vr);
    bool WriteUInt16(uint16_t value);
    bool WriteUInt32(uint32_t value);
    bool WriteItemDelimiter();
    bool WriteSequenceDelimiter();

private:
    bool WritePlainElement(const CDicomTag* element);
    bool Deflate(const uint8_t* bytes, size_t count);
    bool WriteSequenceChild(const CDicomTag* child, bool unknownVR);
    bool WriteSwapped(const uint8_t* bytes, uint64_t length, unsigned unit);
    bool Put(const void* bytes, uint64_t count);
    uint8_t* Scratch(uint64_t size);

    const CDicomHeader& m_Header;
    CWriteSink& m_Sink;
    dicomlayout::CSyntaxQuestion m_Syntax;
    bool m_bExplicitVR;
    bool m_bLittleEndian;
    uint8_t* m_pScratch = nullptr;  // malloc'd copy for swapping, reused
    uint64_t m_nScratchSize = 0;
};
