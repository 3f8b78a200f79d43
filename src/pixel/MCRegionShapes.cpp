// The shapes of a region (rectangle, disc, ellipse, closed outline) and the building of
// outline lists by the polygon and free-hand tools.
#include "pixel/MCRegion.h"
#include "pixel/MCRegionMask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

using region_mask::kOutside;
using region_mask::kInside;
using region_mask::kBoundary;
using region_mask::kMark;
using region_mask::Sign;

// How a scan treats the cell it meets.
enum class Ring { Inside, Edge, Beyond };

} // namespace

// Moves the mask and the points out of shape, so the caller must not use them afterwards. Finish
// runs last, when mask, points and bounds already describe the same shape.
void MCRegion::Replace(ShapeMask& shape)
{
    m_pMask = std::move(shape.mask);
    m_Points = std::move(shape.points);
    m_Bounds = shape.box;
    Finish();
}

// ---------------------------------------------------------------------------------------------
// Rectangle

void MCRegion::DrawRect(const RegionRect& rc, uint8_t* mask, std::vector<RegionPoint>& points) const
{
    const size_t w = size_t(m_nWidth);
    // Marks the mask cell and lists the point together, so every cell set to kBoundary here also
    // appears in points.
    auto edge = [&](int32_t x, int32_t y) {
        mask[size_t(y) * w + size_t(x)] = kBoundary;
        points.push_back({x, y});
    };
    // The four walks go right along the top, down, left along the bottom and back up, so the
    // points run round the rectangle in order. Each side includes both its ends, so corners are
    // listed twice: a 3 by 3 rectangle gives 12 points for 8 border cells.
    for (int32_t x = rc.left; x <= rc.right; ++x)
        edge(x, rc.top);
    for (int32_t y = rc.top; y <= rc.bottom; ++y)
        edge(rc.right, y);
    for (int32_t x = rc.right; x >= rc.left; --x)
        edge(x, rc.bottom);
    for (int32_t y = rc.bottom; y >= rc.top; --y)
        edge(rc.left, y);
    // A rectangle squeezed to one row or column has no interior.
    if (rc.right - rc.left < 2)
        return;
    // The second argument of std::fill is exclusive, so the right border keeps kBoundary. With
    // left 2 and right 5, columns 3 and 4 are filled. A rectangle of one or two rows never enters
    // the loop.
    for (int32_t y = rc.top + 1; y < rc.bottom; ++y)
        std::fill(mask + size_t(y) * w + size_t(rc.left) + 1, mask + size_t(y) * w + size_t(rc.right), kInside);
}

// Clamps the caller's rect in place, and shape.box is the clamped one. It returns false only when
// no mask could be had, and shape.points is then still untouched.
bool MCRegion::BuildRectShape(RegionRect& rect, ShapeMask& shape) const
{
    ClampRect(rect);
    shape.mask = NewMask();
    if (!shape.mask)
        return false;
    DrawRect(rect, shape.mask.get(), shape.points);
    shape.box = rect;
    return true;
}

void MCRegion::NewRect(RegionRect& rect)
{
    Clear();
    ClampRect(rect);
    // Tested after clamping, so a rectangle that the clamp squeezes to one row or column is
    // refused too. The region then stays as Clear left it, as it does when building the shape
    // fails.
    if (rect.right == rect.left || rect.bottom == rect.top)
        return;
    ShapeMask shape;
    if (BuildRectShape(rect, shape))
        Replace(shape);
}

// ---------------------------------------------------------------------------------------------
// Disc and ellipse: four scans outward from the centre, each stopping at the first edge cell

template <typename Classify>
void MCRegion::ScanRound(int cx, int cy, int64_t rx, int64_t ry, Classify classify, ShapeMask& shape) const
{
    // The sums are made in 64 bits, so a large centre plus radius cannot overflow int. With cx 10,
    // rx 20 and a width of 100, x0 is 0 instead of -10 and x1 is 30.
    const int64_t x0 = std::max<int64_t>(int64_t(cx) - rx, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(cx) + rx, m_nWidth - 1);
    const int64_t y0 = std::max<int64_t>(int64_t(cy) - ry, 0);
    const int64_t y1 = std::min<int64_t>(int64_t(cy) + ry, m_nHeight - 1);
    // Kept within the grid's reach; an empty box keeps right < left or bottom < top.
    shape.box = {int32_t(std::min<int64_t>(x0, m_nWidth)), int32_t(std::min<int64_t>(y0, m_nHeight)),
                 int32_t(std::max<int64_t>(x1, -1)), int32_t(std::max<int64_t>(y1, -1))};
    if (x0 > x1 || y0 > y1)
        return;

    uint8_t* mask = shape.mask.get();
    const size_t w = size_t(m_nWidth);
    // Returns false when the scan stops. Cells outside the box are passed over, so every scan
    // starts at the box side nearest the centre.
    auto visit = [&](int64_t x, int64_t y) {
        uint8_t& cell = mask[size_t(y) * w + size_t(x)];
        switch (classify(x - cx, y - cy)) {
        case Ring::Inside:
            // An inside cell on a side of the box becomes boundary, which closes the shape along
            // the line where the grid cuts it off. The scan still goes on, because only an Edge
            // cell ends it.
            if (x0 < x && x < x1 && y0 < y && y < y1) {
                cell = kInside;
            } else {
                cell = kBoundary;
                shape.points.push_back({int32_t(x), int32_t(y)});
            }
            return true;
        case Ring::Edge:
            cell = kBoundary;
            shape.points.push_back({int32_t(x), int32_t(y)});
            return false;
        // The cell keeps its value and the scan runs on until the box side ends it.
        case Ring::Beyond:
            break;
        }
        return true;
    };
    auto scanColumn = [&](int64_t x) {
        // Both loops begin at the centre row when it lies in the box, so that cell is visited
        // twice. If the centre is above the box, cy is less than y0, so this loop does nothing and
        // the next one starts at y0.
        for (int64_t y = std::min<int64_t>(cy, y1); y >= y0; --y)
            if (!visit(x, y))
                break;
        for (int64_t y = std::max<int64_t>(cy, y0); y <= y1; ++y)
            if (!visit(x, y))
                break;
    };
    auto scanRow = [&](int64_t y) {
        for (int64_t x = std::min<int64_t>(cx, x1); x >= x0; --x)
            if (!visit(x, y))
                break;
        for (int64_t x = std::max<int64_t>(cx, x0); x <= x1; ++x)
            if (!visit(x, y))
                break;
    };
    // Columns alone would miss edge cells: where the outline is steep, a column stops at its first
    // edge cell and leaves those further out, which the row scans then reach. A cell met by
    // several scans gets the same value each time, since classify depends on its offset alone, but
    // its point is listed again each time.
    for (int64_t x = std::min<int64_t>(cx, x1); x >= x0; --x)
        scanColumn(x);
    for (int64_t x = std::max<int64_t>(cx, x0); x <= x1; ++x)
        scanColumn(x);
    for (int64_t y = std::min<int64_t>(cy, y1); y >= y0; --y)
        scanRow(y);
    for (int64_t y = std::max<int64_t>(cy, y0); y <= y1; ++y)
        scanRow(y);
}

bool MCRegion::BuildDiscShape(int cx, int cy, int r, ShapeMask& shape) const
{
    shape.mask = NewMask();
    if (!shape.mask)
        return false;
    // The distance is rounded to the nearest whole number and compared with r - 1, so the disc
    // reaches r - 1 cells from its centre. For r = 5 the edge value is 4: offset (3,0) is Inside,
    // (3,2) at 3.61 rounds to 4 and is Edge, and (5,0) is Beyond.
    const double edge = double(r) - 1.0;
    auto classify = [edge](int64_t dx, int64_t dy) {
        const double t = std::trunc(std::sqrt(double(dy) * double(dy) + double(dx) * double(dx)) + 0.5);
        return t < edge ? Ring::Inside : t == edge ? Ring::Edge : Ring::Beyond;
    };
    ScanRound(cx, cy, r, r, classify, shape);
    return true;
}

bool MCRegion::BuildEllipseShape(int cx, int cy, int rx, int ry, int axisShrink, ShapeMask& shape) const
{
    shape.mask = NewMask();
    if (!shape.mask)
        return false;
    // axisShrink shortens only the semi-axes used for classifying; the scanned box still comes
    // from rx and ry. NewEllipse passes 0.
    const double ax = double(rx) - axisShrink;
    const double ay = double(ry) - axisShrink;
    if (ax == 0 || ay == 0) {
        // A zero semi-axis gives no finite value below the edge limit: nothing is drawn.
        ScanRound(cx, cy, rx, ry, [](int64_t, int64_t) { return Ring::Beyond; }, shape);
        return true;
    }
    auto classify = [ax, ay](int64_t dx, int64_t dy) {
        // This is the ellipse equation, equal to 1 on the curve, with a thin band up to 1.02 taken
        // as edge. For semi-axes 10 and 5, offset (9,2) gives 0.97 and is Inside, (10,0) gives 1.0
        // and is Edge, and (10,1) gives 1.04 and is Beyond.
        const double v = (double(dy) * double(dy)) / (ay * ay) + (double(dx) * double(dx)) / (ax * ax);
        return v < 1.0 ? Ring::Inside : v < 1.02 ? Ring::Edge : Ring::Beyond;
    };
    ScanRound(cx, cy, rx, ry, classify, shape);
    return true;
}

void MCRegion::NewCircle(int cx, int cy, int r)
{
    Clear();
    // With r = 1 the edge value would be 0 and only the centre cell would be drawn, so such radii
    // just leave the region cleared.
    if (r <= 1)
        return;
    ShapeMask shape;
    if (BuildDiscShape(cx, cy, r, shape))
        Replace(shape);
}

void MCRegion::NewEllipse(int cx, int cy, int rx, int ry)
{
    Clear();
    if (rx <= 0 || ry <= 0)
        return;
    ShapeMask shape;
    if (BuildEllipseShape(cx, cy, rx, ry, 0, shape))
        Replace(shape);
}

// ---------------------------------------------------------------------------------------------
// Closed outline

void MCRegion::ClampOutline(MCRegion& outline) const
{
    // Changes the caller's outline: a point off the grid slides to the nearest border cell. At a
    // width of 100, x = 120 becomes 99 and x = -3 becomes 0, so different points may end up on the
    // same cell.
    for (RegionPoint& p : outline.m_Points) {
        p.x = std::max(0, std::min(p.x, m_nWidth - 1));
        p.y = std::max(0, std::min(p.y, m_nHeight - 1));
    }
}

// Selects by elimination: the outline is drawn on a work grid, the outside is flooded, and
// whatever the flood could not reach is the selection. It returns false for an empty outline or a
// failed allocation, and drops the mask again if only the work grid fails.
bool MCRegion::BuildOutlineShape(MCRegion& outline, ShapeMask& shape) const
{
    ClampOutline(outline);
    if (outline.m_Points.empty())
        return false;
    shape.mask = NewMask();
    if (!shape.mask)
        return false;

    // The box starts inverted, so the first point sets all four sides.
    RegionRect box{m_nWidth, m_nHeight, -1, -1};
    for (const RegionPoint& p : outline.m_Points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }

    // Work on the outline's box widened by two cells, so that its outermost ring lies clear of
    // the outline and everything reachable from that ring is outside.
    constexpr int32_t kMargin = 2;
    // For a box from 10 to 14 the grid is 5 + 4 = 9 cells wide: the outline lies in columns 2 to 6
    // and the ring in columns 0 and 8.
    const int64_t gw = int64_t(box.right - box.left) + 1 + 2 * kMargin;
    const int64_t gh = int64_t(box.bottom - box.top) + 1 + 2 * kMargin;
    std::unique_ptr<uint8_t[]> grid(new (std::nothrow) uint8_t[size_t(gw * gh)]);
    if (!grid) {
        shape.mask.reset();
        return false;
    }
    std::fill(grid.get(), grid.get() + gw * gh, kMark);
    auto index = [gw](int64_t gx, int64_t gy) { return size_t(gy * gw + gx); };
    for (const RegionPoint& p : outline.m_Points)
        grid[index(p.x - box.left + kMargin, p.y - box.top + kMargin)] = kBoundary;

    // 4-connected flood from the ring through every cell that is not on the outline, so that
    // a diagonal step of the outline holds the fill.
    std::vector<size_t> pending;
    // A cell is set to kOutside when it is pushed, not when it is popped, so it enters pending at
    // most once and the flood must end.
    auto reach = [&](int64_t gx, int64_t gy) {
        const size_t i = index(gx, gy);
        if (grid[i] == kMark) {
            grid[i] = kOutside;
            pending.push_back(i);
        }
    };
    for (int64_t gx = 0; gx < gw; ++gx) {
        reach(gx, 0);
        reach(gx, gh - 1);
    }
    for (int64_t gy = 0; gy < gh; ++gy) {
        reach(0, gy);
        reach(gw - 1, gy);
    }
    while (!pending.empty()) {
        const size_t i = pending.back();
        pending.pop_back();
        const int64_t gx = int64_t(i % size_t(gw)), gy = int64_t(i / size_t(gw));
        if (gx > 0) reach(gx - 1, gy);
        if (gx + 1 < gw) reach(gx + 1, gy);
        if (gy > 0) reach(gx, gy - 1);
        if (gy + 1 < gh) reach(gx, gy + 1);
    }

    // What the flood left is the selection: the enclosed cells and the outline itself; those of
    // its cells that touch the outside are the boundary. The ring is outside, so every selected
    // cell has all four neighbours inside the grid.
    for (int64_t i = 0; i < gw * gh; ++i)
        if (grid[size_t(i)] != kOutside)
            grid[size_t(i)] = kInside;
    // Changing cells in place is harmless, because the test looks only for kOutside neighbours and
    // no cell becomes or stops being kOutside here. Outline cells with no outside neighbour on
    // their four sides stay kInside.
    for (int64_t gy = 1; gy + 1 < gh; ++gy)
        for (int64_t gx = 1; gx + 1 < gw; ++gx) {
            uint8_t& cell = grid[index(gx, gy)];
            if (cell == kInside && (grid[index(gx, gy - 1)] == kOutside || grid[index(gx - 1, gy)] == kOutside
                                    || grid[index(gx + 1, gy)] == kOutside || grid[index(gx, gy + 1)] == kOutside))
                cell = kBoundary;
        }

    const size_t w = size_t(m_nWidth);
    for (int32_t y = box.top; y <= box.bottom; ++y)
        for (int32_t x = box.left; x <= box.right; ++x)
            shape.mask[size_t(y) * w + size_t(x)] = grid[index(x - box.left + kMargin, y - box.top + kMargin)];
    shape.box = box;
    // The points are taken from the finished mask, not from the outline, because enclosed outline
    // cells are no longer boundary.
    ListBoundaryCells(shape.mask.get(), box, shape.points);
    return true;
}

void MCRegion::NewOutline(MCRegion& outline)
{
    if (&outline == this) {
        // The region is its own outline list: keep the points before clearing them.
        MCRegion copy(outline);
        // The copy is a different object, so this call takes the main path below and recurses no
        // further.
        NewOutline(copy);
        return;
    }
    Clear();
    ClampOutline(outline);
    // Counts listed points after clamping, repeated ones included. Four or fewer leave the region
    // cleared.
    if (outline.m_Points.size() <= 4)
        return;
    ShapeMask shape;
    if (BuildOutlineShape(outline, shape))
        Replace(shape);
}

// ---------------------------------------------------------------------------------------------
// Outline list building

void MCRegion::CloseOutline()
{
    if (m_Points.empty())
        return;
    // Repeating the first point turns the closing side into an ordinary segment, walked by the
    // same loop.
    m_Points.push_back(m_Points.front());
    const size_t n = m_Points.size();
    std::vector<RegionPoint> chain;
    chain.reserve(n * 2);
    for (size_t i = 1; i < n; ++i) {
        const RegionPoint p = m_Points[i - 1];
        const RegionPoint q = m_Points[i];
        const bool hasNext = i + 1 < n;
        const RegionPoint next = hasNext ? m_Points[i + 1] : RegionPoint{};
        chain.push_back(p);

        const int64_t dx = int64_t(q.x) - p.x, dy = int64_t(q.y) - p.y;
        const bool xMajor = std::llabs(dy) < std::llabs(dx);
        const int64_t majorLength = xMajor ? std::llabs(dx) : std::llabs(dy);
        const int64_t minorLength = xMajor ? std::llabs(dy) : std::llabs(dx);
        const int majorStep = Sign(xMajor ? dx : dy), minorStep = Sign(xMajor ? dy : dx);
        auto walked = [&](int64_t k) -> RegionPoint {
            // Equal points have no major axis to divide by. The loop below still runs once, gets
            // q, finds it already at the end of the chain and skips it.
            if (majorLength == 0)
                return q;
            // The minor offset is rounded to the nearest cell. From (0,0) to (4,2) the steps give
            // (1,1), (2,1), (3,2) and (4,2).
            const float m = (float(k) / float(majorLength)) * float(minorLength);
            const int64_t offset = std::clamp<int64_t>(int64_t(double(m) + 0.5), 0, minorLength);
            if (xMajor)
                return {int32_t(p.x + k * majorStep), int32_t(p.y + offset * minorStep)};
            return {int32_t(p.x + offset * minorStep), int32_t(p.y + k * majorStep)};
        };
        for (int64_t k = 1; k <= std::max<int64_t>(majorLength, 1); ++k) {
            const RegionPoint cell = walked(k);
            if (cell == chain.back())
                continue;
            // The walk ends as soon as it meets the point after q. That cell is not added here,
            // since the next pass starts at q and heads for it.
            if (hasNext && cell == next)
                break;
            chain.push_back(cell);
        }
    }
    m_Points = std::move(chain);
}

void MCRegion::InsertLinePoints(int i, int j)
{
    const int count = GetPointCount();
    if (i < 0 || j < 0 || i >= count || j >= count)
        return;
    const RegionPoint p = m_Points[size_t(i)], q = m_Points[size_t(j)];
    const int64_t dx = int64_t(q.x) - p.x, dy = int64_t(q.y) - p.y;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    // Equal or touching points, diagonals included, leave no gap to fill. Past this test
    // majorLength is at least 2, so the slope never divides by zero.
    if (adx <= 1 && ady <= 1)
        return;

    std::vector<RegionPoint> between;
    const bool xMajor = ady < adx;
    const int64_t majorLength = xMajor ? adx : ady;
    const double slope = xMajor ? double(ady) / double(adx) : double(adx) / double(ady);
    const int majorStep = Sign(xMajor ? dx : dy), minorStep = Sign(xMajor ? dy : dx);
    const int32_t minorFrom = xMajor ? p.y : p.x, minorTo = xMajor ? q.y : q.x;
    const int32_t minorLow = std::min(minorFrom, minorTo), minorHigh = std::max(minorFrom, minorTo);
    // k skips both ends, which are already listed. From (0,0) to (5,2) the slope is 0.4 and the
    // new cells are (1,0), (2,1), (3,1) and (4,2).
    for (int64_t k = 1; k < majorLength; ++k) {
        const int64_t minor = std::clamp<int64_t>(minorFrom + minorStep * int64_t(std::trunc(k * slope + 0.5)),
                                                  minorLow, minorHigh);
        const int64_t major = (xMajor ? p.x : p.y) + k * majorStep;
        between.push_back(xMajor ? RegionPoint{int32_t(major), int32_t(minor)}
                                 : RegionPoint{int32_t(minor), int32_t(major)});
    }
    // The cells go in before the last point of the list whatever i and j are, so they fall between
    // the two points when i and j are the last two indices in order.
    m_Points.insert(m_Points.end() - 1, between.begin(), between.end());
}
