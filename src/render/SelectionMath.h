#pragma once
// The arithmetic of the selection tools and of the marching ants: the combination the keys
// choose, circle radii on the screen and in the image, the corner marks of a shape being drawn
// and the black and white pattern of a selection outline.
#include "platform/RegionRect.h"

#include <QPoint>
#include <vector>

// How a new shape combines with the selection: no key replaces it, Shift adds, Ctrl subtracts,
// both intersect.
enum class SelectMode { New = 0, Add = 1, Subtract = -1, Intersect = 2 };
SelectMode SelectModeFromKeys(bool shift, bool ctrl);

// The rectangle spanned by two points, left/top to right/bottom.
RegionRect SpannedRect(QPoint a, QPoint b);
// trunc(distance + 0.5) from the centre to the point.
int CircleRadius(QPoint centre, QPoint point);
// A screen radius in image pixels at the zoom: trunc(r / zoom + 0.5) (zoom 1 when not positive).
int ImageRadius(int screenRadius, double zoom);
// Length of the corner marks of a circle (min(r, 10)) or an ellipse's box (min(w / 2, h / 2, 10)).
int CircleCornerMark(int radius);
int EllipseCornerMark(int width, int height);

// Whether the outline pixel (x, y) of the marching ants is white at the phase (0..11): when
// (x + y - phase + 6) mod 12, truncated toward zero, lies in 0..5; a negative sum is black.
bool IsAntWhite(int x, int y, int phase);
// The outline points (moved by the offset) split into the white and the black ones.
void SplitAnts(const std::vector<RegionPoint>& points, int ox, int oy, int phase, std::vector<QPoint>& white,
               std::vector<QPoint>& black);
