#include "app/OrvekDicomDoc.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "series/SeriesFrames.h"
#include "ui/CommandTable.h"
#include "ui/UserOptions.h"
#include "views/ImageView.h"

#include <algorithm>

COrvekDicomDoc* g_pDocument = nullptr;

COrvekDicomDoc::COrvekDicomDoc()
{
    if (g_pOptions) {
        m_bApplyProcessingToRange = g_pOptions->m_bApplyProcessingToRange;
        m_bApplySelectionToRange = g_pOptions->m_bApplySelectionToRange;
        m_bApplyAnnotationsToRange = g_pOptions->m_bApplyAnnotationsToRange;
        m_bApplyZoomToRange = g_pOptions->m_bApplyZoomToRange;
    }
    m_bApplyWindowToRange = true;  // whatever "Apply Window To Range" says
    g_pDocument = this;
}

COrvekDicomDoc::~COrvekDicomDoc()
{
    m_Series.clear();
    if (g_pDocument == this)
        g_pDocument = nullptr;
}

CDicomSeries* COrvekDicomDoc::GetSeries(int index) const
{
    if (index < 0 || index >= GetSeriesCount())
        return nullptr;
    return m_Series[static_cast<size_t>(index)].get();
}

CDicomSeries* COrvekDicomDoc::GetCurrentSeries() const
{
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

int COrvekDicomDoc::IndexOfSeriesId(int id) const
{
    for (int i = 0; i < GetSeriesCount(); ++i)
        if (m_Series[static_cast<size_t>(i)] && m_Series[static_cast<size_t>(i)]->m_nSerialNumber == id)
            return i;
    return -1;
}

void COrvekDicomDoc::UpdateMainFrameStatus(bool updateThumbnails)
{
    if (m_pMainFrame)
        m_pMainFrame->UpdateStatus(updateThumbnails);
}

void COrvekDicomDoc::RequestCommandUpdate()
{
    if (m_pMainFrame)
        m_pMainFrame->Commands().RequestUpdate();
}

void COrvekDicomDoc::SetCurrentSeries(int index, bool updateThumbnails)
{
    if (index == m_nCurrentSeries || index >= GetSeriesCount() || index < -1)
        return;
    m_nCurrentSeries = index;
    for (CImageView* view : m_Views)
        view->OnSeriesChanged(true);
    RefreshImageViews();
    UpdateMainFrameStatus(updateThumbnails);
}

void COrvekDicomDoc::SetCurrentSeriesById(int id, bool updateThumbnails)
{
    const int index = IndexOfSeriesId(id);
    if (index >= 0 && index != m_nCurrentSeries)
        SetCurrentSeries(index, updateThumbnails);
}

void COrvekDicomDoc::RemoveSeriesAt(int index)
{
    m_Series.erase(m_Series.begin() + index);
    // The current index keeps naming the same series when an earlier entry goes.
    if (index < m_nCurrentSeries)
        --m_nCurrentSeries;
}

void COrvekDicomDoc::CloseSeries(int index)
{
    StopMovie();
    if (IsInPumpedLoop()) {
        const int id = GetSeries(index) ? GetSeries(index)->m_nSerialNumber : -1;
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
    m_nCurrentSeries = -1;
    std::unique_ptr<CDicomSeries> closed;
    if (index >= 0 && index < GetSeriesCount()) {
        closed = std::move(m_Series[static_cast<size_t>(index)]);
        m_Series.erase(m_Series.begin() + index);
    }
    for (CImageView* view : m_Views)
        view->OnSeriesChanged(true);
    closed.reset();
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
    m_Series.clear();
    for (CImageView* view : m_Views)
        view->OnSeriesChanged(true);
    UpdateMainFrameStatus(true);
}

QString PathSafeTitle(const QString& title)
{
    QString safe = title;
    for (QChar& c : safe)
        if (QStringLiteral("\\/:<>*\"?|").contains(c))
            c = QLatin1Char(' ');
    return safe;
}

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

void COrvekDicomDoc::SetCurrentFrame(int index)
{
    NavigateFrames([index](CDicomSeries& s) { s.SetCurrentIndex(index); });
}

void COrvekDicomDoc::ApplyWindowToSeries(int centre, int width, bool toRange)
{
    // A series and the coronal and sagittal series of its current stack share the window.
    auto apply = [centre, width, toRange](CDicomSeries* series) {
        if (!series)
            return;
        for (CDicomSeries* target : {series, series->GetCoronalSeries(), series->GetSagittalSeries()})
            if (target)
                target->SetWindowLevel(centre, width, toRange);
    };
    if (!m_bSyncLevelWindow)
        apply(GetSeriesAtCurrentIndex());
    else
        for (const auto& series : m_Series)
            apply(series.get());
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

void COrvekDicomDoc::RedrawAllViews()
{
    for (CImageView* view : m_Views)
        view->Redraw(false);
    RequestCommandUpdate();
}

void COrvekDicomDoc::RelayoutAllViews()
{
    for (CImageView* view : m_Views)
        view->UpdateLayoutAndFit();
    RequestCommandUpdate();
}

void COrvekDicomDoc::UpdateAllToolCursors(CDicomSeries* series)
{
    for (CImageView* view : m_Views)
        view->UpdateToolCursor(series);
}

namespace {

// The first visible frame that keeps frame a of n frames inside t tiles starting at f.
int KeepFrameVisible(int a, int count, int tiles, int first)
{
    if (a == 0)
        return 0;
    if (a == count - 1)
        return a >= tiles - 1 ? a - tiles + 1 : first;
    if (a > first + tiles - 1)
        return a - tiles + 1;
    if (a < first)
        return a;
    return first;
}

} // namespace

void COrvekDicomDoc::RefreshImageViewsNoStatus()
{
    KeepCurrentFrameVisible(GetCurrentSeries());
}

void COrvekDicomDoc::KeepCurrentFrameVisible(const CDicomSeries* series)
{
    if (!series)
        return;
    for (CImageView* view : m_Views) {
        ViewportLayout& layout = view->Layout();
        layout.m_nFirstItem = KeepFrameVisible(series->GetCurrentIndex(), series->GetFrameCount(),
                                               layout.TileCount(), layout.m_nFirstItem);
        view->Redraw(false);
    }
    RequestCommandUpdate();
}

void COrvekDicomDoc::RefreshImageViews()
{
    const CDicomSeries* current = GetCurrentSeries();
    if (!current)
        return;
    // A derived coronal or sagittal series moves with the frames of its source series.
    KeepCurrentFrameVisible(current->m_pParentSeries ? current->m_pParentSeries : current);
    if (m_pMainFrame)
        m_pMainFrame->UpdateFramePosition();
}

void COrvekDicomDoc::DropDisplayBitmaps()
{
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
    if (--m_Document.m_nPumpDepth > 0)
        return;
    std::vector<std::function<void()>> actions;
    actions.swap(m_Document.m_DeferredActions);
    for (auto& action : actions)
        action();
}

void COrvekDicomDoc::RunWhenIdle(std::function<void()> action)
{
    if (IsInPumpedLoop())
        m_DeferredActions.push_back(std::move(action));
    else
        action();
}
