// The tile arrangement: tile rectangles of grids and panes, fit zooms, and the source and
// destination rectangles of a zoom, as the figures worked out by hand say.
#include "render/ViewportLayout.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Copies the rectangles out, so that a list taken before a relayout can be compared with the tiles
// after it.
std::vector<ViewRect> TileRects(const ViewportLayout& layout)
{
    std::vector<ViewRect> rects;
    for (const auto& tile : layout.m_Tiles)
        rects.push_back(tile->m_rcTile);
    return rects;
}

ViewportLayout MakeLayout(ViewRect client, unsigned rows, unsigned columns, unsigned span, int mode = 0)
{
    ViewportLayout layout;
    layout.m_rcClient = client;
    layout.m_nRows = rows;
    layout.m_nColumns = columns;
    layout.m_nSpan = span;
    layout.m_nMode = mode;
    // Rebuild comes last because the tiles are made from the fields as they stand at this call; a
    // test that changes the client rectangle later calls Layout itself.
    layout.Rebuild();
    return layout;
}

struct ArrangementCase {
    const char* name;
    ViewRect client;
    unsigned rows, columns, span;
    int mode;
    std::vector<ViewRect> tiles;
};

} // namespace

TEST(ViewportLayoutTest, ArrangementsPlaceTheirTiles)
{
    // The grids keep a margin and a gap of 4 pixels. In the 3x3 case one cell step is (604 - 4) /
    // 3 = 200, so the tile spanning two cells runs from 4 to 4 + 400 - 4 = 400 and its neighbour
    // from 404 to 600. Vectors compare in list order, so the order of creation counts too: the
    // wide lower one of the four panes comes third, before the one at the top right.
    const ArrangementCase cases[] = {
        {"1x1", {0, 0, 804, 604}, 1, 1, 1, 0, {{4, 4, 800, 600}}},
        {"3x3 span 2", {0, 0, 604, 604}, 3, 3, 2, 0,
         {{4, 4, 400, 400}, {404, 4, 600, 200}, {404, 204, 600, 400}, {4, 404, 200, 600}, {204, 404, 400, 600},
          {404, 404, 600, 600}}},
        {"2x2", {0, 0, 804, 604}, 2, 2, 1, 0,
         {{4, 4, 400, 300}, {404, 4, 800, 300}, {4, 304, 400, 600}, {404, 304, 800, 600}}},
        {"three panes", {0, 0, 1000, 800}, 1, 1, 1, 1, {{4, 4, 595, 475}, {599, 4, 996, 475}, {4, 479, 996, 796}}},
        {"four panes", {0, 0, 1000, 800}, 1, 1, 1, 2,
         {{4, 4, 330, 475}, {333, 4, 662, 475}, {4, 479, 996, 796}, {665, 4, 996, 475}}},
        {"3 rows 2 columns span 2", {0, 0, 804, 604}, 3, 2, 2, 0,
         {{4, 4, 800, 298}, {4, 302, 398, 600}, {402, 302, 800, 600}}},
        {"2 rows 3 columns span 2", {0, 0, 804, 604}, 2, 3, 2, 0,
         {{4, 4, 398, 600}, {402, 4, 800, 298}, {402, 302, 800, 600}}},
    };
    for (const ArrangementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewportLayout layout = MakeLayout(c.client, c.rows, c.columns, c.span, c.mode);
        EXPECT_EQ(TileRects(layout), c.tiles);
    }
}

TEST(ViewportLayoutTest, GridTileCountLeavesOutTheSpannedCells)
{
    // 16 cells less the 9 under the span, plus the one tile that covers them, make 8.
    EXPECT_EQ(MakeLayout({0, 0, 800, 600}, 4, 4, 3).TileCount(), 8);
    EXPECT_EQ(MakeLayout({0, 0, 800, 600}, 16, 16, 1).TileCount(), 256);
}

TEST(ViewportLayoutTest, TooSmallClientKeepsTheTiles)
{
    ViewportLayout layout = MakeLayout({0, 0, 804, 604}, 1, 2, 1);
    const auto before = TileRects(layout);
    layout.m_rcClient = {0, 0, 5, 600};  // column width 0
    layout.Layout(true);
    EXPECT_EQ(TileRects(layout), before);
    // Narrower than the margin itself, so nothing is left to divide; the old rectangles must stand
    // here as well.
    layout.m_rcClient = {0, 0, 2, 2};
    layout.Layout(true);
    EXPECT_EQ(TileRects(layout), before);
}

TEST(ViewportLayoutTest, ZoomGivesSourceAndDestination)
{
    // Destinations end at the tile edge, sources at the last pixel shown. Fitted, 512 is centred
    // in the 796 x 596 tile: 4 + (796 - 512) / 2 = 146. For 2048 the height decides: 596 / 2048
    // gives 0.291 at three decimals. At zoom 2 the tile shows 398 x 298 pixels, so the source
    // starts at (512 - 398) / 2 = 57 and ends at 57 + 397 = 454.
    struct ZoomCase {
        const char* name;
        int width, height;
        bool fit;
        double zoom;  // used when not fitting
        double expectedZoom;
        ViewRect dest, source;
    } cases[] = {
        {"512 fitted is not enlarged", 512, 512, true, 0, 1.0, {146, 46, 658, 558}, {0, 0, 511, 511}},
        {"2048 fitted", 2048, 2048, true, 0, 0.291, {104, 4, 700, 600}, {0, 0, 2047, 2047}},
        {"512 at zoom 2 fills the tile", 512, 512, false, 2.0, 2.0, {4, 4, 800, 600}, {57, 107, 454, 404}},
        {"no image", 0, 0, true, 0, 1.0, {4, 4, 800, 600}, {4, 4, 800, 600}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewportLayout layout = MakeLayout({0, 0, 804, 604}, 1, 1, 1);
        TileState* tile = layout.GetTile(0);
        tile->m_nImageWidth = c.width;
        tile->m_nImageHeight = c.height;
        tile->m_dZoomX = tile->m_dZoomY = c.zoom;
        layout.Layout(c.fit);
        EXPECT_DOUBLE_EQ(tile->Zoom(), c.expectedZoom);
        EXPECT_EQ(tile->m_rcDest, c.dest);
        EXPECT_EQ(tile->m_rcSource, c.source);
    }
}

// Clear drops the tiles and puts the grid back to 1x1 and the first item to 0, while the mode
// chosen before must survive.
TEST(ViewportLayoutTest, ClearKeepsTheMode)
{
    ViewportLayout layout = MakeLayout({0, 0, 1000, 800}, 2, 3, 1, 2);
    layout.m_nFirstItem = 5;
    layout.Clear();
    EXPECT_EQ(layout.TileCount(), 0);
    EXPECT_EQ(layout.m_nRows, 1u);
    EXPECT_EQ(layout.m_nColumns, 1u);
    EXPECT_EQ(layout.m_nFirstItem, 0);
    EXPECT_EQ(layout.m_nMode, 2);
    EXPECT_EQ(layout.GetTile(0), nullptr);
}
