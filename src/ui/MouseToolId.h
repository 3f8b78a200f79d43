#pragma once
// The tools of the mouse by number: the application keeps one of these as its current tool,
// the tool commands choose them and the views dispatch on them. No tool number appears
// anywhere else.
enum MouseToolId : int {
    ToolNone = 0,
    ToolPan = 1,
    ToolLevelWindow = 2,
    ToolSelectionRectangle = 3,
    ToolSelectionPolygon = 4,
    ToolSelectionCircle = 5,
    ToolSelectionEllipse = 6,
    ToolFreeHandSelection = 7,
    ToolMagicWand = 8,
    ToolEyeDropper = 9,
    ToolColorPicker = 10,
    ToolMeasureDistance = 12,
    ToolMeasureAngle = 13,
    ToolMovie = 14,
    ToolAnnotationText = 16,
    ToolAnnotationArrow = 17,
    ToolMoveAnnotation = 18,
    ToolEraseAnnotation = 19,
    ToolZoom = 20,
    ToolZoomWindow = 21,
    ToolDynamicZoom = 22,
    ToolRoi = 26,
};
