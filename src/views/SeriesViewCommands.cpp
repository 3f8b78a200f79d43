/*
 * Connects menu commands to whichever view exists when a command runs. The handlers ask a getter
 * for their view at that moment, so no view pointer is stored here, and each is registered with a
 * rule that gives the command's enabled and checked state. The two line toggles choose between the
 * views through one shared lookup.
 */
#include "views/SeriesViewCommands.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "views/MprView.h"
#include "views/SeriesView.h"

#include <utility>

void RegisterSeriesViewCommands(CCommandTable& table, std::function<CSeriesView*()> seriesView,
                                std::function<CMPRView*()> mprView)
{
    auto onView = [seriesView](void (CSeriesView::*handler)()) {
        return [seriesView, handler] {
            if (CSeriesView* view = seriesView())
                (view->*handler)();
        };
    };
    // With no view the command is disabled; the second value, the check mark, stays false because
    // these commands are not toggles.
    auto enabledWhen = [seriesView](bool (CSeriesView::*rule)() const) {
        return [seriesView, rule] {
            const CSeriesView* view = seriesView();
            return CommandState{view && (view->*rule)(), false};
        };
    };
    table.SetHandler(cmd::SeriesEmptyTile, onView(&CSeriesView::OnEmptyTile), enabledWhen(&CSeriesView::ActiveTileShowsSeries));
    table.SetHandler(cmd::SeriesEmptyAllTiles, onView(&CSeriesView::OnEmptyAllTiles), enabledWhen(&CSeriesView::AnyTileUsed));
    table.SetHandler(cmd::SeriesSendToTile, onView(&CSeriesView::OnSendSeriesToTile),
                     enabledWhen(&CSeriesView::ActiveTileShowsSeries));
    table.SetHandler(cmd::SeriesLoadSeries, onView(&CSeriesView::OnLoadSeries), enabledWhen(&CSeriesView::HasAnySeries));
    table.SetHandler(cmd::SeriesCloseSeries, onView(&CSeriesView::OnCloseSeries), enabledWhen(&CSeriesView::ActiveTileShowsSeries));
    // The line flags belong to the view shown: the multiplanar view's while its tab is shown.
    auto lineFlag = [seriesView, mprView](bool localizers) -> std::pair<bool*, CImageView*> {
        // The multiplanar view is asked first and wins when both getters return a view.
        if (CMPRView* mpr = mprView())
            return {localizers ? &mpr->m_bAllLocalizerLines : &mpr->m_bCrossReferenceLines, mpr};
        if (CSeriesView* view = seriesView(); view && !localizers)
            return {&view->m_bCrossReferenceLines, view};
        // Reached for the localizer flag on the series view, or with no view at all; the null flag
        // disables the command and makes its handler do nothing.
        return {nullptr, nullptr};
    };
    for (const auto& [id, localizers] : {std::pair{int(cmd::ViewCrossReferenceLines), false}, std::pair{int(cmd::ViewAllLocalizerLines), true}})
        table.SetHandler(id, [lineFlag, localizers = localizers] {
            if (auto [flag, view] = lineFlag(localizers); flag) {
                *flag = !*flag;
                view->Redraw(false);
            }
        }, [lineFlag, localizers = localizers] {
            const bool* flag = lineFlag(localizers).first;
            return CommandState{flag != nullptr, flag && *flag};
        }, true);
}
