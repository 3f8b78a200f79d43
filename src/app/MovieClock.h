#pragma once
// The time and the waiting of the movie loop. The application's clock is the steady clock, and
// it waits in the event loop: it blocks until the next frame is due (a precise timer at the
// deadline) or an event arrives, and serves the event, so a playing movie leaves the processor
// idle between frames. Tests put a clock of their own in its place.
#include <QtGlobal>
#include <memory>

class MCMovieClock {
public:
    virtual ~MCMovieClock() = default;

    // Milliseconds on a monotonic scale.
    virtual qint64 Now() = 0;
    // Serves events, blocking while none is waiting, and returns when at least one was served
    // or the deadline (on Now's scale) has come; with the deadline past it only serves what is
    // waiting. True when a request to quit the application is pending (see PumpMessages).
    virtual bool WaitForEvents(qint64 deadline) = 0;
    // Serves what is waiting without blocking; true when a quit is pending.
    virtual bool Pump() = 0;
    // The pause before and after the loop, serving nothing.
    virtual void Sleep(int milliseconds) = 0;
};

// The application's clock.
std::unique_ptr<MCMovieClock> MakeEventLoopMovieClock();
