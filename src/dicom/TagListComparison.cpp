/*
 * Walks two sorted element lists in step and yields one row per pair or unpaired element, coloured
 * by which lists hold its tag. CompareDataSets and CompareSequenceItems only choose the lists and
 * the equality rule; MergeTagLists does the work for both. They differ on a missing side: a null
 * data set stays null and leaves the rows Plain, while a missing item becomes an empty list and
 * gives one-sided colours. Rows point at the elements of the source lists, so those must outlive
 * the rows.
 */
#include "dicom/TagListComparison.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <algorithm>

namespace {

// Puts the group in the high half, so (0028,0010) becomes 0x00280010 and plain integer order
// equals (group, element) order. The element must not be null.
uint32_t TagKey(const CDicomTag* element)
{
    return (uint32_t(element->m_nGroup) << 16) | element->m_nElement;
}

// The tags a list holds, sorted, for the colour look-ups: a row's colour asks whether each list
// holds its tag anywhere, not only where the merge met it.
std::vector<uint32_t> SortedKeys(const std::vector<CDicomTag*>& list)
{
    std::vector<uint32_t> keys;
    keys.reserve(list.size());
    for (const CDicomTag* element : list)
        keys.push_back(TagKey(element));
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool Holds(const std::vector<uint32_t>& keys, uint32_t key)
{
    return std::binary_search(keys.begin(), keys.end(), key);
}

// A sequence's children are its items, and each item's children are the elements. The result
// points into the item itself, so it holds only as long as that item does.
const std::vector<CDicomTag*>* ItemChildren(const CDicomTag* sequence, uint32_t item)
{
    if (!sequence || item >= sequence->m_Children.size() || !sequence->m_Children[item])
        return nullptr;
    return &sequence->m_Children[item]->m_Children;
}

} // namespace

const char* ComparisonColourName(ComparisonColour colour)
{
    switch (colour) {
    case ComparisonColour::Equal: return "equal";
    case ComparisonColour::Changed: return "changed";
    case ComparisonColour::LeftOnly: return "left-only";
    case ComparisonColour::RightOnly: return "right-only";
    case ComparisonColour::Neither: return "neither";
    case ComparisonColour::Plain: break;
    }
    return "plain";
}

uint32_t ComparisonCellColour(ComparisonColour colour, ComparisonSide side)
{
    constexpr uint32_t white = 0xFFFFFF;
    switch (colour) {
    case ComparisonColour::Changed: return 0xFFC0C0;
    case ComparisonColour::LeftOnly: return side == ComparisonSide::Left ? 0xC0FFC0 : white;
    case ComparisonColour::RightOnly: return side == ComparisonSide::Right ? 0xC0FFFF : white;
    default: return white;
    }
}

std::vector<TagComparisonRow> MergeTagLists(const std::vector<CDicomTag*>* left,
                                             const std::vector<CDicomTag*>* right,
                                             const ElementPairEquality& equal)
{
    std::vector<TagComparisonRow> rows;
    if (!left && !right)
        return rows;
    if (!left || !right) {
        // With one side absent each element gets a row on the other side, equal is not called, and
        // the colour keeps its default, Plain.
        const bool isLeft = left != nullptr;
        const std::vector<CDicomTag*>& list = isLeft ? *left : *right;
        rows.reserve(list.size());
        for (CDicomTag* element : list) {
            TagComparisonRow& row = rows.emplace_back();
            row.group = element->m_nGroup;
            row.element = element->m_nElement;
            (isLeft ? row.left : row.right) = element;
        }
        return rows;
    }

    const std::vector<uint32_t> leftKeys = SortedKeys(*left);
    const std::vector<uint32_t> rightKeys = SortedKeys(*right);
    const size_t n = left->size();
    const size_t m = right->size();
    // A lower bound: the merge gives between max(n, m) rows, when all of the shorter list pairs
    // up, and n + m, when nothing does.
    rows.reserve(std::max(n, m));
    size_t i = 0;
    size_t j = 0;
    while (i < n || j < m) {
        CDicomTag* a = i < n ? (*left)[i] : nullptr;
        CDicomTag* b = j < m ? (*right)[j] : nullptr;
        TagComparisonRow& row = rows.emplace_back();
        // With left 5, 7 and right 7, 9 as keys, the rows are 5 on the left, 7 paired, then 9 on
        // the right. The smaller head is taken each time, so both lists have to be ascending for
        // equal tags to meet.
        if (a && b && TagKey(a) == TagKey(b)) {
            row.left = a;
            row.right = b;
            row.equal = equal(a, b);
            ++i;
            ++j;
        } else if (a && (!b || TagKey(a) < TagKey(b))) {
            row.left = a;
            ++i;
        } else {
            row.right = b;
            ++j;
        }
        const CDicomTag* shown = row.left ? row.left : row.right;
        row.group = shown->m_nGroup;
        row.element = shown->m_nElement;
        const uint32_t key = TagKey(shown);
        // Asks the whole lists, not the row's own pointers. With left 5, 5 and right 5, the second
        // 5 has no partner left, yet both lists hold the tag and equal is still false, so its row
        // is Changed rather than LeftOnly.
        const bool onLeft = Holds(leftKeys, key);
        const bool onRight = Holds(rightKeys, key);
        if (onLeft && onRight)
            row.colour = row.equal ? ComparisonColour::Equal : ComparisonColour::Changed;
        else if (onLeft)
            row.colour = ComparisonColour::LeftOnly;
        else if (onRight)
            row.colour = ComparisonColour::RightOnly;
        else
            row.colour = ComparisonColour::Neither;
    }
    return rows;
}

std::vector<TagComparisonRow> CompareDataSets(CDicomHeader* left, CDicomHeader* right)
{
    // The merge calls the equality only for a matched pair, which needs both lists, so left and
    // right are non-null inside the lambda.
    return MergeTagLists(left ? &left->m_Tags : nullptr, right ? &right->m_Tags : nullptr,
                         [left, right](CDicomTag* a, CDicomTag* b) {
                             return CDicomHeader::CompareTags(left, a, right, b);
                         });
}

std::vector<TagComparisonRow> CompareSequenceItems(const CDicomTag* left, const CDicomTag* right, uint32_t item)
{
    // Stands in for a missing item, so that MergeTagLists sees both sides as present and colours
    // the rows LeftOnly or RightOnly instead of Plain.
    static const std::vector<CDicomTag*> none;
    const std::vector<CDicomTag*>* leftList = ItemChildren(left, item);
    const std::vector<CDicomTag*>* rightList = ItemChildren(right, item);
    if (!leftList && !rightList)
        return {};
    return MergeTagLists(leftList ? leftList : &none, rightList ? rightList : &none,
                         [](CDicomTag* a, CDicomTag* b) { return CDicomTag::IsEqual(a, b); });
}

CDicomTag* FindElementInItem(const CDicomTag* sequence, uint32_t item, uint16_t group, uint16_t element)
{
    const std::vector<CDicomTag*>* children = ItemChildren(sequence, item);
    if (!children)
        return nullptr;
    // A linear search that takes the first match, so it does not depend on the children being
    // sorted.
    for (CDicomTag* child : *children)
        if (child->m_nGroup == group && child->m_nElement == element)
            return child;
    return nullptr;
}

QString ComparisonTagText(uint16_t group, uint16_t element)
{
    return QString::asprintf("%04X, %04X", group, element);
}
