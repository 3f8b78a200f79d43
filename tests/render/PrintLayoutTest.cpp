/*
 * Checks the arithmetic that turns device measures into a printed page, using fixed numbers and no
 * printer. Page and content sizes are worked out in millimetres, then tag and image pages are
 * counted, and frames are placed in pixels within a page. The last step fits a whole page into an
 * output area. The functions are called with plain values and share no state, so the tests can run
 * in any order.
 */
#include "render/PrintLayout.h"

#include <gtest/gtest.h>

TEST(PrintLayout, MarginsAreThePhysicalOffsetsFromSixMillimetresElseFive)
{
    // 600 dpi: 4 mm is 94.5 pixels, 8 mm 189.
    const DeviceMeasures four{4800, 6600, 600, 600, 95, 95};
    const PageGeometry narrow = ComputePageGeometry(four);
    EXPECT_EQ(narrow.page, QRect(0, 0, 203, 279));
    EXPECT_EQ(narrow.content, QRect(5, 5, 193, 269));
    // The vertical resolution is 300 here, so 95 pixels are 8 mm, not 4, and both margins become
    // 8: 203 - 16 = 187 and 559 - 16 = 543.
    const DeviceMeasures eight{4800, 6600, 600, 300, 189, 95};
    const PageGeometry wide = ComputePageGeometry(eight);
    EXPECT_EQ(wide.page, QRect(0, 0, 203, 559));
    EXPECT_EQ(wide.content, QRect(8, 8, 187, 543));
    EXPECT_EQ(ComputePageGeometry(DeviceMeasures{}).page, QRect());
    EXPECT_EQ(MillimetresToPixels(10, 300), 118);
    EXPECT_EQ(PointPixels(300), 4);
}

// Both counts round up: 95 elements at 40 rows take 3 pages, ten frames at six take 2. Zero or
// negative rows count as 1, which avoids a division by zero.
TEST(PrintLayout, TagPagesComeFirstAndRowsAreNeverZero)
{
    const struct {
        int elements, rows;
        bool tags, images;
        int first, last, perPage;
        int tagPages, imagePages;
    } cases[] = {
        {95, 40, true, true, 0, 9, 6, 3, 2},  {95, 40, false, true, 0, 9, 6, 0, 2}, {95, 40, true, false, 0, 9, 6, 3, 0},
        {10, 0, true, false, 0, 0, 1, 10, 0}, {10, -3, true, true, 2, 4, 1, 10, 3}, {0, 40, true, true, 0, 1, 2, 0, 1},
    };
    for (const auto& c : cases) {
        const Pagination p = Paginate(c.elements, c.rows, c.tags, c.images, c.first, c.last, c.perPage);
        EXPECT_EQ(p.tagPages, c.tagPages) << c.elements << "/" << c.rows;
        EXPECT_EQ(p.imagePages, c.imagePages) << c.elements << "/" << c.rows;
        EXPECT_EQ(p.pageCount, c.tagPages + c.imagePages);
        EXPECT_GE(p.rowsPerTagPage, 1);
    }
    // A reversed range is swapped, then cut to the last index: 7 and 2 of 5 frames become 2 to 4.
    EXPECT_EQ(ClampFrameRange(7, 2, 5), std::make_pair(2, 4));
    EXPECT_EQ(ClampFrameRange(-1, 0, 0), std::make_pair(0, 0));
}

TEST(PrintLayout, FramesGoOneTwoOrSixAPage)
{
    // 10 frames of 100 x 50 at six a page: three rows of two, then two rows.
    std::vector<int> frames;
    for (int page = 0; page < 2; ++page) {
        // The block of frames is centred: left (1000 - 2 x 494 - 10) / 2 = 1, top (1000 - 3 x 247
        // - 20) / 2 = 119.
        const auto slots = PlaceFrames(page, 0, 9, 6, 10, 0, 0, 1000, 1000, 100, 50, 10, 10);
        for (const FrameSlot& s : slots)
            frames.push_back(s.frame);
        EXPECT_EQ(slots.size(), page == 0 ? 6u : 4u);
        ASSERT_GE(slots.size(), 2u);
        EXPECT_EQ(slots[0].rect.top(), slots[1].rect.top());
        EXPECT_EQ(slots[1].rect.left(), slots[0].rect.right() + 1 + 10);
    }
    EXPECT_EQ(frames, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // s = min((1000 - 10) / 200, (1000 - 20) / 150) - 0.01 = 4.94: 494 x 247.
    EXPECT_EQ(PlaceFrames(0, 0, 9, 6, 10, 0, 0, 1000, 1000, 100, 50, 10, 10)[0].rect, QRect(1, 119, 494, 247));

    // Two frames with six a page: one above the other; one frame a page: centred.
    const auto two = PlaceFrames(0, 0, 1, 6, 2, 0, 0, 1000, 1000, 100, 50, 10, 10);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].rect.left(), two[1].rect.left());
    EXPECT_EQ(two[1].rect.top(), two[0].rect.bottom() + 1 + 10);
    const auto one = PlaceFrames(1, 0, 1, 1, 2, 0, 0, 1000, 1000, 100, 50, 10, 10);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].frame, 1);
    // Scale 10 - 0.01 = 9.99 gives 999 x 499, and (1000 - 499) / 2 = 250 is the top.
    EXPECT_EQ(one[0].rect, QRect(0, 250, 999, 499));
    // A series of one frame uses the one-frame layout whatever the choice.
    EXPECT_EQ(PlaceFrames(0, 0, 0, 6, 1, 0, 0, 1000, 1000, 100, 50, 10, 10).size(), 1u);

    // The scaled page is 490 pixels square, so the offsets are (500 - 490) / 2 and (1000 - 490) /
    // 2.
    const PagePlacement at = PlacePage(500, 1000, 1000, 1000);
    EXPECT_DOUBLE_EQ(at.scale, 0.49);
    EXPECT_EQ(at.offsetX, 5);
    EXPECT_EQ(at.offsetY, 255);
}
