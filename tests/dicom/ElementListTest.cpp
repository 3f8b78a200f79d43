// The element list of a data set: ordered insertion, replacement, removal, group lengths,
// encoded lengths and the deep comparison.
#include "dicom/DicomHeader.h"

#include "DataSetBuilder.h"

#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The length is that of the text without its terminating zero and may be odd. The expected lengths
// in the tests below count such values padded to an even size.
std::unique_ptr<CDicomTag> Text(uint16_t group, uint16_t element, const char* text)
{
    return std::make_unique<CDicomTag>(group, element, static_cast<uint32_t>(std::strlen(text)),
                                       reinterpret_cast<const uint8_t*>(text));
}

// The element built here is destroyed on return, so the header has to keep a copy of its own.
// ASSERT_TRUE leaves only this helper on failure; the calling test carries on.
void Insert(CDicomHeader& header, uint16_t group, uint16_t element, const char* text)
{
    auto tag = Text(group, element, text);
    ASSERT_TRUE(header.InsertTag(tag.get()));
}

// Packs each tag into one number with the group in the high half, so 0008,0060 becomes 0x00080060
// and numeric order equals tag order. The group is widened to 32 bits before the shift, because a
// high group such as 7FE0 or FFFE must not be shifted as a signed int.
std::vector<uint32_t> Tags(const CDicomHeader& header)
{
    std::vector<uint32_t> tags;
    for (const CDicomTag* element : header.m_Tags)
        tags.push_back(uint32_t{element->m_nGroup} << 16 | element->m_nElement);
    return tags;
}

using testdata::ValueOf;

// An explicit-VR sequence (0008,1140) holding one item with one 26-byte UI element.
CDicomTag* ReferenceSequence(uint32_t itemLength)
{
    // The caller owns the returned sequence, and the sequence owns its item and the item its UID
    // element. With explicit VR the item holds 8 + 26 = 34 bytes, so 34 is the one defined
    // itemLength that fits; 0xFFFFFFFF makes the item undefined in length.
    auto* sequence = new CDicomTag(0x0008, 0x1140);
    sequence->m_Data.m_nLongLength = 0xFFFFFFFF;
    auto* item = new CDicomTag(0xFFFE, 0xE000);
    item->m_Data.m_nLongLength = itemLength;
    item->AppendChild(Text(0x0008, 0x1155, "1.2.840.10008.5.1.4.1.1.77").release());
    sequence->AppendChild(item);
    return sequence;
}

} // namespace

TEST(ElementListTest, InsertKeepsTagOrderAndReplaces)
{
    CDicomHeader header;
    // Without this, group length elements could join the list and upset the expected tags.
    header.m_bGroupLength = false;
    Insert(header, 0x0008, 0x0060, "CT");
    Insert(header, 0x0020, 0x000D, "1.2.3");
    // Arrives after 0020,000D but belongs before it, so the insert must find its place instead of
    // appending.
    Insert(header, 0x0010, 0x0010, "DOE^JOHN");
    Insert(header, 0x0010, 0x0020, "12");
    EXPECT_EQ(Tags(header), (std::vector<uint32_t>{0x00080060, 0x00100010, 0x00100020, 0x0020000D}));

    Insert(header, 0x0010, 0x0010, "ROE^JANE");
    EXPECT_EQ(header.m_Tags.size(), 4u);
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x0010)), QByteArray("ROE^JANE"));
    // Elements at the top level have no parent; the replaced one must not differ in this.
    for (const CDicomTag* element : header.m_Tags)
        EXPECT_EQ(element->m_pParent, nullptr);
    EXPECT_FALSE(header.InsertTag(nullptr));
    EXPECT_EQ(header.FindTag(0x0010, 0x0030), nullptr);
}

TEST(ElementListTest, GroupLengthsFollowTheEncoding)
{
    for (const bool explicitVR : {true, false}) {
        SCOPED_TRACE(explicitVR);
        CDicomHeader header;
        header.m_bGroupLength = true;
        header.m_bExplicitVR = explicitVR;
        Insert(header, 0x0008, 0x0060, "CT");
        Insert(header, 0x0010, 0x0010, "DOE^JOHN");
        const CDicomTag* groupLength = header.FindTag(0x0010, 0x0000);
        ASSERT_NE(groupLength, nullptr);
        // The 8-byte value plus an 8-byte element header. The header size is the same in both
        // encodings: tag, VR and 16-bit length, or tag and 32-bit length.
        EXPECT_EQ(testdata::GroupLengthValue(groupLength), 16u);
        // The group length's own size of 4 goes into the short length field with explicit VR and
        // into the long one with implicit VR; the other field stays 0.
        EXPECT_EQ(groupLength->m_Data.m_nShortLength, explicitVR ? 4u : 0u);
        EXPECT_EQ(groupLength->m_Data.m_nLongLength, explicitVR ? 0u : 4u);
        Insert(header, 0x0010, 0x0020, "12");
        // The new element adds 8 + 2 = 10 bytes to the 16. The group length is looked up afresh
        // after the change instead of through the pointer taken earlier.
        EXPECT_EQ(testdata::GroupLengthValue(header.FindTag(0x0010, 0x0000)), 26u);
        // Index 2 follows 0008,0000 and 0008,0060: the group length stands first in its group.
        EXPECT_EQ(Tags(header).at(2), 0x00100000u);

        // Removing the group's last other element removes its group length.
        EXPECT_TRUE(header.RemoveTag(0x0010, 0x0010));
        EXPECT_EQ(testdata::GroupLengthValue(header.FindTag(0x0010, 0x0000)), 10u);
        EXPECT_TRUE(header.RemoveTag(0x0010, 0x0020));
        EXPECT_EQ(header.FindTag(0x0010, 0x0000), nullptr);
        EXPECT_FALSE(header.RemoveTag(0x0010, 0x0020));
    }
}

TEST(ElementListTest, GroupLengthsWithoutTheFlag)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    CDicomTag stale(0x0010, 0x0000);
    // StoreTagCopy puts the group length in as it is, even with the flag off. The insert that
    // follows has to drop it, since its value would no longer fit the group.
    header.StoreTagCopy(&stale);
    Insert(header, 0x0010, 0x0010, "DOE^JOHN");
    EXPECT_EQ(header.FindTag(0x0010, 0x0000), nullptr);

    // Group 0002 keeps its group length up to date only when it has one.
    Insert(header, 0x0002, 0x0010, "1.2.840.10008.1.2.1");
    EXPECT_EQ(header.FindTag(0x0002, 0x0000), nullptr);
    CDicomTag metaLength(0x0002, 0x0000);
    // Stored only after 0002,0010, so the next insert must count an element that was there before
    // the group length was.
    header.StoreTagCopy(&metaLength);
    Insert(header, 0x0002, 0x0002, "1.2.3.4");
    // 0002,0010 takes 8 + 20, its 19 characters being padded, and 0002,0002 takes 8 + 8 for 7
    // characters. The group length element does not count itself.
    EXPECT_EQ(testdata::GroupLengthValue(header.FindTag(0x0002, 0x0000)), 8u + 20 + 8 + 8);
}

TEST(ElementListTest, EncodedLengthsOfSequences)
{
    CDicomHeader header;
    header.m_bExplicitVR = true;
    std::unique_ptr<CDicomTag> undefinedItem(ReferenceSequence(0xFFFFFFFF));
    std::unique_ptr<CDicomTag> definedItem(ReferenceSequence(34));
    // 12 bytes of sequence header, 8 of item header, 34 of content, then 8 each for the item and
    // sequence delimiters. An item of defined length has no delimiter, which gives the 62 below.
    EXPECT_EQ(header.ComputeEncodedLength(undefinedItem.get()), 70u);
    EXPECT_EQ(header.ComputeEncodedLength(definedItem.get()), 62u);
    // The item alone: its 8-byte header and 34 bytes of content.
    EXPECT_EQ(header.ComputeItemEncodedLength(definedItem->m_Children[0]), 42u);
    EXPECT_EQ(header.ComputeItemEncodedLength(nullptr), 0u);
    header.m_bExplicitVR = false;
    // Implicit VR shortens the sequence header from 12 to 8 bytes; the UID element takes 34 bytes
    // either way.
    EXPECT_EQ(header.ComputeEncodedLength(undefinedItem.get()), 66u);
    EXPECT_EQ(header.ComputeEncodedLength(nullptr), 0u);
}

TEST(ElementListTest, EncodedLengthsOfElements)
{
    // The value is always 4 bytes, so the rest is the header: 12 bytes for the VRs with a 32-bit
    // length field under explicit VR, 8 for LO and for everything under implicit VR. An empty VR
    // counts like the long form.
    struct Case {
        const char* vr;
        bool explicitVR;
        uint32_t expected;
    } cases[] = {{"OB", true, 16}, {"UT", true, 16}, {"OF", true, 16}, {"UC", true, 16},
                 {"LO", true, 12}, {"", true, 16},   {"OB", false, 12}, {"LO", false, 12}};
    for (const Case& c : cases) {
        CDicomHeader header;
        header.m_bExplicitVR = c.explicitVR;
        CDicomTag element(0x0009, 0x1010, 4, reinterpret_cast<const uint8_t*>("ABCD"));
        // Set after construction so that the VR from the table decides the header size.
        element.m_VR.m_strVR = QString::fromLatin1(c.vr);
        EXPECT_EQ(header.ComputeEncodedLength(&element), c.expected) << c.vr << " " << c.explicitVR;
    }
    // Group 0002 is always explicit.
    CDicomHeader header;
    header.m_bExplicitVR = false;
    auto syntax = Text(0x0002, 0x0010, "1.2.840.10008.1.2");
    // The UID has 17 characters and is counted with its padding byte as 18.
    EXPECT_EQ(header.ComputeEncodedLength(syntax.get()), 8u + 18);
}

TEST(ElementListTest, NativePixelDataLengthIsItsFrames)
{
    CDicomHeader header;
    auto pixelData = std::make_unique<CDicomTag7FE0>(0x7FE0, 0x0010);
    for (int i = 0; i < 3; ++i)
        pixelData->SetFrame(static_cast<uint32_t>(i), static_cast<uint8_t*>(std::calloc(9, 1)), 9);
    // Odd totals are padded by one byte when written, and counted so.
    EXPECT_EQ(header.ComputeEncodedLength(pixelData.get()), 12u + 28);
    // Three frames of 9 bytes make 27. After the call the element's own length also holds the
    // padded 28, not just the returned sum.
    EXPECT_EQ(pixelData->m_Data.m_nLongLength, 28u);
}

TEST(ElementListTest, AppendTagGivesAGuessedVR)
{
    CDicomHeader header;
    auto* unknown = new CDicomTag(0x0009, 0x1010);
    unknown->SetValueBytes(reinterpret_cast<const uint8_t*>("DOE^JOHNNY"), 10);
    // AppendTag is to find the VR itself, so any VR the element already carries is cleared first.
    unknown->m_VR.m_strVR.clear();
    EXPECT_TRUE(header.AppendTag(unknown));
    EXPECT_EQ(unknown->m_VR.m_strVR, QStringLiteral("PN"));
    // Null counts as success here and adds nothing, unlike InsertTag and AttachTag, which return
    // false for it.
    EXPECT_TRUE(header.AppendTag(nullptr));
    EXPECT_EQ(header.m_Tags.size(), 1u);
}

TEST(ElementListTest, AttachStoreCloneAndRemove)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    Insert(header, 0x0010, 0x0010, "DOE^JOHN");
    // AttachTag takes over the element itself, hence the release(), where InsertTag leaves the
    // caller's element alone. It still replaces an element with the same tag and keeps the order.
    header.AttachTag(Text(0x0010, 0x0010, "ROE^JANE").release());
    header.AttachTag(Text(0x0008, 0x0060, "MR").release());
    EXPECT_EQ(Tags(header), (std::vector<uint32_t>{0x00080060, 0x00100010}));
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x0010)), QByteArray("ROE^JANE"));
    EXPECT_FALSE(header.AttachTag(nullptr));

    // The clone belongs to the caller and is separate from the stored element.
    std::unique_ptr<CDicomTag> clone(header.CloneTag(0x0010, 0x0010));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), header.FindTag(0x0010, 0x0010));
    EXPECT_EQ(ValueOf(clone.get()), QByteArray("ROE^JANE"));
    EXPECT_EQ(header.CloneTag(0x0010, 0x0030), nullptr);

    // Two elements are left, so index 2 is just past the end and must be refused.
    EXPECT_FALSE(header.RemoveTagAt(2));
    EXPECT_TRUE(header.RemoveTagAt(0));
    EXPECT_EQ(Tags(header), (std::vector<uint32_t>{0x00100010}));
    EXPECT_FALSE(header.RemoveGroupLength(0x0010));
}

TEST(ElementListTest, CopyImageTagAndCharacterSetText)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    EXPECT_EQ(header.GetSpecificCharacterSet(), QString());
    Insert(header, 0x0028, 0x1101, "ABCDEF");
    CDicomTag target;
    // Only the element number is passed; the group is 0028. The target takes over the tag as well
    // as the value.
    EXPECT_TRUE(header.CopyImageTag(0x1101, &target));
    EXPECT_EQ(target.m_nElement, 0x1101);
    EXPECT_EQ(ValueOf(&target), QByteArray("ABCDEF"));
    EXPECT_FALSE(header.CopyImageTag(0x1102, &target));

    auto characterSet = Text(0x0008, 0x0005, "ISO_IR 100");
    header.StoreTagCopy(characterSet.get());
    EXPECT_EQ(header.GetSpecificCharacterSet(), QStringLiteral("ISO_IR 100"));
}

TEST(ElementListTest, InsertedElementsReachThePixelModule)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    const uint16_t rows = 512;
    CDicomTag element(0x0028, 0x0010, 2, reinterpret_cast<const uint8_t*>(&rows));
    header.InsertTag(&element);
    // Inserting 0028,0010 also updates the member, so the two do not drift apart.
    EXPECT_EQ(header.m_nRows, 512u);
    // Columns come first, then rows. The value is cut to 16 bits, so 0x10020 becomes 0x0020, and
    // the stored element is 2 bytes long.
    header.SetImageSize(0x10020, 77);
    EXPECT_EQ(header.m_nColumns, 0x20u);
    EXPECT_EQ(header.m_nRows, 77u);
    EXPECT_EQ(header.FindTag(0x0028, 0x0011)->GetLength(), 2u);

    // The plain insert of the DICOMDIR writer leaves the module alone.
    CDicomTag columns(0x0028, 0x0011, 2, reinterpret_cast<const uint8_t*>(&rows));
    header.InsertPlainTag(&columns);
    // From here element and member differ on purpose: the element says 512, the member still 0x20.
    EXPECT_EQ(header.m_nColumns, 0x20u);
    EXPECT_EQ(header.FindTag(0x0028, 0x0011)->GetIntValue(), 512);
}

TEST(ElementListTest, PixelDataStaysAPixelDataElement)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    auto source = std::make_unique<CDicomTag7FE0>(0x7FE0, 0x0010);
    source->SetFrame(0, static_cast<uint8_t*>(std::calloc(4, 1)), 4);
    header.InsertTag(source.get());
    // The cast shows that the copy made by the insert kept the derived type; a copy of the base
    // class alone would lose the frames.
    auto* stored = dynamic_cast<CDicomTag7FE0*>(header.FindTag(0x7FE0, 0x0010));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetFrameCount(), 1u);

    // Replacing it keeps its frames; attaching a plain element converts it.
    CDicomTag plain(0x7FE0, 0x0010);
    header.InsertTag(&plain);
    // The pointer from before the insert is used again, so the stored pixel data element must stay
    // in place when a plain one with its tag arrives.
    EXPECT_EQ(stored->GetFrameCount(), 1u);
    header.AttachTag(new CDicomTag(0x7FE0, 0x0010));
    ASSERT_NE(dynamic_cast<CDicomTag7FE0*>(header.FindTag(0x7FE0, 0x0010)), nullptr);
    header.InsertPlainTag(&plain);
    EXPECT_NE(dynamic_cast<CDicomTag7FE0*>(header.FindTag(0x7FE0, 0x0010)), nullptr);
    std::unique_ptr<CDicomTag> clone(header.CloneTag(0x7FE0, 0x0010));
    EXPECT_NE(dynamic_cast<CDicomTag7FE0*>(clone.get()), nullptr);
}

TEST(ElementListTest, InsertAllGroupLengths)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    Insert(header, 0x0008, 0x0060, "CT");
    Insert(header, 0x0010, 0x0010, "DOE^JOHN");
    header.AttachTag(ReferenceSequence(0xFFFFFFFF));
    // Turned on only now, so that the elements above went in without group lengths and the calls
    // below have to create them.
    header.m_bGroupLength = true;
    // With true, group 0008 gets no group length; the call with false adds it, and also one inside
    // the sequence item.
    header.InsertAllGroupLengths(true);
    EXPECT_EQ(header.FindTag(0x0008, 0x0000), nullptr);
    header.InsertAllGroupLengths(false);
    EXPECT_EQ(testdata::GroupLengthValue(header.FindTag(0x0010, 0x0000)), 16u);
    // The sequence now holds the item's own group length too: 12 + (8 + 12 + 34 + 8) + 8.
    EXPECT_EQ(testdata::GroupLengthValue(header.FindTag(0x0008, 0x0000)), 10u + 82);
    const CDicomTag* item = header.FindTag(0x0008, 0x1140)->m_Children[0];
    ASSERT_EQ(item->m_Children.size(), 2u);
    EXPECT_EQ(item->m_Children[0]->m_nElement, 0x0000);
    EXPECT_EQ(testdata::GroupLengthValue(item->m_Children[0]), 34u);

    // A later change inside the item is followed by the update of the whole group.
    CDicomTag* uid = item->m_Children[1];
    uid->SetValueBytes(reinterpret_cast<const uint8_t*>("1.2.3.4"), 7);
    // Changing the value directly updates no length, so this call is needed. It must descend into
    // the items: the UID now has 7 bytes, padded to 8, and 8 + 8 = 16.
    header.UpdateGroupLength(0x0008);
    EXPECT_EQ(testdata::GroupLengthValue(item->m_Children[0]), 16u);
}

TEST(ElementListTest, SpecificCharacterSetChangeReencodesTexts)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    Insert(header, 0x0008, 0x0060, "OT");
    Insert(header, 0x0010, 0x0010, "M\xFCller^Hans");  // Windows-1252 under the default set
    Insert(header, 0x0010, 0x0020, "ID\xFC");
    // CS text does not depend on the specific character set, so its byte FC must stay as it is
    // while the PN value is converted to UTF-8. The expected trailing space pads the 3 bytes to an
    // even length.
    header.FindTag(0x0010, 0x0020)->m_VR.m_strVR = QStringLiteral("CS");
    // Comes last because this insert is what converts the texts already in the list.
    Insert(header, 0x0008, 0x0005, "ISO_IR 192");
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x0010)), QByteArray("M\xC3\xBCller^Hans"));
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x0020)), QByteArray("ID\xFC "));
}

TEST(ElementListTest, InsertingUltrasoundRegionsRebuildsThem)
{
    for (const char* modality : {"US", "CT"}) {
        CDicomHeader header;
        header.m_bGroupLength = false;
        // The modality goes in before the sequence, as it decides whether inserting the sequence
        // builds regions: one for US, none for CT.
        Insert(header, 0x0008, 0x0060, modality);
        auto sequence = std::make_unique<CDicomTag>(0x0018, 0x6011);
        sequence->m_Data.m_nLongLength = 0xFFFFFFFF;
        auto* item = new CDicomTag(0xFFFE, 0xE000);
        item->m_Data.m_nLongLength = 0xFFFFFFFF;
        const uint16_t format = 1;
        item->AppendChild(new CDicomTag(0x0018, 0x6012, 2, reinterpret_cast<const uint8_t*>(&format)));
        sequence->AppendChild(item);
        header.InsertTag(sequence.get());
        EXPECT_EQ(header.m_UltrasoundRegions.m_Regions.size(), modality[0] == 'U' ? 1u : 0u) << modality;
    }
}

TEST(ElementListTest, CompareTags)
{
    CDicomHeader setA;
    CDicomHeader setB;
    auto pixelA = std::make_unique<CDicomTag7FE0>(0x7FE0, 0x0010);
    auto pixelB = std::make_unique<CDicomTag7FE0>(0x7FE0, 0x0010);
    pixelA->m_Data.m_nLongLength = 8;
    pixelB->m_Data.m_nLongLength = 8;
    pixelA->SetFrame(0, static_cast<uint8_t*>(std::calloc(8, 1)), 8);
    // Not zeroed like the buffer of pixelA, so it must be filled before anything compares it.
    pixelB->SetFrame(0, static_cast<uint8_t*>(std::malloc(8)), 8);
    std::memset(pixelB->GetFrameData(0), 0x55, 8);
    // Native pixel data held frame by frame compares its frames: other pixels, other data.
    EXPECT_FALSE(CDicomHeader::CompareTags(&setA, pixelA.get(), &setB, pixelB.get()));
    std::memset(pixelB->GetFrameData(0), 0, 8);
    EXPECT_TRUE(CDicomHeader::CompareTags(&setA, pixelA.get(), &setB, pixelB.get()));

    auto nameA = Text(0x0010, 0x0010, "DOE^JOHN");
    auto nameB = Text(0x0010, 0x0010, "DOE^JOHN");
    auto other = Text(0x0010, 0x0010, "DOE^JANE");
    auto otherTag = Text(0x0010, 0x0020, "DOE^JOHN");
    EXPECT_TRUE(CDicomHeader::CompareTags(&setA, nameA.get(), &setB, nameB.get()));
    EXPECT_FALSE(CDicomHeader::CompareTags(&setA, nameA.get(), &setB, other.get()));
    EXPECT_FALSE(CDicomHeader::CompareTags(&setA, nameA.get(), &setB, otherTag.get()));
    // A missing header or element makes the result false, even where the elements are equal.
    EXPECT_FALSE(CDicomHeader::CompareTags(nullptr, nameA.get(), &setB, nameB.get()));
    EXPECT_FALSE(CDicomHeader::CompareTags(&setA, nameA.get(), &setB, nullptr));

    std::unique_ptr<CDicomTag> sequenceA(ReferenceSequence(0xFFFFFFFF));
    std::unique_ptr<CDicomTag> sequenceB(ReferenceSequence(0xFFFFFFFF));
    EXPECT_TRUE(CDicomHeader::CompareTags(&setA, sequenceA.get(), &setB, sequenceB.get()));
    // Overwrites one character two levels down and leaves all lengths alone, so only a comparison
    // of the nested value bytes can notice it.
    sequenceB->m_Children[0]->m_Children[0]->m_Data.m_pValue[3] = '9';
    EXPECT_FALSE(CDicomHeader::CompareTags(&setA, sequenceA.get(), &setB, sequenceB.get()));
}

TEST(ElementListTest, EditingRules)
{
    struct Case {
        uint16_t group, element;
        // Editing and deleting are separate rights: 0002,0010 and 7FE0,0010 may be changed but not
        // removed, while a group length and 0028,0008 allow neither. No case here can be deleted
        // without being editable.
        bool canEdit, canDelete;
    } cases[] = {
        {0x0010, 0x0000, false, false}, {0x0028, 0x0008, false, false}, {0x0028, 0x0103, true, false},
        {0x0028, 0x0104, true, true},   {0x0002, 0x0010, true, false},  {0x0002, 0x0002, true, true},
        {0x7FE0, 0x0010, true, false},  {0x0010, 0x0010, true, true},   {0x0028, 0x0004, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDicomHeader::CanEditTag(c.group, c.element), c.canEdit) << std::hex << c.group << "," << c.element;
        EXPECT_EQ(CDicomHeader::CanDeleteTag(c.group, c.element), c.canDelete) << std::hex << c.group << "," << c.element;
    }
}
