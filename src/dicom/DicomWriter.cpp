/*
 * Serialises a data set into a sink, with failure reported as a false that each caller passes
 * straight up; bytes already handed to the sink are not taken back. WriteStream fixes the order of
 * the stream's parts, and WriteElement picks one of four forms for an element, recursing through
 * WriteSequence and WriteSequenceChild for nested data. The current VR form and byte order live in
 * two members that the header and integer writers consult, and they are overridden for a scope
 * where the meta group or a UN sequence needs another encoding. Output leaves through Put, and
 * swapped or joined values are built in one scratch block that is reused.
 */
#include "dicom/DicomWriter.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PackedFrames.h"
#include "dicom/DicomWriterLayout.h"
#include "dicom/DicomWriterSink.h"
#include "dicom/StreamReaderVR.h"
#include "dicom/WriteBuffer.h"
#include "platform/ByteOrder.h"
#include "platform/ScopedValue.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace dicomlayout;

namespace {

// Whether the bytes of the value are all there: a recorded length without bytes (or an undefined
// length outside the forms that allow one) cannot be written.
bool HasWholeValue(const CDicomTag& element)
{
    // A recorded length of 8 with no bytes held fails here, and so does the undefined length,
    // since that many bytes are not held. A length of 0 passes without a look at the data.
    const uint32_t length = element.GetLength();
    return length == 0 || element.m_Data.GetHeldLength() == length;
}

} // namespace

// The header and the sink are held by reference and must outlive the writer. The two encoding
// flags are copies, so overriding them during a write leaves the data set untouched.
CDicomWriter::CDicomWriter(const CDicomHeader& header, CWriteSink& sink)
    : m_Header(header), m_Sink(sink), m_Syntax(header), m_bExplicitVR(header.m_bExplicitVR),
      m_bLittleEndian(header.m_bLittleEndian)
{
}

CDicomWriter::~CDicomWriter()
{
    std::free(m_pScratch);
}

bool CDicomWriter::WriteStream()
{
    if (m_Header.m_bHasMeta && (!Put(m_Header.m_Preamble, sizeof m_Header.m_Preamble) || !Put("DICM", 4)))
        return false;
    // WriteDataSet starts its loop at this same count, so no element between the two loops is
    // written twice or left out. Changing the boundary in one place only would break that.
    const size_t head = HeadElementCount(m_Header);
    for (size_t i = 0; i < head; ++i) {
        const CDicomTag* element = m_Header.m_Tags[i];
        if (element && IsWrittenAtTopLevel(m_Header, *element) && !WriteElement(element))
            return false;
    }
    // The meta group must precede the data set, because a reader learns from it how the rest is
    // encoded, deflation included.
    if (!WriteMetaGroup())
        return false;
    return IsDeflatedStream(m_Header) ? WriteDeflatedDataSet() : WriteDataSet();
}

bool CDicomWriter::WriteDataSet()
{
    // Everything after the head but the meta group, groups 0000-0001 included: a private
    // sequence of group 0001 that follows the meta group is as much the data set's as any other.
    const auto& list = m_Header.m_Tags;
    for (size_t i = HeadElementCount(m_Header); i < list.size(); ++i) {
        const CDicomTag* element = list[i];
        if (element && element->m_nGroup != 0x0002 && IsWrittenAtTopLevel(m_Header, *element)
            && !WriteElement(element))
            return false;
    }
    // The trailing bytes are put out as they were kept, without swapping, and belong to the data
    // set part, so in a deflated stream they are compressed with it.
    return m_Header.m_nTrailingLength == 0 || !m_Header.m_pTrailingBytes
           || Put(m_Header.m_pTrailingBytes, m_Header.m_nTrailingLength);
}

bool CDicomWriter::WriteDeflatedDataSet()
{
    // The plain bytes are made first, in a block sized to them, then deflated into the sink.
    CCountingSink counter;
    {
        // A first pass through a counting sink finds the exact size. Both passes use writers of
        // their own that start from the header's flags and call WriteDataSet, so they take the
        // same path and give the same count.
        CDicomWriter measuring(m_Header, counter);
        if (!measuring.WriteDataSet() || counter.GetCount() > SIZE_MAX)
            return false;
    }
    // An empty data set still asks for one byte, since malloc(0) may return null and would look
    // like a failure.
    uint8_t* plain = static_cast<uint8_t*>(std::malloc(counter.GetCount() ? size_t(counter.GetCount()) : 1));
    if (!plain)
        return false;
    CWriteBuffer buffer(&plain, size_t(counter.GetCount()));
    CDicomWriter inner(m_Header, buffer);
    const bool made = inner.WriteDataSet();
    const bool written = made && Deflate(plain, buffer.GetUsed());
    std::free(plain);
    return written;
}

bool CDicomWriter::Deflate(const uint8_t* bytes, size_t count)
{
    z_stream stream{};
    // Raw deflate (no zlib header), as the deflated syntax has it.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    constexpr size_t kChunk = 64 * 1024;
    uint8_t out[kChunk];
    size_t consumed = 0;
    int status = Z_OK;
    bool written = true;
    while (written && status != Z_STREAM_END) {
        // zlib counts input in a 32-bit field, so at most 1 GiB is offered per call. What deflate
        // leaves unread is offered again in the next round, starting at consumed.
        const size_t step = std::min<size_t>(count - consumed, 1u << 30);
        stream.next_in = const_cast<uint8_t*>(bytes + consumed);
        stream.avail_in = uInt(step);
        stream.next_out = out;
        stream.avail_out = uInt(kChunk);
        // Z_FINISH is given as soon as the rest fits in one step, and must then be repeated until
        // Z_STREAM_END. That holds because the rest only shrinks: 1.5 GiB begins with Z_NO_FLUSH
        // and changes over once 1 GiB or less remains.
        const bool last = consumed + step == count;
        status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR)
            written = false;
        consumed += step - stream.avail_in;
        written = written && Put(out, kChunk - stream.avail_out);
    }
    deflateEnd(&stream);
    return written;
}

bool CDicomWriter::WriteMetaGroup()
{
    // The overrides end with this method, so the data set that follows is written in its own
    // encoding again.
    const ScopedValue<bool> explicitVR(m_bExplicitVR, true);
    const ScopedValue<bool> littleEndian(m_bLittleEndian, true);
    for (const CDicomTag* element : m_Header.m_Tags) {
        if (element && element->m_nGroup == 0x0002 && !WritePlainElement(element))
            return false;
    }
    return true;
}

bool CDicomWriter::WriteElement(const CDicomTag* element)
{
    if (!element)
        return true;
    // Tested before the sequence form, because pixel data of undefined length with VR UN, or in
    // implicit VR, would pass that test as well.
    if (IsEncapsulatedPixelData(*element))
        return WriteEncapsulatedPixelData(element);
    if (IsWrittenAsSequence(*element, m_bExplicitVR))
        return WriteSequence(element);
    // IsFramePixelData has checked the class with a dynamic_cast, which is what permits the
    // static_cast here. Frames in a compressed syntax fall through to the plain form.
    if (IsFramePixelData(*element) && m_Syntax.IsUncompressed())
        return WriteNativePixelData(static_cast<const CDicomTag7FE0*>(element));
    return WritePlainElement(element);
}

bool CDicomWriter::WritePlainElement(const CDicomTag* element)
{
    // Checked before the tag goes out, so that a refused element leaves no header without a value
    // in the sink.
    if (!HasWholeValue(*element))
        return false;
    const QString vr = WrittenVR(*element);
    return WriteTagHeader(element->m_nGroup, element->m_nElement)
           && WriteVRAndLength(vr, element->GetLength()) && WriteValue(*element, vr);
}

bool CDicomWriter::WriteSequence(const CDicomTag* sequence)
{
    const QString vr = WrittenVR(*sequence);
    const uint32_t length = sequence->GetLength();
    if (!WriteTagHeader(sequence->m_nGroup, sequence->m_nElement))
        return false;
    // Written by hand instead of through WriteVRAndLength, which refuses the undefined length that
    // a sequence may have.
    if (m_bExplicitVR && (!WriteVR(vr) || !WriteUInt16(0)))
        return false;
    if (!WriteUInt32(length))
        return false;
    const bool unknownVR = vr == QLatin1String("UN");
    // What a UN sequence holds is implicit VR little endian whatever the data set's syntax,
    // its items and delimiters included.
    const ScopedValue<bool> valueOrder(m_bLittleEndian, m_bLittleEndian || unknownVR);
    for (const CDicomTag* child : sequence->m_Children) {
        if (child && !WriteSequenceChild(child, unknownVR))
            return false;
    }
    return length != kUndefinedLength || WriteSequenceDelimiter();
}

bool CDicomWriter::WriteSequenceChild(const CDicomTag* child, bool unknownVR)
{
    if (!IsWrittenAsItem(*child))
        return WriteElement(child);
    // Items have no VR in either form: the tag is followed directly by the 32-bit length.
    if (!WriteTagHeader(child->m_nGroup, child->m_nElement) || !WriteUInt32(child->m_Data.m_nLongLength))
        return false;
    {
        // The children of an item in a UN sequence are written in implicit VR, and sequences
        // nested below them inherit the flag.
        const ScopedValue<bool> itemForm(m_bExplicitVR, m_bExplicitVR && !unknownVR);
        for (const CDicomTag* element : child->m_Children) {
            if (element && !WriteElement(element))
                return false;
        }
    }
    return child->m_Data.m_nLongLength != kUndefinedLength || WriteItemDelimiter();
}

bool CDicomWriter::WriteEncapsulatedPixelData(const CDicomTag* pixelData)
{
    // Implicit VR has no form for fragments: they would read back as a sequence of items.
    if (!m_bExplicitVR)
        return false;
    // The undefined length needs a 32-bit field, so a VR with the short form, such as US, is
    // replaced by OB.
    QString vr = WrittenVR(*pixelData);
    if (!HasLongLengthForm(vr))
        vr = QStringLiteral("OB");
    // Always undefined length: the fragments are closed by the delimiter that follows them.
    if (!WriteTagHeader(pixelData->m_nGroup, pixelData->m_nElement) || !WriteVR(vr) || !WriteUInt16(0)
        || !WriteUInt32(kUndefinedLength))
        return false;
    for (const CDicomTag* fragment : pixelData->m_Children) {
        if (!fragment)
            continue;
        // An empty fragment still gets its item header, because the first item is the offset table
        // and may be empty. Dropping it would make the next fragment read as that table.
        const uint32_t length = fragment->GetLength();
        if (length == kUndefinedLength || !HasWholeValue(*fragment))
            return false;
        if (!WriteTagHeader(kItemGroup, kItem) || !WriteUInt32(length)
            || (length != 0 && !Put(fragment->m_Data.m_pValue, length)))
            return false;
    }
    return WriteSequenceDelimiter();
}

bool CDicomWriter::WriteNativePixelData(const CDicomTag7FE0* pixelData)
{
    const uint64_t total = NativePixelDataLength(m_Header, *pixelData);
    const QString vr = WrittenVR(*pixelData);
    if (!WriteTagHeader(pixelData->m_nGroup, pixelData->m_nElement) || !WriteVRAndLength(vr, total))
        return false;
    const uint32_t frames = pixelData->GetFrameCount();
    // Missing frame data is caught before any frame is copied or written, so the loops below can
    // use the pointers unchecked.
    for (uint32_t i = 0; i < frames; ++i)
        if (!pixelData->GetFrameData(i) && pixelData->GetFrameSize(i) != 0)
            return false;
    if (total == 0)
        return true;
    const bool swapWords = !m_bLittleEndian && vr == QLatin1String("OW");
    // Frames that do not end on a byte boundary share bytes: with 10-bit frames the second starts
    // at bit 10, inside byte 1. The block is zeroed first so that unused bits at the end are 0.
    if (packedframes::IsJoinedAtBits(m_Header, *pixelData)) {
        uint8_t* joined = Scratch(total);
        if (!joined)
            return false;
        std::memset(joined, 0, total);
        const uint64_t frameBits = m_Header.GetNativeFrameBits();
        for (uint32_t i = 0; i < frames; ++i)
            packedframes::JoinAtBit(joined, i * frameBits, pixelData->GetFrameData(i), frameBits);
        if (swapWords)
            streamvr::SwapUnits(joined, total, 2);
        return Put(joined, total);
    }
    if (swapWords) {
        // Swapped as one buffer, so that 16-bit units may span the end of an odd-sized frame.
        uint8_t* joined = Scratch(total);
        if (!joined)
            return false;
        uint64_t at = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            std::memcpy(joined + at, pixelData->GetFrameData(i), pixelData->GetFrameSize(i));
            at += pixelData->GetFrameSize(i);
        }
        // Fills the pad byte, if there is one, before the swap, since the swap may move it: frames
        // of 3 and 4 bytes make a total of 8, with byte 7 as padding.
        std::memset(joined + at, 0, total - at);
        streamvr::SwapUnits(joined, total, 2);
        return Put(joined, total);
    }
    // Little endian: the frames go straight from their buffers, then the pad byte.
    uint64_t written = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        if (!Put(pixelData->GetFrameData(i), pixelData->GetFrameSize(i)))
            return false;
        written += pixelData->GetFrameSize(i);
    }
    const uint8_t pad = 0;
    return written == total || Put(&pad, 1);
}

bool CDicomWriter::WriteTagHeader(uint16_t group, uint16_t element)
{
    return WriteUInt16(group) && WriteUInt16(element);
}

bool CDicomWriter::WriteVR(const QString& vr)
{
    if (!m_bExplicitVR)
        return true;
    // A text shorter than two characters is padded with spaces, so the field keeps its two bytes
    // and what follows stays aligned.
    char code[2] = {' ', ' '};
    const QByteArray latin = vr.toLatin1();
    for (qsizetype i = 0; i < 2 && i < latin.size(); ++i)
        code[i] = latin[i];
    return Put(code, 2);
}

bool CDicomWriter::WriteVRAndLength(const QString& vr, uint64_t length)
{
    // Keeps the casts to 32 bits below from losing anything, and keeps a real length from being
    // read as the undefined one.
    if (length > kLargestDefinedLength)
        return false;
    if (!m_bExplicitVR)
        return WriteUInt32(uint32_t(length));
    if (HasLongLengthForm(vr))
        return WriteVR(vr) && WriteUInt16(0) && WriteUInt32(uint32_t(length));
    // The short form has no room for more: a truncated length would corrupt the rest of the file.
    if (length > 0xFFFF)
        return false;
    return WriteVR(vr) && WriteUInt16(uint16_t(length));
}

bool CDicomWriter::WriteValue(const CDicomTag& element, const QString& vr)
{
    const uint32_t length = element.m_Data.GetHeldLength();
    if (length == 0)
        return true;
    // A unit of 0 means no swapping. A value shorter than one unit also goes out as it is.
    const unsigned unit = m_bLittleEndian ? 0 : streamvr::SwapUnitSize(vr);
    if (unit < 2 || length < unit)
        return Put(element.m_Data.m_pValue, length);
    return WriteSwapped(element.m_Data.m_pValue, length, unit);
}

bool CDicomWriter::WriteSwapped(const uint8_t* bytes, uint64_t length, unsigned unit)
{
    uint8_t* copy = Scratch(length);
    if (!copy)
        return false;
    std::memcpy(copy, bytes, length);
    streamvr::SwapUnits(copy, length, unit);
    return Put(copy, length);
}

bool CDicomWriter::WriteUInt16(uint16_t value)
{
    uint8_t bytes[2];
    if (m_bLittleEndian)
        byteorder::StoreLE16(bytes, value);
    else
        byteorder::StoreBE16(bytes, value);
    return Put(bytes, 2);
}

bool CDicomWriter::WriteUInt32(uint32_t value)
{
    uint8_t bytes[4];
    if (m_bLittleEndian)
        byteorder::StoreLE32(bytes, value);
    else
        byteorder::StoreBE32(bytes, value);
    return Put(bytes, 4);
}

bool CDicomWriter::WriteItemDelimiter()
{
    return WriteTagHeader(kItemGroup, kItemDelimiter) && WriteUInt32(0);
}

bool CDicomWriter::WriteSequenceDelimiter()
{
    return WriteTagHeader(kItemGroup, kSequenceDelimiter) && WriteUInt32(0);
}

bool CDicomWriter::Put(const void* bytes, uint64_t count)
{
    if (count > SIZE_MAX)
        return false;
    return m_Sink.Write(bytes, size_t(count));
}

// Returns a block of at least size bytes with unspecified contents, valid until the next call.
// Callers do not ask for 0 bytes, as a null return means failure to them.
uint8_t* CDicomWriter::Scratch(uint64_t size)
{
    if (size > SIZE_MAX)
        return nullptr;
    if (size > m_nScratchSize) {
        // On failure realloc leaves the old block alone, so the member keeps it for the destructor
        // to free.
        auto* grown = static_cast<uint8_t*>(std::realloc(m_pScratch, size_t(size)));
        if (!grown)
            return nullptr;
        m_pScratch = grown;
        m_nScratchSize = size;
    }
    return m_pScratch;
}
