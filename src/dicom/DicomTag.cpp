/*
 * Keeps one data element: its tag, VR and name, the bytes of its value and the child elements it
 * owns. SetTag clears the element, then takes VR and name from the dictionary. Values set from
 * bytes go through StoreValueCopy, which copies them, picks the 16-bit or 32-bit length field and
 * ends in NormalizeTagValue, where the effective VR decides on padding and repairs. The VR
 * therefore has to be in place before the value. Deleting, clearing or copying an element works on
 * its whole subtree, while m_pParent is a plain back pointer that owns nothing.
 */
#include "dicom/DicomTag.h"

#include "dicom/CharacterSet.h"
#include "dicom/DicomConstants.h"
#include "dicom/DicomDictionary.h"
#include "dicom/ElementMemory.h"
#include "platform/MallocBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// DA and UI are absent because NormalizeTagValue treats them separately: a date gets a fixed
// length and a UID is padded with NUL.
bool IsPaddedWithSpace(uint16_t code)
{
    switch (code) {
    case VRCode('A', 'E'): case VRCode('A', 'S'): case VRCode('C', 'S'): case VRCode('D', 'S'):
    case VRCode('D', 'T'): case VRCode('I', 'S'): case VRCode('L', 'O'): case VRCode('L', 'T'):
    case VRCode('P', 'N'): case VRCode('S', 'H'): case VRCode('S', 'T'): case VRCode('T', 'M'):
    case VRCode('U', 'T'):
        return true;
    default:
        return false;
    }
}

bool IsUidCharacter(uint8_t c)
{
    return (c >= '0' && c <= '9') || c == 0 || c == ' ' || c == '+' || c == '-' || c == '.';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Element memory

void* CDicomTag::operator new(std::size_t size)
{
    if (void* block = elementmemory::AllocateElement(size))
        return block;
    throw std::bad_alloc();
}

void* CDicomTag::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return elementmemory::AllocateElement(size);
}

// The destructor is virtual, so size is that of the complete object even when a derived element is
// deleted through a CDicomTag pointer, and it matches what operator new was given.
void CDicomTag::operator delete(void* block, std::size_t size) noexcept
{
    elementmemory::FreeElement(block, size);
}

void CDicomTag::operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

// ---------------------------------------------------------------------------------------------
// CTagData

CTagData::~CTagData()
{
    FreeValue();
}

bool CTagData::CopyFrom(const CTagData& source)
{
    if (&source == this)
        return true;
    uint8_t* copy = nullptr;
    uint32_t held = source.GetHeldLength();
    if (held != 0) {
        copy = elementmemory::AllocateValue(held);
        if (!copy) {
            Release();
            return false;
        }
        std::memcpy(copy, source.m_pValue, held);
    }
    FreeValue();
    m_pValue = copy;
    m_nShortLength = source.m_nShortLength;
    m_nLongLength = source.m_nLongLength;
    return true;
}

void CTagData::FreeValue()
{
    if (!m_pValue)
        return;
    elementmemory::FreeValue(m_pValue);
    // Nulling the pointer makes a repeated call do nothing. That happens at the end of every
    // element: its destructor frees the value, and then the destructor of m_Data comes here again.
    m_pValue = nullptr;
}

void CTagData::Release()
{
    FreeValue();
    m_nShortLength = 0;
    m_nLongLength = 0;
}

void CTagData::Swap(CTagData& other)
{
    std::swap(m_nShortLength, other.m_nShortLength);
    std::swap(m_nLongLength, other.m_nLongLength);
    std::swap(m_pValue, other.m_pValue);
}

// ---------------------------------------------------------------------------------------------
// Free functions

uint16_t DictionaryGroup(uint16_t group)
{
    // Repeating groups share one dictionary entry: group 0x6002 is looked up as 0x6000, and 0x5404
    // as 0x5400 because 0x5404 shifted right by 8 is 0x54.
    if (group >= 0x6000 && group <= 0x6FFF)
        return 0x6000;
    if ((group >> 8) == 0x54)
        return 0x5400;
    return group;
}

QString GetDictionaryName(uint16_t group, uint16_t element)
{
    return LookupTagName(DictionaryGroup(group), element);
}

// ---------------------------------------------------------------------------------------------
// Construction

// The member initialisers give every constructor the state Reset leaves.
CDicomTag::CDicomTag() = default;

CDicomTag::CDicomTag(uint16_t group, uint16_t element)
{
    SetTag(group, element);
}

CDicomTag::CDicomTag(uint16_t group, uint16_t element, uint32_t length, const uint8_t* bytes)
{
    SetTagAndValue(group, element, length, bytes);
}

CDicomTag::CDicomTag(uint16_t group, uint16_t element, const QString& text,
                     const QString& characterSet)
{
    // White space alone is encoded as it is, since trimming would leave no text. If the encoder
    // returns null, the length is 0 and no text is stored; the element keeps what SetTag gave it.
    QString trimmed = text.trimmed();
    const MallocPtr<char> encoded(EncodeCharacterSetText(trimmed.isEmpty() ? text : trimmed, characterSet));
    uint32_t length = encoded ? uint32_t(std::strlen(encoded.get())) : 0;
    SetTagAndValue(group, element, length, reinterpret_cast<const uint8_t*>(encoded.get()));
}

CDicomTag::CDicomTag(const CDicomTag& source)
{
    CopyFrom(source);
}

CDicomTag::~CDicomTag()
{
    // What Clear frees; emptying the fields as well would only be undone by their destructors.
    m_Data.FreeValue();
    for (CDicomTag* child : m_Children)
        delete child;
}

// Overwrites the owning pointers without freeing them, so on an element in use the value and
// children must already be gone; Clear sees to that before it calls here.
void CDicomTag::Reset()
{
    m_nGroup = 0;
    m_nElement = 0;
    m_strName.clear();
    m_strAuxText.clear();
    m_VR.m_strVR.clear();
    m_VR.m_strGuessedVR.clear();
    m_Data.m_nShortLength = 0;
    m_Data.m_nLongLength = 0;
    m_Data.m_pValue = nullptr;
    m_Children.clear();
    m_pParent = nullptr;
    m_nValueOffset = 0;
}

void CDicomTag::Clear()
{
    m_Data.FreeValue();
    for (CDicomTag* child : m_Children)
        delete child;
    m_Children.clear();
    CDicomTag* parent = m_pParent;
    Reset();
    m_pParent = parent;
}

void CDicomTag::CopyFrom(const CDicomTag& source)
{
    if (&source == this)
        return;
    // Everything is copied before this element is cleared, since the source may be one of the
    // descendants that clearing deletes.
    CTagData value;
    value.CopyFrom(source.m_Data);
    std::vector<CDicomTag*> children;
    children.reserve(source.m_Children.size());
    // The copy constructor takes each subtree recursively. Null entries are kept so that the
    // positions of the items stay the same.
    for (const CDicomTag* child : source.m_Children)
        children.push_back(child ? new CDicomTag(*child) : nullptr);
    uint16_t group = source.m_nGroup;
    uint16_t element = source.m_nElement;
    QString name = source.m_strName;
    QString auxText = source.m_strAuxText;
    CDicomVR vr = source.m_VR;
    uint32_t offset = source.m_nValueOffset;

    Clear();
    m_nGroup = group;
    m_nElement = element;
    m_strName = name;
    m_strAuxText = auxText;
    m_VR = vr;
    m_nValueOffset = offset;
    m_Data.Swap(value);
    m_Children.swap(children);
    // The copies were built without a parent and are linked here; links deeper down were set by
    // the same step in each child's own copy.
    for (CDicomTag* child : m_Children)
        if (child)
            child->m_pParent = this;
}

// Rewrites parent pointers only and leaves the list itself alone. It descends through children
// whose effective VR is SQ; the links below any other child stay as they were.
void CDicomTag::ReparentChildren(std::vector<CDicomTag*>& children, CDicomTag* parent)
{
    for (CDicomTag* child : children) {
        if (!child)
            continue;
        child->m_pParent = parent;
        if (VRCodeOf(child->m_VR.EffectiveVRText()) == VRCode('S', 'Q'))
            ReparentChildren(child->m_Children, child);
    }
}

// ---------------------------------------------------------------------------------------------
// Tag, name and VR

bool CDicomTag::SetTag(uint16_t group, uint16_t element)
{
    return SetTagAndName(group, element, true);
}

bool CDicomTag::SetTagWithoutVR(uint16_t group, uint16_t element)
{
    return SetTagAndName(group, element, false);
}

// Clear has to come first because it wipes tag, VR and name along with the value. Only the group
// length value can fail, so a tag unknown to the dictionary still gives true.
bool CDicomTag::SetTagAndName(uint16_t group, uint16_t element, bool withDictionaryVR)
{
    Clear();
    m_nGroup = group;
    m_nElement = element;
    if (withDictionaryVR)
        LookupDictionaryVR();
    LookupDictionaryName();
    return element != 0 || SetGroupLengthValue();
}

bool CDicomTag::StartStreamElement(uint16_t group, uint16_t element, bool withDictionaryVR)
{
    m_nGroup = group;
    m_nElement = element;
    if (withDictionaryVR)
        LookupDictionaryVR();
    if (element != 0)
        return true;
    LookupDictionaryName();
    return SetGroupLengthValue();
}

// Stores the new pointer without freeing an earlier one, so it may run only when no value is held:
// SetTagAndName has just cleared the element, and StartStreamElement is meant for a new one.
bool CDicomTag::SetGroupLengthValue()
{
    m_Data.m_pValue = static_cast<uint8_t*>(std::calloc(4, 1));
    if (!m_Data.m_pValue)
        return false;
    m_Data.m_nShortLength = 4;
    return true;
}

bool CDicomTag::LookupDictionaryVR()
{
    if (m_nElement == 0) {
        m_VR.SetGroupLengthVR();
        return true;
    }
    QString vr = LookupTagVR(DictionaryGroup(m_nGroup), m_nElement);
    if (vr.isEmpty())
        return false;
    m_VR.SetVR(vr);
    return true;
}

bool CDicomTag::LookupDictionaryName()
{
    if (m_nElement == 0) {
        m_strName = QStringLiteral("Group Length");
        return true;
    }
    QString name = GetDictionaryName(m_nGroup, m_nElement);
    if (name.isEmpty())
        return false;
    m_strName = std::move(name);
    return true;
}

void CDicomTag::SetVR(const QString& text)
{
    m_VR.SetVR(text);
}

QString CDicomTag::GetTagVR() const
{
    return m_VR.GetEffectiveVR();
}

QString CDicomTag::GuessVR()
{
    if (!m_Children.empty())
        return QStringLiteral("SQ");
    return m_VR.GetVR(m_Data.m_pValue, GetLength(), m_Data.m_nLongLength != 0);
}

QString CDicomTag::PeekGuessVR() const
{
    if (!m_Children.empty())
        return QStringLiteral("SQ");
    return m_VR.PeekVR(m_Data.m_pValue, GetLength(), m_Data.m_nLongLength != 0);
}

QString CDicomTag::GetName() const
{
    return m_strName.isEmpty() ? GetDictionaryName(m_nGroup, m_nElement) : m_strName;
}

// These five look at the own VR only; a VR that was merely guessed does not count.
bool CDicomTag::IsDS() const { return IsVRDS(m_VR.m_strVR); }
bool CDicomTag::IsFL() const { return IsVRFL(m_VR.m_strVR); }
bool CDicomTag::IsFD() const { return IsVRFD(m_VR.m_strVR); }
bool CDicomTag::IsTM() const { return IsVRTM(m_VR.m_strVR); }
bool CDicomTag::IsPN() const { return IsVRPN(m_VR.m_strVR); }

bool CDicomTag::UsesLongLength() const
{
    return NeedsLongLengthField(GetLength());
}

bool CDicomTag::NeedsLongLengthField(uint32_t length) const
{
    // Judged by the own VR, so a value whose OB is only a guess can have its length put in the
    // 16-bit field; MoveLengthToLongField corrects that during normalising.
    return m_nGroup == kItemGroup || length > 0xFFFF || IsLongLengthVR(m_VR.m_strVR);
}

uint32_t CDicomTag::GetLengthFieldSize() const
{
    // Zero in the short field can mean an empty value or one with a 32-bit length, so the VR has
    // to tell: an empty OB takes 8 bytes, an empty CS 4.
    if (m_Data.m_nShortLength != 0)
        return 4;
    return IsLongLengthVR(m_VR.EffectiveVRText()) ? 8 : 4;
}

// ---------------------------------------------------------------------------------------------
// Values

bool CDicomTag::StoreValueCopy(const uint8_t* bytes, uint32_t length)
{
    // No caller holds 4 GiB of bytes: an undefined length is never a value to copy.
    if (length == kUndefinedLength)
        return false;
    uint8_t* copy = nullptr;
    if (length != 0) {
        copy = elementmemory::AllocateValue(length);
        // The old value is still untouched at this point; on failure SetValueBytes goes on to
        // release it, while SetValue keeps it.
        if (!copy)
            return false;
        std::memcpy(copy, bytes, length);
    }
    m_Data.Release();
    m_Data.m_pValue = copy;
    // Release has just zeroed both fields and only one is filled here; a leftover 32-bit length
    // would win over the short one in GetLength.
    if (NeedsLongLengthField(length))
        m_Data.m_nLongLength = length;
    else
        m_Data.m_nShortLength = uint16_t(length);
    NormalizeTagValue();
    return true;
}

bool CDicomTag::SetTagAndValue(uint16_t group, uint16_t element, uint32_t length,
                               const uint8_t* bytes)
{
    // This frees the old value, so bytes must not point into it, unlike in SetValueBytes. Element
    // 0 already holds four zero bytes afterwards, which remain when no bytes are given.
    if (!SetTag(group, element))
        return false;
    if (!bytes || length == 0)
        return true;
    return StoreValueCopy(bytes, length);
}

void CDicomTag::SetValue(uint32_t length, const uint8_t* bytes)
{
    if (bytes)
        StoreValueCopy(bytes, length);
}

bool CDicomTag::SetValueBytes(const uint8_t* bytes, uint32_t length)
{
    if (!bytes || length == 0 || length == kUndefinedLength)
        return false;
    // The copy is made before the old value goes, since the bytes may be the old value's.
    if (StoreValueCopy(bytes, length))
        return true;
    m_Data.Release();
    return false;
}

bool CDicomTag::SetValueSameLength(const uint8_t* bytes)
{
    return SetValueBytes(bytes, GetLength());
}

void CDicomTag::AttachValue(uint16_t shortLength, uint32_t longLength, uint8_t* buffer)
{
    // Passing the buffer already held changes only the lengths; freeing it here would leave
    // m_pValue dangling.
    if (buffer != m_Data.m_pValue)
        m_Data.FreeValue();
    m_Data.m_pValue = buffer;
    m_Data.m_nShortLength = shortLength;
    m_Data.m_nLongLength = longLength;
}

bool CDicomTag::OverwriteValue(const uint8_t* bytes, uint32_t length)
{
    if (!bytes || length != m_Data.GetHeldLength() || length == 0)
        return false;
    std::memcpy(m_Data.m_pValue, bytes, length);
    return true;
}

char* CDicomTag::GetValueCopy() const
{
    size_t held = m_Data.GetHeldLength();
    char* copy = static_cast<char*>(std::calloc(held + 1, 1));
    if (copy && held != 0)
        std::memcpy(copy, m_Data.m_pValue, held);
    return copy;
}

void CDicomTag::PadValue(uint8_t pad)
{
    uint32_t length = m_Data.GetHeldLength();
    if (length % 2 == 0)
        return;
    auto* grown = static_cast<uint8_t*>(std::realloc(m_Data.m_pValue, size_t(length) + 1));
    if (!grown) {
        // A failed realloc leaves the old block allocated, so it is freed here and the element
        // ends up without a value instead of with an odd length.
        m_Data.Release();
        return;
    }
    grown[length] = pad;
    m_Data.m_pValue = grown;
    if (m_Data.m_nLongLength != 0) {
        ++m_Data.m_nLongLength;
    } else if (m_Data.m_nShortLength == 0xFFFF) {
        // 0x10000 does not fit the 16-bit field.
        m_Data.m_nShortLength = 0;
        m_Data.m_nLongLength = 0x10000;
    } else {
        ++m_Data.m_nShortLength;
    }
}

void CDicomTag::MoveLengthToLongField()
{
    if (m_Data.m_nLongLength == 0 && m_Data.m_nShortLength != 0) {
        m_Data.m_nLongLength = m_Data.m_nShortLength;
        m_Data.m_nShortLength = 0;
    }
}

// Values of 8 and 10 bytes stay as they are. A 6-byte value gets two spaces to reach 8, a 9-byte
// one gets one space to reach 10, and 18 bytes are cut to the first 10.
void CDicomTag::FixDateLength()
{
    uint32_t length = m_Data.GetHeldLength();
    if (length == 0 || length == 8 || length == 10)
        return;
    uint32_t fixed = length < 8 ? 8 : 10;
    auto* resized = static_cast<uint8_t*>(std::realloc(m_Data.m_pValue, fixed));
    if (!resized) {
        m_Data.Release();
        return;
    }
    if (fixed > length)
        std::memset(resized + length, ' ', fixed - length);
    m_Data.m_pValue = resized;
    if (m_Data.m_nLongLength != 0)
        m_Data.m_nLongLength = fixed;
    else
        m_Data.m_nShortLength = uint16_t(fixed);
}

void CDicomTag::SanitizeUid()
{
    // The text 1.2.840 has 7 characters and gains a NUL to make 8. Padding can also fail and
    // release the value, so the length is read only afterwards and the loop then finds nothing to
    // do.
    PadValue(0);
    uint32_t length = m_Data.GetHeldLength();
    for (uint32_t i = 0; i < length; ++i)
        if (!IsUidCharacter(m_Data.m_pValue[i]))
            m_Data.m_pValue[i] = '0';
}

// Works on the effective VR, so a guess made earlier counts. An element with no VR at all is
// padded like text. Binary numbers such as US fall to the default and keep their bytes and length.
void CDicomTag::NormalizeTagValue()
{
    const QString& vr = m_VR.EffectiveVRText();
    const uint16_t code = VRCodeOf(vr);
    if (vr.isEmpty() || IsPaddedWithSpace(code)) {
        PadValue(' ');
        return;
    }
    switch (code) {
    case VRCode('A', 'T'):
        PadValue(0);
        break;
    case VRCode('D', 'A'):
        FixDateLength();
        break;
    case VRCode('O', 'B'):
    case VRCode('O', 'W'):
        MoveLengthToLongField();
        PadValue(0);
        break;
    case VRCode('U', 'N'):
    case VRCode('S', 'Q'):
        MoveLengthToLongField();
        break;
    case VRCode('U', 'I'):
        SanitizeUid();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Children

bool CDicomTag::AppendChild(CDicomTag* child)
{
    if (!child)
        return false;
    // An empty VR is filled in as the own VR, not just as a guess, so that IsDS and its siblings
    // see it too. A child that has children itself becomes SQ.
    if (child->m_VR.EffectiveVRText().isEmpty())
        child->m_VR.m_strVR = child->GuessVR();
    child->m_pParent = this;
    m_Children.push_back(child);
    return true;
}

bool CDicomTag::InsertChildTag(const CDicomTag* tag)
{
    if (!tag)
        return false;
    // A child with the same tag is overwritten in place, so the object and its position in the
    // list are kept.
    for (CDicomTag* child : m_Children) {
        if (child && child->m_nGroup == tag->m_nGroup && child->m_nElement == tag->m_nElement) {
            child->CopyFrom(*tag);
            child->m_pParent = this;
            return true;
        }
    }
    auto* inserted = new CDicomTag(tag->m_nGroup, tag->m_nElement);
    inserted->CopyFrom(*tag);
    inserted->m_pParent = this;
    // The first child with a larger tag marks the spot, so (0010,0020) goes after (0010,0010) and
    // before (0010,0030). This relies on the list being in ascending order already, which
    // AppendChild does not check.
    auto position = std::find_if(m_Children.begin(), m_Children.end(), [tag](const CDicomTag* c) {
        return c && (c->m_nGroup > tag->m_nGroup
                     || (c->m_nGroup == tag->m_nGroup && c->m_nElement >= tag->m_nElement));
    });
    m_Children.insert(position, inserted);
    return true;
}

CDicomTag* CDicomTag::GetChild(uint32_t index) const
{
    return index < m_Children.size() ? m_Children[index] : nullptr;
}

CDicomTag* CDicomTag::FindChildInGroup0018(uint16_t element) const
{
    for (CDicomTag* child : m_Children)
        if (child && child->m_nGroup == 0x0018 && child->m_nElement == element)
            return child;
    return nullptr;
}

CDicomTag* CDicomTag::FindTagInItem(uint32_t itemIndex, uint16_t group, uint16_t element) const
{
    CDicomTag* item = GetChild(itemIndex);
    if (!item)
        return nullptr;
    if (item->m_Children.empty())
        return (item->m_nGroup == group && item->m_nElement == element) ? item : nullptr;
    for (CDicomTag* child : item->m_Children)
        if (child && child->m_nGroup == group && child->m_nElement == element)
            return child;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool CDicomTag::IsEqual(const CDicomTag* a, const CDicomTag* b)
{
    // Null is unequal even to null, so two elements that both have a null child at the same
    // position differ.
    if (!a || !b)
        return false;
    if (a->m_nGroup != b->m_nGroup || a->m_nElement != b->m_nElement)
        return false;
    if (a->m_VR.EffectiveVRText() != b->m_VR.EffectiveVRText())
        return false;
    uint32_t length = a->GetLength();
    if (length != b->GetLength() || a->m_Children.size() != b->m_Children.size())
        return false;
    for (size_t i = 0; i < a->m_Children.size(); ++i)
        if (!IsEqual(a->m_Children[i], b->m_Children[i]))
            return false;
    uint32_t heldA = a->m_Data.GetHeldLength();
    uint32_t heldB = b->m_Data.GetHeldLength();
    if (heldA == 0 || heldB == 0)
        return true;
    // Both held lengths are nonzero here, so each equals length and memcmp stays inside both
    // buffers.
    return std::memcmp(a->m_Data.m_pValue, b->m_Data.m_pValue, length) == 0;
}
