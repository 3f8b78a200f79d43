// The multiplanar arithmetic: the axial position, the slice lines in the reformatted planes,
// the crossing in each plane and what a drag of it selects; planes or stacks too small to
// place a slice in give no answer instead of dividing by zero.
#include "render/MprGeometry.h"

#include <gtest/gtest.h>

TEST(MprGeometryTest, AxialPositionCountsFromTheFarEndOfAnAscendingStackAndIsClamped)
{
    const struct {
        MprStack stack;
        int current, expected;
    } cases[] = {
        {{10, 0, 9, false}, 3, 3}, {{10, 0, 9, true}, 3, 6}, {{10, 5, 14, false}, 7, 2},
        {{10, 0, 9, false}, 12, 9},  // outside the stack: the last position, not a wrapped one
        {{10, 5, 14, true}, 2, 9},   {{0, 0, 0, false}, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AxialPosition(c.stack, c.current), c.expected) << c.current;
}

TEST(MprGeometryTest, DragRowsOfTheCoronalPlaneSelectFrames)
{
    // A 50-slice ascending stack from frame 0, the coronal image 99 rows high.
    const MprStack stack{50, 0, 49, true};
    MprPlanes planes;
    planes.count = 50;
    planes.coronalHeight = 99;
    planes.sagittal = 7;
    const struct {
        int row, frame;
    } cases[] = {{0, 49}, {98, 0}, {-5, 49}, {500, 0}, {49, 25}};
    for (const auto& c : cases) {
        const MprSelection s = SelectionFromDrag(MprCoronal, QPoint(3, c.row), stack, planes);
        ASSERT_TRUE(s.frame) << c.row;
        EXPECT_EQ(*s.frame, c.frame) << c.row;
        EXPECT_EQ(s.sagittal, 3);
        EXPECT_FALSE(s.coronal);
    }
    // The acquired plane: column to sagittal, row to coronal.
    const MprSelection acquired = SelectionFromDrag(MprAcquired, QPoint(100, 40), stack, planes);
    EXPECT_EQ(acquired.sagittal, 100);
    EXPECT_EQ(acquired.coronal, 40);
    EXPECT_FALSE(acquired.frame);
}

TEST(MprGeometryTest, CrossingsInEachPlaneAndNoneWherePlanesAreTooSmall)
{
    MprPlanes p;
    p.sagittal = 20;
    p.coronal = 30;
    p.axial = 4;
    p.count = 9;
    p.coronalHeight = 17;
    p.sagittalWidth = 33;
    p.sagittalHeight = 17;
    EXPECT_EQ(CrossingInTile(MprAcquired, p), QPoint(20, 30));
    EXPECT_EQ(CrossingInTile(MprCoronal, p), QPoint(20, 8));   // 4 x 16 / 8
    EXPECT_EQ(CrossingInTile(MprSagittal, p), QPoint(30, 8));
    p.ultrasound = true;
    EXPECT_EQ(CrossingInTile(MprSagittal, p), QPoint(16, 30));  // (9-1-4) x 32 / 8
    EXPECT_FALSE(CrossingInTile(MprScout, p));

    MprPlanes oneSlice = p;
    oneSlice.count = 1;
    oneSlice.axial = 0;
    MprPlanes thin = p;
    thin.coronalHeight = 1;
    thin.sagittalWidth = 1;
    thin.sagittalHeight = 1;
    for (const MprPlanes& q : {oneSlice, thin}) {
        EXPECT_FALSE(CrossingInTile(MprCoronal, q));
        EXPECT_FALSE(CrossingInTile(MprSagittal, q));
        const MprStack stack{q.count, 0, q.count - 1, false};
        EXPECT_FALSE(SelectionFromDrag(MprCoronal, QPoint(0, 0), stack, q).frame);
        EXPECT_FALSE(SelectionFromDrag(MprSagittal, QPoint(0, 0), stack, q).frame);
    }
}
