// Cine playback through the Movie commands on a real series: the frame interval from the Frame
// Time, where each mode starts, which way it steps and how it ends (at the end, by a click in
// the view, by File > Close served inside the loop).
#include "app/MovieInterval.h"
#include "AppFixture.h"
#include "ui/CommandIds.h"

#include <QMouseEvent>
#include <QTimer>
#include <functional>

namespace {

constexpr int kPlay = cmd::MoviePlay, kReverse = cmd::MoviePlayReverse, kLoop = cmd::MoviePlayLoop, kSweep = cmd::MoviePlaySweep, kFastForward = cmd::MoviePlayFastForward, kRewind = cmd::MovieRewind;

class MovieCommandsTest : public AppFixture {
protected:
    // Runs the command while a timer notes every change of the current frame and lets react
    // see the frames noted so far (it may end the movie).
    std::vector<int> Play(int command, const std::function<void(const std::vector<int>&)>& react = {})
    {
        std::vector<int> frames;
        QTimer watch;
        auto note = [&] {
            CDicomSeries* series = Doc().GetSeriesAtCurrentIndex();
            if (series && (frames.empty() || frames.back() != series->GetCurrentIndex()))
                frames.push_back(series->GetCurrentIndex());
        };
        QObject::connect(&watch, &QTimer::timeout, [&] {
            note();
            if (react)
                react(frames);
        });
        watch.start(2);
        EXPECT_TRUE(Commands().Run(command));
        note();  // the last step may come after the last event served
        return frames;
    }
    void ClickInView()
    {
        const QPointF at(50, 50);
        QMouseEvent press(QEvent::MouseButtonPress, at, View().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, View().mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &release);
    }
};

TEST(MovieFrameIntervalTest, FromTheFrameTime)
{
    const struct {
        double frameTime;
        bool fastForward;
        int interval;
    } cases[] = {
        {33.3, false, 33}, {0, false, 67}, {-20, false, 67}, {100, false, 100}, {0.4, false, 67},
        {33.3, true, 16},  {0, true, 33},  {0.9, true, 33},  {100, true, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MovieFrameInterval(c.frameTime, c.fastForward), c.interval) << c.frameTime << " " << c.fastForward;
}

TEST_F(MovieCommandsTest, PlayModesStartStepAndEndAsTheySay)
{
    Start();
    EXPECT_FALSE(Commands().State(kPlay).enabled);
    AddSeries(1);
    EXPECT_FALSE(Commands().State(kPlay).enabled) << "one frame";
    CDicomSeries& series = AddSeries(4, 40, 30);
    for (int id : {kPlay, kReverse, kLoop, kSweep, kFastForward, kRewind})
        EXPECT_TRUE(Commands().State(id).enabled) << id;

    // Play on the last frame starts again from the first and stops on the last, Pan chosen.
    Doc().GoToLastFrame();
    EXPECT_EQ(Play(kPlay), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(App().m_nMouseTool, ToolPan);
    EXPECT_EQ(App().m_nMovieMode, COrvekDicomDoc::MoviePlay);
    EXPECT_EQ(series.GetCurrentIndex(), 3);

    EXPECT_EQ(Play(kFastForward), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(App().m_nMovieMode, COrvekDicomDoc::MoviePlayFastForward);

    // Reverse on the first frame starts from the last and stops on the first.
    ASSERT_TRUE(Commands().Run(kRewind));
    EXPECT_EQ(series.GetCurrentIndex(), 0);
    EXPECT_EQ(Play(kReverse), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(App().m_nMouseTool, ToolPan);

    // Loop wraps until a click in the image.
    const std::vector<int> looped = Play(kLoop, [this](const std::vector<int>& frames) {
        if (frames.size() >= 6 && App().m_nMouseTool == ToolMovie)
            ClickInView();
    });
    ASSERT_GE(looped.size(), 6u);
    EXPECT_EQ(std::vector<int>(looped.begin(), looped.begin() + 6), (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(App().m_nMouseTool, ToolPan);

    // Sweep on the last frame runs backward first, then turns at the first frame.
    Doc().GoToLastFrame();
    const std::vector<int> swept = Play(kSweep, [this](const std::vector<int>& frames) {
        if (frames.size() >= 6 && App().m_nMouseTool == ToolMovie)
            App().SetMouseTool(ToolPan);  // a tool command
    });
    ASSERT_GE(swept.size(), 6u);
    EXPECT_EQ(std::vector<int>(swept.begin(), swept.begin() + 6), (std::vector<int>{3, 2, 1, 0, 1, 2}));
}

TEST_F(MovieCommandsTest, CloseDuringTheMovieEndsItAndClosesAfterTheLoop)
{
    Start();
    AddSeries(3, 40, 30);
    bool closed = false;
    Play(kLoop, [&](const std::vector<int>& frames) {
        if (frames.size() >= 2 && !closed) {
            closed = true;
            ASSERT_TRUE(Commands().Run(cmd::FileClose));
            // The loop still holds the series: it goes once the loop has ended.
            EXPECT_EQ(Doc().GetSeriesCount(), 1);
        }
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(App().m_nMouseTool, ToolPan);
    EXPECT_EQ(Doc().GetSeriesCount(), 0);
}

} // namespace
