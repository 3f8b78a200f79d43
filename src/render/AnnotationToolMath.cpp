/*
 * Computes the geometry behind interactive annotation tools: clipping and locking a dragged line,
 * placing an angle's label, and hitting, moving and resizing ROI boxes. For an ROI, the hit code
 * chosen at the start of a drag becomes the handle for resizing, and the pointer's travel is
 * turned into an image displacement that both moving and resizing subtract. Nothing is stored
 * here; results depend only on the arguments.
 */
#include "render/AnnotationToolMath.h"

#include "platform/CLocaleNumbers.h"
#include "series/DicomFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void ClipLineToImage(QPoint& end, QPoint anchor, int width, int height)
{
    // An empty image still gives a valid one-pixel rectangle at 0, 0.
    ClipLineToRect(end, anchor, RegionRect{0, 0, std::max(0, width - 1), std::max(0, height - 1)});
}

void ClipLineToRect(QPoint& end, QPoint anchor, const RegionRect& bounds)
{
    double x = end.x(), y = end.y();
    const double ax = anchor.x(), ay = anchor.y();
    const double left = bounds.left, top = bounds.top;
    // Keeps each upper limit at or above its lower one, which std::clamp requires.
    const double right = std::max(bounds.left, bounds.right), bottom = std::max(bounds.top, bounds.bottom);
    // Slides the end along the line to the limit. With the anchor at (10, 10), the end at (110,
    // 60) and a right limit of 59, y becomes 10 + 0.5 * 49 = 34.5. The test avoids dividing by
    // zero on a vertical line.
    const auto clipX = [&](double limit) {
        if (x != ax)
            y = ay + (y - ay) / (x - ax) * (limit - ax);
        x = limit;
    };
    const auto clipY = [&](double limit) {
        if (y != ay)
            x = ax + (x - ax) / (y - ay) * (limit - ay);
        y = limit;
    };
    if (x < left)
        clipX(left);
    if (x > right)
        clipX(right);
    if (y < top)
        clipY(top);
    if (y > bottom)
        clipY(bottom);
    // The final clamp matters when the anchor itself lies outside, as a later cut can then push
    // the other coordinate out again.
    end = QPoint(std::clamp(platform::TruncateToInt(x), int(left), int(right)),
                 std::clamp(platform::TruncateToInt(y), int(top), int(bottom)));
}

QPoint LockToAxis(QPoint start, QPoint end)
{
    // A tie goes to the vertical: from (10, 10), the end (20, 20) becomes (10, 20).
    if (std::abs(start.x() - end.x()) > std::abs(start.y() - end.y()))
        return QPoint(end.x(), start.y());
    return QPoint(start.x(), end.y());
}

// Extends both arms backwards through the vertex by the longer arm's length and puts the label
// towards the midpoint of those two points, away from the opening. With the vertex at (100, 100),
// arms going right and up, and a 40 x 12 label, the result is (57, 103).
QPoint PlaceAngleLabel(AnnotationPoint v, AnnotationPoint first, AnnotationPoint second, QSize label)
{
    constexpr double kRadians = 3.14159 / 180.0;
    const double r1 = ComputeLineAngle(v.x, v.y, first.x, first.y) * kRadians;
    const double r2 = ComputeLineAngle(v.x, v.y, second.x, second.y) * kRadians;
    const auto armLength = [&](AnnotationPoint p) {
        return platform::TruncateToInt(std::hypot(double(v.y - p.y + 1), double(p.x - v.x + 1)) + 0.5);
    };
    const int rho = std::max(armLength(first), armLength(second));
    const auto behind = [&](double r) {
        return QPoint(platform::TruncateToInt(v.x + rho * std::cos(r + 3.14159) + 0.5),
                      platform::TruncateToInt(v.y - rho * std::sin(r + 3.14159) + 0.5));
    };
    const QPoint l = behind(r1), m = behind(r2);
    const QPoint side(l.x() + (m.x() - l.x()) / 2, l.y() - (l.y() - m.y()) / 2);
    return QPoint(v.x > side.x() ? v.x - label.width() - 3 : v.x + 3, v.y > side.y() ? v.y - label.height() - 3 : v.y + 3);
}

// Returns 0 for a miss, 1 for the inside, and 2 to 9 for the handles row by row from the top left.
// The inside is tested first, so a point exactly 3 pixels in from a corner is 1, or 2 at the top
// left with handlesOnly.
int RoiHitCode(const CRoiStatistics& r, int x, int y, bool handlesOnly)
{
    if (!handlesOnly && x >= r.left + 3 && x <= r.right - 3 && y >= r.top + 3 && y <= r.bottom - 3)
        return 1;
    if (x < r.left - 3 || x > r.right + 3 || y < r.top - 3 || y > r.bottom + 3)
        return 0;
    const int mx = r.left + (r.right - r.left) / 2, my = r.top + (r.bottom - r.top) / 2;
    const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    const bool left = near(x, r.left), right = near(x, r.right), centreX = near(x, mx);
    const bool top = near(y, r.top), bottom = near(y, r.bottom), centreY = near(y, my);
    if (left && top)
        return 2;
    if (centreX && top)
        return 3;
    if (right && top)
        return 4;
    if (left && centreY)
        return 5;
    if (right && centreY)
        return 6;
    if (left && bottom)
        return 7;
    if (centreX && bottom)
        return 8;
    if (right && bottom)
        return 9;
    // On the border but between handles counts as a miss.
    return 0;
}

// Anchor minus pointer, so a drag to the right is negative: from 100 to 140 at zoom 2 gives -20.
QPoint RoiDisplacement(QPoint anchor, QPoint pointer, double zoom)
{
    const double z = zoom > 0 ? zoom : 1.0;
    return QPoint(platform::TruncateToInt((anchor.x() - pointer.x()) / z),
                  platform::TruncateToInt((anchor.y() - pointer.y()) / z));
}

RegionRect MoveRoi(RegionRect s, QPoint d, int width, int height)
{
    // Stops at the image's edge with the extent kept. For 90 to 110, travel -410 and size 512, the
    // raw result 500 to 520 becomes 491 to 511.
    const auto axis = [](int low, int high, int travel, int size, int& newLow, int& newHigh) {
        const int extent = high - low;
        newLow = low - travel;
        if (newLow < 0) {
            newLow = 0;
            newHigh = extent;
        } else {
            newHigh = high - travel;
            if (newHigh > size - 1) {
                newHigh = size - 1;
                newLow = size - 1 - extent;
            }
        }
    };
    RegionRect r;
    axis(s.left, s.right, d.x(), width, r.left, r.right);
    axis(s.top, s.bottom, d.y(), height, r.top, r.bottom);
    return r;
}

RegionRect ResizeRoi(RegionRect s, int handle, QPoint d, bool ellipse, int width, int height)
{
    const bool top = handle == 2 || handle == 3 || handle == 4;
    const bool bottom = handle == 7 || handle == 8 || handle == 9;
    const bool left = handle == 2 || handle == 5 || handle == 7;
    const bool right = handle == 4 || handle == 6 || handle == 9;
    int dx = d.x(), dy = d.y();
    // One limit for both kinds, written for the symmetric ellipse.
    if (top && s.top - dy > s.bottom - 3 + dy)
        dy = (s.top - s.bottom + 3) / 2;
    if (bottom && s.bottom - dy < s.top + 3 + dy)
        dy = (s.bottom - s.top - 3) / 2;
    if (left && s.left - dx > s.right - 3 + dx)
        dx = (s.left - s.right + 3) / 2;
    if (right && s.right - dx < s.left + 3 + dx)
        dx = (s.right - s.left - 3) / 2;
    RegionRect r = s;
    // An ellipse moves the opposite edge the other way and so keeps its centre; a rectangle moves
    // only the grabbed edge.
    if (top) {
        r.top = s.top - dy;
        if (ellipse)
            r.bottom = s.bottom + dy;
    }
    if (bottom) {
        r.bottom = s.bottom - dy;
        if (ellipse)
            r.top = s.top + dy;
    }
    if (left) {
        r.left = s.left - dx;
        if (ellipse)
            r.right = s.right + dx;
    }
    if (right) {
        r.right = s.right - dx;
        if (ellipse)
            r.left = s.left + dx;
    }
    // Edges are cut one by one, so an ellipse that reaches the border on one side loses its
    // symmetry.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width - 1);
    r.bottom = std::min(r.bottom, height - 1);
    return r;
}
