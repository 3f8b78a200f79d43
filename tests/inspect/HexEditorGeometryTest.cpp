// The hexadecimal window's layout as arithmetic: spans from the measured samples and the hit
// test's cells, edges, gap and rows.
#include "inspect/HexEditorGeometry.h"

#include <gtest/gtest.h>

namespace {

// Round numbers: offset column 80, hexadecimal cells 20, character cells 8, rows 16.
CHexGeometry Sample()
{
    return CHexGeometry(HexTextMetrics{80, 20, 8, 16});
}

TEST(HexGeometry, SpansFollowTheMeasuredSamples)
{
    const CHexGeometry geometry = Sample();
    EXPECT_EQ(geometry.OffsetSpan().left, 0);
    EXPECT_EQ(geometry.OffsetSpan().right, 80);
    EXPECT_EQ(geometry.HexCell(0).left, 80);
    EXPECT_EQ(geometry.HexCell(15).right, 80 + 16 * 20);
    EXPECT_EQ(geometry.CharCell(0).left, 80 + 16 * 20 + 4);
    EXPECT_EQ(geometry.CharCell(15).right, 80 + 16 * 20 + 4 + 16 * 8);
    EXPECT_EQ(CHexGeometry::RowCount(0), 0u);
    EXPECT_EQ(CHexGeometry::RowCount(16), 1u);
    EXPECT_EQ(CHexGeometry::RowCount(17), 2u);
    EXPECT_EQ(CHexGeometry::FirstRow(5, 0), kNoIndex);
    EXPECT_EQ(CHexGeometry::FirstRow(5, 3), 2u);
    EXPECT_EQ(geometry.LastRow(2, 10 * 16 + 5, 100), 12u);
    EXPECT_EQ(geometry.LastRow(95, 10 * 16, 100), 100u);
}

struct HitCase {
    int x, y;
    uint32_t firstRow;
    uint32_t index;
    bool charPane;
    int rewrittenX;
};

TEST(HexGeometry, HitTestFindsTheCellUnderAPoint)
{
    const CHexGeometry geometry = Sample();
    const HitCase cases[] = {
        {81, 5, 0, 0, false, 81},          // first hexadecimal cell
        {100, 5, 0, 0, false, 81},         // a shared edge belongs to the left cell
        {101, 5, 0, 1, false, 101},
        {80 + 15 * 20 + 10, 40, 0, 2 * 16 + 15, false, 80 + 15 * 20 + 1},
        {80 + 16 * 20 + 2, 5, 0, kNoIndex, false, 80 + 16 * 20 + 2}, // the gap
        {80 + 16 * 20 + 4, 5, 0, 16 * 0 + 0, true, 80 + 16 * 20 + 5},
        {80 + 16 * 20 + 4 + 15 * 8 + 3, 20, 7, 8 * 16 + 15, true, 80 + 16 * 20 + 4 + 15 * 8 + 1},
        {80 + 16 * 20 + 4 + 16 * 8 + 1, 5, 0, kNoIndex, false, 80 + 16 * 20 + 4 + 16 * 8 + 1}, // right margin
        {80, 5, 0, kNoIndex, false, 80},   // the offset column
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        const HexHit hit = geometry.HitTest(QPoint(c.x, c.y), true, c.firstRow);
        EXPECT_EQ(hit.index, c.index);
        if (c.index != kNoIndex) {
            EXPECT_EQ(hit.charPane, c.charPane);
        }
        EXPECT_EQ(hit.point.x(), c.rewrittenX);
        if (c.x > 80) {
            EXPECT_EQ(hit.point.y(), (c.y / 16) * 16 + 2);
        }
    }
    EXPECT_EQ(geometry.HitTest(QPoint(90, 5), false, 0).index, kNoIndex);
}

} // namespace
