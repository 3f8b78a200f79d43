// The side-by-side merge of two element lists: order and pairing of the rows, the colour rule of
// each row, the item pairs of two sequences, the list texts of lengths and values, and the
// equality of pixel data held frame by frame.
#include "DataSetBuilder.h"

#include "dicom/DicomTag7FE0.h"
#include "dicom/ElementRowText.h"
#include "dicom/TagListComparison.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using testdata::Element;
using testdata::Fill;
using testdata::Item;
using testdata::Numbers;
using testdata::Sequence;
using testdata::Text;

namespace {

// One element of a test list: tag and a text value.
struct Entry {
    uint16_t group;
    uint16_t element;
    const char* value;
};

// Owns the elements of a list built from entries.
struct OwnedList {
    // Every element gets the VR "LO", whatever its tag, so two entries with the same tag can
    // differ only in their value.
    explicit OwnedList(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries)
            elements.push_back(Text(e.group, e.element, "LO", e.value));
    }
    // The elements stay the property of this list. The merge gets only a pointer to the vector,
    // and its rows have to be described while both lists are alive. Pass the struct by reference,
    // because a copy would hold the same pointers and delete them again.
    ~OwnedList()
    {
        for (CDicomTag* element : elements)
            delete element;
    }
    std::vector<CDicomTag*> elements;
};

// A row as "GGGG,EEEE <sides> colour": sides "LR" (pair), "L-" or "-R".
std::string Describe(const TagComparisonRow& row)
{
    // The text is short: nine characters of tag, a space, two side letters, a space and the colour
    // name, so "0008,0060 -R right-only" takes 23 and the terminating NUL. snprintf would cut a
    // longer colour name to fit rather than overrun the array.
    char text[64];
    std::snprintf(text, sizeof text, "%04X,%04X %c%c %s", row.group, row.element, row.left ? 'L' : '-',
                  row.right ? 'R' : '-', ComparisonColourName(row.colour));
    return text;
}

std::vector<std::string> Describe(const std::vector<TagComparisonRow>& rows)
{
    // Row order is kept, so comparing the result with an expected vector checks the order of the
    // rows as well as their content.
    std::vector<std::string> out;
    for (const TagComparisonRow& row : rows)
        out.push_back(Describe(row));
    return out;
}

// This is the equality handed to MergeTagLists. It compares two elements without their headers,
// whereas the pixel data test below goes through CDicomHeader::CompareTags, which takes the header
// of each side too.
bool SameText(CDicomTag* a, CDicomTag* b)
{
    return CDicomTag::IsEqual(a, b);
}

TEST(TagListComparison, MergeOrdersPairsAndColoursRows)
{
    struct Case {
        const char* what;
        std::initializer_list<Entry> left;
        std::initializer_list<Entry> right;
        std::vector<std::string> rows;
    };
    // The merge looks at the heads of both lists and takes the lower tag, or both when they match.
    // In the unordered case the heads are 0010,0010 and 0008,0060, so the right one goes first. It
    // is "changed" and not "right-only" because the left list holds that tag further on. Then
    // 0010,0010 pairs, and the left 0008,0060 remains, again "changed". In the unsigned case
    // 0x8001 has to sort after 0x0009, which a signed 16-bit comparison would reverse.
    const Case cases[] = {
        {"identical lists: one equal row per element, in list order",
         {{0x0008, 0x0060, "OT"}, {0x0010, 0x0010, "A"}},
         {{0x0008, 0x0060, "OT"}, {0x0010, 0x0010, "A"}},
         {"0008,0060 LR equal", "0010,0010 LR equal"}},
        {"a right tag below every left tag comes first",
         {{0x0010, 0x0010, "A"}},
         {{0x0008, 0x0060, "OT"}, {0x0010, 0x0010, "B"}},
         {"0008,0060 -R right-only", "0010,0010 LR changed"}},
        {"once one list is exhausted the rest of the other is one-sided",
         {{0x0008, 0x0060, "OT"}},
         {{0x0008, 0x0060, "OT"}, {0x0020, 0x4000, "x"}, {0x0040, 0x0254, "y"}, {0x7FE1, 0x0010, "z"}},
         {"0008,0060 LR equal", "0020,4000 -R right-only", "0040,0254 -R right-only", "7FE1,0010 -R right-only"}},
        {"tags compare as unsigned numbers; element breaks a group tie",
         {{0x0009, 0x0010, "a"}, {0x8001, 0x0001, "b"}},
         {{0x0009, 0x0002, "c"}, {0x0009, 0x1001, "d"}, {0x8001, 0x0001, "b"}},
         {"0009,0002 -R right-only", "0009,0010 L- left-only", "0009,1001 -R right-only", "8001,0001 LR equal"}},
        {"tags out of order pair only at the heads; the colour asks both lists",
         {{0x0010, 0x0010, "A"}, {0x0008, 0x0060, "OT"}},
         {{0x0008, 0x0060, "OT"}, {0x0010, 0x0010, "A"}},
         {"0008,0060 -R changed", "0010,0010 LR equal", "0008,0060 L- changed"}},
        {"empty lists give nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedList left(c.left);
        OwnedList right(c.right);
        EXPECT_EQ(Describe(MergeTagLists(&left.elements, &right.elements, SameText)), c.rows);
    }
}

// A null list means there is nothing to compare with, so the rows are "plain" and not one-sided.
// They also keep the order of the list: 0010,0020 stays ahead of 0008,0060, with no sorting by
// tag.
TEST(TagListComparison, AnAbsentSideGivesPlainRowsOfTheOtherList)
{
    OwnedList list({{0x0010, 0x0020, "ID"}, {0x0008, 0x0060, "OT"}});
    EXPECT_EQ(Describe(MergeTagLists(&list.elements, nullptr, SameText)),
              (std::vector<std::string>{"0010,0020 L- plain", "0008,0060 L- plain"}));
    EXPECT_EQ(Describe(MergeTagLists(nullptr, &list.elements, SameText)),
              (std::vector<std::string>{"0010,0020 -R plain", "0008,0060 -R plain"}));
    EXPECT_TRUE(MergeTagLists(nullptr, nullptr, SameText).empty());
}

TEST(TagListComparison, CellColoursFollowTheRule)
{
    using C = ComparisonColour;
    using S = ComparisonSide;
    // White, 0xFFFFFF, marks a cell with nothing to point out. A changed pair tints both cells
    // alike, while a one-sided row tints only the cell on the side that has the element, with one
    // tint for left and another for right.
    const struct {
        ComparisonColour colour;
        uint32_t left;
        uint32_t right;
    } cases[] = {
        {C::Equal, 0xFFFFFF, 0xFFFFFF},    {C::Changed, 0xFFC0C0, 0xFFC0C0}, {C::LeftOnly, 0xC0FFC0, 0xFFFFFF},
        {C::RightOnly, 0xFFFFFF, 0xC0FFFF}, {C::Neither, 0xFFFFFF, 0xFFFFFF}, {C::Plain, 0xFFFFFF, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComparisonCellColour(c.colour, S::Left), c.left) << ComparisonColourName(c.colour);
        EXPECT_EQ(ComparisonCellColour(c.colour, S::Right), c.right) << ComparisonColourName(c.colour);
    }
}

// The two sequences differ only in the last digit of a UID inside their item, 1.2.3 against 1.2.4.
// That is enough to colour the sequence row as changed, yet the nested element gets no row of its
// own at this level.
TEST(TagListComparison, DataSetsCompareDeeplyThroughTheirSequences)
{
    CDicomHeader left;
    CDicomHeader right;
    Fill(left, {Sequence(0x0008, 0x1140, {Item({Text(0x0008, 0x1155, "UI", "1.2.3")})}),
                Element(0x0018, 0x1310, "US", Numbers<uint16_t>({1, 2, 3}))});
    Fill(right, {Sequence(0x0008, 0x1140, {Item({Text(0x0008, 0x1155, "UI", "1.2.4")})}),
                 Element(0x0018, 0x1310, "US", Numbers<uint16_t>({1, 2, 3}))});
    EXPECT_EQ(Describe(CompareDataSets(&left, &right)),
              (std::vector<std::string>{"0008,1140 LR changed", "0018,1310 LR equal"}));
    EXPECT_EQ(Describe(CompareDataSets(&left, nullptr)),
              (std::vector<std::string>{"0008,1140 L- plain", "0018,1310 L- plain"}));
}

TEST(TagListComparison, SequenceItemsPairByIndex)
{
    // The first element has the same value in every item built here, so within a pair only
    // 0008,1155 can differ.
    auto item = [](const char* uid) { return Item({Text(0x0008, 0x1150, "UI", "1.2"), Text(0x0008, 0x1155, "UI", uid)}); };
    // The left sequence has two items and the right has four, the last one empty. Indexes 0 and 1
    // therefore pair, 2 and 3 exist only on the right, and 4 is past the end of both.
    std::unique_ptr<CDicomTag> left(Sequence(0x0008, 0x1140, {item("1"), item("2")}));
    std::unique_ptr<CDicomTag> right(Sequence(0x0008, 0x1140, {item("1"), item("3"), item("4"), Item({})}));

    EXPECT_EQ(Describe(CompareSequenceItems(left.get(), right.get(), 0)),
              (std::vector<std::string>{"0008,1150 LR equal", "0008,1155 LR equal"}));
    EXPECT_EQ(Describe(CompareSequenceItems(left.get(), right.get(), 1)),
              (std::vector<std::string>{"0008,1150 LR equal", "0008,1155 LR changed"}));
    // An item only the right sequence has: right-only rows; an empty item or no item on either side:
    // nothing.
    EXPECT_EQ(Describe(CompareSequenceItems(left.get(), right.get(), 2)),
              (std::vector<std::string>{"0008,1150 -R right-only", "0008,1155 -R right-only"}));
    EXPECT_TRUE(CompareSequenceItems(left.get(), right.get(), 3).empty());
    EXPECT_TRUE(CompareSequenceItems(left.get(), right.get(), 4).empty());
    // A sequence missing on one side: the other's rows, coloured as one-sided.
    EXPECT_EQ(Describe(CompareSequenceItems(left.get(), nullptr, 0)),
              (std::vector<std::string>{"0008,1150 L- left-only", "0008,1155 L- left-only"}));
    // With one sequence missing the rows are one-sided, unlike the plain rows CompareDataSets
    // gives for a missing data set. With both missing there are no rows at all.
    EXPECT_TRUE(CompareSequenceItems(nullptr, nullptr, 0).empty());

    // The children of a sequence are its items, and the children of an item are its elements. The
    // lookup returns the element held in the tree itself, not a copy.
    EXPECT_EQ(FindElementInItem(left.get(), 1, 0x0008, 0x1155), left->m_Children[1]->m_Children[1]);
    // Index 2 is one past the last item of the left sequence, so the lookup has to check the index
    // before using it.
    EXPECT_EQ(FindElementInItem(left.get(), 2, 0x0008, 0x1155), nullptr);
    EXPECT_EQ(FindElementInItem(right.get(), 3, 0xFFFE, 0xE000), nullptr); // an empty item is no answer
    EXPECT_EQ(FindElementInItem(nullptr, 0, 0x0008, 0x1155), nullptr);
}

TEST(TagListComparison, ListTexts)
{
    // This value is the DICOM mark for an undefined length, so it is shown in hexadecimal. Other
    // lengths are decimal, even 4294967294, which is just one lower.
    EXPECT_EQ(ElementLengthText(0xFFFFFFFF), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(ElementLengthText(0), QStringLiteral("0"));
    EXPECT_EQ(ElementLengthText(4294967294u), QStringLiteral("4294967294"));
    // 8191 characters is the longest text shown whole. One more and the text is cut to 8188
    // characters plus three dots, which again makes 8191.
    const QString whole(8191, QLatin1Char('a'));
    EXPECT_EQ(ListValueText(whole), whole);
    const QString cut = ListValueText(QString(8192, QLatin1Char('b')));
    EXPECT_EQ(cut, QString(8188, QLatin1Char('b')) + QStringLiteral("..."));
    EXPECT_EQ(ComparisonTagText(0x7FE0, 0x000A), QStringLiteral("7FE0, 000A"));
}

// Builds a pixel data element that holds its bytes as separate frames. SetFrame receives each
// malloc buffer itself, and nothing here frees it afterwards.
CDicomTag7FE0* NativePixels(std::initializer_list<std::string> frames)
{
    auto* pixels = new CDicomTag7FE0(0x7FE0, 0x0010);
    pixels->SetVR(QStringLiteral("OW"));
    uint32_t total = 0;
    for (const std::string& frame : frames) {
        auto* buffer = static_cast<uint8_t*>(std::malloc(frame.size()));
        std::memcpy(buffer, frame.data(), frame.size());
        // The current frame count serves as the index, so each frame is appended after the
        // previous one.
        pixels->SetFrame(pixels->GetFrameCount(), buffer, uint32_t(frame.size()));
        total += uint32_t(frame.size());
    }
    // The element length is the sum over all frames, so {"abcdef", "gh"} and {"abcd", "efgh"} both
    // record 8. Joined together their bytes are also the same, which leaves the frame boundaries
    // as the only difference in the third case.
    pixels->m_Data.m_nLongLength = total;
    return pixels;
}

TEST(TagListComparison, NativePixelDataComparesItsFrames)
{
    const struct {
        const char* what;
        std::initializer_list<std::string> left;
        std::initializer_list<std::string> right;
        bool equal;
    } cases[] = {
        {"same frames", {"abcd", "efgh"}, {"abcd", "efgh"}, true},
        {"one byte of the second frame differs", {"abcd", "efgh"}, {"abcd", "efgX"}, false},
        {"frames split otherwise", {"abcdef", "gh"}, {"abcd", "efgh"}, false},
    };
    for (const auto& c : cases) {
        CDicomHeader left;
        CDicomHeader right;
        Fill(left, {NativePixels(c.left)});
        Fill(right, {NativePixels(c.right)});
        EXPECT_EQ(CDicomHeader::CompareTags(&left, left.m_Tags[0], &right, right.m_Tags[0]), c.equal) << c.what;
    }
}

} // namespace
