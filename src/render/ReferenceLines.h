#pragma once
// The cross-reference mark of one image's plane over another image's tile: where the plane of
// the cutting image meets the shown one. The caller projects the cutting image's four corners
// into the tile's client pixels; this decides what is drawn.
#include "render/ViewportLayout.h"

#include <QPoint>
#include <array>
#include <vector>

// The point moved into the rectangle (right and bottom included).
QPoint ClampIntoRect(const QPoint& p, const ViewRect& r);

// Corners in client pixels, in the order top-left, top-right, bottom-left, bottom-right.
using ProjectedCorners = std::array<QPoint, 4>;

// Parallel planes: the closed outline top-left, top-right, bottom-right, bottom-left, top-left.
// Otherwise one line through the middle of the projected quadrilateral's long axis (the plane
// seen edge-on): between the midpoints of the two short sides, each end clamped into the
// destination rectangle. Midpoints halve the coordinate sums toward zero.
std::vector<QPoint> CrossReferenceMark(const ProjectedCorners& corners, bool parallel, const ViewRect& destination);

class CDicomHeader;
class CScoutCalc;

// Projects the cutting image into the shown image's pixels from their Image Position, Image
// Orientation, Pixel Spacing and sizes; false when either lacks one or the projection fails.
bool ProjectImageOnto(const CDicomHeader& shown, const CDicomHeader& cutting, CScoutCalc& calc);
// Whether the image carries Image Position, Image Orientation and Pixel Spacing.
bool HasImageGeometry(const CDicomHeader& image);
