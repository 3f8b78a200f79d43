#pragma once
// The commands of the annotation context menus on the active image view: Edit..., Color...,
// Font..., Delete and Add to all frames for the selected text, arrow or measurement, with their
// update rules; and the menus themselves, made of the table's actions (and the ultrasound
// region menu of the distance tool).
#include <functional>

class CAnnotationItem;
class CCommandTable;
class CImageView;
class QMenu;

void RegisterAnnotationCommands(CCommandTable& table, std::function<CImageView*()> activeView);

// The context menu for an item of the kind (text 424, arrow 425, distance or angle 426); the
// caller owns it. Null for any other kind.
QMenu* MakeAnnotationContextMenu(CCommandTable& table, int kind);
// The distance tool's menu on an ultrasound image away from a measurement (431): the region
// steps and the region details of the View menu; the caller owns it.
QMenu* MakeUltrasoundRegionMenu(CCommandTable& table);
