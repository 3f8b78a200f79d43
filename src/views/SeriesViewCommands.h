#pragma once
// The series view's commands in the command table: its context menu (Empty Tile, Empty All
// Tiles, Close Series) and View > Cross Reference Lines, with their update rules, run on the
// series view the caller names.
#include <functional>

class CCommandTable;
class CSeriesView;

void RegisterSeriesViewCommands(CCommandTable& table, std::function<CSeriesView*()> seriesView);
