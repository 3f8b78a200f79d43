#pragma once
// One DICOM data element in memory: tag, name, VR, value bytes and, for sequences, items and
// encapsulated pixel data, its children. Values are malloc'd byte blocks owned by the element
// (see README.md); they stay exactly as encoded (little endian, text in the data set's
// character set, padding included) and are not NUL-terminated. A value pointer may be null
// while a length is recorded: undefined lengths and native pixel data held frame by frame.
//
// Definitions by concern: DicomTag.cpp (the element, its value storage and children),
// DicomTagNumbers.cpp (numbers from texts and binary values), DicomTagText.cpp (display text),
// DicomTagPolicyLists.cpp (the annotation, study-level and physician lists).
#include "dicom/DicomConstants.h"
#include "dicom/DicomVR.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

// The value of an element and the two length fields. The field that holds the length records
// how the element is to be encoded (16-bit: explicit VR short form).
class CTagData {
public:
    CTagData() = default;
    virtual ~CTagData();
    CTagData(const CTagData&) = delete;
    CTagData& operator=(const CTagData&) = delete;

    // m_nLongLength when not 0, else m_nShortLength.
    uint32_t GetLength() const { return m_nLongLength != 0 ? m_nLongLength : m_nShortLength; }
    // The number of value bytes that may be read: the length when bytes are held and the
    // length is not undefined, else 0.
    uint32_t GetHeldLength() const
    {
        const uint32_t length = GetLength();
        return (m_pValue && length != kUndefinedLength) ? length : 0;
    }
    // Replaces this value with a copy of the source: both length fields as they are; bytes only
    // when the source holds some and its length is neither 0 nor undefined. When the copy
    // cannot be allocated: no value, both lengths 0, false.
    bool CopyFrom(const CTagData& source);
    // Frees the bytes; the lengths stay.
    void FreeValue();
    // Frees the bytes and sets both lengths to 0.
    void Release();
    void Swap(CTagData& other);

    uint16_t m_nShortLength = 0;
    uint32_t m_nLongLength = 0; // kUndefinedLength: undefined length
    uint8_t* m_pValue = nullptr;
};

class CDicomTag {
public:
    CDicomTag();
    CDicomTag(uint16_t group, uint16_t element);
    CDicomTag(uint16_t group, uint16_t element, uint32_t length, const uint8_t* bytes);
    // The text, trimmed (unless only white space), encoded with the Specific Character Set.
    CDicomTag(uint16_t group, uint16_t element, const QString& text, const QString& characterSet);
    // A deep copy, starting without a parent.
    CDicomTag(const CDicomTag& source);
    CDicomTag& operator=(const CDicomTag&) = delete;
    virtual ~CDicomTag();

    // Elements come and go by the thousand while data sets are read: each thread keeps a few
    // freed element blocks for its next elements (see DicomTag.cpp). new throws std::bad_alloc
    // as the global one does; the nothrow form gives null.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    // Empties every field without freeing anything (for constructors).
    void Reset();
    // Frees the value and the children and empties the element; it stays where it is in its
    // parent's tree (the parent pointer is kept).
    void Clear();
    // Becomes a deep copy of the source (the source may lie inside this element's subtree);
    // this element's parent is kept.
    virtual void CopyFrom(const CDicomTag& source);
    static void ReparentChildren(std::vector<CDicomTag*>& children, CDicomTag* parent);

    // Clear, then the tag with its dictionary VR and name; element 0 gets VR UL, the name
    // "Group Length" and four zero bytes. False only when that value cannot be allocated.
    bool SetTag(uint16_t group, uint16_t element);
    // SetTag for a reader that takes the VR from the stream: the dictionary VR is not looked
    // up and the own VR stays empty (element 0 still gets its four zero bytes).
    bool SetTagWithoutVR(uint16_t group, uint16_t element);
    // SetTag (withDictionaryVR) or SetTagWithoutVR on an element as constructed, for the
    // reader: nothing to clear, and the name is not stored (GetName looks it up when asked;
    // a stream holds far more elements than anyone asks the names of).
    bool StartStreamElement(uint16_t group, uint16_t element, bool withDictionaryVR);
    bool LookupDictionaryVR();
    bool LookupDictionaryName();
    void SetVR(const QString& text);
    // The effective VR: own VR, else the guess made so far (never guesses).
    QString GetTagVR() const;
    // SQ for an element with children; else the own VR, or the VR guessed from the value.
    QString GuessVR();
    // GuessVR's answer without storing the guess.
    QString PeekGuessVR() const;
    // m_strName, else the dictionary name.
    QString GetName() const;
    bool IsDS() const;
    bool IsFL() const;
    bool IsFD() const;
    bool IsTM() const;
    bool IsPN() const;
    // Items and delimiters, lengths above 0xFFFF, and the own VRs OB, OW, SQ, UN, UT.
    bool UsesLongLength() const;
    // Bytes after the tag in explicit VR: 4 when the 16-bit field holds the length; else 8 for
    // the VRs OB, OW, SQ, UN and UT, 4 for the others.
    uint32_t GetLengthFieldSize() const;

    // Values. Lengths go into the 16-bit field unless the element uses the 32-bit one
    // (UsesLongLength, or a length above 0xFFFF); then NormalizeTagValue.
    bool SetTagAndValue(uint16_t group, uint16_t element, uint32_t length, const uint8_t* bytes);
    void SetValue(uint32_t length, const uint8_t* bytes);
    bool SetValueBytes(const uint8_t* bytes, uint32_t length);
    bool SetValueSameLength(const uint8_t* bytes);
    // Takes ownership of a malloc'd buffer (null for no value); lengths stored as passed.
    void AttachValue(uint16_t shortLength, uint32_t longLength, uint8_t* buffer);
    // Copies the bytes over the held value when the lengths agree; true when it did.
    bool OverwriteValue(const uint8_t* bytes, uint32_t length);
    uint32_t GetLength() const { return m_Data.GetLength(); }
    // A malloc'd, NUL-terminated copy of the value (a single NUL without value bytes); the
    // caller frees it. Null only when memory runs out.
    char* GetValueCopy() const;
    // Brings the value into the stored form of its effective VR (padding, DA length, UIDs).
    void NormalizeTagValue();

    // Numbers.
    int GetIntValue() const;
    int GetNumberFromText() const;
    bool GetDecimalValue(double& out) const;
    double GetDSDouble() const;
    double GetFloatValue() const;

    // The display text of the value; text VRs decoded with the Specific Character Set.
    QString FormatTagValue(const QString& characterSet) const;
    // Whether FormatTagValue (characterSet), trimmed, equals text, compared with the given case
    // sensitivity. Printable ASCII values, most of those asked about, are compared in place.
    bool TrimmedTextIs(std::string_view text, Qt::CaseSensitivity sensitivity,
                       const QString& characterSet = QString()) const;
    // The bytes FormatTagValue (characterSet) shows when they are printable ASCII shown as
    // they are; nothing when the text would be decoded, formatted or replaced.
    std::optional<std::string_view> ShownAsciiText(const QString& characterSet) const;

    // Children (owned).
    bool AppendChild(CDicomTag* child);
    bool InsertChildTag(const CDicomTag* tag);
    CDicomTag* GetChild(uint32_t index) const;
    CDicomTag* FindChildInGroup0018(uint16_t element) const;
    // On a sequence: the element with that tag in item itemIndex; an item without children is
    // itself the answer when it carries the tag. Null when nothing matches.
    CDicomTag* FindTagInItem(uint32_t itemIndex, uint16_t group, uint16_t element) const;

    // Deep equality of tag, effective VR, length, children and value bytes.
    static bool IsEqual(const CDicomTag* a, const CDicomTag* b);
    // Whether an element may serve as the source of an annotation text.
    static bool IsAnnotationSource(uint16_t group, uint16_t element);
    static bool IsStudyLevelTag(uint16_t group, uint16_t element);
    bool IsStudyLevelTag() const;
    static bool IsPhysicianTag(uint16_t group, uint16_t element);
    bool IsPhysicianTag() const;

    uint16_t m_nGroup = 0;
    uint16_t m_nElement = 0;
    QString m_strName;
    QString m_strAuxText;
    std::vector<CDicomTag*> m_Children; // owned
    CDicomVR m_VR;
    CTagData m_Data;
    CDicomTag* m_pParent = nullptr; // not owned
    uint32_t m_nValueOffset = 0;    // position of the first value byte in the file read

private:
    // The held value bytes (empty without them).
    std::string_view HeldText() const;
    bool SetTagAndName(uint16_t group, uint16_t element, bool withDictionaryVR);
    bool SetGroupLengthValue();
    bool StoreValueCopy(const uint8_t* bytes, uint32_t length);
    bool NeedsLongLengthField(uint32_t length) const;
    void PadValue(uint8_t pad);
    void MoveLengthToLongField();
    void FixDateLength();
    void SanitizeUid();
    QString FormatBinaryValues() const;
    QString FormatAsText(const QString& characterSet) const;
    std::optional<std::string_view> PrintableAsciiShown(const QString& characterSet) const;
};

// The group under which the dictionary holds a tag: 6000-6FFF as 6000, 54xx as 5400.
uint16_t DictionaryGroup(uint16_t group);
// The dictionary name of the tag (repeating groups mapped), empty when unknown.
QString GetDictionaryName(uint16_t group, uint16_t element);

// IS text: leading spaces skipped; a text holding '+', '.', 'E' or 'e' before any other
// non-number character is read as a decimal and truncated toward zero, else as "%d" reads it.
// The text ends at the string's end or its first NUL; null gives 0.
int ParseIntegerText(const char* text);
int ParseIntegerText(std::string_view text);
// The text without its leading and trailing spaces (as QString::trimmed leaves printable ASCII).
std::string_view TrimSpaces(std::string_view text);
// DS text: cut at the first character that is not a digit, space, '+', '-', '.', 'E' or 'e',
// then the leading decimal number in the "C" locale; 0 when there is none.
double ParseDecimalText(const char* text);
double ParseDecimalText(std::string_view text);
