// The document chooses the frames an operation acts on: the window goes to the frame range
// unless the Control key is held, a filter to the range only while processing applies to it.
#include "AppFixture.h"
#include "ui/CommandIds.h"

namespace {

class FrameScopeTest : public AppFixture {
protected:
    // Frame 0 is outside the range and the current frame, 2, is inside with a neighbour on each
    // side. That lets a test tell "current frame only" from "whole range".
    CDicomSeries& RangeSeries()
    {
        CDicomSeries& series = AddSeries(4, 16, 16);
        series.m_FrameList.m_nRangeFirst = 1;
        series.m_FrameList.m_nRangeLast = 3;
        Doc().SetCurrentFrame(2);
        return series;
    }
    static std::vector<int> Centres(const CDicomSeries& series)
    {
        std::vector<int> centres;
        for (int i = 0; i < series.GetFrameCount(); ++i)
            centres.push_back(series.GetWindowCenter(i));
        return centres;
    }
};

TEST_F(FrameScopeTest, WindowGoesToTheRangeUnlessControlIsHeld)
{
    Start();
    CDicomSeries& series = RangeSeries();
    // Read before any change, so the expected lists need no fixed number for the untouched frame.
    const int loaded = series.GetWindowCenter(0);
    Doc().ApplyWindow(100, 500);
    EXPECT_EQ(Centres(series), (std::vector<int>{loaded, 100, 100, 100}));

    // Replacing this function simulates the key without a keyboard. Only frame 2 takes -50; frames
    // 1 and 3 keep the 100 from the call before.
    Doc().m_ControlKeyHeld = [] { return true; };
    Doc().ApplyWindow(-50, 300);
    EXPECT_EQ(Centres(series), (std::vector<int>{loaded, 100, -50, 100}));
}

TEST_F(FrameScopeTest, FilterFollowsTheProcessingSwitch)
{
    Start();
    CDicomSeries& series = RangeSeries();
    std::vector<MCImage*> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(series.GetFrameImage(i));

    ASSERT_FALSE(Doc().m_bApplyProcessingToRange);
    ASSERT_TRUE(Commands().Run(cmd::ImageInvertIntensity));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(series.GetFrameImage(i) != before[size_t(i)], i == 2) << "frame " << i;

    // This command turns the switch on. Frame 2 is then inverted a second time, which is why the
    // images are compared by pointer and not by pixels.
    ASSERT_TRUE(Commands().Run(cmd::EditProcessingActions));
    ASSERT_TRUE(Commands().Run(cmd::ImageInvertIntensity));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(series.GetFrameImage(i) != before[size_t(i)], i >= 1) << "frame " << i;
}

} // namespace
