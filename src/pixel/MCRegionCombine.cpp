// Combining a region with a new shape: add, intersect and subtract.
#include "pixel/MCRegion.h"
#include "pixel/MCRegionMask.h"

#include <algorithm>
#include <utility>

namespace {

using region_mask::kOutside;
using region_mask::kInside;
using region_mask::kBoundary;

} // namespace

// ---------------------------------------------------------------------------------------------
// Mask primitives: both masks are made 0/255 first, then the shape is merged inside the rectangle

namespace {

// The reset of boundary bytes covers the whole of both masks, not just the rectangle. TraceInto
// collects only kInside cells, so a kBoundary byte left elsewhere by the last trace would go
// missing from the new point list. The merge itself stays within the rectangle. Both buffers are
// changed, and both must hold width x height bytes.
template <typename Merge>
void MergeMasks(uint8_t* r, uint8_t* s, int32_t width, int32_t height, const RegionRect& rect, Merge merge)
{
    if (!r || !s)
        return;
    const int64_t cells = int64_t(width) * height;
    for (int64_t i = 0; i < cells; ++i) {
        if (r[i] == kBoundary)
            r[i] = kInside;
        if (s[i] == kBoundary)
            s[i] = kInside;
    }
    const int32_t left = std::max(rect.left, 0), right = std::min(rect.right, width - 1);
    const int32_t top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height - 1);
    for (int32_t y = top; y <= bottom; ++y) {
        const size_t row = size_t(y) * size_t(width);
        for (int32_t x = left; x <= right; ++x)
            merge(r[row + size_t(x)], s[row + size_t(x)]);
    }
}

} // namespace

void MCRegion::UnionMask(uint8_t* r, uint8_t* s, const RegionRect& rect) const
{
    MergeMasks(r, s, m_nWidth, m_nHeight, rect, [](uint8_t& rv, uint8_t sv) {
        if (sv == kInside)
            rv = kInside;
    });
}

void MCRegion::SubtractMask(uint8_t* r, uint8_t* s, const RegionRect& rect) const
{
    MergeMasks(r, s, m_nWidth, m_nHeight, rect, [](uint8_t& rv, uint8_t sv) {
        if (sv == kInside)
            rv = kOutside;
    });
}

// Region cells outside the rectangle are left alone, not cleared; a caller that wants a true
// intersection passes the whole image.
void MCRegion::IntersectMask(uint8_t* r, uint8_t* s, const RegionRect& rect) const
{
    MergeMasks(r, s, m_nWidth, m_nHeight, rect, [](uint8_t& rv, uint8_t sv) {
        rv = sv == kInside && rv == kInside ? kInside : kOutside;
    });
}

// ---------------------------------------------------------------------------------------------
// The common frame of the eighteen combinations

void MCRegion::ApplyCombination(Combine how, ShapeMask& shape)
{
    m_Bounds = shape.box;
    if (m_pMask) {
        uint8_t* r = m_pMask.get();
        switch (how) {
        case Combine::Add:
            UnionMask(r, shape.mask.get(), shape.box);
            break;
        case Combine::Subtract:
            SubtractMask(r, shape.mask.get(), shape.box);
            break;
        case Combine::Intersect:
            // Over the whole image, so selected cells outside the shape's box go too.
            IntersectMask(r, shape.mask.get(), WholeImage());
            break;
        }
        shape.mask.reset();
        // Adding can bury old boundary cells inside the union, and subtracting can expose inner
        // ones, so the boundary is traced anew over the whole image.
        TraceInto(r, m_Points, WholeImage());
        ComputeBounds(r);
    } else if (how == Combine::Add) {
        // A clear region stands for the whole image; adding to it gives just the shape.
        m_pMask = std::move(shape.mask);
        // The shape arrives traced, with points matching its mask, so both move over together
        // without another trace.
        m_Points = std::move(shape.points);
    }
    // If the merge leaves no cell, Finish clears the region. Subtracting a shape that covers the
    // selection thus ends in a region without a mask, which reads as the whole image, not as an
    // empty one.
    Finish();
}

template <typename Build>
bool MCRegion::RunCombination(Combine how, Build build)
{
    // The refusal comes before build because building can have side effects: PickWithWand records
    // the anchor. A refused call leaves that as it was.
    if (how != Combine::Add && IsWholeOrClear())
        return false;
    ShapeMask shape;
    if (build(shape))
        ApplyCombination(how, shape);
    // Tells that the combination was not refused, not that it changed anything: a failed build,
    // such as one that got no mask buffer, also gives true and leaves the mask and points alone.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Closed outline

void MCRegion::AddOutline(MCRegion& outline)
{
    RunCombination(Combine::Add, [&](ShapeMask& s) { return BuildOutlineShape(outline, s); });
}

bool MCRegion::IntersectOutline(MCRegion& outline)
{
    return RunCombination(Combine::Intersect, [&](ShapeMask& s) { return BuildOutlineShape(outline, s); });
}

bool MCRegion::SubtractOutline(MCRegion& outline)
{
    return RunCombination(Combine::Subtract, [&](ShapeMask& s) { return BuildOutlineShape(outline, s); });
}

// ---------------------------------------------------------------------------------------------
// Rectangle

void MCRegion::AddRect(RegionRect& rect)
{
    // A click without a drag while adding deselects: the whole image again.
    if (rect.right == rect.left || rect.bottom == rect.top) {
        // One equal pair is enough: left 5, right 5, top 0, bottom 9 clears too, although
        // inclusive limits would make it a column of ten cells. IntersectRect and SubtractRect
        // have no such test.
        Clear();
        return;
    }
    RunCombination(Combine::Add, [&](ShapeMask& s) { return BuildRectShape(rect, s); });
}

bool MCRegion::IntersectRect(RegionRect& rect)
{
    return RunCombination(Combine::Intersect, [&](ShapeMask& s) { return BuildRectShape(rect, s); });
}

bool MCRegion::SubtractRect(RegionRect& rect)
{
    return RunCombination(Combine::Subtract, [&](ShapeMask& s) { return BuildRectShape(rect, s); });
}

// ---------------------------------------------------------------------------------------------
// Disc

void MCRegion::AddCircle(int cx, int cy, int r)
{
    RunCombination(Combine::Add, [&](ShapeMask& s) { return BuildDiscShape(cx, cy, r, s); });
}

bool MCRegion::IntersectCircle(int cx, int cy, int r)
{
    return RunCombination(Combine::Intersect, [&](ShapeMask& s) { return BuildDiscShape(cx, cy, r, s); });
}

bool MCRegion::SubtractCircle(int cx, int cy, int r)
{
    return RunCombination(Combine::Subtract, [&](ShapeMask& s) { return BuildDiscShape(cx, cy, r, s); });
}

// ---------------------------------------------------------------------------------------------
// Ellipse: combined ellipses measure their semi-axes one pixel short

void MCRegion::AddEllipse(int cx, int cy, int rx, int ry)
{
    // The three ellipse calls pass the same shrink of 1, so adding and then subtracting one
    // ellipse covers the same cells.
    RunCombination(Combine::Add, [&](ShapeMask& s) { return BuildEllipseShape(cx, cy, rx, ry, 1, s); });
}

bool MCRegion::IntersectEllipse(int cx, int cy, int rx, int ry)
{
    return RunCombination(Combine::Intersect, [&](ShapeMask& s) { return BuildEllipseShape(cx, cy, rx, ry, 1, s); });
}

bool MCRegion::SubtractEllipse(int cx, int cy, int rx, int ry)
{
    return RunCombination(Combine::Subtract, [&](ShapeMask& s) { return BuildEllipseShape(cx, cy, rx, ry, 1, s); });
}

// ---------------------------------------------------------------------------------------------
// Magic wand: the growth records its seed as the region's pick anchor

void MCRegion::AddMagicWand(const uint8_t* toleranceMask, int x, int y)
{
    // PickWithWand clamps the seed and records the clamped one: on a grid 10 wide, x = 12 becomes
    // 9. The anchor is set before the growth, so it stays even when no mask buffer can be had.
    RunCombination(Combine::Add, [&](ShapeMask& s) { return PickWithWand(toleranceMask, x, y, s); });
}

bool MCRegion::IntersectMagicWand(const uint8_t* toleranceMask, int x, int y)
{
    return RunCombination(Combine::Intersect, [&](ShapeMask& s) { return PickWithWand(toleranceMask, x, y, s); });
}

bool MCRegion::SubtractMagicWand(const uint8_t* toleranceMask, int x, int y)
{
    return RunCombination(Combine::Subtract, [&](ShapeMask& s) { return PickWithWand(toleranceMask, x, y, s); });
}

// ---------------------------------------------------------------------------------------------
// Colour picker

void MCRegion::AddColorPicker(const uint8_t* toleranceMask)
{
    // Selects nonzero cells wherever they lie, with no seed and no need to be connected, unlike
    // the wand.
    RunCombination(Combine::Add, [&](ShapeMask& s) { return BuildPickerShape(toleranceMask, s); });
}

bool MCRegion::IntersectColorPicker(const uint8_t* toleranceMask)
{
    // A tolerance mask of zeros matches nothing, so the intersection empties the region and Finish
    // clears it; a null one fails the build and changes nothing. Both return true unless the
    // region was refused at the start.
    return RunCombination(Combine::Intersect, [&](ShapeMask& s) { return BuildPickerShape(toleranceMask, s); });
}

bool MCRegion::SubtractColorPicker(const uint8_t* toleranceMask)
{
    return RunCombination(Combine::Subtract, [&](ShapeMask& s) { return BuildPickerShape(toleranceMask, s); });
}
