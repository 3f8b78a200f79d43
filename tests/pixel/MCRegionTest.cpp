// The selection region: shapes, outline lists, resampling, combinations, magic wand and colour
// picker.
#include "pixel/MCRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// The mask as text, one string per row: '.' outside, '#' inside, 'o' boundary, '?' anything
// else; an empty list for a region without mask.
Rows Picture(const MCRegion& region)
{
    Rows rows;
    const uint8_t* mask = region.GetMask();
    // A null mask gives an empty list, so comparing two pictures also tells a region without mask
    // from one whose mask holds just zeros: the latter gives rows of dots.
    if (!mask)
        return rows;
    for (int y = 0; y < region.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < region.GetWidth(); ++x) {
            const uint8_t v = mask[y * region.GetWidth() + x];
            // The values 0, 255 and 128 have their own characters. Anything else becomes '?',
            // which none of the expected pictures contains, so a leftover working value in the
            // mask makes a comparison fail instead of passing as selected.
            row += v == 0 ? '.' : v == 255 ? '#' : v == 128 ? 'o' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A tolerance mask from text: '#' (or 'o') selected, anything else not.
std::vector<uint8_t> Mask(const Rows& rows)
{
    std::vector<uint8_t> mask;
    // Rows are appended top to bottom, so cell (x, y) lands at y * width + x, the layout the
    // region reads. This holds only if the rows have equal length; a shorter row would shift the
    // cells after it.
    for (const std::string& row : rows)
        for (char c : row)
            mask.push_back(c == '#' || c == 'o' ? 255 : 0);
    return mask;
}

// A region of the rows' size holding exactly their '#' cells.
MCRegion RegionOf(const Rows& rows)
{
    // The width comes from the first row, so the list must hold at least one row and the others
    // must match its length.
    MCRegion region(int(rows[0].size()), int(rows.size()));
    const std::vector<uint8_t> mask = Mask(rows);
    // The picker takes marked cells whether or not they are connected, so one call can build a
    // region from several separate blobs. It also sets the boundary cells, which is why '#' in the
    // text may come back from Picture as 'o'.
    region.NewColorPicker(mask.data());
    return region;
}

// Needs a region with a mask and a cell inside the grid, since neither is checked here.
// HasTracedBoundary tests HasMask and the image edge before it calls this for a neighbour.
bool Selected(const MCRegion& r, int x, int y)
{
    const uint8_t v = r.GetMask()[y * r.GetWidth() + x];
    return v == 255 || v == 128;
}

// What every finished region holds: no growth marks, points that are exactly its boundary
// cells, bounds around them and a pixel count of its selected cells; a region without mask
// is clear.
testing::AssertionResult IsFinished(const MCRegion& r)
{
    // Points without a mask are a valid state for an outline list, but not for the result of a
    // drawing call, so here they count as a failure.
    if (!r.HasMask()) {
        if (r.GetPointCount() != 0 || r.GetPixelCount() != 0)
            return testing::AssertionFailure() << "a region without mask keeps points or a count";
        return testing::AssertionSuccess();
    }
    // Sets compare the cells without regard to order or repetition. That matters because NewRect
    // lists its corner cells twice: 44 points for 40 boundary cells in the 11 by 11 case. Order is
    // checked in the tests of the single shapes.
    std::set<std::pair<int, int>> boundary;
    int64_t selected = 0;
    // The box starts inverted, with left and top past the grid and right and bottom at -1, so the
    // first boundary cell replaces all four sides through min and max.
    RegionRect box{r.GetWidth(), r.GetHeight(), -1, -1};
    for (int y = 0; y < r.GetHeight(); ++y)
        for (int x = 0; x < r.GetWidth(); ++x) {
            const uint8_t v = r.GetMask()[y * r.GetWidth() + x];
            if (v != 0 && v != 255 && v != 128)
                return testing::AssertionFailure() << "cell " << x << "," << y << " holds " << int(v);
            // The comparison adds 1 for boundary and inside cells alike, so the pixel count
            // includes the boundary.
            selected += v != 0;
            if (v == 128) {
                boundary.insert({x, y});
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
        }
    std::set<std::pair<int, int>> listed;
    for (const RegionPoint& p : r.GetPoints())
        listed.insert({p.x, p.y});
    if (listed != boundary)
        return testing::AssertionFailure() << "the points are not the boundary cells";
    // A mask in which nothing is selected fails here too: a region that ends up empty has to drop
    // its mask and become clear.
    if (selected == 0 || selected != r.GetPixelCount())
        return testing::AssertionFailure() << "count " << r.GetPixelCount() << " for " << selected << " cells";
    if (!(r.GetBounds() == box))
        return testing::AssertionFailure() << "bounds do not enclose the boundary";
    return testing::AssertionSuccess();
}

// After a combination the boundary is exactly the selected cells that touch an unselected
// 4-neighbour or the image's edge.
testing::AssertionResult HasTracedBoundary(const MCRegion& r)
{
    // The general check runs first and hands on its own message. It also guarantees that the cells
    // below hold just 0, 128 or 255, so that "not 128" can be read as "inside".
    if (auto finished = IsFinished(r); !finished)
        return finished;
    // A clear region has passed IsFinished already, and Selected would read through a null mask.
    if (!r.HasMask())
        return testing::AssertionSuccess();
    const int w = r.GetWidth(), h = r.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!Selected(r, x, y))
                continue;
            // The order matters: the four edge tests come first and || stops at the first true
            // one, so the neighbours are read only for cells that have all four inside the grid.
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || !Selected(r, x - 1, y)
                              || !Selected(r, x + 1, y) || !Selected(r, x, y - 1) || !Selected(r, x, y + 1);
            const bool marked = r.GetMask()[y * w + x] == 128;
            // Both directions are tested, so an interior cell marked as boundary fails just like
            // an edge cell that is not marked.
            if (edge != marked)
                return testing::AssertionFailure() << "cell " << x << "," << y << (edge ? " should" : " should not")
                                                   << " be boundary";
        }
    return testing::AssertionSuccess();
}

MCRegion Outline(std::vector<RegionPoint> points)
{
    // The list is a region without a grid of its own. NewOutline and the outline combinations read
    // its points and rasterise them into the target's grid.
    MCRegion outline;
    for (const RegionPoint& p : points)
        outline.AddPoint(p.x, p.y);
    return outline;
}

// The closed 8-connected ring of cells with |dx| + |dy| == r around (cx, cy).
MCRegion Diamond(int cx, int cy, int r)
{
    // Each loop walks one side and stops before its end, which is where the next side begins, so
    // the ring has 4 * r cells and no duplicates. With y growing downwards it runs clockwise from
    // the top: Diamond(12, 14, 6) starts (12, 8), (13, 9) and has 24 points.
    MCRegion outline;
    for (int i = 0; i < r; ++i) outline.AddPoint(cx + i, cy - r + i);
    for (int i = 0; i < r; ++i) outline.AddPoint(cx + r - i, cy + i);
    for (int i = 0; i < r; ++i) outline.AddPoint(cx - i, cy + r - i);
    for (int i = 0; i < r; ++i) outline.AddPoint(cx - r + i, cy - i);
    return outline;
}

// ---------------------------------------------------------------------------------------------
// State and queries

TEST(MCRegionTest, ClearRegionMeansTheWholeImage)
{
    MCRegion region(20, 10);
    EXPECT_FALSE(region.HasMask());
    EXPECT_TRUE(region.IsWholeOrClear());
    // The coordinates outside the 20 by 10 grid also count as contained, because without a mask
    // the answer does not depend on the size.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {19, 9}, {-1, -1}, {20, 0}, {1000, 1000}})
        EXPECT_TRUE(region.Contains(x, y)) << x << "," << y;
}

TEST(MCRegionTest, MaskedRegionAnswersOnlyInsideItsGrid)
{
    MCRegion region(20, 10);
    RegionRect rect{2, 2, 5, 5};
    region.NewRect(rect);
    struct Case { int x, y; bool inside; };
    // The list pairs the inclusive corner (5, 5) with its neighbour (6, 5), then steps just past
    // each side of the grid. A plain index would turn (20, 3) into the first cell of row 4, so x
    // and y have to be checked separately.
    for (const Case& c : std::vector<Case>{{2, 2, true}, {3, 4, true}, {5, 5, true}, {6, 5, false},
                                           {0, 0, false}, {-1, 3, false}, {3, -1, false}, {20, 3, false}, {3, 10, false}})
        EXPECT_EQ(region.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(MCRegionTest, OutlineListWithoutMaskContainsNothing)
{
    // Points without a mask are a third state beside clear and masked: such a region contains
    // nothing, yet it does not count as whole or clear either.
    MCRegion outline(10, 10);
    outline.AddPoint(1, 1);
    outline.AddPoint(5, 1);
    EXPECT_FALSE(outline.HasMask());
    EXPECT_FALSE(outline.Contains(1, 1));
    EXPECT_FALSE(outline.IsWholeOrClear());
}

TEST(MCRegionTest, ClearKeepsSizeAndPickResetForgetsIt)
{
    MCRegion region(30, 20);
    // With each cell marked, the wand selects the complete grid from any seed, so the test has a
    // mask, points, a count and an anchor to lose.
    const std::vector<uint8_t> all(30 * 20, 255);
    region.NewMagicWand(all.data(), 4, 7);
    region.SetOutlineColor(1, 2, 3);
    ASSERT_TRUE(region.HasMask());
    EXPECT_EQ(region.GetAnchor(), (RegionPoint{4, 7}));

    // Clear drops the selection, the colour and the scale, but keeps the size and the anchor of
    // the last pick, so the region can be drawn into again at once.
    region.Clear();
    EXPECT_FALSE(region.HasMask());
    EXPECT_EQ(region.GetPointCount(), 0);
    EXPECT_EQ(region.GetPixelCount(), 0);
    EXPECT_EQ(region.GetOutlineColorRef(), 0u);
    EXPECT_EQ(region.GetScale(), 1.0);
    EXPECT_EQ(region.GetWidth(), 30);
    EXPECT_EQ(region.GetAnchor(), (RegionPoint{4, 7}));

    // Reset sets a new size and is the call that puts the anchor back to (-1, -1), the value for
    // "no pick".
    region.Reset(8, 6);
    EXPECT_EQ(region.GetWidth(), 8);
    EXPECT_EQ(region.GetHeight(), 6);
    EXPECT_EQ(region.GetAnchor(), (RegionPoint{-1, -1}));
}

TEST(MCRegionTest, CopiesAreDeepAndCloneDropsColourAndHistory)
{
    MCRegion region(10, 10);
    RegionRect rect{1, 1, 4, 4};
    region.NewRect(rect);
    region.SetOutlineColor(10, 20, 30);
    region.SetAnchor(2, 3);

    MCRegion copy(region);
    // Red sits in the lowest byte: 10, 20 and 30 are 0x0A, 0x14 and 0x1E, which gives 0x1E140A.
    EXPECT_EQ(copy.GetOutlineColorRef(), 0x1E140Au);
    EXPECT_EQ(copy.GetAnchor(), (RegionPoint{2, 3}));
    EXPECT_EQ(Picture(copy), Picture(region));
    // Equal pictures with different mask pointers show that the copy owns its own buffer.
    EXPECT_NE(copy.GetMask(), region.GetMask());

    // Unlike the copy constructor, Clone starts with colour 0 and no anchor, while the mask, the
    // points and the count are carried over.
    std::unique_ptr<MCRegion> clone = region.Clone();
    EXPECT_EQ(clone->GetOutlineColorRef(), 0u);
    EXPECT_EQ(clone->GetAnchor(), (RegionPoint{-1, -1}));
    EXPECT_EQ(Picture(*clone), Picture(region));
    EXPECT_EQ(clone->GetPoints(), region.GetPoints());
    EXPECT_EQ(clone->GetPixelCount(), region.GetPixelCount());

    // Drawing into the clone replaces the clone's mask. The original still answers from its own:
    // (2, 2) lies in the first rectangle, (7, 7) only in the second.
    RegionRect other{6, 6, 8, 8};
    clone->NewRect(other);
    EXPECT_TRUE(region.Contains(2, 2));
    EXPECT_FALSE(region.Contains(7, 7));
}

// ---------------------------------------------------------------------------------------------
// Rectangle

TEST(MCRegionTest, RectangleEdgesAreInclusiveAndListedClockwise)
{
    MCRegion region(100, 100);
    RegionRect rect{0, 0, 10, 10};
    region.NewRect(rect);
    // Both edges belong to the rectangle, so 0 to 10 is 11 cells a side and 11 * 11 = 121 pixels.
    // Each side lists all of its 11 cells, which makes 44 points and puts every corner in twice.
    EXPECT_EQ(region.GetPixelCount(), 121);
    EXPECT_EQ(region.GetPointCount(), 44);
    EXPECT_EQ(region.GetBounds(), (RegionRect{0, 0, 10, 10}));
    int boundary = 0;
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x)
            boundary += region.GetMask()[y * 100 + x] == 128;
    // The mask holds a corner once, so 44 listed points mark 44 - 4 = 40 cells.
    EXPECT_EQ(boundary, 40);
    const std::vector<RegionPoint>& p = region.GetPoints();
    // Top edge left to right, right edge down, bottom edge right to left, left edge up.
    EXPECT_EQ(p[0], (RegionPoint{0, 0}));
    // Sides start at multiples of 11: the top edge has indices 0 to 10, the right edge 11 to 21,
    // the bottom edge 22 to 32 and the left edge 33 to 43. The repeated corners at 10 and 11 and
    // at 21 and 22 mark the change of side.
    EXPECT_EQ(p[10], (RegionPoint{10, 0}));
    EXPECT_EQ(p[11], (RegionPoint{10, 0}));
    EXPECT_EQ(p[21], (RegionPoint{10, 10}));
    EXPECT_EQ(p[22], (RegionPoint{10, 10}));
    EXPECT_EQ(p[33], (RegionPoint{0, 10}));
    EXPECT_EQ(p[43], (RegionPoint{0, 0}));
    EXPECT_TRUE(IsFinished(region));
}

struct RectCase {
    RegionRect given;
    RegionRect ordered;   // the rectangle as the call leaves it
    int64_t pixels;       // 0: the region stays clear
};

// Adds nothing to the gtest base. It gives the parameterised test a suite name, and the cases come
// from the instantiation further down.
class NewRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(NewRectTest, OrdersClampsAndRefusesEmptyRectangles)
{
    const RectCase& c = GetParam();
    MCRegion region(100, 50);
    // NewRect takes the rectangle by reference and writes the ordered and clamped one back, so it
    // needs a copy that can be changed.
    RegionRect rect = c.given;
    region.NewRect(rect);
    EXPECT_EQ(rect, c.ordered);
    EXPECT_EQ(region.GetPixelCount(), c.pixels);
    EXPECT_EQ(region.HasMask(), c.pixels != 0);
    EXPECT_TRUE(IsFinished(region));
    // For a refused rectangle the far corner is contained because the region is clear, not because
    // anything was drawn there.
    if (c.pixels == 0) {
        EXPECT_TRUE(region.Contains(99, 49));
    }
}

// Corners are ordered and clamped before the size is judged. {-5, -5, 200, 3} becomes columns 0 to
// 99 and rows 0 to 3, 400 pixels. {90, -10, 150, -1} ends with top and bottom both 0 and is
// refused: equal opposite sides mean an empty rectangle, although edges are otherwise inclusive.
INSTANTIATE_TEST_SUITE_P(
    MCRegion, NewRectTest,
    testing::Values(RectCase{{10, 10, 0, 0}, {0, 0, 10, 10}, 121},
                    RectCase{{-5, -5, 200, 3}, {0, 0, 99, 3}, 400},
                    RectCase{{5, 5, 5, 40}, {5, 5, 5, 40}, 0},
                    RectCase{{5, 5, 40, 5}, {5, 5, 40, 5}, 0},
                    RectCase{{120, 60, 130, 70}, {99, 49, 99, 49}, 0},
                    RectCase{{90, -10, 150, -1}, {90, 0, 99, 0}, 0},
                    RectCase{{0, 0, 0, 0}, {0, 0, 0, 0}, 0}));

TEST(MCRegionTest, EmptyGridSelectsNothing)
{
    // A default-constructed region has no cells, so there is nothing to clamp a shape to. The
    // shapes leave it clear, and clear still means that each point is contained.
    MCRegion region;
    RegionRect rect{0, 0, 5, 5};
    region.NewRect(rect);
    region.NewCircle(2, 2, 5);
    region.NewEllipse(2, 2, 3, 3);
    EXPECT_FALSE(region.HasMask());
    EXPECT_TRUE(region.Contains(0, 0));
}

// ---------------------------------------------------------------------------------------------
// Disc and ellipse

TEST(MCRegionTest, DiscOfRadiusTwoIsTheCentreAndItsFourNeighbours)
{
    MCRegion region(100, 100);
    // The rim of a disc lies at rounded distance r - 1, here 1. The diagonal neighbours, at
    // distance 1.41, round to 1 as well, but a scan from the centre's row or column meets a direct
    // neighbour first, so they stay out. That leaves 1 + 4 = 5 cells.
    region.NewCircle(50, 50, 2);
    EXPECT_EQ(region.GetPixelCount(), 5);
    EXPECT_EQ(region.GetMask()[50 * 100 + 50], 255);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{49, 50}, {51, 50}, {50, 49}, {50, 51}})
        EXPECT_EQ(region.GetMask()[y * 100 + x], 128) << x << "," << y;
    for (auto [x, y] : std::vector<std::pair<int, int>>{{49, 49}, {51, 49}, {49, 51}, {51, 51}})
        EXPECT_FALSE(region.Contains(x, y)) << x << "," << y;
    EXPECT_TRUE(IsFinished(region));
}

TEST(MCRegionTest, TooSmallDiscsAndEllipsesLeaveTheRegionClear)
{
    struct Case { const char* what; void (*draw)(MCRegion&); };
    // Lambdas without captures convert to plain function pointers, so the table can hold one call
    // per row together with the name shown on failure.
    const Case cases[] = {
        {"r = 1", [](MCRegion& r) { r.NewCircle(5, 5, 1); }},
        {"r = 0", [](MCRegion& r) { r.NewCircle(5, 5, 0); }},
        {"r < 0", [](MCRegion& r) { r.NewCircle(5, 5, -3); }},
        {"rx = 0", [](MCRegion& r) { r.NewEllipse(5, 5, 0, 3); }},
        {"ry = 0", [](MCRegion& r) { r.NewEllipse(5, 5, 3, 0); }},
    };
    for (const Case& c : cases) {
        MCRegion region(20, 20);
        RegionRect rect{1, 1, 8, 8};
        // The region starts with a selection, so the test shows that a shape that is too small
        // removes the old one rather than leaving it in place.
        region.NewRect(rect);
        c.draw(region);
        EXPECT_FALSE(region.HasMask()) << c.what;
        // (15, 15) lies outside the first rectangle, so it is contained only once the region is
        // clear.
        EXPECT_TRUE(region.Contains(15, 15)) << c.what;
    }
}

struct RoundCase {
    int cx, cy, rx, ry;   // ry < 0: a disc of radius rx
};

class RoundShapeTest : public testing::TestWithParam<RoundCase> {};

// The rule of the shapes, cell by cell: strictly inside is selected (boundary where the image
// edge cuts the shape), well outside is not, and a rim cell is boundary exactly when it is the
// first rim cell that a scan from the centre along its column or its row meets; the other rim
// cells stay unselected.
TEST_P(RoundShapeTest, SelectsTheInsideAndMarksTheRim)
{
    const RoundCase& c = GetParam();
    const int w = 40, h = 30;
    MCRegion region(w, h);
    const bool disc = c.ry < 0;
    const int ry = disc ? c.rx : c.ry;
    if (disc)
        region.NewCircle(c.cx, c.cy, c.rx);
    else
        region.NewEllipse(c.cx, c.cy, c.rx, c.ry);
    // The cells are read straight from the mask below, so a missing mask has to end the test here.
    ASSERT_TRUE(region.HasMask());
    ASSERT_TRUE(IsFinished(region));
    // The shape's box cut to the image. Cells outside it are expected to be 0, and its sides
    // decide where an inside cell turns into boundary.
    const int x0 = std::max(c.cx - c.rx, 0), x1 = std::min(c.cx + c.rx, w - 1);
    const int y0 = std::max(c.cy - ry, 0), y1 = std::min(c.cy + ry, h - 1);
    enum Place { Inside, Rim, Outside };
    // A disc rounds the distance to the nearest integer: with r = 6, a distance of 5.4 gives 5 and
    // is rim, 5.5 gives 6 and is outside. An ellipse uses its equation with a tolerance of 2 per
    // cent: for rx = 10 the cell 9 columns from the centre gives 0.81 and is inside, the one at 10
    // gives 1 and is rim.
    auto place = [&](int x, int y) {
        const double dx = x - c.cx, dy = y - c.cy;
        if (disc) {
            const double t = std::trunc(std::sqrt(dy * dy + dx * dx) + 0.5);
            return t < c.rx - 1 ? Inside : t == c.rx - 1 ? Rim : Outside;
        }
        const double v = dy * dy / double(c.ry * c.ry) + dx * dx / double(c.rx * c.rx);
        return v < 1 ? Inside : v < 1.02 ? Rim : Outside;
    };
    // Whether a rim cell of the box lies between (x, y) and the centre's row (alongColumn) or
    // column, the centre's row (column) included and the cell itself not.
    auto rimTowardsCentre = [&](int x, int y, bool alongColumn) {
        // The reference is to this call's own copy of x or y, so one loop serves both directions
        // and the caller's coordinates stay as they are.
        int& moving = alongColumn ? y : x;
        const int target = alongColumn ? c.cy : c.cx;
        while (moving != target) {
            // Stepping before testing leaves out the starting cell and includes the centre's row
            // or column.
            moving += moving < target ? 1 : -1;
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1 && place(x, y) == Rim)
                return true;
        }
        return false;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inBox = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            int want = 0;
            // An inside cell on a side of the box occurs only where the image cuts the shape. On
            // an uncut side the distance is already a full radius, which is rim or outside. So 128
            // here means "cut by the edge".
            if (inBox && place(x, y) == Inside)
                want = x > x0 && x < x1 && y > y0 && y < y1 ? 255 : 128;
            // One free direction is enough. A rim cell is left out only if both its column and its
            // row hold another rim cell nearer to the centre.
            if (inBox && place(x, y) == Rim && (!rimTowardsCentre(x, y, true) || !rimTowardsCentre(x, y, false)))
                want = 128;
            EXPECT_EQ(region.GetMask()[y * w + x], want) << x << "," << y;
        }
    // Cut by the image edge, the shape has boundary cells on that edge.
    bool edgeTouched = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && region.GetMask()[y * w + x] != 0)
                edgeTouched = true;
    // Uses the full radii, although a disc reaches only r - 1: one that goes past column 0 by a
    // single cell still covers column 0. An ellipse whose tip falls exactly on the edge would
    // touch it without counting as cut, so new cases have to avoid that.
    const bool cut = c.cx - c.rx < 0 || c.cy - ry < 0 || c.cx + c.rx >= w || c.cy + ry >= h;
    EXPECT_EQ(edgeTouched, cut);
}

// A ry of -1 selects the disc. The list has uncut shapes, a disc cut on the left, one cut at the
// bottom right corner, and ellipses centred in the top left corner and on the right edge; the last
// of these is also cut at the top and the bottom.
INSTANTIATE_TEST_SUITE_P(MCRegion, RoundShapeTest,
                         testing::Values(RoundCase{20, 15, 6, -1}, RoundCase{20, 15, 9, -1}, RoundCase{2, 15, 8, -1},
                                         RoundCase{38, 28, 7, -1}, RoundCase{20, 15, 10, 4}, RoundCase{20, 15, 3, 9},
                                         RoundCase{0, 0, 12, 6}, RoundCase{39, 10, 5, 20}));

TEST(MCRegionTest, EllipseFarOutsideTheImageLeavesTheRegionClear)
{
    MCRegion region(20, 20);
    region.NewEllipse(-100, 5, 10, 10);
    EXPECT_FALSE(region.HasMask());
    // Centre plus radius is 4000000000, more than a 32-bit int can hold. The test leaves open
    // whether anything is selected and asks for a consistent region.
    region.NewCircle(2000000000, 2000000000, 2000000000);
    EXPECT_TRUE(IsFinished(region));
}

// ---------------------------------------------------------------------------------------------
// Closed outline and outline lists

TEST(MCRegionTest, OutlineOfFourPointsSelectsNothing)
{
    MCRegion region(20, 20);
    // These are just the corners of a square, not a chain of neighbouring cells. A list of four
    // points is too short to select anything.
    MCRegion outline = Outline({{2, 2}, {10, 2}, {10, 10}, {2, 10}});
    region.NewOutline(outline);
    EXPECT_FALSE(region.HasMask());
}

TEST(MCRegionTest, DiagonalOutlineHoldsTheFill)
{
    MCRegion region(30, 30);
    // Neighbouring ring cells touch only at their corners here, so this checks that the fill from
    // outside does not slip through between two diagonal cells.
    MCRegion outline = Diamond(12, 14, 6);
    region.NewOutline(outline);
    ASSERT_TRUE(region.HasMask());
    EXPECT_TRUE(IsFinished(region));
    int64_t cells = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The sum of the two distances describes the same diamond as the helper: 6 is the
            // ring, less is the inside. That makes 2 * 6 * 7 + 1 = 85 cells.
            const int d = std::abs(x - 12) + std::abs(y - 14);
            cells += d <= 6;
            EXPECT_EQ(region.Contains(x, y), d <= 6) << x << "," << y;
            if (d <= 6) {
                EXPECT_EQ(region.GetMask()[y * 30 + x], d == 6 ? 128 : 255) << x << "," << y;
            }
        }
    EXPECT_EQ(region.GetPixelCount(), cells);
    EXPECT_EQ(region.GetBounds(), (RegionRect{6, 8, 18, 20}));
    // Boundary cells listed row by row, left to right.
    EXPECT_EQ(region.GetPoints().front(), (RegionPoint{12, 8}));
    // The outline's own second point is (13, 9). Finding (11, 9) here shows that the region's
    // points come from a scan of the mask, not from the list passed in.
    EXPECT_EQ(region.GetPoints()[1], (RegionPoint{11, 9}));
    EXPECT_EQ(region.GetPoints().back(), (RegionPoint{12, 20}));
}

TEST(MCRegionTest, OutlineOnTheImageEdgeIsClampedAndBoundedThere)
{
    MCRegion region(8, 6);
    // A square from beyond the top-left corner; its points are clamped in the caller's list.
    MCRegion outline = Outline({{-3, -3}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3},
                                {1, 3}, {0, 3}, {0, 2}, {0, 1}});
    region.NewOutline(outline);
    // (-3, -3) becomes (0, 0), which joins the neighbouring points (1, 0) and (0, 1) and closes
    // the ring along the image edge.
    EXPECT_EQ(outline.GetPoints()[0], (RegionPoint{0, 0}));
    EXPECT_EQ(Picture(region), (Rows{"oooo....", "o##o....", "o##o....", "oooo....", "........", "........"}));
    EXPECT_TRUE(HasTracedBoundary(region));
}

TEST(MCRegionTest, OutlineWithAHoleInItsRingLeaksOut)
{
    // The ring misses one cell: the fill reaches the inside through it, so only the ring stays.
    MCRegion region(10, 10);
    // A 5 by 5 square has a ring of 16 cells and 15 are listed. (2, 4) is missing, between (2, 5)
    // and (2, 3), and opens the way from column 1 to the inside.
    MCRegion outline = Outline({{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}, {5, 6},
                                {4, 6}, {3, 6}, {2, 6}, {2, 5}, {2, 3}});
    region.NewOutline(outline);
    EXPECT_FALSE(region.Contains(4, 4));
    EXPECT_TRUE(region.Contains(2, 2));
    EXPECT_TRUE(IsFinished(region));
}

TEST(MCRegionTest, ClosingAStrokeChainsNeighbouringCells)
{
    MCRegion stroke = Outline({{0, 0}, {3, 1}});
    stroke.CloseOutline();
    // Going out, y is 1/3 rounded to 0 at x = 1 and 2/3 rounded to 1 at x = 2. The way back to the
    // first point passes the same cells. (3, 1) appears twice, as the end of the stroke and the
    // start of the closing line.
    EXPECT_EQ(stroke.GetPoints(), (std::vector<RegionPoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {3, 1}, {2, 1}, {1, 0},
                                                            {0, 0}}));
    MCRegion empty;
    // Without a first point there is nothing to return to, so an empty list stays empty.
    empty.CloseOutline();
    EXPECT_EQ(empty.GetPointCount(), 0);
}

TEST(MCRegionTest, ClosedFreeHandStrokeFillsItsInside)
{
    // A square whose left side is pulled in to (7, 7), so the closed shape is concave, and its
    // last edge, from (7, 7) to (2, 2), is supplied by CloseOutline.
    MCRegion stroke = Outline({{2, 2}, {12, 2}, {12, 12}, {2, 12}, {7, 7}});
    stroke.CloseOutline();
    const std::vector<RegionPoint>& p = stroke.GetPoints();
    for (size_t i = 1; i < p.size(); ++i)
        EXPECT_LE(std::max(std::abs(p[i].x - p[i - 1].x), std::abs(p[i].y - p[i - 1].y)), 1) << i;
    EXPECT_EQ(p.front(), p.back());

    MCRegion region(20, 20);
    region.NewOutline(stroke);
    EXPECT_TRUE(IsFinished(region));
    EXPECT_TRUE(region.Contains(11, 3));
    EXPECT_TRUE(region.Contains(3, 11));
    EXPECT_FALSE(region.Contains(13, 7));
    EXPECT_FALSE(region.Contains(1, 7));
}

TEST(MCRegionTest, InsertedLinePointsGoBeforeTheLastPoint)
{
    struct Case { std::vector<RegionPoint> list; int i, j; std::vector<RegionPoint> expected; };
    // The new points lie strictly between points i and j. The longer axis advances by 1 and the
    // offset on the other is rounded, halves away from zero: for (0, 0) to (4, 2) the offsets 0.5,
    // 1 and 1.5 give y = 1, 1 and 2; for (5, 0) to (3, 4) the offsets -0.5, -1 and -1.5 give x =
    // 4, 4 and 3.
    const Case cases[] = {
        // x-major: y steps by the rounded slope
        {{{0, 0}, {4, 2}}, 0, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // y-major, leftwards
        {{{5, 0}, {3, 4}}, 0, 1, {{5, 0}, {4, 1}, {4, 2}, {3, 3}, {3, 4}}},
        // neighbours: nothing to fill in
        {{{3, 3}, {4, 4}}, 0, 1, {{3, 3}, {4, 4}}},
        // the closing edge of a polygon lands before its last point
        {{{0, 0}, {0, 1}, {3, 1}}, 0, 2, {{0, 0}, {0, 1}, {1, 0}, {2, 1}, {3, 1}}},
        // indices that are not in the list change nothing
        {{{0, 0}, {9, 9}}, 0, 2, {{0, 0}, {9, 9}}},
        {{{0, 0}, {9, 9}}, -1, 1, {{0, 0}, {9, 9}}},
    };
    for (const Case& c : cases) {
        MCRegion list = Outline(c.list);
        list.InsertLinePoints(c.i, c.j);
        EXPECT_EQ(list.GetPoints(), c.expected) << c.i << "->" << c.j;
    }
}

TEST(MCRegionTest, RegionCanBeItsOwnOutlineList)
{
    MCRegion region(12, 12);
    const MCRegion diamond = Diamond(5, 5, 3);
    for (const RegionPoint& p : diamond.GetPoints())
        region.AddPoint(p.x, p.y);
    // Argument and target are one object here, so the list being read is also the one the call
    // replaces with the new boundary.
    region.NewOutline(region);
    EXPECT_TRUE(region.Contains(5, 5));
    EXPECT_TRUE(IsFinished(region));
}

// ---------------------------------------------------------------------------------------------
// Resampling

TEST(MCRegionTest, ScaleMapsTargetCellsToRoundedSourceCells)
{
    // Source column 0 fills one target column, columns 1 to 8 two each, column 9 three.
    struct Case { RegionRect rect; int firstColumn, lastColumn; };
    // Target column x reads source column x / 2, halves rounded up and held at 9. Source columns 8
    // and 9 show both ends: 15 gives 7.5 and so 8, 17 gives 8.5 and so 9, and 19 gives 9.5, which
    // is held at 9. That makes 15 to 19. Columns 3 and 4 start at 5, since 2.5 rounds to 3, and
    // end at 8.
    const Case cases[] = {{{0, 0, 1, 9}, 0, 2}, {{8, 0, 9, 9}, 15, 19}, {{3, 0, 4, 9}, 5, 8}};
    for (const Case& c : cases) {
        MCRegion region(10, 10);
        RegionRect rect = c.rect;
        region.NewRect(rect);
        region.Scale(2.0);
        ASSERT_EQ(region.GetWidth(), 20);
        ASSERT_EQ(region.GetHeight(), 20);
        EXPECT_EQ(region.GetScale(), 2.0);
        // Row 10 crosses the selection in every case because the rectangles span the full height,
        // so the result depends on the column alone.
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(region.Contains(x, 10), x >= c.firstColumn && x <= c.lastColumn) << x;
        EXPECT_TRUE(HasTracedBoundary(region));
    }
}

TEST(MCRegionTest, ScaleWithTheSameFactorOrAnUnusableOneChangesNothing)
{
    MCRegion region(10, 10);
    RegionRect rect{2, 2, 6, 6};
    region.NewRect(rect);
    const Rows before = Picture(region);
    // 1.0 is the factor the region already has. Zero, negative values and NaN are refused, and so
    // is 0.01, since 10 * 0.01 leaves less than one cell.
    for (double s : {1.0, 0.0, -2.0, std::nan(""), 0.01}) {
        region.Scale(s);
        EXPECT_EQ(Picture(region), before) << s;
        EXPECT_EQ(region.GetScale(), 1.0) << s;
    }
    // A usable factor still works after the refused ones, and the size follows it: 10 * 0.5 = 5.
    region.Scale(0.5);
    EXPECT_EQ(region.GetWidth(), 5);
    EXPECT_EQ(region.GetScale(), 0.5);
}

TEST(MCRegionTest, CloneScaledCopiesOnlyPartialSelections)
{
    MCRegion clear(10, 10);
    // The pointer starts with an object in it, so the null afterwards shows that a refused call
    // empties the caller's pointer.
    std::unique_ptr<MCRegion> copy = std::make_unique<MCRegion>();
    EXPECT_FALSE(clear.CloneScaled(2.0, copy));
    EXPECT_EQ(copy, nullptr);

    MCRegion whole(10, 10);
    RegionRect all{0, 0, 9, 9};
    // A mask that covers the complete grid says the same as no mask, so it is treated like a clear
    // region and gives no copy.
    whole.NewRect(all);
    EXPECT_EQ(whole.GetPixelCount(), 100);
    EXPECT_FALSE(whole.CloneScaled(2.0, copy));

    MCRegion part(10, 10);
    RegionRect rect{2, 2, 5, 5};
    part.NewRect(rect);
    part.SetOutlineColor(255, 0, 0);
    // The copy takes the outline colour along and is scaled on its own. The source keeps its size
    // and its scale, as the last two checks show.
    ASSERT_TRUE(part.CloneScaled(3.0, copy));
    EXPECT_EQ(copy->GetWidth(), 30);
    EXPECT_EQ(copy->GetOutlineRed(), 255);
    EXPECT_EQ(part.GetWidth(), 10);
    EXPECT_EQ(part.GetScale(), 1.0);
}

// ---------------------------------------------------------------------------------------------
// Combinations

TEST(MCRegionTest, AddingToAClearRegionGivesTheShape)
{
    MCRegion region(20, 20);
    RegionRect rect{3, 4, 9, 8};
    // A clear region stands for the whole image, yet adding starts from an empty selection, so the
    // result is the rectangle alone: 7 * 5 = 35 pixels rather than the full grid.
    region.AddRect(rect);
    MCRegion direct(20, 20);
    RegionRect same{3, 4, 9, 8};
    direct.NewRect(same);
    EXPECT_EQ(Picture(region), Picture(direct));
    EXPECT_EQ(region.GetPixelCount(), 35);
}

TEST(MCRegionTest, AddingAZeroSizeRectangleDeselects)
{
    MCRegion region(20, 20);
    RegionRect rect{3, 4, 9, 8};
    region.NewRect(rect);
    // Left equals right and top equals bottom, as from a click without dragging. Adding it drops
    // the present selection instead of leaving it alone.
    RegionRect click{7, 7, 7, 7};
    region.AddRect(click);
    EXPECT_FALSE(region.HasMask());
    EXPECT_TRUE(region.Contains(0, 0));
}

TEST(MCRegionTest, SubtractingEverySelectedPixelClearsTheRegion)
{
    MCRegion region(20, 20);
    RegionRect rect{3, 4, 9, 8};
    region.NewRect(rect);
    RegionRect cover{0, 0, 15, 15};
    // The return value says that the region was combined, not that something is left: it is true
    // although the result is clear.
    EXPECT_TRUE(region.SubtractRect(cover));
    EXPECT_FALSE(region.HasMask());
    EXPECT_TRUE(region.Contains(19, 19));
}

TEST(MCRegionTest, IntersectingKeepsOnlyTheShape)
{
    // The second blob in the bottom right corner lies outside the rectangle, so the test sees
    // whole blobs go as well as the margins of the one that is cut. The remaining 4 by 2 cells all
    // touch an unselected neighbour and become boundary.
    MCRegion region = RegionOf({"##########..", "##########..", "##########..", "##########..",
                                "............", "..........##"});
    RegionRect inner{2, 1, 5, 2};
    EXPECT_TRUE(region.IntersectRect(inner));
    EXPECT_EQ(Picture(region), (Rows{"............", "..oooo......", "..oooo......", "............",
                                     "............", "............"}));
    EXPECT_TRUE(HasTracedBoundary(region));
}

TEST(MCRegionTest, IntersectAndSubtractDoNothingOnAClearOrWholeRegion)
{
    const std::vector<uint8_t> tolerance = Mask({"##..", "##..", "....", "...."});
    // Every operation gets the tolerance mask, also those that ignore it, so that one signature
    // fits all rows of the table.
    struct Case { const char* what; bool (*run)(MCRegion&, const uint8_t*); };
    const Case cases[] = {
        {"intersect rect", [](MCRegion& r, const uint8_t*) { RegionRect rc{0, 0, 1, 1}; return r.IntersectRect(rc); }},
        {"subtract rect", [](MCRegion& r, const uint8_t*) { RegionRect rc{0, 0, 1, 1}; return r.SubtractRect(rc); }},
        {"intersect circle", [](MCRegion& r, const uint8_t*) { return r.IntersectCircle(1, 1, 2); }},
        {"subtract circle", [](MCRegion& r, const uint8_t*) { return r.SubtractCircle(1, 1, 2); }},
        {"intersect ellipse", [](MCRegion& r, const uint8_t*) { return r.IntersectEllipse(1, 1, 3, 2); }},
        {"subtract ellipse", [](MCRegion& r, const uint8_t*) { return r.SubtractEllipse(1, 1, 3, 2); }},
        {"intersect outline", [](MCRegion& r, const uint8_t*) { MCRegion o = Diamond(2, 2, 1); return r.IntersectOutline(o); }},
        {"subtract outline", [](MCRegion& r, const uint8_t*) { MCRegion o = Diamond(2, 2, 1); return r.SubtractOutline(o); }},
        {"intersect wand", [](MCRegion& r, const uint8_t* m) { return r.IntersectMagicWand(m, 0, 0); }},
        {"subtract wand", [](MCRegion& r, const uint8_t* m) { return r.SubtractMagicWand(m, 0, 0); }},
        {"intersect picker", [](MCRegion& r, const uint8_t* m) { return r.IntersectColorPicker(m); }},
        {"subtract picker", [](MCRegion& r, const uint8_t* m) { return r.SubtractColorPicker(m); }},
    };
    for (const Case& c : cases) {
        MCRegion clear(4, 4);
        EXPECT_FALSE(c.run(clear, tolerance.data())) << c.what;
        EXPECT_FALSE(clear.HasMask()) << c.what;
        // The wand calls pass a seed of (0, 0), so an anchor still at (-1, -1) shows that they
        // return before recording it.
        EXPECT_EQ(clear.GetAnchor(), (RegionPoint{-1, -1})) << c.what;

        // Here a mask exists, but it selects all 16 cells. That counts as whole, so even a
        // subtraction returns false and leaves the 16 cells selected.
        MCRegion whole = RegionOf({"####", "####", "####", "####"});
        EXPECT_FALSE(c.run(whole, tolerance.data())) << c.what;
        EXPECT_EQ(whole.GetPixelCount(), 16) << c.what;
    }
}

TEST(MCRegionTest, CombinedCircleHasNoLowerRadiusLimit)
{
    MCRegion region(9, 9);
    // With radius 1 the rim is at rounded distance 0, which is the centre cell itself. NewCircle
    // refuses this radius, while the combining call accepts it.
    region.AddCircle(4, 4, 1);
    EXPECT_EQ(Picture(region)[4], "....o....");
    EXPECT_EQ(region.GetPixelCount(), 1);

    MCRegion zero(9, 9);
    zero.AddCircle(4, 4, 0);
    EXPECT_FALSE(zero.HasMask());

    MCRegion kept = RegionOf({".........", ".###.....", ".###....."});
    const Rows before = Picture(kept);
    // A circle of radius 0 adds nothing and keeps the selection, unlike a rectangle of size zero,
    // which removes it.
    kept.AddCircle(6, 1, 0);
    EXPECT_EQ(Picture(kept), before);
}

TEST(MCRegionTest, CombinedEllipseIsOnePixelShorterOnEachSemiAxis)
{
    const int cx = 10, cy = 10;
    MCRegion added(21, 21), fresh(21, 21);
    added.AddEllipse(cx, cy, 5, 5);
    fresh.NewEllipse(cx, cy, 5, 5);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const double d2 = double((x - cx) * (x - cx) + (y - cy) * (y - cy));
            // Semi-axes of 5 act as 4 when combined, hence 16 here and 25 for the fresh ellipse.
            // The cell at offset (4, 1) has d2 = 17: it is out of the combined shape and inside
            // the fresh one. Values from 1 up to 1.02 are rim cells, which may go either way, and
            // are not checked.
            if (d2 / 16 < 1) {
                EXPECT_TRUE(added.Contains(x, y)) << x << "," << y;
            }
            if (d2 / 16 >= 1.02) {
                EXPECT_FALSE(added.Contains(x, y)) << x << "," << y;
            }
            if (d2 / 25 < 1) {
                EXPECT_TRUE(fresh.Contains(x, y)) << x << "," << y;
            }
            if (d2 / 25 >= 1.02) {
                EXPECT_FALSE(fresh.Contains(x, y)) << x << "," << y;
            }
        }
    // A semi-axis of 1 leaves nothing to combine.
    MCRegion thin(21, 21);
    // The semi-axis of 1 shrinks to 0, so no shape is left whatever the other one is.
    thin.AddEllipse(cx, cy, 1, 6);
    EXPECT_FALSE(thin.HasMask());
}

TEST(MCRegionTest, EveryCombinationLeavesATracedBoundary)
{
    // Three separate blobs, one for each wand case: the seed (2, 2) lies in the large one, (8, 3)
    // in the right one and (4, 5) in the lower one.
    const Rows blobs = {"..........", ".####.....", ".####..##.", ".####..##.", "..........",
                        "...####...", "...####...", "..........", "..........", ".........."};
    const std::vector<uint8_t> tolerance = Mask(blobs);
    struct Case { const char* what; void (*run)(MCRegion&, const uint8_t*); };
    // The table covers shapes cut by the image edge and one rectangle that lies wholly to its
    // left. "intersect wand" has no cell in common with the region, as the lower blob fills rows 5
    // and 6, where the region is empty. A mask left without selected cells would fail the check.
    const Case cases[] = {
        {"add rect", [](MCRegion& r, const uint8_t*) { RegionRect rc{3, 2, 8, 7}; r.AddRect(rc); }},
        {"subtract rect", [](MCRegion& r, const uint8_t*) { RegionRect rc{2, 0, 3, 9}; r.SubtractRect(rc); }},
        {"intersect rect", [](MCRegion& r, const uint8_t*) { RegionRect rc{2, 2, 8, 6}; r.IntersectRect(rc); }},
        {"squeezed rect", [](MCRegion& r, const uint8_t*) { RegionRect rc{-4, 3, -1, 8}; r.AddRect(rc); }},
        {"add circle", [](MCRegion& r, const uint8_t*) { r.AddCircle(9, 9, 4); }},
        {"subtract circle", [](MCRegion& r, const uint8_t*) { r.SubtractCircle(2, 2, 3); }},
        {"intersect circle", [](MCRegion& r, const uint8_t*) { r.IntersectCircle(4, 4, 4); }},
        {"add ellipse", [](MCRegion& r, const uint8_t*) { r.AddEllipse(0, 8, 4, 3); }},
        {"subtract ellipse", [](MCRegion& r, const uint8_t*) { r.SubtractEllipse(5, 6, 4, 3); }},
        {"intersect ellipse", [](MCRegion& r, const uint8_t*) { r.IntersectEllipse(5, 4, 6, 4); }},
        {"add outline", [](MCRegion& r, const uint8_t*) { MCRegion o = Diamond(6, 6, 3); r.AddOutline(o); }},
        {"subtract outline", [](MCRegion& r, const uint8_t*) { MCRegion o = Diamond(3, 3, 2); r.SubtractOutline(o); }},
        {"intersect outline", [](MCRegion& r, const uint8_t*) { MCRegion o = Diamond(5, 4, 4); r.IntersectOutline(o); }},
        {"add wand", [](MCRegion& r, const uint8_t* m) { r.AddMagicWand(m, 8, 3); }},
        {"subtract wand", [](MCRegion& r, const uint8_t* m) { r.SubtractMagicWand(m, 2, 2); }},
        {"intersect wand", [](MCRegion& r, const uint8_t* m) { r.IntersectMagicWand(m, 4, 5); }},
        {"add picker", [](MCRegion& r, const uint8_t* m) { r.AddColorPicker(m); }},
        {"subtract picker", [](MCRegion& r, const uint8_t* m) { r.SubtractColorPicker(m); }},
        {"intersect picker", [](MCRegion& r, const uint8_t* m) { r.IntersectColorPicker(m); }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no operation works on the result of the one before. Its two
        // blobs are far enough apart that a shape can change one and leave the other.
        MCRegion region = RegionOf({"..........", "..######..", "..######..", "..######..", "..######..",
                                    "..........", "..........", "......####", "......####", ".........."});
        c.run(region, tolerance.data());
        EXPECT_TRUE(HasTracedBoundary(region)) << c.what;
    }
}

TEST(MCRegionTest, CombinationsMergeAsTheirNamesSay)
{
    const Rows base = {"######..", "######..", "......##"};
    struct Case { const char* what; void (*run)(MCRegion&); Rows expected; };
    // Adding fills columns 4 to 7 of rows 1 and 2, so (4, 1) and (5, 1) gain selected neighbours
    // below and turn from boundary to inside. Subtracting splits the upper blob, and the cells
    // along the cut become boundary. The boundary is therefore worked out again over the merged
    // mask.
    const Case cases[] = {
        {"add", [](MCRegion& r) { RegionRect rc{4, 1, 7, 2}; r.AddRect(rc); },
         {"oooooo..", "oooo##oo", "....oooo"}},
        {"subtract", [](MCRegion& r) { RegionRect rc{2, 0, 3, 2}; r.SubtractRect(rc); },
         {"oo..oo..", "oo..oo..", "......oo"}},
        {"intersect", [](MCRegion& r) { RegionRect rc{1, 0, 6, 2}; r.IntersectRect(rc); },
         {".ooooo..", ".ooooo..", "......o."}},
    };
    for (const Case& c : cases) {
        MCRegion region = RegionOf(base);
        c.run(region);
        EXPECT_EQ(Picture(region), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Magic wand and colour picker

TEST(MCRegionTest, WandTakesTheSeedsBlobPickerTakesAll)
{
    const Rows blobs = {"........", ".###....", ".###..##", "......##", "........"};
    const std::vector<uint8_t> tolerance = Mask(blobs);
    MCRegion wand(8, 5), picker(8, 5);
    wand.NewMagicWand(tolerance.data(), 2, 2);
    picker.NewColorPicker(tolerance.data());
    // Both blobs are two rows high, so each of their cells touches the outside and there is no '#'
    // in the results.
    EXPECT_EQ(Picture(wand), (Rows{"........", ".ooo....", ".ooo....", "........", "........"}));
    EXPECT_EQ(Picture(picker), (Rows{"........", ".ooo....", ".ooo..oo", "......oo", "........"}));
    EXPECT_TRUE(IsFinished(wand));
    EXPECT_TRUE(IsFinished(picker));
    EXPECT_EQ(tolerance, Mask(blobs));   // the caller's mask is left as it was
}

TEST(MCRegionTest, WandSeedOnAnUnmaskedCellClearsTheRegion)
{
    const std::vector<uint8_t> tolerance = Mask({"##..", "##..", "...."});
    MCRegion region(4, 3);
    RegionRect rect{0, 0, 3, 2};
    region.NewRect(rect);
    // The seed (3, 2) lies in the old rectangle but is not marked in the tolerance mask. The old
    // selection goes all the same, and the anchor still records the pick.
    region.NewMagicWand(tolerance.data(), 3, 2);
    EXPECT_FALSE(region.HasMask());
    EXPECT_EQ(region.GetAnchor(), (RegionPoint{3, 2}));
}

TEST(MCRegionTest, WandMissesACellReachedOnlyDiagonallyAfterTheSweeps)
{
    const std::vector<uint8_t> tolerance = Mask({".#.", "#.#", "#.#"});
    MCRegion region(3, 3);
    region.NewMagicWand(tolerance.data(), 0, 2);
    // The seed is the lower left cell. The top cell is taken diagonally from (0, 1), but the right
    // column, which touches it the same way on the other side, stays out. A full 8-connected fill
    // would select five cells, so replacing the wand's search with one changes this result.
    EXPECT_EQ(Picture(region), (Rows{".o.", "o..", "o.."}));
    EXPECT_EQ(region.GetPixelCount(), 3);
}

TEST(MCRegionTest, WandRaysStepDiagonallyBetweenUnmaskedCells)
{
    const std::vector<uint8_t> tolerance = Mask({"#....", ".#...", "..#..", "...#.", "....#"});
    MCRegion region(5, 5);
    // The marked cells touch only at their corners, so the count of 5 is reached only by diagonal
    // steps all the way from the seed to (4, 4).
    region.NewMagicWand(tolerance.data(), 0, 0);
    EXPECT_EQ(region.GetPixelCount(), 5);
}

TEST(MCRegionTest, WandFollowsAWindingCorridor)
{
    // A spiral corridor: the sweeps alone cannot follow its turns, the restarts must.
    const Rows spiral = {"#########.", "........#.", ".######.#.", ".#....#.#.", ".#.##.#.#.",
                         ".#.#..#.#.", ".#.####.#.", ".#......#.", ".########.", ".........."};
    const std::vector<uint8_t> tolerance = Mask(spiral);
    MCRegion region(10, 10);
    region.NewMagicWand(tolerance.data(), 0, 0);
    EXPECT_TRUE(IsFinished(region));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(region.Contains(x, y), spiral[y][x] == '#') << x << "," << y;
}

TEST(MCRegionTest, WandSeedIsClampedIntoTheGrid)
{
    const std::vector<uint8_t> tolerance = Mask({"#...", "....", "...#"});
    struct Case { int x, y; RegionPoint anchor; bool cornerSelected; };
    // (100, 100) and (3, 50) both clamp to (3, 2), the marked cell in the bottom right corner, and
    // (-5, -5) clamps to (0, 0). The anchor holds the clamped seed. The two marked cells are far
    // apart, so just one is selected each time.
    for (const Case& c : {Case{100, 100, {3, 2}, false}, Case{3, 50, {3, 2}, false}, Case{-5, -5, {0, 0}, true}}) {
        MCRegion region(4, 3);
        region.NewMagicWand(tolerance.data(), c.x, c.y);
        EXPECT_EQ(region.GetAnchor(), c.anchor) << c.x << "," << c.y;
        EXPECT_EQ(region.Contains(0, 0), c.cornerSelected) << c.x << "," << c.y;
        EXPECT_EQ(region.GetPixelCount(), 1) << c.x << "," << c.y;
    }
}

TEST(MCRegionTest, MissingToleranceMaskChangesNothing)
{
    MCRegion region(6, 6);
    RegionRect rect{1, 1, 3, 3};
    region.NewRect(rect);
    const Rows before = Picture(region);
    // Even the New calls, which otherwise replace the selection, keep it when the tolerance mask
    // is null.
    region.NewMagicWand(nullptr, 2, 2);
    region.NewColorPicker(nullptr);
    region.AddMagicWand(nullptr, 2, 2);
    region.SubtractColorPicker(nullptr);
    EXPECT_EQ(Picture(region), before);
}

TEST(MCRegionTest, WandCombinationsUseTheConnectedPartOnly)
{
    const std::vector<uint8_t> tolerance = Mask({"##....##", "##....##", "........"});
    MCRegion region = RegionOf({"........", "........", "########"});
    // Connection is judged in the tolerance mask alone. The region's full bottom row would link
    // the two blobs, but that row is unmarked in the tolerance, so the left blob stays out.
    region.AddMagicWand(tolerance.data(), 7, 0);
    EXPECT_EQ(Picture(region), (Rows{"......oo", "......oo", "oooooooo"}));
    EXPECT_EQ(region.GetAnchor(), (RegionPoint{7, 0}));

    MCRegion picker = RegionOf({"........", "........", "########"});
    // The same mask through the picker adds both blobs, since it looks at no seed and no
    // connection.
    picker.AddColorPicker(tolerance.data());
    EXPECT_EQ(Picture(picker), (Rows{"oo....oo", "oo....oo", "oooooooo"}));
}

} // namespace
