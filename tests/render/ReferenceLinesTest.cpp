// The cross-reference mark: an outline for parallel planes, else the line between the
// midpoints of the projected quadrilateral's short sides, clamped into the destination.
#include "render/ReferenceLines.h"

#include <gtest/gtest.h>

TEST(ReferenceLinesTest, MarkFollowsTheProjectedCorners)
{
    const ViewRect destination{10, 10, 110, 90};
    const struct {
        const char* name;
        ProjectedCorners corners;  // top-left, top-right, bottom-left, bottom-right
        bool parallel;
        std::vector<QPoint> expected;
    } cases[] = {
        {"parallel: closed outline", {QPoint(20, 20), QPoint(60, 20), QPoint(20, 50), QPoint(60, 50)}, true,
         {QPoint(20, 20), QPoint(60, 20), QPoint(60, 50), QPoint(20, 50), QPoint(20, 20)}},
        // Seen edge-on along its rows: the left side is short, the line joins the side midpoints.
        {"rows edge-on", {QPoint(20, 40), QPoint(100, 40), QPoint(20, 42), QPoint(100, 42)}, false,
         {QPoint(20, 41), QPoint(100, 41)}},
        // Seen edge-on along its columns: the top side is short.
        {"columns edge-on", {QPoint(50, 20), QPoint(51, 20), QPoint(50, 80), QPoint(51, 80)}, false,
         {QPoint(50, 20), QPoint(50, 80)}},
        // Ends outside the tile's image are clamped to it; sums are halved toward zero.
        {"clamped", {QPoint(-31, 45), QPoint(300, 45), QPoint(-30, 46), QPoint(301, 46)}, false,
         {QPoint(10, 45), QPoint(110, 45)}},
        {"negative sums truncate", {QPoint(-3, -3), QPoint(40, -3), QPoint(-4, -4), QPoint(40, -4)}, true,
         {QPoint(-3, -3), QPoint(40, -3), QPoint(40, -4), QPoint(-4, -4), QPoint(-3, -3)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrossReferenceMark(c.corners, c.parallel, destination), c.expected) << c.name;
}
