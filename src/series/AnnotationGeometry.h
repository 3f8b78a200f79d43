#pragma once
// The small geometry that annotation items, line segments and the views share: line angles,
// the angle at a vertex, inclusive pixel lengths, the quadrilateral around a line and the
// point-in-quadrilateral test. Points are image pixels; y grows downward, so an angle of +90
// degrees points up on the screen.
#include <cstdint>

struct AnnotationPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const AnnotationPoint&, const AnnotationPoint&) = default;
};

// Direction of the line from (x0, y0) to (x1, y1) in degrees, atan2(y0 - y1, x1 - x0): exactly 90
// for a vertical line going up, -90 going down, 0 for a single point.
double ComputeLineAngle(int x0, int y0, int x1, int y1);
double ComputeSegmentAngle(int x0, int y0, int x1, int y1);

// Angle between the directions from the vertex to the two points, 0 to 180 degrees; 0 when
// either point equals the vertex.
double ComputeAngleAtVertex(AnnotationPoint vertex, AnnotationPoint first, AnnotationPoint second);

// Length of a line counted inclusively in pixels along each axis, each extent scaled:
// sqrt(((|x1 - x0| + 1) sx)^2 + ((|y1 - y0| + 1) sy)^2). The same whichever end was drawn first.
double ComputeInclusiveLength(int x0, int y0, int x1, int y1, double sx = 1.0, double sy = 1.0);

// The inclusive pixel length rounded to whole pixels (+0.5, truncated), as a double.
double ComputePixelDistance(int x0, int y0, int x1, int y1);

// The quadrilateral of the given width (size) around the line: (x0 - l, y0 - m), (x1 - l, y1 - m),
// (x1 + l, y1 + m), (x0 + l, y0 + m) with l = sin(t) size / 2, m = cos(t) size / 2 and t the
// line's direction, each truncated. False (points untouched) for a single point.
bool ComputeArrowHead(int size, AnnotationPoint out[4], int x0, int y0, int x1, int y1);

// Whether (x, y) lies inside or on the edges of the quadrilateral p[0] p[1] p[2] p[3], by the sum
// of the angles the edges make at the point.
bool PointInQuadrilateral(const AnnotationPoint p[4], int x, int y);
