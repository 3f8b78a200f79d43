// The arithmetic of moving through a view: which frames the tiles show.
#include "render/NavigationMath.h"

#include <gtest/gtest.h>

namespace {

TEST(KeepFrameVisible, ScrollsJustFarEnoughToShowTheCurrentFrame)
{
    const struct {
        int current, count, tiles, first, expected;
    } cases[] = {
        {5, 10, 4, 0, 2},  // past the last tile: it becomes the last one shown (2..5)
        {9, 10, 4, 2, 6},  // the last frame fills the tiles up to it (6..9)
        {0, 10, 4, 6, 0},  // the first frame shows from the start
        {3, 10, 4, 2, 2},  // inside the tiles: nothing moves
        {1, 10, 4, 4, 1},  // before the first tile: it becomes the first one shown
        {2, 3, 4, 0, 0},   // the last frame of fewer frames than tiles keeps the start
        {4, 10, 1, 3, 4},  // one tile follows the frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepFrameVisible(c.current, c.count, c.tiles, c.first), c.expected)
            << c.current << " of " << c.count << " in " << c.tiles << " from " << c.first;
}

} // namespace

namespace {

TEST(NavigationMath, ZoomStepsStayWithinTheZoomRange)
{
    const struct {
        double zoom;
        bool out;
        double expected;
    } cases[] = {{1.0, false, 1.2}, {1.0, true, 0.8}, {8.0, false, 8.0}, {0.2, true, 0.2}, {7.9, false, 8.0}, {0.3, true, 0.2}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZoomStep(c.zoom, c.out), c.expected) << c.zoom << (c.out ? " out" : " in");
}

TEST(NavigationMath, DynamicZoomFollowsTheVerticalDrag)
{
    EXPECT_DOUBLE_EQ(DynamicZoom(1.0, 100, 110), 0.8);  // 10 pixels down
    EXPECT_DOUBLE_EQ(DynamicZoom(1.0, 100, 50), 2.0);   // 50 pixels up add 1.0
    EXPECT_DOUBLE_EQ(DynamicZoom(7.5, 100, 0), 8.0);
    EXPECT_DOUBLE_EQ(DynamicZoom(0.5, 0, 100), 0.2);
}

TEST(NavigationMath, PanMovesImagePixelsAndKeepsTheShownPartInsideTheImage)
{
    EXPECT_EQ(PanStep(7, 2.0), 3);    // truncated toward zero
    EXPECT_EQ(PanStep(-7, 2.0), -3);
    EXPECT_EQ(PanStep(1, 1.5), 0);    // too small a step at a zoom above 1 does not pan
    // Columns 100..299 of a 512-pixel image shown.
    EXPECT_EQ(ClampPanShift(40, 100, 299, 512), 40);
    EXPECT_EQ(ClampPanShift(150, 100, 299, 512), 100);   // the left edge stops at column 0
    EXPECT_EQ(ClampPanShift(-300, 100, 299, 512), -212);  // the right edge stops at column 511
}

TEST(NavigationMath, LevelWindowDragStepsByTheSensitivityAndStaysInRange)
{
    // Wmax 4096 at sensitivity 50: 2 units per pixel.
    EXPECT_EQ(LevelWindowDrag({40, 400}, 10, 5, 4096, 50, -1024, 3071), (WindowSetting{50, 420}));
    EXPECT_EQ(LevelWindowDrag({40, 400}, -3, -3, 4096, 50, -1024, 3071), (WindowSetting{34, 394}));
    EXPECT_EQ(LevelWindowDrag({40, 400}, 1, 0, 4096, 25, -1024, 3071), (WindowSetting{40, 401}));
    EXPECT_EQ(LevelWindowDrag({40, 400}, -1000, 0, 4096, 50, -1024, 3071).width, 1);
    EXPECT_EQ(LevelWindowDrag({40, 400}, 5000, 0, 4096, 50, -1024, 3071).width, 4096);
    EXPECT_EQ(LevelWindowDrag({40, 400}, 0, -5000, 4096, 50, -1024, 3071).level, -1024);
    EXPECT_EQ(LevelWindowDrag({40, 400}, 0, 5000, 4096, 50, -1024, 3071).level, 3071);
}

TEST(NavigationMath, BandZoomFillsTheTileToTwoDecimals)
{
    EXPECT_DOUBLE_EQ(ZoomForBand(1.0, 796, 596, 199, 99), 4.0);  // 4.0 and 6.02: the smaller
    EXPECT_NEAR(ZoomForBand(1.0, 300, 300, 220, 220), 1.36, 1e-6);  // 1.3636 truncated
    EXPECT_DOUBLE_EQ(ZoomForBand(2.0, 800, 800, 10, 10), 8.0);
    EXPECT_DOUBLE_EQ(ZoomForBand(0.2, 100, 100, 500, 500), 0.2);
}

} // namespace
