/*
 * Pins down how a segment between two points becomes a list of pixels, and how a chain of such
 * segments is built, edited, copied, kept in a list and measured. Setting the endpoints fills the
 * point list, so the checks after an edit look at both. Neighbouring segments each store the
 * vertex they share, which is why moving it in one has to update the other. An endpoint coordinate
 * of -1 stands for unset and yields no points.
 */
#include "series/LineSegment.h"
#include "series/Polyline.h"

#include <gtest/gtest.h>

#include <QList>
#include <vector>

namespace {

using Points = std::vector<AnnotationPoint>;

Points PointsOf(int x0, int y0, int x1, int y1)
{
    CLineSegment segment;
    segment.SetEndpoints(x0, y0, x1, y1);
    return segment.m_Points;
}

// Comparing text makes a failure print both lists in full, with their order and length.
std::string Text(const Points& points)
{
    QString text;
    for (const AnnotationPoint& p : points)
        text += QString::asprintf("(%d,%d)", p.x, p.y);
    return text.toStdString();
}

} // namespace

TEST(LineSegment, RasterisesOnePointPerStepAlongTheLongerAxis)
{
    struct Case {
        int x0, y0, x1, y1;
        Points points;
    };
    // Segments spanning at most one step each way give their start point alone. In these rows a
    // tie goes towards the end point: y = 0.5 gives 1 when rising from 0 but 0 when falling from
    // 1, and x = 3.5 gives 3 on the way from 5 to 2.
    const QList<Case> cases = {
        {0, 0, 1, 1, {{0, 0}}},
        {0, 0, 0, 0, {{0, 0}}},
        {3, 3, 2, 4, {{3, 3}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},  // t = 0.5 at x = 2 rounds up
        {5, 5, 2, 9, {{5, 5}, {4, 6}, {3, 7}, {3, 8}, {2, 9}}},  // stepped along y
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},          // 45 degrees: along y
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},  // backwards
        {0, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {-1, 0, 5, 5, {}},
        {0, 0, 5, -1, {}},
    };
    for (const Case& c : cases) {
        const Points points = PointsOf(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Text(points), Text(c.points)) << c.x0 << ',' << c.y0 << " to " << c.x1 << ',' << c.y1;
    }
    // Far ends stay in range and on the line's box: coordinates are not wrapped.
    const Points wide = PointsOf(0, 0, 4000, 7);
    ASSERT_EQ(wide.size(), 4001u);
    for (const AnnotationPoint& p : wide)
        ASSERT_TRUE(p.y >= 0 && p.y <= 7);
    // The y distance of 12 is longer than the x distance of 10, hence 12 + 1 points.
    EXPECT_EQ(PointsOf(-5, -9, 5, 3).size(), 13u);  // negative coordinates other than -1 are fine
}

TEST(LineSegment, CopyScaleAndReset)
{
    CLineSegment source;
    source.SetEndpoints(0, 0, 4, 1);
    source.m_dScale = 2.5;
    source.m_AuxPoint = {7, 8};
    source.m_nAux[3] = 9;

    CLineSegment copy;
    copy.InitCopy(&source);
    EXPECT_EQ(Text(copy.m_Points), Text(source.m_Points));
    EXPECT_EQ(copy.m_dScale, 2.5);
    EXPECT_EQ(copy.m_AuxPoint, (AnnotationPoint{7, 8}));
    EXPECT_EQ(copy.m_nAux[3], 9);

    // Without a point list the copy rasterises the endpoints itself.
    source.m_Points.clear();
    CLineSegment rasterised;
    rasterised.InitCopy(&source);
    EXPECT_EQ(rasterised.GetPointCount(), 5);

    CLineSegment empty;
    empty.InitCopy(nullptr);
    EXPECT_EQ(empty.GetPointCount(), 0);
    EXPECT_EQ(empty.m_nX0, -1);

    CLineSegment scaled;
    scaled.InitScaled(1.0, 1, 2, 3, 4, 1.0);
    EXPECT_EQ(scaled.m_nX0, 1);
    EXPECT_EQ(scaled.m_nY1, 4);
    // The first factor applies to x and the last to y. Each product gets 0.5 added and loses its
    // fraction, so 9 x 0.5 + 0.5 gives 5 and 9 x 2 + 0.5 gives 18.
    scaled.InitScaled(0.5, 3, 3, 9, 9, 2.0);  // (3 x 0.5 + 0.5) = 2, (3 x 2 + 0.5) = 6
    EXPECT_EQ(scaled.m_nX0, 2);
    EXPECT_EQ(scaled.m_nY0, 6);
    EXPECT_EQ(scaled.m_nX1, 5);
    EXPECT_EQ(scaled.m_nY1, 18);

    scaled.Reset();
    EXPECT_EQ(scaled.GetPointCount(), 0);
    EXPECT_EQ(scaled.m_nX1, -1);
    EXPECT_EQ(scaled.m_AuxPoint, (AnnotationPoint{-1, -1}));
}

TEST(Polyline, BuildsAndEditsAChain)
{
    CPolyline polyline;
    EXPECT_FALSE(polyline.AddPoint(1, 1));  // not started
    EXPECT_FALSE(polyline.Start(-1, 0, 5, 5));
    EXPECT_EQ(polyline.GetSegmentCount(), 0);

    // Start makes one segment and each added point makes another from the previous end, so two
    // more points give three segments.
    ASSERT_TRUE(polyline.Start(0, 0, 10, 0));
    ASSERT_TRUE(polyline.AddPoint(10, 10));
    ASSERT_TRUE(polyline.AddPoint(20, 10));
    ASSERT_EQ(polyline.GetSegmentCount(), 3);
    EXPECT_EQ(polyline.GetSegment(2)->m_nX0, 10);
    EXPECT_EQ(polyline.GetSegment(2)->m_nY0, 10);

    // The middle segment's end drags the start of the last one with it.
    polyline.MoveVertex(polyline.GetSegment(1), true, 12, 14);
    EXPECT_EQ(polyline.GetSegment(1)->m_nX1, 12);
    EXPECT_EQ(polyline.GetSegment(2)->m_nX0, 12);
    EXPECT_EQ(polyline.GetSegment(2)->m_nY0, 14);
    // The point list has to be made anew along with the endpoints; otherwise its pixels would
    // still begin at the old vertex (10, 10).
    EXPECT_EQ(polyline.GetSegment(2)->m_Points.front(), (AnnotationPoint{12, 14}));
    // Its start drags the end of the first one.
    polyline.MoveVertex(polyline.GetSegment(1), false, 11, 1);
    EXPECT_EQ(polyline.GetSegment(0)->m_nX1, 11);
    EXPECT_EQ(polyline.GetSegment(0)->m_Points.back(), (AnnotationPoint{11, 1}));
    // A segment from elsewhere changes nothing.
    CLineSegment stranger;
    stranger.SetEndpoints(0, 0, 3, 3);
    polyline.MoveVertex(&stranger, true, 50, 50);
    EXPECT_EQ(polyline.GetSegment(2)->m_nX1, 20);

    polyline.MoveLastPoint(30, 30);
    EXPECT_EQ(polyline.GetSegment(2)->m_nX1, 30);
    EXPECT_EQ(polyline.GetSegment(2)->m_nX0, 12);

    polyline.RemoveLastSegment();
    EXPECT_EQ(polyline.GetSegmentCount(), 2);
    polyline.m_LabelPosition = {5, 6};
    polyline.RemoveLastSegment();
    EXPECT_EQ(polyline.GetSegmentCount(), 1);
    EXPECT_EQ(polyline.m_LabelPosition, (AnnotationPoint{5, 6}));
    polyline.RemoveLastSegment();  // the last one clears the label position too
    EXPECT_EQ(polyline.GetSegmentCount(), 0);
    EXPECT_EQ(polyline.m_LabelPosition, (AnnotationPoint{}));
    // On an empty chain these two calls have nothing to change and just have to return.
    polyline.RemoveLastSegment();
    polyline.MoveLastPoint(1, 1);
}

TEST(Polyline, CopiesAndTheList)
{
    CPolyline source;
    ASSERT_TRUE(source.Start(0, 0, 10, 0));
    source.AddPoint(10, 10);
    source.AddPoint(0, 10);
    source.m_LabelPosition = {3, 4};

    CPolylineList list;
    EXPECT_FALSE(list.AddCopy(nullptr));
    ASSERT_TRUE(list.AddCopy(&source));
    ASSERT_TRUE(list.AddCopy(&source));
    const CPolyline* copy = list.GetAt(0);
    ASSERT_EQ(copy->GetSegmentCount(), 3);
    EXPECT_EQ(copy->m_LabelPosition, (AnnotationPoint{3, 4}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(copy->GetSegment(i)->m_Points), Text(source.GetSegment(i)->m_Points));

    CPolyline empty;
    EXPECT_TRUE(list.AddCopy(&empty));  // an empty polyline copies as an empty one

    // The list holds indices 0 to 2. Cut to 32 bits, 1 << 33 becomes 0 and would remove the first
    // polyline, so the range has to be checked on the full 64-bit index.
    for (int64_t index : {int64_t(-1), int64_t(3), int64_t(1) << 33})
        list.RemoveAt(index);
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCount(), 2);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);

    CPolyline fromSegment;
    EXPECT_FALSE(fromSegment.StartFromSegment(nullptr));
    CLineSegment unset;
    EXPECT_FALSE(fromSegment.StartFromSegment(&unset));
    // Segment 1 of the source runs from (10, 0) to (10, 10).
    ASSERT_TRUE(fromSegment.StartFromSegment(source.GetSegment(1)));
    EXPECT_EQ(fromSegment.GetSegment(0)->m_nY1, 10);
}

TEST(Polyline, MeasurementText)
{
    EXPECT_EQ(FormatPolylineMeasurement(nullptr, MeasurementUnit::Millimetres, 0.5, 0.5), QStringLiteral("0.0"));

    CPolyline line;
    ASSERT_TRUE(line.Start(10, 5, 19, 5));
    // Each axis counts pixels, the difference plus one, before scaling: 10 x 0.5 across and 1 x
    // 0.5 down give sqrt(25.25) = 5.02. At spacing 1 the same line gives sqrt(101) = 10.05, which
    // the pixel unit shows without decimals.
    EXPECT_EQ(FormatPolylineMeasurement(&line, MeasurementUnit::Millimetres, 0.5, 0.5), QStringLiteral(" 5.02mm "));
    EXPECT_EQ(FormatPolylineMeasurement(&line, MeasurementUnit::Centimetres, 0.5, 0.5), QStringLiteral(" 0.50cm "));
    EXPECT_EQ(FormatPolylineMeasurement(&line, MeasurementUnit::Pixels, 0.5, 0.5), QStringLiteral(" 10px "));
    EXPECT_EQ(FormatPolylineMeasurement(&line, MeasurementUnit::UltrasoundRegions, 1, 1, QStringLiteral("px")),
              QStringLiteral(" 10.05px "));

    // The same length whichever way each segment was drawn.
    CPolyline forward, backward;
    forward.Start(0, 0, 10, 10);
    forward.AddPoint(20, 0);
    // The one is added to the size of the difference, whatever its sign. Added to a signed
    // difference, it would turn -10 into 9 pixels but 10 into 11, and the two directions would
    // disagree.
    backward.Start(20, 0, 10, 10);
    backward.AddPoint(0, 0);
    EXPECT_DOUBLE_EQ(forward.MeasureLength(0.7, 0.3), backward.MeasureLength(0.7, 0.3));
    EXPECT_EQ(FormatPolylineMeasurement(&forward, MeasurementUnit::Pixels, 1, 1), QStringLiteral(" 31px "));  // 2 x sqrt(242)
}
