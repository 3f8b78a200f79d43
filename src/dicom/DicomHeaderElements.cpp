// The element-list operations of CDicomHeader: lookup, ordered insertion and removal, and the
// upkeep an insertion or removal triggers (group lengths, character set, pixel module,
// ultrasound regions).
#include "dicom/DicomHeader.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/StreamReaderVR.h"
#include "platform/ScopedValue.h"

#include <QLatin1String>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace {

bool HasTag(const CDicomTag* element, uint16_t group, uint16_t number)
{
    return element->m_nGroup == group && element->m_nElement == number;
}

// Clamps instead of cutting off the high bits: 0x100000010 gives 0xFFFFFFFF, where a plain cast
// would give 0x10.
uint32_t Saturate(uint64_t size)
{
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

// A new element of the same kind as the source (pixel data stays a pixel-data element).
CDicomTag* NewElementFor(uint16_t group, uint16_t number)
{
    if (IsPixelDataTag(group, number))
        return new (std::nothrow) CDicomTag7FE0(group, number);
    // Created without group or number; both arrive with the caller's CopyFrom. Like the branch
    // above it gives null when memory runs out.
    return new (std::nothrow) CDicomTag();
}

// Gives a group length element the sum as its four-byte value in the 16-bit length field.
void StoreGroupLengthValue(CDicomTag* groupLength, uint32_t sum)
{
    auto* bytes = static_cast<uint8_t*>(std::malloc(4));
    if (!bytes) {
        // Without memory the element is left with no value rather than with an outdated sum.
        groupLength->AttachValue(0, 0, nullptr);
        return;
    }
    std::memcpy(bytes, &sum, 4);
    groupLength->AttachValue(4, 0, bytes);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lookup

int CDicomHeader::FindIndex(uint16_t group, uint16_t element) const
{
    // A linear search that does not rely on the order of the list, since AppendTag adds elements
    // wherever they come. With duplicates the first one is found.
    for (size_t i = 0; i < m_Tags.size(); ++i)
        if (HasTag(m_Tags[i], group, element))
            return static_cast<int>(i);
    return -1;
}

// The list keeps ownership of the element. The pointer is valid until that element is removed or
// replaced through AttachTag.
CDicomTag* CDicomHeader::FindTag(uint16_t group, uint16_t element) const
{
    const int index = FindIndex(group, element);
    return index < 0 ? nullptr : m_Tags[index];
}

CDicomTag* CDicomHeader::CloneTag(uint16_t group, uint16_t element) const
{
    // The caller owns the copy. Null can mean either that the element is absent or that memory ran
    // out.
    const CDicomTag* found = FindTag(group, element);
    if (!found)
        return nullptr;
    // Pixel data is copied as its own type; copying it as a plain CDicomTag would cut off what the
    // derived class adds.
    if (const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(found))
        return new (std::nothrow) CDicomTag7FE0(*pixelData);
    return new (std::nothrow) CDicomTag(*found);
}

// Serves group 0028 only, and leaves the target untouched when it returns false.
bool CDicomHeader::CopyImageTag(uint16_t element, CDicomTag* target) const
{
    const CDicomTag* found = FindTag(0x0028, element);
    if (!found || !target)
        return false;
    target->CopyFrom(*found);
    return true;
}

QString CDicomHeader::GetSpecificCharacterSet() const
{
    const CDicomTag* characterSet = FindTag(0x0008, 0x0005);
    if (!characterSet)
        return QString();
    // The common sets as texts made once: every text getter of a load asks for the set.
    static const QString latin1 = QStringLiteral("ISO_IR 100");
    static const QString utf8 = QStringLiteral("ISO_IR 192");
    if (const std::optional<std::string_view> shown = characterSet->ShownAsciiText(QString())) {
        if (*shown == "ISO_IR 100")
            return latin1;
        if (*shown == "ISO_IR 192")
            return utf8;
    }
    // Read under an empty character set, because the element that names the set cannot depend on
    // it.
    return characterSet->FormatTagValue(QString());
}

// ---------------------------------------------------------------------------------------------
// Insertion

uint32_t CDicomHeader::InsertPosition(uint16_t group, uint16_t element) const
{
    // Skips the lower groups, then the lower elements within the group. With (0008,0005),
    // (0008,0060) and (0010,0010) in the list, (0008,0020) gets position 1. The answer is only
    // meaningful while the list is in ascending order.
    size_t i = 0;
    while (i < m_Tags.size() && m_Tags[i]->m_nGroup < group)
        ++i;
    while (i < m_Tags.size() && m_Tags[i]->m_nGroup == group && m_Tags[i]->m_nElement < element)
        ++i;
    return static_cast<uint32_t>(i);
}

// Replaces the element of the same tag by a copy of the source, or inserts a copy at its
// position; null when memory runs out (the list is then unchanged).
CDicomTag* CDicomHeader::ReplaceOrInsertCopy(const CDicomTag* source, bool plain)
{
    const int index = FindIndex(source->m_nGroup, source->m_nElement);
    if (index >= 0) {
        // Overwritten in place, so pointers to the stored element stay valid and the list order
        // does not change.
        CDicomTag* existing = m_Tags[index];
        // An existing pixel-data element keeps its frame buffers.
        existing->CDicomTag::CopyFrom(*source);
        // Elements of the top-level list have no parent. UpdateSequenceLengths stops its climb
        // there, and ComputeEncodedLength takes the missing parent as the sign of top-level pixel
        // data.
        existing->m_pParent = nullptr;
        return existing;
    }
    CDicomTag* copy = nullptr;
    // Plain copies use the copy constructor, but pixel data goes through NewElementFor even then,
    // so that the list holds it as a CDicomTag7FE0.
    if (plain && !IsPixelDataTag(source->m_nGroup, source->m_nElement))
        copy = new (std::nothrow) CDicomTag(*source);
    else if ((copy = NewElementFor(source->m_nGroup, source->m_nElement)))
        copy->CopyFrom(*source);
    if (!copy)
        return nullptr;
    copy->m_pParent = nullptr;
    m_Tags.insert(m_Tags.begin() + InsertPosition(source->m_nGroup, source->m_nElement), copy);
    return copy;
}

// Runs after the list has changed, which is why the caller must pass the character set it read
// beforehand.
void CDicomHeader::RunListUpkeep(const QString& oldCharacterSet, uint16_t group, uint16_t element)
{
    // A group length does not count itself, so storing one calls for no recount.
    if (element == 0x0000)
        return;
    // Re-encoding comes before the group length because it changes the sizes that are summed.
    if (group == 0x0008 && element == 0x0005)
        ChangeCharacterSet(oldCharacterSet, GetSpecificCharacterSet());
    UpdateGroupLength(group);
}

bool CDicomHeader::InsertTag(const CDicomTag* element)
{
    if (!element)
        return false;
    // Must be read before the copy is stored: if the element is (0008,0005) itself, the old set is
    // gone afterwards and the existing texts could no longer be decoded.
    const QString oldCharacterSet = GetSpecificCharacterSet();
    CDicomTag* stored = ReplaceOrInsertCopy(element, false);
    if (!stored)
        return false;
    // Brings the members that mirror the pixel module in line with the new element. The stored
    // pointer outlives the upkeep, which deletes no elements but group lengths and is skipped for
    // a group length.
    ReadPixelModuleElement(stored);
    RunListUpkeep(oldCharacterSet, stored->m_nGroup, stored->m_nElement);
    // The regions are built from the Sequence of Ultrasound Regions once its texts and lengths are
    // settled.
    if (HasTag(stored, 0x0018, 0x6011))
        m_UltrasoundRegions.Build(*this);
    return true;
}

// Like InsertTag, but without reading the pixel module or rebuilding the ultrasound regions. What
// was derived from those elements stays as it was.
bool CDicomHeader::InsertPlainTag(const CDicomTag* element)
{
    if (!element)
        return false;
    const QString oldCharacterSet = GetSpecificCharacterSet();
    CDicomTag* stored = ReplaceOrInsertCopy(element, true);
    if (!stored)
        return false;
    RunListUpkeep(oldCharacterSet, stored->m_nGroup, stored->m_nElement);
    return true;
}

// Takes ownership when it returns true; on false the element still belongs to the caller. It must
// not already be in the list, since the element it replaces is deleted. As with InsertPlainTag,
// the pixel module and the ultrasound regions are not read again.
bool CDicomHeader::AttachTag(CDicomTag* element)
{
    if (!element)
        return false;
    const uint16_t group = element->m_nGroup;
    const uint16_t number = element->m_nElement;
    if (IsPixelDataTag(group, number) && !dynamic_cast<CDicomTag7FE0*>(element)) {
        // The list holds pixel data only as a pixel-data element.
        auto* pixelData = new (std::nothrow) CDicomTag7FE0(group, number);
        if (!pixelData)
            return false;
        // The conversion copies the content and deletes the element passed in, so after a
        // successful call the caller must not use its old pointer to pixel data.
        pixelData->CopyFrom(*element);
        delete element;
        element = pixelData;
    }
    // Read before the old element is deleted below, for the same reason as in InsertTag.
    const QString oldCharacterSet = GetSpecificCharacterSet();
    element->m_pParent = nullptr;
    const int index = FindIndex(group, number);
    if (index >= 0) {
        delete m_Tags[index];
        m_Tags[index] = element;
    } else {
        m_Tags.insert(m_Tags.begin() + InsertPosition(group, number), element);
    }
    RunListUpkeep(oldCharacterSet, group, number);
    return true;
}

bool CDicomHeader::AppendTag(CDicomTag* element)
{
    // Null counts as success with nothing added.
    if (!element)
        return true;
    // An element without a value representation gets a guessed one.
    if (element->m_VR.EffectiveVRText().isEmpty())
        element->SetVR(element->GuessVR());
    // Adds at the end without looking for the position, a duplicate or any upkeep, so the caller
    // must supply elements in ascending order if the list is to stay ordered.
    element->m_pParent = nullptr;
    const size_t before = m_Tags.size();
    try {
        m_Tags.push_back(element);
    } catch (const std::bad_alloc&) {
        // The element is owned from the call on, so it is released here when the list cannot grow.
        // The unchanged size then makes the result false.
        delete element;
    }
    return m_Tags.size() == before + 1;
}

// Stores without any upkeep. StoreGroupLength uses it to put a computed length in place without
// starting another recount.
bool CDicomHeader::StoreTagCopy(const CDicomTag* element)
{
    return element && ReplaceOrInsertCopy(element, false) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Removal

bool CDicomHeader::RemoveTagAt(uint32_t index)
{
    if (index >= m_Tags.size())
        return false;
    CDicomTag* element = m_Tags[index];
    // Group and number are read now because the element is deleted before the group length is
    // recounted.
    const uint16_t group = element->m_nGroup;
    const uint16_t number = element->m_nElement;
    m_Tags.erase(m_Tags.begin() + index);
    delete element;
    // Recounting after the removal of a group length could put the element straight back.
    if (number != 0x0000)
        UpdateGroupLength(group);
    return true;
}

bool CDicomHeader::RemoveTag(uint16_t group, uint16_t element)
{
    const int index = FindIndex(group, element);
    return index >= 0 && RemoveTagAt(static_cast<uint32_t>(index));
}

bool CDicomHeader::RemoveGroupLength(uint16_t group)
{
    // Erases without a recount, so StoreGroupLength can call it from within one.
    const int index = FindIndex(group, 0x0000);
    if (index < 0)
        return false;
    delete m_Tags[index];
    m_Tags.erase(m_Tags.begin() + index);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Group lengths

void CDicomHeader::UpdateGroupLength(uint16_t group)
{
    // Group FFFE holds items and delimiters and has no group length.
    if (group == kItemGroup)
        return;
    // Recounts one group over the whole list. Sequences of every group are visited, because their
    // items may carry a length for this group too. The result is stored only after the loop, since
    // storing can insert or erase elements.
    uint64_t sum = 0;
    for (CDicomTag* element : m_Tags) {
        // Nested lengths are brought up to date before the sequence itself is measured, so that
        // the sum sees their final sizes.
        if (element->GetTagVR() == QLatin1String("SQ"))
            UpdateGroupLengthInSequence(element, group);
        if (element->m_nGroup == group && element->m_nElement != 0x0000)
            sum += ComputeEncodedLength(element);
    }
    StoreGroupLength(group, sum);
}

void CDicomHeader::StoreGroupLength(uint16_t group, uint64_t encodedSize)
{
    // Nothing is left in the group besides its length, so the length goes too.
    if (encodedSize == 0) {
        RemoveGroupLength(group);
        return;
    }
    // With group lengths switched off, the meta group 0002 is the exception: an existing length
    // there is kept current but a missing one is not added. Other groups lose theirs.
    if (!m_bGroupLength) {
        if (group != 0x0002 || !FindTag(0x0002, 0x0000)) {
            if (group != 0x0002)
                RemoveGroupLength(group);
            return;
        }
    }
    CDicomTag groupLength(group, 0x0000);
    const uint32_t value = Saturate(encodedSize);
    auto* bytes = static_cast<uint8_t*>(std::malloc(4));
    if (bytes) {
        std::memcpy(bytes, &value, 4);
        // In explicit VR a group length (UL) has a 16-bit length field, in implicit VR a 32-bit
        // one. The meta group is in explicit VR whatever the rest of the data set uses.
        const bool shortForm = m_bExplicitVR || (m_bHasMeta && group == 0x0002);
        groupLength.AttachValue(shortForm ? 4 : 0, shortForm ? 0 : 4, bytes);
    } else {
        groupLength.AttachValue(0, 0, nullptr);
    }
    // The fresh element would otherwise overwrite the recorded value offset of the one it
    // replaces.
    if (const CDicomTag* existing = FindTag(group, 0x0000))
        groupLength.m_nValueOffset = existing->m_nValueOffset;
    StoreTagCopy(&groupLength);
}

void CDicomHeader::UpdateGroupLengthInSequence(CDicomTag* sequence, uint16_t group)
{
    if (!sequence)
        return;
    for (CDicomTag* item : sequence->m_Children) {
        if (!item || item->m_Children.empty())
            continue;
        // Each item is counted by itself, so two items of a sequence may hold different lengths
        // for the same group.
        uint64_t sum = 0;
        for (CDicomTag* child : item->m_Children) {
            if (child->m_nGroup != group)
                continue;
            if (child->GetTagVR() == QLatin1String("SQ"))
                UpdateGroupLengthInSequence(child, group);
            if (child->m_nElement != 0x0000)
                sum += ComputeEncodedLength(child);
        }
        StoreItemGroupLength(item, group, sum);
    }
}

// Refreshes a group length the item already has and adds none; adding is left to
// InsertGroupLengthsInSequence.
void CDicomHeader::StoreItemGroupLength(CDicomTag* item, uint16_t group, uint64_t encodedSize)
{
    CDicomTag* groupLength = nullptr;
    for (CDicomTag* child : item->m_Children)
        if (child->m_nGroup == group && child->m_nElement == 0x0000)
            groupLength = child;
    if (groupLength)
        StoreGroupLengthValue(groupLength, Saturate(encodedSize));
}

void CDicomHeader::InsertGroupLengthsInSequence(CDicomTag* sequence)
{
    if (!sequence)
        return;
    for (CDicomTag* item : sequence->m_Children) {
        if (!item)
            continue;
        // The groups are listed before anything is inserted, since InsertChildTag changes the
        // children. Comparing with the last entry alone is enough when the children are in order:
        // groups 0008, 0008, 0020 give 0008, 0020.
        std::vector<uint16_t> groups;
        for (const CDicomTag* child : item->m_Children)
            if (groups.empty() || groups.back() != child->m_nGroup)
                groups.push_back(child->m_nGroup);
        for (const uint16_t group : groups) {
            uint64_t sum = 0;
            CDicomTag* groupLength = nullptr;
            for (CDicomTag* child : item->m_Children) {
                if (child->m_nGroup != group)
                    continue;
                // Nested sequences get their lengths first, because the added elements make this
                // sequence longer and must be in its sum.
                if (child->GetTagVR() == QLatin1String("SQ"))
                    InsertGroupLengthsInSequence(child);
                if (child->m_nElement != 0x0000)
                    sum += ComputeEncodedLength(child);
                else
                    groupLength = child;
            }
            const uint32_t value = Saturate(sum);
            if (groupLength) {
                StoreGroupLengthValue(groupLength, value);
            } else {
                CDicomTag created(group, 0x0000, 4, reinterpret_cast<const uint8_t*>(&value));
                item->InsertChildTag(&created);
            }
        }
    }
}

// Adds the missing group lengths when the option is turned on; a previous value of true means
// there is nothing to do. m_bGroupLength must already be set, or StoreGroupLength would take out
// again what is added here, the meta group excepted.
void CDicomHeader::InsertAllGroupLengths(bool previousFlag)
{
    if (previousFlag)
        return;
    std::vector<uint16_t> groups;
    for (const CDicomTag* element : m_Tags)
        if (groups.empty() || groups.back() != element->m_nGroup)
            groups.push_back(element->m_nGroup);
    // Sequences come first so that the top-level sums include the lengths added inside them.
    for (CDicomTag* element : m_Tags)
        if (element->GetTagVR() == QLatin1String("SQ"))
            InsertGroupLengthsInSequence(element);
    for (const uint16_t group : groups) {
        if (group == kItemGroup || FindTag(group, 0x0000))
            continue;
        // Stored without a value at first; UpdateGroupLength then computes the sum and replaces
        // it.
        CDicomTag created(group, 0x0000);
        StoreTagCopy(&created);
        UpdateGroupLength(group);
    }
}

// ---------------------------------------------------------------------------------------------
// Encoded lengths

uint32_t CDicomHeader::ComputeItemEncodedLength(CDicomTag* item)
{
    if (!item)
        return 0;
    // Tag and length field take 4 bytes each. An item of undefined length adds 8 more for its
    // delimiter.
    uint64_t size = 8;
    for (CDicomTag* child : item->m_Children)
        size += ComputeEncodedLength(child);
    if (item->m_Data.m_nLongLength == kUndefinedLength)
        size += 8;
    return Saturate(size);
}

// Bytes the element takes up when written, header included. Sequences are measured from their
// children and not from their stored length, so the result holds even while stored lengths are out
// of date. It is not a pure query: it may switch m_bExplicitVR for a while and set the length of
// native pixel data.
uint32_t CDicomHeader::ComputeEncodedLength(CDicomTag* element)
{
    if (!element)
        return 0;
    if (IsItemTag(element->m_nGroup, element->m_nElement))
        return ComputeItemEncodedLength(element);

    const QString vr = element->GetTagVR();
    const bool undefined = element->m_Data.m_nLongLength == kUndefinedLength;
    const bool isUN = vr == QLatin1String("UN");
    // Treated as sequences are SQ, UN of undefined length and, in implicit VR, whatever has an
    // undefined length. In explicit VR, an undefined sequence with one undefined item holding an
    // 18-byte element takes 12 + (8 + 18 + 8) + 8 = 54 bytes.
    if (vr == QLatin1String("SQ") || (!m_bExplicitVR && undefined) || (isUN && undefined)) {
        uint64_t size = m_bExplicitVR ? 12 : 8;
        {
            // The items of a UN sequence are encoded in implicit VR.
            const ScopedValue<bool> itemForm(m_bExplicitVR, m_bExplicitVR && !isUN);
            // Runs with the member itself switched, because the nested calls read it to choose
            // their header sizes. The old value returns at the end of the block.
            for (CDicomTag* child : element->m_Children)
                size += ComputeItemEncodedLength(child);
        }
        if (undefined)
            size += 8;
        return Saturate(size);
    }

    if (IsPixelDataTag(element->m_nGroup, element->m_nElement)) {
        uint64_t size = m_bExplicitVR ? 12 : 8;
        // Encapsulated pixel data: each fragment has an 8-byte item header, and a delimiter of 8
        // bytes closes the list. In explicit VR, fragments of 0 and 1000 bytes give 12 + 8 + 8 +
        // 1008 = 1036.
        if (undefined) {
            size += 8;
            for (const CDicomTag* fragment : element->m_Children)
                size += 8 + uint64_t{fragment->m_Data.m_nLongLength};
            return Saturate(size);
        }
        auto* pixelData = dynamic_cast<CDicomTag7FE0*>(element);
        // Native frames are held apart from the element's value, so the length is derived from
        // their sizes. Three frames of 5 bytes make 15, padded to 16.
        if (pixelData && !element->m_pParent && IsUncompressedSyntax()) {
            uint64_t frames = 0;
            for (const uint32_t frameSize : pixelData->m_FrameSizes)
                frames += frameSize;
            // The writer pads an odd total to even length; the group length counts that byte.
            frames += frames & 1;
            // Written back to the element because GetLength below has to return the new total.
            element->m_Data.m_nShortLength = 0;
            element->m_Data.m_nLongLength = Saturate(frames);
        }
        return Saturate(size + element->GetLength());
    }

    const uint64_t length = element->GetLength();
    // Explicit headers take 12 bytes for types with a 32-bit length field or no known type,
    // otherwise 8; implicit headers take 8. A UT value of 10 bytes thus needs 22 bytes in explicit
    // VR and 18 in implicit. Group 0002 is counted as explicit in either case.
    if (m_bExplicitVR || element->m_nGroup == 0x0002) {
        const bool longForm = vr.isEmpty() || (vr != QLatin1String("SQ") && IsLongLengthVR(vr));
        return Saturate(length + (longForm ? 12 : 8));
    }
    return Saturate(length + 8);
}

// ---------------------------------------------------------------------------------------------
// Comparison

namespace {

// Native pixel data is held frame by frame, not as the element's value: two such elements are
// equal only when they hold the same frames, byte for byte. Nothing to say (nullopt) unless
// both hold frames.
std::optional<bool> SameNativeFrames(const CDicomTag* a, const CDicomTag* b)
{
    const auto* framesA = dynamic_cast<const CDicomTag7FE0*>(a);
    const auto* framesB = dynamic_cast<const CDicomTag7FE0*>(b);
    // Leaves the decision to the caller only when either element is not pixel data or both have no
    // frames. If just one has frames, the counts differ and the answer is false.
    if (!framesA || !framesB || (framesA->GetFrameCount() == 0 && framesB->GetFrameCount() == 0))
        return std::nullopt;
    if (framesA->GetFrameCount() != framesB->GetFrameCount())
        return false;
    for (uint32_t frame = 0; frame < framesA->GetFrameCount(); ++frame) {
        const uint32_t size = framesA->GetFrameSize(frame);
        const uint8_t* bytesA = framesA->GetFrameData(frame);
        const uint8_t* bytesB = framesB->GetFrameData(frame);
        // The two negations compare only whether the data is present. Frames of equal size that
        // both lack data count as the same.
        if (size != framesB->GetFrameSize(frame) || !bytesA != !bytesB)
            return false;
        if (bytesA && std::memcmp(bytesA, bytesB, size) != 0)
            return false;
    }
    return true;
}

} // namespace

// Runs the cheap checks first: tag, type, length and number of children, then the children in
// pairs by position, so the same items in another order are not equal. A null argument gives
// false, even if both elements are null.
bool CDicomHeader::CompareTags(CDicomHeader* setA, CDicomTag* a, CDicomHeader* setB, CDicomTag* b)
{
    if (!setA || !a || !setB || !b)
        return false;
    if (a->m_nGroup != b->m_nGroup || a->m_nElement != b->m_nElement)
        return false;
    if (a->GetTagVR() != b->GetTagVR() || a->GetLength() != b->GetLength())
        return false;
    if (a->m_Children.size() != b->m_Children.size())
        return false;
    for (size_t i = 0; i < a->m_Children.size(); ++i)
        if (!CompareTags(setA, a->m_Children[i], setB, b->m_Children[i]))
            return false;

    // Must come before the value comparison, which would not see a difference that lies only in
    // the frames.
    if (const std::optional<bool> same = SameNativeFrames(a, b))
        return *same;

    const uint8_t* bytesA = a->m_Data.m_pValue;
    const uint8_t* bytesB = b->m_Data.m_pValue;
    // The lengths were found equal above, so one variable serves both elements.
    const uint32_t length = a->GetLength();
    if (length != 0) {
        if (!bytesA || !bytesB)
            return true;
        // An undefined length holds no bytes to compare.
        return length == kUndefinedLength || std::memcmp(bytesA, bytesB, length) == 0;
    }
    if (IsPixelDataTag(a->m_nGroup, a->m_nElement) && bytesA && bytesB) {
        // Pixel data with bytes attached but a length of 0 is measured by its encoded size, each
        // element in its own data set because the two may differ in VR form.
        const uint32_t encodedA = setA->GetEncodedTagLength(a);
        const uint32_t encodedB = setB->GetEncodedTagLength(b);
        if (encodedA != encodedB)
            return false;
        // Compare only bytes both elements hold.
        const uint32_t heldA = a->m_Data.GetHeldLength();
        const uint32_t heldB = b->m_Data.GetHeldLength();
        // The encoded size includes the header and can exceed the bytes held: with 100 encoded and
        // 80 held, 80 are compared.
        const uint32_t compared = std::min({encodedA, heldA, heldB});
        return heldA == heldB && std::memcmp(bytesA, bytesB, compared) == 0;
    }
    return true;
}
