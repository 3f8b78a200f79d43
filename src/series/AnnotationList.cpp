/*
 * Keeps one frame's annotation items on the heap and hands out plain pointers that stay good until
 * the item is erased or the list is cleared. The creating methods all go through AppendNew, which
 * sets kind and bounds, and then add label and points. Lookups walk the list from the front, so
 * where items overlap the earlier one wins. Selection is a flag on each item, which Select
 * rewrites for the whole list and ModifySelected reads.
 */
#include "series/AnnotationList.h"

#include "series/AnnotationOptions.h"

#include <algorithm>

namespace {

constexpr uint32_t kPureGreen = 0x00FF00;

} // namespace

void CAnnotationList::SetFrameSize(int32_t width, int32_t height)
{
    // One shrinking side is enough: going from 512 x 512 to 600 x 400 empties the list although
    // the width grew. The test needs the old size, so it comes before the assignments.
    if (width < m_nFrameWidth || height < m_nFrameHeight)
        Clear();
    m_nFrameWidth = width;
    m_nFrameHeight = height;
    for (const auto& item : m_Items)
        item->m_Bounds = {0, 0, width, height};
}

void CAnnotationList::Clear()
{
    m_Items.clear();
}

CAnnotationItem* CAnnotationList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_Items[index].get() : nullptr;
}

CAnnotationItem* CAnnotationList::AppendNew(int32_t kind)
{
    auto item = std::make_unique<CAnnotationItem>();
    item->InitDefault(kind);
    item->m_Bounds = {0, 0, m_nFrameWidth, m_nFrameHeight};
    m_Items.push_back(std::move(item));
    // The move left the local pointer empty, so the item is read back from the list.
    return m_Items.back().get();
}

CAnnotationItem* CAnnotationList::CreateTextAnnotation(const QString& text)
{
    CAnnotationItem* item = AppendNew(CAnnotationItem::kText);
    item->SetText(text);
    item->SetFont(g_AnnotationOptions.annotationFace, 0, kPureGreen);
    return item;
}

CAnnotationItem* CAnnotationList::CreateArrowAnnotation(int x0, int y0, int x1, int y1)
{
    CAnnotationItem* item = AppendNew(CAnnotationItem::kArrow);
    item->SetPoint(0, x0, y0);
    item->SetPoint(1, x1, y1);
    return item;
}

CAnnotationItem* CAnnotationList::CreateDistanceAnnotation(int x0, int y0, int x1, int y1)
{
    CAnnotationItem* item = AppendNew(CAnnotationItem::kDistance);
    // The label first, so that the head points are sized for it.
    item->SetText(QString::asprintf("%.2f", ComputePixelDistance(x0, y0, x1, y1)));
    item->SetPoint(0, x0, y0);
    item->SetPoint(1, x1, y1);
    return item;
}

CAnnotationItem* CAnnotationList::CreateAngleAnnotation(int x0, int y0, int x1, int y1, int x2, int y2)
{
    CAnnotationItem* item = AppendNew(CAnnotationItem::kAngle);
    item->SetPoint(0, x0, y0);
    item->SetPoint(1, x1, y1);
    item->SetPoint(2, x2, y2);
    return item;
}

CAnnotationItem* CAnnotationList::FindItemAt(int x, int y) const
{
    for (const auto& item : m_Items)
        if (item->HitTest(x, y))
            return item.get();
    return nullptr;
}

int32_t CAnnotationList::FindItemKindAt(int x, int y) const
{
    const CAnnotationItem* item = FindItemAt(x, y);
    return item ? item->m_nKind : 0;
}

void CAnnotationList::DeleteById(int32_t id)
{
    std::erase_if(m_Items, [id](const auto& item) { return item->m_nId == id; });
    // This runs even when no item had the id, so the selection moves to the last item in that case
    // too.
    Select(m_Items.empty() ? nullptr : m_Items.back().get());
}

void CAnnotationList::ModifySelected(const CAnnotationItem& templateItem, int labelWidth, int labelHeight)
{
    for (const auto& item : m_Items) {
        if (!item->m_bSelected)
            continue;
        // The template may itself be a selected item of this list; it then keeps its values and
        // only its text box and head are renewed.
        if (item.get() != &templateItem) {
            item->Assign(templateItem);
            item->m_nId = templateItem.m_nId;
            item->m_nSecondaryId = templateItem.m_nSecondaryId;
        }
        item->m_TextBox = {0, 0, labelWidth, labelHeight};
        item->UpdateArrowHead(static_cast<int>(labelHeight * CAnnotationItem::kHeadSizePerLabelHeight));
    }
}

int CAnnotationList::Select(const CAnnotationItem* selected)
{
    // The address decides, not the id, so null or an item of another list deselects everything
    // here.
    for (const auto& item : m_Items)
        item->m_bSelected = item.get() == selected;
    return GetCount();
}
