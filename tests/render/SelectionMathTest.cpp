// The selection tools' arithmetic: the keys' combination, radii at a zoom, corner marks and the
// marching ants' pattern.
#include "render/SelectionMath.h"

#include <gtest/gtest.h>

TEST(SelectionMath, KeysChooseTheCombination)
{
    EXPECT_EQ(SelectModeFromKeys(false, false), SelectMode::New);
    EXPECT_EQ(SelectModeFromKeys(true, false), SelectMode::Add);
    EXPECT_EQ(SelectModeFromKeys(false, true), SelectMode::Subtract);
    EXPECT_EQ(SelectModeFromKeys(true, true), SelectMode::Intersect);
}

TEST(SelectionMath, ShapesSpanTheirPointsAndRadiiFollowTheZoom)
{
    // Dragged back across the anchor: still the rectangle between the two points.
    const RegionRect back = SpannedRect(QPoint(50, 40), QPoint(10, 60));
    EXPECT_EQ(back, (RegionRect{10, 40, 50, 60}));
    EXPECT_EQ(CircleRadius(QPoint(0, 0), QPoint(3, 4)), 5);
    EXPECT_EQ(CircleRadius(QPoint(0, 0), QPoint(1, 1)), 1);
    EXPECT_EQ(ImageRadius(21, 2.0), 11);  // trunc(10.5 + 0.5)
    EXPECT_EQ(ImageRadius(21, 0.0), 21);
    EXPECT_EQ(CircleCornerMark(4), 4);
    EXPECT_EQ(CircleCornerMark(40), 10);
    EXPECT_EQ(EllipseCornerMark(30, 9), 4);
}

TEST(SelectionMath, AntsMarchInBandsOfSixPixels)
{
    // Phase 0: x + y from 0 to 5 black, 6 to 11 white, 12 to 17 black.
    for (int sum = 0; sum < 18; ++sum)
        EXPECT_EQ(IsAntWhite(sum, 0, 0), sum >= 6 && sum <= 11) << sum;
    // Phase 1 moves every band by one pixel.
    for (int sum = 1; sum < 18; ++sum)
        EXPECT_EQ(IsAntWhite(0, sum, 1), IsAntWhite(0, sum - 1, 0)) << sum;
    // A negative sum is black.
    EXPECT_FALSE(IsAntWhite(-20, 0, 0));
    std::vector<QPoint> white, black;
    SplitAnts({{0, 0}, {3, 3}, {10, 0}}, 0, 0, 0, white, black);
    EXPECT_EQ(white, (std::vector<QPoint>{QPoint(3, 3), QPoint(10, 0)}));
    EXPECT_EQ(black, (std::vector<QPoint>{QPoint(0, 0)}));
}
