#pragma once
// The arithmetic of the measurement and annotation tools: lines pulled into the image, the
// place of an angle's label, ROI hit codes and the moves and resizes of an ROI. Image pixels
// throughout.
#include "platform/RegionRect.h"
#include "series/AnnotationGeometry.h"

#include <QPoint>
#include <QSize>

struct CRoiStatistics;

// Moves the end point along the line through the anchor until it lies in 0..width - 1 and
// 0..height - 1. Computed in doubles; an axis whose step has no extent (the end right above or
// beside the anchor) is clamped instead, so no division by zero happens.
void ClipLineToImage(QPoint& end, QPoint anchor, int width, int height);
// The same for any rectangle, borders included (an ultrasound region, a tile's image).
void ClipLineToRect(QPoint& end, QPoint anchor, const RegionRect& bounds);
// The end moved so the line from the start is horizontal (when it runs more across than down)
// or vertical.
QPoint LockToAxis(QPoint start, QPoint end);

// Top left of an angle's label of the size: beside the vertex on the side away from the arms
// (x = V.x - width - 3 when the vertex lies right of the arms' middle direction, else V.x + 3;
// y alike).
QPoint PlaceAngleLabel(AnnotationPoint vertex, AnnotationPoint first, AnnotationPoint second, QSize label);

// Where (x, y) hits the ROI: 1 inside (3 pixels in from the edges), 2 to 9 the handles
// top-left, top-middle, top-right, middle-left, middle-right, bottom-left, bottom-middle,
// bottom-right (within 3 pixels); 0 nowhere. Handles only: the inside does not count.
int RoiHitCode(const CRoiStatistics& record, int x, int y, bool handlesOnly);

// The pointer's travel since the press in image pixels, positive left and up: (anchor - p) / zoom.
QPoint RoiDisplacement(QPoint anchor, QPoint pointer, double zoom);
// The rectangle moved by the travel, kept whole inside a width x height image.
RegionRect MoveRoi(RegionRect start, QPoint travel, int width, int height);
// The rectangle resized by the handle (2..9) and the travel; an ellipse moves the opposite
// edges the other way too (keeping its centre); inward moves stop short of collapsing the
// shape; edges stay inside the image.
RegionRect ResizeRoi(RegionRect start, int handle, QPoint travel, bool ellipse, int width, int height);
