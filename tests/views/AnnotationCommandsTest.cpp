// The annotation context menus: a right click with an annotation tool selects the item under it
// and the menu of its kind carries the right commands; Add to all frames copies the item to every
// other frame; deleting an arrow leaves the other frames' copies; Color... restyles the selected
// item.
#include "AppFixture.h"
#include "series/DicomFrame.h"
#include "ui/CommandIds.h"
#include "views/AnnotationCommands.h"

#include "../common/gui/RecordingPrompter.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

// Answers the colour question at once with a fixed colour, so the Color... command runs to its end
// without a dialog; the other questions stay with RecordingPrompter.
class ColourPrompter : public RecordingPrompter {
public:
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return QColor(10, 20, 30); }
};

class AnnotationCommandsTest : public AppFixture {
protected:
    // Builds the menu for one kind and flattens it to strings in menu order. The " (off)" suffix
    // puts the enabled state into the text, so one list comparison checks wording, order and state
    // together.
    QStringList MenuTexts(int kind)
    {
        // The test owns the menu; its texts are copied out before it is deleted on return.
        std::unique_ptr<QMenu> menu(MakeAnnotationContextMenu(Commands(), kind));
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return texts;
    }
};

TEST_F(AnnotationCommandsTest, MenusCarryTheirKindsCommands)
{
    Start();
    CDicomSeries& series = AddSeries(1, 200, 150);
    // The series has a single frame, so there is no other frame to copy to, and the three lists
    // below expect Add to all frames to be off.
    CDicomFrame& frame = *series.GetCurrentFrame();
    CAnnotationItem* text = frame.m_Annotations.CreateTextAnnotation(QStringLiteral("T"));
    frame.m_Annotations.Select(text);
    EXPECT_EQ(MenuTexts(CAnnotationItem::kText),
              (QStringList{QStringLiteral("&Edit..."), QStringLiteral("&Delete"), QStringLiteral("&Add to all frames (off)")}));
    CAnnotationItem* arrow = frame.m_Annotations.CreateArrowAnnotation(10, 10, 50, 10);
    frame.m_Annotations.Select(arrow);
    EXPECT_EQ(MenuTexts(CAnnotationItem::kArrow),
              (QStringList{QStringLiteral("&Color..."), QStringLiteral("&Delete"), QStringLiteral("&Add to all frames (off)")}));
    CAnnotationItem* distance = frame.m_Annotations.CreateDistanceAnnotation(10, 50, 60, 50);
    frame.m_Annotations.Select(distance);
    EXPECT_EQ(MenuTexts(CAnnotationItem::kDistance),
              (QStringList{QStringLiteral("&Font..."), QStringLiteral("&Color..."), QStringLiteral("&Delete"),
                           QStringLiteral("&Add to all frames (off)")}));
    // A kind that is no annotation gives no menu. This calls the factory directly because
    // MenuTexts dereferences its result.
    EXPECT_EQ(MakeAnnotationContextMenu(Commands(), 0), nullptr);
}

TEST_F(AnnotationCommandsTest, AddToAllFramesCopiesAndArrowDeleteStaysOnTheFrame)
{
    Start();
    CDicomSeries& series = AddSeries(3, 200, 150);
    CDicomFrame& frame = *series.GetCurrentFrame();
    CAnnotationItem* arrow = frame.m_Annotations.CreateArrowAnnotation(10, 10, 50, 10);
    frame.m_Annotations.Select(arrow);
    ASSERT_TRUE(Commands().Run(cmd::AnnotationArrowToAllFrames));
    // The source frame must also hold exactly one: the arrow is not copied onto its own frame.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(series.GetFrame(i)->m_Annotations.GetCount(), 1) << i;
    ASSERT_TRUE(Commands().Run(cmd::AnnotationArrowToAllFrames));
    EXPECT_EQ(series.GetFrame(1)->m_Annotations.GetCount(), 2) << "twice: a second copy";

    ColourPrompter prompter;
    const ScopedPrompter installed(prompter);
    ASSERT_TRUE(Commands().Run(cmd::AnnotationArrowColor));
    // The prompter's 10, 20, 30 are 0x0A, 0x14, 0x1E, stored with red in the highest of the three
    // bytes.
    EXPECT_EQ(frame.m_Annotations.GetAt(0)->GetColour(), 0x000A141Eu);

    // Removes the selected original only; frame 1 keeps both copies, so copies live independently
    // of their source.
    ASSERT_TRUE(Commands().Run(cmd::AnnotationArrowDelete));
    EXPECT_EQ(frame.m_Annotations.GetCount(), 0);
    EXPECT_EQ(series.GetFrame(1)->m_Annotations.GetCount(), 2);
}

TEST_F(AnnotationCommandsTest, RightClickSelectsTheItemUnderThePointer)
{
    Start();
    CDicomSeries& series = AddSeries(1, 200, 150);
    CDicomFrame& frame = *series.GetCurrentFrame();
    CAnnotationItem* first = frame.m_Annotations.CreateDistanceAnnotation(10, 50, 60, 50);
    CAnnotationItem* second = frame.m_Annotations.CreateDistanceAnnotation(10, 100, 60, 100);
    frame.m_Annotations.Select(first);
    ASSERT_TRUE(Commands().Run(cmd::ToolsMeasureDistance));
    int x = 30, y = 100;
    // Converts x and y in place: image point (30, 100), on the second line, becomes the widget
    // position that the mouse event needs.
    View().ImageToScreen(0, x, y);
    QTest::mousePress(&View(), Qt::RightButton, Qt::NoModifier, QPoint(x, y));
    EXPECT_TRUE(second->m_bSelected);
    EXPECT_FALSE(first->m_bSelected);
    // A context menu left open would keep grabbing input, so it is closed before the test ends.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace
