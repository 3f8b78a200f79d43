// The tools' arithmetic: lines pulled into the image (also straight up and down from the
// anchor), the angle label's side, ROI hit codes and ROI moves and resizes.
#include "render/AnnotationToolMath.h"
#include "series/DicomFrame.h"

#include <gtest/gtest.h>

TEST(AnnotationToolMath, LinesArePulledIntoTheImageAlongTheirDirection)
{
    const struct {
        QPoint end, anchor, expected;
    } cases[] = {
        {{-100, 50}, {100, 50}, {0, 50}},
        {{300, 50}, {100, 50}, {199, 50}},
        {{-100, 0}, {100, 100}, {0, 50}},
        {{100, -50}, {100, 20}, {100, 0}},    // straight up: no slope to divide by
        {{200, 300}, {200, 20}, {199, 99}},   // an anchor on the last column and beyond
        {{50, 60}, {10, 10}, {50, 60}},       // inside: unchanged
    };
    for (const auto& c : cases) {
        QPoint end = c.end;
        ClipLineToImage(end, c.anchor, 200, 100);
        EXPECT_EQ(end, c.expected) << c.end.x() << "," << c.end.y();
    }
}

TEST(AnnotationToolMath, AngleLabelStandsAwayFromTheArms)
{
    const QSize label(40, 12);
    // Arms right and up: left of and below the vertex.
    EXPECT_EQ(PlaceAngleLabel({100, 100}, {150, 100}, {100, 50}, label), QPoint(100 - 40 - 3, 103));
    // Arms left and down: right of and above.
    EXPECT_EQ(PlaceAngleLabel({100, 100}, {50, 100}, {100, 150}, label), QPoint(103, 100 - 12 - 3));
}

TEST(AnnotationToolMath, RoiHitCodesAndEdits)
{
    CRoiStatistics r;
    r.left = 100, r.top = 100, r.right = 200, r.bottom = 160;
    EXPECT_EQ(RoiHitCode(r, 150, 102, false), 3);
    EXPECT_EQ(RoiHitCode(r, 99, 130, false), 5);
    EXPECT_EQ(RoiHitCode(r, 150, 130, false), 1);
    EXPECT_EQ(RoiHitCode(r, 150, 130, true), 0);
    EXPECT_EQ(RoiHitCode(r, 203, 163, true), 9);
    EXPECT_EQ(RoiHitCode(r, 250, 130, false), 0);

    const RegionRect start{100, 100, 200, 200};
    EXPECT_EQ(MoveRoi(start, QPoint(500, 0), 512, 512), (RegionRect{0, 100, 100, 200}));
    EXPECT_EQ(MoveRoi(start, QPoint(-500, -20), 512, 512), (RegionRect{411, 120, 511, 220}));
    EXPECT_EQ(RoiDisplacement(QPoint(50, 50), QPoint(40, 71), 2.0), QPoint(5, -10));
    // The bottom-right handle dragged far up-left: the ellipse shrinks about its centre to
    // 3 or 4 pixels, the rectangle keeps an extent of 52.
    const RegionRect ellipse = ResizeRoi(start, 9, QPoint(1000, 1000), true, 512, 512);
    EXPECT_GE(ellipse.right - ellipse.left, 3);
    EXPECT_LE(ellipse.right - ellipse.left, 4);
    EXPECT_EQ(ellipse.left + ellipse.right, 300);
    const RegionRect rectangle = ResizeRoi(start, 9, QPoint(1000, 1000), false, 512, 512);
    EXPECT_EQ(rectangle.right - rectangle.left, 52);
    EXPECT_EQ(rectangle.left, 100);
    // Edges stay inside the image.
    EXPECT_EQ(ResizeRoi(start, 2, QPoint(300, 300), false, 512, 512).left, 0);
}

TEST(AnnotationToolMath, LinesArePulledIntoARegionAndLockedToAnAxis)
{
    const RegionRect region{10, 20, 50, 40};
    const struct {
        QPoint end, anchor, expected;
    } cases[] = {
        {{90, 30}, {30, 30}, {50, 30}},
        {{30, 0}, {30, 30}, {30, 20}},      // straight up: no slope to divide by
        {{50, 80}, {50, 30}, {50, 40}},     // an anchor on the region's last column, straight down
        {{-30, 50}, {30, 30}, {10, 36}},    // left edge first (y 36.67 truncated), inside the bottom
        {{20, 25}, {30, 30}, {20, 25}},     // inside: unchanged
    };
    for (const auto& c : cases) {
        QPoint end = c.end;
        ClipLineToRect(end, c.anchor, region);
        EXPECT_EQ(end, c.expected) << c.end.x() << "," << c.end.y();
    }
    EXPECT_EQ(LockToAxis({10, 10}, {40, 25}), QPoint(40, 10));
    EXPECT_EQ(LockToAxis({10, 10}, {20, 45}), QPoint(10, 45));
    EXPECT_EQ(LockToAxis({10, 10}, {20, 20}), QPoint(10, 20));  // a tie goes vertical
}
