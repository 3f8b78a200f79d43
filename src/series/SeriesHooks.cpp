/*
 * Keeps one hook object for the whole process and sends load pumping through its replaceable
 * member, leaving user input queued.
 */
#include "series/SeriesHooks.h"

#include <QCoreApplication>

void SeriesHooks::DefaultPump(QEventLoop::ProcessEventsFlags flags)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(flags);
}

SeriesHooks& GetSeriesHooks()
{
    static SeriesHooks hooks;
    return hooks;
}

void PumpLoadMessages()
{
    GetSeriesHooks().pumpMessages(QEventLoop::ExcludeUserInputEvents);
}
