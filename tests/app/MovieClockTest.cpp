// The movie on a clock of the test's own: each frame is shown when its deadline comes, the
// loop waits for events (never spins) in between, the pauses before and after, and a quit
// request ends it at once. The application's clock returns from its wait once an event has
// been served, and serves waiting events without blocking when the deadline has passed.
#include "AppFixture.h"
#include "app/MovieClock.h"
#include "pixel/DicomFile.h"
#include "platform/MessagePump.h"
#include "ui/CommandIds.h"

#include <QTimer>

namespace {

// Virtual time: a wait jumps to its deadline after serving the events that are waiting.
class SteppingClock : public MCMovieClock {
public:
    std::function<int()> currentFrame;
    std::vector<qint64> deadlines;  // of every wait
    std::vector<int> framesAtWait;  // the current frame during each wait
    std::vector<int> sleeps;
    int quitAtWait = -1;  // the wait (counted from 0) that reports a quit request

    qint64 Now() override { return m_nNow; }
    bool WaitForEvents(qint64 deadline) override
    {
        deadlines.push_back(deadline);
        framesAtWait.push_back(currentFrame());
        PumpMessages();
        m_nNow = std::max(m_nNow, deadline);
        return int(deadlines.size()) - 1 == quitAtWait;
    }
    bool Pump() override { return PumpMessages(); }
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }

private:
    qint64 m_nNow = 1000;
};

class MovieClockTest : public AppFixture {
protected:
    SteppingClock& UseSteppingClock()
    {
        auto clock = std::make_unique<SteppingClock>();
        SteppingClock& kept = *clock;
        kept.currentFrame = [this] { return Doc().GetSeriesAtCurrentIndex()->GetCurrentIndex(); };
        Doc().SetMovieClock(std::move(clock));
        return kept;
    }
    CDicomSeries& SeriesAt(double frameTime)
    {
        CDicomSeries& series = AddSeries(4, 32, 32);
        for (int i = 0; i < series.GetFrameCount(); ++i)
            series.GetFrameFile(i)->m_dFrameTime = frameTime;
        return series;
    }
};

TEST_F(MovieClockTest, EachFrameComesAtItsDeadline)
{
    Start();
    CDicomSeries& series = SeriesAt(100);
    SteppingClock& clock = UseSteppingClock();
    ASSERT_TRUE(Commands().Run(cmd::MoviePlay));
    EXPECT_EQ(clock.deadlines, (std::vector<qint64>{1100, 1200, 1300}));
    EXPECT_EQ(clock.framesAtWait, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(clock.sleeps, (std::vector<int>{200, 200}));
    EXPECT_EQ(series.GetCurrentIndex(), 3);
    EXPECT_EQ(App().m_nMouseTool, ToolPan);

    // Fast Forward halves the interval.
    clock.deadlines.clear();
    ASSERT_TRUE(Commands().Run(cmd::MoviePlayFastForward));
    EXPECT_EQ(clock.deadlines, (std::vector<qint64>{1350, 1400, 1450}));
}

TEST_F(MovieClockTest, QuitRequestEndsTheMovieAtOnce)
{
    Start();
    CDicomSeries& series = SeriesAt(100);
    SteppingClock& clock = UseSteppingClock();
    clock.quitAtWait = 1;
    ASSERT_TRUE(Commands().Run(cmd::MoviePlayLoop));
    EXPECT_EQ(clock.deadlines.size(), 2u);
    EXPECT_EQ(series.GetCurrentIndex(), 1) << "no step after the quit";
    EXPECT_EQ(clock.sleeps, (std::vector<int>{200})) << "no pause after it either";
}

TEST(EventLoopMovieClock, ReturnsOnceAnEventIsServed)
{
    const std::unique_ptr<MCMovieClock> clock = MakeEventLoopMovieClock();
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    // A deadline an hour away: the wait ends with the event, not with the deadline.
    const qint64 deadline = clock->Now() + 3600 * 1000;
    while (!served)
        EXPECT_FALSE(clock->WaitForEvents(deadline));
    EXPECT_LT(clock->Now(), deadline);

    // With the deadline past, what is waiting is served without blocking.
    served = false;
    QTimer::singleShot(0, [&] { served = true; });
    EXPECT_FALSE(clock->WaitForEvents(clock->Now() - 1));
    EXPECT_TRUE(served);
}

} // namespace
