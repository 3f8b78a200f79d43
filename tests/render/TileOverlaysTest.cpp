// Where the tools' read-outs go: the probe's lines beside the pointer on the side away from the
// image's middle (a pixel exactly on the middle counts as the left and upper half), and the
// lines that go with a box below it or above it, from its left or ending at its right.
#include "render/TileOverlays.h"
#include "render/AnnotationLayers.h"

#include <gtest/gtest.h>

TEST(TileOverlays, ProbeTextsStandAwayFromTheImagesMiddle)
{
    const QSize text(70, 13);
    const QPoint pointer(300, 200);
    const struct {
        QPoint pixel;
        QPoint expected;
    } cases[] = {
        {{256, 10}, {311, 200}},                   // 512 wide: column 256 is the middle, to the right
        {{257, 10}, {300 - 11 - 70, 200}},         // past the middle: to the left
        {{10, 256}, {311, 200}},                   // row 256 of 512: level with the pointer
        {{10, 257}, {311, 200 - 2 * 13 - 3}},      // below the middle: two lines and 3 up
        {{500, 500}, {300 - 81, 200 - 29}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceProbeTexts(pointer, c.pixel, 512, 512, text), c.expected) << c.pixel.x() << "," << c.pixel.y();
}

TEST(TileOverlays, BoxLinesGoBelowOrAboveOnTheSideOfTheBoxCentre)
{
    const QRect box(100, 80, 60, 40);  // right 160, bottom 120
    const int widest = 90, line = 12;
    EXPECT_EQ(PlaceBoxLines(box, {100, 100}, 512, 512, widest, line), QPoint(100, 125));
    EXPECT_EQ(PlaceBoxLines(box, {257, 100}, 512, 512, widest, line), QPoint(160 - 90, 125));
    EXPECT_EQ(PlaceBoxLines(box, {100, 257}, 512, 512, widest, line), QPoint(100, 80 - 36 - 5));
    EXPECT_EQ(PlaceBoxLines(box, {256, 256}, 512, 512, widest, line), QPoint(100, 125));
}
