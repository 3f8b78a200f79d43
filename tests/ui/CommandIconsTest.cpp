// The commands' pictures: every toolbar command has one, each differs from the others, and a
// command without a picture has none.
#include "ui/CommandIcons.h"
#include "ui/CommandIds.h"

#include <gtest/gtest.h>

namespace {

// An id may appear only once: a second entry would be compared with its own picture and fail the
// test.
const int kPictured[] = {
    cmd::FileOpenFile, cmd::FileOpenSeries, cmd::FileOpenStudy, cmd::FileOpenFolder, cmd::FileOpenDicomCdRom,
    cmd::FileClose, cmd::FilePrint, cmd::ViewFileHeader, cmd::OptionsTilesLayout, cmd::HelpAbout,
    cmd::ViewSynchronizedSeriesFrames, cmd::ViewSynchronizedSeriesLevelWindow, cmd::ViewSynchronizeFieldOfView,
    cmd::ViewAllLocalizerLines, cmd::ViewCrossReferenceLines, cmd::PalettesButton, cmd::ImageActualSize,
    cmd::ImageFitOnScreen, cmd::ToolsPanHand, cmd::ToolsLevelWindow, cmd::ToolsZoomInOut, cmd::ToolsZoomWindow,
    cmd::ToolsDynamicZoom, cmd::ToolsMeasureDistance, cmd::ToolsMeasureAngle, cmd::ToolsAnnotationText,
    cmd::ToolsAnnotationArrow, cmd::ToolsEraseAnnotation, cmd::ToolsMoveAnnotation, cmd::ToolsSelectionRectangle,
    cmd::ToolsSelectionPolygon, cmd::ToolsSelectionCircle, cmd::ToolsSelectionEllipse, cmd::ToolsFreeHandSelection,
    cmd::ToolsMagicWand, cmd::ToolsEyeDropper, cmd::ToolsColorPicker, cmd::ToolsRoi,
};

// Counts pixels that are not fully transparent, whatever their colour, so faint edge pixels count
// as well.
int InkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

TEST(CommandIcons, EachToolbarCommandHasItsOwnPicture)
{
    // Pictures are added in the order of kPictured, and a wrong size ends the test at once, so
    // index k names the same command in both and the failure message can tell which one looks
    // alike.
    std::vector<QImage> pictures;
    for (int id : kPictured) {
        const QImage picture = CommandIconImage(id, 32);
        ASSERT_EQ(picture.size(), QSize(32, 32)) << id;
        // Together the two bounds ask for 21 to 1023 inked pixels out of 1024, which rules out
        // both a nearly empty picture and a solid square.
        EXPECT_GT(InkedPixels(picture), 20) << id;
        EXPECT_LT(InkedPixels(picture), 32 * 32) << id << ": a pictogram, not a filled square";
        for (size_t k = 0; k < pictures.size(); ++k)
            EXPECT_NE(picture, pictures[k]) << id << " looks like " << kPictured[k];
        pictures.push_back(picture);
        EXPECT_FALSE(CommandIcon(id).isNull());
        EXPECT_EQ(CommandIconImage(id, 16).size(), QSize(16, 16));
    }
    // The counter-example: without a picture both calls give a null result, not a blank image.
    EXPECT_TRUE(CommandIconImage(cmd::FileExit, 32).isNull());
    EXPECT_TRUE(CommandIcon(cmd::FileExit).isNull());
}

}  // namespace
