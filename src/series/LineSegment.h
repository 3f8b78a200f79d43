#pragma once
// A straight line between two pixel positions with the pixels it passes through, start to end.
// Views walk the point list to sample the pixels under a line; the series keeps its reformatting
// cut lines as segments.
#include "series/AnnotationGeometry.h"
#include "series/AnnotationList.h"

#include <cstdint>
#include <vector>

class CLineSegment {
public:
    CLineSegment() = default;
    CLineSegment(const CLineSegment&) = delete;
    CLineSegment& operator=(const CLineSegment&) = delete;
    ~CLineSegment();

    // A copy of the other segment (its points rasterised again when it has none); an empty
    // segment for null.
    void InitCopy(const CLineSegment* other);
    // Endpoints scaled (x by xScale, y by yScale, +0.5, truncated toward zero), then rasterised.
    void InitScaled(double xScale, int x0, int y0, int x1, int y1, double yScale);
    void SetEndpoints(int x0, int y0, int x1, int y1);
    // No points, endpoints and auxiliary point -1.
    void Reset();
    // Rebuilds the point list from the endpoints: none when an endpoint is -1; the start point
    // alone for neighbouring or equal ends; else one point per step along the longer axis.
    void RasterizeSegment();

    int GetPointCount() const { return static_cast<int>(m_Points.size()); }
    bool HasPoints() const { return !m_Points.empty(); }

    int32_t m_nX0 = -1, m_nY0 = -1;  // -1: unset
    int32_t m_nX1 = -1, m_nY1 = -1;
    std::vector<AnnotationPoint> m_Points;
    double m_dScale = 1.0;            // carried for callers; the segment itself does not use it
    CAnnotationList m_Annotations;    // empty; cleared with the segment
    // Carried, copied and reset for callers; unused by the segment.
    AnnotationPoint m_AuxPoint{-1, -1};
    int32_t m_nAux[4] = {0, 0, 0, 0};
};
