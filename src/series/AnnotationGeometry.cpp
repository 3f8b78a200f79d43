/*
 * Computes directions, angles, lengths and outlines from integer points, with no state between
 * calls. Differences are taken in double so that distant points cannot overflow int.
 * ComputeArrowHead builds its corners from ComputeLineAngle, and PointInQuadrilateral sums the
 * same vertex angles that ComputeAngleAtVertex reports in degrees.
 */
#include "series/AnnotationGeometry.h"

#include "platform/CLocaleNumbers.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

double AngleAtVertexRadians(AnnotationPoint vertex, AnnotationPoint first, AnnotationPoint second)
{
    if (first == vertex || second == vertex)
        return 0;
    const double ax = double(first.x) - vertex.x, ay = double(first.y) - vertex.y;
    const double bx = double(second.x) - vertex.x, by = double(second.y) - vertex.y;
    // atan2 of cross and dot products stays exact near 0 and pi, where acos loses precision.
    return std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
}

} // namespace

double ComputeLineAngle(int x0, int y0, int x1, int y1)
{
    // A line pointing straight left is not special here and gives 180.
    if (x0 == x1)
        return y1 < y0 ? 90.0 : (y1 > y0 ? -90.0 : 0.0);
    return std::atan2(double(y0) - y1, double(x1) - x0) * kDegreesPerRadian;
}

double ComputeSegmentAngle(int x0, int y0, int x1, int y1)
{
    return ComputeLineAngle(x0, y0, x1, y1);
}

double ComputeAngleAtVertex(AnnotationPoint vertex, AnnotationPoint first, AnnotationPoint second)
{
    return AngleAtVertexRadians(vertex, first, second) * kDegreesPerRadian;
}

double ComputeInclusiveLength(int x0, int y0, int x1, int y1, double sx, double sy)
{
    // The + 1 counts both end pixels: (0, 0) to (3, 0) has extents 4 and 1, length 4.12, which
    // ComputePixelDistance rounds to 4.
    const double dx = (std::fabs(double(x1) - x0) + 1) * sx;
    const double dy = (std::fabs(double(y1) - y0) + 1) * sy;
    return std::sqrt(dx * dx + dy * dy);
}

double ComputePixelDistance(int x0, int y0, int x1, int y1)
{
    return std::trunc(ComputeInclusiveLength(x0, y0, x1, y1) + 0.5);
}

bool ComputeArrowHead(int size, AnnotationPoint out[4], int x0, int y0, int x1, int y1)
{
    if (x0 == x1 && y0 == y1)
        return false;
    const double t = ComputeLineAngle(x0, y0, x1, y1) / kDegreesPerRadian;
    // (l, m) is perpendicular to the line. For (0, 0) to (10, 0) and size 4 it is (0, 2), giving
    // (0, -2), (10, -2), (10, 2), (0, 2). The corners run around the outline, as
    // PointInQuadrilateral expects.
    const double l = std::sin(t) * size * 0.5;
    const double m = std::cos(t) * size * 0.5;
    auto point = [](double x, double y) {
        return AnnotationPoint{platform::TruncateToInt(x), platform::TruncateToInt(y)};
    };
    out[0] = point(x0 - l, y0 - m);
    out[1] = point(x1 - l, y1 - m);
    out[2] = point(x1 + l, y1 + m);
    out[3] = point(x0 + l, y0 + m);
    return true;
}

bool PointInQuadrilateral(const AnnotationPoint p[4], int x, int y)
{
    constexpr double kTolerance = 0.001;
    const AnnotationPoint at{x, y};
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        const AnnotationPoint& a = p[i];
        const AnnotationPoint& b = p[(i + 1) % 4];
        // A corner has no direction to itself, so it is accepted before any angle is taken.
        if (at == a || at == b)
            return true;
        const double angle = AngleAtVertexRadians(at, a, b);
        // A point on an edge sees its two ends in opposite directions, an angle of pi.
        if (std::fabs(angle - std::numbers::pi) <= kTolerance)
            return true;
        sum += angle;
    }
    // From inside a convex outline the four angles add up to a full turn, as with 4 x 90 degrees
    // at the centre of a square; from outside they add up to less.
    return std::fabs(sum - 2 * std::numbers::pi) <= kTolerance;
}
