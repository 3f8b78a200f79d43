// Annotation commands over the current frame or the apply-to-range, and the selected item,
// which never outlives its item.
#include "AnnotationTestSupport.h"
#include "SeriesFixtures.h"

#include "pixel/MCImage.h"
#include "series/AnnotationItem.h"
#include "series/DicomSeries.h"
#include "series/SeriesHooks.h"

#include <gtest/gtest.h>

namespace {

// Loads a series of ten frames from files written for the test. Members are destroyed in reverse
// order, so the series goes first, while its folder and the fixed text measure still exist.
class AnnotationCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept by value and written back in TearDown, because the hooks are global and would
        // otherwise carry over into other tests.
        m_Saved = GetSeriesHooks();
        std::vector<seriesfixtures::Slice> slices(10);
        for (int i = 0; i < 10; ++i)
            slices[size_t(i)].instance = i + 1;
        ASSERT_TRUE(m_Series.LoadFiles(seriesfixtures::WriteSeries(m_Folder, slices)));
        m_Series.m_FrameList.m_nRangeFirst = 2;
        m_Series.m_FrameList.m_nRangeLast = 4;
        // The current frame lies inside the range 2 to 4, so the counts in frames 2 and 4 tell a
        // command for one frame from one for the range.
        m_Series.SetCurrentIndex(3);
    }
    void TearDown() override { GetSeriesHooks() = m_Saved; }

    // Makes an item that belongs to no frame. The caller owns it, and the commands take it by
    // reference as a pattern. An angle needs a third point; the other kinds get two set here.
    static std::unique_ptr<CAnnotationItem> Template(int kind)
    {
        auto item = std::make_unique<CAnnotationItem>();
        item->InitDefault(kind);
        item->SetPoint(0, 1, 1);
        item->SetPoint(1, 6, 6);
        if (kind == CAnnotationItem::kAngle)
            item->SetPoint(2, 6, 1);
        item->SetText(QStringLiteral("label"));
        return item;
    }

    int Count(int frame) const { return m_Series.GetFrame(frame)->m_Annotations.GetCount(); }
    CAnnotationItem* At(int frame, int k) const { return m_Series.GetFrame(frame)->m_Annotations.GetAt(k); }

    SeriesHooks m_Saved;
    seriestest::FixedTextSize m_TextSize{30, 12};
    QTemporaryDir m_Folder;
    CDicomSeries m_Series;
};

} // namespace

TEST_F(AnnotationCommands, AddAndSelectAcrossTheRange)
{
    auto arrow = Template(CAnnotationItem::kArrow);
    m_Series.AddArrowAnnotation(FrameScope::FrameRange, *arrow);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Count(i), i >= 2 && i <= 4 ? 1 : 0) << i;
    // The items of one command share the template's id across the frames, which is what lets a
    // later delete by id reach each of them.
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(At(i, 0)->m_nId, arrow->m_nId);
    // Adding leaves the new items selected, so the flags are cleared by hand; otherwise the check
    // below would pass even if SelectAnnotation did nothing.
    for (int i = 2; i <= 4; ++i)
        At(i, 0)->m_bSelected = false;
    m_Series.SelectAnnotation(FrameScope::FrameRange, m_Series.GetFrame(3), At(3, 0));
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(At(i, 0)->m_bSelected) << i;
    EXPECT_EQ(m_Series.GetSelectedAnnotation(), At(3, 0));
    // Three frames hold this id; the search must give the item of the current frame, 3.
    EXPECT_EQ(m_Series.FindAnnotation(arrow->m_nId), At(3, 0));
}

TEST_F(AnnotationCommands, FlagOffTouchesOnlyTheCurrentFrame)
{
    // The template is a temporary that dies at the end of this statement, so the frames must hold
    // items of their own.
    m_Series.AddArrowAnnotation(FrameScope::FrameRange, *Template(CAnnotationItem::kArrow));
    auto distance = Template(CAnnotationItem::kDistance);
    m_Series.AddDistanceAnnotation(FrameScope::CurrentFrame, *distance);
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(Count(3), 2);
    EXPECT_EQ(Count(4), 1);
    EXPECT_TRUE(At(3, 1)->m_bSelected);
    EXPECT_FALSE(At(3, 0)->m_bSelected);
    EXPECT_FALSE(At(2, 0)->m_bSelected);  // selection elsewhere in the range is cleared
    EXPECT_FALSE(At(4, 0)->m_bSelected);
    m_Series.AddAngleAnnotation(FrameScope::CurrentFrame, *Template(CAnnotationItem::kAngle));
    m_Series.AddTextAnnotation(FrameScope::CurrentFrame, *Template(CAnnotationItem::kText), false);
    EXPECT_EQ(Count(3), 4);
    // The box has been measured on adding; a box never measured would have no width.
    EXPECT_GT(At(3, 3)->m_TextBox.right, 0);
}

TEST_F(AnnotationCommands, DeletingClearsTheSelectedItem)
{
    auto arrow = Template(CAnnotationItem::kArrow);
    m_Series.AddArrowAnnotation(FrameScope::FrameRange, *arrow);
    m_Series.AddDistanceAnnotation(FrameScope::FrameRange, *Template(CAnnotationItem::kDistance));
    // An id no item has: nothing deleted, the last item of each list the only selected one.
    m_Series.DeleteAnnotation(FrameScope::FrameRange, -5);
    for (int i = 2; i <= 4; ++i) {
        ASSERT_EQ(Count(i), 2);
        EXPECT_FALSE(At(i, 0)->m_bSelected);
        EXPECT_TRUE(At(i, 1)->m_bSelected);
    }
    m_Series.SelectAnnotation(FrameScope::FrameRange, m_Series.GetFrame(3), At(3, 0));
    ASSERT_TRUE(m_Series.GetSelectedAnnotation());
    // The selected item is the arrow of frame 3, one of those deleted here, so the series must
    // drop its pointer to it.
    m_Series.DeleteAnnotation(FrameScope::FrameRange, arrow->m_nId);
    EXPECT_EQ(m_Series.GetSelectedAnnotation(), nullptr);
    EXPECT_EQ(Count(3), 1);

    // The item goes with a frame that shrinks, and with the series.
    m_Series.SelectAnnotation(FrameScope::FrameRange, m_Series.GetFrame(3), At(3, 0));
    ASSERT_TRUE(m_Series.GetSelectedAnnotation());
    CDicomFrame* frame = m_Series.GetFrame(3);
    std::vector<uint16_t> small(4, 0);
    // A 2 x 2 image makes the frame smaller, which deletes its annotations, the selected one among
    // them.
    frame->SetImage(new MCImage(small.data(), 2, 2, 16, false, 0, 0, 0, 0));
    EXPECT_EQ(m_Series.GetSelectedAnnotation(), nullptr);
    // Frame 3 has no items left by now, so the selection is made again through frame 2, which
    // still has its distance item.
    m_Series.SelectAnnotation(FrameScope::FrameRange, m_Series.GetFrame(2), At(2, 0));
    ASSERT_TRUE(m_Series.GetSelectedAnnotation());
    m_Series.ClearSeries();
    EXPECT_EQ(m_Series.GetSelectedAnnotation(), nullptr);
}

TEST_F(AnnotationCommands, ModifySelectedAcrossTheRange)
{
    m_Series.AddArrowAnnotation(FrameScope::FrameRange, *Template(CAnnotationItem::kArrow));
    auto restyle = Template(CAnnotationItem::kArrow);
    restyle->SetColour(0x123456);
    // No select call is needed before this one, as adding has left the arrow selected in each
    // frame of the range.
    m_Series.ModifySelectedAnnotations(FrameScope::FrameRange, *restyle);
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(At(i, 0)->GetColour(), 0x123456u) << i;
}
