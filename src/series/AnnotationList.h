#pragma once
// The annotation items of one frame, in drawing order, with the frame's size, which every item
// takes as its bounds.
#include "series/AnnotationItem.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CAnnotationList {
public:
    CAnnotationList() = default;
    CAnnotationList(const CAnnotationList&) = delete;
    CAnnotationList& operator=(const CAnnotationList&) = delete;
    ~CAnnotationList() = default;

    // A frame that shrinks in either direction loses every item; the items left take the new
    // size as their bounds.
    void SetFrameSize(int32_t width, int32_t height);
    void Clear();

    // New items, appended; each returns the item (the list keeps it).
    // A text: the label in the annotation face with the SetFont defaults, pure green.
    CAnnotationItem* CreateTextAnnotation(const QString& text);
    CAnnotationItem* CreateArrowAnnotation(int x0, int y0, int x1, int y1);
    // A distance labelled with its pixel distance ("%.2f").
    CAnnotationItem* CreateDistanceAnnotation(int x0, int y0, int x1, int y1);
    // An angle at (x0, y0) between the other two points, labelled by SetPoint.
    CAnnotationItem* CreateAngleAnnotation(int x0, int y0, int x1, int y1, int x2, int y2);

    // The first item in list order that a click at (x, y) touches, or null; its kind (0: none).
    CAnnotationItem* FindItemAt(int x, int y) const;
    int32_t FindItemKindAt(int x, int y) const;
    // Deletes the items with the id; the last item left becomes the only selected one.
    void DeleteById(int32_t id);
    // Every selected item becomes a copy of the template (its ids and its text box of the label
    // size); arrows and distances get head points for the label height.
    void ModifySelected(const CAnnotationItem& templateItem, int labelWidth, int labelHeight);
    // The item becomes the only selected one; returns the number of items.
    int Select(const CAnnotationItem* item);

    int GetCount() const { return static_cast<int>(m_Items.size()); }
    CAnnotationItem* GetAt(int index) const;

    std::vector<std::unique_ptr<CAnnotationItem>> m_Items;
    int32_t m_nFrameWidth = 0;
    int32_t m_nFrameHeight = 0;

private:
    CAnnotationItem* AppendNew(int32_t kind);
};
