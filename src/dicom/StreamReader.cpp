// The stream reader: the bytes of a Part 10 file, a bare data set or a DICOMDIR into the element
// tree of the data set. Files come from discs and strangers: every length is checked against the
// bytes that are there (in 64 bits) before anything is allocated or read, every loop consumes
// bytes, and nesting is bounded.
#include "dicom/StreamReader.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomHeader.h"

#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PackedFrames.h"
#include "dicom/DicomVR.h"
#include "dicom/ElementMemory.h"
#include "dicom/StreamReaderVR.h"
#include "dicom/TransferSyntaxTable.h"
#include "platform/ByteOrder.h"
#include "platform/MallocBlock.h"
#include "platform/ScopedValue.h"

#include <zlib.h>

#include <QLatin1String>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

// Real data sets nest a handful of sequences deep; a file nesting deeper is hostile and would
// otherwise exhaust the stack.
constexpr uint32_t kMaxNesting = 64;
// Values up to this size are copied straight from the held bytes by the element.
constexpr uint32_t kViewedValueSize = 64u << 10;


using byteorder::Load16;
using byteorder::Load32;

// A new element of the tag whose VR and length come next in the stream. In explicit VR the
// stream gives the VR, so the dictionary's is not looked up only to be replaced. (Items and
// fragments take the dictionary's, as an implicit-VR element does.)
std::unique_ptr<CDicomTag> NewStreamElement(uint16_t group, uint16_t number, bool explicitVR)
{
    auto element = std::make_unique<CDicomTag>();
    element->StartStreamElement(group, number, !explicitVR);
    return element;
}

// Counts the sequences being read; fails past the nesting limit.
class NestingGuard {
public:
    explicit NestingGuard(uint32_t& depth) : m_depth(depth) { ++m_depth; }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool TooDeep() const { return m_depth > kMaxNesting; }

private:
    uint32_t& m_depth;
};

} // namespace

void CStreamReader::AttachMemory(uint8_t* bytes, uint64_t size)
{
    m_Source.AttachMemory(bytes, size);
    m_nStreamSize = m_Source.Size();
    m_nReadOffset = 0;
}

void CStreamReader::AttachFile(std::FILE* file, uint64_t size, uint32_t initialWindow)
{
    m_Source.AttachFile(file, size, initialWindow);
    m_nStreamSize = m_Source.Size();
    m_nReadOffset = 0;
}

void CStreamReader::Reset()
{
    m_Source.Release();
    m_nStreamSize = 0;
    m_nReadOffset = 0;
    m_nNestingDepth = 0;
}

// ---------------------------------------------------------------------------------------------
// Stream detection and retries

bool CStreamReader::ParseStream()
{
    m_nReadOffset = 0;
    m_nStreamSize = m_Source.Size();
    m_Header.m_nFileSize = m_nStreamSize;
    if (m_nStreamSize > kLargestStream)
        return false;
    if (m_nStreamSize < 132) {
        m_Header.m_bHasMeta = false;
        m_Header.m_bExplicitVR = false;
        if (GuessLittleEndian())
            m_Header.m_bLittleEndian = true;
        else if (GuessBigEndian())
            m_Header.m_bLittleEndian = false;
        else
            return false;
    } else {
        const uint8_t* head = m_Source.View(0, 132);
        if (!head)
            return false;
        std::memcpy(m_Header.m_Preamble, head, sizeof m_Header.m_Preamble);
        std::memcpy(m_Header.m_Magic, head + 128, 4);
        m_Header.m_Magic[4] = 0;
        if (IsPapyrusFile())
            return false;
        if (std::memcmp(m_Header.m_Magic, "DICM", 4) == 0) {
            m_Header.m_bHasMeta = true;
            m_nReadOffset = 132;
            if (!GuessLittleEndian() && !GuessBigEndian())
                return false;
            if (!ReadMetaGroup())
                return false;
            m_Header.DetectTransferSyntax();
            if (!InflateDataSet())
                return false;
        } else {
            m_Header.m_bHasMeta = false;
            std::memset(m_Header.m_Preamble, 0, sizeof m_Header.m_Preamble);
            std::memset(m_Header.m_Magic, 0, sizeof m_Header.m_Magic);
            const uint8_t* vr = m_Source.View(4, 2);
            m_Header.m_bExplicitVR = vr && ((std::toupper(vr[0]) == 'A' && std::toupper(vr[1]) == 'E')
                                   || IsKnownVRCode(vr));
            if (GuessLittleEndian())
                m_Header.m_bLittleEndian = true;
            else if (GuessBigEndian() || m_Header.m_bStopAtPixelData)
                m_Header.m_bLittleEndian = false;
            else
                return false;
        }
    }

    const uint64_t start = m_nReadOffset;
    const auto count = static_cast<uint32_t>(m_Header.m_Tags.size());
    if (ReadDataSet())
        return true;
    return RetryOtherVRForm(start, count);
}

bool CStreamReader::RetryOtherVRForm(uint64_t offset, uint32_t elementCount)
{
    RewindTo(offset, elementCount);
    if (m_Header.m_bExplicitVR) {
        m_Header.m_bExplicitVR = false;
        if (ReadDataSet()) {
            InsertSyntaxAfterRetry(transfersyntax::kImplicitLittleEndian);
            return true;
        }
        RewindTo(offset, elementCount);
        m_Header.m_bExplicitVR = true;
        return ReadDataSet();
    }
    m_Header.m_bExplicitVR = true;
    if (ReadDataSet()) {
        InsertSyntaxAfterRetry(transfersyntax::kExplicitLittleEndian);
        return true;
    }
    return false;
}

void CStreamReader::RewindTo(uint64_t offset, uint32_t elementCount)
{
    m_nReadOffset = offset;
    m_Header.DeleteTagsFrom(elementCount);
    // The module mirrors the elements: what the failed attempt read must not outlive them.
    m_Header.Clear();
    m_Header.m_dRescaleSlope = 1.0;
}

void CStreamReader::InsertSyntaxAfterRetry(const char* uid)
{
    CDicomTag syntax(0x0002, 0x0010, static_cast<uint32_t>(std::strlen(uid)),
                     reinterpret_cast<const uint8_t*>(uid));
    m_Header.InsertTag(&syntax);
    m_Header.ReadPixelModuleElement(m_Header.FindTag(0x0002, 0x0010));
}

bool CStreamReader::GuessLittleEndian()
{
    const uint8_t* bytes = m_Source.View(m_nReadOffset, 4);
    return bytes && Load16(bytes, true) <= 0x28 && Load16(bytes + 2, true) <= 0x28;
}

bool CStreamReader::GuessBigEndian()
{
    const uint8_t* bytes = m_Source.View(m_nReadOffset, 4);
    return bytes && Load16(bytes, false) <= 0x28 && Load16(bytes + 2, false) <= 0x28;
}

bool CStreamReader::IsPapyrusFile()
{
    const uint8_t* bytes = m_Source.View(0, 7);
    return bytes && strncasecmp(reinterpret_cast<const char*>(bytes), "PAPYRUS", 7) == 0;
}

// A deflated data set is inflated in memory after the meta group; from then on the parse reads
// the inflated bytes as explicit VR little endian.
bool CStreamReader::InflateDataSet()
{
    const CDicomTag* syntax = m_Header.FindTag(0x0002, 0x0010);
    if (!syntax)
        return true;
    if (!syntax->TrimmedTextIs(transfersyntax::kDeflatedExplicitLittleEndian, Qt::CaseSensitive))
        return true;

    const uint64_t start = m_nReadOffset;
    const uint64_t compressedSize = m_nStreamSize - start;
    MallocPtr<> compressed = AllocateBlock(compressedSize);
    if (!compressed.get() || !m_Source.Copy(start, compressed.get(), compressedSize))
        return false;

    // Raw deflate as the standard has it; some writers wrap it in a zlib header.
    for (const int windowBits : {-MAX_WBITS, MAX_WBITS + 32}) {
        z_stream stream{};
        if (inflateInit2(&stream, windowBits) != Z_OK)
            return false;
        const uint64_t room = kLargestStream - start;
        uint64_t capacity = std::min<uint64_t>(std::max<uint64_t>(compressedSize * 4, 4096), room);
        auto* out = static_cast<uint8_t*>(std::malloc(capacity ? capacity : 1));
        uint64_t produced = 0;
        uint64_t consumed = 0;
        int status = Z_OK;
        while (out && status == Z_OK) {
            if (produced == capacity) {
                if (capacity == room)
                    break;  // the inflated data set would not fit in a stream we can read
                const uint64_t grown = std::min(capacity * 2, room);
                auto* bigger = static_cast<uint8_t*>(std::realloc(out, grown));
                if (!bigger)
                    break;
                out = bigger;
                capacity = grown;
            }
            const uint64_t inputLeft = compressedSize - consumed;
            stream.next_in = compressed.get() + consumed;
            stream.avail_in = static_cast<uInt>(std::min<uint64_t>(inputLeft, 1u << 30));
            stream.next_out = out + produced;
            stream.avail_out = static_cast<uInt>(std::min<uint64_t>(capacity - produced, 1u << 30));
            const uInt inBefore = stream.avail_in;
            const uInt outBefore = stream.avail_out;
            status = inflate(&stream, Z_NO_FLUSH);
            consumed += inBefore - stream.avail_in;
            produced += outBefore - stream.avail_out;
            if (status == Z_BUF_ERROR && stream.avail_out != 0)
                break;  // the input ended before the deflated stream did
            if (status == Z_BUF_ERROR)
                status = Z_OK;
        }
        inflateEnd(&stream);
        if (out && status == Z_STREAM_END) {
            if (!m_Source.ReplaceTail(start, out, produced))
                return false;
            m_nStreamSize = m_Source.Size();
            m_Header.m_nFileSize = m_nStreamSize;
            return true;
        }
        std::free(out);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Meta group and data set

bool CStreamReader::ReadMetaGroup()
{
    for (;;) {
        uint16_t group = 0;
        uint16_t number = 0;
        if (!ReadTagHeader(group, number))
            return false;
        if (group != 0x0002) {
            m_nReadOffset -= 4;
            m_Header.m_bExplicitVR = false;
            return true;
        }
        auto element = NewStreamElement(group, number, m_Header.m_bExplicitVR);
        if (!ReadVRAndLength(element.get()))
            return false;
        const uint32_t length = element->GetLength();
        if (!ReadElementValue(element.get()) || !m_Header.AppendTag(element.release()))
            return false;
        m_nReadOffset += length;
    }
}

bool CStreamReader::IsSequenceStart(const CDicomTag* element) const
{
    const bool undefined = element->m_Data.m_nLongLength == kUndefinedLength;
    const uint16_t vr = VRCodeOf(element->m_VR.EffectiveVRText());
    return vr == VRCode('S', 'Q') || (!m_Header.m_bExplicitVR && undefined)
           || (undefined && vr == VRCode('U', 'N'));
}

bool CStreamReader::ReadDataSet()
{
    m_Header.m_bGroupLength = false;
    // A data set without meta information may still hold a meta group, whose Transfer Syntax
    // UID says how the rest is encoded. The meta group itself is explicit VR little endian
    // whatever it says (the writer writes it so), so the syntax takes effect at the first
    // element after it.
    bool syntaxPending = false;
    for (;;) {
        if (syntaxPending) {
            const uint8_t* next = m_Source.View(m_nReadOffset, 2);
            if (!next || Load16(next, true) != 0x0002) {
                m_Header.DetectTransferSyntax();
                syntaxPending = false;
            }
        }
        uint16_t group = 0;
        uint16_t number = 0;
        if (!ReadTagHeader(group, number))
            return false;
        if (number == 0x0000)
            m_Header.m_bGroupLength = true;
        const bool isPixelData = IsPixelDataTag(group, number);
        if (m_Header.m_bStopAtPixelData && isPixelData)
            return true;
        if (m_Header.m_Tags.size() > 50 && group == 0x0000)
            return false;
        if (group == 0x8000)
            return false;

        std::unique_ptr<CDicomTag> element;
        if (isPixelData) {
            m_Header.ReadPixelModule(m_Header.m_Tags);
            element = std::make_unique<CDicomTag7FE0>(group, number);
        } else {
            element = NewStreamElement(group, number, m_Header.m_bExplicitVR);
        }
        if (!ReadVRAndLength(element.get()))
            return false;

        if (IsSequenceStart(element.get())) {
            if (!ReadSequence(element.get()) || !m_Header.AppendTag(element.release()))
                return false;
            if (m_nReadOffset == m_nStreamSize)
                return true;
            continue;
        }
        if (ReadItemsOfUnknownValue(element.get())) {
            if (!m_Header.AppendTag(element.release()))
                return false;
            if (m_nReadOffset == m_nStreamSize)
                return true;
            continue;
        }
        if (isPixelData
            && (!m_Header.IsUncompressedSyntax() || element->m_Data.m_nLongLength == kUndefinedLength)) {
            if (!ReadEncapsulatedPixelData(element.get()) || !m_Header.AppendTag(element.release()))
                return false;
            if (m_nReadOffset == m_nStreamSize)
                return true;
            continue;
        }

        const uint32_t length = element->GetLength();
        if (isPixelData && DefersNativePixelData(length)) {
            // The loader reads the frames from the file itself; the value stays there.
            element->m_nValueOffset = static_cast<uint32_t>(m_nReadOffset);
            m_Header.m_bNativePixelDataDeferred = true;
        } else if (!ReadElementValue(element.get())) {
            return false;
        }
        if (isPixelData && !m_Header.m_bExplicitVR) {
            const CDicomTag* bitsAllocated = m_Header.FindTag(0x0028, 0x0100);
            if (bitsAllocated && static_cast<int16_t>(bitsAllocated->GetIntValue()) > 8)
                element->SetVR(QStringLiteral("OW"));
        }
        const bool isSyntax = group == 0x0002 && number == 0x0010;
        if (!m_Header.AppendTag(element.release()))
            return false;
        if (!m_Header.m_bHasMeta && isSyntax)
            syntaxPending = true;
        m_nReadOffset += length;
        if (m_nReadOffset == m_nStreamSize)
            return true;
        if (group > 0x7FE1)
            return TakeTrailingBytes();
    }
}

bool CStreamReader::DefersNativePixelData(uint64_t length) const
{
    // Only a whole value inside the file, at an offset the element can record, holding every
    // frame whole (what the value read would refuse, or keep uncut, is read as before).
    if (!m_Header.m_bDeferNativePixelData || m_Header.m_bFirstFrameOnly || !m_Source.HasFile()
        || length > m_nStreamSize - m_nReadOffset || m_nReadOffset + length > UINT32_MAX)
        return false;
    const uint64_t frameBits = m_Header.GetNativeFrameBits();
    const uint64_t frames = m_Header.m_nFrames;
    return frameBits != 0 && frameBits % 8 == 0 && frames != 0 && frames <= UINT64_MAX / frameBits
           && packedframes::BytesForBits(frames * frameBits) <= length;
}

bool CStreamReader::TakeTrailingBytes()
{
    if (m_nReadOffset >= m_nStreamSize)
        return true;
    const uint64_t count = m_nStreamSize - m_nReadOffset;
    MallocPtr<> bytes = AllocateBlock(count);
    if (!bytes.get() || !m_Source.Copy(m_nReadOffset, bytes.get(), count))
        return false;
    std::free(m_Header.m_pTrailingBytes);
    m_Header.m_pTrailingBytes = bytes.release();
    m_Header.m_nTrailingLength = static_cast<uint32_t>(count);
    m_nReadOffset = m_nStreamSize;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sequences and items

bool CStreamReader::ReadSequence(CDicomTag* sequence)
{
    NestingGuard nesting(m_nNestingDepth);
    if (nesting.TooDeep())
        return false;
    if (ReadSequenceItems(sequence))
        return true;
    // A DICOMDIR whose last record runs past the end of the file (a disc written short) still
    // opens with the records that are whole; the record being read was dropped with its item.
    const bool isRecordSequence = m_nNestingDepth == 1 && sequence->m_nGroup == 0x0004
                                  && sequence->m_nElement == 0x1220;
    if (!m_Header.m_bKeepWholeRecords || !isRecordSequence)
        return false;
    m_nReadOffset = m_nStreamSize;
    return true;
}

bool CStreamReader::ReadSequenceItems(CDicomTag* sequence)
{
    const uint64_t start = m_nReadOffset;
    sequence->m_nValueOffset = static_cast<uint32_t>(start);
    const bool readItemsImplicit =
        VRCodeOf(sequence->m_VR.EffectiveVRText()) == VRCode('U', 'N');

    if (sequence->m_Data.m_nLongLength == kUndefinedLength) {
        for (;;) {
            if (PeekDelimiter(kSequenceDelimiter))
                return SkipDelimiter();
            uint16_t group = 0;
            uint16_t number = 0;
            if (!ReadItemTag(group, number))
                return false;
            auto item = NewStreamElement(group, number, false);
            if (!ReadLength32(item->m_Data.m_nLongLength))
                return false;
            item->m_Data.m_nShortLength = 0;
            item->m_nValueOffset = static_cast<uint32_t>(m_nReadOffset);
            item->m_pParent = sequence;
            bool itemRead = false;
            {
                const ScopedValue<bool> vrForm(m_Header.m_bExplicitVR, readItemsImplicit ? false : m_Header.m_bExplicitVR);
                itemRead = ReadItem(item.get());
            }
            if (!itemRead || !sequence->AppendChild(item.release()))
                return false;
        }
    }

    const uint32_t length = sequence->GetLength();
    if (length == 0)
        return true;
    for (;;) {
        uint16_t group = 0;
        uint16_t number = 0;
        if (!ReadItemTag(group, number))
            return false;
        if (group == kItemGroup && number == kItem) {
            auto item = NewStreamElement(group, number, false);
            if (!ReadLength32(item->m_Data.m_nLongLength))
                return false;
            item->m_Data.m_nShortLength = 0;
            item->m_nValueOffset = static_cast<uint32_t>(m_nReadOffset);
            item->m_pParent = sequence;
            if (item->m_Data.m_nLongLength != 0 && !ReadItem(item.get()))
                return false;
            if (!sequence->AppendChild(item.release()))
                return false;
            // The bytes actually read count, not the items' sizes as stored: padding added to
            // odd values must not end the sequence early.
            if (m_nReadOffset - start >= length)
                return true;
            continue;
        }
        uint32_t delimiterLength = 0;
        if (length == 8 && group == kItemGroup
            && (number == kItemDelimiter || number == kSequenceDelimiter)
            && ReadLength32(delimiterLength) && delimiterLength == 0) {
            sequence->m_Data.m_nShortLength = 0;
            sequence->m_Data.m_nLongLength = 0;
            return true;
        }
        return false;
    }
}

bool CStreamReader::ReadItem(CDicomTag* item)
{
    const uint32_t length = item->m_Data.m_nLongLength;
    if (length == 0)
        return true;
    bool endOfStream = false;
    if (length == kUndefinedLength) {
        for (;;) {
            if (PeekDelimiter(kItemDelimiter))
                return SkipDelimiter();
            if (!ReadItemElement(item, endOfStream))
                return false;
            if (endOfStream)
                return true;
        }
    }
    const uint64_t end = m_nReadOffset + length;
    while (m_nReadOffset < end) {
        if (!ReadItemElement(item, endOfStream))
            return false;
        if (endOfStream)
            return true;
    }
    return true;
}

// One element of an item; endOfStream is set when a sequence or encapsulated pixel data ended
// the stream (which ends the item too).
bool CStreamReader::ReadItemElement(CDicomTag* item, bool& endOfStream)
{
    uint16_t group = 0;
    uint16_t number = 0;
    if (!ReadTagHeader(group, number))
        return false;
    auto element = NewStreamElement(group, number, m_Header.m_bExplicitVR);
    element->m_pParent = item;
    if (!ReadVRAndLength(element.get()))
        return false;
    if (element->m_Data.m_nLongLength == kUndefinedLength && IsPixelDataTag(group, number)) {
        if (!ReadEncapsulatedPixelData(element.get()) || !item->AppendChild(element.release()))
            return false;
        endOfStream = m_nReadOffset == m_nStreamSize;
        return true;
    }
    if (IsSequenceStart(element.get())) {
        if (!ReadSequence(element.get()) || !item->AppendChild(element.release()))
            return false;
        endOfStream = m_nReadOffset == m_nStreamSize;
        return true;
    }
    if (ReadItemsOfUnknownValue(element.get())) {
        if (!item->AppendChild(element.release()))
            return false;
        endOfStream = m_nReadOffset == m_nStreamSize;
        return true;
    }
    const uint32_t length = element->GetLength();
    if (!ReadElementValue(element.get()) || !item->AppendChild(element.release()))
        return false;
    m_nReadOffset += length;
    return true;
}

// In implicit VR an element that the dictionary does not know (a private element, or one newer
// than the dictionary) has no VR. When its value starts with an item tag it holds items, and
// it is read as a sequence of defined length, so that its elements can be seen and edited; the
// items must fill the value exactly. Anything else leaves the read offset where it was and the
// element to be read as a plain value. Each value is tried once as items and then at most
// copied, so nested attempts cost no more than reading the value again per level.
bool CStreamReader::ReadItemsOfUnknownValue(CDicomTag* element)
{
    if (m_Header.m_bExplicitVR || !element->m_VR.m_strVR.isEmpty() || IsPixelDataTag(element->m_nGroup, element->m_nElement))
        return false;
    const uint32_t length = element->GetLength();
    if (length < 8 || length == kUndefinedLength || !EnsureBuffered(length))
        return false;
    const uint8_t* head = m_Source.View(m_nReadOffset, 4);
    if (!head || Load16(head, m_Header.m_bLittleEndian) != kItemGroup || Load16(head + 2, m_Header.m_bLittleEndian) != kItem)
        return false;
    const uint64_t start = m_nReadOffset;
    if (ReadSequence(element) && m_nReadOffset == start + length) {
        element->m_VR.m_strGuessedVR = QStringLiteral("SQ");
        return true;
    }
    m_nReadOffset = start;
    for (CDicomTag* child : element->m_Children)
        delete child;
    element->m_Children.clear();
    element->m_Data.m_nLongLength = length;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Encapsulated pixel data

bool CStreamReader::ReadEncapsulatedPixelData(CDicomTag* pixelData)
{
    pixelData->m_nValueOffset = static_cast<uint32_t>(m_nReadOffset);
    return ReadFragmentItem(pixelData) && ReadFragmentItems(pixelData);
}

bool CStreamReader::ReadFragmentItem(CDicomTag* pixelData)
{
    uint16_t group = 0;
    uint16_t number = 0;
    if (!ReadItemTag(group, number) || group != kItemGroup || number != kItem)
        return false;
    uint32_t length = 0;
    if (!ReadLength32(length))
        return false;
    auto fragment = NewStreamElement(group, number, false);
    if (!ReadFragmentValue(fragment.get(), length))
        return false;
    return pixelData->AppendChild(fragment.release());
}

// The fragment's bytes exactly as stored (a fragment is never padded or re-encoded).
bool CStreamReader::ReadFragmentValue(CDicomTag* fragment, uint32_t length)
{
    fragment->m_nValueOffset = static_cast<uint32_t>(m_nReadOffset);
    if (!EnsureBuffered(length))
        return false;
    uint8_t* bytes = nullptr;
    if (length != 0) {
        MallocPtr<> block = AllocateBlock(length);
        if (!block.get() || !m_Source.Copy(m_nReadOffset, block.get(), length))
            return false;
        bytes = block.release();
    }
    fragment->AttachValue(0, length, bytes);
    m_nReadOffset += length;
    return true;
}

bool CStreamReader::ReadFragmentItems(CDicomTag* pixelData)
{
    if (pixelData->m_Data.m_nLongLength == kUndefinedLength) {
        for (;;) {
            uint16_t group = 0;
            uint16_t number = 0;
            if (!ReadTagHeader(group, number) || group != kItemGroup)
                return false;
            uint32_t length = 0;
            if (number == kSequenceDelimiter)
                return ReadLength32(length);
            if (number != kItem || !ReadLength32(length))
                return false;
            auto fragment = NewStreamElement(group, number, false);
            if (!ReadFragmentValue(fragment.get(), length)
                || !pixelData->AppendChild(fragment.release()))
                return false;
            if (m_nReadOffset == m_nStreamSize)
                return true;
        }
    }

    const uint64_t length = pixelData->GetLength();
    uint64_t consumed = 0;
    for (const CDicomTag* fragment : pixelData->m_Children)
        consumed += uint64_t{fragment->m_Data.m_nLongLength} + 8;
    while (consumed < length) {
        uint16_t group = 0;
        uint16_t number = 0;
        uint32_t fragmentLength = 0;
        if (!ReadItemTag(group, number) || !ReadLength32(fragmentLength))
            return false;
        consumed += uint64_t{fragmentLength} + 8;
        auto fragment = NewStreamElement(group, number, false);
        if (!ReadFragmentValue(fragment.get(), fragmentLength)
            || !pixelData->AppendChild(fragment.release()))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tags, lengths and values

bool CStreamReader::EnsureBuffered(uint64_t count)
{
    return m_Source.Contains(m_nReadOffset, count);
}

bool CStreamReader::ReadTagHeader(uint16_t& group, uint16_t& element)
{
    const uint8_t* bytes = m_Source.View(m_nReadOffset, 4);
    if (!bytes)
        return false;
    group = Load16(bytes, m_Header.m_bLittleEndian);
    element = Load16(bytes + 2, m_Header.m_bLittleEndian);
    m_nReadOffset += 4;
    return true;
}

bool CStreamReader::ReadItemTag(uint16_t& group, uint16_t& element)
{
    return ReadTagHeader(group, element);
}

bool CStreamReader::ReadLength32(uint32_t& value)
{
    const uint8_t* bytes = m_Source.View(m_nReadOffset, 4);
    if (!bytes)
        return false;
    value = Load32(bytes, m_Header.m_bLittleEndian);
    m_nReadOffset += 4;
    return true;
}

bool CStreamReader::PeekDelimiter(uint16_t element)
{
    const uint8_t* bytes = m_Source.View(m_nReadOffset, 4);
    return bytes && Load16(bytes, m_Header.m_bLittleEndian) == kItemGroup
           && Load16(bytes + 2, m_Header.m_bLittleEndian) == element;
}

bool CStreamReader::SkipDelimiter()
{
    if (!EnsureBuffered(8))
        return false;
    m_nReadOffset += 8;
    return true;
}

bool CStreamReader::ReadVRAndLength(CDicomTag* element)
{
    if (!m_Header.m_bExplicitVR) {
        uint32_t length = 0;
        if (!ReadLength32(length))
            return false;
        element->m_Data.m_nShortLength = 0;
        element->m_Data.m_nLongLength = length;
        element->m_nValueOffset = static_cast<uint32_t>(m_nReadOffset);
        return true;
    }
    const uint8_t* bytes = m_Source.View(m_nReadOffset, 4);
    if (!bytes)
        return false;
    const char first = static_cast<char>(bytes[0]);
    const char second = static_cast<char>(bytes[1]);
    const uint16_t shortLength = Load16(bytes + 2, m_Header.m_bLittleEndian);
    streamvr::AssignVR(element->m_VR, first, second);
    m_nReadOffset += 4;
    if (shortLength == 0 && IsLongLengthVR(first, second)) {
        uint32_t length = 0;
        if (!ReadLength32(length))
            return false;
        element->m_Data.m_nShortLength = 0;
        element->m_Data.m_nLongLength = length;
    } else {
        element->m_Data.m_nShortLength = shortLength;
        element->m_Data.m_nLongLength = 0;
    }
    element->m_nValueOffset = static_cast<uint32_t>(m_nReadOffset);
    return true;
}

// The value of a plain element, which must lie inside the stream; the read offset stays at
// its start.
bool CStreamReader::ReadElementValue(CDicomTag* element)
{
    const uint32_t length = element->GetLength();
    return EnsureBuffered(length) && (length == 0 || ReadValue(element));
}

bool CStreamReader::ReadValue(CDicomTag* element)
{
    element->m_nValueOffset = static_cast<uint32_t>(m_nReadOffset);
    if (!element->m_pParent && IsPixelDataTag(element->m_nGroup, element->m_nElement)) {
        if (auto* pixelData = dynamic_cast<CDicomTag7FE0*>(element))
            return ReadNativePixelData(pixelData);
    }
    return ReadPlainValue(element);
}

bool CStreamReader::ReadNativePixelData(CDicomTag7FE0* pixelData)
{
    const uint64_t length = pixelData->GetLength();
    if (!EnsureBuffered(length))
        return false;
    // Frames are cut by their size in bits: a frame of packed samples may end inside a byte,
    // and the frame after it then starts there (see PackedFrames.h).
    const uint64_t frameBits = m_Header.GetNativeFrameBits();
    const uint64_t frameSize = packedframes::BytesForBits(frameBits);
    const uint64_t frames = m_Header.m_bFirstFrameOnly ? 1 : m_Header.m_nFrames;
    // Nothing describes the frames (no Rows or Columns): there is nothing to cut, and the bytes
    // are kept whole as the element's value, so that a save writes them back.
    if (frameSize == 0 || frames == 0)
        return ReadPlainValue(pixelData);
    // Every frame must lie inside the value, and the value inside the stream.
    if (frameSize > 0xFFFFFFFFu || frames > UINT64_MAX / frameBits
        || packedframes::BytesForBits(frames * frameBits) > length)
        return false;
    const bool swapWords = !m_Header.m_bLittleEndian
                           && VRCodeOf(pixelData->m_VR.EffectiveVRText()) == VRCode('O', 'W');
    pixelData->ClearFrames();
    if (m_Header.m_nFrames > 1 && frameBits % 8 != 0)
        return ReadPackedFrames(pixelData, frames, frameBits, swapWords);
    for (uint64_t i = 0; i < frames; ++i) {
        MallocPtr<> frame = AllocateBlock(frameSize);
        if (!frame.get() || !m_Source.Copy(m_nReadOffset + i * frameSize, frame.get(), frameSize))
            return false;
        if (swapWords)
            streamvr::SwapUnits(frame.get(), frameSize, 2);
        pixelData->SetFrame(static_cast<uint32_t>(i), frame.release(),
                            static_cast<uint32_t>(frameSize));
    }
    return true;
}

// Frames that start inside a byte are cut from the bytes of all of them, byte order applied
// first as it applies to the whole value.
bool CStreamReader::ReadPackedFrames(CDicomTag7FE0* pixelData, uint64_t frames, uint64_t frameBits,
                                    bool swapWords)
{
    // With the pad byte where the value has it, so that the last 16-bit unit swaps whole.
    const uint64_t packed = packedframes::BytesForBits(frames * frameBits);
    const uint64_t span = std::min<uint64_t>(packed + (packed & 1), pixelData->GetLength());
    const uint64_t frameSize = packedframes::BytesForBits(frameBits);
    MallocPtr<> all = AllocateBlock(span);
    if (!all.get() || !m_Source.Copy(m_nReadOffset, all.get(), span))
        return false;
    if (swapWords)
        streamvr::SwapUnits(all.get(), span, 2);
    for (uint64_t i = 0; i < frames; ++i) {
        MallocPtr<> frame = AllocateBlock(frameSize);
        if (!frame.get())
            return false;
        const uint64_t startBit = i * frameBits;
        const uint64_t start = startBit / 8;
        packedframes::CopyFromBit(all.get() + start, span - start, unsigned(startBit % 8),
                                  frame.get(), frameSize);
        // The last byte's bits past the frame belong to the next one.
        frame.get()[frameSize - 1] &= uint8_t((1u << (frameBits % 8)) - 1);
        pixelData->SetFrame(static_cast<uint32_t>(i), frame.release(),
                            static_cast<uint32_t>(frameSize));
    }
    return true;
}

bool CStreamReader::ReadPlainValue(CDicomTag* element)
{
    const uint32_t length = element->GetLength();
    if (length == 0)
        return true;
    if (!EnsureBuffered(length))
        return false;
    uint8_t* bytes = elementmemory::AllocateValue(length);
    if (!bytes)
        return false;
    const uint8_t* viewed = length <= kViewedValueSize ? m_Source.View(m_nReadOffset, length) : nullptr;
    if (viewed) {
        std::memcpy(bytes, viewed, length);
    } else if (!m_Source.Copy(m_nReadOffset, bytes, length)) {
        elementmemory::FreeValue(bytes);
        return false;
    }
    if (!m_Header.m_bLittleEndian) {
        const unsigned unit = streamvr::SwapUnitSize(element->m_VR.EffectiveVRText());
        if (unit != 0 && length >= unit)
            streamvr::SwapUnits(bytes, length, unit);
    }
    // Stored as the element's own value operations store it (the length in the 32-bit field
    // for items, long values and the long-length VRs, the later ones included), then brought
    // into the stored form of its VR.
    const bool longField = element->m_nGroup == kItemGroup || length > 0xFFFF
                           || IsLongLengthVR(element->m_VR.m_strVR);
    element->AttachValue(longField ? 0 : static_cast<uint16_t>(length), longField ? length : 0, bytes);
    element->NormalizeTagValue();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The reader's steps as members of the data set

bool CDicomHeader::ParseStream() { return m_Reader.ParseStream(); }
bool CDicomHeader::ReadMetaGroup() { return m_Reader.ReadMetaGroup(); }
bool CDicomHeader::ReadDataSet() { return m_Reader.ReadDataSet(); }
bool CDicomHeader::ReadSequence(CDicomTag* sequence) { return m_Reader.ReadSequence(sequence); }
bool CDicomHeader::ReadSequenceItems(CDicomTag* sequence) { return m_Reader.ReadSequenceItems(sequence); }
bool CDicomHeader::ReadItem(CDicomTag* item) { return m_Reader.ReadItem(item); }
bool CDicomHeader::ReadEncapsulatedPixelData(CDicomTag* pixelData) { return m_Reader.ReadEncapsulatedPixelData(pixelData); }
bool CDicomHeader::ReadFragmentItem(CDicomTag* pixelData) { return m_Reader.ReadFragmentItem(pixelData); }
bool CDicomHeader::ReadFragmentItems(CDicomTag* pixelData) { return m_Reader.ReadFragmentItems(pixelData); }
bool CDicomHeader::ReadTagHeader(uint16_t& group, uint16_t& element) { return m_Reader.ReadTagHeader(group, element); }
bool CDicomHeader::ReadItemTag(uint16_t& group, uint16_t& element) { return m_Reader.ReadItemTag(group, element); }
bool CDicomHeader::ReadVRAndLength(CDicomTag* element) { return m_Reader.ReadVRAndLength(element); }
bool CDicomHeader::ReadLength32(uint32_t& value) { return m_Reader.ReadLength32(value); }
bool CDicomHeader::PeekDelimiter(uint16_t element) { return m_Reader.PeekDelimiter(element); }
bool CDicomHeader::SkipDelimiter() { return m_Reader.SkipDelimiter(); }
bool CDicomHeader::ReadValue(CDicomTag* element) { return m_Reader.ReadValue(element); }
bool CDicomHeader::GuessLittleEndian() { return m_Reader.GuessLittleEndian(); }
bool CDicomHeader::GuessBigEndian() { return m_Reader.GuessBigEndian(); }
bool CDicomHeader::IsPapyrusFile() { return m_Reader.IsPapyrusFile(); }
bool CDicomHeader::EnsureBuffered(uint64_t count) { return m_Reader.EnsureBuffered(count); }
