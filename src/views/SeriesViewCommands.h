#pragma once
// The series view's commands in the command table: its context menu (Empty Tile, Empty All
// Tiles, Close Series), and View > Cross Reference Lines and All Localizer Lines on the series
// view or, while its tab is shown, the multiplanar view, with their update rules.
#include <functional>

class CCommandTable;
class CMPRView;
class CSeriesView;

void RegisterSeriesViewCommands(CCommandTable& table, std::function<CSeriesView*()> seriesView,
                                std::function<CMPRView*()> mprView);
