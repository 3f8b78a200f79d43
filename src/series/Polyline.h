#pragma once
// A chain of line segments, each starting where the previous one ends (the polyline measurement
// tool builds one while the user clicks), and a frame's list of finished chains.
#include "series/LineSegment.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CPolyline {
public:
    CPolyline() = default;
    CPolyline(const CPolyline&) = delete;
    CPolyline& operator=(const CPolyline&) = delete;
    ~CPolyline() = default;

    // A copy of the other polyline: its first segment copied, every further one added again by
    // its end point; the label position copied. Null copies nothing.
    void InitCopy(const CPolyline* other);
    // The polyline becomes the one segment (x0, y0)-(x1, y1); false (unchanged) when that has no
    // points (an endpoint of -1).
    bool Start(int x0, int y0, int x1, int y1);
    // The polyline becomes a copy of the segment; false (unchanged) for null or a copy that
    // lost points.
    bool StartFromSegment(const CLineSegment* segment);
    // Appends a segment from the last end point to (x, y); false without segments.
    bool AddPoint(int x, int y);
    // The last segment's end point becomes (x, y).
    void MoveLastPoint(int x, int y);
    // Moves the segment's end (endFlag) or start, and the joined end of its neighbour with it.
    // A segment that is not part of the polyline changes nothing.
    void MoveVertex(const CLineSegment* segment, bool endFlag, int x, int y);
    // Drops the last segment; the last one left clears the polyline.
    void RemoveLastSegment();
    // Drops every segment; label position (0, 0).
    void Clear();

    int GetSegmentCount() const { return static_cast<int>(m_Segments.size()); }
    CLineSegment* GetSegment(int index) const;

    // Sum of the segments' inclusive lengths, each axis scaled (sx, sy).
    double MeasureLength(double sx, double sy) const;

    std::vector<std::unique_ptr<CLineSegment>> m_Segments;
    AnnotationPoint m_LabelPosition;  // where the view draws the length text
};

// Units of a measured length, as the series keeps them.
enum class MeasurementUnit : int { Pixels = 0, Millimetres = 1, Centimetres = 2, UltrasoundRegions = 3 };

// The text drawn beside a measured polyline: "0.0" for none; " %.2fmm " of the length scaled by
// (sx, sy), " %.2fcm " of a tenth of it, " %.2f<unit name> " in ultrasound units and " %dpx " of
// the rounded unscaled length in pixels.
QString FormatPolylineMeasurement(const CPolyline* polyline, MeasurementUnit unit, double sx, double sy,
                                  const QString& ultrasoundUnitName = QString());

class CPolylineList {
public:
    CPolylineList() = default;
    CPolylineList(const CPolylineList&) = delete;
    CPolylineList& operator=(const CPolylineList&) = delete;
    ~CPolylineList() = default;

    // Appends a copy; false for null or a copy that lost segments.
    bool AddCopy(const CPolyline* polyline);
    // Deletes the polyline at the index; an index outside the list changes nothing.
    void RemoveAt(int64_t index);
    void Clear();

    int GetCount() const { return static_cast<int>(m_Polylines.size()); }
    CPolyline* GetAt(int index) const;

    std::vector<std::unique_ptr<CPolyline>> m_Polylines;
};
