// Re-encoding of text values when Specific Character Set (0008,0005) changes, and the editing
// of elements inside sequence items, which keeps item, sequence and group lengths right.
#include "dicom/DicomHeader.h"

#include "dicom/CharacterSet.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomWriterLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t kCharacterSetGroup = 0x0008;
constexpr uint16_t kCharacterSetElement = 0x0005;

// Text VRs whose values are converted on a change. CS, the VR of Specific Character Set itself, is
// not listed, so a pass over the elements leaves that one as it stands.
bool IsReEncodedVR(const QString& vr)
{
    static const char* const codes[] = {"SH", "LO", "ST", "LT", "PN", "UT"};
    return std::any_of(std::begin(codes), std::end(codes),
                       [&vr](const char* code) { return vr == QLatin1String(code); });
}

bool IsSequenceVR(const QString& vr)
{
    return vr == QLatin1String("SQ");
}

bool IsCharacterSet(const CDicomTag& element)
{
    return element.m_nGroup == kCharacterSetGroup && element.m_nElement == kCharacterSetElement;
}

// The character set an element names: its value as stored, never itself decoded.
QString CharacterSetText(const CDicomTag& element)
{
    return element.FormatTagValue(QString());
}

// Compares without outer blanks, since DICOM pads odd lengths: "ISO_IR 13" has 9 characters and
// may be stored as 10.
bool SameCharacterSet(const QString& a, const QString& b)
{
    return a.trimmed() == b.trimmed();
}

// Decodes the value under one character set and stores it encoded under the other (trimmed
// and padded as the text constructor does). Whether the value was replaced.
bool ReEncodeValue(CDicomTag& element, const QString& from, const QString& to)
{
    if (element.m_Data.GetHeldLength() == 0)
        return false;
    char* copy = element.GetValueCopy();
    if (!copy)
        return false;
    // The decoder reads up to the first NUL, so bytes behind one do not reach the new value.
    const QString text = DecodeCharacterSetText(copy, from);
    std::free(copy);
    const CDicomTag encoded(element.m_nGroup, element.m_nElement, text, to);
    const uint32_t length = encoded.m_Data.GetHeldLength();
    // An empty result keeps the old bytes, and false tells the caller that no length has changed.
    if (length == 0)
        return false;
    // The temporary element keeps its own buffer, so the bytes go into a malloc'd one that is
    // handed to AttachValue and not freed here.
    auto* bytes = static_cast<uint8_t*>(std::malloc(length));
    if (!bytes)
        return false;
    std::memcpy(bytes, encoded.m_Data.m_pValue, length);
    element.AttachValue(encoded.m_Data.m_nShortLength, encoded.m_Data.m_nLongLength, bytes);
    return true;
}

// Null for a null sequence, an index past the end or a null entry, so callers test only the
// result.
CDicomTag* ItemAt(const CDicomTag* sequence, uint32_t index)
{
    return sequence && index < sequence->m_Children.size() ? sequence->m_Children[index] : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Character-set change

void CDicomHeader::ChangeCharacterSet(const QString& oldCharacterSet, const QString& newCharacterSet)
{
    for (CDicomTag* element : m_Tags) {
        if (!element)
            continue;
        const QString vr = element->GetTagVR();
        if (IsReEncodedVR(vr))
            ReEncodeValue(*element, oldCharacterSet, newCharacterSet);
        else if (IsSequenceVR(vr))
            ChangeSequenceCharacterSet(element, oldCharacterSet, newCharacterSet);
    }
    // Only groups that hold a group length element (gggg,0000) are updated, and only after all
    // texts have their new sizes.
    std::vector<uint16_t> groups;
    for (const CDicomTag* element : m_Tags)
        if (element && element->m_nElement == 0)
            groups.push_back(element->m_nGroup);
    for (uint16_t group : groups)
        UpdateGroupLength(group);
}

// Works with ReEncodeItem in mutual recursion: this one picks the items of a sequence, that one
// converts an item's texts and comes back here for each nested sequence. Nested sequences are
// finished first, then the lengths from this sequence up to the root are set.
void CDicomHeader::ChangeSequenceCharacterSet(CDicomTag* sequence, const QString& oldCharacterSet,
                                              const QString& newCharacterSet)
{
    if (!sequence || !IsSequenceVR(sequence->GetTagVR()))
        return;
    for (CDicomTag* item : sequence->m_Children) {
        if (!item)
            continue;
        // An empty Specific Character Set counts as none: such an item inherits the set and is
        // converted. An item that names one is passed over whole, nested sequences included.
        const auto own = std::find_if(item->m_Children.begin(), item->m_Children.end(), [](const CDicomTag* child) {
            return child && IsCharacterSet(*child) && !CharacterSetText(*child).isEmpty();
        });
        // Its texts follow its own character set.
        if (own != item->m_Children.end())
            continue;
        ReEncodeItem(sequence, item, oldCharacterSet, newCharacterSet);
    }
    UpdateSequenceLengths(sequence);
}

// Converts the item without asking whether it names its own set; that test lies in
// ChangeSequenceCharacterSet and covers nested items only.
void CDicomHeader::ReEncodeItem(CDicomTag* sequence, CDicomTag* item, const QString& from, const QString& to)
{
    for (CDicomTag* child : item->m_Children) {
        if (!child)
            continue;
        const QString vr = child->GetTagVR();
        if (IsReEncodedVR(vr)) {
            if (ReEncodeValue(*child, from, to))
                UpdateGroupLengthInSequence(sequence, child->m_nGroup);
        } else if (IsSequenceVR(vr)) {
            ChangeSequenceCharacterSet(child, from, to);
        }
    }
}

// Climbs from the element to its outermost ancestor, because a changed length changes the sum of
// every level above. Inner levels come first, as the outer sums include them. Two items that
// encode to 28 and 40 bytes give their sequence the length 68.
void CDicomHeader::UpdateSequenceLengths(CDicomTag* element)
{
    for (CDicomTag* current = element; current; current = current->m_pParent) {
        // An undefined length stays undefined: a delimiter closes such a value, so there is no
        // number to correct.
        if (current->GetLength() != dicomlayout::kUndefinedLength) {
            uint64_t sum = 0;
            for (CDicomTag* child : current->m_Children)
                sum += GetEncodedTagLength(child);
            current->m_Data.m_nShortLength = 0;
            // Summed in 64 bits and capped before the cast, so a huge total cannot wrap round to a
            // small length.
            current->m_Data.m_nLongLength = uint32_t(std::min(sum, dicomlayout::kLargestDefinedLength));
        }
        if (!current->m_pParent)
            UpdateGroupLength(current->m_nGroup);
    }
}

// ---------------------------------------------------------------------------------------------
// Item editing

bool CDicomHeader::AttachTagToItem(CDicomTag* sequence, uint32_t itemIndex, CDicomTag* element,
                                   const QString& characterSet)
{
    // On true the item holds the element; on false nothing has changed and the caller still owns
    // it, which InsertTagInItem relies on. The element must not already be a child of the item,
    // since a child with the same tag is deleted below.
    CDicomTag* item = ItemAt(sequence, itemIndex);
    if (!element || !item)
        return false;
    // Later character-set changes select by VR and would pass over an element without one.
    if (element->GetTagVR().isEmpty())
        element->SetVR(element->GuessVR());
    const bool changesCharacterSet = IsCharacterSet(*element);
    QString oldCharacterSet;
    // Read before the insertion, which may delete the existing element. Without one, the item's
    // texts were in the inherited set the caller passes.
    if (changesCharacterSet) {
        const CDicomTag* existing = sequence->FindTagInItem(itemIndex, kCharacterSetGroup, kCharacterSetElement);
        oldCharacterSet = existing ? CharacterSetText(*existing) : characterSet;
    }

    auto& children = item->m_Children;
    // Children are ordered by group, then element: (0010,0020) goes behind (0010,0010) and before
    // (0010,0030).
    auto position = children.begin();
    while (position != children.end() && *position && (*position)->m_nGroup < element->m_nGroup)
        ++position;
    while (position != children.end() && *position && (*position)->m_nGroup == element->m_nGroup
           && (*position)->m_nElement < element->m_nElement)
        ++position;
    if (position != children.end() && *position && (*position)->m_nGroup == element->m_nGroup
        && (*position)->m_nElement == element->m_nElement) {
        delete *position;
        *position = element;
    } else {
        children.insert(position, element);
    }
    element->m_pParent = item;

    if (changesCharacterSet) {
        // Calls ReEncodeItem directly: ChangeSequenceCharacterSet would skip this item, which now
        // names its own set. Sibling items keep their bytes.
        const QString newCharacterSet = CharacterSetText(*element);
        if (!SameCharacterSet(oldCharacterSet, newCharacterSet))
            ReEncodeItem(sequence, item, oldCharacterSet, newCharacterSet);
    }
    // Lengths come after the conversion, which can resize texts: "é" takes one byte in ISO_IR 100
    // and two in ISO_IR 192.
    UpdateSequenceLengths(sequence);
    UpdateGroupLengthInSequence(sequence, element->m_nGroup);
    return true;
}

bool CDicomHeader::InsertTagInItem(CDicomTag* sequence, uint32_t itemIndex, const CDicomTag* element,
                                   const QString& characterSet)
{
    if (!element || !ItemAt(sequence, itemIndex))
        return false;
    // The item gets a copy, so the caller's element stays its own.
    auto* copy = new CDicomTag(*element);
    if (AttachTagToItem(sequence, itemIndex, copy, characterSet))
        return true;
    delete copy;
    return false;
}

bool CDicomHeader::RemoveTagFromItem(CDicomTag* sequence, uint32_t itemIndex, uint16_t group,
                                     uint16_t element, const QString& characterSet)
{
    CDicomTag* item = ItemAt(sequence, itemIndex);
    if (!item)
        return false;
    auto matches = [group, element](const CDicomTag* candidate) {
        return candidate && candidate->m_nGroup == group && candidate->m_nElement == element;
    };
    CDicomTag* removed = nullptr;
    if (!item->m_Children.empty()) {
        auto found = std::find_if(item->m_Children.begin(), item->m_Children.end(), matches);
        if (found != item->m_Children.end()) {
            removed = *found;
            item->m_Children.erase(found);
        }
    } else if (matches(item)) {
        // An item without children is itself compared with the tag and leaves the sequence; later
        // items then move down one index. Clearing the pointer skips the conversion below, as no
        // texts remain.
        removed = item;
        sequence->m_Children.erase(sequence->m_Children.begin() + itemIndex);
        item = nullptr;
    }
    // Without its own set the item inherits the caller's, so its texts are converted to that. The
    // removed element is deleted only afterwards, because its value names the old set.
    if (removed && item && IsCharacterSet(*removed)) {
        const QString removedCharacterSet = CharacterSetText(*removed);
        if (!SameCharacterSet(removedCharacterSet, characterSet))
            ReEncodeItem(sequence, item, removedCharacterSet, characterSet);
    }
    const bool wasRemoved = removed != nullptr;
    delete removed;
    UpdateSequenceLengths(sequence);
    UpdateGroupLengthInSequence(sequence, group);
    return wasRemoved;
}
