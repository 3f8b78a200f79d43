#pragma once
// The annotation and measurement layers drawn into a rendered frame (exports, printing): the
// calibrated ruler, kept-region outlines, texts, arrows, distances, angles and ROI statistics.
// Everything is in image pixels of the frame; nothing is zoomed. The geometry and the label
// texts are pure functions, so the views' overlays and the measurement tools use the same.
#include "platform/RegionRect.h"
#include "series/AnnotationGeometry.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class CAnnotationItem;
class CDicomHeader;
class CDicomSeries;
class QImage;
class QPainter;
struct CRoiStatistics;

// --- Geometry -------------------------------------------------------------------------------

// The centimetre rulers of an image: n centimetres long (2 to 10), h and v pixels, the
// horizontal one from left to right along the bottom edge, the vertical one from top to bottom
// along the left edge.
struct RulerGeometry {
    int centimetres = 0;
    int horizontal = 0, left = 0, right = 0;
    int vertical = 0, top = 0, bottom = 0;
};
// The longest whole number of centimetres (10 down to 2) whose length in pixels fits in half
// the image in both directions; none when not even 2 fits or a spacing is not a positive length.
std::optional<RulerGeometry> ComputeRuler(int columns, int rows, double spacingFirst, double spacingSecond);

// Arrow-head size in pixels for an image of the given width: 4, or width x 4 / 256 above 256.
int ComputeArrowHeadSize(int columns);
// The three corners of an arrow head pointing at p0 (the first is p0 itself).
std::array<QPoint, 3> ComputeArrowHeadCorners(QPoint p0, QPoint p1, int size);

// The arc of an angle measurement in the screen's clockwise degrees (0 east, 90 south), on the
// circle of radius 30 around the vertex; it spans the smaller angle between the arms. None when
// the two arms point at the same pixel 30 pixels out.
struct AngleArc {
    double start = 0;
    double sweep = 0;
};
std::optional<AngleArc> ComputeAngleArc(AnnotationPoint vertex, AnnotationPoint first, AnnotationPoint second);

// Where the text block of an ROI record goes: the origin of its first line (three lines one
// line height apart follow) and the top left of its number, for an image of the given size,
// a line height and the widths of the widest text and of the number text.
struct RoiTextPlacement {
    QPoint firstLine;
    QPoint number;
};
// Top left of the first of three lines one line height apart that go with a box: from the
// box's left, or ending at its right when the centre lies right of the image's middle; 5 pixels
// below it, or three lines and 5 pixels above it when the centre lies below the middle.
QPoint PlaceBoxLines(const QRect& box, QPoint centre, int imageWidth, int imageHeight, int widest, int lineHeight);
RoiTextPlacement PlaceRoiTexts(const CRoiStatistics& record, int imageWidth, int imageHeight, int lineHeight,
                               int widestText, int numberWidth, int numberHeight);
// The four texts of the ROI numbered n (from 1): min/max, mean/SD, area and the number alone.
std::array<QString, 4> FormatRoiTexts(const CRoiStatistics& record, int n);

// The length label of a distance item on a frame of the series, as the viewer shows it. The
// pixel extents are counted inclusively (|x1 - x0| + 1, |y1 - y0| + 1). Ultrasound distances
// whose region has different units in x and y get a horizontal and a vertical text; every
// other label has only the first. Both are empty when no label can be made.
struct DistanceLabel {
    QString first;
    QString second;  // the vertical text of an ultrasound region with differing units
};
DistanceLabel FormatDistanceLabel(const CDicomSeries& series, int frame, const CAnnotationItem& item);

// The ultrasound region number (from 1) a distance was measured in; 0: not on a region.
int GetDistanceRegionNumber(const CAnnotationItem& item);
void SetDistanceRegionNumber(CAnnotationItem& item, int number);

// Label height in pixels for an image width from "Annotation Font Factor": from 144 down, the
// first size at which "Anonymous^Anonymous, M, 01/01/2000" in the annotation font is no wider
// than width x factor / 100; never below 3; 0 for a width of 0.
int GetAnnotationFontSize(int imageWidth);

// --- Layers ---------------------------------------------------------------------------------

// The rulers of the frame's data set; nothing without data set or pixel spacing.
void RenderRuler(QPainter& painter, int frame, const CDicomHeader* header);
// The boundary pixels of the frame's kept regions, set in the bitmap in each region's colour.
void RenderKeptRegions(QImage& bitmap, const CDicomSeries& series, int frame);
// One text, arrow, distance or angle item as the layers draw it (an angle without its label
// while its label is not placed yet).
void RenderAnnotationItem(QPainter& painter, const CDicomSeries& series, int frame, const CAnnotationItem& item,
                          bool withoutLabel = false);
void RenderTextAnnotations(QPainter& painter, const CDicomSeries& series, int frame);
void RenderArrows(QPainter& painter, const CDicomSeries& series, int frame);
void RenderDistances(QPainter& painter, const CDicomSeries& series, int frame);
void RenderAngles(QPainter& painter, const CDicomSeries& series, int frame);
// The ROI records of the frame with their texts; the record whose id is editedId (not 0) at the
// edited rectangle instead of its own.
void RenderRoiStatistics(QPainter& painter, const CDicomSeries& series, int frame, int32_t editedId = 0,
                         const RegionRect* edited = nullptr);
