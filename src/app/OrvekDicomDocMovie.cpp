// Cine playback: the movie loop of the five play modes and Rewind. The loop stays inside the
// command on the UI thread; while it waits out a frame interval it builds the next frame's
// display bitmap and then blocks in the event loop until the frame is due or an event comes,
// which it serves, so a click or a command ends it and the processor idles between frames.
#include "app/MovieClock.h"
#include "app/MovieInterval.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "pixel/DicomFile.h"
#include "series/DicomSeries.h"

namespace {

// The pause before and after the loop.
constexpr int kSettleMilliseconds = 200;

bool MovieIsOn()
{
    return g_pApp && g_pApp->m_nMouseTool == ToolMovie;
}

// The frame after (or before) the current one, wrapping at the ends.
int NeighbourFrame(const CDicomSeries& series, bool forward)
{
    const int count = series.GetFrameCount();
    const int current = series.GetCurrentIndex();
    if (forward)
        return current + 1 >= count ? 0 : current + 1;
    return current - 1 < 0 ? count - 1 : current - 1;
}

} // namespace

int MovieFrameInterval(double frameTime, bool fastForward)
{
    const double time = frameTime < 0 ? 0 : frameTime;
    const int interval = fastForward ? int((time + 0.5) * 0.5) : int(time + 0.5);
    if (interval > 0)
        return interval;
    return fastForward ? 33 : 67;
}

bool COrvekDicomDoc::CanPlayMovie() const
{
    const CDicomSeries* series = GetSeriesAtCurrentIndex();
    return series && series->GetFrameCount() > 1;
}

void COrvekDicomDoc::StopMovie()
{
    if (MovieIsOn())
        g_pApp->m_nMouseTool = ToolPan;
}

void COrvekDicomDoc::PlayMovie(int mode)
{
    CDicomSeries* series = GetSeriesAtCurrentIndex();
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    if (!g_pApp || !frame || !frame->m_pFile)
        return;
    g_pApp->m_nMouseTool = ToolMovie;
    g_pApp->m_nMovieMode = mode;
    const int interval = MovieFrameInterval(frame->m_pFile->m_dFrameTime, mode == MoviePlayFastForward);
    const int last = series->GetFrameCount() - 1;

    // Play and Fast Forward start again from the first frame, Reverse from the last.
    if ((mode == MoviePlay || mode == MoviePlayFastForward) && series->GetCurrentIndex() == last) {
        GoToFirstFrame();
        RedrawAllViews();
    } else if (mode == MoviePlayReverse && series->GetCurrentIndex() == 0) {
        GoToLastFrame();
        RedrawAllViews();
    }
    bool forward = mode != MoviePlayReverse;
    if (mode == MoviePlaySweep)
        forward = series->GetCurrentIndex() < last;

    // Closing the series or the window waits until the loop has ended. A movie started by an
    // event the loop serves runs inside it on the same clock.
    PumpScope pumping(*this);
    MCMovieClock& clock = *m_pMovieClock;
    UpdateAllToolCursors(series);
    bool quitting = clock.Pump();
    if (!quitting)
        clock.Sleep(kSettleMilliseconds);
    while (!quitting && MovieIsOn()) {
        // Until the frame is due: the next bitmap (built once, found again after each event),
        // then the events as they come. At least one round, however late the build made it.
        const qint64 due = clock.Now() + interval;
        do {
            if (CDicomSeries* shown = GetSeriesAtCurrentIndex())
                shown->GetFrameBitmap(NeighbourFrame(*shown, forward), g_pApp->m_bShowOverlays);
            if (clock.WaitForEvents(due)) {
                quitting = true;
                break;
            }
        } while (clock.Now() < due);
        series = GetSeriesAtCurrentIndex();
        if (quitting || !series || !MovieIsOn())
            break;
        const int end = series->GetFrameCount() - 1;
        switch (mode) {
        case MoviePlayReverse: GoToPreviousFrame(); break;
        case MoviePlayLoop:
            if (series->GetCurrentIndex() >= end)
                GoToFirstFrame();
            else
                GoToNextFrame();
            break;
        case MoviePlaySweep:
            if (forward)
                GoToNextFrame();
            else
                GoToPreviousFrame();
            if (series->GetCurrentIndex() >= end)
                forward = false;
            else if (series->GetCurrentIndex() <= 0)
                forward = true;
            break;
        default: GoToNextFrame(); break;
        }
        const bool atEnd = mode == MoviePlayReverse ? series->GetCurrentIndex() <= 0
                                                    : series->GetCurrentIndex() >= end;
        if ((mode == MoviePlay || mode == MoviePlayFastForward || mode == MoviePlayReverse) && atEnd) {
            g_pApp->m_nMouseTool = ToolPan;
            break;
        }
    }
    UpdateAllToolCursors(GetSeriesAtCurrentIndex());
    if (!quitting && !clock.Pump())
        clock.Sleep(kSettleMilliseconds);
}

void COrvekDicomDoc::OnMovieRewind()
{
    GoToFirstFrame();
    RedrawAllViews();
}

void COrvekDicomDoc::SetMovieClock(std::unique_ptr<MCMovieClock> clock)
{
    m_pMovieClock = clock ? std::move(clock) : MakeEventLoopMovieClock();
}
