/*
 * Keeps the list of loaded series and the index of the current one, and turns each change into
 * signals, so that the views follow without being called directly. Frame steps and window changes
 * start at one series and spread to others when the matching synchronise switch is on; image
 * refreshes then go out through RefreshImageViews. The close methods delete series, so inside a
 * pumped loop they queue themselves with RunWhenIdle, and the outermost PumpScope runs the queue
 * as it ends. Series are announced by id, because a removed one may already be destroyed.
 */
#include "app/OrvekDicomDoc.h"

#include "app/MovieClock.h"
#include "app/OrvekDicomApp.h"
#include "series/SeriesFrames.h"
#include "ui/UserOptions.h"
#include "views/MprView.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"

#include <QGuiApplication>
#include <algorithm>

COrvekDicomDoc* g_pDocument = nullptr;

COrvekDicomDoc::COrvekDicomDoc()
{
    // The switches are copied once, so the options record has to exist before the document does;
    // without it the header's defaults stay.
    if (g_pOptions) {
        m_bApplyProcessingToRange = g_pOptions->m_bApplyProcessingToRange;
        m_bApplySelectionToRange = g_pOptions->m_bApplySelectionToRange;
        m_bApplyAnnotationsToRange = g_pOptions->m_bApplyAnnotationsToRange;
        m_bApplyZoomToRange = g_pOptions->m_bApplyZoomToRange;
    }
    m_bApplyWindowToRange = true;  // whatever "Apply Window To Range" says
    m_pMovieClock = MakeEventLoopMovieClock();
    m_ControlKeyHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    g_pDocument = this;
}

COrvekDicomDoc::~COrvekDicomDoc()
{
    // The series are destroyed while g_pDocument still points to this document.
    m_Series.clear();
    // The pointer is cleared only if it is still this document's, so a document created later
    // keeps its own registration.
    if (g_pDocument == this)
        g_pDocument = nullptr;
}

CDicomSeries* COrvekDicomDoc::GetSeries(int index) const
{
    if (index < 0 || index >= GetSeriesCount())
        return nullptr;
    return m_Series[static_cast<size_t>(index)].get();
}

// The result can be a coronal or sagittal series that is not an entry of m_Series, so it must not
// be assumed to match m_nCurrentSeries.
CDicomSeries* COrvekDicomDoc::GetCurrentSeries() const
{
    // While the multiplanar view is shown, the series of its active plane.
    if (const CMPRView* mpr = m_pTabView ? m_pTabView->ShownMprView() : nullptr)
        return mpr->GetActiveSeries();
    return GetSeries(m_nCurrentSeries);
}

CDicomSeries* COrvekDicomDoc::FindSeriesById(int id) const
{
    // Scout and derived series are found through the series that links or owns them.
    for (const auto& series : m_Series) {
        if (!series)
            continue;
        for (CDicomSeries* candidate : {series.get(), series->m_pScoutSeries.get(), series->GetCoronalSeries(),
                                        series->GetSagittalSeries()})
            if (candidate && candidate->m_nSerialNumber == id)
                return candidate;
    }
    return nullptr;
}

CSeriesView* COrvekDicomDoc::FindSeriesView() const
{
    // The QPointer of a destroyed view is null and fails the cast, so dead entries are skipped.
    for (const QPointer<QObject>& view : m_Views)
        if (auto* series = qobject_cast<CSeriesView*>(view.data()))
            return series;
    return nullptr;
}

// Only entries of the list count here: the id of a scout or derived series that FindSeriesById
// would find gives -1.
int COrvekDicomDoc::IndexOfSeriesId(int id) const
{
    for (int i = 0; i < GetSeriesCount(); ++i)
        if (m_Series[static_cast<size_t>(i)] && m_Series[static_cast<size_t>(i)]->m_nSerialNumber == id)
            return i;
    return -1;
}

void COrvekDicomDoc::SetCurrentSeries(int index, bool updateThumbnails)
{
    // An index of -1 is accepted and means no current series. Choosing the same index again sends
    // no signal.
    if (index == m_nCurrentSeries || index >= GetSeriesCount() || index < -1)
        return;
    m_nCurrentSeries = index;
    Q_EMIT CurrentSeriesChanged();
    RefreshImageViews();
    UpdateMainFrameStatus(updateThumbnails);
}

void COrvekDicomDoc::SetCurrentSeriesById(int id, bool updateThumbnails)
{
    const int index = IndexOfSeriesId(id);
    if (index >= 0 && index != m_nCurrentSeries)
        SetCurrentSeries(index, updateThumbnails);
}

// The index must be valid and not the current one; CloseSeries checks both before calling. With
// current index 3, removing entry 1 makes it 2.
void COrvekDicomDoc::RemoveSeriesAt(int index)
{
    // The id is read before the erase destroys the series; 0 stands for an empty entry, which is
    // not announced.
    const int id = m_Series[static_cast<size_t>(index)] ? m_Series[static_cast<size_t>(index)]->m_nSerialNumber : 0;
    m_Series.erase(m_Series.begin() + index);
    // The current index keeps naming the same series when an earlier entry goes.
    if (index < m_nCurrentSeries)
        --m_nCurrentSeries;
    if (id != 0)
        Q_EMIT SeriesRemoved(id);
}

void COrvekDicomDoc::CloseSeries(int index)
{
    StopMovie();
    if (IsInPumpedLoop()) {
        const int id = GetSeries(index) ? GetSeries(index)->m_nSerialNumber : -1;
        // The action keeps the id, not the index, because the list may change before it runs. If
        // the series has gone by then, nothing happens.
        RunWhenIdle([this, id] {
            const int now = IndexOfSeriesId(id);
            if (now >= 0)
                CloseSeries(now);
        });
        return;
    }
    if (index == m_nCurrentSeries) {
        CloseCurrentSeries();
        return;
    }
    if (index < 0 || index >= GetSeriesCount())
        return;
    RemoveSeriesAt(index);
    UpdateMainFrameStatus(true);
    RedrawAllViews();
}

void COrvekDicomDoc::CloseCurrentSeries()
{
    StopMovie();
    if (IsInPumpedLoop()) {
        RunWhenIdle([this] { CloseCurrentSeries(); });
        return;
    }
    const int index = m_nCurrentSeries;
    // The index is reset before the signal, so listeners asking for the series at the current
    // index get null.
    m_nCurrentSeries = -1;
    // Holds the series alive, though already out of the list, while CurrentSeriesChanged is
    // handled; it is destroyed before SeriesRemoved goes out.
    std::unique_ptr<CDicomSeries> closed;
    if (index >= 0 && index < GetSeriesCount()) {
        closed = std::move(m_Series[static_cast<size_t>(index)]);
        m_Series.erase(m_Series.begin() + index);
    }
    Q_EMIT CurrentSeriesChanged();
    const int closedId = closed ? closed->m_nSerialNumber : 0;
    closed.reset();
    if (closedId != 0)
        Q_EMIT SeriesRemoved(closedId);
    UpdateMainFrameStatus(true);
    RedrawAllViews();
}

void COrvekDicomDoc::CloseAllSeries()
{
    StopMovie();
    if (IsInPumpedLoop()) {
        RunWhenIdle([this] { CloseAllSeries(); });
        return;
    }
    m_nCurrentSeries = -1;
    // The ids are collected first, since clearing the list destroys the series they are read from.
    std::vector<int> closedIds;
    for (const auto& series : m_Series)
        if (series)
            closedIds.push_back(series->m_nSerialNumber);
    m_Series.clear();
    if (CSeriesView* view = FindSeriesView())
        view->ClearAllTiles();
    Q_EMIT CurrentSeriesChanged();
    for (const int id : closedIds)
        Q_EMIT SeriesRemoved(id);
    UpdateMainFrameStatus(true);
}

QString PathSafeTitle(const QString& title)
{
    QString safe = title;
    // Each character is replaced one for one, so the length stays: "CT/Head: 1" becomes "CT Head
    // 1", with two spaces before the 1.
    for (QChar& c : safe)
        if (QStringLiteral("\\/:<>*\"?|").contains(c))
            c = QLatin1Char(' ');
    return safe;
}

// Applies the step to the current series, then, with m_bSyncFrames on, to every other listed
// series of the same orientation. Each one steps from its own position, so series at frames 4 and
// 10 both move by one instead of meeting at the same frame.
template <typename Step>
void COrvekDicomDoc::NavigateFrames(Step step)
{
    CDicomSeries* current = GetCurrentSeries();
    if (!current)
        return;
    step(*current);
    if (!m_bSyncFrames)
        return;
    for (const auto& other : m_Series)
        if (other && other.get() != current && other->HasSameOrientation(current))
            step(*other);
}

void COrvekDicomDoc::GoToFirstFrame()
{
    NavigateFrames([](CDicomSeries& s) { s.GoFirst(); });
    RefreshImageViews();
}

void COrvekDicomDoc::GoToPreviousFrame()
{
    NavigateFrames([](CDicomSeries& s) { s.GoPrevious(); });
    RefreshImageViews();
}

void COrvekDicomDoc::GoToNextFrame()
{
    NavigateFrames([](CDicomSeries& s) { s.GoNext(); });
    RefreshImageViews();
}

void COrvekDicomDoc::GoToLastFrame()
{
    NavigateFrames([](CDicomSeries& s) { s.GoLast(); });
    RefreshImageViews();
}

// Unlike the four Go methods this sends no refresh; the caller follows it with RefreshImageViews
// when the views must show the new frame.
void COrvekDicomDoc::SetCurrentFrame(int index)
{
    NavigateFrames([index](CDicomSeries& s) { s.SetCurrentIndex(index); });
}

void COrvekDicomDoc::ApplyWindowToSeries(int centre, int width, bool toRange)
{
    // With the Control key held the window goes to the current frame only.
    const bool controlHeld = m_ControlKeyHeld && m_ControlKeyHeld();
    // The range is used only when toRange is set and Control is up; either condition failing
    // leaves the current frame alone.
    const FrameScope scope = toRange && !controlHeld ? FrameScope::FrameRange : FrameScope::CurrentFrame;
    // A series and the coronal and sagittal series of its current stack share the window.
    auto apply = [centre, width, scope](CDicomSeries* series) {
        if (!series)
            return;
        for (CDicomSeries* target : {series, series->GetCoronalSeries(), series->GetSagittalSeries()})
            if (target)
                target->SetWindowLevel(centre, width, scope);
    };
    // Without synchronisation the target is the entry at the current index, even while a
    // multiplanar view is shown; its planes are reached through the derived series in apply.
    if (!m_bSyncLevelWindow)
        apply(GetSeriesAtCurrentIndex());
    else
        for (const auto& series : m_Series)
            apply(series.get());
    Q_EMIT WindowChanged();
    RefreshImageViews();
}

void COrvekDicomDoc::ApplyWindow(int centre, int width)
{
    ApplyWindowToSeries(centre, width, m_bApplyWindowToRange);
}

void COrvekDicomDoc::ResetWindow()
{
    if (CDicomSeries* series = GetCurrentSeries())
        ApplyWindowToSeries(series->GetDefaultWindowCenter(), series->GetDefaultWindowWidth(), m_bApplyWindowToRange);
}

void COrvekDicomDoc::RelayoutAllViews()
{
    Q_EMIT RelayoutRequested();
}

void COrvekDicomDoc::UpdateAllToolCursors(CDicomSeries* series)
{
    Q_EMIT ToolCursorRequested(series);
}

void COrvekDicomDoc::RefreshImageViewsNoStatus()
{
    KeepCurrentFrameVisible(GetCurrentSeries());
}

void COrvekDicomDoc::KeepCurrentFrameVisible(const CDicomSeries* series)
{
    if (series)
        Q_EMIT CurrentFrameChanged(series);
}

void COrvekDicomDoc::RefreshImageViews()
{
    const CDicomSeries* current = GetCurrentSeries();
    if (!current)
        return;
    // A derived coronal or sagittal series moves with the frames of its source series.
    KeepCurrentFrameVisible(current->m_pParentSeries ? current->m_pParentSeries : current);
    Q_EMIT FramePositionChanged();
}

void COrvekDicomDoc::DropDisplayBitmaps()
{
    // The leading :: selects the free function for one series, which this method's own name would
    // otherwise hide.
    for (const auto& series : m_Series)
        if (series)
            ::DropDisplayBitmaps(*series);
}

COrvekDicomDoc::PumpScope::PumpScope(COrvekDicomDoc& document) : m_Document(document)
{
    ++m_Document.m_nPumpDepth;
}

COrvekDicomDoc::PumpScope::~PumpScope()
{
    // Only the outermost scope goes on: leaving an inner loop takes the depth from 2 to 1 and the
    // queue keeps waiting.
    if (--m_Document.m_nPumpDepth > 0)
        return;
    std::vector<std::function<void()>> actions;
    // The queue is moved to a local first, so an action that opens another pumped loop and defers
    // more work cannot disturb this iteration. The actions run in the order they were queued, with
    // the depth at 0, so a deferred close goes through.
    actions.swap(m_Document.m_DeferredActions);
    for (auto& action : actions)
        action();
}

// Outside a pumped loop the action has finished when this returns; inside one it runs later, so
// whatever it captures must still be valid then.
void COrvekDicomDoc::RunWhenIdle(std::function<void()> action)
{
    if (IsInPumpedLoop())
        m_DeferredActions.push_back(std::move(action));
    else
        action();
}
