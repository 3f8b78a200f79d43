/*
 * Keeps a selection as a byte mask, a list of boundary points, a bounding rectangle and a count of
 * selected cells, which must agree. TraceInto turns edge cells of a mask into kBoundary and lists
 * them; Finish then derives the bounds from those cells and the count from the bounds. Finish
 * falls back to Clear when nothing is counted, and a region without points and mask answers as the
 * whole image. Scale runs the same trace and finish over a resampled mask. Rectangle limits are
 * inclusive, so the last column is m_nWidth - 1.
 */
#include "pixel/MCRegion.h"
#include "pixel/MCRegionMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

using region_mask::kOutside;
using region_mask::kInside;
using region_mask::kBoundary;

bool IsSelected(uint8_t v) { return v == kInside || v == kBoundary; }

} // namespace

MCRegion::MCRegion() = default;

MCRegion::MCRegion(int width, int height)
{
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    m_Bounds = WholeImage();
}

MCRegion::MCRegion(const MCRegion& other)
{
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_Bounds = other.m_Bounds;
    m_Points = other.m_Points;
    m_nPixelCount = other.m_nPixelCount;
    if (other.m_pMask) {
        m_pMask = NewMask();
        if (m_pMask) {
            std::memcpy(m_pMask.get(), other.m_pMask.get(), size_t(GetCellCount()));
        } else {
            // No memory for the copy: it stays clear rather than half made.
            m_Points.clear();
            m_nPixelCount = 0;
        }
    }
    std::memcpy(m_OutlineColor, other.m_OutlineColor, sizeof m_OutlineColor);
    m_dScale = other.m_dScale;
    m_ptAnchor = other.m_ptAnchor;
}

MCRegion& MCRegion::operator=(const MCRegion& other)
{
    if (this != &other) {
        // The copy is built completely before anything here changes, so an exception while copying
        // the points leaves this region as it was.
        MCRegion copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// A moved-from region loses its points and mask but still holds its size and pixel count, so Reset
// it before using it again.
MCRegion::MCRegion(MCRegion&& other) noexcept = default;
MCRegion& MCRegion::operator=(MCRegion&& other) noexcept = default;
MCRegion::~MCRegion() = default;

std::unique_ptr<MCRegion> MCRegion::Clone() const
{
    auto copy = std::make_unique<MCRegion>(*this);
    copy->SetOutlineColor(0, 0, 0);
    copy->ClearHistory();
    return copy;
}

void MCRegion::Reset(int width, int height)
{
    Clear();
    ClearHistory();
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    m_Bounds = WholeImage();
}

void MCRegion::Clear()
{
    ClearPoints();
    m_pMask.reset();
    m_nPixelCount = 0;
    m_dScale = 1.0;
}

void MCRegion::ClearPoints()
{
    m_Points.clear();
    m_Points.shrink_to_fit();
    SetOutlineColor(0, 0, 0);
}

bool MCRegion::Contains(int x, int y) const
{
    if (m_pMask) {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
            return false;
        return IsSelected(m_pMask[size_t(y) * size_t(m_nWidth) + size_t(x)]);
    }
    // Without a mask the coordinates are not checked, so a clear region contains even (-5, -5).
    return m_Points.empty() || m_nPixelCount == GetCellCount();
}

bool MCRegion::IsWholeOrClear() const
{
    return m_Points.empty() || m_nPixelCount == GetCellCount();
}

void MCRegion::SetOutlineColor(uint8_t red, uint8_t green, uint8_t blue)
{
    m_OutlineColor[0] = red;
    m_OutlineColor[1] = green;
    m_OutlineColor[2] = blue;
    m_OutlineColor[3] = 0;
}

uint32_t MCRegion::GetOutlineColorRef() const
{
    // Red lands in the low byte: 0x12, 0x34, 0x56 gives 0x00563412.
    return uint32_t(m_OutlineColor[0]) | uint32_t(m_OutlineColor[1]) << 8 | uint32_t(m_OutlineColor[2]) << 16;
}

// ---------------------------------------------------------------------------------------------
// Mask primitives

std::unique_ptr<uint8_t[]> MCRegion::NewMask() const
{
    const int64_t cells = GetCellCount();
    if (cells <= 0)
        return nullptr;
    // The trailing parentheses zero the cells; nothrow turns a failed allocation into null, which
    // callers must test.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(cells)]());
}

void MCRegion::ClampRect(RegionRect& rect) const
{
    if (rect.right < rect.left)
        std::swap(rect.left, rect.right);
    if (rect.bottom < rect.top)
        std::swap(rect.top, rect.bottom);
    // Written without std::clamp: an empty grid gives an upper limit below the lower one.
    auto clamp = [](int32_t v, int32_t hi) { return std::max<int32_t>(0, std::min(v, hi)); };
    // A rectangle wholly beyond the grid collapses onto its edge instead of vanishing: with width
    // 10, left 12 and right 15 both become 9.
    rect.left = clamp(rect.left, m_nWidth - 1);
    rect.right = clamp(rect.right, m_nWidth - 1);
    rect.top = clamp(rect.top, m_nHeight - 1);
    rect.bottom = clamp(rect.bottom, m_nHeight - 1);
}

bool MCRegion::ClipToGrid(const RegionRect& rect, RegionRect& clipped) const
{
    clipped = {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, m_nWidth - 1),
               std::min(rect.bottom, m_nHeight - 1)};
    // Crossed limits mean no overlap: with width 10, left 12 meets right 9. clipped is written
    // even then, so callers must heed the result.
    return clipped.left <= clipped.right && clipped.top <= clipped.bottom;
}

bool MCRegion::BoundaryBox(const uint8_t* mask, RegionRect& box) const
{
    box = WholeImage();
    if (!mask)
        return false;
    int32_t left = m_nWidth, top = m_nHeight, right = -1, bottom = -1;
    for (int32_t y = 0; y < m_nHeight; ++y) {
        const uint8_t* row = mask + size_t(y) * size_t(m_nWidth);
        for (int32_t x = 0; x < m_nWidth; ++x) {
            if (row[x] != kBoundary)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return false;
    box = {left, top, right, bottom};
    return true;
}

bool MCRegion::ComputeBounds(const uint8_t* mask)
{
    return BoundaryBox(mask, m_Bounds);
}

// Looks only inside m_Bounds, so the bounds must be current: run ComputeBounds first, or selected
// cells outside an old rectangle are missed.
bool MCRegion::CountPixels()
{
    m_nPixelCount = 0;
    if (!m_pMask)
        return false;
    RegionRect rc;
    if (!ClipToGrid(m_Bounds, rc))
        return false;
    for (int32_t y = rc.top; y <= rc.bottom; ++y) {
        const uint8_t* row = m_pMask.get() + size_t(y) * size_t(m_nWidth);
        for (int32_t x = rc.left; x <= rc.right; ++x)
            m_nPixelCount += IsSelected(row[x]);
    }
    return m_nPixelCount != 0;
}

// Undoes the marking of TraceInto within the rectangle. TraceInto picks up kInside cells alone, so
// old boundary bytes must be turned back before a mask is traced again.
void MCRegion::FillBoundary(uint8_t* mask, const RegionRect& rect) const
{
    RegionRect rc;
    if (!mask || !ClipToGrid(rect, rc))
        return;
    for (int32_t y = rc.top; y <= rc.bottom; ++y) {
        uint8_t* row = mask + size_t(y) * size_t(m_nWidth);
        for (int32_t x = rc.left; x <= rc.right; ++x)
            if (row[x] == kBoundary)
                row[x] = kInside;
    }
}

// Marks in place in one pass: a neighbour already turned into kBoundary still differs from
// kOutside, so earlier marks do not affect later tests. A full 3 x 3 rectangle yields 8 points, as
// the centre has no outside neighbour and the edge loops take the rest.
void MCRegion::TraceInto(uint8_t* mask, std::vector<RegionPoint>& points, const RegionRect& rect) const
{
    points.clear();
    RegionRect rc;
    if (!mask || !ClipToGrid(rect, rc))
        return;
    const size_t w = size_t(m_nWidth);
    auto at = [&](int32_t x, int32_t y) -> uint8_t& { return mask[size_t(y) * w + size_t(x)]; };
    auto mark = [&](int32_t x, int32_t y) {
        if (at(x, y) == kInside) {
            at(x, y) = kBoundary;
            points.push_back({x, y});
        }
    };
    // Inner cells first: those that touch an outside 4-neighbour.
    for (int32_t y = rc.top + 1; y <= rc.bottom - 1; ++y)
        for (int32_t x = rc.left + 1; x <= rc.right - 1; ++x)
            if (at(x, y) == kInside && (at(x, y - 1) == kOutside || at(x - 1, y) == kOutside
                                        || at(x + 1, y) == kOutside || at(x, y + 1) == kOutside))
                mark(x, y);
    // Then every selected cell on the rectangle's own edge.
    for (int32_t y = rc.top; y <= rc.bottom; ++y) {
        // Both edge loops visit the corners, and a one-column rectangle visits each cell twice
        // here; mark skips a cell that is no longer kInside, so no point is listed twice.
        mark(rc.left, y);
        mark(rc.right, y);
    }
    for (int32_t x = rc.left; x <= rc.right; ++x) {
        mark(x, rc.top);
        mark(x, rc.bottom);
    }
}

void MCRegion::TraceBoundary(uint8_t* mask, MCRegion& target, const RegionRect& rect) const
{
    TraceInto(mask, target.m_Points, rect);
}

void MCRegion::ListBoundaryCells(const uint8_t* mask, const RegionRect& rect, std::vector<RegionPoint>& points) const
{
    points.clear();
    RegionRect rc;
    if (!mask || !ClipToGrid(rect, rc))
        return;
    for (int32_t y = rc.top; y <= rc.bottom; ++y) {
        const uint8_t* row = mask + size_t(y) * size_t(m_nWidth);
        for (int32_t x = rc.left; x <= rc.right; ++x)
            if (row[x] == kBoundary)
                points.push_back({x, y});
    }
}

void MCRegion::Finish()
{
    // The bounds come first because CountPixels reads them. With no boundary cell they become the
    // whole image, so a region cleared here is left with whole-image bounds.
    ComputeBounds(m_pMask.get());
    if (!CountPixels())
        Clear();
}

// ---------------------------------------------------------------------------------------------
// Resampling for display

void MCRegion::Scale(double s)
{
    if (!m_pMask || s == m_dScale || m_nWidth == 0 || m_nHeight == 0 || m_Points.empty())
        return;
    // Rounds to nearest: width 5 at 0.5 gives trunc(3.0) = 3. The result stays a double until the
    // range test, as converting an out-of-range value to int32_t is undefined.
    const double newWidth = std::trunc(m_nWidth * s + 0.5);
    const double newHeight = std::trunc(m_nHeight * s + 0.5);
    // A factor that leaves no pixel (zero, negative, not a number) or no addressable grid
    // would have nothing to resample into; the region stays as it is.
    constexpr double kMaxSide = std::numeric_limits<int32_t>::max();
    if (!(newWidth >= 1 && newHeight >= 1 && newWidth <= kMaxSide && newHeight <= kMaxSide))
        return;
    const int32_t w2 = int32_t(newWidth), h2 = int32_t(newHeight);
    std::unique_ptr<uint8_t[]> mask(new (std::nothrow) uint8_t[size_t(int64_t(w2) * h2)]);
    if (!mask)
        return;

    std::vector<int32_t> sourceColumn(static_cast<size_t>(w2));
    const double columnStep = double(m_nWidth) / double(w2);
    // Width 4 to 8 has a step of 0.5 and reads columns 0, 1, 1, 2, 2, 3, 3, 3; the cap is needed
    // for the last, which would be 4.
    for (int32_t j = 0; j < w2; ++j)
        sourceColumn[size_t(j)] = int32_t(std::min<double>(std::trunc(j * columnStep + 0.5), m_nWidth - 1));
    const double rowStep = double(m_nHeight) / double(h2);
    for (int32_t i = 0; i < h2; ++i) {
        const int32_t sy = int32_t(std::min<double>(std::trunc(i * rowStep + 0.5), m_nHeight - 1));
        // Boundary and inside cells both become inside, as a filled copy would give.
        const uint8_t* src = m_pMask.get() + size_t(sy) * size_t(m_nWidth);
        uint8_t* dst = mask.get() + size_t(i) * size_t(w2);
        for (int32_t j = 0; j < w2; ++j)
            dst[j] = src[sourceColumn[size_t(j)]] ? kInside : kOutside;
    }

    // Set before Finish, which puts the factor back to 1.0 if it clears the region.
    m_dScale = s;
    m_pMask = std::move(mask);
    m_nWidth = w2;
    m_nHeight = h2;
    TraceInto(m_pMask.get(), m_Points, WholeImage());
    // Shrinking can skip every selected cell: width 4 to 2 reads columns 0 and 2, so a selection
    // in column 1 alone vanishes and Finish clears the region.
    Finish();
}

bool MCRegion::CloneScaled(double s, std::unique_ptr<MCRegion>& out) const
{
    out.reset();
    if (IsWholeOrClear())
        return false;
    out = std::make_unique<MCRegion>(*this);
    // Scale may turn the factor down or fail to get memory; out is then an unscaled copy and the
    // result is still true.
    out->Scale(s);
    return true;
}
