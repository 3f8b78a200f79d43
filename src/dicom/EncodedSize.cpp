/*
 * Works out encoded sizes by walking the element tree and adding up headers, values and
 * delimiters; only a deflated data set is really written, into a sink that counts. The sizer sums
 * in 64 bits and recurses from elements through sequences to items and back. The CDicomHeader
 * methods choose the VR form from the place of the element, and those that measure a single
 * element or group narrow the result to 32 bits. Some of them also store the new length in the
 * element, so they are not plain queries.
 */
#include "dicom/EncodedSize.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/DicomWriter.h"
#include "dicom/DicomWriterLayout.h"
#include "dicom/DicomWriterSink.h"

#include <algorithm>

using namespace dicomlayout;

namespace {

constexpr uint64_t kTagSize = 4;
constexpr uint64_t kItemHeaderSize = 8;
constexpr uint64_t kDelimiterSize = 8;

// A size too large for 32 bits comes back as FFFFFFFF, the undefined length: 5,000,000,000 gives
// 4,294,967,295.
uint32_t ClampToLength(uint64_t size)
{
    return uint32_t(std::min<uint64_t>(size, kUndefinedLength));
}

bool IsUnknownVRSequence(const CDicomTag& sequence)
{
    return sequence.GetTagVR() == QLatin1String("UN");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CEncodedSizer

uint64_t CEncodedSizer::Element(const CDicomTag& element, bool explicitVR) const
{
    // The first test that matches decides the layout; what passes all three is a plain element of
    // tag, header and value. A US value of 2 bytes in explicit VR takes 4 + 4 + 2 = 10.
    if (IsItem(element))
        return Item(element, explicitVR);
    if (IsEncapsulatedPixelData(element))
        return Fragments(element, explicitVR);
    if (IsWrittenAsSequence(element, explicitVR))
        return Sequence(element, explicitVR);
    const QString vr = WrittenVR(element);
    if (IsFramePixelData(element) && m_Syntax.IsUncompressed())
        return kTagSize + HeaderSize(vr, explicitVR) + NativePixelDataLength(m_Header, element);
    return kTagSize + HeaderSize(vr, explicitVR) + element.GetLength();
}

uint64_t CEncodedSizer::Item(const CDicomTag& item, bool explicitVR) const
{
    uint64_t contents = 0;
    for (const CDicomTag* element : item.m_Children)
        if (element)
            contents += Element(*element, explicitVR);
    // Two elements of 10 bytes make 8 + 20 = 28 for a defined length, and 36 with the delimiter of
    // an undefined one.
    const bool undefined = item.m_Data.m_nLongLength == kUndefinedLength;
    return kItemHeaderSize + contents + (undefined ? kDelimiterSize : 0);
}

uint64_t CEncodedSizer::StoreItemLength(CDicomTag& item, bool explicitVR) const
{
    const uint64_t size = Item(item, explicitVR);
    if (item.m_Data.m_nLongLength != kUndefinedLength) {
        item.m_Data.m_nShortLength = 0;
        // A defined-length item has no delimiter, so its size less the 8-byte header is just its
        // contents. The cap keeps the stored length a defined one, while the returned size stays
        // uncapped.
        item.m_Data.m_nLongLength = uint32_t(std::min(size - kItemHeaderSize, kLargestDefinedLength));
    }
    return size;
}

uint64_t CEncodedSizer::Sequence(const CDicomTag& sequence, bool explicitVR) const
{
    // Counted as SQ even when the element's VR is UN. The header takes 12 bytes in explicit VR and
    // 8 in implicit, so an empty explicit sequence of undefined length takes 12 + 8 = 20.
    const uint64_t header = kTagSize + HeaderSize(QStringLiteral("SQ"), explicitVR);
    const bool undefined = sequence.GetLength() == kUndefinedLength;
    return header + SequenceContents(sequence, explicitVR) + (undefined ? kDelimiterSize : 0);
}

uint64_t CEncodedSizer::SequenceContents(const CDicomTag& sequence, bool explicitVR) const
{
    // Only the items of a UN sequence change to implicit VR; a child not written as an item keeps
    // the form of the sequence itself.
    const bool itemsExplicit = explicitVR && !IsUnknownVRSequence(sequence);
    uint64_t contents = 0;
    for (const CDicomTag* child : sequence.m_Children) {
        if (!child)
            continue;
        contents += IsWrittenAsItem(*child) ? Item(*child, itemsExplicit)
                                            : Element(*child, explicitVR);
    }
    return contents;
}

uint64_t CEncodedSizer::Fragments(const CDicomTag& pixelData, bool explicitVR) const
{
    // The closing delimiter is counted whatever the stored length. Explicit VR with fragments of 0
    // and 1000 bytes gives 12 + 8 + 8 + 1008 = 1036.
    uint64_t size = kTagSize + HeaderSize(QStringLiteral("OB"), explicitVR) + kDelimiterSize;
    for (const CDicomTag* fragment : pixelData.m_Children)
        if (fragment)
            size += kItemHeaderSize + fragment->GetLength();
    return size;
}

bool CEncodedSizer::IsExplicitWhereItStands(const CDicomTag& element) const
{
    if (!element.m_pParent && element.m_nGroup == 0x0002)
        return true;
    // Starts at the parent, so a UN sequence is itself measured in the outer form and only what
    // lies below it in implicit VR. The walk relies on correct parent links.
    for (const CDicomTag* above = element.m_pParent; above; above = above->m_pParent)
        if (!IsItem(*above) && IsUnknownVRSequence(*above))
            return false;
    return m_Header.m_bExplicitVR;
}

// ---------------------------------------------------------------------------------------------
// CDicomHeader: encoded sizes

uint64_t CDicomHeader::GetEncodedFileSize()
{
    // Must come first, as the sizes are taken from the header as it stands after the preparation.
    PrepareForWriting();
    return GetEncodedStreamSize();
}

uint64_t CDicomHeader::GetEncodedStreamSize()
{
    const CEncodedSizer sizer(*this);
    uint64_t size = m_bHasMeta ? sizeof m_Preamble + 4 : 0;
    const size_t head = HeadElementCount(*this);
    for (size_t i = 0; i < head; ++i)
        if (m_Tags[i] && IsWrittenAtTopLevel(*this, *m_Tags[i]))
            size += sizer.Element(*m_Tags[i], m_bExplicitVR);
    size += GetEncodedMetaGroupSize();
    if (IsDeflatedStream(*this)) {
        // Only deflating tells how many bytes deflating makes.
        CCountingSink counter;
        CDicomWriter writer(*this, counter);
        writer.WriteDeflatedDataSet();
        return size + counter.GetCount();
    }
    // Group 0002 is left out here because GetEncodedMetaGroupSize has already counted it.
    for (size_t i = head; i < m_Tags.size(); ++i)
        if (m_Tags[i] && m_Tags[i]->m_nGroup != 0x0002 && IsWrittenAtTopLevel(*this, *m_Tags[i]))
            size += sizer.Element(*m_Tags[i], m_bExplicitVR);
    if (m_pTrailingBytes)
        size += m_nTrailingLength;
    return size;
}

uint32_t CDicomHeader::GetEncodedMetaGroupSize()
{
    uint64_t size = 0;
    // The meta group is explicit VR whatever the data set uses. The group length element
    // (0002,0000), when present, is counted too.
    for (CDicomTag* element : m_Tags)
        if (element && element->m_nGroup == 0x0002)
            size += kTagSize + HeaderSize(WrittenVR(*element), true) + element->GetLength();
    return ClampToLength(size);
}

namespace {

// One of the sizer's measures of an element in the form it is written in where it stands.
uint32_t MeasureWhereItStands(const CDicomHeader& header, CDicomTag* element,
                              uint64_t (CEncodedSizer::*measure)(const CDicomTag&, bool) const)
{
    if (!element)
        return 0;
    // The measure is passed as a member pointer, so the three methods below share the null check,
    // the choice of VR form and the clamp.
    const CEncodedSizer sizer(header);
    return ClampToLength((sizer.*measure)(*element, sizer.IsExplicitWhereItStands(*element)));
}

} // namespace

uint32_t CDicomHeader::GetEncodedElementSize(CDicomTag* element)
{
    return MeasureWhereItStands(*this, element, &CEncodedSizer::Element);
}

uint32_t CDicomHeader::GetEncodedFragmentsSize(CDicomTag* pixelData)
{
    return MeasureWhereItStands(*this, pixelData, &CEncodedSizer::Fragments);
}

uint32_t CDicomHeader::GetEncodedSequenceSize(CDicomTag* sequence)
{
    return MeasureWhereItStands(*this, sequence, &CEncodedSizer::Sequence);
}

uint32_t CDicomHeader::GetEncodedTagLength(CDicomTag* element)
{
    if (!element)
        return 0;
    if (IsItem(*element))
        return GetEncodedItemLength(element);
    if (!IsEncapsulatedPixelData(*element) && IsFramePixelData(*element) && IsUncompressedSyntax()) {
        const uint64_t total = NativePixelDataLength(*this, *element);
        // A larger total leaves the stored length alone, since the 32-bit field could not hold it.
        if (total <= kLargestDefinedLength) {
            element->m_Data.m_nShortLength = 0;
            element->m_Data.m_nLongLength = uint32_t(total);
        }
    }
    return GetEncodedElementSize(element);
}

uint32_t CDicomHeader::GetEncodedItemLength(CDicomTag* item)
{
    if (!item)
        return 0;
    // Items and other elements are handed over between this method and GetEncodedTagLength; their
    // IsItem tests are opposite, so the call cannot bounce back.
    if (!IsItem(*item))
        return GetEncodedTagLength(item);
    const CEncodedSizer sizer(*this);
    return ClampToLength(sizer.StoreItemLength(*item, sizer.IsExplicitWhereItStands(*item)));
}

uint32_t CDicomHeader::GetEncodedItemsLength(CDicomTag* sequence)
{
    if (!sequence)
        return 0;
    uint64_t sum = 0;
    // Each defined-length item also gets its length stored on the way; a null child adds 0.
    for (CDicomTag* child : sequence->m_Children)
        sum += GetEncodedItemLength(child);
    return ClampToLength(sum);
}
