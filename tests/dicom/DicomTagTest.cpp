/*
 * Checks CDicomTag, one DICOM element with its VR, value and child elements, and the number
 * parsers it uses. Values go in by two routes: SetValue and its relatives copy the bytes and pad
 * or clean them by VR, while AttachValue takes over a malloc'd buffer exactly as it is. The
 * helpers follow this split, so a test picks MakeTag to see the clean-up and MakeRawTag to give a
 * reader odd or broken bytes. The length sits in a 16-bit or a 32-bit field, and it may be
 * recorded without any bytes being held. Parents own their children, and copies are deep.
 */
#include "dicom/DicomTag.h"

#include "dicom/DicomDictionary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const uint16_t kPrivateGroup = 0x0009; // unknown to the dictionary: no own VR, no name

// Points into the string, so the string must live as long as the pointer is used. It suits calls
// that copy the bytes; AttachValue keeps its buffer and gets a MallocCopy instead.
const uint8_t* Data(const std::string& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

std::string HeldBytes(const CDicomTag& tag)
{
    // Asks for the held length and not GetLength, because an element can record a length, even an
    // undefined one, while its value pointer is null.
    uint32_t held = tag.m_Data.GetHeldLength();
    return held ? std::string(reinterpret_cast<const char*>(tag.m_Data.m_pValue), held) : std::string();
}

// An element of an unknown private tag with the VR given (none for "") and the value stored
// as SetValue stores it.
std::unique_ptr<CDicomTag> MakeTag(const char* vr, const std::string& bytes,
                                   uint16_t element = 0x1010)
{
    auto tag = std::make_unique<CDicomTag>(kPrivateGroup, element);
    // The VR must be set before the value, since the clean-up in SetValue depends on it: an odd
    // value gets a blank under LO but a NUL under OB.
    tag->SetVR(QLatin1String(vr));
    tag->SetValue(uint32_t(bytes.size()), Data(bytes));
    return tag;
}

uint8_t* MallocCopy(const std::string& bytes)
{
    // Asks for at least one byte, because malloc(0) may return null and an empty value would then
    // look like one that is not held.
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
    std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

// An element holding exactly these bytes, not normalised, the length in the field a reader
// of explicit VR short form would use.
std::unique_ptr<CDicomTag> MakeRawTag(const char* vr, const std::string& bytes,
                                      uint16_t group = kPrivateGroup, uint16_t element = 0x1010)
{
    auto tag = std::make_unique<CDicomTag>(group, element);
    tag->SetVR(QLatin1String(vr));
    uint32_t length = uint32_t(bytes.size());
    // 200 bytes go into the 16-bit field with the other left at 0; 70000 bytes exceed 65535 and go
    // into the 32-bit field.
    bool longField = length > 0xFFFF;
    tag->AttachValue(longField ? 0 : uint16_t(length), longField ? length : 0, MallocCopy(bytes));
    return tag;
}

// A sequence with items, each item holding one element of the given bytes.
std::unique_ptr<CDicomTag> MakeSequence(const std::vector<std::string>& itemValues)
{
    auto sequence = std::make_unique<CDicomTag>(0x0008, 0x1140);
    sequence->SetVR(QStringLiteral("SQ"));
    for (const std::string& value : itemValues) {
        auto* item = new CDicomTag(0xFFFE, 0xE000);
        // The value passes through the normal clean-up, so "1.2.3" is held as six bytes with a NUL
        // at the end. Both the item and the sequence take ownership of what is appended to them.
        item->AppendChild(new CDicomTag(0x0008, 0x1155, uint32_t(value.size()), Data(value)));
        sequence->AppendChild(item);
    }
    return sequence;
}

} // namespace

TEST(DicomTag, GroupLengthElement)
{
    CDicomTag tag(0x0010, 0x0000);
    EXPECT_EQ(tag.GetTagVR(), QLatin1String("UL"));
    EXPECT_EQ(tag.GetName(), QLatin1String("Group Length"));
    // A group length element starts with a value of four zero bytes instead of an empty one, and
    // its length is in the 16-bit field.
    EXPECT_EQ(tag.m_Data.m_nShortLength, 4);
    EXPECT_EQ(tag.m_Data.m_nLongLength, 0u);
    EXPECT_EQ(HeldBytes(tag), std::string(4, '\0'));
    // A value given with the tag replaces the zeros.
    const uint8_t length[] = {0x12, 0, 0, 0};
    CDicomTag withValue(0x0008, 0x0000, 4, length);
    EXPECT_EQ(withValue.GetIntValue(), 0x12);
}

TEST(DicomTag, DictionaryVRAndName)
{
    CDicomTag name(0x0010, 0x0010);
    EXPECT_EQ(name.GetTagVR(), LookupTagVR(0x0010, 0x0010));
    EXPECT_EQ(name.m_strName, LookupTagName(0x0010, 0x0010));
    EXPECT_TRUE(name.IsPN());
    EXPECT_EQ(name.GetLength(), 0u);
    EXPECT_EQ(name.m_pParent, nullptr);

    CDicomTag unknown(kPrivateGroup, 0x0010);
    EXPECT_TRUE(unknown.GetTagVR().isEmpty());
    EXPECT_TRUE(unknown.GetName().isEmpty());
}

TEST(DicomTag, RepeatingGroupsUseTheirFirstGroup)
{
    struct Case {
        uint16_t group, element, dictionaryGroup;
    };
    // In groups 60xx and 54xx the low byte is dropped for the lookup, so 0x60FE becomes 0x6000 and
    // 0x54FF becomes 0x5400. The three checks after the loop use groups just outside these ranges,
    // which stay as they are.
    const Case cases[] = {{0x6002, 0x3000, 0x6000}, {0x60FE, 0x0010, 0x6000},
                          {0x5402, 0x1010, 0x5400}, {0x54FF, 0x0100, 0x5400}};
    for (const Case& c : cases) {
        // Without this, a tag missing from the dictionary would make the comparisons below pass as
        // empty against empty.
        ASSERT_FALSE(LookupTagVR(c.dictionaryGroup, c.element).isEmpty());
        CDicomTag tag(c.group, c.element);
        EXPECT_EQ(tag.GetTagVR(), LookupTagVR(c.dictionaryGroup, c.element)) << c.group;
        EXPECT_EQ(tag.GetName(), LookupTagName(c.dictionaryGroup, c.element)) << c.group;
        EXPECT_EQ(GetDictionaryName(c.group, c.element), LookupTagName(c.dictionaryGroup, c.element));
    }
    EXPECT_EQ(DictionaryGroup(0x5FFF), 0x5FFF);
    EXPECT_EQ(DictionaryGroup(0x7000), 0x7000);
    EXPECT_EQ(DictionaryGroup(0x5500), 0x5500);
}

TEST(DicomTag, NameFallsBackToTheDictionary)
{
    CDicomTag tag(0x0010, 0x0010);
    // The lookup is made anew on each call while the stored name is empty; a stored name wins over
    // the dictionary.
    tag.m_strName.clear();
    EXPECT_EQ(tag.GetName(), LookupTagName(0x0010, 0x0010));
    EXPECT_TRUE(tag.m_strName.isEmpty()); // not stored
    tag.m_strName = QStringLiteral("Mine");
    EXPECT_EQ(tag.GetName(), QLatin1String("Mine"));
}

TEST(DicomTag, ValueNormalisationByVR)
{
    // The field out gives the bytes held after SetValue, and longField tells which of the two
    // length fields records them. The other field must then be 0.
    struct Case {
        const char* vr;
        std::string in;
        std::string out;
        bool longField;
    };
    // Built separately, because a NUL written inside a plain literal would end the string there.
    const std::string nul(1, '\0');
    // Text of odd length gets a blank, UI, AT and OB get a NUL, and the last five rows stay odd.
    // In a UI, letters become 0, so "1.2.x4" turns into "1.2.04", while blanks and signs stay.
    // Dates are filled with blanks to eight characters, "2008" gaining four, and "2008.12.31xx" is
    // cut to ten.
    const Case cases[] = {
        {"PN", "DOE^JOHN", "DOE^JOHN", false},
        {"PN", "DOE^JON", "DOE^JON ", false},
        {"CS", "A", "A ", false},
        {"UT", "abc", "abc ", true},
        {"", "ABC", "ABC ", false},
        {"UI", "1.2.3", "1.2.3" + nul, false},
        {"UI", "1.2.x4", "1.2.04", false},
        {"UI", "1.2 +-.A", "1.2 +-.0", false},
        {"AT", std::string("\x28\x00\x10", 3), std::string("\x28\x00\x10\x00", 4), false},
        {"DA", "200812", "200812  ", false},
        {"DA", "2008", "2008    ", false},
        {"DA", "200812311", "200812311 ", false},
        {"DA", "2008.12.31xx", "2008.12.31", false},
        {"DA", "2008.12.31", "2008.12.31", false},
        {"DA", "20081231", "20081231", false},
        {"OB", "abc", "abc" + nul, true},
        {"OW", "abcd", "abcd", true},
        {"UN", "abc", "abc", true},
        {"SQ", "abc", "abc", true},
        {"FL", "abc", "abc", false},
        {"US", "abc", "abc", false},
        {"XY", "abc", "abc", false},
    };
    for (const Case& c : cases) {
        auto tag = MakeTag(c.vr, c.in);
        EXPECT_EQ(HeldBytes(*tag), c.out) << c.vr << " " << c.in;
        EXPECT_EQ(tag->GetLength(), c.out.size()) << c.vr << " " << c.in;
        EXPECT_EQ(tag->m_Data.m_nLongLength, c.longField ? c.out.size() : 0u) << c.vr << " " << c.in;
        EXPECT_EQ(tag->m_Data.m_nShortLength, c.longField ? 0u : c.out.size()) << c.vr << " " << c.in;
    }
}

TEST(DicomTag, LengthFieldFollowsTheSize)
{
    // 70000 does not fit into 16 bits, so a VR that normally uses the short field moves to the
    // 32-bit one.
    auto even = MakeTag("CS", std::string(70000, 'A'));
    EXPECT_EQ(even->m_Data.m_nLongLength, 70000u);
    EXPECT_EQ(even->m_Data.m_nShortLength, 0);
    auto odd = MakeTag("CS", std::string(70001, 'A'));
    EXPECT_EQ(odd->m_Data.m_nLongLength, 70002u);
    EXPECT_EQ(HeldBytes(*odd).back(), ' ');
    // Padding a value of 0xFFFF bytes in the 16-bit field moves it to the 32-bit field.
    auto full = MakeTag("LO", std::string(0xFFFF, 'A'));
    // 0xFFFF plus one pad byte is 0x10000. Left in the 16-bit field that would wrap to 0 and the
    // value would appear empty.
    EXPECT_EQ(full->m_Data.m_nShortLength, 0);
    EXPECT_EQ(full->m_Data.m_nLongLength, 0x10000u);
    EXPECT_EQ(HeldBytes(*full).back(), ' ');
    // Items keep their length in the 32-bit field.
    CDicomTag item(0xFFFE, 0xE000, 2, Data("ab"));
    EXPECT_EQ(item.m_Data.m_nLongLength, 2u);
}

TEST(DicomTag, NormalisationLeavesUndefinedAndAbsentValuesAlone)
{
    // These VRs have different padding rules, and none of them may act here. The undefined length
    // 0xFFFFFFFF is an odd number, so padding it by one would wrap it to 0.
    for (const char* vr : {"", "OB", "UI", "DA", "LO"}) {
        CDicomTag tag(kPrivateGroup, 0x1010);
        tag.SetVR(QLatin1String(vr));
        tag.AttachValue(0, 0xFFFFFFFF, nullptr);
        tag.NormalizeTagValue();
        EXPECT_EQ(tag.m_Data.m_nLongLength, 0xFFFFFFFFu) << vr;
        EXPECT_EQ(tag.m_Data.m_pValue, nullptr) << vr;
        // A recorded length without bytes (native pixel data held frame by frame).
        tag.AttachValue(7, 0, nullptr);
        // A length of 7 is odd too, but there are no bytes to pad, and the call must not create a
        // buffer.
        tag.NormalizeTagValue();
        EXPECT_EQ(tag.m_Data.m_pValue, nullptr) << vr;
    }
}

TEST(DicomTag, ValueOperations)
{
    auto tag = MakeTag("LO", "ABCD");
    // Rejected inputs leave the value as it was.
    tag->SetValue(3, nullptr);
    EXPECT_FALSE(tag->SetValueBytes(nullptr, 4));
    EXPECT_FALSE(tag->SetValueBytes(Data("xy"), 0));
    // OverwriteValue needs the length the element already has, so three bytes for a value of four
    // are refused.
    EXPECT_FALSE(tag->OverwriteValue(Data("xyz"), 3));
    EXPECT_EQ(HeldBytes(*tag), "ABCD");

    EXPECT_TRUE(tag->OverwriteValue(Data("WXYZ"), 4));
    EXPECT_EQ(HeldBytes(*tag), "WXYZ");
    // Takes no size: it reads as many bytes as the element's current length, so the caller must
    // supply at least that many, here four.
    EXPECT_TRUE(tag->SetValueSameLength(Data("1234")));
    EXPECT_EQ(HeldBytes(*tag), "1234");
    EXPECT_TRUE(tag->SetValueBytes(Data("abc"), 3));
    EXPECT_EQ(HeldBytes(*tag), "abc ");

    // Attached values are stored exactly as given, without normalisation.
    tag->AttachValue(3, 9, MallocCopy("123456789"));
    // Both fields are set here. The 32-bit one wins when it is not 0, so nine bytes are held and
    // not three.
    EXPECT_EQ(tag->m_Data.m_nShortLength, 3);
    EXPECT_EQ(tag->m_Data.m_nLongLength, 9u);
    EXPECT_EQ(HeldBytes(*tag), "123456789");
    tag->AttachValue(3, 0, MallocCopy("xyz"));
    EXPECT_EQ(HeldBytes(*tag), "xyz");

    // The element's own bytes may be handed back to it.
    tag->AttachValue(3, 0, tag->m_Data.m_pValue);
    // The buffer handed in is the one already held; releasing the old value first would destroy
    // the new one.
    EXPECT_EQ(HeldBytes(*tag), "xyz");
    // The source is again the element's own buffer, but this call also cleans up, so the odd three
    // bytes gain a blank. The call after it keeps the first two bytes of that same buffer, which
    // works only if they are copied before the old buffer is released.
    EXPECT_TRUE(tag->SetValueSameLength(tag->m_Data.m_pValue));
    EXPECT_EQ(HeldBytes(*tag), "xyz ");
    tag->SetValue(2, tag->m_Data.m_pValue);
    EXPECT_EQ(HeldBytes(*tag), "xy");

    tag->SetValue(0, Data(""));
    EXPECT_EQ(tag->GetLength(), 0u);
    // An empty value is held as a null pointer with length 0, not as an allocated block of no
    // bytes.
    EXPECT_EQ(tag->m_Data.m_pValue, nullptr);

    // Same-length replacement of an undefined length has nothing to copy.
    tag->AttachValue(0, 0xFFFFFFFF, nullptr);
    EXPECT_FALSE(tag->SetValueSameLength(Data("abcd")));
}

TEST(DicomTag, ValueCopyIsNulTerminated)
{
    auto tag = MakeTag("LO", "AB");
    char* copy = tag->GetValueCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "AB");
    // The copy belongs to the caller and is released with free.
    std::free(copy);

    auto embedded = MakeRawTag("LO", std::string("A\0B", 3));
    copy = embedded->GetValueCopy();
    // Compares four bytes: the three of the value, including the NUL in the middle, and the
    // terminator. A copy made with string functions would stop after "A".
    EXPECT_EQ(std::memcmp(copy, "A\0B\0", 4), 0);
    std::free(copy);

    // Without bytes, and for an undefined length, the copy is a single NUL.
    CDicomTag empty(kPrivateGroup, 0x1010);
    // The size of the copy must follow the bytes that are held and not the recorded length. For
    // 0xFFFFFFFF, length plus one would wrap to 0 in 32 bits and leave no room for the NUL.
    for (uint32_t length : {0u, 12u, 0xFFFFFFFFu}) {
        empty.AttachValue(0, length, nullptr);
        copy = empty.GetValueCopy();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy[0], '\0');
        std::free(copy);
    }
}

TEST(DicomTag, TagResetForgetsValueVRAndGuess)
{
    CDicomTag parent;
    auto tag = MakeTag("", std::string("\x01\x00", 2));
    tag->m_pParent = &parent;
    // Two bytes that are not printable text are guessed as US. The guess is kept in the element,
    // so SetTag has to clear it.
    EXPECT_EQ(tag->GuessVR(), QLatin1String("US"));
    tag->AppendChild(new CDicomTag(0x0010, 0x0010));
    EXPECT_TRUE(tag->SetTag(0x0010, 0x0020));
    EXPECT_EQ(tag->GetLength(), 0u);
    EXPECT_TRUE(tag->m_Children.empty());
    EXPECT_TRUE(tag->m_VR.m_strGuessedVR.isEmpty());
    EXPECT_EQ(tag->GetTagVR(), LookupTagVR(0x0010, 0x0020));
    // The parent only lists the element; the tag number can change without moving it, so the link
    // must survive.
    EXPECT_EQ(tag->m_pParent, &parent); // still in its parent's tree
}

TEST(DicomTag, TextConstructorTrimsAndEncodes)
{
    struct Case {
        QString text;
        std::string stored;
    };
    // Outer blanks are trimmed and odd lengths padded, so " DOE^JON" is cut to seven characters
    // and stored as eight. Text of nothing but blanks is not trimmed away: one blank is padded to
    // two, while a null string stores nothing. The last row is stored as Latin-1, where the umlaut
    // is the single byte 0xFC; six bytes need no padding.
    const Case cases[] = {
        {QStringLiteral("  DOE^JOHN  "), "DOE^JOHN"},
        {QStringLiteral(" DOE^JON"), "DOE^JON "},
        {QStringLiteral("  "), "  "},
        {QStringLiteral(" "), "  "},
        {QString(), ""},
        {QStringLiteral("M\u00FCller"), "M\xFCller"},
    };
    for (const Case& c : cases) {
        CDicomTag tag(0x0010, 0x0010, c.text, QString());
        EXPECT_EQ(HeldBytes(tag), c.stored) << c.text.toStdString();
        EXPECT_EQ(tag.m_Data.m_nShortLength, c.stored.size());
    }
}

TEST(DicomTag, UsesLongLength)
{
    struct Case {
        uint16_t group;
        const char* vr;
        uint32_t length;
        bool expected;
        uint32_t fieldSize;
    };
    // Five VRs use the 32-bit length whatever the size, and their field takes 8 bytes. LT changes
    // to the long length only above 0xFFFF and its field size stays 4. An item in group 0xFFFE
    // uses the long length with a field of 4, even when it is empty.
    const Case cases[] = {
        {0x0009, "CS", 4, false, 4},      {0x0009, "OB", 4, true, 8},
        {0x0009, "OW", 4, true, 8},       {0x0009, "SQ", 0, true, 8},
        {0x0009, "UN", 4, true, 8},       {0x0009, "UT", 4, true, 8},
        {0x0009, "LT", 70000, true, 4},   {0x0009, "LT", 0xFFFF, false, 4},
        {0xFFFE, "", 0, true, 4},         {0x0009, "SQ", 0xFFFFFFFF, true, 8},
    };
    for (const Case& c : cases) {
        CDicomTag tag(c.group, 0x1010);
        tag.SetVR(QLatin1String(c.vr));
        tag.AttachValue(0, c.length, nullptr);
        EXPECT_EQ(tag.UsesLongLength(), c.expected) << c.vr << " " << c.length;
        EXPECT_EQ(tag.GetLengthFieldSize(), c.fieldSize) << c.vr << " " << c.length;
    }
    CDicomTag shortForm(0x0009, 0x1010);
    shortForm.SetVR(QStringLiteral("OB"));
    shortForm.AttachValue(4, 0, nullptr);
    // The VR alone does not decide: OB with its length in the 16-bit field gets 4, where the same
    // VR with a 32-bit length gave 8 above.
    EXPECT_EQ(shortForm.GetLengthFieldSize(), 4u);
}

TEST(DicomTag, ParseIntegerText)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Reading skips leading blanks and stops at the first character that cannot continue a number,
    // so "12 34" gives 12 and a backslash ends the first value. Fractions are cut towards zero,
    // -12.9 giving -12, and exponents count, -3E1 giving -30. Numbers beyond the int range end at
    // INT_MAX or INT_MIN.
    const Case cases[] = {
        {"  42 ", 42},   {"12.7", 12},  {"-3E1", -30},  {"7abc", 7},       {"   ", 0},
        {"", 0},         {"12 34", 12}, {"1\\2", 1},    {"12\\1.5", 12},   {"1.5\\2", 1},
        {"+5", 5},       {"-12.9", -12}, {"- 4", 0},    {"abc", 0},        {"1e3\\x", 1000},
        {"1E99", INT_MAX}, {"-1E99", INT_MIN}, {"99999999999", INT_MAX}, {"5-3", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseIntegerText(c.text), c.expected) << c.text;
        // Passes a char pointer that is not const; this must give the same result as the constant
        // text.
        std::string modifiable = c.text;
        EXPECT_EQ(ParseIntegerText(modifiable.data()), c.expected) << c.text;
    }
    // The cast picks the overload for a char pointer, which must accept null and give 0.
    EXPECT_EQ(ParseIntegerText(static_cast<const char*>(nullptr)), 0);
    // The literal is split because "\07" would be read as a single octal escape. The view has four
    // characters, and the NUL after 42 ends the number, so the 7 does not count.
    EXPECT_EQ(ParseIntegerText(std::string_view("42\0" "7", 4)), 42);
}

TEST(DicomTag, ParseDecimalText)
{
    struct Case {
        const char* text;
        double expected;
    };
    // A comma is not a decimal point, so "1,5" gives 1. An exponent sign without digits is
    // ignored, so "3.0e" gives 3. Text that does not start with a number gives 0.
    const Case cases[] = {
        {"1.5", 1.5},         {" -2.5E1 ", -25.0}, {"1.5\\2.5", 1.5}, {"1,5", 1.0},
        {"abc", 0.0},         {".5", 0.5},         {"3.0e", 3.0},     {"", 0.0},
        {"0.3125 ", 0.3125},  {"1e-3", 0.001},     {"+7", 7.0},       {"1.5x9", 1.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDecimalText(c.text), c.expected) << c.text;
    EXPECT_EQ(ParseDecimalText(static_cast<const char*>(nullptr)), 0.0);
}

TEST(DicomTag, IntegerValues)
{
    struct Case {
        const char* vr;
        std::string bytes;
        int expected;
    };
    // Without a text VR the byte count decides how the value is read: one, two or four bytes are
    // taken as a signed little-endian number, so 00 02 01 00 gives 0x00010200 even under US, and
    // 0xFFFF gives -1. Three or eight bytes give 0. Only IS and DS are parsed as text, so LO "42"
    // gives 0 as well.
    const Case cases[] = {
        {"US", std::string("\xFF\xFF", 2), -1},
        {"US", std::string("\x00\x02\x01\x00", 4), 0x00010200},
        {"UL", std::string("\x10\x00\x00\x00", 4), 16},
        {"SS", std::string("\x80", 1), -128},
        {"SL", std::string("\x01\x02\x03", 3), 0},
        {"US", std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0},
        {"", std::string("\x01\x00", 2), 1},
        {"IS", "  42", 42},
        {"IS", "-7\\8", -7},
        {"DS", "12.9", 12},
        {"DS", "-1E99", INT_MIN},
        {"LO", "42", 0},
        {"OB", std::string("\x01\x00", 2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRawTag(c.vr, c.bytes)->GetIntValue(), c.expected) << c.vr << " " << c.bytes;

    // A guessed binary VR reads as the number it was guessed from.
    auto guessed = MakeRawTag("", std::string("\xFE\xFF", 2));
    // The element has no VR of its own; the guess made here is what GetIntValue then meets. FE FF
    // is 0xFFFE, or -2 as a signed number.
    guessed->GuessVR();
    EXPECT_EQ(guessed->GetIntValue(), -2);

    CDicomTag noValue(kPrivateGroup, 0x1010);
    noValue.SetVR(QStringLiteral("IS"));
    EXPECT_EQ(noValue.GetNumberFromText(), 0);
    EXPECT_EQ(noValue.GetIntValue(), 0);
}

TEST(DicomTag, DecimalAndFloatValues)
{
    // The start value -1 shows whether the call wrote to the output: on failure it must stay as it
    // was, so a caller can preset a default.
    double out = -1.0;
    EXPECT_TRUE(MakeRawTag("DS", "1.25\\2")->GetDecimalValue(out));
    EXPECT_EQ(out, 1.25);
    out = -1.0;
    EXPECT_FALSE(MakeRawTag("CS", "1.25")->GetDecimalValue(out));
    EXPECT_EQ(out, -1.0);
    EXPECT_EQ(MakeRawTag("DS", " 0.5")->GetDSDouble(), 0.5);
    // Only DS is accepted; IS holds number text too but gives 0 here.
    EXPECT_EQ(MakeRawTag("IS", "5")->GetDSDouble(), 0.0);

    float single = 1.5f;
    double twice = -0.25;
    std::string singleBytes(reinterpret_cast<const char*>(&single), 4);
    std::string doubleBytes(reinterpret_cast<const char*>(&twice), 8);
    EXPECT_EQ(MakeRawTag("FL", singleBytes)->GetFloatValue(), 1.5);
    EXPECT_EQ(MakeRawTag("FD", doubleBytes)->GetFloatValue(), -0.25);
    EXPECT_EQ(MakeRawTag("FD", singleBytes)->GetFloatValue(), 1.5); // by length, not VR
    // Three bytes fit neither a float of 4 nor a double of 8, so the result is 0. Text is not
    // parsed either: the three characters of "1.5" give 0 in the same way.
    EXPECT_EQ(MakeRawTag("FL", "abc")->GetFloatValue(), 0.0);
    EXPECT_EQ(MakeRawTag("DS", "1.5")->GetFloatValue(), 0.0);
}

TEST(DicomTag, FormatBinaryValues)
{
    float floats[] = {1.5f, -2.0f};
    double doubles[] = {0.25, 7.0};
    struct Case {
        const char* vr;
        std::string bytes;
        const char* expected;
    };
    // Each value is followed by a blank, and a backslash stands between values. Bytes left over at
    // the end are dropped: 12 bytes of FD show one double. US is shown unsigned, so 0xFFFF reads
    // 65535 here but -1 from GetIntValue, while UL is shown signed. AT shows only its first tag.
    const Case cases[] = {
        {"US", std::string("\x00\x02\x01\x00", 4), "512 \\1 "},
        {"US", std::string("\xFF\xFF\x01", 3), "65535 "},
        {"SS", std::string("\xFF\xFF", 2), "-1 "},
        {"UL", std::string("\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 8), "1 \\-1 "},
        {"SL", std::string("\xFE\xFF\xFF\xFF", 4), "-2 "},
        {"FL", std::string(reinterpret_cast<const char*>(floats), 8), "1.500000 \\-2.000000 "},
        {"FD", std::string(reinterpret_cast<const char*>(doubles), 12), "0.250000 "},
        {"FD", std::string(reinterpret_cast<const char*>(doubles), 16), "0.250000 \\7.000000 "},
        {"AT", std::string("\x28\x00\x10\x00", 4), "0028, 0010"},
        {"AT", std::string("\x09\x00\x10\xE0\x28\x00\x10\x00", 8), "0009, E010"},
        {"AT", std::string("\x28\x00", 2), ""},
        {"SQ", "ab", "(Sequence Data)"},
        {"US", std::string("\x01", 1), ""},
        {"OB", std::string("\x01\x00", 2), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRawTag(c.vr, c.bytes)->FormatTagValue(QString()), QLatin1String(c.expected))
            << c.vr;
    // Bytes that are not held show nothing.
    CDicomTag recorded(kPrivateGroup, 0x1010);
    // The element records four bytes but holds none, so the formatter has to go by the held bytes
    // and not by the length.
    recorded.SetVR(QStringLiteral("US"));
    recorded.AttachValue(0, 4, nullptr);
    EXPECT_TRUE(recorded.FormatTagValue(QString()).isEmpty());
}

TEST(DicomTag, FormatTextValues)
{
    EXPECT_TRUE(MakeRawTag("LO", "")->FormatTagValue(QString()).isEmpty());
    // Long text is replaced by a placeholder: 127 characters are still shown in full and 200 are
    // not.
    EXPECT_EQ(MakeRawTag("LO", std::string(200, 'A'))->FormatTagValue(QString()),
              QLatin1String("(Long Size Data)"));
    EXPECT_EQ(MakeRawTag("LO", std::string(127, 'A'))->FormatTagValue(QString()),
              QString(127, QLatin1Char('A')));
    EXPECT_EQ(MakeRawTag("PN", "DOE^JOHN  ")->FormatTagValue(QString()), QLatin1String("DOE^JOHN  "));
    // The text ends at the first NUL even though five bytes are held. Trailing blanks, as in the
    // line before, are kept.
    EXPECT_EQ(MakeRawTag("LO", std::string("AB\0CD", 5))->FormatTagValue(QString()), QLatin1String("AB"));
    EXPECT_EQ(MakeRawTag("XY", "abc")->FormatTagValue(QString()), QLatin1String("abc"));

    // Without own VR: short values with control or high bytes read as numbers, others as text.
    EXPECT_EQ(MakeRawTag("", std::string("\x01\x00", 2))->FormatTagValue(QString()), QLatin1String("1"));
    EXPECT_EQ(MakeRawTag("", std::string("\xFF\xFF\xFF\xFF", 4))->FormatTagValue(QString()), QLatin1String("-1"));
    EXPECT_EQ(MakeRawTag("", std::string("\x01\x02\x03", 3))->FormatTagValue(QString()),
              QLatin1String("\x01\x02\x03"));
    EXPECT_EQ(MakeRawTag("", "AB")->FormatTagValue(QString()), QLatin1String("AB"));

    // A binary VR guessed for an element without own VR: placeholders for OB, OW, SQ.
    CDicomTag unknownPixels(0x7FE0, 0x0010);
    auto* pixels = &unknownPixels;
    // Clears the VR the constructor took from the dictionary; otherwise the element would have its
    // own VR and the guess would not be used.
    pixels->m_VR.m_strVR.clear();
    pixels->AttachValue(0, 70, MallocCopy(std::string(70, '\x01')));
    pixels->GuessVR();
    EXPECT_EQ(pixels->GetTagVR(), QLatin1String("OB"));
    EXPECT_EQ(pixels->FormatTagValue(QString()), QLatin1String("(Frame Data)"));
    // Only the group changes, and with it the placeholder: the guessed VR OB reads as frame data
    // in group 7FE0 and as sequence data elsewhere.
    pixels->m_nGroup = kPrivateGroup;
    EXPECT_EQ(pixels->FormatTagValue(QString()), QLatin1String("(Sequence Data)"));
}

TEST(DicomTag, CopyIsDeepAndStartsWithoutParent)
{
    CDicomTag holder;
    auto source = MakeSequence({"1.2.3", "1.2.4"});
    // Gives the source a parent, so that the null parent of the copy is a real result. The holder
    // does not list the element as a child and so does not own it.
    source->m_pParent = &holder;
    source->m_strAuxText = QStringLiteral("aux");
    source->m_nValueOffset = 1234;

    CDicomTag copy(*source);
    EXPECT_EQ(copy.m_pParent, nullptr);
    EXPECT_TRUE(CDicomTag::IsEqual(&copy, source.get()));
    EXPECT_EQ(copy.m_strName, source->m_strName);
    EXPECT_EQ(copy.m_strAuxText, QLatin1String("aux"));
    EXPECT_EQ(copy.m_nValueOffset, 1234u);
    ASSERT_EQ(copy.m_Children.size(), 2u);
    // Parent links must be rebuilt on both levels; links copied from the source would point into a
    // tree that is destroyed below.
    for (CDicomTag* item : copy.m_Children) {
        EXPECT_EQ(item->m_pParent, &copy);
        ASSERT_EQ(item->m_Children.size(), 1u);
        EXPECT_EQ(item->m_Children[0]->m_pParent, item);
    }
    EXPECT_NE(copy.m_Children[0], source->m_Children[0]);
    source.reset();
    // Read after the source is gone, which proves that the values deep in the tree were copied
    // too. The sixth byte is the NUL that pads the UID.
    EXPECT_EQ(HeldBytes(*copy.GetChild(1)->GetChild(0)), std::string("1.2.4") + '\0');
}

TEST(DicomTag, CopyFromKeepsPlaceAndSurvivesAliasing)
{
    auto parent = MakeSequence({"1.2.3"});
    CDicomTag* item = parent->GetChild(0);
    auto other = MakeRawTag("LO", "xyz");
    item->CopyFrom(*other);
    // CopyFrom changes what the element is but not where it is, so the item stays a child of its
    // sequence.
    EXPECT_EQ(item->m_pParent, parent.get());
    EXPECT_TRUE(CDicomTag::IsEqual(item, other.get()));

    // The source may be a descendant of the element that becomes its copy.
    auto sequence = MakeSequence({"1.2.3", "1.2.4"});
    CDicomTag* grandChild = sequence->GetChild(1)->GetChild(0);
    // The source sits inside the target's own tree. Deleting the children before copying would
    // destroy it, so the new contents must be taken first. After the call grandChild is no longer
    // valid.
    sequence->CopyFrom(*grandChild);
    EXPECT_EQ(sequence->m_nElement, 0x1155);
    EXPECT_EQ(HeldBytes(*sequence), std::string("1.2.4") + '\0');
    EXPECT_TRUE(sequence->m_Children.empty());

    sequence->CopyFrom(*sequence); // itself: no change
    EXPECT_EQ(HeldBytes(*sequence), std::string("1.2.4") + '\0');
}

TEST(DicomTag, CopyOfAnUnheldValueKeepsTheLengths)
{
    CDicomTag source(kPrivateGroup, 0x1010);
    source.AttachValue(0, 0xFFFFFFFF, nullptr);
    CDicomTag copy(source);
    // The undefined length is carried over without being used as a number of bytes to copy.
    EXPECT_EQ(copy.m_Data.m_nLongLength, 0xFFFFFFFFu);
    EXPECT_EQ(copy.m_Data.m_pValue, nullptr);
}

TEST(DicomTag, Equality)
{
    auto a = MakeRawTag("LO", "ABCD");
    auto b = MakeRawTag("LO", "ABCD");
    // Name and file offset are made different on purpose: they do not count in the comparison.
    b->m_strName = QStringLiteral("Other");
    b->m_nValueOffset = 77;
    EXPECT_TRUE(CDicomTag::IsEqual(a.get(), b.get()));
    EXPECT_FALSE(CDicomTag::IsEqual(a.get(), nullptr));
    // Two null pointers are not equal either, so true means that two real elements were compared.
    EXPECT_FALSE(CDicomTag::IsEqual(nullptr, nullptr));
    EXPECT_FALSE(CDicomTag::IsEqual(a.get(), MakeRawTag("LO", "ABCE").get()));
    EXPECT_FALSE(CDicomTag::IsEqual(a.get(), MakeRawTag("SH", "ABCD").get()));
    EXPECT_FALSE(CDicomTag::IsEqual(a.get(), MakeRawTag("LO", "ABCDEF").get()));
    EXPECT_FALSE(CDicomTag::IsEqual(a.get(), MakeRawTag("LO", "ABCD", kPrivateGroup, 0x1011).get()));

    // A length without bytes on one side compares as equal once tag, VR and length agree.
    auto unheld = MakeRawTag("LO", "");
    unheld->AttachValue(0, 4, nullptr);
    // One length is in the 16-bit field and the other in the 32-bit field, but both are 4. The
    // bytes are compared only when both sides hold them.
    EXPECT_TRUE(CDicomTag::IsEqual(a.get(), unheld.get()));

    auto first = MakeSequence({"1.2.3", "1.2.4"});
    auto second = MakeSequence({"1.2.3", "1.2.5"});
    // The sequences differ only in the last digit inside the second item, so the comparison has to
    // go down through both levels.
    EXPECT_FALSE(CDicomTag::IsEqual(first.get(), second.get()));
    EXPECT_FALSE(CDicomTag::IsEqual(first.get(), MakeSequence({"1.2.3"}).get()));
    EXPECT_TRUE(CDicomTag::IsEqual(first.get(), MakeSequence({"1.2.3", "1.2.4"}).get()));
}

TEST(DicomTag, AppendChildGuessesMissingVR)
{
    CDicomTag item(0xFFFE, 0xE000);
    EXPECT_FALSE(item.AppendChild(nullptr));
    // release gives up ownership because AppendChild takes it over; keeping the unique_ptr would
    // free the child twice.
    auto* child = MakeRawTag("", std::string("\x01\x00", 2)).release();
    EXPECT_TRUE(item.AppendChild(child));
    // The guess becomes the child's own VR, not just a remembered guess. A child that already has
    // a VR from the dictionary, like the next one, keeps it.
    EXPECT_EQ(child->m_VR.m_strVR, QLatin1String("US"));
    EXPECT_EQ(child->m_pParent, &item);
    auto* named = new CDicomTag(0x0010, 0x0010);
    item.AppendChild(named);
    EXPECT_EQ(named->m_VR.m_strVR, LookupTagVR(0x0010, 0x0010));
    EXPECT_EQ(item.GetChild(1), named);
    EXPECT_EQ(item.GetChild(2), nullptr);

    // An item with children becomes a sequence-like element when appended itself.
    CDicomTag sequence(kPrivateGroup, 0x1000);
    auto* nested = new CDicomTag(0xFFFE, 0xE000);
    nested->AppendChild(new CDicomTag(0x0010, 0x0020));
    sequence.AppendChild(nested);
    // The item has no VR and no value, but it has a child, and that makes it SQ on appending.
    EXPECT_EQ(nested->m_VR.m_strVR, QLatin1String("SQ"));
}

TEST(DicomTag, InsertChildKeepsTagOrder)
{
    CDicomTag item(0xFFFE, 0xE000);
    EXPECT_FALSE(item.InsertChildTag(nullptr));
    // The order is mixed on purpose: later entries have to go to the front, into the middle and to
    // the end, and two groups occur twice, so the element number must decide within a group.
    const uint16_t order[][2] = {{0x0020, 0x000D}, {0x0008, 0x0060}, {0x0010, 0x0010},
                                 {0x0008, 0x0020}, {0x0020, 0x0010}};
    for (const auto& tag : order) {
        // The element is a local variable that ends with each pass, so the item has to store a
        // copy. AppendChild differs here: it keeps the pointer it is given.
        CDicomTag element(tag[0], tag[1], QStringLiteral("X"), QString());
        EXPECT_TRUE(item.InsertChildTag(&element));
    }
    std::vector<std::pair<uint16_t, uint16_t>> tags;
    for (CDicomTag* child : item.m_Children) {
        tags.emplace_back(child->m_nGroup, child->m_nElement);
        EXPECT_EQ(child->m_pParent, &item);
    }
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {
        {0x0008, 0x0020}, {0x0008, 0x0060}, {0x0010, 0x0010}, {0x0020, 0x000D}, {0x0020, 0x0010}};
    EXPECT_EQ(tags, expected);

    // The same tag again replaces the element in place.
    CDicomTag* existing = item.GetChild(2);
    CDicomTag replacement(0x0010, 0x0010, QStringLiteral("DOE^JANE"), QString());
    EXPECT_TRUE(item.InsertChildTag(&replacement));
    EXPECT_EQ(item.m_Children.size(), 5u);
    // The object is the same as before and only its contents changed, so pointers that other code
    // holds to this child stay valid.
    EXPECT_EQ(item.GetChild(2), existing);
    EXPECT_EQ(HeldBytes(*existing), "DOE^JANE");
    EXPECT_EQ(existing->m_pParent, &item);
}

TEST(DicomTag, FindChildren)
{
    CDicomTag region(0xFFFE, 0xE000);
    region.AppendChild(new CDicomTag(0x0018, 0x6018));
    region.AppendChild(new CDicomTag(0x0018, 0x601A));
    // Looks by element number among the direct children; no match gives null.
    EXPECT_EQ(region.FindChildInGroup0018(0x601A), region.GetChild(1));
    EXPECT_EQ(region.FindChildInGroup0018(0x601C), nullptr);

    auto sequence = MakeSequence({"1.2.3"});
    sequence->AppendChild(new CDicomTag(0xFFFE, 0xE000));
    EXPECT_EQ(sequence->FindTagInItem(0, 0x0008, 0x1155), sequence->GetChild(0)->GetChild(0));
    EXPECT_EQ(sequence->FindTagInItem(0, 0x0008, 0x1150), nullptr);
    // For an item without children the search can match the item itself, by its own tag. Any other
    // tag gives null, and so does an item index past the end, as the next two lines show.
    EXPECT_EQ(sequence->FindTagInItem(1, 0xFFFE, 0xE000), sequence->GetChild(1));
    EXPECT_EQ(sequence->FindTagInItem(1, 0x0008, 0x1155), nullptr);
    EXPECT_EQ(sequence->FindTagInItem(2, 0x0008, 0x1155), nullptr);
}

TEST(DicomTag, AnnotationSources)
{
    struct Case {
        uint16_t group, element;
        bool expected;
    };
    // The patient, series and instance rows are accepted. Refused are the pixel data, the rows
    // from groups 0002 and 0028, a group length, a private element and a sequence.
    const Case cases[] = {
        {0x0010, 0x0010, true},  {0x0008, 0x0060, true},  {0x0020, 0x0013, true},
        {0x7FE0, 0x0010, false}, {0x0028, 0x0010, false}, {0x0028, 0x0030, false},
        {0x0002, 0x0010, false}, {0x0010, 0x0000, false}, {0x0009, 0x0010, false},
        {0x0008, 0x1140, false}, {0x0002, 0x0001, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDicomTag::IsAnnotationSource(c.group, c.element), c.expected)
            << std::hex << c.group << "," << c.element;
}

TEST(DicomTag, StudyAndPhysicianTabs)
{
    struct Case {
        uint16_t group, element;
        bool study, physician;
    };
    // No row belongs to both tabs, and the last five belong to neither. Group 0032 is split:
    // (0032,1032) goes to the physician tab, while 000A and 4000 go to the study tab and the group
    // length to none.
    const Case cases[] = {
        {0x0008, 0x0020, true, false},  {0x0008, 0x103E, true, false},
        {0x0020, 0x000D, true, false},  {0x0020, 0x1070, true, false},
        {0x0032, 0x000A, true, false},  {0x0032, 0x4000, true, false},
        {0x0032, 0x1032, false, true},  {0x0008, 0x0090, false, true},
        {0x0008, 0x1070, false, true},  {0x0008, 0x0060, false, false},
        {0x0010, 0x0010, false, false}, {0x0032, 0x0000, false, false},
        {0x0008, 0x0001, false, false}, {0x0020, 0x0013, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDicomTag::IsStudyLevelTag(c.group, c.element), c.study) << std::hex << c.group << "," << c.element;
        EXPECT_EQ(CDicomTag::IsPhysicianTag(c.group, c.element), c.physician) << std::hex << c.group << "," << c.element;
        // The member forms take no arguments and must give the same answer from the element's own
        // group and number.
        CDicomTag tag(c.group, c.element);
        EXPECT_EQ(tag.IsStudyLevelTag(), c.study);
        EXPECT_EQ(tag.IsPhysicianTag(), c.physician);
    }
}
