#include "platform/MessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace {

int g_UserInputHolds = 0; // UI thread only

QEventLoop::ProcessEventsFlags PumpFlags()
{
    return g_UserInputHolds > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

// Notices quit requests addressed to the application. Every path to quitting reaches the
// application object as a QEvent::Quit: QCoreApplication::quit() sends one, closing the last
// window posts one, the session manager sends one. While a pump runs the event is held back
// and remembered; once the outermost pump returns it is queued again, so the main loop still
// sees it when control gets back there.
class QuitRequestWatcher : public QObject {
public:
    explicit QuitRequestWatcher(QCoreApplication* application)
        : QObject(application)
    {
        application->installEventFilter(this);
        // The application has left its main loop: whatever was pending has been served.
        QObject::connect(application, &QCoreApplication::aboutToQuit, this,
                         [this] { m_quitPending = false; });
    }

    bool IsQuitPending() const { return m_quitPending; }

    bool Pump(QEventLoop::ProcessEventsFlags extra)
    {
        ++m_pumpDepth;
        QCoreApplication::processEvents(PumpFlags() | extra);
        --m_pumpDepth;
        if (m_quitPending && m_pumpDepth == 0 && !m_quitRequeued) {
            m_quitRequeued = true;
            QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        }
        return m_quitPending;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Quit || watched != QCoreApplication::instance())
            return false;
        if (m_pumpDepth > 0) {
            m_quitPending = true;
            m_quitRequeued = false;
            return true;
        }
        // Outside any pump the request goes on to the application, which quits.
        m_quitPending = false;
        m_quitRequeued = false;
        return false;
    }

private:
    int m_pumpDepth = 0;
    bool m_quitPending = false;
    bool m_quitRequeued = false;
};

QuitRequestWatcher* Watcher(QCoreApplication* application)
{
    static QPointer<QuitRequestWatcher> watcher;
    if (!watcher)
        watcher = new QuitRequestWatcher(application);
    return watcher;
}

// One pump with the extra flags (waiting for more events, or none).
bool Pump(QEventLoop::ProcessEventsFlags extra)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    if (QThread::currentThread() != application->thread()) {
        // Worker threads have their own queues and never receive the application's quit.
        QCoreApplication::processEvents(QEventLoop::AllEvents | extra);
        return false;
    }
    QuitRequestWatcher* watcher = Watcher(application);
    // A held-back quit is the next thing the main loop must see: dispatch nothing before it.
    if (watcher->IsQuitPending())
        return true;
    return watcher->Pump(extra);
}

} // namespace

bool PumpMessages()
{
    return Pump(QEventLoop::AllEvents);
}

bool PumpMessagesWaiting()
{
    return Pump(QEventLoop::WaitForMoreEvents);
}

ScopedUserInputHold::ScopedUserInputHold()
{
    ++g_UserInputHolds;
}

ScopedUserInputHold::~ScopedUserInputHold()
{
    --g_UserInputHolds;
}

bool ScopedUserInputHold::IsHeld()
{
    return g_UserInputHolds > 0;
}
