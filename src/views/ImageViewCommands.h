#pragma once
// The image view's commands in the command table: Image > Zoom (Actual Size, Zoom In, Zoom Out,
// Fit On Screen, Fit Width, Fit Height), run on the view the caller names active, with their
// one update rule.
#include <functional>

class CCommandTable;
class CImageView;

void RegisterImageViewCommands(CCommandTable& table, std::function<CImageView*()> activeView);
