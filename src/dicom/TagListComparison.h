#pragma once
// Two element lists set side by side, one row per tag: the merge behind the comparison lists
// (two files, or one item of each of two sequences) and the comparison report, and the colour
// rule that each row takes.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CDicomHeader;
class CDicomTag;

// The colour rule of a row's value cells.
enum class ComparisonColour {
    Equal,     // both sides hold the tag and the pair is equal: white
    Changed,   // both sides hold the tag and the pair differs: light red
    LeftOnly,  // only the left list holds the tag: light green on the left, white on the right
    RightOnly, // only the right list holds the tag: white on the left, light cyan on the right
    Neither,   // neither list holds the tag: white
    Plain,     // a side is absent, nothing is compared: white
};
// The rule's one-word name: "equal", "changed", "left-only", "right-only", "neither", "plain".
const char* ComparisonColourName(ComparisonColour colour);

enum class ComparisonSide { Left, Right };
// The background of a value cell (0xRRGGBB) of one side under the rule.
uint32_t ComparisonCellColour(ComparisonColour colour, ComparisonSide side);
// The background of the tag column.
inline constexpr uint32_t kComparisonTagColour = 0xE0E0E0;

struct TagComparisonRow {
    uint16_t group = 0;
    uint16_t element = 0;
    CDicomTag* left = nullptr;  // the element shown in the left columns; null: they stay empty
    CDicomTag* right = nullptr; // the element shown in the right columns
    bool equal = false;         // a matched pair that the owner's equality holds for
    ComparisonColour colour = ComparisonColour::Plain;
};

// Whether a matched pair is equal (the owner's rule).
using ElementPairEquality = std::function<bool(CDicomTag* left, CDicomTag* right)>;

// The merge of two lists kept in ascending (group, element) order; a null list is an absent
// side. Equal tags pair only when they meet at the heads of both lists; every other element
// gets a row of its own; rows come in the order the heads are taken. With both sides present
// each row's colour comes from whether each list holds the row's tag at all; with a side
// absent every row is Plain.
std::vector<TagComparisonRow> MergeTagLists(const std::vector<CDicomTag*>* left,
                                             const std::vector<CDicomTag*>* right,
                                             const ElementPairEquality& equal);

// Two data sets (either may be null: an absent side), their top-level elements, pairs equal
// by CDicomHeader::CompareTags.
std::vector<TagComparisonRow> CompareDataSets(CDicomHeader* left, CDicomHeader* right);

// Item `item` of each of two sequences (either may be null), pairs equal by CDicomTag::IsEqual.
// A missing sequence or item counts as an empty list, so the other side's rows are one-sided
// and coloured as such.
std::vector<TagComparisonRow> CompareSequenceItems(const CDicomTag* left, const CDicomTag* right,
                                                   uint32_t item);

// The element with the tag among the children of item `item` of the sequence; null when the
// sequence is null, the item is missing or has no children, or no child has the tag.
CDicomTag* FindElementInItem(const CDicomTag* sequence, uint32_t item, uint16_t group, uint16_t element);

// The tag column's text, "%04X, %04X".
QString ComparisonTagText(uint16_t group, uint16_t element);
