#include "views/SeriesViewCommands.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "views/SeriesView.h"

void RegisterSeriesViewCommands(CCommandTable& table, std::function<CSeriesView*()> seriesView)
{
    auto onView = [seriesView](void (CSeriesView::*handler)()) {
        return [seriesView, handler] {
            if (CSeriesView* view = seriesView())
                (view->*handler)();
        };
    };
    auto enabledWhen = [seriesView](bool (CSeriesView::*rule)() const) {
        return [seriesView, rule] {
            const CSeriesView* view = seriesView();
            return CommandState{view && (view->*rule)(), false};
        };
    };
    table.SetHandler(cmd::SeriesEmptyTile, onView(&CSeriesView::OnEmptyTile), enabledWhen(&CSeriesView::ActiveTileShowsSeries));
    table.SetHandler(cmd::SeriesEmptyAllTiles, onView(&CSeriesView::OnEmptyAllTiles), enabledWhen(&CSeriesView::AnyTileUsed));
    table.SetHandler(cmd::SeriesCloseSeries, onView(&CSeriesView::OnCloseSeries), enabledWhen(&CSeriesView::ActiveTileShowsSeries));
    table.SetHandler(cmd::ViewCrossReferenceLines, [seriesView] {
        if (CSeriesView* view = seriesView()) {
            view->m_bCrossReferenceLines = !view->m_bCrossReferenceLines;
            view->Redraw(false);
        }
    }, [seriesView] {
        const CSeriesView* view = seriesView();
        return CommandState{true, view && view->m_bCrossReferenceLines};
    }, true);
}
