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
