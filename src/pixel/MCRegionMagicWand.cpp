// The magic-wand growth from a seed pixel and the colour picker, both working on a copy of a
// tolerance mask that the image built (255 where a pixel is close to the picked value).
#include "pixel/MCRegion.h"
#include "pixel/MCRegionMask.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using region_mask::kOutside;
using region_mask::kInside;
using region_mask::kBoundary;
using region_mask::kMark;
using region_mask::Sign;

// The cells of the rasterised line from a to b, both ends included, start first. The minor
// step is computed in single precision and rounded in double, which fixes which of two equally
// near cells a ray passes. visit returns false to stop the walk.
template <typename Visit>
void WalkDigitalLine(RegionPoint a, RegionPoint b, Visit visit)
{
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    if (dx == 0 && dy == 0) {
        visit(a.x, a.y);
        return;
    }
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int sx = Sign(dx), sy = Sign(dy);
    if (ady < adx) {
        const float slope = float(ady) / float(adx);
        for (int64_t i = 0; i <= adx; ++i) {
            const float p = float(i) * slope;
            const int64_t k = int64_t(double(p) + 0.5);
            if (k > ady)
                return;
            if (!visit(int32_t(a.x + i * sx), int32_t(a.y + k * sy)))
                return;
        }
    } else {
        // A vertical line has an infinite slope: the minor offset stays 0.
        const float slope = adx ? float(ady) / float(adx) : 0.0f;
        for (int64_t i = 0; i <= ady; ++i) {
            const int64_t k = adx ? int64_t(double(float(i) / slope) + 0.5) : 0;
            if (k > adx)
                return;
            if (!visit(int32_t(a.x + k * sx), int32_t(a.y + i * sy)))
                return;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Growth

void MCRegion::CastRay(uint8_t* mask, RegionPoint from, RegionPoint to) const
{
    const size_t w = size_t(m_nWidth);
    WalkDigitalLine(from, to, [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
            return false;
        uint8_t& cell = mask[size_t(y) * w + size_t(x)];
        if (cell == kOutside)
            return false;
        cell = kMark;
        return true;
    });
}

void MCRegion::CastRaysFromPoint(uint8_t* mask, int x, int y) const
{
    if (!mask || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    const RegionPoint seed{x, y};
    const int32_t right = m_nWidth - 1, bottom = m_nHeight - 1;
    for (int32_t cx = 0; cx <= right; ++cx)
        CastRay(mask, seed, {cx, 0});
    for (int32_t cy = 0; cy <= bottom; ++cy)
        CastRay(mask, seed, {right, cy});
    for (int32_t cx = right; cx >= 0; --cx)
        CastRay(mask, seed, {cx, bottom});
    for (int32_t cy = bottom; cy >= 0; --cy)
        CastRay(mask, seed, {0, cy});
}

void MCRegion::FillFromSeed(uint8_t* mask, int x, int y) const
{
    if (!mask || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    const int32_t w = m_nWidth, h = m_nHeight;
    auto row = [&](int32_t r) { return mask + size_t(r) * size_t(w); };

    CastRaysFromPoint(mask, x, y);
    for (;;) {
        // Sweeps in place, so a mark travels as far as each direction allows in one pass.
        for (int32_t r = 1; r < h; ++r) {
            uint8_t* c = row(r);
            const uint8_t* up = row(r - 1);
            for (int32_t i = 1; i < w; ++i)
                if (c[i] == kInside && (up[i] == kMark || up[i - 1] == kMark || c[i - 1] == kMark))
                    c[i] = kMark;
            for (int32_t i = w - 2; i >= 0; --i)
                if (c[i] == kInside && (up[i] == kMark || up[i + 1] == kMark || c[i + 1] == kMark))
                    c[i] = kMark;
        }
        for (int32_t r = h - 2; r >= 0; --r) {
            uint8_t* c = row(r);
            const uint8_t* down = row(r + 1);
            for (int32_t i = 1; i < w; ++i)
                if (c[i] == kInside && (c[i - 1] == kMark || down[i - 1] == kMark || down[i] == kMark))
                    c[i] = kMark;
            for (int32_t i = w - 2; i >= 0; --i)
                if (c[i] == kInside && (c[i + 1] == kMark || down[i + 1] == kMark || down[i] == kMark))
                    c[i] = kMark;
        }
        if (h < 3)
            break;
        // Cells the sweeps could not reach but that touch the grown part start rays of their own.
        bool restarted = false;
        for (int32_t r = 1; r <= h - 2; ++r)
            for (int32_t i = 1; i <= w - 2; ++i) {
                const uint8_t* c = row(r);
                if (c[i] == kInside && (row(r - 1)[i] == kMark || c[i - 1] == kMark || c[i + 1] == kMark
                                        || row(r + 1)[i] == kMark)) {
                    CastRaysFromPoint(mask, i, r);
                    restarted = true;
                }
            }
        if (!restarted)
            break;
    }

    const int64_t cells = GetCellCount();
    for (int64_t i = 0; i < cells; ++i)
        if (mask[i] == kInside)
            mask[i] = kOutside;
    for (int32_t r = 1; r <= h - 2; ++r) {
        uint8_t* c = row(r);
        for (int32_t i = 1; i <= w - 2; ++i)
            if (c[i] == kMark && (row(r - 1)[i] == kOutside || c[i - 1] == kOutside || c[i + 1] == kOutside
                                  || row(r + 1)[i] == kOutside))
                c[i] = kBoundary;
    }
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* c = row(r);
        if (c[0] == kMark)
            c[0] = kBoundary;
        if (c[w - 1] == kMark)
            c[w - 1] = kBoundary;
    }
    for (int32_t i = 0; i < w; ++i) {
        if (row(0)[i] == kMark)
            row(0)[i] = kBoundary;
        if (row(h - 1)[i] == kMark)
            row(h - 1)[i] = kBoundary;
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes from a tolerance mask

void MCRegion::CopyToleranceMask(const uint8_t* toleranceMask, uint8_t* mask) const
{
    // Any stray value in the caller's mask would read as a mark of the growth: take it as 0/255.
    const int64_t cells = GetCellCount();
    for (int64_t i = 0; i < cells; ++i)
        mask[i] = toleranceMask[i] ? kInside : kOutside;
}

bool MCRegion::BuildWandShape(const uint8_t* toleranceMask, int x, int y, ShapeMask& shape) const
{
    shape.mask = NewMask();
    if (!toleranceMask || !shape.mask)
        return false;
    uint8_t* s = shape.mask.get();
    CopyToleranceMask(toleranceMask, s);
    FillFromSeed(s, x, y);
    if (BoundaryBox(s, shape.box)) {
        ListBoundaryCells(s, shape.box, shape.points);
        // What the growth did not reach goes; its marked cells become the inside.
        const int64_t cells = GetCellCount();
        for (int64_t i = 0; i < cells; ++i) {
            if (s[i] == kInside)
                s[i] = kOutside;
            else if (s[i] == kMark)
                s[i] = kInside;
        }
    }
    return true;
}

bool MCRegion::PickWithWand(const uint8_t* toleranceMask, int x, int y, ShapeMask& shape)
{
    if (!toleranceMask || m_nWidth <= 0 || m_nHeight <= 0)
        return false;
    // A seed beyond the grid is taken to its last column or row; one before it to the first.
    x = std::max(0, std::min(x, m_nWidth - 1));
    y = std::max(0, std::min(y, m_nHeight - 1));
    SetAnchor(x, y);
    return BuildWandShape(toleranceMask, x, y, shape);
}

bool MCRegion::BuildPickerShape(const uint8_t* toleranceMask, ShapeMask& shape) const
{
    shape.mask = NewMask();
    if (!toleranceMask || !shape.mask)
        return false;
    CopyToleranceMask(toleranceMask, shape.mask.get());
    TraceInto(shape.mask.get(), shape.points, WholeImage());
    BoundaryBox(shape.mask.get(), shape.box);
    return true;
}

void MCRegion::NewMagicWand(const uint8_t* toleranceMask, int x, int y)
{
    if (!toleranceMask)
        return;
    Clear();
    ShapeMask shape;
    if (PickWithWand(toleranceMask, x, y, shape))
        Replace(shape);
}

void MCRegion::NewColorPicker(const uint8_t* toleranceMask)
{
    if (!toleranceMask)
        return;
    Clear();
    ShapeMask shape;
    if (BuildPickerShape(toleranceMask, shape))
        Replace(shape);
}
