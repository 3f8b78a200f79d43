/*
 * Carries out the annotation commands by visiting the current frame or each frame of the range and
 * changing that frame's own list. An add creates an item on the frame, turns it into the template,
 * sizes its label box or arrow head and then selects it, so after a range add the selected
 * annotation is the one on the last frame reached. The selection is kept as a pointer and an id,
 * and GetSelectedAnnotation checks both against the frames before it hands the item out.
 */
#include "series/DicomAnnotation.h"

#include "series/AnnotationItem.h"
#include "series/DicomFrame.h"
#include "series/SeriesHooks.h"

namespace {

constexpr int kArrowHeadSize = 20;

// A new item made by create on the frame's list that becomes the template, ids included.
template <typename Create>
CAnnotationItem* AddCopy(CDicomFrame& frame, const CAnnotationItem& templateItem, Create create)
{
    CAnnotationItem* item = create(frame.m_Annotations);
    if (!item)
        return nullptr;
    item->Assign(templateItem);
    // The ids are set explicitly after Assign because SelectAnnotation and DeleteById use them to
    // find the copies on other frames.
    item->m_nId = templateItem.m_nId;
    item->m_nSecondaryId = templateItem.m_nSecondaryId;
    return item;
}

RegionRect LabelBox(const CAnnotationItem& item)
{
    const QSize size = MeasureAnnotationText(item);
    return {0, 0, size.width(), size.height()};
}

// A template with too few points yields default points for the missing ones, so the add methods
// can read two or three points without checking first.
AnnotationPoint PointOf(const CAnnotationItem& item, int index)
{
    return index < item.GetPointCount() ? item.m_Points[size_t(index)] : AnnotationPoint{};
}

} // namespace

// Runs the action once with the current frame, which may be null, or once for each existing frame
// from first to last, both ends included. Actions must therefore test their frame for null. A
// range whose last index is below its first runs nothing.
template <typename Action>
void CDicomAnnotation::ForRangeOrCurrent(bool range, Action action)
{
    if (!range) {
        action(GetCurrentFrame());
        return;
    }
    for (int i = GetRangeFirst(); i <= GetRangeLast(); ++i)
        if (CDicomFrame* frame = GetFrame(i))
            action(frame);
}

CAnnotationItem* CDicomAnnotation::FindAnnotation(int32_t id) const
{
    const CDicomFrame* frame = GetCurrentFrame();
    if (!frame)
        return nullptr;
    for (const auto& item : frame->m_Annotations.m_Items)
        if (item->m_nId == id)
            return item.get();
    return nullptr;
}

void CDicomAnnotation::AddTextAnnotation(FrameScope scope, const CAnnotationItem& templateItem, bool allFrames)
{
    // Here allFrames picks the frames, while scope only reaches SelectAnnotation. The other three
    // add commands take both decisions from scope.
    ForRangeOrCurrent(allFrames, [&](CDicomFrame* frame) { AddTextAnnotationToFrame(scope, frame, templateItem); });
}

void CDicomAnnotation::AddTextAnnotationToFrame(FrameScope scope, CDicomFrame* frame, const CAnnotationItem& templateItem)
{
    if (!frame)
        return;
    CAnnotationItem* item = AddCopy(*frame, templateItem, [&](CAnnotationList& list) {
        return list.CreateTextAnnotation(templateItem.m_strLabel);
    });
    if (!item)
        return;
    // Measured on the finished copy, after Assign, so the box belongs to the item as it will be
    // kept.
    item->m_TextBox = LabelBox(*item);
    SelectAnnotation(scope, frame, item);
}

void CDicomAnnotation::AddArrowAnnotation(FrameScope scope, const CAnnotationItem& templateItem)
{
    ForRangeOrCurrent(scope == FrameScope::FrameRange, [&](CDicomFrame* frame) { AddArrowAnnotationToFrame(scope, frame, templateItem); });
}

void CDicomAnnotation::AddArrowAnnotationToFrame(FrameScope scope, CDicomFrame* frame, const CAnnotationItem& templateItem)
{
    if (!frame)
        return;
    const AnnotationPoint a = PointOf(templateItem, 0), b = PointOf(templateItem, 1);
    CAnnotationItem* item = AddCopy(*frame, templateItem, [&](CAnnotationList& list) {
        return list.CreateArrowAnnotation(a.x, a.y, b.x, b.y);
    });
    if (!item)
        return;
    if (item->GetPointCount() == 2)
        item->UpdateArrowHead(kArrowHeadSize);
    SelectAnnotation(scope, frame, item);
}

void CDicomAnnotation::AddDistanceAnnotation(FrameScope scope, const CAnnotationItem& templateItem)
{
    ForRangeOrCurrent(scope == FrameScope::FrameRange, [&](CDicomFrame* frame) { AddDistanceAnnotationToFrame(scope, frame, templateItem); });
}

void CDicomAnnotation::AddDistanceAnnotationToFrame(FrameScope scope, CDicomFrame* frame, const CAnnotationItem& templateItem)
{
    if (!frame)
        return;
    const AnnotationPoint a = PointOf(templateItem, 0), b = PointOf(templateItem, 1);
    CAnnotationItem* item = AddCopy(*frame, templateItem, [&](CAnnotationList& list) {
        return list.CreateDistanceAnnotation(a.x, a.y, b.x, b.y);
    });
    if (!item)
        return;
    // The head size follows the label height and is cut to a whole number: a label 12 high gives
    // 14.4 and so 14.
    if (item->GetPointCount() == 2)
        item->UpdateArrowHead(int(MeasureAnnotationText(*item).height() * 1.2));
    SelectAnnotation(scope, frame, item);
}

void CDicomAnnotation::AddAngleAnnotation(FrameScope scope, const CAnnotationItem& templateItem)
{
    ForRangeOrCurrent(scope == FrameScope::FrameRange, [&](CDicomFrame* frame) { AddAngleAnnotationToFrame(scope, frame, templateItem); });
}

void CDicomAnnotation::AddAngleAnnotationToFrame(FrameScope scope, CDicomFrame* frame, const CAnnotationItem& templateItem)
{
    if (!frame)
        return;
    const AnnotationPoint a = PointOf(templateItem, 0), b = PointOf(templateItem, 1), c = PointOf(templateItem, 2);
    CAnnotationItem* item = AddCopy(*frame, templateItem, [&](CAnnotationList& list) {
        return list.CreateAngleAnnotation(a.x, a.y, b.x, b.y, c.x, c.y);
    });
    if (!item)
        return;
    item->m_TextBox = LabelBox(*item);
    SelectAnnotation(scope, frame, item);
}

void CDicomAnnotation::SelectAnnotation(FrameScope scope, CDicomFrame* frame, CAnnotationItem* item)
{
    if (frame)
        frame->m_Annotations.Select(item);
    // Other frames are touched only if the item carries the flag after the step above; a null item
    // leaves their flags as they were.
    if (item && item->m_bSelected) {
        const bool range = scope == FrameScope::FrameRange;
        // The range is walked for either scope. When the scope is not the range, this pass only
        // clears flags.
        for (int i = GetRangeFirst(); i <= GetRangeLast(); ++i) {
            CDicomFrame* other = GetFrame(i);
            if (!other)
                continue;
            for (const auto& candidate : other->m_Annotations.m_Items) {
                if (candidate.get() == item)
                    continue;
                // Group 0 means no group. A grouped candidate is matched by group alone, an
                // ungrouped one by id. For an item with group 7 and id 3, a candidate with group 7
                // and id 9 matches, and so does an ungrouped one with id 3, but one with group 8
                // and id 3 does not.
                const bool sameGroup = candidate->m_nGroupId != 0 && candidate->m_nGroupId == item->m_nGroupId;
                const bool sameId = candidate->m_nGroupId == 0 && candidate->m_nId == item->m_nId;
                candidate->m_bSelected = range && (sameGroup || sameId);
            }
        }
    }
    m_pSelectedAnnotation = item;
    m_nSelectedId = item ? item->m_nId : 0;
}

void CDicomAnnotation::ModifySelectedAnnotations(FrameScope scope, const CAnnotationItem& templateItem)
{
    // Measured once before any item changes, so the selected items on all visited frames get the
    // same label size.
    const QSize label = MeasureAnnotationText(templateItem);
    ForRangeOrCurrent(scope == FrameScope::FrameRange, [&](CDicomFrame* frame) {
        if (frame)
            frame->m_Annotations.ModifySelected(templateItem, label.width(), label.height());
    });
}

void CDicomAnnotation::DeleteAnnotation(FrameScope scope, int32_t id)
{
    ForRangeOrCurrent(scope == FrameScope::FrameRange, [&](CDicomFrame* frame) {
        if (frame)
            frame->m_Annotations.DeleteById(id);
    });
    // DeleteById moves the selected flags within each list but does not know the pointer kept
    // here. It is cleared only if its item is gone; a selected item that survived stays the
    // selected annotation.
    if (!GetSelectedAnnotation())
        ClearSelectedAnnotation();
}

CAnnotationItem* CDicomAnnotation::GetSelectedAnnotation() const
{
    if (!m_pSelectedAnnotation)
        return nullptr;
    // All frames are searched, not just the range, so the selection outlives a change of range or
    // current frame.
    for (int i = 0; i < GetFrameCount(); ++i) {
        const CDicomFrame* frame = GetFrame(i);
        if (!frame)
            continue;
        // The stored pointer is only compared, not followed, since its item may already be
        // deleted. The id is read from the live item and rules out a new item with another id that
        // was allocated at the old address.
        for (const auto& item : frame->m_Annotations.m_Items)
            if (item.get() == m_pSelectedAnnotation && item->m_nId == m_nSelectedId)
                return m_pSelectedAnnotation;
    }
    return nullptr;
}

void CDicomAnnotation::ClearSelectedAnnotation()
{
    m_pSelectedAnnotation = nullptr;
    m_nSelectedId = 0;
}
