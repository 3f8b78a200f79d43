// Re-encoding of the stored texts of a data set when its Specific Character Set changes.
#include "dicom/DicomHeader.h"

#include "dicom/CharacterSet.h"
#include "dicom/DicomTag.h"

#include <QLatin1String>
#include <cstdlib>
#include <cstring>

namespace {

// The length that marks a sequence or item as ended by a delimiter. It is not a byte count, so it
// must not be replaced by a computed sum, nor may a sum ever reach it.
constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;

// The value representations whose texts are re-encoded. Elements of other types, such as CS, DA or
// UI, keep their bytes.
bool IsReencodedVR(const QString& vr)
{
    static const char* const codes[] = {"SH", "LO", "ST", "LT", "PN", "UT"};
    for (const char* code : codes)
        if (vr == QLatin1String(code))
            return true;
    return false;
}

// Decodes the value under one character set and stores it encoded under the other; false when
// the element kept its old bytes.
bool Reencode(CDicomTag* element, const QString& from, const QString& to)
{
    if (!element->m_Data.m_pValue || element->m_Data.GetHeldLength() == 0)
        return false;
    // A separate copy that this function must release with std::free, done as soon as it is
    // decoded.
    char* copy = element->GetValueCopy();
    if (!copy)
        return false;
    const QString text = DecodeCharacterSetText(copy, from);
    std::free(copy);
    // A temporary element does the encoding, so its length fields match its bytes. Those bytes go
    // away with it at the end of the function, hence the copy into a buffer of its own that the
    // element takes over.
    CDicomTag encoded(element->m_nGroup, element->m_nElement, text, to);
    const uint32_t length = encoded.m_Data.GetHeldLength();
    if (!encoded.m_Data.m_pValue || length == 0)
        return false;
    auto* bytes = static_cast<uint8_t*>(std::malloc(length));
    if (!bytes)
        return false;
    std::memcpy(bytes, encoded.m_Data.m_pValue, length);
    element->AttachValue(encoded.m_Data.m_nShortLength, encoded.m_Data.m_nLongLength, bytes);
    return true;
}

} // namespace

void CDicomHeader::ChangeCharacterSet(const QString& oldCharacterSet, const QString& newCharacterSet)
{
    for (CDicomTag* element : m_Tags) {
        const QString vr = element->GetTagVR();
        if (IsReencodedVR(vr))
            Reencode(element, oldCharacterSet, newCharacterSet);
        else if (vr == QLatin1String("SQ"))
            ChangeSequenceCharacterSet(element, oldCharacterSet, newCharacterSet);
    }
    // Group lengths follow once the texts have their new sizes. The groups are collected first
    // because UpdateGroupLength can insert into or erase from m_Tags, which would break a loop
    // over that list.
    std::vector<uint16_t> groups;
    for (const CDicomTag* element : m_Tags)
        if (element->m_nElement == 0x0000)
            groups.push_back(element->m_nGroup);
    for (const uint16_t group : groups)
        UpdateGroupLength(group);
}

void CDicomHeader::ChangeSequenceCharacterSet(CDicomTag* sequence, const QString& oldCharacterSet,
                                              const QString& newCharacterSet)
{
    if (!sequence || sequence->GetTagVR() != QLatin1String("SQ"))
        return;
    for (CDicomTag* item : sequence->m_Children) {
        if (!item)
            continue;
        // A blank Specific Character Set does not count as the item's own; such an item still
        // inherits the outer set and is re-encoded. An item that is skipped is skipped with
        // everything nested in it.
        bool ownCharacterSet = false;
        for (const CDicomTag* child : item->m_Children)
            if (child->m_nGroup == 0x0008 && child->m_nElement == 0x0005
                && !child->FormatTagValue(QString()).trimmed().isEmpty())
                ownCharacterSet = true;
        if (ownCharacterSet)
            continue;  // its texts follow its own character set
        for (CDicomTag* child : item->m_Children) {
            const QString vr = child->GetTagVR();
            if (IsReencodedVR(vr)) {
                // Only a changed value can alter the group length, so elements that kept their old
                // bytes cause no recount.
                if (Reencode(child, oldCharacterSet, newCharacterSet))
                    UpdateGroupLengthInSequence(sequence, child->m_nGroup);
            } else if (vr == QLatin1String("SQ")) {
                ChangeSequenceCharacterSet(child, oldCharacterSet, newCharacterSet);
            }
        }
    }
    UpdateSequenceLengths(sequence);
}

// Climbs from the element through its parents and recounts every defined length on the way,
// because a longer text inside lengthens each sequence and item around it. Undefined lengths stay
// as they are.
void CDicomHeader::UpdateSequenceLengths(CDicomTag* element)
{
    CDicomTag* top = nullptr;
    for (CDicomTag* current = element; current; current = current->m_pParent) {
        if (current->m_Data.m_nLongLength != kUndefinedLength) {
            uint64_t sum = 0;
            for (CDicomTag* child : current->m_Children)
                sum += ComputeEncodedLength(child);
            current->m_Data.m_nShortLength = 0;
            // Stops one short of 0xFFFFFFFF, so an oversized sum cannot be read as an undefined
            // length.
            current->m_Data.m_nLongLength = sum > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(sum);
        }
        top = current;
    }
    // The last element reached has no parent and so stands for the top level, where its group
    // length has to follow the new size.
    if (top)
        UpdateGroupLength(top->m_nGroup);
}
