// Choosing a tool shows its cursor over the image: the program's own picture (the same pixmap
// and hot spot as the program cursor of that id) or the system cursor the tool uses.
#include "AppFixture.h"
#include "ui/CommandIds.h"
#include "ui/ProgramCursors.h"

#include <QTest>

namespace {

class ToolCursorTest : public AppFixture {
protected:
    // Puts the pointer over the image of the first tile.
    QPoint PointerOverImage()
    {
        const TileState* tile = View().GetTile(0);
        const QPoint inside(tile->m_rcDest.left + 10, tile->m_rcDest.top + 10);
        QCursor::setPos(View().mapToGlobal(inside));
        return inside;
    }
};

void ExpectProgramCursor(const QCursor& shown, int id)
{
    const QCursor expected = ProgramCursor(id);
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.pixmap().cacheKey(), expected.pixmap().cacheKey());
    EXPECT_EQ(shown.hotSpot(), expected.hotSpot());
}

TEST_F(ToolCursorTest, ChosenToolShowsItsCursorOverTheImage)
{
    Start();
    AddSeries(1);  // fitted below the largest zoom, so the zoom tool can still zoom in
    PointerOverImage();
    struct Case {
        int command;
        int cursorId;             // 0: a system cursor
        Qt::CursorShape system;
    } const cases[] = {
        {cmd::ToolsLevelWindow, CursorLevelWindow, {}},
        {cmd::ToolsZoomInOut, CursorZoomIn, {}},
        {cmd::ToolsDynamicZoom, CursorDynamicZoom, {}},
        {cmd::ToolsSelectionPolygon, CursorPolygonShiftCtrl + 3, {}},
        {cmd::ToolsFreeHandSelection, CursorFreeHandShiftCtrl + 3, {}},
        {cmd::ToolsMagicWand, CursorMagicWandShiftCtrl + 3, {}},
        {cmd::ToolsEyeDropper, CursorEyeDropper, {}},
        {cmd::ToolsAnnotationText, CursorTextAnnotation, {}},
        {cmd::ToolsEraseAnnotation, CursorErase, {}},  // nothing under the pointer
        {cmd::ToolsColorPicker, CursorProbe, {}},
        {cmd::ToolsMoveAnnotation, 0, Qt::CrossCursor},  // nothing under the pointer
        {cmd::ToolsPanHand, 0, Qt::CrossCursor},
        {cmd::ToolsZoomWindow, 0, Qt::CrossCursor},
        {cmd::ToolsSelectionRectangle, 0, Qt::CrossCursor},
        {cmd::ToolsMeasureDistance, 0, Qt::ArrowCursor},
        {cmd::ToolsAnnotationArrow, 0, Qt::CrossCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(Commands().Run(c.command));
        ASSERT_TRUE(View().UpdateToolCursor(Doc().GetCurrentSeries()));
        if (c.cursorId)
            ExpectProgramCursor(View().cursor(), c.cursorId);
        else
            EXPECT_EQ(View().cursor().shape(), c.system);
    }

    // At the largest zoom the zoom tool cannot zoom in any further.
    ASSERT_TRUE(Commands().Run(cmd::ToolsZoomInOut));
    View().SetTileZoom(8.0, 0, true);
    ASSERT_TRUE(View().UpdateToolCursor(Doc().GetCurrentSeries()));
    EXPECT_EQ(View().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ToolCursorTest, PanShowsTheHandWhileDragging)
{
    Start();
    AddSeries(1, 64, 64);
    const QPoint inside = PointerOverImage();
    ASSERT_TRUE(Commands().Run(cmd::ToolsPanHand));
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, inside);
    ExpectProgramCursor(View().cursor(), CursorPan);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, inside);
    View().UpdateToolCursor(Doc().GetCurrentSeries());
    EXPECT_EQ(View().cursor().shape(), Qt::CrossCursor);
}

} // namespace
