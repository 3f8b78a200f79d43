#pragma once
// The commands of the annotation context menus on the active image view: Edit..., Color...,
// Font..., Delete and Add to all frames for the selected text, arrow or measurement, with their
// update rules; and the menus themselves, made of the table's actions.
#include <functional>

class CAnnotationItem;
class CCommandTable;
class CImageView;
class QMenu;

void RegisterAnnotationCommands(CCommandTable& table, std::function<CImageView*()> activeView);

// The context menu for an item of the kind (text 424, arrow 425, distance or angle 426); the
// caller owns it. Null for any other kind.
QMenu* MakeAnnotationContextMenu(CCommandTable& table, int kind);
