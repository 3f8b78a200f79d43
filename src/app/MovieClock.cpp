#include "app/MovieClock.h"

#include "platform/MessagePump.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

class CEventLoopMovieClock : public MCMovieClock {
public:
    CEventLoopMovieClock() { m_Clock.start(); }

    qint64 Now() override { return m_Clock.elapsed(); }

    bool WaitForEvents(qint64 deadline) override
    {
        const qint64 remaining = deadline - Now();
        if (remaining <= 0)
            return PumpMessages();
        // The timer's event ends the wait at the deadline if nothing else comes first. One per
        // wait: a movie started inside the pump waits on its own.
        QTimer due;
        due.setTimerType(Qt::PreciseTimer);
        due.setSingleShot(true);
        due.start(static_cast<int>(remaining));
        return PumpMessagesWaiting();
    }

    bool Pump() override { return PumpMessages(); }

    void Sleep(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

private:
    QElapsedTimer m_Clock;
};

} // namespace

std::unique_ptr<MCMovieClock> MakeEventLoopMovieClock()
{
    return std::make_unique<CEventLoopMovieClock>();
}
