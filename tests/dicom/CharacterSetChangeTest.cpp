// Re-encoding texts when Specific Character Set changes, and the editing of elements inside
// sequence items with the lengths kept right. Expected bytes come from iconv.
#include "DataSetBuilder.h"
#include "ReaderTestStream.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iconv.h>

using readertest::ValueOf;
using testdata::Element;
using testdata::Fill;
using testdata::Item;
using testdata::Numbers;
using testdata::Sequence;

namespace {

// Byte strings in ISO 8859-1, one byte per character: the name takes 14 bytes with its trailing
// pad. In UTF-8 each of its two \xFC bytes becomes two, so the trimmed 13 bytes grow to 15 and are
// padded to 16.
const QByteArray kLatin1Name("M\xFCller^J\xFCrgen ");  // padded to even length
const QByteArray kLatin1Text("Soci\xE9t\xE9 ");

// Runs one iconv call over the whole input and cuts the output to what was written. Both encodings
// used here are stateless, so no final flush call is needed.
QByteArray Convert(const QByteArray& bytes, const char* from, const char* to)
{
    iconv_t converter = iconv_open(to, from);
    EXPECT_NE(converter, iconv_t(-1));
    // Four bytes for each input byte is the worst case of UTF-8, so the output cannot run out of
    // room. The zero fill gives iconv real storage to write into.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    // iconv takes a non-const pointer to its input but only moves the pointer; the bytes of the
    // QByteArray stay as they are.
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* next = out.data();
    size_t outLeft = size_t(out.size());
    EXPECT_NE(iconv(converter, &in, &inLeft, &next, &outLeft), size_t(-1));
    iconv_close(converter);
    // iconv counts outLeft down as it writes, so the buffer size minus outLeft is the length of
    // the result.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// What a Latin-1 value becomes in UTF-8: trimmed, converted, padded to even length.
QByteArray AsUtf8(const QByteArray& latin1)
{
    // The pad must go before the conversion, because the UTF-8 length can have another parity:
    // "Ger\xE4t " is 5 bytes trimmed and 6 in UTF-8, so it ends up with no pad at all.
    QByteArray utf8 = Convert(latin1.trimmed(), "ISO-8859-1", "UTF-8");
    if (utf8.size() % 2)
        utf8.append(' ');
    return utf8;
}

// The reverse of AsUtf8, with the same trimming and padding. The 8 bytes of "\xC3\x89tape 2"
// become 7, then 8 again with a space.
QByteArray AsLatin1(const QByteArray& utf8)
{
    QByteArray latin1 = Convert(utf8.trimmed(), "UTF-8", "ISO-8859-1");
    if (latin1.size() % 2)
        latin1.append(' ');
    return latin1;
}

// Taking a QByteArray lets the tests pass plain literals, whose length then runs to the
// terminating zero.
CDicomTag* Value(uint16_t group, uint16_t element, const char* vr, const QByteArray& bytes)
{
    return Element(group, element, vr, bytes);
}

// Any length other than 0xFFFFFFFF counts as defined, so 0 marks the item as one whose length must
// be kept. It is only a starting value, wrong for an item with contents until the header
// recomputes it.
CDicomTag* DefinedItem(std::initializer_list<CDicomTag*> elements)
{
    CDicomTag* item = Item(elements);
    item->m_Data.m_nLongLength = 0;
    return item;
}

CDicomTag* DefinedSequence(uint16_t group, uint16_t element, std::initializer_list<CDicomTag*> items)
{
    CDicomTag* sequence = Sequence(group, element, items);
    sequence->m_Data.m_nLongLength = 0;
    return sequence;
}

// The sum of the encoded sizes of the group's other elements, as the group length must be.
uint32_t SumOfGroup(CDicomHeader& header, const std::vector<CDicomTag*>& list, uint16_t group)
{
    uint32_t sum = 0;
    for (CDicomTag* element : list)
        if (element->m_nGroup == group && element->m_nElement != 0)
            sum += header.GetEncodedTagLength(element);
    return sum;
}

// Defined lengths of a sequence and its items agree with what they hold.
void ExpectLengthsAgree(CDicomHeader& header, CDicomTag* sequence)
{
    uint32_t items = 0;
    for (CDicomTag* item : sequence->m_Children) {
        uint32_t contents = 0;
        for (CDicomTag* element : item->m_Children) {
            contents += header.GetEncodedTagLength(element);
            if (element->GetTagVR() == QLatin1String("SQ"))
                ExpectLengthsAgree(header, element);
        }
        if (item->m_Data.m_nLongLength != 0xFFFFFFFF) {
            EXPECT_EQ(item->m_Data.m_nLongLength, contents);
        }
        // Each item costs 8 bytes for its tag and length field. One of undefined length also ends
        // with an 8-byte delimitation item.
        items += 8 + contents + (item->m_Data.m_nLongLength == 0xFFFFFFFF ? 8 : 0);
    }
    if (sequence->m_Data.m_nLongLength != 0xFFFFFFFF) {
        EXPECT_EQ(sequence->m_Data.m_nLongLength, items);
    }
}

// Each test starts from an ISO_IR 100 data set holding three kinds of nested text: an item that
// inherits the character set and has a further sequence inside, an item that declares ISO_IR 192
// itself, and a sequence marked UN. The tests change the character set or edit an item through
// m_Header, then compare the bytes with iconv's and add the lengths up again. The item pointers
// lead into the tree held by m_Header, so they are good only while those items stay in it.
class CharacterSetChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Header.m_bExplicitVR = true;
        m_Header.m_bGroupLength = true;
        m_OwnSetItem = DefinedItem({Value(0x0008, 0x0005, "CS", "ISO_IR 192"),
                                    Value(0x0040, 0x0007, "LO", QByteArray("\xC3\x89tape 2"))});
        m_NestedItem = DefinedItem({Value(0x0008, 0x0104, "LO", "S\xE9rum ")});
        // The group length inside the item lets the tests check that item edits maintain it too,
        // not just those at the top level.
        m_PlainItem = DefinedItem({Element(0x0040, 0x0000, "UL", Numbers<uint32_t>({0})),
                                   Value(0x0040, 0x0007, "LO", "\xC9tape 1 "),
                                   DefinedSequence(0x0040, 0x0008, {m_NestedItem})});
        m_Requests = DefinedSequence(0x0040, 0x0275, {m_PlainItem, m_OwnSetItem});
        // Built as a sequence first and relabelled afterwards, so it has real child items while
        // its VR is no longer SQ.
        CDicomTag* unknown = Sequence(0x0009, 0x1002, {Item({Value(0x0008, 0x0104, "LO", "S\xE9rum ")})});
        unknown->SetVR(QStringLiteral("UN"));
        // The CS and UI values hold \xC9 and \xE9 on purpose: if they were converted by mistake,
        // their bytes would change and the test would notice. The LT value is 299 accented letters
        // and a pad, 300 bytes.
        Fill(m_Header, {Element(0x0008, 0x0000, "UL", Numbers<uint32_t>({0})), Value(0x0008, 0x0005, "CS", "ISO_IR 100"),
                        Value(0x0008, 0x0008, "CS", "D\xC9RIV\xC9"), Value(0x0008, 0x0018, "UI", "1.2.3.4\xE9"),
                        Value(0x0008, 0x0020, "DA", "20240101"), Value(0x0008, 0x0070, "LO", kLatin1Text),
                        Value(0x0008, 0x0081, "ST", "Rue de l'\xC9glise "), Value(0x0008, 0x1010, "SH", "Ger\xE4t "),
                        Value(0x0009, 0x0010, "LO", "ORVEK TEST "), unknown,
                        Element(0x0010, 0x0000, "UL", Numbers<uint32_t>({0})), Value(0x0010, 0x0010, "PN", kLatin1Name),
                        Value(0x0010, 0x4000, "LT", QByteArray(299, '\xE9') + ' '),
                        Element(0x0040, 0x0000, "UL", Numbers<uint32_t>({0})), m_Requests,
                        Value(0x0040, 0xA160, "UT", "Na\xEFve text ")});
        // These are the groups with a 0000 element; group 0009 has none.
        for (uint16_t group : {0x0008, 0x0010, 0x0040})
            m_Header.UpdateGroupLength(group);
        m_Header.UpdateSequenceLengths(m_NestedItem->m_pParent);
    }

    // Inserting (0008,0005) is itself what triggers the re-encoding. The replacement is a local
    // that dies on return, so the header must keep its own copy. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void ChangeTo(const char* characterSet)
    {
        const CDicomTag replacement(0x0008, 0x0005, uint32_t(std::strlen(characterSet)),
                                    reinterpret_cast<const uint8_t*>(characterSet));
        ASSERT_TRUE(m_Header.InsertTag(&replacement));
    }

    // Looks the element up afresh on each call, so it also sees a value whose element was
    // replaced.
    QByteArray Bytes(uint16_t group, uint16_t element) const { return ValueOf(m_Header.FindTag(group, element)); }

    CDicomHeader m_Header;
    // Item 0 of this sequence is m_PlainItem and item 1 is m_OwnSetItem; the tests address them by
    // these indexes.
    CDicomTag* m_Requests = nullptr;
    CDicomTag* m_PlainItem = nullptr;
    CDicomTag* m_NestedItem = nullptr;
    CDicomTag* m_OwnSetItem = nullptr;
};

TEST_F(CharacterSetChangeTest, TextVRsAreReEncodedAndOthersKeptByteForByte)
{
    // Copies taken before the change, since the same elements are read again afterwards. Index 1
    // skips the item's own (0008,0005).
    const QByteArray ownItemText = ValueOf(m_OwnSetItem->m_Children[1]);
    const QByteArray unknownText = ValueOf(m_Header.FindTag(0x0009, 0x1002)->m_Children[0]->m_Children[0]);
    ChangeTo("ISO_IR 192");

    struct Row {
        uint16_t group, element;
        QByteArray before;
    };
    const Row reEncoded[] = {
        {0x0008, 0x0070, kLatin1Text},
        {0x0008, 0x0081, "Rue de l'\xC9glise "},
        {0x0008, 0x1010, "Ger\xE4t "},
        {0x0010, 0x0010, kLatin1Name},
        {0x0010, 0x4000, QByteArray(299, '\xE9') + ' '},
        {0x0040, 0xA160, "Na\xEFve text "},
    };
    // Hex keeps a mismatch readable, as the two sides may differ only in bytes that do not print.
    for (const Row& row : reEncoded)
        EXPECT_EQ(Bytes(row.group, row.element).toHex(), AsUtf8(row.before).toHex())
            << std::hex << row.group << "," << row.element;
    EXPECT_EQ(Bytes(0x0010, 0x4000).size(), 598) << "the long text is re-encoded whole";

    EXPECT_EQ(Bytes(0x0008, 0x0008), QByteArray("D\xC9RIV\xC9"));
    EXPECT_EQ(Bytes(0x0008, 0x0018), QByteArray("1.2.3.4\xE9"));
    EXPECT_EQ(Bytes(0x0008, 0x0020), QByteArray("20240101"));

    // Items: re-encoded to any depth, unless they carry their own character set; a UN
    // sequence is not descended into.
    EXPECT_EQ(ValueOf(m_PlainItem->m_Children[1]).toHex(), AsUtf8("\xC9tape 1 ").toHex());
    EXPECT_EQ(ValueOf(m_NestedItem->m_Children[0]).toHex(), AsUtf8("S\xE9rum ").toHex());
    EXPECT_EQ(ValueOf(m_OwnSetItem->m_Children[1]), ownItemText);
    EXPECT_EQ(ValueOf(m_Header.FindTag(0x0009, 0x1002)->m_Children[0]->m_Children[0]), unknownText);
}

TEST_F(CharacterSetChangeTest, GroupItemAndSequenceLengthsFollowTheNewValues)
{
    const uint32_t patientGroupBefore = testdata::GroupLengthValue(m_Header.FindTag(0x0010, 0x0000));
    // The name grows from 14 to 16 bytes and the comment from 300 to 598, so the group length must
    // rise by 2 + 298 = 300. The element headers keep their size.
    const qsizetype nameGrowth = AsUtf8(kLatin1Name).size() - kLatin1Name.size();
    const qsizetype commentGrowth = 598 - 300;
    ChangeTo("ISO_IR 192");

    EXPECT_EQ(testdata::GroupLengthValue(m_Header.FindTag(0x0010, 0x0000)), patientGroupBefore + nameGrowth + commentGrowth);
    for (uint16_t group : {0x0008, 0x0010, 0x0040})
        EXPECT_EQ(testdata::GroupLengthValue(m_Header.FindTag(group, 0x0000)), SumOfGroup(m_Header, m_Header.m_Tags, group)) << group;
    EXPECT_EQ(testdata::GroupLengthValue(m_PlainItem->m_Children[0]), SumOfGroup(m_Header, m_PlainItem->m_Children, 0x0040));
    ExpectLengthsAgree(m_Header, m_Requests);
}

TEST_F(CharacterSetChangeTest, SameCharacterSetStillTrimsTheTexts)
{
    // Calls the conversion directly, with equal source and target. The 6 bytes of "Ger\xE4t " are
    // trimmed to 5 and padded back to 6.
    m_Header.ChangeCharacterSet(QStringLiteral("ISO_IR 100"), QStringLiteral("ISO_IR 100"));
    EXPECT_EQ(Bytes(0x0008, 0x1010), QByteArray("Ger\xE4t "));  // trimmed, then padded again
    EXPECT_EQ(Bytes(0x0008, 0x0070), kLatin1Text);
}

// --- Item editing.

TEST_F(CharacterSetChangeTest, AttachPlacesInTagOrderAndReplacesTheSameTag)
{
    // (0040,0001) belongs between the item's group length and (0040,0007). Attaching hands over
    // the pointer itself, not a copy, so after success the test must not delete it.
    CDicomTag* first = Value(0x0040, 0x0001, "AE", "STATION1");
    ASSERT_TRUE(m_Header.AttachTagToItem(m_Requests, 0, first, QStringLiteral("ISO_IR 100")));
    CDicomTag* replacement = Value(0x0040, 0x0007, "LO", "NEW ");
    ASSERT_TRUE(m_Header.AttachTagToItem(m_Requests, 0, replacement, QStringLiteral("ISO_IR 100")));

    // Three children plus the new one make four; the second call swapped an element and added
    // none.
    ASSERT_EQ(m_PlainItem->m_Children.size(), 4u);
    EXPECT_EQ(m_PlainItem->m_Children[1], first);
    EXPECT_EQ(m_PlainItem->m_Children[2], replacement);
    EXPECT_EQ(first->m_pParent, m_PlainItem);
    EXPECT_EQ(m_Requests->FindTagInItem(0, 0x0040, 0x0007), replacement);
    EXPECT_EQ(testdata::GroupLengthValue(m_PlainItem->m_Children[0]), SumOfGroup(m_Header, m_PlainItem->m_Children, 0x0040));
    ExpectLengthsAgree(m_Header, m_Requests);
    EXPECT_EQ(testdata::GroupLengthValue(m_Header.FindTag(0x0040, 0x0000)), SumOfGroup(m_Header, m_Header.m_Tags, 0x0040));
}

TEST_F(CharacterSetChangeTest, EditsDeepInsideUpdateEveryEnclosingLength)
{
    // Index 2 is (0040,0008), the sequence inside m_PlainItem. An edit there changes the length of
    // the nested item, its sequence, the outer item, m_Requests and the top-level group 0040, and
    // the checks cover all of them.
    CDicomTag* nestedSequence = m_PlainItem->m_Children[2];
    ASSERT_TRUE(m_Header.AttachTagToItem(nestedSequence, 0, Value(0x0008, 0x0100, "SH", "CODE-0042 "), QString()));
    ExpectLengthsAgree(m_Header, m_Requests);
    EXPECT_EQ(testdata::GroupLengthValue(m_Header.FindTag(0x0040, 0x0000)), SumOfGroup(m_Header, m_Header.m_Tags, 0x0040));

    ASSERT_TRUE(m_Header.RemoveTagFromItem(nestedSequence, 0, 0x0008, 0x0104, QString()));
    EXPECT_EQ(m_NestedItem->m_Children.size(), 1u);
    ExpectLengthsAgree(m_Header, m_Requests);
    EXPECT_EQ(testdata::GroupLengthValue(m_Header.FindTag(0x0040, 0x0000)), SumOfGroup(m_Header, m_Header.m_Tags, 0x0040));
}

TEST_F(CharacterSetChangeTest, AttachingANewCharacterSetReEncodesTheItem)
{
    CDicomTag* ownSet = Value(0x0008, 0x0005, "CS", "ISO_IR 192");
    // The last argument names the character set the item inherits from the data set: the source
    // encoding when the item gains its own set, and the target when it loses it.
    ASSERT_TRUE(m_Header.AttachTagToItem(m_Requests, 0, ownSet, QStringLiteral("ISO_IR 100")));
    // Found by tag, because the new (0008,0005) sorts first and shifts the children's indexes.
    EXPECT_EQ(ValueOf(m_Requests->FindTagInItem(0, 0x0040, 0x0007)).toHex(), AsUtf8("\xC9tape 1 ").toHex());
    EXPECT_EQ(ValueOf(m_NestedItem->m_Children[0]).toHex(), AsUtf8("S\xE9rum ").toHex());
    EXPECT_EQ(Bytes(0x0008, 0x0070), kLatin1Text) << "the data set's own texts stay";
    ExpectLengthsAgree(m_Header, m_Requests);

    // Removing it again brings the item back into the data set's character set.
    ASSERT_TRUE(m_Header.RemoveTagFromItem(m_Requests, 0, 0x0008, 0x0005, QStringLiteral("ISO_IR 100")));
    EXPECT_EQ(ValueOf(m_Requests->FindTagInItem(0, 0x0040, 0x0007)), QByteArray("\xC9tape 1 "));
    EXPECT_EQ(ValueOf(m_NestedItem->m_Children[0]), QByteArray("S\xE9rum "));
    ExpectLengthsAgree(m_Header, m_Requests);
}

TEST_F(CharacterSetChangeTest, AttachingTheCharacterSetTheItemHasChangesNoText)
{
    // The text is already UTF-8. Converting it again from ISO_IR 100 would turn C3 89 into C3 83
    // C2 89, so equal bytes show that the item's own set was taken as the source.
    const QByteArray before = ValueOf(m_OwnSetItem->m_Children[1]);
    ASSERT_TRUE(m_Header.AttachTagToItem(m_Requests, 1, Value(0x0008, 0x0005, "CS", "ISO_IR 192"), QStringLiteral("ISO_IR 100")));
    EXPECT_EQ(ValueOf(m_OwnSetItem->m_Children[1]), before);
    EXPECT_EQ(m_OwnSetItem->m_Children.size(), 2u);
}

TEST_F(CharacterSetChangeTest, RemovingAnItemsCharacterSetReEncodesIntoTheDataSets)
{
    ASSERT_TRUE(m_Header.RemoveTagFromItem(m_Requests, 1, 0x0008, 0x0005, QStringLiteral("ISO_IR 100")));
    ASSERT_EQ(m_OwnSetItem->m_Children.size(), 1u);
    // With (0008,0005) gone the text has moved to index 0.
    EXPECT_EQ(ValueOf(m_OwnSetItem->m_Children[0]).toHex(), AsLatin1(QByteArray("\xC3\x89tape 2")).toHex());
    ExpectLengthsAgree(m_Header, m_Requests);
}

TEST_F(CharacterSetChangeTest, InsertKeepsTheCallersElementAndGuessesAMissingVR)
{
    // No VR is given, so the header has to choose one for the placed element. InsertTagInItem must
    // copy, unlike AttachTagToItem: the original lives on the stack.
    CDicomTag original(0x0041, 0x1001);
    original.SetValue(10, reinterpret_cast<const uint8_t*>("DOE^JOHNNY"));
    ASSERT_TRUE(original.GetTagVR().isEmpty());
    ASSERT_TRUE(m_Header.InsertTagInItem(m_Requests, 0, &original, QString()));
    const CDicomTag* placed = m_Requests->FindTagInItem(0, 0x0041, 0x1001);
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed, &original);
    EXPECT_EQ(placed->GetTagVR(), QStringLiteral("PN"));
    // Group 0041 sorts after the item's 0040 elements, so the copy goes last.
    EXPECT_EQ(m_PlainItem->m_Children.back(), placed);
}

TEST_F(CharacterSetChangeTest, BadPlacesLeaveTheElementWithTheCaller)
{
    CDicomTag* element = Value(0x0040, 0x0001, "AE", "STATION1");
    // The sequence has items 0 and 1, so index 2 is the first one past the end. After each refusal
    // the element must have no parent, or deleting it below would leave a dangling child.
    EXPECT_FALSE(m_Header.AttachTagToItem(m_Requests, 2, element, QString()));
    EXPECT_FALSE(m_Header.AttachTagToItem(nullptr, 0, element, QString()));
    CDicomTag* empty = Sequence(0x0008, 0x1140, {});
    EXPECT_FALSE(m_Header.AttachTagToItem(empty, 0, element, QString()));
    EXPECT_EQ(element->m_pParent, nullptr);
    delete element;  // still ours
    delete empty;
    EXPECT_FALSE(m_Header.AttachTagToItem(m_Requests, 0, nullptr, QString()));
    EXPECT_FALSE(m_Header.InsertTagInItem(m_Requests, 5, m_PlainItem->m_Children[1], QString()));
    EXPECT_FALSE(m_Header.RemoveTagFromItem(m_Requests, 2, 0x0040, 0x0007, QString()));
    EXPECT_EQ(m_Requests->m_Children.size(), 2u);
}

TEST_F(CharacterSetChangeTest, RemovingWhatIsNotThereStillRecomputesTheLengths)
{
    // Two items need at least 16 bytes, so 1 cannot be right, and the final check passes only if
    // the failed removal recomputed the length.
    m_Requests->m_Data.m_nLongLength = 1;  // stale
    EXPECT_FALSE(m_Header.RemoveTagFromItem(m_Requests, 0, 0x0040, 0x0009, QString()));
    ExpectLengthsAgree(m_Header, m_Requests);
}

TEST_F(CharacterSetChangeTest, AnItemWithoutChildrenIsRemovedByItsOwnTag)
{
    // Both items start with length 0. The first has no children, so it can only be addressed by
    // the item tag (FFFE,E000), which then stands for the item itself.
    CDicomTag* sequence = DefinedSequence(0x0008, 0x1140, {DefinedItem({}), DefinedItem({Value(0x0008, 0x1155, "UI", "1.24")})});
    m_Header.AttachTag(sequence);
    EXPECT_EQ(sequence->FindTagInItem(0, 0xFFFE, 0xE000), sequence->m_Children[0]);
    ASSERT_TRUE(m_Header.RemoveTagFromItem(sequence, 0, 0xFFFE, 0xE000, QString()));
    ASSERT_EQ(sequence->m_Children.size(), 1u);
    // What remains is one item: 8 bytes of item header, then an element of 8 header bytes and the
    // 4 bytes of "1.24".
    EXPECT_EQ(sequence->m_Data.m_nLongLength, 8u + 12u);
}

} // namespace
