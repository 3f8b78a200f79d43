// The writing members of CDicomHeader: getting the data set's lengths into the form of its
// encoding, and handing it to the one writer (CDicomWriter) over a file, a device or memory.
#include "dicom/DicomHeader.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomWriter.h"
#include "dicom/DicomWriterLayout.h"
#include "dicom/DicomWriterSink.h"
#include "dicom/EncodedSize.h"
#include "dicom/WriteBuffer.h"

#include <cstdlib>
#include <set>

using namespace dicomlayout;

namespace {

// Puts every length of a tree into the field that its target form writes, gives sequences and
// defined-length items their recomputed lengths (children first), and recomputes the group
// lengths of each list. Fails when a defined length cannot be represented.
class CLengthNormalizer {
public:
    explicit CLengthNormalizer(CDicomHeader& header) : m_Header(header), m_Sizer(header), m_Syntax(header) {}

    bool NormalizeTopLevel(bool explicitVR)
    {
        NormalizeList(m_Header.m_Tags, explicitVR, true);
        std::vector<uint16_t> groups;
        for (const CDicomTag* element : m_Header.m_Tags)
            if (element && (groups.empty() || groups.back() != element->m_nGroup))
                groups.push_back(element->m_nGroup);
        // Without the group-length flag only the group lengths already there are kept up (the
        // items' own were done with their sequences); the other groups have nothing to do.
        for (uint16_t group : groups)
            if (group != kItemGroup && (m_Header.m_bGroupLength || m_Header.FindTag(group, 0x0000)))
                m_Header.StoreGroupLength(group, TopLevelGroupSize(group, explicitVR));
        return m_bRepresentable;
    }

    bool NormalizeItemList(std::vector<CDicomTag*>& list, bool explicitVR)
    {
        NormalizeList(list, explicitVR, false);
        return m_bRepresentable;
    }

private:
    // What the writer writes of the group's top-level elements other than its group length;
    // native pixel data takes the length it is written with.
    uint64_t TopLevelGroupSize(uint16_t group, bool explicitVR)
    {
        uint64_t size = 0;
        for (CDicomTag* element : m_Header.m_Tags) {
            if (!element || element->m_nGroup != group || element->m_nElement == 0x0000)
                continue;
            if (IsFramePixelData(*element) && m_Syntax.IsUncompressed())
                StoreNativeLength(*element);
            size += m_Sizer.Element(*element, explicitVR || group == 0x0002);
        }
        return size;
    }

    void StoreNativeLength(CDicomTag& pixelData)
    {
        const uint64_t length = NativePixelDataLength(m_Header, pixelData);
        if (length <= kLargestDefinedLength) {
            pixelData.m_Data.m_nShortLength = 0;
            pixelData.m_Data.m_nLongLength = uint32_t(length);
        }
    }

    void NormalizeList(std::vector<CDicomTag*>& list, bool explicitVR, bool topLevel)
    {
        for (CDicomTag* element : list)
            if (element)
                NormalizeElement(*element, explicitVR || (topLevel && element->m_nGroup == 0x0002));
    }

    void NormalizeElement(CDicomTag& element, bool explicitVR)
    {
        if (element.m_nGroup != kItemGroup) {
            // The VR the writer writes becomes the element's, so that sizes, group lengths
            // and the bytes written all see the same VR.
            if (element.GetTagVR().isEmpty()) {
                // Children make a sequence; so does an undefined length, through the guess.
                if (element.m_Children.empty())
                    element.GuessVR();
                else
                    element.SetVR(QStringLiteral("SQ"));
            }
            if (explicitVR && HasGuessedVR(element))
                element.SetVR(WrittenVR(element));
            // The contents of a UN sequence are implicit VR little endian; in a big-endian
            // data set readers disagree on them, so the sequence is written as what it is.
            if (explicitVR && !m_Header.m_bLittleEndian && element.GetTagVR() == QLatin1String("UN")
                && element.m_Data.m_nLongLength == kUndefinedLength)
                element.SetVR(QStringLiteral("SQ"));
        }
        PlaceLengthField(element, explicitVR);
        if (element.m_Children.empty() || IsEncapsulatedPixelData(element))
            return;
        NormalizeChildren(element, explicitVR);
        if (IsWrittenAsSequence(element, explicitVR) && element.m_Data.m_nLongLength != kUndefinedLength)
            StoreLength(element, m_Sizer.SequenceContents(element, explicitVR));
    }

    void NormalizeChildren(CDicomTag& sequence, bool explicitVR)
    {
        const bool itemsExplicit = explicitVR && sequence.GetTagVR() != QLatin1String("UN");
        std::set<uint16_t> groupsWithLength;
        for (CDicomTag* child : sequence.m_Children) {
            if (!child)
                continue;
            if (!IsWrittenAsItem(*child)) {
                NormalizeElement(*child, explicitVR);
                continue;
            }
            NormalizeList(child->m_Children, itemsExplicit, false);
            for (const CDicomTag* element : child->m_Children)
                if (element && element->m_nElement == 0)
                    groupsWithLength.insert(element->m_nGroup);
        }
        for (CDicomTag* child : sequence.m_Children) {
            if (!child || !IsWrittenAsItem(*child) || child->m_Children.empty())
                continue;
            for (uint16_t group : groupsWithLength)
                CDicomHeader::StoreItemGroupLength(child, group, ItemGroupSize(*child, group, itemsExplicit));
        }
        // Every defined-length item, whatever the sequence's own length: an undefined-length
        // sequence may hold defined-length items too.
        for (CDicomTag* child : sequence.m_Children)
            if (child && IsWrittenAsItem(*child) && child->m_Data.m_nLongLength != kUndefinedLength
                && m_Sizer.StoreItemLength(*child, itemsExplicit) - 8 > kLargestDefinedLength)
                m_bRepresentable = false;
    }

    uint64_t ItemGroupSize(const CDicomTag& item, uint16_t group, bool explicitVR) const
    {
        uint64_t size = 0;
        for (const CDicomTag* element : item.m_Children)
            if (element && element->m_nGroup == group && element->m_nElement != 0x0000)
                size += m_Sizer.Element(*element, explicitVR);
        return size;
    }

    void StoreLength(CDicomTag& element, uint64_t length)
    {
        if (length > kLargestDefinedLength) {
            m_bRepresentable = false;
            return;
        }
        element.m_Data.m_nShortLength = 0;
        element.m_Data.m_nLongLength = uint32_t(length);
    }

    // Long-length VRs always use the 32-bit field; the others use the 16-bit field in explicit
    // VR (when the length fits) and the 32-bit field in implicit VR.
    static void PlaceLengthField(CDicomTag& element, bool explicitVR)
    {
        CTagData& data = element.m_Data;
        if (element.m_nGroup == kItemGroup || data.m_nLongLength == kUndefinedLength)
            return;
        if (HasLongLengthForm(element.GetTagVR()) || !explicitVR) {
            if (data.m_nLongLength == 0 && data.m_nShortLength != 0) {
                data.m_nLongLength = data.m_nShortLength;
                data.m_nShortLength = 0;
            }
        } else if (data.m_nShortLength == 0 && data.m_nLongLength != 0 && data.m_nLongLength <= 0xFFFF) {
            data.m_nShortLength = uint16_t(data.m_nLongLength);
            data.m_nLongLength = 0;
        }
    }

    CDicomHeader& m_Header;
    CEncodedSizer m_Sizer;
    CSyntaxQuestion m_Syntax;
    bool m_bRepresentable = true;
};

} // namespace

bool CDicomHeader::NormalizeLengthsExplicit(std::vector<CDicomTag*>& list)
{
    CLengthNormalizer normalizer(*this);
    return &list == &m_Tags ? normalizer.NormalizeTopLevel(true) : normalizer.NormalizeItemList(list, true);
}

bool CDicomHeader::NormalizeLengthsImplicit(std::vector<CDicomTag*>& list)
{
    CLengthNormalizer normalizer(*this);
    return &list == &m_Tags ? normalizer.NormalizeTopLevel(false) : normalizer.NormalizeItemList(list, false);
}

bool CDicomHeader::PrepareForWriting()
{
    DetectTransferSyntax();
    return m_bExplicitVR ? NormalizeLengthsExplicit(m_Tags) : NormalizeLengthsImplicit(m_Tags);
}

bool CDicomHeader::WriteToSink(CWriteSink& sink)
{
    if (!PrepareForWriting())
        return false;
    CDicomWriter writer(*this, sink);
    return writer.WriteStream();
}

bool CDicomHeader::WritePreparedToMemory(uint8_t** buffer, uint64_t capacity, uint64_t& used)
{
    used = 0;
    if (!buffer || capacity > SIZE_MAX)
        return false;
    CWriteBuffer sink(buffer, size_t(capacity));
    CDicomWriter writer(*this, sink);
    const bool written = writer.WriteStream();
    used = sink.GetUsed();
    return written;
}

bool CDicomHeader::WriteFile(std::FILE* file)
{
    if (!file)
        return false;
    CFileWriteSink sink(file);
    const bool written = WriteToSink(sink);
    // A write error that stdio held back shows at the close.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool CDicomHeader::WriteElement(CWriteSink& sink, CDicomTag* element)
{
    CDicomWriter writer(*this, sink);
    return writer.WriteElement(element);
}

bool CDicomHeader::WriteToMemory(uint8_t** buffer, uint64_t capacity, uint64_t* used)
{
    uint64_t written = 0;
    const bool done = buffer && PrepareForWriting() && WritePreparedToMemory(buffer, capacity, written);
    if (used)
        *used = written;
    return done;
}

bool CDicomHeader::SaveToMemory(uint8_t*& buffer, uint64_t& size)
{
    buffer = nullptr;
    size = 0;
    if (!PrepareForWriting())
        return false;
    const uint64_t expected = GetEncodedStreamSize();
    if (expected > SIZE_MAX)
        return false;
    auto* block = static_cast<uint8_t*>(std::malloc(expected ? size_t(expected) : 1));
    if (!block)
        return false;
    uint64_t used = 0;
    // The data set was prepared for this write just above. A block that does not hold exactly
    // the computed size is no file the caller can trust.
    if (!WritePreparedToMemory(&block, expected, used) || used != expected) {
        std::free(block);
        return false;
    }
    buffer = block;
    size = used;
    return true;
}
