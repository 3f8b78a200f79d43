/*
 * Pins the arithmetic under the annotation items with small integer points whose results can be
 * worked out by hand. It covers line angles, the angle at a vertex, inclusive lengths, the
 * quadrilateral around a line and the test for a point inside it. The functions share no state, so
 * the tests can run in any order. Degenerate input, such as a line of no length, has a fixed
 * answer in each group that tries it.
 */
#include "series/AnnotationGeometry.h"

#include <gtest/gtest.h>

#include <QList>

TEST(AnnotationGeometry, LineAngleCountsUpwardAsPositive)
{
    struct Case {
        int x0, y0, x1, y1;
        double degrees;
    };
    // Image rows grow downward, so the row difference is negated: (0, 10) to (0, 0) goes up and
    // gives 90, while (0, 0) to (10, 10) gives -45. A line of no length gives 0.
    const QList<Case> cases = {
        {0, 0, 10, 10, -45}, {0, 10, 0, 0, 90}, {0, 0, 0, 10, -90}, {5, 5, 5, 5, 0},
        {0, 0, 10, 0, 0},    {10, 0, 0, 0, 180}, {0, 10, 10, 0, 45},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ComputeLineAngle(c.x0, c.y0, c.x1, c.y1), c.degrees) << c.x0 << ',' << c.y0 << ' ' << c.x1 << ',' << c.y1;
        EXPECT_DOUBLE_EQ(ComputeSegmentAngle(c.x0, c.y0, c.x1, c.y1), c.degrees);
    }
    // Exactly 90, not a rounding neighbour: callers compare against it.
    EXPECT_EQ(ComputeLineAngle(3, 7, 3, 2), 90.0);
}

TEST(AnnotationGeometry, AngleAtVertex)
{
    EXPECT_NEAR(ComputeAngleAtVertex({0, 0}, {10, 0}, {0, 10}), 90, 1e-12);
    EXPECT_NEAR(ComputeAngleAtVertex({0, 0}, {0, 10}, {10, 0}), 90, 1e-12);
    EXPECT_NEAR(ComputeAngleAtVertex({5, 5}, {10, 5}, {0, 5}), 180, 1e-12);
    EXPECT_NEAR(ComputeAngleAtVertex({0, 0}, {10, 10}, {10, 0}), 45, 1e-12);
    // An arm of no length has no direction, so the answer is 0, whichever arm it is.
    EXPECT_EQ(ComputeAngleAtVertex({3, 3}, {3, 3}, {10, 0}), 0);
    EXPECT_EQ(ComputeAngleAtVertex({3, 3}, {10, 0}, {3, 3}), 0);
}

// Lengths are counted inclusively along each axis whichever end was drawn first.
TEST(AnnotationGeometry, PixelDistanceIsTheSameInEveryDrawingDirection)
{
    EXPECT_EQ(ComputePixelDistance(0, 0, 9, 0), 10);  // sqrt(100 + 1), rounded
    EXPECT_EQ(ComputePixelDistance(9, 0, 0, 0), 10);
    struct Ends {
        int x0, y0, x1, y1;
    };
    for (const Ends& e : {Ends{0, 0, 10, 10}, Ends{10, 10, 0, 0}, Ends{0, 10, 10, 0}, Ends{10, 0, 0, 10}})
        EXPECT_EQ(ComputePixelDistance(e.x0, e.y0, e.x1, e.y1), 16) << e.x0 << ',' << e.y0;  // sqrt(121 + 121)
    // Ten columns of 0.5 make 5 and one row of 0.5 makes 0.5, hence sqrt(25 + 0.25).
    EXPECT_DOUBLE_EQ(ComputeInclusiveLength(10, 5, 19, 5, 0.5, 0.5), std::sqrt(25 + 0.25));
    EXPECT_DOUBLE_EQ(ComputeInclusiveLength(19, 5, 10, 5, 0.5, 0.5), std::sqrt(25 + 0.25));
}

TEST(AnnotationGeometry, ArrowHeadIsTheQuadrilateralAroundTheLine)
{
    AnnotationPoint head[4];
    // Half of the size, 6, lies on each side of the line; the corners run start, end, end, start.
    ASSERT_TRUE(ComputeArrowHead(12, head, 0, 0, 100, 0));
    EXPECT_EQ(head[0], (AnnotationPoint{0, -6}));
    EXPECT_EQ(head[1], (AnnotationPoint{100, -6}));
    EXPECT_EQ(head[2], (AnnotationPoint{100, 6}));
    EXPECT_EQ(head[3], (AnnotationPoint{0, 6}));

    ASSERT_TRUE(ComputeArrowHead(20, head, 10, 50, 10, 10));  // vertical, going up
    EXPECT_EQ(head[0], (AnnotationPoint{0, 50}));
    EXPECT_EQ(head[2], (AnnotationPoint{20, 10}));

    // Without a direction there is no head: the call returns false and must leave the caller's
    // points alone.
    const AnnotationPoint untouched{7, 7};
    head[0] = untouched;
    EXPECT_FALSE(ComputeArrowHead(12, head, 4, 4, 4, 4));
    EXPECT_EQ(head[0], untouched);
}

TEST(AnnotationGeometry, PointInQuadrilateralIncludesEdgesAndCorners)
{
    const AnnotationPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        int x, y;
        bool inside;
    };
    const QList<Case> cases = {
        {5, 5, true},  {0, 0, true},   {10, 10, true}, {5, 0, true},   {10, 5, true},
        {11, 5, false}, {-1, 5, false}, {5, 11, false}, {20, 20, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInQuadrilateral(square, c.x, c.y), c.inside) << c.x << ',' << c.y;
    // A quadrilateral collapsed onto a line still holds the points of that line.
    const AnnotationPoint flat[4] = {{0, 0}, {10, 0}, {10, 0}, {0, 0}};
    EXPECT_TRUE(PointInQuadrilateral(flat, 4, 0));
    EXPECT_FALSE(PointInQuadrilateral(flat, 4, 1));
}
