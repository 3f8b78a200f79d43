#include "platform/MessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Counts the events of one user type delivered to it.
class EventCounter : public QObject {
public:
    int delivered = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            ++delivered;
            return true;
        }
        return QObject::event(event);
    }
};

// Runs `body` inside the application's main loop; returns the loop's exit code, or -1 when
// the loop had to be ended by the safety timer (nothing quit it).
int RunInMainLoop(const std::function<void()>& body)
{
    QTimer::singleShot(0, body);
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    safety.start(10000);
    return QCoreApplication::exec();
}

} // namespace

TEST(PumpMessages, DispatchesWaitingEventsAndReportsNoQuit)
{
    EventCounter counter;
    for (int i = 0; i < 3; ++i)
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(counter.delivered, 3);
    // An empty queue.
    EXPECT_FALSE(PumpMessages());
}

TEST(PumpMessages, DispatchesTimersThatAreDue)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    PumpMessages();
    EXPECT_TRUE(fired);
}

// Every way of asking the application to quit while a long loop pumps: the pump reports
// the request (again on every later call), and the main loop still receives it and ends
// once the long loop returns.
TEST(PumpMessages, HoldsAQuitRequestForTheMainLoop)
{
    struct Trigger {
        const char* name;
        std::function<void()> request;
    };
    QWindow* window = nullptr;
    const std::vector<Trigger> triggers = {
        {"posted quit event",
         [] { QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit)); }},
        {"quit() from an event handler", [] { QTimer::singleShot(0, [] { QCoreApplication::quit(); }); }},
        {"last window closed",
         [&] {
             window = new QWindow;
             window->show();
             window->close();
         }},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        EventCounter counter;
        bool first = false;
        bool second = false;
        int deliveredBeforeQuit = 0;
        bool loopEndedAfterBody = false;
        bool bodyDone = false;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &counter,
                         [&] { loopEndedAfterBody = bodyDone; });
        const int exitCode = RunInMainLoop([&] {
            QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
            trigger.request();
            // The long loop: pump until the request shows up (a few rounds at most).
            for (int round = 0; round < 50 && !first; ++round)
                first = PumpMessages();
            deliveredBeforeQuit = counter.delivered;
            second = PumpMessages();
            bodyDone = true;
        });
        EXPECT_TRUE(first);
        EXPECT_TRUE(second);
        EXPECT_EQ(deliveredBeforeQuit, 1);
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(loopEndedAfterBody);
        delete window;
        window = nullptr;
        // Served: later pumps report nothing.
        EXPECT_FALSE(PumpMessages());
    }
}

TEST(PumpMessages, AQuitOutsideAnyPumpIsNotRemembered)
{
    const int exitCode = RunInMainLoop([] { QCoreApplication::quit(); });
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(PumpMessages());
}

namespace {

TEST(UserInputHold, NestsAndStillDispatchesOtherEvents)
{
    EXPECT_FALSE(ScopedUserInputHold::IsHeld());
    EventCounter counter;
    {
        const ScopedUserInputHold outer;
        {
            const ScopedUserInputHold inner;
            EXPECT_TRUE(ScopedUserInputHold::IsHeld());
        }
        EXPECT_TRUE(ScopedUserInputHold::IsHeld());
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        PumpMessages();
        EXPECT_EQ(counter.delivered, 1);
    }
    EXPECT_FALSE(ScopedUserInputHold::IsHeld());
}

} // namespace
