#pragma once
// The annotation commands of the image views: add, restyle, select and delete items on the
// current frame or on every frame of the apply-to-range. They reach frames only through the
// six frame operations below, so they work on anything that provides them (the series).
#include "series/FrameScope.h"

#include <cstdint>

class CAnnotationItem;
class CDicomFrame;

class CDicomAnnotation {
public:
    // Display index to frame (null out of range), and the frames the commands act on.
    virtual CDicomFrame* GetFrame(int index) const = 0;
    virtual CDicomFrame* GetCurrentFrame() const = 0;
    virtual int GetFrameCount() const = 0;
    virtual int GetCurrentIndex() const = 0;
    virtual int GetRangeFirst() const = 0;
    virtual int GetRangeLast() const = 0;

    // The first item with the id in the current frame's list, or null.
    CAnnotationItem* FindAnnotation(int32_t id) const;

    // Each receiving frame gets its own item: a copy of the template with the template's ids,
    // so that selection and deletion by id reach the same annotation on every frame.
    void AddTextAnnotation(FrameScope scope, const CAnnotationItem& templateItem, bool allFrames);
    void AddTextAnnotationToFrame(FrameScope scope, CDicomFrame* frame, const CAnnotationItem& templateItem);
    void AddArrowAnnotation(FrameScope scope, const CAnnotationItem& templateItem);
    void AddArrowAnnotationToFrame(FrameScope scope, CDicomFrame* frame, const CAnnotationItem& templateItem);
    void AddDistanceAnnotation(FrameScope scope, const CAnnotationItem& templateItem);
    void AddDistanceAnnotationToFrame(FrameScope scope, CDicomFrame* frame, const CAnnotationItem& templateItem);
    void AddAngleAnnotation(FrameScope scope, const CAnnotationItem& templateItem);
    void AddAngleAnnotationToFrame(FrameScope scope, CDicomFrame* frame, const CAnnotationItem& templateItem);

    // The item becomes the only selected one of its frame; with annotations applied to the
    // range (the scope), the items of the same group (or, without group, the same id) on the range's frames
    // are selected with it, every other item deselected. The item (null too) becomes the
    // selected annotation.
    void SelectAnnotation(FrameScope scope, CDicomFrame* frame, CAnnotationItem* item);
    void ModifySelectedAnnotations(FrameScope scope, const CAnnotationItem& templateItem);
    void DeleteAnnotation(FrameScope scope, int32_t id);

    // The selected annotation while it still lives in a frame of this series, else null: an
    // item deleted on any path (by id, by a frame that shrank, by clearing the series) is never
    // handed out again.
    CAnnotationItem* GetSelectedAnnotation() const;
    void ClearSelectedAnnotation();

protected:
    CDicomAnnotation() = default;
    ~CDicomAnnotation() = default;

private:
    template <typename Action>
    void ForRangeOrCurrent(bool range, Action action);

    CAnnotationItem* m_pSelectedAnnotation = nullptr;  // not owned
    int32_t m_nSelectedId = 0;
};
